// The web view's answer to one request: the checks of its head (request_head.h), then
// the site's respond() (site.h), as the server's handler calls them, on a release in
// memory. The input is nine parts split at "\xff\xfe" (fuzz_support.h): the request,
// then MASTER.TR, MASTER.SVC, DETAIL.TR and INTRO of the release served, then the same
// four of the earlier release it is compared with (as serve --previous gives one). With
// the served release's four data parts all empty it is the sample data set; with the
// earlier one's, there is none (as serve without --previous), and any other empty part
// of the earlier one is the sample's file, so that an input need hold only the files
// that differ. The request is lines
// ending in LF (a CR before it is dropped): the method, the target, then header fields
// "Name: value", any of them more than once; a line without a colon is the version
// (HTTP/1.1 when there is none). The target is taken in its origin form, as the handler
// takes it, up to a NUL in it, as the library takes it.
//
// What must hold of a head: it is refused, with the status and the site's page the
// server answers, exactly when it has a space, NUL or control byte in its target, more
// than one Host field, none in HTTP/1.1, or Content-Length fields that differ, in that
// order, field names in any case.
//
// What must hold of every response, a head's refusal included:
// - its header fields are the content type, then the safety headers with their values,
//   then its own; a 304's are the safety headers first; no name or value holds a CR, LF
//   or NUL;
// - the status is one the README lists for a page: 200, 400, 404, 405 or 414, or the
//   503 of changes that cannot be compared;
// - the content type is one the site writes, and a body in UTF-8 by its type is UTF-8, a
//   spreadsheet a ZIP archive;
// - a page (text/html) holds no markup but the site's own: each '<' opens a tag the site
//   writes, with the attributes it writes, every value quoted; so no '<' or '"' of the
//   request or of the data reaches it unescaped;
// - the site's own headers are ones it sets (Allow), with no CR, LF or NUL in them;
// - a HEAD has the GET's status, type and body;
// - the conditional fields (If-None-Match, If-Modified-Since) are weighed as the handler
//   weighs them, a page's gzip form (Accept-Encoding) inflates to its body;
// - a report's .txt, .csv, .json or .xlsx (its codes as typed) is, byte for byte, what
//   the command line's report writes for the same codes (--utf8, --format
//   csv|json|xlsx), and its 404 the command line's message for the choice;
// - /changes.csv and /changes.json are, byte for byte, what the command line's diff
//   writes for the same two releases (--format csv|json), with its status for whether
//   anything changed; a 503 its failure; with an earlier release that cannot be used
//   (the server starts without one), a 404 where diff fails; a 404 without one.
// The release is loaded once for a run of inputs with the same data parts, as the server
// loads it once for all its requests; the command line's answers are kept with it.
#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include <zlib.h>

#include "cli/command.h"
#include "cli/command_line.h"
#include "exports/failure.h"
#include "exports/xlsx_output.h"
#include "fuzz_support.h"
#include "web/data_store.h"
#include "web/gzip.h"
#include "web/http_text.h"
#include "web/request_head.h"
#include "web/response_headers.h"
#include "web/site.h"
#include "web/validators.h"

