/*
 * Turns a request's method and target into a Response. respond() checks the method, the length and
 * the syntax, then route() picks a maker by the path's segments; most makers build the main part
 * of a page, and page() puts the head and foot round it. Reports differ: reportResponse() settles
 * the choice and the status at once, but returns a writer that makes the body later from a
 * ReportJob. The data comes from the View passed in, and no state is kept here between requests.
 * What is thrown while routing becomes an error page in failedResponse().
 */
#include "web/site.h"

#include <array>
#include <cstring>
#include <memory>
#include <sstream>

#include "dialog/state_dialog.h"
#include "exports/failure.h"
#include "exports/report_forms.h"
#include "exports/services.h"
#include "exports/session.h"
#include "exports/xlsx_output.h"
#include "intro/intro_file.h"
#include "text/cp437.h"
#include "text/utf8.h"
#include "web/changes_page.h"
#include "web/code_address.h"
#include "web/coverage_page.h"
#include "web/http_text.h"
#include "web/report_page.h"
#include "web/stylesheet.h"

namespace ona::web {
namespace {

using exports::dataText;

constexpr const char* kSiteName = "ONA tariff references";

// The reference points into the view's snapshot, so it is good only while something holds that
// snapshot.
const program::Program& loadedProgram(const View& view) { return view.snapshot->loaded->program(); }

// Typed text as the pages show it: a control character as its code page glyph, as the
// data's control bytes are shown.
std::string shownTyped(std::string_view utf8) {
  std::string out;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes of 0x80 and up are parts of multi-byte UTF-8 characters and pass unchanged, so no
    // character is split; only the single-byte controls, 0x00 to 0x1f and 0x7f, are replaced.
    if (byte < 0x20 || byte == 0x7f) {
      text::appendUtf8(out, text::cp437ToUnicode(byte));
    } else {
      out += c;
    }
  }
  return out;
}

// A page up to its main part: the site's header with its search box (holding `words`),
// and the notice of data that could not be used.
std::string pageStart(const View& view, std::string_view title, std::string_view words = "") {
  // The html, body and main elements are left open here and closed by appendPageEnd(), so a page
  // begun with this has to end with that.
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  appendEscapedHtml(out, title);
  // The home page passes an empty title and gets the site's name alone, without the dash.
  out += title.empty() ? "" : " - ";
  out += kSiteName;
  out +=
      "</title>\n<link rel=\"stylesheet\" href=\"/style.css\">\n</head>\n<body>\n"
      "<header class=\"site\">\n<a class=\"home\" href=\"/\">";
  out += kSiteName;
  out +=
      "</a>\n<nav><a href=\"/services\">Services</a> <a href=\"/states\">States</a> "
      "<a href=\"/report/all\">All states</a> <a href=\"/intro\">Introduction</a></nav>\n"
      "<form class=\"search\" action=\"/services\" method=\"get\" role=\"search\">"
      "<label for=\"q\">Find services</label> <input id=\"q\" name=\"q\" type=\"search\" "
      "value=\"";
  // Escaping comes last, over the text already made showable, since the result stands inside a
  // quoted attribute.
  appendEscapedHtml(out, shownTyped(words));
  out += "\"> <button type=\"submit\">Find</button></form>\n</header>\n";
  // Error pages and report pages begin here too, so they carry the notice as well.
  if (!view.notice.empty()) {
    out += "<p class=\"notice\" role=\"alert\">";
    appendEscapedHtml(out, view.notice);
    out += "</p>\n";
  }
  out += "<main>\n";
  return out;
}

// The rest of the page after its main part: the company header at the foot.
void appendPageEnd(std::string& out, const View& view) {
  const data::DetailHeader& header = loadedProgram(view).data.header;
  out += "</main>\n<footer>";
  appendEscapedHtml(out, dataText(header.holdingCompanyName));
  out += " &middot; ";
  appendEscapedHtml(out, dataText(header.companyName));
  out += " &middot; status date ";
  appendEscapedHtml(out, dataText(header.statusDate));
  out += "</footer>\n</body>\n</html>\n";
}

// `title` and `words` are plain text, escaped in pageStart(); `main` is put in as it stands, so a
// caller must already have escaped any data in it.
std::string page(const View& view, std::string_view title, std::string_view main,
                 std::string_view words = "") {
  std::string out = pageStart(view, title, words);
  out += main;
  appendPageEnd(out, view);
  return out;
}

// The program's message without its name ("ona-tariff: ").
std::string ownMessage(std::string message) {
  constexpr std::string_view kPrefix = "ona-tariff: ";
  // Searching backwards from position 0 can match only at the very start, so the same words
  // further on stay. "ona-tariff: no such state" becomes "no such state".
  if (message.rfind(kPrefix, 0) == 0) message.erase(0, kPrefix.size());
  return message;
}

// Title and message are plain text: both are escaped here for the main part, and the title once
// more, separately, for the head. The foot reads the loaded data, so even an error page needs a
// view that has some.
Response errorPage(const View& view, int status, std::string_view title, std::string_view message) {
  std::string main = "<h1>";
  appendEscapedHtml(main, title);
  main += "</h1>\n<p class=\"error\">";
  appendEscapedHtml(main, message);
  main += "</p>\n<p><a href=\"/\">The first page</a></p>\n";
  return {status, "text/html; charset=utf-8", page(view, title, main), {}, {}};
}

Response notFound(const View& view) {
  return errorPage(view, 404, "Not found", "There is no page at this address.");
}

Response malformed(const View& view, std::string_view why) {
  return errorPage(view, 400, "Bad request", why);
}

std::string homeMain(const View& view) {
  const data::DetailHeader& header = loadedProgram(view).data.header;
  std::string out = "<h1>";
  out += kSiteName;
  out += "</h1>\n";
  appendCompanyList(out, header);
  out +=
      "<p>Under which tariff, and which section of it, an ONA service is filed "
      "in each state.</p>\n<ol class=\"menu\">\n"
      "<li><a href=\"/intro\">Introduction</a></li>\n"
      "<li><a href=\"/services\">Tariff references for one service, in every state</a>: "
      "choose the service from the list</li>\n"
      "<li><a href=\"/states\">Tariff references for every service in one state</a>: "
      "choose the state from the list</li>\n"
      "<li><a href=\"/states\">References for one service in one state</a>: choose the "
      "state, then the service in its report</li>\n"
      "<li><a href=\"/report/all\">References for all states and all services</a></li>\n"
      "<li><a href=\"/coverage\">Coverage: the references of each service in each state, "
      "counted</a></li>\n"
      "</ol>\n";
  out += releaseParagraph(view);
  return out;
}

// Runs of white space separate the words, so a blank query gives an empty list, not a list of one
// empty word. Each word is converted as a typed code, from UTF-8, before it is compared with the
// data.
std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::istringstream in{std::string(text)};
  for (std::string word; in >> word;) {
    out.push_back(exports::typedCode(word, platform::SystemCharset::kUtf8));
  }
  return out;
}

