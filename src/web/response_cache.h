// The responses the server keeps for the next request of the same target: those made
// from one view of the data (its generation), up to a number of bytes in all that counts
// each entry's key, its body and a fixed cost for its bookkeeping, so that many long
// targets fill it as surely as large bodies do. What is kept is the caller's choice
// (the server keeps the successful answers of pages that exist, never a failure). When
// an entry would not fit the cache starts again empty; a newer generation empties it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace ona::web {

// What each entry costs beside its key and its body: the map's node, the key's and the
// entry's own blocks.
inline constexpr std::size_t kCacheEntryCost = 256;

template <class Entry>
class ResponseCache {
 public:
  explicit ResponseCache(std::size_t limit) : limit_(limit) {}
  ResponseCache(const ResponseCache&) = delete;
  ResponseCache& operator=(const ResponseCache&) = delete;

  std::shared_ptr<const Entry> find(std::uint64_t generation, const std::string& key) const {
    std::lock_guard lock(mutex_);
    if (generation != generation_) return nullptr;
    const auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : found->second;
  }

  // Keeps the entry, whose body is `bodyBytes` long; one that would take more than a
  // quarter of the limit is not kept, nor one of an older generation than the cache's.
  void keep(std::uint64_t generation, const std::string& key, std::shared_ptr<const Entry> entry,
            std::size_t bodyBytes) {
    const std::size_t cost = key.size() + bodyBytes + kCacheEntryCost;
    std::lock_guard lock(mutex_);
    if (generation < generation_ || cost > limit_ / 4) return;
    if (generation > generation_ || bytes_ + cost > limit_) {
      entries_.clear();
      bytes_ = 0;
      generation_ = generation;
    }
    if (entries_.emplace(key, std::move(entry)).second) bytes_ += cost;
  }

  // What the entries kept cost in all.
  std::size_t bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
  }
  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }

 private:
  const std::size_t limit_;
  mutable std::mutex mutex_;
  std::uint64_t generation_ = 0;
  std::unordered_map<std::string, std::shared_ptr<const Entry>> entries_;
  std::size_t bytes_ = 0;
};

}  // namespace ona::web