namespace {

using namespace ona;

constexpr std::array<const char*, 4> kDataFiles = {"MASTER.TR", "MASTER.SVC", "DETAIL.TR", "INTRO"};

// The text a report's body writer gives, with the line ends the server's output gives.
class StringOutput final : public platform::ReportOutput {
 public:
  void write(std::string_view text) override { text_ += text; }
  void endLine() override { text_ += "\r\n"; }
  void commit() override {}
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

struct Answer {
  int status = 0;
  std::string out;
  std::string err;
};

// The earlier release's directory, beside the data directory in the same files.
const std::filesystem::path kEarlier = "/earlier";

// One release and the earlier one: their files in memory, the store the site reads them
// through, and the command line's answers on the same files so far.
struct Release {
  std::string key;
  fuzz::DataFiles files;
  std::unique_ptr<web::DataStore> store;  // none when the release cannot be used
  bool earlierGiven = false;              // the earlier release's data parts
  bool earlierUsed = false;               // the store compares it with the earlier one
  std::map<std::string, Answer> commandLine;
};

// The sample's file of kDataFiles[i], read once.
const std::string& sampleFile(std::size_t i) {
  static const std::array<std::string, kDataFiles.size()> kSample = [] {
    std::array<std::string, kDataFiles.size()> files;
    for (std::size_t i = 0; i < files.size(); ++i) {
      std::ifstream in(std::string(ONA_SAMPLE_DIR) + "/" + kDataFiles[i], std::ios::binary);
      files[i].assign(std::istreambuf_iterator<char>(in), {});
    }
    return files;
  }();
  return kSample[i];
}

constexpr int kParts = 1 + 2 * static_cast<int>(kDataFiles.size());

// Whether the four data parts from `first` are all empty.
bool emptyAt(const std::vector<std::string_view>& parts, std::size_t first) {
  return std::all_of(parts.begin() + static_cast<std::ptrdiff_t>(first),
                     parts.begin() + static_cast<std::ptrdiff_t>(first + kDataFiles.size()),
                     [](std::string_view part) { return part.empty(); });
}

// The release of the data parts, compared with the earlier one if there is one and
// `compared`: loaded afresh, or one of the last few loaded, as the inputs of a run mostly
// share their data and differ in the request.
Release& releaseFor(const std::vector<std::string_view>& parts, bool compared) {
  constexpr std::size_t kKept = 8;
  static std::vector<std::unique_ptr<Release>> kept;  // the most recently used last
  constexpr std::size_t kEarlierParts = 1 + kDataFiles.size();
  const bool earlier = compared && !emptyAt(parts, kEarlierParts);
  std::string key = emptyAt(parts, 1) ? "sample;" : "";
  const auto addParts = [&](std::size_t first) {
    for (std::size_t i = first; i < first + kDataFiles.size(); ++i) {
      key += std::to_string(parts[i].size()) + ":";
      key += parts[i];
    }
  };
  if (key.empty()) addParts(1);
  if (earlier) {
    key += "earlier;";
    addParts(kEarlierParts);
  }
  const auto found = std::find_if(kept.begin(), kept.end(),
                                  [&](const auto& release) { return release->key == key; });
  if (found != kept.end()) {
    std::rotate(found, found + 1, kept.end());
    return *kept.back();
  }
  if (kept.size() == kKept) kept.erase(kept.begin());
  auto release = std::make_unique<Release>();
  release->key = std::move(key);
  release->earlierGiven = earlier;
  const bool sample = emptyAt(parts, 1);
  for (std::size_t i = 0; i < kDataFiles.size(); ++i) {
    release->files.write(kDataFiles[i], sample ? std::string_view(sampleFile(i)) : parts[1 + i]);
  }
  if (earlier) {
    release->files.files.makeDirectory(kEarlier);
    for (std::size_t i = 0; i < kDataFiles.size(); ++i) {
      const std::string_view part = parts[kEarlierParts + i];
      release->files.files.writeFile(kEarlier / kDataFiles[i],
                                     part.empty() ? std::string_view(sampleFile(i)) : part);
    }
  }
  // Watched by no thread: nothing changes the files in memory.
  const web::DataStore::Watch unwatched{std::chrono::seconds(1), std::chrono::seconds(1), false};
  const auto load = [&](const std::optional<std::filesystem::path>& earlier) {
    release->store = std::make_unique<web::DataStore>(release->files.files,
                                                      release->files.directory, unwatched, earlier);
    release->earlierUsed = earlier.has_value();
  };
  try {
    try {
      load(earlier ? std::optional(kEarlier) : std::nullopt);
    } catch (const exports::Failure& failure) {
      // An earlier release that cannot be used: the server is started without one.
      static const std::string kEarlierFailed =
          "ona-tariff: --previous " + kEarlier.string() + ": ";
      if (failure.message.rfind(kEarlierFailed, 0) != 0) throw;
      load(std::nullopt);
    }
  } catch (const exports::Failure&) {
    // The server does not start on such files; nothing is served from them.
  }
  kept.push_back(std::move(release));
  return *kept.back();
}

struct Request {
  std::string method;
  std::string target;  // as the library takes it: up to a NUL in the line
  bool targetWhole = true;
  std::string version = "HTTP/1.1";
  std::vector<std::pair<std::string, std::string>> fields;
};

Request requestFrom(std::string_view text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    at = end + 1;
  }
  Request request;
  request.method = lines.size() > 0 ? lines[0] : "GET";
  request.target = lines.size() > 1 ? lines[1] : "/";
  if (const std::size_t nul = request.target.find('\0'); nul != std::string::npos) {
    request.target.erase(nul);
    request.targetWhole = false;
  }
  for (std::size_t i = 2; i < lines.size(); ++i) {
    const std::size_t colon = lines[i].find(':');
    if (colon == std::string::npos) {
      if (!lines[i].empty()) request.version = lines[i];
      continue;
    }
    std::string value = lines[i].substr(colon + 1);
    value.erase(0, std::min(value.find_first_not_of(" \t"), value.size()));
    request.fields.emplace_back(lines[i].substr(0, colon), std::move(value));
  }
  return request;
}

web::Response answer(const web::View& view, const std::string& method, const std::string& target) {
  web::Response response = web::respond(view, method, target);
  if (response.write) {
    if (!response.body.empty()) __builtin_trap();
    StringOutput output;
    response.write(output);
    response.body = output.take();
    response.write = nullptr;
  }
  return response;
}

// The tags and attributes the site writes.
const std::unordered_set<std::string_view> kTags = {
    "!DOCTYPE", "html",  "head",   "meta",  "title",   "link",    "body",     "header",  "a",
    "nav",      "form",  "label",  "input", "button",  "main",    "p",        "h1",      "h2",
    "h3",       "table", "thead",  "tbody", "tr",      "th",      "td",       "footer",  "ol",
    "ul",       "li",    "pre",    "span",  "section", "caption", "dl",       "dt",      "dd",
    "div",      "small", "strong", "em",    "br",      "col",     "colgroup", "abbr",    "code",
    "samp",     "kbd",   "b",      "i",     "tfoot",   "article", "aside",    "details", "summary",
    "mark",     "time",  "data",   "wbr",   "hr"};
const std::unordered_set<std::string_view> kAttributes = {"lang",
                                                          "charset",
                                                          "name",
                                                          "content",
                                                          "rel",
                                                          "href",
                                                          "class",
                                                          "action",
                                                          "method",
                                                          "role",
                                                          "for",
                                                          "id",
                                                          "type",
                                                          "value",
                                                          "scope",
                                                          "colspan",
                                                          "rowspan",
                                                          "title",
                                                          "aria-label",
                                                          "aria-current",
                                                          "hidden",
                                                          "headers",
                                                          "datetime",
                                                          "aria-describedby",
                                                          "aria-labelledby",
                                                          "start",
                                                          "media",
                                                          "tabindex"};

bool isNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '!';
}

