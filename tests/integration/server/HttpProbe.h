#pragma once

#include <cstdint>
#include <string>

#include <boost/beast/http/verb.hpp>

namespace ServerTest {

struct HttpAnswer {
  int Status = 0;
  std::string ContentType;
  std::string Body;
};

/// One plain HTTP request to the server on loopback; Status 0 if the
/// connection failed or no answer came.
HttpAnswer HttpRequest(std::uint16_t port, const std::string& target,
                       boost::beast::http::verb method = boost::beast::http::verb::get);

/// The value of one series in a Prometheus text, as `name` or
/// `name{label="value"}`; -1 if it is not there.
double Sample(const std::string& metrics, const std::string& series);

}  // namespace ServerTest
