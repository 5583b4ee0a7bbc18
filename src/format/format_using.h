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

 private:
  enum class Kind { kText, kFirstCharacter, kWhole };
  struct Field {
    Kind kind;
    std::size_t width;  // kText
    std::string after;  // literal text up to the next field or the end
  };

  std::string text_;
  std::string leading_;
  std::vector<Field> fields_;
};

std::string formatUsing(std::string_view templ, std::initializer_list<std::string_view> items);
std::string formatUsing(const Template& templ, std::initializer_list<std::string_view> items);

}  // namespace ona::format