Response servicesPage(const View& view, const std::string& query) {
  const auto found = exports::matchingServices(loadedProgram(view).data, words(query));
  // Row i of the table has to describe found[i]: the loop below takes the link from the one and
  // the cells from the other.
  const exports::Table table = exports::servicesTable(found);
  std::string main = "<h1>";
  if (query.find_first_not_of(" \t") == std::string::npos) {
    main += "Services";
  } else {
    main += "Services holding &ldquo;";
    appendEscapedHtml(main, shownTyped(query));
    main += "&rdquo;";
  }
  main += "</h1>\n";
  if (found.empty()) {
    main += "<p class=\"none\">No service holds every word.</p>\n";
  } else {
    main += "<p>" + std::to_string(found.size()) + (found.size() == 1 ? " service" : " services") +
            "; each code leads to its references in every state.</p>\n";
    main +=
        "<table class=\"services\">\n<thead><tr><th scope=\"col\">Code</th>"
        "<th scope=\"col\">Generic name</th><th scope=\"col\">Class</th>"
        "<th scope=\"col\">National or regional</th><th scope=\"col\">Product name</th></tr>"
        "</thead>\n<tbody>\n";
    for (std::size_t i = 0; i < found.size(); ++i) {
      const auto& row = table.rows[i];
      main += "<tr><td class=\"code\"><a href=\"/report/service/";
      // The link is made from the raw code, not from the cell's shown text; reportResponse() reads
      // the segment back with segmentCode().
      main += codeSegment(found[i].serviceCode);
      main += "\">";
      for (std::size_t column = 0; column < row.size(); ++column) {
        if (column > 0) main += "</td><td>";
        // std::get throws when a cell holds anything but text, so each column of this table has to
        // be a string.
        appendEscapedHtml(main, std::get<std::string>(row[column]));
        // Only the code lies inside the link, which is opened with the row and closed here before
        // the next cell starts.
        if (column == 0) main += "</a>";
      }
      main += "</td></tr>\n";
    }
    main += "</tbody>\n</table>\n";
  }
  // A search without a match is still a 200, with a line saying so. The query is passed on to fill
  // the search box again.
  return {200, "text/html; charset=utf-8", page(view, "Services", main, query), {}, {}};
}

