#include "web/server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "exports/failure.h"
#include "web/body_stream.h"
#include "web/data_store.h"
#include "web/site.h"

namespace ona::web {
namespace {

using Clock = std::chrono::steady_clock;

// --- the address -------------------------------------------------------------------------

struct Address {
  sockaddr_storage socket{};
  socklen_t length = 0;
};

std::optional<Address> parseListen(const std::string& text) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon + 1 == text.size()) return std::nullopt;
  std::string host = text.substr(0, colon);
  const std::string port = text.substr(colon + 1);
  if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const unsigned long number = std::stoul(port);
  if (number > 65535) return std::nullopt;
  Address address;
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&address.socket);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(static_cast<std::uint16_t>(number));
    if (::inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &in6->sin6_addr) != 1) {
      return std::nullopt;
    }
    address.length = sizeof(sockaddr_in6);
    return address;
  }
  auto* in4 = reinterpret_cast<sockaddr_in*>(&address.socket);
  in4->sin_family = AF_INET;
  in4->sin_port = htons(static_cast<std::uint16_t>(number));
  if (::inet_pton(AF_INET, host.c_str(), &in4->sin_addr) != 1) return std::nullopt;
  address.length = sizeof(sockaddr_in);
  return address;
}

// "ADDR:PORT" of an address, IPv6 in brackets.
std::string addressText(const sockaddr* address) {
  std::array<char, INET6_ADDRSTRLEN> text{};
  if (address->sa_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
    ::inet_ntop(AF_INET6, &in6->sin6_addr, text.data(), text.size());
    return "[" + std::string(text.data()) + "]:" + std::to_string(ntohs(in6->sin6_port));
  }
  const auto* in4 = reinterpret_cast<const sockaddr_in*>(address);
  ::inet_ntop(AF_INET, &in4->sin_addr, text.data(), text.size());
  return std::string(text.data()) + ":" + std::to_string(ntohs(in4->sin_port));
}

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
  std::string method;
  std::string version;
  unsigned status = 0;
  std::size_t bytes = 0;
  std::shared_ptr<const BodyStream> stream;  // a body sent as it is made: its bytes sent
};

// --- responses ---------------------------------------------------------------------------

