/*
 * Sends one datagram per call over a Unix socket opened and closed for it; failures are logged and
 * never reach the caller.
 */
#include "ServiceManager.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include <spdlog/spdlog.h>

void NotifyServiceManager(const std::string& state) {
  const char* variable = std::getenv("NOTIFY_SOCKET");
  if (!variable || !*variable) {
    return;
  }
  std::string path = variable;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path names a socket in the file system, a leading @ one in the abstract namespace.
  if ((path[0] != '/' && path[0] != '@') || path.size() >= sizeof(address.sun_path)) {
    spdlog::warn("NOTIFY_SOCKET {} is not a socket path this server can use; the service manager is not told", path);
    return;
  }
  // The size check above leaves at least one zero byte of the cleared address after the name.
  std::memcpy(address.sun_path, path.data(), path.size());
  if (path[0] == '@') {
    address.sun_path[0] = '\0';
  }
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    spdlog::warn("cannot tell the service manager \"{}\": {}", state, std::strerror(errno));
    return;
  }
  // The length covers just the bytes of the name, because in the abstract namespace trailing zeros
  // would count as part of it: "@run" gives offsetof + 4.
  auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
  if (sendto(fd, state.data(), state.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address), length) < 0) {
    spdlog::warn("cannot tell the service manager \"{}\": {}", state, std::strerror(errno));
  }
  close(fd);
}
