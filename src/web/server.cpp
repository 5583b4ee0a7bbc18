#include "web/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/tcp.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "exports/failure.h"
#include "web/body_stream.h"
#include "web/data_store.h"
#include "web/gzip.h"
#include "web/http_text.h"
#include "web/listen_address.h"
#include "web/request_head.h"
#include "web/request_log.h"
#include "web/response_cache.h"
#include "web/response_headers.h"
#include "web/site.h"
#include "web/validators.h"

namespace ona::web {
namespace {

using Clock = std::chrono::steady_clock;
using Address = ListenAddress;

// The host of an address alone, for the log.
std::string hostText(const sockaddr* address) {
  if (address == nullptr) return "-";
  std::array<char, INET6_ADDRSTRLEN> text{};
  if (address->sa_family == AF_INET6) {
    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text.data(),
                text.size());
  } else if (address->sa_family == AF_INET) {
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text.data(),
                text.size());
  } else {
    return "-";
  }
  return text.data();
}

// --- the log -----------------------------------------------------------------------------

// The request line of the log: bytes outside printable ASCII, '"' and '\' as \xHH.
void appendLogText(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7f || c == '"' || c == '\\') {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
}

// "[10/Oct/2000:13:55:36 -0700]", in English whatever the locale.
std::string logTime() {
  static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  std::array<char, 64> rest{};
  std::strftime(rest.data(), rest.size(), "%Y:%H:%M:%S %z", &local);
  std::array<char, 16> day{};
  std::snprintf(day.data(), day.size(), "%02d", local.tm_mday);
  return "[" + std::string(day.data()) + "/" + kMonths.at(static_cast<std::size_t>(local.tm_mon)) +
         "/" + rest.data() + "]";
}

// One request as the log line tells it; made when its request line has come.
struct RequestRecord {
  std::string target;
  // The library's own text of the target, which ends at a NUL in it.
  const char* uri = nullptr;
  std::string method;
  std::string version;
  unsigned status = 0;
  std::size_t bytes = 0;  // of a body sent whole
  // A report's body being made: first until it is known whether it fits the buffer
  // (with `made`, its status and headers, and `view`), then as it is sent.
  std::shared_ptr<BodyStream> stream;
  bool streamed = false;  // sent as it is made
  Response made;
  std::shared_ptr<const View> view;
  std::string key;  // in the response cache: the target, and the coding
};

// --- responses ---------------------------------------------------------------------------

// The header fields of response_headers.h on a response of the library.
void addHeaders(MHD_Response* to, const HeaderFields& fields) {
  for (const auto& [name, value] : fields) {
    MHD_add_response_header(to, name.c_str(), value.c_str());
  }
}

// A response of libmicrohttpd with its body whole, which may be queued on many
// connections at once; each queued one holds it until it is sent.
class SharedResponse {
 public:
  explicit SharedResponse(Response response) : status_(response.status) {
    auto* body = new std::string(std::move(response.body));
    bytes_ = body->size();
    response_ = MHD_create_response_from_buffer_with_free_callback_cls(
        body->size(), body->data(), &SharedResponse::freeBody, body);
    if (response_ == nullptr) {
      delete body;
      throw std::bad_alloc();
    }
    addHeaders(response_, responseHeaders(response));
  }
  ~SharedResponse() { MHD_destroy_response(response_); }
  SharedResponse(const SharedResponse&) = delete;
  SharedResponse& operator=(const SharedResponse&) = delete;

  MHD_Response* get() const { return response_; }
  unsigned status() const { return static_cast<unsigned>(status_); }
  std::size_t bytes() const { return bytes_; }

 private:
  static void freeBody(void* body) { delete static_cast<std::string*>(body); }

  MHD_Response* response_ = nullptr;
  int status_;
  std::size_t bytes_ = 0;
};

class Server;

// A body sent as it is made, on the one connection it was made for: what the library's
// reads of it need.
struct StreamedBody {
  std::shared_ptr<BodyStream> stream;
  MHD_Connection* connection;
  Server* server;
};

// --- validators and codings --------------------------------------------------------------

