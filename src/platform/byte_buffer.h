// Bytes gathered for an output, in a block of their own that grows as needed: a report's
// lines are appended, or rendered straight into room at its end, and then written out
// in large pieces.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace ona::platform {

class ByteBuffer {
 public:
  void reserve(std::size_t capacity) {
    if (capacity > capacity_) grow(capacity);
  }
  void append(std::string_view text) {
    if (text.size() > capacity_ - size_) grow(size_ + text.size());
    if (!text.empty()) std::memcpy(data_.get() + size_, text.data(), text.size());
    size_ += text.size();
  }
  // The text and CR LF.
  void appendLine(std::string_view text) {
    char* at = lineRoom(text.size());
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    endLineAt(at + text.size());
  }
  // Room at the end for a line of up to `size` bytes and its CR LF: the caller writes the
  // line's bytes from the pointer given, then calls endLineAt with the end of what it
  // wrote. Nothing is added until then.
  char* lineRoom(std::size_t size) { return room(size + 2); }
  // Ends the line written into lineRoom at `end` (one past its last byte) with CR LF.
  void endLineAt(char* end) {
    end[0] = '\r';
    end[1] = '\n';
    wroteTo(end + 2);
  }
  // Room at the end for up to `size` bytes, as lineRoom gives without the line end: the
  // caller writes from the pointer given, then calls wroteTo with the end of what it
  // wrote.
  char* room(std::size_t size) {
    if (size > capacity_ - size_) grow(size_ + size);
    return data_.get() + size_;
  }
  void wroteTo(char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
  std::size_t size() const { return size_; }
  std::string_view view() const { return {data_.get(), size_}; }
  void clear() { size_ = 0; }
  void swap(ByteBuffer& other) {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

 private:
  void grow(std::size_t needed);

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace ona::platform
