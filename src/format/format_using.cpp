#include "format/format_using.h"

namespace ona::format {
namespace {

// The width of a backslash field starting at `pos`, or 0 when no field starts there
// (a backslash not closed by another after blanks is a literal character).
std::size_t backslashFieldWidth(std::string_view text, std::size_t pos) {
  std::size_t end = pos + 1;
  while (end < text.size() && text[end] == ' ') ++end;
  if (end < text.size() && text[end] == '\\') return end - pos + 1;
  return 0;
}

bool fieldStartsAt(std::string_view text, std::size_t pos) {
  const char c = text[pos];
  return c == '!' || c == '&' || (c == '\\' && backslashFieldWidth(text, pos) > 0);
}

// Literal text from `pos` up to a field mark or the end.
std::string literalsFrom(std::string_view text, std::size_t& pos) {
  std::string out;
  while (pos < text.size() && !fieldStartsAt(text, pos)) {
    if (text[pos] == '_' && pos + 1 < text.size()) ++pos;
    out.push_back(text[pos]);
    ++pos;
  }
  return out;
}

}  // namespace

Template::Template(std::string_view text) : text_(text) {
  std::size_t pos = 0;
  leading_ = literalsFrom(text, pos);
  while (pos < text.size()) {
    Field field{Kind::kText, 0, {}};
    if (text[pos] == '!') {
      field.kind = Kind::kFirstCharacter;
      ++pos;
    } else if (text[pos] == '&') {
      field.kind = Kind::kWhole;
      ++pos;
    } else {
      field.width = backslashFieldWidth(text, pos);
      pos += field.width;
    }
    field.after = literalsFrom(text, pos);
    fields_.push_back(std::move(field));
  }
}

void Template::renderInto(std::string& out, std::initializer_list<std::string_view> items) const {
  if (fields_.empty()) {
    // A template without any field takes no item: it is rendered once, items unused.
    if (items.size() > 0) out += leading_;
    return;
  }
  std::size_t next = 0;
  for (std::string_view item : items) {
    if (next == 0) out += leading_;
    const Field& field = fields_[next];
    switch (field.kind) {
      case Kind::kFirstCharacter:
        out.push_back(item.empty() ? ' ' : item.front());
        break;
      case Kind::kWhole:
        out += item;
        break;
      case Kind::kText: {
        const std::string_view shown = item.substr(0, field.width);
        out += shown;
        out.append(field.width - shown.size(), ' ');
        break;
      }
    }
    out += field.after;
    next = (next + 1) % fields_.size();
  }
}

std::string formatUsing(std::string_view templ, std::initializer_list<std::string_view> items) {
  std::string out;
  Template(templ).renderInto(out, items);
  return out;
}

std::string formatUsing(const Template& templ, std::initializer_list<std::string_view> items) {
  std::string out;
  templ.renderInto(out, items);
  return out;
}

}  // namespace ona::format