// What tells one release's pages from another's: an entity tag made of what the data
// store looks at of the files (their size, times and inode) and the notice, and the
// files' latest modification time. A page's gzipped form has a tag of its own.
struct Validators {
  std::string tag;
  std::time_t modified = 0;
};

Validators validatorsOf(const View& view, bool gzip) {
  std::uint64_t hash = 14695981039346656037ull;
  const auto mix = [&hash](std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
      hash ^= (value >> (8 * i)) & 0xff;
      hash *= 1099511628211ull;
    }
  };
  Validators validators;
  // A release behind a swapped link has files of its own, and so stamps of its own.
  for (const char c : view.snapshot->stamp.directory.native()) mix(static_cast<unsigned char>(c));
  for (const FileStamp& stamp : view.snapshot->stamp.files) {
    for (const std::uint64_t field :
         {static_cast<std::uint64_t>(stamp.error), stamp.device, stamp.inode, stamp.size,
          static_cast<std::uint64_t>(stamp.modified), static_cast<std::uint64_t>(stamp.changed)}) {
      mix(field);
    }
    validators.modified =
        std::max(validators.modified, static_cast<std::time_t>(stamp.modified / 1'000'000'000));
  }
  for (const char c : view.notice) mix(static_cast<unsigned char>(c));
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "\"%016llx%s\"", static_cast<unsigned long long>(hash),
                gzip ? "-gzip" : "");
  validators.tag = text.data();
  return validators;
}

const char* requestField(MHD_Connection* connection, const char* name) {
  return MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
}

// --- the request's head --------------------------------------------------------------------

MHD_Result collectField(void* cls, MHD_ValueKind, const char* key, const char* value) {
  static_cast<RequestHead*>(cls)->fields.emplace_back(key, value == nullptr ? "" : value);
  return MHD_YES;
}

// The head as request_head.h weighs it. The library ends the target at a NUL, and takes a
// space in it: the version's text starts right after the target's end unless a NUL was
// there.
std::optional<HeadFault> headFault(MHD_Connection* connection, const RequestRecord& record,
                                   const char* version) {
  RequestHead head;
  head.target = record.target;
  head.targetWhole = record.uri != nullptr && version == record.uri + record.target.size() + 1;
  head.version = record.version;
  MHD_get_connection_values(connection, MHD_HEADER_KIND, &collectField, &head);
  return headFault(head);
}

// --- connections -------------------------------------------------------------------------

// The bytes a connection has received, and those of its own that the client has
// acknowledged, as the system counts them.
struct Traffic {
  std::uint64_t received = 0;
  std::uint64_t acknowledged = 0;
};

