#pragma once

#include <string>
#include <string_view>

#include "net/client/ServiceClient.h"

namespace Net {

/// Reads a server address into `settings`: HOST:PORT, ws://HOST:PORT[/PATH]
/// or wss://HOST[:PORT][/PATH], port 443 for wss:// and 80 for ws:// when
/// left out. HOST is a host name, an IPv4 address or an IPv6 address in
/// brackets. Spaces around the address are dropped; host names are read in
/// lower case and IPv6 addresses in their shortest form. Returns what is
/// wrong, in words a player understands, and leaves `settings` unchanged;
/// "" when the address was read.
std::string ReadServerAddress(std::string_view text, ConnectionSettings& settings);

/// ReadServerAddress's answer as a yes or no.
bool ParseServerAddress(const std::string& text, ConnectionSettings& settings);

/// The address of `settings` in the one form ReadServerAddress reads back to
/// the same settings: HOST:PORT ([V6]:PORT) for a plain connection to the
/// root path, else the ws:// or wss:// URL with the port only when it is not
/// the scheme's.
std::string FormatServerAddress(const ConnectionSettings& settings);

}  // namespace Net
