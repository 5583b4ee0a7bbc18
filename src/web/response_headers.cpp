/*
 * Builds the header list of a full answer and that of a 304, both taking the fixed safety fields
 * from one helper so that the two cannot drift apart.
 */
#include "web/response_headers.h"

#include "web/http_text.h"
#include "web/validators.h"

namespace ona::web {
namespace {

void addSafetyHeaders(HeaderFields& fields) {
  for (const auto& [name, value] : kSafetyHeaders) fields.emplace_back(name, value);
}

}  // namespace

HeaderFields responseHeaders(const Response& response) {
  HeaderFields fields;
  // The 1 is Content-Type: with five safety headers and three of the response's own, room for nine
  // is reserved, and the vector does not grow again.
  fields.reserve(1 + kSafetyHeaders.size() + response.headers.size());
  fields.emplace_back("Content-Type", response.contentType);
  addSafetyHeaders(fields);
  fields.insert(fields.end(), response.headers.begin(), response.headers.end());
  return fields;
}

HeaderFields notModifiedHeaders(std::string_view tag, std::time_t modified,
                                std::string_view notice) {
  HeaderFields fields;
  addSafetyHeaders(fields);
  fields.emplace_back("ETag", tag);
  fields.emplace_back("Last-Modified", httpDate(modified));
  fields.emplace_back("Vary", "Accept-Encoding");
  if (!notice.empty()) fields.emplace_back("X-Ona-Release", releaseHeader(notice));
  return fields;
}

}  // namespace ona::web