// Whether every '<' of the page opens a tag of the site's, attributes and all.
bool onlyOwnMarkup(std::string_view page) {
  for (std::size_t at = page.find('<'); at != std::string_view::npos; at = page.find('<', at)) {
    std::size_t i = at + 1;
    if (i < page.size() && page[i] == '/') ++i;
    const std::size_t nameStart = i;
    while (i < page.size() && isNameByte(page[i])) ++i;
    const std::string_view tag = page.substr(nameStart, i - nameStart);
    if (kTags.find(tag) == kTags.end()) return false;
    const bool doctype = tag == "!DOCTYPE";
    for (;;) {
      while (i < page.size() && page[i] == ' ') ++i;
      if (i >= page.size()) return false;
      if (page[i] == '>') break;
      const std::size_t attributeStart = i;
      while (i < page.size() && isNameByte(page[i])) ++i;
      const std::string_view attribute = page.substr(attributeStart, i - attributeStart);
      if (doctype ? attribute != "html" : kAttributes.find(attribute) == kAttributes.end()) {
        return false;
      }
      if (i < page.size() && page[i] == '=') {
        if (++i >= page.size() || page[i] != '"') return false;
        const std::size_t close = page.find('"', i + 1);
        if (close == std::string_view::npos) return false;
        const std::string_view value = page.substr(i + 1, close - i - 1);
        if (value.find_first_of("<>") != std::string_view::npos) return false;
        i = close + 1;
      }
    }
    at = i + 1;
  }
  return true;
}

