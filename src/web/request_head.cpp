/*
 * Finds the first reason to refuse a request's head and turns it into the site's error page. The
 * target is tested before the fields, which are gone through in one pass, so a head with several
 * faults reports just one.
 */
#include "web/request_head.h"

#include <algorithm>

namespace ona::web {
namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether a field's name is `name`, in any case of its ASCII letters.
bool named(std::string_view field, std::string_view name) {
  // The size test comes first because std::equal reads name for as long as field runs.
  return field.size() == name.size() &&
         std::equal(field.begin(), field.end(), name.begin(),
                    [](char a, char b) { return lowerAscii(a) == lowerAscii(b); });
}

}  // namespace

std::optional<HeadFault> headFault(const RequestHead& head) {
  const std::string_view target = head.target;
  if (!head.targetWhole || std::any_of(target.begin(), target.end(), [](char c) {
        // Without the cast, a byte such as 0xC3 would be negative where char is signed, and so
        // count as a control byte.
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
      })) {
    return HeadFault{400,
                     "The request line is malformed: its target holds a space, a NUL or another "
                     "control character."};
  }
  int hosts = 0;
  // Later values are compared with this first one as text: "5" twice passes, "5" and "05" differ.
  const std::string_view* length = nullptr;
  bool lengthsDiffer = false;
  for (const auto& [name, value] : head.fields) {
    if (named(name, "Host")) ++hosts;
    if (named(name, "Content-Length")) {
      if (length == nullptr) {
        length = &value;
      } else if (value != *length) {
        lengthsDiffer = true;
      }
    }
  }
  if (hosts > 1) return HeadFault{400, "The request has more than one Host header field."};
  if (hosts == 0 && head.version == "HTTP/1.1") {
    return HeadFault{400, "An HTTP/1.1 request must have a Host header field."};
  }
  if (lengthsDiffer) {
    return HeadFault{400, "The request has Content-Length header fields that differ."};
  }
  return std::nullopt;
}

Response headFaultResponse(const View& view, const HeadFault& fault) {
  return errorResponse(view, fault.status, "Bad request", fault.message);
}

}  // namespace ona::web