Traffic traffic(int socket) {
  tcp_info info{};
  socklen_t length = sizeof info;
  if (socket < 0 || ::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return {};
  return {info.tcpi_bytes_received, info.tcpi_bytes_acked};
}

// The library's own answer to a head it refuses (a malformed or too long request line,
// header fields past the bound, a bad Content-Length), which it makes without the
// server: it tells of it in its error log, on the connection's thread, just before it
// sends it. Its status and the length of its body, taken once.
struct LibraryAnswer {
  unsigned status = 0;
  std::uint64_t bytes = 0;
};
thread_local std::optional<LibraryAnswer> libraryAnswer;

// The format is the library's own, as printf takes it.
__attribute__((format(printf, 2, 0))) void libraryLog(void*, const char* format,
                                                      va_list arguments) {
  std::array<char, 1024> text{};
  std::vsnprintf(text.data(), text.size(), format, arguments);
  const std::string_view message(text.data());
  static constexpr std::string_view kCode = "HTTP response code is ";
  const std::size_t code = message.find(kCode);
  if (code == std::string_view::npos) return;
  LibraryAnswer answer;
  const char* digits = message.data() + code + kCode.size();
  answer.status = static_cast<unsigned>(std::strtoul(digits, nullptr, 10));
  const std::size_t body = message.find("('", code);
  const std::size_t end = message.rfind("'))");
  if (body != std::string_view::npos && end != std::string_view::npos && end > body) {
    answer.bytes = end - body - 2;
  }
  if (answer.status != 0) libraryAnswer = answer;
}

std::optional<LibraryAnswer> takeLibraryAnswer() { return std::exchange(libraryAnswer, {}); }

// A connection as the watchdog sees it: a descriptor of its own for the socket, and where
// it stands. Idle (between requests) until a byte of the next request's head comes, then
// the head is due within kHeadSeconds; answering once the head is in.
struct Watched {
  enum class Phase { kIdle, kHead, kAnswering, kClosed };
  int socket = -1;
  std::string host;  // for the log
  Phase phase = Phase::kIdle;
  Clock::time_point headDue;
  std::uint64_t receivedBefore = 0;      // bytes received when the last request ended
  std::uint64_t acknowledgedBefore = 0;  // bytes acknowledged when this request began
  bool logged = true;                    // the last request's line is in the log
};

class Server {
 public:
  Server(DataStore& store, std::ostream& err) : store_(store), log_(err, kLogLines) {}

  static void* requestStarted(void* cls, const char* uri, MHD_Connection* connection);
  static MHD_Result answer(void* cls, MHD_Connection* connection, const char* url,
                           const char* method, const char* version, const char* uploadData,
                           std::size_t* uploadSize, void** request);
  static void requestEnded(void* cls, MHD_Connection* connection, void** request,
                           MHD_RequestTerminationCode code);
  static void connectionChanged(void* cls, MHD_Connection* connection, void** socketContext,
                                MHD_ConnectionNotificationCode code);
  void watch(MHD_Connection* connection, void** socketContext, MHD_ConnectionNotificationCode code);
  static std::size_t leaveEscaped(void* cls, MHD_Connection* connection, char* text);
  static ssize_t readBody(void* cls, std::uint64_t position, char* out, std::size_t max);
  static void bodyDone(void* cls);

  // Starts the head's time on connections where a head has begun to come, and closes,
  // with a 408, every one whose head is overdue.
  void sweep();
  void stopWatching();
  // Cancels the bodies being made and waits for their makers; answers no more with one.
  void stopStreams() { makers_.stop(); }
  void message(const std::string& line) { log_.write(line); }
  // Writes what the log holds, waiting at most `wait` for the error stream.
  void endLog(std::chrono::milliseconds wait) { log_.stop(wait); }

 private:
  MHD_Result answer(MHD_Connection* connection, RequestRecord& record);
  MHD_Result queueWhole(MHD_Connection* connection, RequestRecord& record, const View& view,
                        Response made, bool keep);
  MHD_Result queueNotModified(MHD_Connection* connection, RequestRecord& record, const View& view,
                              const Validators& validators);
  MHD_Result startedStream(MHD_Connection* connection, RequestRecord& record);
  MHD_Result queueStream(MHD_Connection* connection, RequestRecord& record);
  void logLine(const std::string& host, const RequestRecord* record, unsigned status,
               std::optional<std::uint64_t> bytes);
  Watched* watched(MHD_Connection* connection);

  DataStore& store_;
  RequestLog log_;
  ResponseCache<SharedResponse> cache_{kCacheBytes};
  BodyMakers makers_;
  std::mutex watchMutex_;
  std::list<Watched> connections_;
};

void* Server::requestStarted(void* cls, const char* uri, MHD_Connection* connection) {
  auto* server = static_cast<Server*>(cls);
  auto* record = new RequestRecord;
  record->target = uri;
  record->uri = uri;
  std::lock_guard lock(server->watchMutex_);
  if (Watched* watched = server->watched(connection)) {
    // The head came before the watchdog saw its first byte.
    if (watched->phase == Watched::Phase::kIdle) {
      watched->phase = Watched::Phase::kHead;
      watched->headDue = Clock::now() + std::chrono::seconds(kHeadSeconds);
    }
    watched->acknowledgedBefore = traffic(watched->socket).acknowledged;
    watched->logged = false;
  }
  return record;
}

Watched* Server::watched(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  return info == nullptr ? nullptr : static_cast<Watched*>(info->socket_context);
}

MHD_Result Server::answer(void* cls, MHD_Connection* connection, const char*, const char* method,
                          const char* version, const char*, std::size_t* uploadSize,
                          void** request) {
  auto* server = static_cast<Server*>(cls);
  auto* record = static_cast<RequestRecord*>(*request);
  if (record == nullptr) return MHD_NO;
  if (record->method.empty()) {
    // The first call: the head is complete, and the watchdog leaves the connection alone
    // until it is answered.
    record->method = method;
    record->version = version;
    {
      std::lock_guard lock(server->watchMutex_);
      if (Watched* watched = server->watched(connection)) {
        if (watched->phase != Watched::Phase::kClosed) watched->phase = Watched::Phase::kAnswering;
      }
    }
    if (const std::optional<HeadFault> fault = headFault(connection, *record, version)) {
      // Answered now, unread; the library closes the connection after the answer.
      try {
        const std::shared_ptr<const View> view = server->store_.current();
        return server->queueWhole(connection, *record, *view, headFaultResponse(*view, *fault),
                                  false);
      } catch (const std::exception& error) {
        server->message(std::string("ona-tariff: internal error: ") + error.what());
        return MHD_NO;
      }
    }
    // A GET or HEAD without a body is answered on the next call, once the request is all
    // in, so that the connection is kept for the next request. Anything else is answered
    // now, unread, and the library closes the connection after the answer.
    const char* length =
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    const bool body = (length != nullptr && std::strcmp(length, "0") != 0) ||
                      MHD_lookup_connection_value(connection, MHD_HEADER_KIND,
                                                  MHD_HTTP_HEADER_TRANSFER_ENCODING) != nullptr;
    const bool read = record->method == "GET" || record->method == "HEAD";
    if (read && !body) return MHD_YES;
  } else if (record->status != 0) {
    // A body after the answer was queued: taken and dropped.
    *uploadSize = 0;
    return MHD_YES;
  }
  return server->answer(connection, *record);
}

MHD_Result Server::answer(MHD_Connection* connection, RequestRecord& record) {
  try {
    // Called again once a suspended connection is resumed: the body has started.
    if (record.stream) return startedStream(connection, record);
    const bool cached = record.method == "GET" || record.method == "HEAD";
    const std::string target = originForm(record.target);
    const std::shared_ptr<const View> view = store_.current();
    const char* encodings = requestField(connection, MHD_HTTP_HEADER_ACCEPT_ENCODING);
    const bool gzip = cached && encodings != nullptr && acceptsGzip(encodings);
    const Validators validators = validatorsOf(*view, gzip);
    // A conditional GET or HEAD of a page that exists (one kept, or one whose answer is
    // a 200: a report's is known before its body is made) that its validators satisfy.
    const bool unchanged =
        cached && notModified(requestField(connection, MHD_HTTP_HEADER_IF_NONE_MATCH),
                              requestField(connection, MHD_HTTP_HEADER_IF_MODIFIED_SINCE),
                              validators.tag, validators.modified);
    // A target holds no control character (headFault): "\x01" parts the coding off.
    record.key = target + (gzip ? "\x01gzip" : "");
    if (cached) {
      if (auto response = cache_.find(view->generation, record.key)) {
        if (unchanged) return queueNotModified(connection, record, *view, validators);
        record.status = response->status();
        record.bytes = record.method == "HEAD" ? 0 : response->bytes();
        return MHD_queue_response(connection, response->status(), response->get());
      }
    }
    Response made = respond(*view, record.method, target);
    if (!view->notice.empty()) {
      made.headers.emplace_back("X-Ona-Release", releaseHeader(view->notice));
    }
    const bool page = cached && made.status == 200;
    if (page && unchanged) return queueNotModified(connection, record, *view, validators);
    if (page) {
      made.headers.emplace_back("ETag", validators.tag);
      made.headers.emplace_back("Last-Modified", httpDate(validators.modified));
      made.headers.emplace_back("Vary", "Accept-Encoding");
      if (gzip) made.headers.emplace_back("Content-Encoding", "gzip");
    }
    if (!made.write) {
      if (page && gzip) made.body = gzipWhole(made.body, 6);
      // Only the answer of a page that exists is kept: an error page would let any
      // number of targets fill the cache, and a failure would outlast its cause.
      return queueWhole(connection, record, *view, std::move(made), page);
    }
    // Made into a buffer of kStreamBytes on a thread of its own: a body that fits is
    // sent whole, as any other; a larger one as it is made. Until the maker knows which,
    // the connection is suspended, and the thread goes on with the others.
    record.stream = makers_.start(std::move(made.write), kStreamBytes, page && gzip);
    record.stream->setWake([connection] { MHD_resume_connection(connection); });
    record.made = std::move(made);
    record.view = view;
    return startedStream(connection, record);
  } catch (const std::exception& error) {
    message(std::string("ona-tariff: internal error: ") + error.what());
    return MHD_NO;
  }
}

MHD_Result Server::queueWhole(MHD_Connection* connection, RequestRecord& record, const View& view,
                              Response made, bool keep) {
  const std::size_t size = made.body.size();
  const auto response = std::make_shared<const SharedResponse>(std::move(made));
  if (keep) cache_.keep(view.generation, record.key, response, size);
  record.status = response->status();
  record.bytes = record.method == "HEAD" ? 0 : response->bytes();
  return MHD_queue_response(connection, response->status(), response->get());
}

MHD_Result Server::queueNotModified(MHD_Connection* connection, RequestRecord& record,
                                    const View& view, const Validators& validators) {
  MHD_Response* response = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
  if (response == nullptr) throw std::bad_alloc();
  addHeaders(response, notModifiedHeaders(validators.tag, validators.modified, view.notice));
  record.status = MHD_HTTP_NOT_MODIFIED;
  const MHD_Result queued = MHD_queue_response(connection, MHD_HTTP_NOT_MODIFIED, response);
  MHD_destroy_response(response);
  return queued;
}

MHD_Result Server::startedStream(MHD_Connection* connection, RequestRecord& record) {
  const std::optional<BodyStream::Start> start = record.stream->pollStart();
  if (!start) {
    // Only a suspended connection is ever resumed (body_stream.h), and a suspended one
    // is not closed until it is resumed.
    MHD_suspend_connection(connection);
    if (record.stream->paused()) MHD_resume_connection(connection);
    return MHD_YES;
  }
  const std::shared_ptr<const View> view = std::move(record.view);
  Response made = std::move(record.made);
  switch (*start) {
    case BodyStream::Start::kWhole: {
      made.body = record.stream->takeWhole();
      record.stream.reset();
      const bool keep = (record.method == "GET" || record.method == "HEAD") && made.status == 200;
      return queueWhole(connection, record, *view, std::move(made), keep);
    }
    case BodyStream::Start::kFailed: {
      Response failed = failedResponse(*view, record.stream->failure());
      record.stream.reset();
      return queueWhole(connection, record, *view, std::move(failed), false);
    }
    case BodyStream::Start::kCancelled:
      record.stream.reset();
      return MHD_NO;  // the server is stopping
    case BodyStream::Start::kStreaming:
      record.made = std::move(made);
      return queueStream(connection, record);
  }
  return MHD_NO;
}

MHD_Result Server::queueStream(MHD_Connection* connection, RequestRecord& record) {
  auto* body = new StreamedBody{record.stream, connection, this};
  MHD_Response* streamed = MHD_create_response_from_callback(
      MHD_SIZE_UNKNOWN, kBodyPiece, &Server::readBody, body, &Server::bodyDone);
  if (streamed == nullptr) {
    delete body;
    record.stream->cancel();
    throw std::bad_alloc();
  }
  addHeaders(streamed, responseHeaders(record.made));
  // The library ends a chunked answer to HEAD with the last chunk, which a client takes
  // for the start of its next answer: a HEAD of a body sent as it is made is answered
  // with the body's length left to the connection's end, and the connection closed.
  if (record.method == "HEAD") {
    MHD_set_response_options(streamed, MHD_RF_HTTP_1_0_COMPATIBLE_STRICT, MHD_RO_END);
  }
  record.status = static_cast<unsigned>(record.made.status);
  record.streamed = record.method != "HEAD";
  const MHD_Result queued = MHD_queue_response(connection, record.status, streamed);
  // The connection holds the response from here on; without it, this frees it.
  MHD_destroy_response(streamed);
  return queued;
}

ssize_t Server::readBody(void* cls, std::uint64_t, char* out, std::size_t max) {
  auto* body = static_cast<StreamedBody*>(cls);
  const BodyStream::Read read = body->stream->read(out, max);
  switch (read.kind) {
    case BodyStream::Read::kBytes:
      return static_cast<ssize_t>(read.bytes);
    case BodyStream::Read::kEnd:
      return MHD_CONTENT_READER_END_OF_STREAM;
    case BodyStream::Read::kWait:
      // Nothing to send until the maker writes more: the connection waits without
      // polling, and the maker resumes it.
      MHD_suspend_connection(body->connection);
      if (body->stream->paused()) MHD_resume_connection(body->connection);
      return 0;
    case BodyStream::Read::kFailed:
      try {
        std::rethrow_exception(body->stream->failure());
      } catch (const std::exception& error) {
        body->server->message(std::string("ona-tariff: internal error: ") + error.what());
      } catch (...) {
        body->server->message("ona-tariff: internal error");
      }
      break;
    case BodyStream::Read::kCancelled:
      break;
  }
  // The body is cut short: the connection is closed without the chunked body's end, so
  // the client knows that it is incomplete.
  return MHD_CONTENT_READER_END_WITH_ERROR;
}

void Server::bodyDone(void* cls) {
  std::unique_ptr<StreamedBody> body(static_cast<StreamedBody*>(cls));
  body->stream->cancel();
}

void Server::requestEnded(void* cls, MHD_Connection* connection, void** request,
                          MHD_RequestTerminationCode code) {
  auto* server = static_cast<Server*>(cls);
  std::unique_ptr<RequestRecord> record(static_cast<RequestRecord*>(*request));
  *request = nullptr;
  if (record && record->stream) record->stream->cancel();  // still starting
  std::string host;
  std::optional<std::uint64_t> acknowledged;
  {
    std::lock_guard lock(server->watchMutex_);
    if (Watched* watched = server->watched(connection)) {
      const Traffic now = traffic(watched->socket);
      acknowledged = now.acknowledged - watched->acknowledgedBefore;
      host = watched->host;
      watched->logged = true;
      if (watched->phase != Watched::Phase::kClosed) {
        watched->phase = Watched::Phase::kIdle;
        watched->receivedBefore = now.received;
      }
    }
  }
  if (!record) return;
  unsigned status = record->status;
  std::optional<std::uint64_t> bytes;
  if (status == 0) {
    // The library's own answer (header fields too large, a bad Content-Length), if it
    // gave one.
    const std::optional<LibraryAnswer> library = takeLibraryAnswer();
    if (!library) return;
    status = library->status;
    bytes = library->bytes;
  } else {
    bytes = record->streamed ? record->stream->sent() : record->bytes;
    // A transfer cut short: what the client took, at most.
    if (code != MHD_REQUEST_TERMINATED_COMPLETED_OK && acknowledged) {
      bytes = std::min(*bytes, *acknowledged);
    }
  }
  server->logLine(host, record.get(), status, bytes);
}

void Server::logLine(const std::string& host, const RequestRecord* record, unsigned status,
                     std::optional<std::uint64_t> bytes) {
  std::string line = host.empty() ? "-" : host;
  line += " - - " + logTime() + " \"";
  if (record == nullptr || record->method.empty()) {
    // No request line as the log shows one: the head did not come whole, or the library
    // refused it before the server saw its method.
    line += '-';
    if (record != nullptr) {
      line += ' ';
      appendLogText(line, std::string_view(record->target).substr(0, kMaxTarget));
      if (record->target.size() > kMaxTarget) line += "...";
      line += " -";
    }
  } else {
    appendLogText(line, record->method);
    line += ' ';
    // A target past the longest the pages take is cut; the log shows that it was.
    appendLogText(line, std::string_view(record->target).substr(0, kMaxTarget));
    if (record->target.size() > kMaxTarget) line += "...";
    line += ' ';
    appendLogText(line, record->version);
  }
  line += "\" " + std::to_string(status) + " ";
  line += !bytes || *bytes == 0 ? "-" : std::to_string(*bytes);
  message(line);
}

void Server::connectionChanged(void* cls, MHD_Connection* connection, void** socketContext,
                               MHD_ConnectionNotificationCode code) {
  static_cast<Server*>(cls)->watch(connection, socketContext, code);
}

void Server::watch(MHD_Connection* connection, void** socketContext,
                   MHD_ConnectionNotificationCode code) {
  std::lock_guard lock(watchMutex_);
  if (code == MHD_CONNECTION_NOTIFY_STARTED) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    // A descriptor of the watchdog's own: the socket stays the same one until it is
    // closed here, whatever number the library's descriptor had.
    const int socket = info == nullptr ? -1 : ::fcntl(info->connect_fd, F_DUPFD_CLOEXEC, 0);
    const MHD_ConnectionInfo* client =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    Watched& watched = connections_.emplace_back();
    watched.socket = socket;
    watched.host = hostText(client == nullptr ? nullptr : client->client_addr);
    *socketContext = &watched;
    return;
  }
  auto* watched = static_cast<Watched*>(*socketContext);
  if (watched == nullptr) return;
  // The library's own answer to a head it refused before the server saw a request in
  // it (a request line it cannot take, or too long): the log's line for it.
  const std::optional<LibraryAnswer> library = takeLibraryAnswer();
  if (library && watched->phase != Watched::Phase::kClosed && watched->logged) {
    logLine(watched->host, nullptr, library->status, library->bytes);
  }
  if (watched->socket >= 0) ::close(watched->socket);
  connections_.remove_if([watched](const Watched& w) { return &w == watched; });
  *socketContext = nullptr;
}