constexpr std::array<const char*, 6> kTypes = {
    "text/html; charset=utf-8", "text/plain; charset=utf-8", "text/csv; charset=utf-8",
    "application/json",         "text/css; charset=utf-8",   exports::kXlsxContentType};

void checkResponse(const web::Response& response) {
  static constexpr std::array<int, 6> kStatuses = {200, 400, 404, 405, 414, 503};
  if (std::find(kStatuses.begin(), kStatuses.end(), response.status) == kStatuses.end()) {
    __builtin_trap();
  }
  if (std::find(kTypes.begin(), kTypes.end(), response.contentType) == kTypes.end()) {
    __builtin_trap();
  }
  if (response.contentType == exports::kXlsxContentType) {
    // A spreadsheet is a ZIP archive.
    if (!response.body.starts_with("PK\x03\x04")) __builtin_trap();
  } else if (response.contentType != "application/json" && !web::isUtf8(response.body)) {
    __builtin_trap();
  }
  if (response.contentType == kTypes[0] && !onlyOwnMarkup(response.body)) __builtin_trap();
  for (const auto& [name, value] : response.headers) {
    if (name != "Allow") __builtin_trap();
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) __builtin_trap();
  }
  if ((response.status == 405) != (response.headers.size() == 1)) __builtin_trap();
}

// The safety headers, as every response must carry them.
const web::HeaderFields kSafety = {
    {"Content-Security-Policy", "default-src 'self'"},
    {"X-Content-Type-Options", "nosniff"},
    {"X-Frame-Options", "DENY"},
    {"Referrer-Policy", "no-referrer"},
    {"Cache-Control", "no-cache"},
};

bool holdsLineBreakOrNul(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// The header fields the server sends with the response (or a 304 with `notModified`):
// the content type first but for a 304, then the safety headers, then its own.
void checkHeaders(const web::HeaderFields& fields, const web::Response& response,
                  bool notModified) {
  const std::size_t type = notModified ? 0 : 1;
  if (fields.size() < type + kSafety.size()) __builtin_trap();
  if (!notModified &&
      fields[0] != web::HeaderFields::value_type("Content-Type", response.contentType)) {
    __builtin_trap();
  }
  if (!std::equal(kSafety.begin(), kSafety.end(),
                  fields.begin() + static_cast<std::ptrdiff_t>(type))) {
    __builtin_trap();
  }
  if (!notModified &&
      !std::equal(response.headers.begin(), response.headers.end(),
                  fields.begin() + static_cast<std::ptrdiff_t>(type + kSafety.size()),
                  fields.end())) {
    __builtin_trap();
  }
  for (const auto& [name, value] : fields) {
    if (name.empty() || holdsLineBreakOrNul(name) || holdsLineBreakOrNul(value)) __builtin_trap();
  }
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// Why the server refuses the head, as RFC 9112 has it; none when it takes it.
std::optional<std::string> expectedFault(const Request& request) {
  const auto control = [](unsigned char c) { return c <= ' ' || c == 0x7f; };
  if (!request.targetWhole ||
      std::any_of(request.target.begin(), request.target.end(),
                  [&](char c) { return control(static_cast<unsigned char>(c)); })) {
    return "The request line is malformed: its target holds a space, a NUL or another control "
           "character.";
  }
  std::vector<std::string_view> hosts;
  std::vector<std::string_view> lengths;
  for (const auto& [name, value] : request.fields) {
    if (sameName(name, "host")) hosts.push_back(value);
    if (sameName(name, "content-length")) lengths.push_back(value);
  }
  if (hosts.size() > 1) return "The request has more than one Host header field.";
  if (hosts.empty() && request.version == "HTTP/1.1") {
    return "An HTTP/1.1 request must have a Host header field.";
  }
  if (std::adjacent_find(lengths.begin(), lengths.end(), std::not_equal_to<>()) != lengths.end()) {
    return "The request has Content-Length header fields that differ.";
  }
  return std::nullopt;
}

// The first field of the name, any case; null when there is none.
const char* field(const Request& request, std::string_view name) {
  for (const auto& [key, value] : request.fields) {
    if (key.size() == name.size() &&
        std::equal(key.begin(), key.end(), name.begin(),
                   [](char a, char b) { return (a | 0x20) == (b | 0x20); })) {
      return value.c_str();
    }
  }
  return nullptr;
}

// The bytes of a gzip stream, or none when it is not one whole.
std::optional<std::string> gunzip(std::string_view bytes) {
  z_stream stream{};
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
  std::string out;
  std::array<char, 16384> buffer{};
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
    stream.avail_out = static_cast<uInt>(buffer.size());
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer.data(), buffer.size() - stream.avail_out);
  }
  const bool whole = status == Z_STREAM_END && stream.avail_in == 0;
  inflateEnd(&stream);
  return whole ? std::optional<std::string>(std::move(out)) : std::nullopt;
}

