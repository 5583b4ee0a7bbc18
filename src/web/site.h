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
//   /report/all                               byte; as a page, /report/all is only an
//   /report/all/ST                            index of the parts, one a state,
//   /report/all/whole                         and the whole report is one page here
//   /coverage                                 each service's references in each state,
//                                             counted; also .csv and .json (`report
//                                             coverage --format csv|json`), byte for byte
//   /intro                                    INTRO
//   /changes, /changes.csv, /changes.json     what the release changed (changes_page.h);
//                                             also .xlsx (`diff --format xlsx`)
//   /style.css                                the stylesheet
//
// A code is named as typed or, after "=", exactly (code_address.h).
// A choice the interactive program rejects is a 404 with the program's own message, a
// malformed target a 400, a target longer than kMaxTarget a 414, and a method other
// than GET and HEAD a 405.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/report_output.h"
#include "web/data_store.h"

namespace ona::web {

inline constexpr std::size_t kMaxTarget = 2048;

struct Response {
  int status = 200;
  std::string contentType = "text/html; charset=utf-8";
  std::string body;
  // Besides the content type and the headers every response has (server.h).
  std::vector<std::pair<std::string, std::string>> headers;
  // A report's body (its page and its .txt, .csv and .json forms), made as it is sent
  // rather than whole: when set, the body is what this writes on the output it is given,
  // and `body` is empty. It holds what it needs (its view of the data, a session of its
  // own), may run on any thread after respond() has returned, and throws what the output
  // throws.
  std::function<void(platform::ReportOutput&)> write;
};

// The response to the request; the body is that of a GET also for a HEAD, which the
// server sends without it.
Response respond(const View& view, std::string_view method, std::string_view target);

// An error page: the status, its title and the message, as the site's own errors are
// shown; for the errors the server finds in a request before the site sees it.
Response errorResponse(const View& view, int status, std::string_view title,
                       std::string_view message);

// The response for a body whose writing failed (with `error`) before any of it was sent:
// what respond() answers for the same failure.
Response failedResponse(const View& view, std::exception_ptr error);

}  // namespace ona::web
