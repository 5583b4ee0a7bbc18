// The validators of a response (HTTP's ETag and Last-Modified) and the conditional requests
// that use them: an entity tag and a modification date for every page of a release,
// and whether a request's If-None-Match or If-Modified-Since lets it have a 304.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace ona::web {

// An IMF-fixdate ("Sun, 06 Nov 1994 08:49:37 GMT"), in English whatever the locale.
std::string httpDate(std::time_t when);
// The time of an IMF-fixdate; none for any other text.
std::optional<std::time_t> parseHttpDate(std::string_view text);

// Whether a GET or HEAD with these fields (null when absent) is answered 304 for a
// response with the entity tag `tag` (quoted, as sent) modified at `modified`:
// If-None-Match, when present, decides alone (a weak comparison, "*" matches any);
// else If-Modified-Since when it is a date no earlier than `modified`.
bool notModified(const char* ifNoneMatch, const char* ifModifiedSince, std::string_view tag,
                 std::time_t modified);

}  // namespace ona::web