Response statesPage(const View& view) {
  // The session reads the view's snapshot, so the list of states comes from the same release as
  // the rest of the page.
  exports::Session session(view.snapshot->files, view.snapshot->files.directory(),
                           loadedProgram(view));
  data::DetailFile detail = exports::openDetailFile(session.program());
  const std::vector<dialog::ListedState> states = dialog::listedStates(detail);
  std::string main = "<h1>States</h1>\n";
  if (states.empty()) {
    main += "<p class=\"none\">";
    // The dialog's message is in code page 437, so it is turned into UTF-8 before it is escaped.
    appendEscapedHtml(main, text::cp437ToUtf8(dialog::kNoStatesListed));
    main += "</p>\n";
  } else {
    main +=
        "<p>The states of DETAIL.TR, in its order; each leads to the references of every "
        "service in it.</p>\n<table class=\"states\">\n<thead><tr><th scope=\"col\">State</th>"
        "<th scope=\"col\">Name</th></tr></thead>\n<tbody>\n";
    for (const dialog::ListedState& state : states) {
      main += "<tr><td class=\"code\"><a href=\"/report/state/";
      main += codeSegment(state.code);
      main += "\">";
      appendEscapedHtml(main, dataText(state.code));
      main += "</a></td><td>";
      appendEscapedHtml(main, dataText(state.name));
      main += "</td></tr>\n";
    }
    main += "</tbody>\n</table>\n";
  }
  return {200, "text/html; charset=utf-8", page(view, "States", main), {}, {}};
}

Response introPage(const View& view) {
  int error = 0;
  // On a null result `error` holds the errno value: ENOENT when the snapshot has no entry of that
  // name, else the error recorded for it. Either way the answer is a 404 that gives the system's
  // text for it.
  const auto bytes = view.snapshot->files.bytes("INTRO", error);
  if (!bytes) {
    return errorPage(view, 404, "Introduction", std::string("INTRO: ") + std::strerror(error));
  }
  std::string main = "<h1>Introduction</h1>\n<pre class=\"intro\">";
  appendEscapedHtml(main, intro::pagerText(bytes->view(), true));
  main += "</pre>\n";
  return {200, "text/html; charset=utf-8", page(view, "Introduction", main), {}, {}};
}

// The order matters: reportResponse() uses the value as an index into kTypes, so a new form needs
// its content type at the same place there.
enum class Form { kPage, kText, kCsv, kJson, kXlsx };

// The form a report's last segment asks for, taken off the segment.
Form takeForm(std::string& segment) {
  // On a match the suffix is cut off the caller's segment, else the segment is left alone.
  // "NY.csv" gives "NY" and kCsv. Only one suffix goes: "NY.csv.txt" is the text form of "NY.csv".
  const auto ends = [&](std::string_view suffix) {
    // The size has to be tested first: for a segment shorter than the suffix the subtraction would
    // wrap round.
    if (segment.size() < suffix.size() ||
        segment.compare(segment.size() - suffix.size(), suffix.size(), suffix) != 0) {
      return false;
    }
    segment.erase(segment.size() - suffix.size());
    return true;
  };
  if (ends(".txt")) return Form::kText;
  if (ends(".csv")) return Form::kCsv;
  if (ends(".json")) return Form::kJson;
  if (ends(".xlsx")) return Form::kXlsx;
  return Form::kPage;
}

