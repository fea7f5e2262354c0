#pragma once

#include <cstdint>

namespace Net {

/// The port the server listens on and the app connects to unless told otherwise.
inline constexpr std::uint16_t DEFAULT_PORT = 47615;
/// The application id the server expects and the app presents.
inline constexpr const char* DEFAULT_APP_ID = "zentoro";
/// Loopback: the server is reachable from this machine only unless bound elsewhere.
inline constexpr const char* DEFAULT_HOST = "127.0.0.1";
/// A connection that has received nothing for this long is taken for dead; a
/// ping goes out after half of it.
inline constexpr std::uint32_t DEFAULT_KEEP_ALIVE_MS = 10000;

}  // namespace Net
