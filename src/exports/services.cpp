#include "exports/services.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "text/cp437.h"

namespace ona::exports {
namespace {

// A service's line up to the end of its product name, upper-cased once for every word
// to be looked for in its three fields. The letters a-z eight at a time, in a word of
// bytes; the code page's own letters, where the line has any, one by one.
class UpperLine {
 public:
  explicit UpperLine(std::string_view line) : size_(std::min(line.size(), kProductEnd)) {
    std::memcpy(words_, line.data(), size_);  // the bytes after the line stay 0
    std::uint64_t high = 0;
    for (std::uint64_t& word : words_) {
      high |= word;
      word = upperAscii(word);
    }
    if ((high & kHighBits) != 0) {
      for (std::size_t i = 0; i < size_; ++i) bytes()[i] = text::upperCaseByte(line[i]);
    }
  }
  bool fieldHas(data::Field field, std::string_view word) const {
    const std::size_t start = field.column - 1;
    if (start >= size_) return false;
    const std::string_view text(bytes() + start, std::min(field.width, size_ - start));
    return text.find(word) != std::string_view::npos;
  }

 private:
  static constexpr std::size_t kProductEnd =
      data::service_columns::kProductName.column - 1 + data::service_columns::kProductName.width;
  static constexpr std::uint64_t kOnes = 0x0101010101010101;
  static constexpr std::uint64_t kHighBits = kOnes * 0x80;

  // Each byte a-z of `word` less 32, the others as they are: seven bits of each byte
  // added to, so that no sum carries into the next byte, tell which lie from 'a' to 'z'.
  static std::uint64_t upperAscii(std::uint64_t word) {
    const std::uint64_t low = word & ~kHighBits;
    const std::uint64_t fromA = low + kOnes * (0x80 - 'a');
    const std::uint64_t pastZ = low + kOnes * (0x7f - 'z');
    const std::uint64_t letters = fromA & ~pastZ & ~word & kHighBits;
    return word ^ (letters >> 2);
  }

  char* bytes() { return reinterpret_cast<char*>(words_); }
  const char* bytes() const { return reinterpret_cast<const char*>(words_); }

  std::uint64_t words_[(kProductEnd + 7) / 8] = {};
  std::size_t size_;
};

}  // namespace

std::vector<data::ServiceEntry> matchingServices(const data::ReferenceData& data,
                                                 const std::vector<std::string>& words) {
  using namespace data::service_columns;
  std::vector<data::ServiceEntry> found;
  const data::ServiceTable& services = data.services;
  for (std::size_t i = 0; i < services.size(); ++i) {
    const UpperLine line(services.line(i));
    const auto inService = [&](const std::string& word) {
      return line.fieldHas(kServiceCode, word) || line.fieldHas(kGenericName, word) ||
             line.fieldHas(kProductName, word);
    };
    if (std::all_of(words.begin(), words.end(), inService)) found.push_back(services[i]);
  }
  return found;
}

Table servicesTable(const std::vector<data::ServiceEntry>& services) {
  Table table{{"serviceCode", "genericName", "classification", "nationalOrRegional", "productName"},
              {}};
  for (const data::ServiceEntry& s : services) {
    table.rows.push_back({dataText(s.serviceCode), dataText(s.genericName),
                          dataText(s.classification), dataText(s.scope), dataText(s.productName)});
  }
  return table;
}

}  // namespace ona::exports