// A report to be written in one of its forms, with what the writing needs: the view it
// was chosen on (which keeps its snapshot of the files) and a session of its own, made
// from the view's loaded program, holding the choice.
struct ReportJob {
  // In the initializers `view` is the member, already copied, not the argument. The session is
  // thus built on the snapshot that the job itself holds, and the job can outlive the caller's
  // view.
  ReportJob(const View& chosenOn, Form reportForm)
      : view(chosenOn),
        session(std::make_unique<exports::Session>(
            view.snapshot->files, view.snapshot->files.directory(), loadedProgram(view))),
        form(reportForm) {}

  // Has to stay declared before `session`, whose construction reads it: members are initialized in
  // the order of their declaration, whatever the constructor's list says.
  View view;
  std::unique_ptr<exports::Session> session;  // reads the view's snapshot: goes first
  Form form;
  ReportPage page;  // its kind, and for the page the part shown
};

// The report's pass, its output on `output` as it goes: the page, or the text of `report
// --utf8`, or the records of `report --format csv|json|xlsx`.
void writeReport(ReportJob& job, platform::ReportOutput& output) {
  // The choice has already been selected on this program by reportResponse(); here it is only
  // written. Nothing is caught, so what the output throws ends the pass and reaches the caller.
  program::Program& program = job.session->program();
  const report::ReportKind kind = job.page.kind;
  switch (job.form) {
    case Form::kText:
      exports::writeReportText(program, kind, output, true);
      break;
    case Form::kCsv:
    case Form::kJson:
      exports::writeReferenceRecords(program, kind,
                                     job.form == Form::kCsv ? report::ReferenceForms::Form::kCsv
                                                            : report::ReferenceForms::Form::kJson,
                                     output);
      break;
    case Form::kXlsx:
      exports::writeReferenceSheet(program, kind, output);
      break;
    case Form::kPage: {
      std::string out = pageStart(job.view, reportTitle(program, job.page));
      writeReportMain(out, output, program, job.page);
      appendPageEnd(out, job.view);
      // `out` still holds the foot at least; without this last write the page would stop short of
      // its end.
      output.write(out);
      break;
    }
  }
}

// /report/all: the index of the all-states report's parts.
Response allStatesIndex(const View& view) {
  // Unlike a report, the index is made whole at once, so a failure in it is caught by respond().
  exports::Session session(view.snapshot->files, view.snapshot->files.directory(),
                           loadedProgram(view));
  return {200,
          "text/html; charset=utf-8",
          page(view, "All states, all services", allStatesIndexMain(session.program())),
          {},
          {}};
}

// The choice of a report on the codes its address names, in their order.
exports::ReportChoice choiceFor(report::ReportKind kind, const std::vector<std::string>& codes) {
  // The number of codes is not checked here: reportResponse() has counted the segments before. For
  // a service in a state the state comes first, so /report/service-in-state/NY/ABC has "NY" in
  // codes[0] and "ABC" in codes[1].
  exports::ReportChoice choice;
  choice.kind = kind;
  switch (kind) {
    case report::ReportKind::kService:
      choice.serviceCode = codes[0];
      break;
    case report::ReportKind::kState:
      choice.stateCode = codes[0];
      break;
    case report::ReportKind::kServiceInState:
      choice.stateCode = codes[0];
      choice.serviceCode = codes[1];
      break;
    case report::ReportKind::kAllStates:
      break;
  }
  return choice;
}

