/*
 * Parses an advertised HOST:PORT and fills in the bound port where the text gives port 0. One
 * helper finds where the port starts and checks the host's form; both public functions use it, so
 * they agree on what is well formed.
 */
#include "net/server/ClusterAddress.h"

#include <algorithm>

namespace Net {

namespace {

// Where the port starts, after the last ':' that follows the host.
std::optional<std::size_t> PortStart(const std::string& address) {
  std::size_t colon = address.rfind(':');
  if (colon == std::string::npos || colon == 0) {
    return std::nullopt;
  }
  std::string host = address.substr(0, colon);
  // "[::1]:80" passes as bracketed, while "::1:80" is refused: its host "::1" contains colons, so
  // the port could not be told apart.
  bool bracketed = host.front() == '[' && host.back() == ']' && host.size() > 2;
  bool plain = host.find_first_of(":[]/ ") == std::string::npos;
  if (!bracketed && !plain) {
    return std::nullopt;
  }
  return colon + 1;
}

}  // namespace

std::optional<std::uint16_t> AdvertisedPort(const std::string& address) {
  std::optional<std::size_t> start = PortStart(address);
  if (!start) {
    return std::nullopt;
  }
  std::string port = address.substr(*start);
  // Digits only, and at most five of them, so `stoul` below cannot throw; 99999 still gets through
  // and is caught by the range check.
  if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) {
        return c >= '0' && c <= '9';
      })) {
    return std::nullopt;
  }
  unsigned long value = std::stoul(port);
  if (value > 65535) {
    return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

std::string AdvertisedAddress(const std::string& address, std::uint16_t bound) {
  std::optional<std::uint16_t> port = AdvertisedPort(address);
  // Text that does not parse is returned unchanged, as is an address with a port of its own.
  if (!port || *port != 0) {
    return address;
  }
  // `PortStart` has a value here, since `AdvertisedPort` succeeded on the same text. "host:0"
  // bound to 7000 becomes "host:7000".
  return address.substr(0, *PortStart(address)) + std::to_string(bound);
}

}  // namespace Net
