/*
 * Turns a listen text into a socket address ready for the socket calls, and an address back into
 * text. parseListen checks the port by hand and leaves the host to inet_pton, so only numeric
 * addresses pass and no name is looked up.
 */
#include "web/listen_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <array>
#include <cstdint>

namespace ona::web {

std::optional<ListenAddress> parseListen(const std::string& text) {
  // inet_pton reads the host up to a NUL: one inside the text would end it early.
  if (text.find('\0') != std::string::npos) return std::nullopt;
  // The last colon, since an IPv6 host has its own: "[::1]:8080" splits into "[::1]" and "8080".
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon + 1 == text.size()) return std::nullopt;
  std::string host = text.substr(0, colon);
  const std::string port = text.substr(colon + 1);
  // stoul would accept a sign or leading blanks and throws on text without a number or out of
  // range; one to five digits rule all that out. "99999" gets through to the range check below.
  if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const unsigned long number = std::stoul(port);
  if (number > 65535) return std::nullopt;
  ListenAddress address;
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
  // Hosts without brackets are read as IPv4, so "::1:80" is refused.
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
  // Any family but AF_INET6 is read as IPv4, so the caller must pass one of the two.
  const auto* in4 = reinterpret_cast<const sockaddr_in*>(address);
  ::inet_ntop(AF_INET, &in4->sin_addr, text.data(), text.size());
  return std::string(text.data()) + ":" + std::to_string(ntohs(in4->sin_port));
}

}  // namespace ona::web
