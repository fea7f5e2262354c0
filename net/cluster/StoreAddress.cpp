#include "net/cluster/StoreAddress.h"

#include <charconv>

namespace Net::Cluster {

namespace {

// Succeeds only when the whole text is a number in range: "6379x" leaves `end` short of the text's
// end. `out` may already be overwritten when a number is refused for its range.
bool ReadNumber(const std::string& text, int low, int high, int& out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out >= low && out <= high;
}

}  // namespace

StoreAddress StoreAddress::Parse(const std::string& text, std::string& error) {
  const std::string scheme = "redis://";
  if (text.rfind(scheme, 0) != 0) {
    error = "the store's address must start with redis://: " + text;
    return {};
  }
  std::string rest = text.substr(scheme.size());
  if (rest.find('@') != std::string::npos) {
    error = "the store's address must not hold credentials";
    return {};
  }
  StoreAddress address;
  if (auto slash = rest.find('/'); slash != std::string::npos) {
    if (!ReadNumber(rest.substr(slash + 1), 0, 1 << 30, address.Database)) {
      error = "the store's database must be a number from 0: " + text;
      return {};
    }
    rest.resize(slash);
  }
  std::string port;
  if (!rest.empty() && rest.front() == '[') {
    // An IPv6 address in brackets, as in redis://[::1]:6379.
    auto close = rest.find(']');
    if (close == std::string::npos) {
      error = "the store's address has an unclosed [: " + text;
      return {};
    }
    address.Host = rest.substr(1, close - 1);
    std::string after = rest.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') {
        error = "the store's address has text after ]: " + text;
        return {};
      }
      port = after.substr(1);
      // A colon with nothing after it must not pass for a port left out, so it becomes "-", which
      // ReadNumber refuses.
      if (port.empty()) port = "-";
    }
  } else if (auto colon = rest.rfind(':'); colon != std::string::npos) {
    address.Host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    if (port.empty()) port = "-";
  } else {
    address.Host = rest;
  }
  if (address.Host.empty()) {
    error = "the store's address has no host: " + text;
    return {};
  }
  if (!port.empty() && !ReadNumber(port, 1, 65535, address.Port)) {
    error = "the store's port must be a number from 1 to 65535: " + text;
    return {};
  }
  error.clear();
  return address;
}

std::string StoreAddress::Text() const {
  std::string host = Host.find(':') != std::string::npos ? "[" + Host + "]" : Host;
  return "redis://" + host + ":" + std::to_string(Port) + "/" + std::to_string(Database);
}

}  // namespace Net::Cluster