// The checks go from the address to the data: form, report name, number of segments, each code,
// then the choice. The status is settled before the writer is returned, since it cannot change
// once a body is being sent.
Response reportResponse(const View& view, std::vector<std::string> segments) {
  // segments: "report", the kind, its codes; the last may end in the form's suffix.
  Form form = Form::kPage;
  // The suffix goes before the name is looked up, so /report/all.csv finds "all" with kCsv, and
  // /report/state/NY.csv leaves the code "NY".
  if (segments.size() >= 2) form = takeForm(segments.back());
  // A bare /report has no segments[1], so its only segment is looked up instead; even if that
  // matched, the count below would refuse it.
  const exports::ReportName* named =
      exports::reportNamed(segments.size() >= 2 ? segments[1] : segments[0]);
  if (named == nullptr) return notFound(view);
  // The all-states page is an index of its parts, each a state's (/report/all/ST); the
  // whole report is a page of its own (/report/all/whole); the other forms are whole.
  const bool allStates = named->kind == report::ReportKind::kAllStates;
  const bool partOrWhole = allStates && segments.size() == 3;
  // A part has no other form than the page, so /report/all/NY.csv is a 404.
  if (partOrWhole && form != Form::kPage) return notFound(view);
  if (allStates && segments.size() == 2 && form == Form::kPage) return allStatesIndex(view);
  // Wanted are "report", the name and its codes, and one more for a part: /report/service/ABC has
  // 3 = 2 + 1, /report/service-in-state/NY/ABC has 4 = 2 + 2. The indexing of `codes` here and in
  // choiceFor() relies on this test.
  if (segments.size() != 2 + named->codes + (partOrWhole ? 1 : 0)) {
    return malformed(view,
                     "A report's address is /report/service/CODE, /report/state/STATE, "
                     "/report/service-in-state/STATE/CODE, /report/all or /report/all/STATE.");
  }
  std::vector<std::string> codes;
  for (std::size_t i = 2; i < segments.size(); ++i) {
    // The suffix is gone by now, so /report/state/.csv has an empty code and ends here as a 400.
    if (segments[i].empty()) return malformed(view, "A code in the address is empty.");
    std::optional<std::string> code = segmentCode(segments[i]);
    if (!code) {
      return malformed(view,
                       "A code written exactly (after \"=\") holds a malformed escape or a "
                       "character code page 437 lacks.");
    }
    codes.push_back(std::move(*code));
  }

  // Shared because the writer returned below is a std::function, which needs a copyable callable,
  // and a job cannot be copied: it holds a unique_ptr.
  auto job = std::make_shared<ReportJob>(view, form);
  job->page.kind = named->kind;
  exports::ReportChoice choice = choiceFor(named->kind, codes);
  // Compared as the address has it, before decoding. For the whole report the choice stays
  // kAllStates, and choiceFor() leaves the decoded segment unused.
  if (partOrWhole && segments[2] != kWholePage) {
    // A state's part: the state as the state report takes it.
    choice = choiceFor(report::ReportKind::kState, codes);
    // page.kind stays kAllStates although the choice is a state's; this field marks the page as a
    // part.
    job->page.state = codes[0];
  }
  program::Program& program = job->session->program();
  try {
    // Selected now and not in the writer, so that a rejected choice can still be answered with a
    // 404.
    exports::selectReport(program, choice);
  } catch (const exports::Failure& failure) {
    // Only a choice that was not found is answered here; other failures go on to respond(), where
    // failedResponse() makes them a 503.
    if (failure.status != exports::kStatusFound) throw;
    if (form != Form::kPage) {
      return {404, "text/plain; charset=utf-8", ownMessage(failure.message) + "\n", {}, {}};
    }
    return errorPage(view, 404, "No such choice", ownMessage(failure.message));
  }
  // The other forms name the codes as the links do; those of the all-states report's
  // pages are the whole report's.
  job->page.variants = "/report/" + std::string(named->name);
  // For the state NY this gives /report/state/NY; for a part of the all-states report it stays
  // /report/all, without the state.
  if (!allStates) {
    for (const std::string& code : codes) job->page.variants += "/" + codeSegment(code);
  }
  // Indexed by Form, so the order has to be the enum's: kCsv is 2, the place of text/csv. at()
  // throws, and does not read past the end, if a form is added without its type.
  static constexpr std::array<const char*, 5> kTypes = {
      "text/html; charset=utf-8", "text/plain; charset=utf-8", "text/csv; charset=utf-8",
      "application/json", exports::kXlsxContentType};
  // `body` stays empty and the writer takes its place. Its copy of the pointer keeps the job, and
  // with it the snapshot and the session, until the last copy of the writer is gone.
  return {200,
          kTypes.at(static_cast<std::size_t>(form)),
          {},
          {},
          [job](platform::ReportOutput& output) { writeReport(*job, output); }};
}

