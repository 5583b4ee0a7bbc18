/*
 * Converts system text by one of two routes: UTF-8 goes to the shared code page converter, any
 * other locale character set is decoded here through mbrtowc.
 */
#include "platform/system_text.h"

#include <langinfo.h>

#include <cstring>
#include <cwchar>

#include "text/cp437.h"

namespace ona::platform {
namespace {

// Text in the locale's character set when that is not UTF-8, as the C library reads it.
std::string localeScreenText(std::string_view text) {
  std::string out;
  std::mbstate_t state{};
  std::size_t pos = 0;
  while (pos < text.size()) {
    wchar_t wide = 0;
    const std::size_t length = std::mbrtowc(&wide, text.data() + pos, text.size() - pos, &state);
    if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2)) {
      out.push_back('?');
      ++pos;
      // A failed or cut-off character leaves the state unusable for a restart at the next byte.
      state = std::mbstate_t{};
      continue;
    }
    // A null character gives length 0 yet fills one byte; adding 0 would loop forever.
    pos += length == 0 ? 1 : length;
    out.push_back(text::screenCharacter(static_cast<char32_t>(wide)));
  }
  return out;
}

}  // namespace

bool utf8Locale() {
  // Until setlocale is called, this reports the "C" locale's set.
  const char* codeset = ::nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

std::string screenText(std::string_view text, SystemCharset charset) {
  if (charset == SystemCharset::kLocale && !utf8Locale()) return localeScreenText(text);
  return text::utf8ScreenText(text);
}

}  // namespace ona::platform
