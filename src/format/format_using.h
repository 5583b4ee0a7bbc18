// Rendering text templates: each item goes into the next field of the template, cut or
// padded to the field's width, between the template's literal characters.
//
// Field marks: a backslash, zero or more blanks and a backslash is a text field as wide
// as the mark; "!" takes the item's first character; "&" takes the whole item; "_"
// makes the character after it literal. Every other character is literal. After the
// last field the template starts again, so a further item begins with its leading text.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace ona::format {

// A template taken apart once into its fields and the literal text around them.
class Template {
 public:
  Template() = default;
  explicit Template(std::string_view text);

  // The template as written.
  const std::string& text() const { return text_; }

  // Appends the rendering of the items to `out`, the caller's: a template is never
  // written once built, so one can be shared between threads.
  void renderInto(std::string& out, std::initializer_list<std::string_view> items) const;
  // The same straight into memory of the caller's: the bytes the rendering takes, and the
  // rendering written from `out`, which gives the end of what it wrote.
  std::size_t renderedSize(std::initializer_list<std::string_view> items) const;
  char* renderTo(char* out, std::initializer_list<std::string_view> items) const;

 private:
  enum class Kind { kText, kFirstCharacter, kWhole };
  struct Field {
    Kind kind;
    std::size_t width;  // kText
    std::string after;  // literal text up to the next field or the end
    std::size_t at;     // where the field starts in blank_
  };

  // Whether the items fill each field once and every field has a width of its own: the
  // rendering is then blank_ with each item over its field.
  bool fillsBlank(std::size_t items) const { return fixedWidth_ && items == fields_.size(); }
  void overlay(char* out, std::initializer_list<std::string_view> items) const;

  std::string text_;
  std::string leading_;
  std::vector<Field> fields_;
  bool fixedWidth_ = false;  // no "&" field, and at least one field
  std::string blank_;        // one round of the template with blank fields
};

std::string formatUsing(std::string_view templ, std::initializer_list<std::string_view> items);
std::string formatUsing(const Template& templ, std::initializer_list<std::string_view> items);

}  // namespace ona::format