// The conditional fields as the handler weighs them, for a release of the tag and time:
// the tag itself, weak or strong, and "*" always match, absent fields never do, and a
// date that parses prints back as a date that parses to the same time.
void checkConditions(const Request& request) {
  static constexpr std::string_view kTag = "\"0123456789abcdef\"";
  constexpr std::time_t kModified = 1700000000;
  const char* ifNoneMatch = field(request, "If-None-Match");
  const char* ifModifiedSince = field(request, "If-Modified-Since");
  web::notModified(ifNoneMatch, ifModifiedSince, kTag, kModified);
  if (web::notModified(nullptr, nullptr, kTag, kModified)) __builtin_trap();
  if (!web::notModified("*", ifModifiedSince, kTag, kModified)) __builtin_trap();
  if (!web::notModified(std::string("W/").append(kTag).c_str(), nullptr, kTag, kModified)) {
    __builtin_trap();
  }
  if (!web::notModified(nullptr, web::httpDate(kModified).c_str(), kTag, kModified)) {
    __builtin_trap();
  }
  if (ifModifiedSince != nullptr) {
    if (const std::optional<std::time_t> when = web::parseHttpDate(ifModifiedSince)) {
      if (web::parseHttpDate(web::httpDate(*when)) != when) __builtin_trap();
    }
  }
}

// The command line's report for a report's .txt, .csv, .json or .xlsx named by the target, its
// codes as typed; none for any other target.
std::optional<cli::Command> reportCommand(const std::string& target) {
  const std::optional<web::Target> parsed = web::parseTarget(target);
  if (!parsed || parsed->segments.size() < 2 || parsed->segments[0] != "report") return {};
  std::vector<std::string> segments = parsed->segments;
  cli::Command command;
  std::string& last = segments.back();
  const auto takeSuffix = [&](std::string_view suffix) {
    if (!last.ends_with(suffix)) return false;
    last.erase(last.size() - suffix.size());
    return true;
  };
  if (takeSuffix(".txt")) {
    command.format = cli::Format::kText;
    command.utf8 = true;
  } else if (takeSuffix(".csv")) {
    command.format = cli::Format::kCsv;
  } else if (takeSuffix(".json")) {
    command.format = cli::Format::kJson;
  } else if (takeSuffix(".xlsx")) {
    command.format = cli::Format::kXlsx;
  } else {
    return {};
  }
  static const std::map<std::string, std::pair<cli::CommandKind, std::size_t>> kKinds = {
      {"service", {cli::CommandKind::kReportService, 1}},
      {"state", {cli::CommandKind::kReportState, 1}},
      {"service-in-state", {cli::CommandKind::kReportServiceInState, 2}},
      {"all", {cli::CommandKind::kReportAll, 0}}};
  const auto kind = kKinds.find(segments[1]);
  if (kind == kKinds.end() || segments.size() != 2 + kind->second.second) return {};
  command.kind = kind->second.first;
  for (std::size_t i = 2; i < segments.size(); ++i) {
    // A code written exactly has no form on the command line.
    if (segments[i].empty() || segments[i].front() == '=') return {};
    command.operands.push_back(segments[i]);
  }
  return command;
}

