/*
 * Turns the text a user types for a server into connection settings and back. Reading works
 * inwards from the edges: it trims, takes off the scheme, cuts off the path, then splits host and
 * port and checks each. Problems come back as a message to show, and an empty string means
 * success. The settings are written only at the end, so a refused text leaves them as they were.
 */
#include "net/client/ServerAddress.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include <boost/asio/ip/address.hpp>

namespace Net {

namespace {

constexpr std::string_view SPACES = " \t\r\n";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view text) {
  auto first = text.find_first_not_of(SPACES);
  // Text of spaces alone has no first character to count from, so it ends here as empty.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(SPACES) - first + 1);
}

// A name of labels joined by dots; each label of letters, digits, '-' and
// '_', not starting or ending with '-'. Empty when it is one.
std::string HostNameProblem(std::string_view host) {
  std::string bad = "\"" + std::string(host) + "\" is not a host name or an IP address";
  // The longest name DNS allows in written form; the 63 below is its limit for one label.
  if (host.size() > 253) return bad;
  std::size_t start = 0;
  // The bound includes the size, so that a dot at the end yields an empty label and is refused: in
  // "a." the second round starts at 2, the size. Without such a dot, start passes the size and the
  // loop ends.
  while (start <= host.size()) {
    std::size_t dot = std::min(host.find('.', start), host.size());
    std::string_view label = host.substr(start, dot - start);
    bool letters = std::all_of(label.begin(), label.end(), [](char c) {
      // The cast matters: a negative char is undefined behaviour for isalnum, as for isspace and
      // tolower.
      return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
    if (label.empty() || label.size() > 63 || !letters || label.front() == '-' || label.back() == '-') return bad;
    start = dot + 1;
  }
  return {};
}

// Host names ignore case, so one spelling is kept.
std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  return out;
}

}  // namespace

std::string ReadServerAddress(std::string_view text, ConnectionSettings& settings) {
  std::string_view rest = Trim(text);
  if (rest.empty()) return "the address is empty: enter HOST:PORT";
  if (std::any_of(rest.begin(), rest.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); })) {
    return "an address has no spaces in it";
  }
  bool secure = rest.rfind("wss://", 0) == 0;
  bool scheme = secure || rest.rfind("ws://", 0) == 0;
  if (!scheme && rest.find("://") != std::string_view::npos) {
    return "only ws:// and wss:// addresses are understood, or HOST:PORT";
  }
  rest.remove_prefix(secure ? 6 : scheme ? 5 : 0);
  std::string path = "/";
  if (auto slash = rest.find('/'); slash != std::string_view::npos) {
    // Only a URL has a path, and the path goes into the request line as it is.
    if (!scheme) return "HOST:PORT has no path; a path needs a ws:// or wss:// address";
    path = rest.substr(slash);
    // A space or line break would break up the request line. Bytes above 127 fail whether char is
    // signed or not.
    if (!std::all_of(path.begin(), path.end(), [](char c) { return c > ' ' && c < 127; })) {
      return "the path may hold only printable ASCII characters";
    }
    rest = rest.substr(0, slash);
  }

  std::string host;
  std::optional<std::string_view> port;
  if (!rest.empty() && rest.front() == '[') {
    auto close = rest.find(']');
    if (close == std::string_view::npos) return "the ']' after the IPv6 address is missing";
    // In "[::1]:80" close is 4, so the address is the 3 characters from 1 and the port starts at
    // 6. "[::1]" alone leaves port unset, while "[::1]:" sets it to empty, which is refused below.
    if (close + 1 < rest.size() && rest[close + 1] != ':') return "after ']' comes ':' and the port";
    boost::system::error_code ec;
    auto v6 = boost::asio::ip::make_address_v6(std::string(rest.substr(1, close - 1)), ec);
    if (ec) return "\"" + std::string(rest.substr(1, close - 1)) + "\" in brackets is not an IPv6 address";
    // Stored in the library's spelling and without brackets; whoever writes it into a URL or
    // header puts them back on finding a ':'.
    host = v6.to_string();
    if (close + 1 < rest.size()) port = rest.substr(close + 2);
  } else {
    std::string_view name = rest;
    if (auto colon = rest.find(':'); colon != std::string_view::npos) {
      // Two colons without brackets leave it open where the address ends and the port begins.
      if (rest.find(':', colon + 1) != std::string_view::npos) {
        return "an IPv6 address goes in brackets, as in [::1]:PORT";
      }
      name = rest.substr(0, colon);
      port = rest.substr(colon + 1);
    }
    if (name.empty()) return "the host is missing: enter HOST:PORT";
    if (std::all_of(name.begin(), name.end(), [](char c) { return IsDigit(c) || c == '.'; })) {
      boost::system::error_code ec;
      auto v4 = boost::asio::ip::make_address_v4(std::string(name), ec);
      if (ec) return "\"" + std::string(name) + "\" is not an IPv4 address";
      host = v4.to_string();
    } else {
      if (std::string problem = HostNameProblem(name); !problem.empty()) return problem;
      host = Lower(name);
    }
  }

  // The scheme's port stands only when a scheme was given; a bare host must name its own.
  int number = secure ? 443 : 80;
  if (port) {
    if (port->empty()) return "the port is missing after ':'";
    // Five digits at most keep stoi from overflowing. "123456" becomes 0 and "70000" stays itself,
    // and the range check refuses both.
    bool digits = port->size() <= 5 && std::all_of(port->begin(), port->end(), IsDigit);
    number = digits ? std::stoi(std::string(*port)) : 0;
    if (number < 1 || number > 65535) return "the port must be a number from 1 to 65535";
  } else if (!scheme) {
    return "the port is missing: enter HOST:PORT";
  }
  settings.Host = host;
  settings.Port = static_cast<std::uint16_t>(number);
  settings.Secure = secure;
  settings.Path = path;
  return {};
}

// For callers that need only yes or no; the reason is dropped.
bool ParseServerAddress(const std::string& text, ConnectionSettings& settings) {
  return ReadServerAddress(text, settings).empty();
}

// Writes the shortest form that ReadServerAddress reads back to the same settings.
std::string FormatServerAddress(const ConnectionSettings& settings) {
  std::string host = settings.Host.find(':') != std::string::npos ? "[" + settings.Host + "]" : settings.Host;
  // The bare form always shows the port, even 80, because reading it requires one.
  if (!settings.Secure && settings.Path == "/") return host + ":" + std::to_string(settings.Port);
  bool schemePort = settings.Port == (settings.Secure ? 443 : 80);
  return (settings.Secure ? "wss://" : "ws://") + host + (schemePort ? "" : ":" + std::to_string(settings.Port)) +
         (settings.Path == "/" ? "" : settings.Path);
}

}  // namespace Net
