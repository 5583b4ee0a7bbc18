#include "exports/services.h"

#include <algorithm>

#include "text/cp437.h"

namespace ona::exports {
namespace {

// A service's line up to the end of its product name, upper-cased once for every word
// to be looked for in its three fields. The letters a-z in a form the compiler does
// many at a time; the code page's own letters, where the line has any, one by one.
class UpperLine {
 public:
  explicit UpperLine(std::string_view line) : size_(std::min(line.size(), sizeof bytes_)) {
    unsigned high = 0;
    for (std::size_t i = 0; i < size_; ++i) {
      const auto c = static_cast<unsigned char>(line[i]);
      high |= c;
      bytes_[i] = static_cast<char>(c - (static_cast<unsigned>(c - 'a') < 26 ? 32 : 0));
    }
    if (high >= 0x80) {
      for (std::size_t i = 0; i < size_; ++i) bytes_[i] = text::upperCaseByte(line[i]);
    }
  }
  bool fieldHas(data::Field field, std::string_view word) const {
    const std::size_t start = field.column - 1;
    if (start >= size_) return false;
    const std::string_view text(bytes_ + start, std::min(field.width, size_ - start));
    return text.find(word) != std::string_view::npos;
  }

 private:
  static constexpr std::size_t kProductEnd =
      data::service_columns::kProductName.column - 1 + data::service_columns::kProductName.width;
  char bytes_[kProductEnd];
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