void Server::sweep() {
  static const std::string kTimeout = [] {
    const std::string body =
        "The request's head did not come within " + std::to_string(kHeadSeconds) + " seconds.\n";
    std::string head =
        "HTTP/1.1 408 Request Timeout\r\nConnection: close\r\nContent-Type: text/plain; "
        "charset=utf-8\r\n";
    for (const auto& [name, value] : kSafetyHeaders) {
      head.append(name).append(": ").append(value).append("\r\n");
    }
    return head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  }();
  const Clock::time_point now = Clock::now();
  std::vector<std::string> timedOut;
  {
    std::lock_guard lock(watchMutex_);
    for (Watched& watched : connections_) {
      if (watched.socket < 0) continue;
      if (watched.phase == Watched::Phase::kIdle &&
          traffic(watched.socket).received > watched.receivedBefore) {
        // The next head has begun to come.
        watched.phase = Watched::Phase::kHead;
        watched.headDue = now + std::chrono::seconds(kHeadSeconds);
      }
      if (watched.phase != Watched::Phase::kHead || watched.headDue > now) continue;
      watched.phase = Watched::Phase::kClosed;
      // Nothing of a response has been written on it: the head is not complete.
      [[maybe_unused]] const ssize_t sent =
          ::send(watched.socket, kTimeout.data(), kTimeout.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      ::shutdown(watched.socket, SHUT_RDWR);
      timedOut.push_back(watched.host);
    }
  }
  static const std::uint64_t kBodyBytes = kTimeout.size() - kTimeout.find("\r\n\r\n") - 4;
  for (const std::string& host : timedOut) logLine(host, nullptr, 408, kBodyBytes);
}

void Server::stopWatching() {
  std::lock_guard lock(watchMutex_);
  for (Watched& watched : connections_) watched.phase = Watched::Phase::kClosed;
}

std::size_t Server::leaveEscaped(void*, MHD_Connection*, char* text) {
  // The site decodes the target itself: it needs to see an encoded NUL or "/".
  return std::strlen(text);
}

// --- the listening socket ------------------------------------------------------------------

class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int get() const { return fd_; }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// 0, or the errno of the step that failed.
int listenOn(const Address& address, Socket& socket, std::string& bound) {
  const int fd = ::socket(address.socket.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return errno;
  socket.reset(fd);
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (address.socket.ss_family == AF_INET6) {
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
  }
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address.socket), address.length) != 0) {
    return errno;
  }
  if (::listen(fd, kBacklog) != 0) return errno;
  sockaddr_storage local{};
  socklen_t length = sizeof local;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) return errno;
  bound = addressText(reinterpret_cast<const sockaddr*>(&local));
  return 0;
}

}  // namespace

