#pragma once

#include <string>

namespace Net::Cluster {

/// Where the shared store listens: `redis://HOST:PORT[/DB]`, the port 6379
/// when left out, the database 0. Credentials in the address are refused
/// rather than put on a command line.
struct StoreAddress {
  std::string Host;
  int Port = 6379;
  int Database = 0;

  /// Reads an address; on failure `error` says what is wrong and the
  /// result is empty.
  static StoreAddress Parse(const std::string& text, std::string& error);
  std::string Text() const;
};

}  // namespace Net::Cluster
