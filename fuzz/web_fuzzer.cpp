// The web view's answer to one request: the site's respond() (site.h), as the server's
// handler calls it, on a release in memory. The input is five parts split at "\xff\xfe"
// (fuzz_support.h): the request, then MASTER.TR, MASTER.SVC, DETAIL.TR and INTRO. With
// the four data parts all empty the release is the sample data set. The request is lines
// ending in LF (a CR before it is dropped): the method, the target, then header fields
// "Name: value". The target is taken in its origin form, as the handler takes it.
//
// What must hold of every response:
// - the status is one the README lists for a page: 200, 400, 404, 405 or 414;
// - the content type is one the site writes, and a body in UTF-8 by its type is UTF-8;
// - a page (text/html) holds no markup but the site's own: each '<' opens a tag the site
//   writes, with the attributes it writes, every value quoted; so no '<' or '"' of the
//   request or of the data reaches it unescaped;
// - the site's own headers are ones it sets (Allow), with no CR, LF or NUL in them;
// - a HEAD has the GET's status, type and body;
// - the conditional fields (If-None-Match, If-Modified-Since) are weighed as the handler
//   weighs them, a page's gzip form (Accept-Encoding) inflates to its body;
// - a report's .txt, .csv or .json (its codes as typed) is, byte for byte, what the
//   command line's report writes for the same codes (--utf8, --format csv|json), and its
//   404 the command line's message for the choice.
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
#include "fuzz_support.h"
#include "web/data_store.h"
#include "web/gzip.h"
#include "web/http_text.h"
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

// One release: its files in memory, the store the site reads it through, and the command
// line's answers on the same files so far.
struct Release {
  std::string key;
  fuzz::DataFiles files;
  std::unique_ptr<web::DataStore> store;  // none when the release cannot be used
  std::map<std::string, Answer> commandLine;
};

std::string sampleFile(const char* name) {
  std::ifstream in(std::string(ONA_SAMPLE_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The release of the data parts: loaded afresh, or one of the last few loaded, as the
// inputs of a run mostly share their data and differ in the request.
Release& releaseFor(const std::vector<std::string_view>& parts) {
  constexpr std::size_t kKept = 8;
  static std::vector<std::unique_ptr<Release>> kept;  // the most recently used last
  const bool sample = std::all_of(parts.begin() + 1, parts.end(),
                                  [](std::string_view part) { return part.empty(); });
  std::string key = sample ? std::string("sample") : std::string();
  if (!sample) {
    for (std::size_t i = 1; i < parts.size(); ++i) {
      key += std::to_string(parts[i].size()) + ":";
      key += parts[i];
    }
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
  for (std::size_t i = 0; i < kDataFiles.size(); ++i) {
    release->files.write(kDataFiles[i],
                         sample ? sampleFile(kDataFiles[i]) : std::string(parts[i + 1]));
  }
  try {
    // Watched by no thread: nothing changes the files in memory.
    const web::DataStore::Watch unwatched{std::chrono::seconds(1), std::chrono::seconds(1), false};
    release->store =
        std::make_unique<web::DataStore>(release->files.files, release->files.directory, unwatched);
  } catch (const exports::Failure&) {
    // The server does not start on such files; nothing is served from them.
  }
  kept.push_back(std::move(release));
  return *kept.back();
}

struct Request {
  std::string method;
  std::string target;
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
  for (std::size_t i = 2; i < lines.size(); ++i) {
    const std::size_t colon = lines[i].find(':');
    if (colon == std::string::npos) continue;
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

constexpr std::array<const char*, 5> kTypes = {
    "text/html; charset=utf-8", "text/plain; charset=utf-8", "text/csv; charset=utf-8",
    "application/json", "text/css; charset=utf-8"};

void checkResponse(const web::Response& response) {
  static constexpr std::array<int, 5> kStatuses = {200, 400, 404, 405, 414};
  if (std::find(kStatuses.begin(), kStatuses.end(), response.status) == kStatuses.end()) {
    __builtin_trap();
  }
  if (std::find(kTypes.begin(), kTypes.end(), response.contentType) == kTypes.end()) {
    __builtin_trap();
  }
  if (response.contentType != "application/json" && !web::isUtf8(response.body)) __builtin_trap();
  if (response.contentType == kTypes[0] && !onlyOwnMarkup(response.body)) __builtin_trap();
  for (const auto& [name, value] : response.headers) {
    if (name != "Allow") __builtin_trap();
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) __builtin_trap();
  }
  if ((response.status == 405) != (response.headers.size() == 1)) __builtin_trap();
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

// The command line's report for a report's .txt, .csv or .json named by the target, its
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzz::splitInput(data, size, 5);
  Release& release = releaseFor(parts);
  if (!release.store) return 0;
  const std::shared_ptr<const web::View> view = release.store->current();
  Request request = requestFrom(parts[0]);
  // The target as the handler takes it: its absolute form as its path and query.
  request.target = web::originForm(request.target);
  checkConditions(request);

  const web::Response response = answer(*view, request.method, request.target);
  checkResponse(response);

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
