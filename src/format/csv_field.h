// A field of CSV as RFC 4180 writes it: in double quotes, each one doubled, when it holds
// a comma, a double quote or a line end; as it stands otherwise.
#pragma once

#include <string>
#include <string_view>

namespace ona::format {

inline void appendCsvField(std::string& out, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace ona::format
