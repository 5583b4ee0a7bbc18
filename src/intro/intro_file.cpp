/*
 * Loads INTRO into memory in blocks, cuts it at its end mark, and rewrites its CP437 bytes as text
 * that a pager can show.
 */
#include "intro/intro_file.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "text/cp437.h"
#include "text/line_scanner.h"
#include "text/utf8.h"

namespace ona::intro {

IntroFile readIntro(platform::Files& files, const std::filesystem::path& directory) {
  IntroFile intro;
  std::unique_ptr<platform::ReadableFile> file;
  if (const int error = files.openForReading(directory / "INTRO", file)) {
    intro.error = std::string("INTRO: ") + std::strerror(error);
    return intro;
  }
  char buffer[8192];
  for (;;) {
    std::size_t got = 0;
    if (const int error = file->read(buffer, sizeof buffer, got)) {
      intro.error = std::string("INTRO: ") + std::strerror(error);
      return intro;
    }
    if (got == 0) break;
    intro.text.append(buffer, got);
  }
  // Without a mark find returns npos, the largest size, so min keeps the full length; with the
  // mark at index 120 of 128 bytes, 120 remain.
  intro.text.resize(std::min(intro.text.size(), intro.text.find(text::kEndOfFileMark)));
  return intro;
}

std::string pagerText(std::string_view cp437, bool utf8) {
  std::string out;
  out.reserve(cp437.size());
  for (std::size_t i = 0; i < cp437.size(); ++i) {
    const auto byte = static_cast<unsigned char>(cp437[i]);
    // A CR swallows the LF right after it, so CR LF LF comes out as two line ends, not three.
    if (byte == '\r') {
      out.push_back('\n');
      if (i + 1 < cp437.size() && cp437[i + 1] == '\n') ++i;
    } else if (byte == '\n' || byte == '\t' || byte == '\f') {
      out.push_back(static_cast<char>(byte));
    } else if (utf8) {
      text::appendUtf8(out, text::cp437ToUnicode(byte));
    } else {
      out.push_back(byte >= 32 && byte < 127 ? static_cast<char>(byte) : '?');
    }
  }
  return out;
}

}  // namespace ona::intro
