// A string of JSON as nlohmann::json's dump() writes one of UTF-8 text: in double quotes,
// with JSON's short escapes for the double quote, the backslash, \b, \f, \n, \r and \t,
// any other control character as \u00XX in small hex digits, and every other byte, UTF-8
// included, as it stands. The JSON forms write their documents piece by piece with it
// rather than build a tree of the whole document to dump.
#pragma once

#include <string>
#include <string_view>

namespace ona::format {

void appendJsonString(std::string& out, std::string_view utf8);

}  // namespace ona::format
