#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Net {

/// The port of an advertised HOST:PORT ([V6]:PORT for IPv6); nothing when
/// the text is not of that form. Port 0 stands for the bound port.
std::optional<std::uint16_t> AdvertisedPort(const std::string& address);

/// The advertised address with port 0 replaced by the port the server bound.
std::string AdvertisedAddress(const std::string& address, std::uint16_t bound);

}  // namespace Net