int serve(const std::filesystem::path& directory, const std::string& listen, std::ostream& err,
          const std::optional<std::filesystem::path>& previous) {
  const std::optional<Address> address = parseListen(listen);
  if (!address) {
    err << "ona-tariff: --listen '" << listen
        << "': not ADDR:PORT (an IPv4 address, or an IPv6 address in brackets, and a port "
           "from 0 to 65535)\n";
    err.flush();
    return exports::kStatusTrouble;
  }
  std::optional<DataStore> store;
  try {
    store.emplace(platform::systemFiles(), directory, DataStore::kServing, previous);
  } catch (const exports::Failure& failure) {
    err << failure.message << '\n';
    err.flush();
    return failure.status;
  }
  Socket socket(-1);
  std::string bound;
  if (const int error = listenOn(*address, socket, bound)) {
    err << "ona-tariff: cannot listen on " << listen << ": " << std::strerror(error) << '\n';
    err.flush();
    return exports::kStatusTrouble;
  }

  // The signals that end the server are taken by this thread alone, in sigtimedwait; the
  // library's threads, started below, inherit the mask.
  sigset_t stopping;
  sigemptyset(&stopping);
  sigaddset(&stopping, SIGINT);
  sigaddset(&stopping, SIGTERM);
  sigset_t blocked = stopping;
  sigaddset(&blocked, SIGPIPE);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &blocked, &before);

  Server server(*store, err);
  MHD_Daemon* daemon = MHD_start_daemon(
      MHD_USE_AUTO | MHD_USE_INTERNAL_POLLING_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG,
      0, nullptr, nullptr, &Server::answer, &server, MHD_OPTION_LISTEN_SOCKET, socket.get(),
      MHD_OPTION_THREAD_POOL_SIZE, kThreads, MHD_OPTION_CONNECTION_LIMIT, kConnectionLimit,
      MHD_OPTION_PER_IP_CONNECTION_LIMIT, kConnectionsPerAddress, MHD_OPTION_EXTERNAL_LOGGER,
      &libraryLog, nullptr, MHD_OPTION_CONNECTION_TIMEOUT, kIdleSeconds,
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory, MHD_OPTION_URI_LOG_CALLBACK,
      &Server::requestStarted, &server, MHD_OPTION_NOTIFY_COMPLETED, &Server::requestEnded, &server,
      MHD_OPTION_NOTIFY_CONNECTION, &Server::connectionChanged, &server,
      MHD_OPTION_UNESCAPE_CALLBACK, &Server::leaveEscaped, &server, MHD_OPTION_END);
  if (daemon == nullptr) {
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    err << "ona-tariff: cannot start the server on " << bound << '\n';
    err.flush();
    return exports::kStatusTrouble;
  }
  socket.release();  // the library closes it when it stops
  server.message("ona-tariff: serving " + directory.string() + " on http://" + bound + "/");

  int signal = 0;
  while (signal <= 0) {
    const timespec tick{0, 250'000'000};
    signal = sigtimedwait(&stopping, nullptr, &tick);
    server.sweep();
  }
  server.stopWatching();
  // No connection may be left suspended when the library stops: every body being made
  // is cancelled first, which resumes its connection if it waits.
  server.stopStreams();
  MHD_stop_daemon(daemon);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  server.message(std::string("ona-tariff: ") + (signal == SIGINT ? "SIGINT" : "SIGTERM") +
                 ": stopped");
  // An error stream that takes nothing does not keep the server from ending.
  server.endLog(std::chrono::seconds(1));
  return exports::kStatusFine;
}

}  // namespace ona::web