const Answer& commandLineAnswer(Release& release, const cli::Command& command) {
  std::string key = std::to_string(static_cast<int>(command.kind)) + " " +
                    std::to_string(static_cast<int>(command.format));
  for (const std::string& operand : command.operands) key += "\n" + operand;
  const auto found = release.commandLine.find(key);
  if (found != release.commandLine.end()) return found->second;
  std::ostringstream out;
  std::ostringstream err;
  Answer made;
  made.status =
      cli::runCommand(release.files.files, release.files.directory, command, out, err, false);
  made.out = out.str();
  made.err = err.str();
  if (release.commandLine.size() > 256) release.commandLine.clear();
  return release.commandLine.emplace(std::move(key), std::move(made)).first->second;
}

// The command line's diff for /changes.csv or /changes.json named by the target; none for
// any other target.
std::optional<cli::Command> changesCommand(const std::string& target) {
  const std::optional<web::Target> parsed = web::parseTarget(target);
  if (!parsed || parsed->segments.size() != 1) return {};
  cli::Command command;
  command.kind = cli::CommandKind::kDiff;
  if (parsed->segments[0] == "changes.csv") {
    command.format = cli::Format::kCsv;
  } else if (parsed->segments[0] == "changes.json") {
    command.format = cli::Format::kJson;
  } else {
    return {};
  }
  command.operands.push_back(kEarlier.string());
  return command;
}

// /changes.csv or /changes.json against diff on the same two releases.
void checkChanges(Release& release, const web::View& view, const web::Response& response,
                  const cli::Command& command) {
  if (!release.earlierGiven) {
    // Started without an earlier release: nothing to compare with.
    if (response.status != 404 || view.changes != nullptr) __builtin_trap();
    return;
  }
  const Answer& cli = commandLineAnswer(release, command);
  if (!release.earlierUsed) {
    // No earlier release to compare with: the server says so, and diff cannot load it.
    if (response.status != 404 || cli.status != 2 || !cli.out.empty() || cli.err.empty()) {
      __builtin_trap();
    }
    return;
  }
  if (view.changes == nullptr) __builtin_trap();
  if (response.status == 200) {
    const int changed = view.changes->diff->changes.empty() ? 0 : 1;
    if (cli.status != changed || cli.out != response.body || !cli.err.empty()) __builtin_trap();
    return;
  }
  static constexpr std::string_view kCannot = "The releases cannot be compared: ";
  if (response.status != 503 || !response.body.starts_with(kCannot) || cli.status != 2 ||
      !cli.out.empty() || cli.err != "ona-tariff: " + response.body.substr(kCannot.size())) {
    __builtin_trap();
  }
}

}  // namespace

// libFuzzer's own mutation of the bytes given, in place, within `maxSize`.
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

