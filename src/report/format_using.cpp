#include "report/format_using.h"

namespace ona::report {
namespace {

// The width of a backslash field starting at `pos`, or 0 when no field starts there
// (a backslash not closed by another after blanks is a literal character).
std::size_t backslashFieldWidth(std::string_view templ, std::size_t pos) {
  std::size_t end = pos + 1;
  while (end < templ.size() && templ[end] == ' ') ++end;
  if (end < templ.size() && templ[end] == '\\') return end - pos + 1;
  return 0;
}

bool fieldStartsAt(std::string_view templ, std::size_t pos) {
  const char c = templ[pos];
  return c == '!' || c == '&' || (c == '\\' && backslashFieldWidth(templ, pos) > 0);
}

// Copies literal text from `pos` until a field mark or the end of the template.
void copyLiterals(std::string_view templ, std::size_t& pos, std::string& out) {
  while (pos < templ.size() && !fieldStartsAt(templ, pos)) {
    if (templ[pos] == '_' && pos + 1 < templ.size()) ++pos;
    out.push_back(templ[pos]);
    ++pos;
  }
}

}  // namespace

std::string formatUsing(std::string_view templ, std::initializer_list<std::string_view> items) {
  std::string out;
  std::size_t pos = 0;
  for (std::string_view item : items) {
    copyLiterals(templ, pos, out);
    if (pos == templ.size()) {
      // A template without any field takes no item: it is rendered once, items unused.
      return out;
    }
    const char mark = templ[pos];
    if (mark == '!') {
      out.push_back(item.empty() ? ' ' : item.front());
      ++pos;
    } else if (mark == '&') {
      out.append(item);
      ++pos;
    } else {
      const std::size_t width = backslashFieldWidth(templ, pos);
      const std::string_view shown = item.substr(0, width);
      out.append(shown);
      out.append(width - shown.size(), ' ');
      pos += width;
    }
    copyLiterals(templ, pos, out);
    if (pos == templ.size()) pos = 0;
  }
  return out;
}

}  // namespace ona::report
