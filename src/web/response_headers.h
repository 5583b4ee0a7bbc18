// The header fields the server sends with a response besides those libmicrohttpd adds
// itself (Date, Content-Length or Transfer-Encoding, Connection): the content type, the
// safety headers that every response carries, the server's own answers included, then
// the response's own; and those of a 304, which has no body and so no content type.
#pragma once

#include <array>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "web/site.h"

namespace ona::web {

using HeaderFields = std::vector<std::pair<std::string, std::string>>;

// A page may load only what the site serves, is never framed, and is never sniffed for
// another type; its address is sent to no other site; a client asks again before it
// shows a page it kept (the validators make that a 304 when nothing changed).
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kSafetyHeaders = {{
    {"Content-Security-Policy", "default-src 'self'"},
    {"X-Content-Type-Options", "nosniff"},
    {"X-Frame-Options", "DENY"},
    {"Referrer-Policy", "no-referrer"},
    {"Cache-Control", "no-cache"},
}};

// Content-Type, the safety headers, then response.headers, in that order.
HeaderFields responseHeaders(const Response& response);

// A 304's: the safety headers, the validators (ETag, Last-Modified), Vary, and the
// release's X-Ona-Release (http_text.h) when `notice` is not empty.
HeaderFields notModifiedHeaders(std::string_view tag, std::time_t modified,
                                std::string_view notice);

}  // namespace ona::web
