/*
 * Writes and reads the fixed-width HTTP date and decides whether a conditional request can be
 * answered 304. An If-None-Match field is walked item by item and, once present, settles the
 * answer without a look at the date. Otherwise If-Modified-Since goes through parseHttpDate, and a
 * text that does not parse counts as no condition. The day and month names come from tables here,
 * so the locale plays no part.
 */
#include "web/validators.h"

#include <array>
#include <cstdio>

namespace ona::web {
namespace {

constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string_view trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  // Without this return, a text of blanks alone would go on to substr with npos as its start,
  // which throws.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The tag without a weak prefix ("W/").
std::string_view opaque(std::string_view tag) {
  return tag.substr(0, 2) == "W/" ? tag.substr(2) : tag;
}

bool digits(std::string_view text) {
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return !text.empty();
}

}  // namespace

std::string httpDate(std::time_t when) {
  std::tm utc{};
  ::gmtime_r(&when, &utc);
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), "%s, %02d %s %04d %02d:%02d:%02d GMT",
                kDays.at(static_cast<std::size_t>(utc.tm_wday)), utc.tm_mday,
                kMonths.at(static_cast<std::size_t>(utc.tm_mon)), utc.tm_year + 1900, utc.tm_hour,
                utc.tm_min, utc.tm_sec);
  return text.data();
}

std::optional<std::time_t> parseHttpDate(std::string_view text) {
  // "Sun, 06 Nov 1994 08:49:37 GMT"
  if (text.size() != 29 || text.substr(3, 2) != ", " || text[7] != ' ' || text[11] != ' ' ||
      text[16] != ' ' || text[19] != ':' || text[22] != ':' || text.substr(25) != " GMT") {
    return std::nullopt;
  }
  const auto number = [&](std::size_t at, std::size_t length) {
    int value = 0;
    for (const char c : text.substr(at, length)) value = value * 10 + (c - '0');
    return value;
  };
  // number() subtracts '0' from each character without a test, so the numeric fields are checked
  // here first.
  for (const auto& [at, length] : {std::pair{5, 2}, {12, 4}, {17, 2}, {20, 2}, {23, 2}}) {
    if (!digits(text.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(length)))) {
      return std::nullopt;
    }
  }
  int month = -1;
  for (std::size_t i = 0; i < kMonths.size(); ++i) {
    if (text.substr(8, 3) == kMonths[i]) month = static_cast<int>(i);
  }
  if (month < 0) return std::nullopt;
  std::tm utc{};
  utc.tm_mday = number(5, 2);
  utc.tm_mon = month;
  utc.tm_year = number(12, 4) - 1900;
  utc.tm_hour = number(17, 2);
  utc.tm_min = number(20, 2);
  utc.tm_sec = number(23, 2);
  // Second 60 is let through because a leap second is written that way.
  if (utc.tm_mday < 1 || utc.tm_mday > 31 || utc.tm_hour > 23 || utc.tm_min > 59 ||
      utc.tm_sec > 60) {
    return std::nullopt;
  }
  return ::timegm(&utc);
}

bool notModified(const char* ifNoneMatch, const char* ifModifiedSince, std::string_view tag,
                 std::time_t modified) {
  if (ifNoneMatch != nullptr) {
    std::string_view rest = ifNoneMatch;
    // With the field W/"a", "b" and the tag "b", the first item compares "a" with "b" and fails;
    // the rest loses its leading blank in trim and matches.
    while (!rest.empty()) {
      const std::size_t comma = rest.find(',');
      const std::string_view item = trim(rest.substr(0, comma));
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      if (item == "*" || (!item.empty() && opaque(item) == opaque(tag))) return true;
    }
    return false;
  }
  if (ifModifiedSince == nullptr) return false;
  const std::optional<std::time_t> since = parseHttpDate(trim(ifModifiedSince));
  // Both times are whole seconds, so an equal time counts as not modified.
  return since && modified <= *since;
}

}  // namespace ona::web
