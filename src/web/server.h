// `ona-tariff serve`: the pages of site.h over HTTP/1.1, on GNU libmicrohttpd with a pool
// of threads, until SIGINT or SIGTERM. One line per response goes to the error stream in
// the common log format (request_log.h: a queue written by a thread of its own, so an
// error stream that takes nothing never holds up a request), the library's own refusals
// and the server's 408s included, each with the bytes of its body sent.
//
// The limits, each a constant below: at most kConnectionLimit connections at once (more
// wait in the system's queue of the listening socket, kBacklog long, until one closes;
// past that the system refuses them), and kConnectionsPerAddress from one address (the
// library closes the next at once); a request's line and header fields within
// kConnectionMemory bytes (431 or 414 past it; a request target past kMaxTarget is a 414
// too); a request's head in full within kHeadSeconds of its first byte (else 408 and the
// connection is closed, so a client that sends a byte a second holds its place no
// longer); a connection on which nothing moves for kIdleSeconds is closed, with nothing
// sent on it. The successful answers of pages that exist are kept for the next request
// of the same target (response_cache.h: up to kCacheBytes in all, keys counted, none over
// a quarter of that) until the data files change.
//
// Every page has an entity tag and a modification time from its release, and a
// conditional GET or HEAD that they satisfy is a 304, made without the page; a client
// that accepts gzip gets it. A release that cannot be used is told of on every response
// by an X-Ona-Release header. RFC 9112's refusals that the library leaves to the server
// (a request without a Host field or with two, Content-Length fields that differ, a
// space or a control byte in the target: request_head.h) are the site's own 400s, with
// the safety headers of every response (response_headers.h).
//
// A report (its page, .txt, .csv or .json) is made on a thread of its own into a buffer
// of kStreamBytes (body_stream.h); the connection is suspended, not a thread of the
// library held, until the maker has filled the buffer or ended. One that fits is sent
// whole with its Content-Length and kept as any other response; a larger one is sent as
// it is made, in chunks (HTTP/1.1's chunked transfer coding, so without a
// Content-Length), the pass waiting while the buffer is full, and is not kept: a
// response holds that buffer and no more whatever its size, however slowly it is read.
// A client that goes away ends the pass.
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
