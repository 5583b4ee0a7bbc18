// Text from the system (error texts, command lines, what a command writes) as screen text.
#pragma once

#include <string>
#include <string_view>

namespace ona::platform {

// The character set of text from the system. kLocale is the character set of the locale
// (LC_CTYPE).
enum class SystemCharset { kUtf8, kLocale };

// Whether the character set of the locale (LC_CTYPE) is UTF-8.
bool utf8Locale();

// Text from the system as screen text: code page 437, control characters as blanks,
// characters the code page lacks as '?', and each byte that does not belong to a
// character of the character set as '?'.
std::string screenText(std::string_view text, SystemCharset charset);

}  // namespace ona::platform