// The content type, the headers every response carries and the response's own.
void addHeaders(MHD_Response* to, const Response& response) {
  const auto add = [to](const std::string& name, const std::string& value) {
    MHD_add_response_header(to, name.c_str(), value.c_str());
  };
  add("Content-Type", response.contentType);
  add("Content-Security-Policy", "default-src 'self'");
  add("X-Content-Type-Options", "nosniff");
  add("X-Frame-Options", "DENY");
  add("Referrer-Policy", "no-referrer");
  add("Cache-Control", "no-cache");
  for (const auto& [name, value] : response.headers) add(name, value);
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
    addHeaders(response_, response);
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

// The responses made from one view of the data, by request target, up to kCacheBytes of
// bodies, none larger than a quarter of that; when full it starts again empty. A new view
// empties it.
class ResponseCache {
 public:
  std::shared_ptr<const SharedResponse> find(std::uint64_t generation, const std::string& key) {
    std::lock_guard lock(mutex_);
    if (generation != generation_) return nullptr;
    const auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : found->second;
  }

  void keep(std::uint64_t generation, const std::string& key,
            std::shared_ptr<const SharedResponse> response, std::size_t size) {
    std::lock_guard lock(mutex_);
    if (generation < generation_) return;
    if (size > kCacheBytes / 4) return;
    if (generation > generation_ || bytes_ + size > kCacheBytes) {
      entries_.clear();
      bytes_ = 0;
      generation_ = generation;
    }
    if (entries_.emplace(key, std::move(response)).second) bytes_ += size;
  }

 private:
  std::mutex mutex_;
  std::uint64_t generation_ = 0;
  std::unordered_map<std::string, std::shared_ptr<const SharedResponse>> entries_;
  std::size_t bytes_ = 0;
};

// --- connections -------------------------------------------------------------------------

// A connection as the watchdog sees it: a descriptor of its own for the socket, and when
// the head of its next request is due (none while a request is being answered).
struct Watched {
  int socket = -1;
  std::optional<Clock::time_point> headDue;
};

class Server {
 public:
  Server(DataStore& store, std::ostream& err) : store_(store), err_(err) {}

  static void* requestStarted(void* cls, const char* uri, MHD_Connection* connection);
  static MHD_Result answer(void* cls, MHD_Connection* connection, const char* url,
                           const char* method, const char* version, const char* uploadData,
                           std::size_t* uploadSize, void** request);
  static void requestEnded(void* cls, MHD_Connection* connection, void** request,
                           MHD_RequestTerminationCode code);
  static void connectionChanged(void* cls, MHD_Connection* connection, void** socketContext,
                                MHD_ConnectionNotificationCode code);
  static std::size_t leaveEscaped(void* cls, MHD_Connection* connection, char* text);
  static ssize_t readBody(void* cls, std::uint64_t position, char* out, std::size_t max);
  static void bodyDone(void* cls);

  // Closes, with a 408, every connection whose request head is overdue.
  void sweep();
  void stopWatching();
  // Cancels the bodies being made and waits for their makers; answers no more with one.
  void stopStreams() { makers_.stop(); }
  void message(const std::string& line);

 private:
  MHD_Result answer(MHD_Connection* connection, RequestRecord& record);
  MHD_Result queueStream(MHD_Connection* connection, RequestRecord& record,
                         const Response& response, std::shared_ptr<BodyStream> stream);
  void logRequest(MHD_Connection* connection, const RequestRecord& record);
  Watched* watched(MHD_Connection* connection);

  DataStore& store_;
  std::ostream& err_;
  std::mutex errMutex_;
  ResponseCache cache_;
  BodyMakers makers_;
  std::mutex watchMutex_;
  std::list<Watched> connections_;
};

void Server::message(const std::string& line) {
  std::lock_guard lock(errMutex_);
  err_ << line << '\n';
  err_.flush();
}

void* Server::requestStarted(void*, const char* uri, MHD_Connection*) {
  auto* record = new RequestRecord;
  record->target = uri;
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
      if (Watched* watched = server->watched(connection)) watched->headDue.reset();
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
  std::shared_ptr<const SharedResponse> response;
  const bool head = record.method == "HEAD";
  const bool cached = record.method == "GET" || head;
  try {
    const std::shared_ptr<const View> view = store_.current();
    if (cached) response = cache_.find(view->generation, record.target);
    if (!response) {
      Response made = respond(*view, record.method, record.target);
      if (made.write) {
        // Made into a buffer of kStreamBytes: a body that fits is sent whole, as any
        // other; a larger one as it is made.
        std::shared_ptr<BodyStream> stream = makers_.start(std::move(made.write), kStreamBytes);
        switch (stream->waitForStart()) {
          case BodyStream::Start::kWhole:
            made.body = stream->takeWhole();
            break;
          case BodyStream::Start::kFailed:
            made = failedResponse(*view, stream->failure());
            break;
          case BodyStream::Start::kCancelled:
            return MHD_NO;  // the server is stopping
          case BodyStream::Start::kStreaming:
            return queueStream(connection, record, made, std::move(stream));
        }
      }
      const std::size_t size = made.body.size();
      response = std::make_shared<const SharedResponse>(std::move(made));
      if (cached) cache_.keep(view->generation, record.target, response, size);
    }
  } catch (const std::exception& error) {
    message(std::string("ona-tariff: internal error: ") + error.what());
    return MHD_NO;
  }
  record.status = response->status();
  record.bytes = head ? 0 : response->bytes();
  return MHD_queue_response(connection, response->status(), response->get());
}

MHD_Result Server::queueStream(MHD_Connection* connection, RequestRecord& record,
                               const Response& response, std::shared_ptr<BodyStream> stream) {
  auto* body = new StreamedBody{stream, connection, this};
  MHD_Response* streamed = MHD_create_response_from_callback(
      MHD_SIZE_UNKNOWN, kBodyPiece, &Server::readBody, body, &Server::bodyDone);
  if (streamed == nullptr) {
    delete body;
    stream->cancel();
    throw std::bad_alloc();
  }
  // Only a suspended connection is ever resumed (body_stream.h), and a suspended one is
  // not closed until it is resumed.
  stream->setWake([connection] { MHD_resume_connection(connection); });
  addHeaders(streamed, response);
  record.status = static_cast<unsigned>(response.status);
  if (record.method != "HEAD") record.stream = stream;
  const MHD_Result queued =
      MHD_queue_response(connection, static_cast<unsigned>(response.status), streamed);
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
                          MHD_RequestTerminationCode) {
  auto* server = static_cast<Server*>(cls);
  std::unique_ptr<RequestRecord> record(static_cast<RequestRecord*>(*request));
  *request = nullptr;
  {
    std::lock_guard lock(server->watchMutex_);
    if (Watched* watched = server->watched(connection)) {
      watched->headDue = Clock::now() + std::chrono::seconds(kHeadSeconds);
    }
  }
  if (record && record->stream) record->bytes = record->stream->sent();
  if (record && record->status != 0) server->logRequest(connection, *record);
}

void Server::logRequest(MHD_Connection* connection, const RequestRecord& record) {
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  std::string line = hostText(info == nullptr ? nullptr : info->client_addr);
  line += " - - " + logTime() + " \"";
  appendLogText(line, record.method);
  line += ' ';
  // A target past the longest the pages take is cut; the log shows that it was.
  appendLogText(line, std::string_view(record.target).substr(0, kMaxTarget));
  if (record.target.size() > kMaxTarget) line += "...";
  line += ' ';
  appendLogText(line, record.version);
  line += "\" " + std::to_string(record.status) + " ";
  line += record.bytes == 0 ? "-" : std::to_string(record.bytes);
  message(line);
}

void Server::connectionChanged(void* cls, MHD_Connection* connection, void** socketContext,
                               MHD_ConnectionNotificationCode code) {
  auto* server = static_cast<Server*>(cls);
  std::lock_guard lock(server->watchMutex_);
  if (code == MHD_CONNECTION_NOTIFY_STARTED) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    // A descriptor of the watchdog's own: the socket stays the same one until it is
    // closed here, whatever number the library's descriptor had.
    const int socket = info == nullptr ? -1 : ::fcntl(info->connect_fd, F_DUPFD_CLOEXEC, 0);
    server->connections_.push_back({socket, Clock::now() + std::chrono::seconds(kHeadSeconds)});
    *socketContext = &server->connections_.back();
    return;
  }
  auto* watched = static_cast<Watched*>(*socketContext);
  if (watched == nullptr) return;
  if (watched->socket >= 0) ::close(watched->socket);
  server->connections_.remove_if([watched](const Watched& w) { return &w == watched; });
  *socketContext = nullptr;
}

