// UTF-8: the character set of print jobs, and of the terminal in a UTF-8 locale.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ona::text {

// Appends the UTF-8 encoding of one character.
void appendUtf8(std::string& out, char32_t code);

// Decodes the character that starts at `pos` and moves `pos` past it. Nothing, with one
// byte taken, when no well-formed character starts there: a stray continuation byte, a
// sequence cut short, an overlong form, a surrogate or a code beyond U+10FFFF.
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& pos);

}  // namespace ona::text
