/*
 * Takes a template apart once into leading literals and a list of fields, then renders items along
 * one of two paths. When there are as many items as fields and no field is "&", a prebuilt round
 * with blank fields is copied and the items are laid over it; otherwise the fields are walked in
 * turn, starting again when items remain. renderedSize and renderTo must agree byte for byte on
 * both paths, since renderInto makes exactly that much room.
 */
#include "format/format_using.h"

#include <algorithm>
#include <cstring>

#include "text/short_copy.h"

namespace ona::format {
namespace {

// The width of a backslash field starting at `pos`, or 0 when no field starts there
// (a backslash not closed by another after blanks is a literal character).
std::size_t backslashFieldWidth(std::string_view text, std::size_t pos) {
  std::size_t end = pos + 1;
  while (end < text.size() && text[end] == ' ') ++end;
  // Both backslashes count towards the width: with two blanks between them the field is 4 wide,
  // and with none it is 2.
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
    // The "_" is dropped and the character after it kept, even a field mark; as the template's
    // last character it has nothing to escape and stands for itself.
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
    Field field{Kind::kText, 0, {}, 0};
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
  fixedWidth_ = !fields_.empty();
  blank_ = leading_;
  for (Field& field : fields_) {
    if (field.kind == Kind::kWhole) fixedWidth_ = false;
    field.at = blank_.size();
    blank_.append(field.kind == Kind::kText ? field.width : 1, ' ');
    blank_ += field.after;
  }
}

std::size_t Template::renderedSize(std::initializer_list<std::string_view> items) const {
  if (fillsBlank(items.size())) return blank_.size();
  if (fields_.empty()) return items.size() > 0 ? leading_.size() : 0;
  std::size_t size = 0;
  std::size_t next = 0;
  for (std::string_view item : items) {
    if (next == 0) size += leading_.size();
    const Field& field = fields_[next];
    switch (field.kind) {
      case Kind::kFirstCharacter:
        size += 1;
        break;
      case Kind::kWhole:
        size += item.size();
        break;
      case Kind::kText:
        size += field.width;
        break;
    }
    size += field.after.size();
    next = (next + 1) % fields_.size();
  }
  return size;
}

namespace {
char* put(char* out, std::string_view text) {
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  return out + text.size();
}
}  // namespace

// The items over their fields in a copy of blank_ at `out`: the literals and the blanks
// of every field are copied at once, and each item cut to its field.
__attribute__((always_inline)) inline void Template::overlay(
    char* out, std::initializer_list<std::string_view> items) const {
  // Relies on fillsBlank(): the pointer moves on once per item and does not wrap.
  const Field* field = fields_.data();
  for (std::string_view item : items) {
    // Bytes not covered by the item keep the blanks already copied, which pads short items and
    // leaves a blank for an empty item in a "!" field, as renderTo's loop does.
    const std::size_t shown =
        std::min(item.size(), field->kind == Kind::kText ? field->width : std::size_t{1});
    text::copyShort(out + field->at, item.data(), shown);
    ++field;
  }
}

char* Template::renderTo(char* out, std::initializer_list<std::string_view> items) const {
  if (fillsBlank(items.size())) {
    std::memcpy(out, blank_.data(), blank_.size());
    overlay(out, items);
    return out + blank_.size();
  }
  if (fields_.empty()) {
    // A template without any field takes no item: it is rendered once, items unused.
    return items.size() > 0 ? put(out, leading_) : out;
  }
  std::size_t next = 0;
  for (std::string_view item : items) {
    if (next == 0) out = put(out, leading_);
    const Field& field = fields_[next];
    switch (field.kind) {
      case Kind::kFirstCharacter:
        *out++ = item.empty() ? ' ' : item.front();
        break;
      case Kind::kWhole:
        out = put(out, item);
        break;
      case Kind::kText: {
        const std::size_t shown = std::min(item.size(), field.width);
        if (shown > 0) std::memcpy(out, item.data(), shown);
        std::memset(out + shown, ' ', field.width - shown);
        out += field.width;
        break;
      }
    }
    out = put(out, field.after);
    next = (next + 1) % fields_.size();
  }
  return out;
}

void Template::renderInto(std::string& out, std::initializer_list<std::string_view> items) const {
  const std::size_t at = out.size();
  if (fillsBlank(items.size())) {
    out += blank_;
    // The address is taken after the append, which may move the string's storage; for the same
    // reason no item may view bytes of `out`.
    overlay(out.data() + at, items);
    return;
  }
  out.resize(at + renderedSize(items));
  renderTo(out.data() + at, items);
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
