// The pages of the web view, as responses to a request's method and target, each made
// from one view of the data (data_store.h). Nothing here knows of sockets: the server
// (server.h) hands every request to respond() and sends what it gives.
//
//   /                                         the company header, the reports, a search
//   /services?q=WORDS                         the service code list, filtered as `find`
//   /states                                   the states DETAIL.TR lists
//   /report/service/CODE                      the four reports as tables; each also as
//   /report/state/ST                          .txt (`report --utf8`), .csv and .json
//   /report/service-in-state/ST/CODE          (`report --format csv|json`), byte for
//   /report/all                               byte
//   /intro                                    INTRO
//   /style.css                                the stylesheet
//
// A choice the interactive program rejects is a 404 with the program's own message, a
// malformed target a 400, a target longer than kMaxTarget a 414, and a method other
// than GET and HEAD a 405.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "web/data_store.h"

namespace ona::web {

inline constexpr std::size_t kMaxTarget = 2048;

struct Response {
  int status = 200;
  std::string contentType = "text/html; charset=utf-8";
  std::string body;
  // Besides the content type and the headers every response has (server.h).
  std::vector<std::pair<std::string, std::string>> headers;
};

// The response to the request; the body is that of a GET also for a HEAD, which the
// server sends without it.
Response respond(const View& view, std::string_view method, std::string_view target);

}  // namespace ona::web
