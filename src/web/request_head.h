// What RFC 9112 asks a server to refuse of a request's head that libmicrohttpd takes and
// leaves to the server, found before the request is routed: a target holding a space, a
// NUL or another control byte; more than one Host field; an HTTP/1.1 request without
// one; Content-Length fields that differ. (What the library refuses itself, a request
// line it cannot read, header fields past its bound or a Content-Length that is not a
// number, never reaches the server.)
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "web/site.h"

namespace ona::web {

// A request's head as the library hands it over.
struct RequestHead {
  // The target as the library took it: it ends at a NUL in the request line's target.
  std::string_view target;
  // Whether the line's version came right after `target` and one space: false when a
  // NUL cut the target short.
  bool targetWhole = true;
  std::string_view version;  // "HTTP/1.1", "HTTP/1.0"
  // The header fields in the order they came, names as sent.
  std::vector<std::pair<std::string_view, std::string_view>> fields;
};

// Why the head is refused, with the status to answer; none when it is not.
struct HeadFault {
  int status = 400;
  std::string message;
};
std::optional<HeadFault> headFault(const RequestHead& head);

// The site's error page for the fault, as the server answers it.
Response headFaultResponse(const View& view, const HeadFault& fault);

}  // namespace ona::web