// Half the mutations change the request alone (the bytes before the first "\xff\xfe"),
// the data parts kept as they were, so that the input is answered from the releases
// already loaded; the other half mutate the whole input. An input's data parts are most
// of its bytes, and libFuzzer's mutations, which choose their place in the whole input,
// mostly changed them: most inputs loaded their releases and the command line's answers
// anew, three to twenty times the work of the same request on releases in hand.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t end = input.find("\xff\xfe");
  if (seed % 2 == 0 || end == std::string_view::npos || end == 0) {
    return LLVMFuzzerMutate(data, size, maxSize);
  }
  static std::string rest;
  rest.assign(input.substr(end));
  const std::size_t request = LLVMFuzzerMutate(data, end, maxSize - rest.size());
  std::copy(rest.begin(), rest.end(), data + request);
  return request + rest.size();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzz::splitInput(data, size, kParts);
  Request request = requestFrom(parts[0]);
  // Only the first page and the changes pages show the comparison with the earlier
  // release: the others are made without it, as it changes nothing of theirs.
  const std::optional<web::Target> route = web::parseTarget(web::originForm(request.target));
  const bool compared =
      route && (route->segments.empty() ||
                (route->segments.size() == 1 && route->segments[0].starts_with("changes")));
  Release& release = releaseFor(parts, compared);
  if (!release.store) return 0;
  const std::shared_ptr<const web::View> view = release.store->current();

  // The head first, as the server weighs it before it routes the request.
  web::RequestHead head;
  head.target = request.target;
  head.targetWhole = request.targetWhole;
  head.version = request.version;
  for (const auto& [name, value] : request.fields) head.fields.emplace_back(name, value);
  const std::optional<web::HeadFault> fault = web::headFault(head);
  const std::optional<std::string> expected = expectedFault(request);
  if (fault.has_value() != expected.has_value()) __builtin_trap();
  if (fault) {
    if (fault->status != 400 || fault->message != *expected) __builtin_trap();
    const web::Response refused = web::headFaultResponse(*view, *fault);
    const web::Response page = web::errorResponse(*view, 400, "Bad request", *expected);
    if (refused.status != 400 || refused.contentType != page.contentType ||
        refused.body != page.body || !refused.headers.empty() || refused.write) {
      __builtin_trap();
    }
    checkResponse(refused);
    checkHeaders(web::responseHeaders(refused), refused, false);
    return 0;
  }

  // The target as the handler takes it: its absolute form as its path and query.
  request.target = web::originForm(request.target);
  checkConditions(request);

  const web::Response response = answer(*view, request.method, request.target);
  checkResponse(response);
  checkHeaders(web::responseHeaders(response), response, false);
  // A 304's, with the target's bytes for a release's notice, as hostile as any.
  checkHeaders(web::notModifiedHeaders("\"0123456789abcdef\"", 1700000000, request.target),
               response, true);
  // A body compressed for a client that takes gzip is the body.
  const char* encodings = field(request, "Accept-Encoding");
  if (encodings != nullptr && web::acceptsGzip(encodings) && response.status == 200 &&
      (request.method == "GET" || request.method == "HEAD")) {
    if (gunzip(web::gzipWhole(response.body, 6)) != response.body) __builtin_trap();
  }

  if (request.method == "HEAD") {
    const web::Response get = answer(*view, "GET", request.target);
    if (get.status != response.status || get.contentType != response.contentType ||
        get.body != response.body || get.headers != response.headers) {
      __builtin_trap();
    }
  }

  if (request.method != "GET" && request.method != "HEAD") return 0;
  // A target too long for any page is refused before it is routed.
  if (response.status == 414) return 0;
  if (const std::optional<cli::Command> changes = changesCommand(request.target)) {
    checkChanges(release, *view, response, *changes);
    return 0;
  }
  if (response.status != 200 && response.status != 404) return 0;
  if (response.status == 404 && response.contentType == kTypes[0]) return 0;
  const std::optional<cli::Command> command = reportCommand(request.target);
  if (!command) return 0;
  const Answer& cli = commandLineAnswer(release, *command);
  if (response.status == 200) {
    if (cli.status != 0 || cli.out != response.body || !cli.err.empty()) __builtin_trap();
  } else {
    // The choice rejected: the command line's message, without the program's name.
    if (cli.status != 1 || !cli.out.empty() || cli.err != "ona-tariff: " + response.body) {
      __builtin_trap();
    }
  }
  return 0;
}
