// serve's --listen address parser on the input as its text: an address it accepts prints
// back (addressText) as text it accepts again, to the same address, which prints the
// same; and no text holding a NUL byte is taken, as no argument holds one.
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "web/listen_address.h"

namespace {

bool sameAddress(const ona::web::ListenAddress& a, const ona::web::ListenAddress& b) {
  if (a.length != b.length || a.socket.ss_family != b.socket.ss_family) return false;
  if (a.socket.ss_family == AF_INET6) {
    const auto* x = reinterpret_cast<const sockaddr_in6*>(&a.socket);
    const auto* y = reinterpret_cast<const sockaddr_in6*>(&b.socket);
    return x->sin6_port == y->sin6_port &&
           std::memcmp(&x->sin6_addr, &y->sin6_addr, sizeof x->sin6_addr) == 0;
  }
  const auto* x = reinterpret_cast<const sockaddr_in*>(&a.socket);
  const auto* y = reinterpret_cast<const sockaddr_in*>(&b.socket);
  return x->sin_port == y->sin_port && x->sin_addr.s_addr == y->sin_addr.s_addr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ona::web;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<ListenAddress> parsed = parseListen(text);
  if (!parsed) return 0;
  if (text.find('\0') != std::string::npos) __builtin_trap();
  if (parsed->socket.ss_family != AF_INET && parsed->socket.ss_family != AF_INET6) {
    __builtin_trap();
  }
  const std::string printed = addressText(reinterpret_cast<const sockaddr*>(&parsed->socket));
  const std::optional<ListenAddress> again = parseListen(printed);
  if (!again || !sameAddress(*parsed, *again)) __builtin_trap();
  if (addressText(reinterpret_cast<const sockaddr*>(&again->socket)) != printed) __builtin_trap();
  return 0;
}
