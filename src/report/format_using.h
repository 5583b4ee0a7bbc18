// Rendering text templates: each item goes into the next field of the template, cut or
// padded to the field's width, between the template's literal characters.
//
// Field marks: a backslash, zero or more blanks and a backslash is a text field as wide
// as the mark; "!" takes the item's first character; "&" takes the whole item; "_"
// makes the character after it literal. Every other character is literal.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace ona::report {

std::string formatUsing(std::string_view templ, std::initializer_list<std::string_view> items);

}  // namespace ona::report
