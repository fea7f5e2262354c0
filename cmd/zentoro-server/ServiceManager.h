#pragma once

#include <string>

/// Tells the service manager that started the server (systemd, with
/// Type=notify) how the server is doing: one datagram of `KEY=value` lines to
/// the socket named by NOTIFY_SOCKET. Does nothing when that is not set.
void NotifyServiceManager(const std::string& state);
