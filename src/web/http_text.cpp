/*
 * Takes request targets apart and makes text fit for HTML, links and a response header.
 * parseTarget cuts a target at its delimiters first and decodes each part afterwards, so an
 * escaped delimiter is never mistaken for a real one; queryValue then searches the pairs it
 * collected. The writing side goes byte by byte and replaces what its destination cannot hold. The
 * functions share no state, and isUtf8 serves the decoder as its last check.
 */
#include "web/http_text.h"

#include <cstdint>
#include <cstring>

#include "text/utf8.h"

namespace ona::web {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decodes `text`; with plusIsSpace, "+" is a space (a form's query). Nothing
// when an escape is malformed or the result is not UTF-8.
std::optional<std::string> decode(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      // Both digits must lie inside the text: "%4" fails here, while "%41" passes and gives 4 * 16
      // + 1 = 65, "A".
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = hexValue(text[i + 1]);
      const int low = hexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else if (c == '+' && plusIsSpace) {
      out += ' ';
    } else {
      out += c;
    }
  }
  // Checked on the whole result, since one character can be spread over several escapes, as in
  // "%C3%A9".
  if (!isUtf8(out)) return std::nullopt;
  return out;
}

// Takes an unsigned char so that UTF-8 bytes from 0x80 up are not seen as negative and counted as
// below 0x20.
bool controlCharacter(unsigned char c) { return c < 0x20 || c == 0x7f; }

}  // namespace

std::optional<Target> parseTarget(std::string_view target) {
  // This refuses the absolute form as well, so such a target has to go through originForm first.
  if (target.empty() || target.front() != '/') return std::nullopt;
  Target parsed;
  const std::size_t question = target.find('?');
  const std::string_view path = target.substr(0, question);
  if (question != std::string_view::npos) {
    std::string_view query = target.substr(question + 1);
    while (!query.empty()) {
      const std::size_t amp = query.find('&');
      // Cut before decoding: "a=1%262&b" gives a = "1&2" and then b with an empty value.
      const std::string_view pair = query.substr(0, amp);
      query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
      if (pair.empty()) continue;
      const std::size_t equals = pair.find('=');
      auto name = decode(pair.substr(0, equals), true);
      auto value = decode(
          equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1), true);
      if (!name || !value) return std::nullopt;
      for (const char c : *name + *value) {
        if (c == '\0') return std::nullopt;
      }
      parsed.query.emplace_back(std::move(*name), std::move(*value));
    }
  }
  if (path == "/") return parsed;
  std::string_view rest = path.substr(1);
  for (;;) {
    const std::size_t slash = rest.find('/');
    auto segment = decode(rest.substr(0, slash), false);
    // Compared after decoding, so "%2e%2e" is refused like "..".
    if (!segment || *segment == "." || *segment == "..") return std::nullopt;
    for (const char c : *segment) {
      if (c == '/' || controlCharacter(static_cast<unsigned char>(c))) return std::nullopt;
    }
    parsed.segments.push_back(std::move(*segment));
    if (slash == std::string_view::npos) break;
    rest = rest.substr(slash + 1);
  }
  return parsed;
}

std::string queryValue(const Target& target, std::string_view name) {
  for (const auto& [key, value] : target.query) {
    if (key == name) return value;
  }
  // A caller cannot tell a missing name from one sent with an empty value.
  return "";
}

// Each input byte is looked at once and the output is never read again, so the "&" of an added
// reference is not escaped a second time.
void appendEscapedHtml(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
        break;
    }
  }
}

std::string escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendEscapedHtml(out, text);
  return out;
}

std::string encodeSegment(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const bool dots = text == "." || text == "..";
  std::string out;
  for (const char c : text) {
    // Unsigned, because a negative char would index kHex out of its range; a space, 0x20, becomes
    // "%20".
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' ||
                            byte == '~' || (byte == '.' && !dots);
    if (unreserved) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

std::string originForm(std::string_view target) {
  for (const std::string_view scheme : {"http://", "https://"}) {
    if (target.size() < scheme.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
      const char c = target[i];
      // Only the target's letters are lowered, as the schemes in the list are lower case already.
      same = same && (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == scheme[i];
    }
    if (!same) continue;
    const std::size_t path = target.find_first_of("/?", scheme.size());
    if (path == std::string_view::npos) return "/";
    if (target[path] == '?') return "/" + std::string(target.substr(path));
    return std::string(target.substr(path));
  }
  return std::string(target);
}

std::string releaseHeader(std::string_view notice) {
  static constexpr std::size_t kLongest = 300;
  std::string value = "stale; reason=\"";
  // The cut counts bytes of the notice, before escaping, so the value can come out longer than
  // 300.
  for (const char c : notice.substr(0, kLongest)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') value += '\\';
    value += byte < 0x20 || byte >= 0x7f ? '?' : c;
  }
  if (notice.size() > kLongest) value += "...";
  value += '"';
  return value;
}

bool isUtf8(std::string_view text) {
  // The top bit of each of eight bytes: none set means all eight are ASCII, whatever the machine's
  // byte order.
  constexpr std::uint64_t kTopBits = 0x8080808080808080;
  for (std::size_t pos = 0; pos < text.size();) {
    // Runs of ASCII, most of a page, eight bytes at a time.
    std::uint64_t word = 0;
    if (text.size() - pos >= sizeof word) {
      std::memcpy(&word, text.data() + pos, sizeof word);
      if ((word & kTopBits) == 0) {
        pos += sizeof word;
        continue;
      }
    }
    // Nothing else moves pos here: the loop relies on decodeUtf8 to step past the character it
    // read. The last bytes, fewer than eight, come this way even when they are ASCII.
    if (!text::decodeUtf8(text, pos)) return false;
  }
  return true;
}

}  // namespace ona::web