void Server::sweep() {
  static constexpr std::string_view kTimeout =
      "HTTP/1.1 408 Request Timeout\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
  const Clock::time_point now = Clock::now();
  std::lock_guard lock(watchMutex_);
  for (Watched& watched : connections_) {
    if (watched.socket < 0 || !watched.headDue || *watched.headDue > now) continue;
    watched.headDue.reset();
    // Nothing of a response has been written on it: the head is not complete.
    [[maybe_unused]] const ssize_t sent =
        ::send(watched.socket, kTimeout.data(), kTimeout.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(watched.socket, SHUT_RDWR);
  }
}

void Server::stopWatching() {
  std::lock_guard lock(watchMutex_);
  for (Watched& watched : connections_) watched.headDue.reset();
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
    err << "ona-tariff: --listen " << listen
        << ": not ADDR:PORT (an IPv4 address, or an IPv6 address in brackets, and a port "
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
      MHD_USE_AUTO | MHD_USE_INTERNAL_POLLING_THREAD | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr,
      nullptr, &Server::answer, &server, MHD_OPTION_LISTEN_SOCKET, socket.get(),
      MHD_OPTION_THREAD_POOL_SIZE, kThreads, MHD_OPTION_CONNECTION_LIMIT, kConnectionLimit,
      MHD_OPTION_CONNECTION_TIMEOUT, kIdleSeconds, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
      kConnectionMemory, MHD_OPTION_URI_LOG_CALLBACK, &Server::requestStarted, &server,
      MHD_OPTION_NOTIFY_COMPLETED, &Server::requestEnded, &server, MHD_OPTION_NOTIFY_CONNECTION,
      &Server::connectionChanged, &server, MHD_OPTION_UNESCAPE_CALLBACK, &Server::leaveEscaped,
      &server, MHD_OPTION_END);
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
  err << "ona-tariff: " << (signal == SIGINT ? "SIGINT" : "SIGTERM") << ": stopped\n";
  err.flush();
  return exports::kStatusFine;
}

}  // namespace ona::web
