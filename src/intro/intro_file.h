// INTRO, the free-text file of the data directory: the two command lines that page and
// print it, its text, and that text as a pager or a web page is given it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace ona::intro {

// The two command lines of the intro display, in the DOS form the program hands over.
inline constexpr std::string_view kPageIntro = "MORE<INTRO";
inline constexpr std::string_view kPrintIntro = "COPY INTRO PRN";

struct IntroFile {
  std::string text;   // up to its Ctrl-Z, which ends it as it ends every text file
  std::string error;  // "INTRO: <reason>" when it cannot be read
};

IntroFile readIntro(platform::Files& files, const std::filesystem::path& directory);

// INTRO's text (up to its Ctrl-Z) as the pager is given it: each line end (CR LF, a lone
// CR or LF) as LF, tab and form feed kept. With utf8 every other byte becomes its glyph
// in UTF-8; without, every byte outside printable ASCII becomes '?'.
std::string pagerText(std::string_view cp437, bool utf8);

}  // namespace ona::intro
