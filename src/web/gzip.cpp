/*
 * Decides from an Accept-Encoding value whether a body may be compressed, and turns bytes into
 * gzip form with zlib. GzipStream keeps one zlib stream for its whole life: write() feeds it and
 * finish() ends it, both through run(), which hands each piece of output to the callback as it is
 * made. gzipWhole drives the same class with a callback that gathers a string.
 */
#include "web/gzip.h"

#include <zlib.h>

#include <array>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace ona::web {

bool acceptsGzip(std::string_view acceptEncoding) {
  std::string_view rest = acceptEncoding;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    std::string_view item = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    const auto trim = [](std::string_view text) {
      const std::size_t first = text.find_first_not_of(" \t");
      if (first == std::string_view::npos) return std::string_view();
      return text.substr(first, text.find_last_not_of(" \t") - first + 1);
    };
    const std::size_t semicolon = item.find(';');
    const std::string_view coding = trim(item.substr(0, semicolon));
    std::string lower(coding);
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower != "gzip" && lower != "x-gzip" && lower != "*") continue;
    if (semicolon == std::string_view::npos) return true;
    const std::string_view parameter = trim(item.substr(semicolon + 1));
    if (parameter.size() < 2 || (parameter[0] != 'q' && parameter[0] != 'Q') ||
        parameter[1] != '=') {
      return true;
    }
    const std::string quality(trim(parameter.substr(2)));
    // strtod gives 0 when it finds no number, so "gzip;q=" is refused just as "gzip;q=0.000" is,
    // while "gzip;q=0.5" is taken.
    return std::strtod(quality.c_str(), nullptr) > 0;
  }
  return false;
}

// zlib's own state points back at its z_stream, so the struct stays at one address on the heap.
struct GzipStream::State {
  z_stream z{};
};

GzipStream::GzipStream(int level, std::function<void(std::string_view)> out)
    : state_(std::make_unique<State>()), out_(std::move(out)) {
  // 15 bits of window, and 16 more for the gzip wrapper.
  if (deflateInit2(&state_->z, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::bad_alloc();
  }
}

GzipStream::~GzipStream() { deflateEnd(&state_->z); }

void GzipStream::run(std::string_view bytes, int flush) {
  std::array<unsigned char, 16 * 1024> piece{};
  z_stream& z = state_->z;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  for (;;) {
    z.next_out = piece.data();
    z.avail_out = static_cast<uInt>(piece.size());
    const int result = deflate(&z, flush);
    if (result == Z_STREAM_ERROR) throw std::runtime_error("gzip: the stream is damaged");
    const std::size_t made = piece.size() - z.avail_out;
    if (made > 0) out_(std::string_view(reinterpret_cast<const char*>(piece.data()), made));
    // A full buffer may mean that zlib holds more output, so a plain write goes on until some room
    // is left over; by then all the input is taken too. With Z_FINISH only the end of the stream
    // counts, as the trailer must be out.
    if (flush == Z_FINISH ? result == Z_STREAM_END : z.avail_out != 0) break;
  }
}

void GzipStream::write(std::string_view bytes) {
  // zlib takes at most 4 GiB at a time.
  while (!bytes.empty()) {
    // Pieces of 1 GiB fit the 32 bits of avail_in: 2.5 GiB goes in as 1, 1 and 0.5.
    const std::string_view part = bytes.substr(0, std::size_t{1} << 30);
    run(part, Z_NO_FLUSH);
    bytes.remove_prefix(part.size());
  }
}

void GzipStream::finish() { run({}, Z_FINISH); }

std::string gzipWhole(std::string_view bytes, int level) {
  std::string out;
  GzipStream stream(level, [&out](std::string_view made) { out += made; });
  stream.write(bytes);
  stream.finish();
  return out;
}

}  // namespace ona::web
