// `ona-tariff serve`: the pages of site.h over HTTP/1.1, on GNU libmicrohttpd with a pool
// of threads, until SIGINT or SIGTERM. One line per request goes to the error stream in
// the common log format.
//
// The limits, each a constant below: at most kConnectionLimit connections at once (more
// wait in the system's queue of the listening socket, kBacklog long, until one closes;
// past that the system refuses them); a request's line and header fields within
// kConnectionMemory bytes (431 or 414 past it; a request target past kMaxTarget is a
// 414 too); a request's head in full within kHeadSeconds of the connection's start, or of
// the end of the previous response on a kept-alive connection (else 408 and the
// connection is closed, so a client that sends a byte a second holds its place no
// longer); a connection on which nothing moves for kIdleSeconds is closed. Responses are
// kept for the next request of the same target (up to kCacheBytes in all, none over a
// quarter of that) until the data files change.
//
// A report (its page, .txt, .csv or .json) is made on a thread of its own into a buffer
// of kStreamBytes (body_stream.h). One that fits is sent whole with its Content-Length and
// kept as any other response; a larger one is sent as it is made, in chunks (HTTP/1.1's
// chunked transfer coding, so without a Content-Length), the pass waiting while the
// buffer is full, and is not kept: a response holds that buffer and no more whatever its
// size, however slowly it is read. A client that goes away ends the pass.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace ona::web {

inline constexpr const char* kDefaultListen = "127.0.0.1:8080";
inline constexpr unsigned kThreads = 4;
inline constexpr unsigned kConnectionLimit = 256;
inline constexpr unsigned kConnectionsPerAddress = 32;
inline constexpr int kBacklog = 128;
inline constexpr std::size_t kConnectionMemory = 32 * 1024;
inline constexpr unsigned kHeadSeconds = 10;
inline constexpr unsigned kIdleSeconds = 15;
inline constexpr std::size_t kCacheBytes = std::size_t{64} << 20;
inline constexpr std::size_t kStreamBytes = std::size_t{256} << 10;

// Serves the data directory on `listen` ("ADDR:PORT": an IPv4 address, or an IPv6 one in
// brackets; port 0 takes any free port) until SIGINT or SIGTERM; the status to end
// with: 0 after such a signal, 2 when the address or the data files cannot be used. The
// address served is written to `err` first ("ona-tariff: serving DIR on
// http://ADDR:PORT/"), then the request lines.
// With `previous`, the changes pages compare every release with the one there
// (data_store.h).
int serve(const std::filesystem::path& directory, const std::string& listen, std::ostream& err,
          const std::optional<std::filesystem::path>& previous = std::nullopt);

}  // namespace ona::web
