// serve's --listen address: "ADDR:PORT", an IPv4 address or an IPv6 one in brackets, and
// a port from 0 to 65535; and an address printed back in that form.
#pragma once

#include <sys/socket.h>

#include <optional>
#include <string>

namespace ona::web {

// The socket address of a --listen text ("ADDR:PORT" as serve takes it); none when it is
// not one.
struct ListenAddress {
  sockaddr_storage socket{};
  socklen_t length = 0;
};
std::optional<ListenAddress> parseListen(const std::string& text);

// "ADDR:PORT" of an IPv4 or IPv6 address, IPv6 in brackets: text parseListen takes.
std::string addressText(const sockaddr* address);

}  // namespace ona::web
