// gzip (RFC 1952) on zlib, for the clients that accept it: a whole body at once, or one
// written piece by piece as it is made.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ona::web {

// Whether an Accept-Encoding field's value takes gzip: it names "gzip" (or "x-gzip" or
// "*") with a quality above 0.
bool acceptsGzip(std::string_view acceptEncoding);

// The bytes compressed whole; `level` as zlib's (1 fastest to 9 smallest).
std::string gzipWhole(std::string_view bytes, int level);

// A body compressed as it is written: what comes out goes to `out` as it is made.
class GzipStream {
 public:
  GzipStream(int level, std::function<void(std::string_view)> out);
  ~GzipStream();
  GzipStream(const GzipStream&) = delete;
  GzipStream& operator=(const GzipStream&) = delete;

  void write(std::string_view bytes);
  // Compresses what is left and writes the gzip trailer.
  void finish();

 private:
  struct State;
  void run(std::string_view bytes, int flush);
  std::unique_ptr<State> state_;
  std::function<void(std::string_view)> out_;
};

}  // namespace ona::web