// A single segment that no test below takes falls through to the end, as does a longer path that
// is not a report's, and both become a 404. A bare "report" falls through as well, to
// reportResponse().
Response route(const View& view, const Target& target) {
  const std::vector<std::string>& segments = target.segments;
  if (segments.empty())
    return {200, "text/html; charset=utf-8", page(view, "", homeMain(view)), {}, {}};
  if (segments.size() == 1) {
    const std::string& name = segments[0];
    if (name == "services") return servicesPage(view, queryValue(target, "q"));
    if (name == "states") return statesPage(view);
    if (name == "intro") return introPage(view);
    if (name == "changes") {
      return {200, "text/html; charset=utf-8", page(view, "Changes", changesMain(view)), {}, {}};
    }
    if (name == "changes.csv" || name == "changes.json" || name == "changes.xlsx") {
      const bool csv = name == "changes.csv";
      const bool sheet = name == "changes.xlsx";
      ChangesForm form = changesForm(view, csv     ? exports::Format::kCsv
                                           : sheet ? exports::Format::kXlsx
                                                   : exports::Format::kJson);
      // With a status other than 200 the body is not in the form asked for, so it is sent as plain
      // text.
      const char* type = form.status != 200 ? "text/plain; charset=utf-8"
                         : csv              ? "text/csv; charset=utf-8"
                         : sheet            ? exports::kXlsxContentType
                                            : "application/json";
      return {form.status, type, std::move(form.body), {}, {}};
    }
    // coverageResponse() cannot reach page(), which is local to this namespace, so it gets it as a
    // callback. The lambda holds the view by reference and must not be kept beyond the call.
    const auto wholePage = [&view](std::string_view title, std::string_view main) {
      return page(view, title, main);
    };
    // An empty result means that the name is not one of the coverage addresses, and the search
    // goes on.
    if (auto coverage = coverageResponse(view, name, wholePage)) return std::move(*coverage);
    if (name == "style.css")
      return {200, "text/css; charset=utf-8", std::string(kStylesheet), {}, {}};
  }
  if (segments[0] == "report") return reportResponse(view, segments);
  return notFound(view);
}

}  // namespace

// The method is judged before the target, so a POST to a malformed address is a 405. The
// comparison minds case, as HTTP methods do: "get" is refused.
Response respond(const View& view, std::string_view method, std::string_view target) {
  if (method != "GET" && method != "HEAD") {
    Response response = errorPage(view, 405, "Method not allowed",
                                  "These pages are read-only: only GET and HEAD are answered.");
    // HTTP requires a 405 to name the methods that are allowed.
    response.headers.emplace_back("Allow", "GET, HEAD");
    return response;
  }
  // The limit itself passes: 2048 characters are taken, 2049 are a 414. Testing this before
  // parsing also bounds the parser's work.
  if (target.size() > kMaxTarget) {
    return errorPage(
        view, 414, "Address too long",
        "An address of these pages is at most " + std::to_string(kMaxTarget) + " characters long.");
  }
  const std::optional<Target> parsed = parseTarget(target);
  if (!parsed) {
    return malformed(view,
                     "The address is malformed: it holds a \".\" or \"..\" segment, an encoded "
                     "\"/\", a control character, or text that is not UTF-8.");
  }
  // This covers only the making of the response. A report's writer runs after the return, so its
  // failures are for the caller to hand to failedResponse().
  try {
    return route(view, *parsed);
  } catch (...) {
    return failedResponse(view, std::current_exception());
  }
}

Response errorResponse(const View& view, int status, std::string_view title,
                       std::string_view message) {
  return errorPage(view, status, title, message);
}

// Throws the exception again to sort it by type; `error` must not be null, which
// std::rethrow_exception does not allow. Unusable data is a 503 with the program's message, lack
// of memory a 500 that says so, and anything else a 500 that tells nothing of the cause.
Response failedResponse(const View& view, std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const exports::Failure& failure) {
    return errorPage(view, 503, "The data cannot be used", ownMessage(failure.message));
  } catch (const std::bad_alloc&) {
    return errorPage(view, 500, "Internal error",
                     "The server had not the memory to make this page. Try again later.");
  } catch (...) {
    return errorPage(view, 500, "Internal error", "The server could not make this page.");
  }
}

}  // namespace ona::web
