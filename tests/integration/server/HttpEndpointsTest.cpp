/*
 * Runs a real server on loopback and checks what it answers over plain HTTP: the health state, the
 * metrics text and the status codes. A test drives game clients, waits for the report that shows a
 * step has been handled, and then reads /metrics through HttpRequest and Sample. Where no such
 * report marks the moment, as with closed connections, MetricsOnceEqual polls instead. Each test
 * builds a TestServer of its own, so the counters can be compared with exact numbers.
 */
#include <future>
#include <thread>

#include <boost/asio/ip/tcp.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "HttpProbe.h"
#include "NetTest.h"

namespace ServerTest {
namespace {

namespace http = boost::beast::http;
using NetTest::Kind;

// Polls /metrics until the series has the value; the last text seen is returned.
std::string MetricsOnceEqual(std::uint16_t port, const std::string& series, double value) {
  auto deadline = std::chrono::steady_clock::now() + NetTest::WAIT_LIMIT;
  std::string text;
  do {
    text = HttpRequest(port, "/metrics").Body;
    // Comparing doubles exactly works here because the awaited values are small whole numbers. A
    // series that is not there reads as -1, which keeps the loop going.
    if (Sample(text, series) == value) {
      return text;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < deadline);
  // This records the failure without leaving the test, so the caller still gets the last text for
  // its further checks.
  ADD_FAILURE() << series << " never became " << value << " in\n" << text;
  return text;
}

TEST(HttpEndpointsTest, HealthzIsReadyUntilTheServerDrains) {
  NetTest::TestServer server;
  HttpAnswer ready = HttpRequest(server.Port, "/healthz");
  EXPECT_EQ(ready.Status, 200);
  EXPECT_EQ(ready.ContentType, "application/json");
  EXPECT_EQ(nlohmann::json::parse(ready.Body)["status"], "ready");

  // Draining must not silence HTTP: both requests below still need an answer, /healthz with 503
  // and /metrics with the gauge at 1.
  server.Server.Drain();
  HttpAnswer draining = HttpRequest(server.Port, "/healthz");
  EXPECT_EQ(draining.Status, 503);
  EXPECT_EQ(nlohmann::json::parse(draining.Body)["status"], "draining");
  EXPECT_EQ(Sample(HttpRequest(server.Port, "/metrics").Body, "zentoro_draining"), 1);
}

TEST(HttpEndpointsTest, MetricsCountAMatchItsEventsRefusalsAndCloses) {
  NetTest::TestServer server;
  auto settings = NetTest::Settings(server.Port);
  auto ann = NetTest::Connected(settings, "Ann");
  auto bob = NetTest::Connected(settings, "Bob");
  auto cid = NetTest::Connected(settings, "Cid");
  NetTest::Create(*ann, "match", {});
  NetTest::Join(*bob, "match");
  cid->Client.JoinRoom("nowhere");
  // Waiting for the refusal makes sure the server has dealt with the request; read earlier, the
  // ROOM_NOT_FOUND count could still be 0.
  EXPECT_EQ(cid->WaitFor(Kind::RoomJoinFailed).Code, Net::ErrorCode::RoomNotFound);
  ann->Client.SendEvent(7, Net::Value(std::int32_t{3}));
  // Bob holding the event shows that it has been relayed, so the text is read once below, without
  // polling.
  bob->WaitFor(Kind::Event);

  std::string text = HttpRequest(server.Port, "/metrics").Body;
  struct Expected {
    const char* Series;
    double Value;
  };
  // Cid is connected but in no room, hence 3 connections and 2 players. Ann's one event goes to
  // Bob alone, so 1 is received and 1 sent. The rows with 0 also prove that the series is written
  // out, since Sample gives -1 for a missing one.
  const Expected expected[] = {
      {"zentoro_connections", 3},
      {"zentoro_connections_accepted_total", 3},
      {"zentoro_rooms", 1},
      {"zentoro_matches", 1},
      {"zentoro_players", 2},
      {"zentoro_pairings_total", 1},
      {"zentoro_events_received_total", 1},
      {"zentoro_events_sent_total", 1},
      {"zentoro_refusals_total{code=\"ROOM_NOT_FOUND\"}", 1},
      {"zentoro_refusals_total{code=\"ROOM_FULL\"}", 0},
      {"zentoro_event_relay_seconds_count", 1},
      {"zentoro_event_relay_seconds_bucket{le=\"+Inf\"}", 1},
      {"zentoro_handshake_failures_total", 0},
      {"zentoro_draining", 0},
  };
  for (const Expected& e : expected) {
    EXPECT_EQ(Sample(text, e.Series), e.Value) << e.Series;
  }
  // Hellos, nicknames, the room requests and the event, and their answers.
  EXPECT_GE(Sample(text, "zentoro_frames_received_total"), 9);
  EXPECT_GT(Sample(text, "zentoro_received_bytes_total"), Sample(text, "zentoro_frames_received_total"));
  EXPECT_GT(Sample(text, "zentoro_sent_bytes_total"), 0);
  // Three client connections and the listener at least.
  EXPECT_GE(Sample(text, "process_open_fds"), 4);
  EXPECT_NE(text.find("# TYPE zentoro_event_relay_seconds histogram"), std::string::npos);

  cid->Client.Disconnect();
  // The server learns of the close some time after Disconnect is called, so the counter and then
  // the gauge are polled, each in its own right.
  MetricsOnceEqual(server.Port, "zentoro_connections_closed_total{how=\"client_close\"}", 1);
  text = MetricsOnceEqual(server.Port, "zentoro_connections", 2);
  EXPECT_EQ(Sample(text, "zentoro_connections_closed_total{how=\"lost\"}"), 0);

  NetTest::TestClient stranger;
  Net::ConnectionSettings wrong = settings;
  // Nothing but the AppId differs from the settings that let the others in, so the refusal comes
  // from it.
  wrong.AppId = "another-app";
  stranger.Client.Connect(wrong);
  EXPECT_EQ(stranger.WaitFor(Kind::Disconnected).Cause, Net::DisconnectCause::Refused);
  MetricsOnceEqual(server.Port, "zentoro_connections_closed_total{how=\"server_close\"}", 1);
  text = MetricsOnceEqual(server.Port, "zentoro_goodbyes_total{code=\"INVALID_APP_ID\"}", 1);
  EXPECT_EQ(Sample(text, "zentoro_goodbyes_total{code=\"PROTOCOL_VIOLATION\"}"), 0);
}

TEST(HttpEndpointsTest, PlainRequestsAreAnsweredAndNotTakenForClients) {
  NetTest::TestServer server;
  struct Case {
    const char* Target;
    http::verb Method;
    int Status;
  };
  // The query string must not spoil the match of the path, and a known path with the wrong method
  // gives 405, not 404. One row asks for /healthz and one for an unknown path, which is why both
  // counters below are 1; the refused POST must not count as "other".
  const Case cases[] = {
      {"/healthz", http::verb::get, 200},
      {"/metrics?name[]=zentoro_rooms", http::verb::get, 200},
      {"/", http::verb::get, 404},
      {"/metrics", http::verb::post, 405},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Target);
    EXPECT_EQ(HttpRequest(server.Port, c.Target, c.Method).Status, c.Status);
  }
  std::string text = HttpRequest(server.Port, "/metrics").Body;
  EXPECT_EQ(Sample(text, "zentoro_connections_accepted_total"), 0);
  EXPECT_EQ(Sample(text, "zentoro_handshake_failures_total"), 0);
  EXPECT_EQ(Sample(text, "zentoro_http_requests_total{path=\"/healthz\"}"), 1);
  EXPECT_EQ(Sample(text, "zentoro_http_requests_total{path=\"other\"}"), 1);
}

TEST(HttpEndpointsTest, StopDoesNotWaitForAConnectionThatNeverSentARequest) {
  Net::ServerSettings settings;
  settings.KeepAliveMs = 60000;
  NetTest::TestServer server(settings);
  auto client = NetTest::Connected(NetTest::Settings(server.Port));
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket silent(io);
  silent.connect({boost::asio::ip::make_address("127.0.0.1"), server.Port});
  // The silent socket connected before this request did, so the answer suggests that the server
  // has already got past accepting it when Stop is called.
  EXPECT_EQ(HttpRequest(server.Port, "/healthz").Status, 200);

  // Stop runs on another thread so that the wait for it can have a limit.
  auto stopped = std::async(std::launch::async, [&] { server.Server.Stop(); });
  EXPECT_EQ(stopped.wait_for(NetTest::WAIT_LIMIT), std::future_status::ready);
  EXPECT_EQ(client->WaitFor(Kind::Disconnected).Cause, Net::DisconnectCause::ServerShutdown);
}

TEST(HttpEndpointsTest, AMetricsPortOfItsOwnTakesMetricsOffTheGamePort) {
  Net::ServerSettings settings;
  // Port 0 lets the system pick a free port; the real number is read back from the server below.
  settings.MetricsPort = 0;
  NetTest::TestServer server(settings);
  std::uint16_t metricsPort = server.Server.MetricsPort();
  ASSERT_NE(metricsPort, 0);
  ASSERT_NE(metricsPort, server.Port);

  EXPECT_EQ(HttpRequest(server.Port, "/metrics").Status, 404);
  EXPECT_EQ(HttpRequest(server.Port, "/healthz").Status, 200);
  HttpAnswer metrics = HttpRequest(metricsPort, "/metrics");
  EXPECT_EQ(metrics.Status, 200);
  EXPECT_EQ(metrics.ContentType, "text/plain; version=0.0.4; charset=utf-8");
  EXPECT_EQ(HttpRequest(metricsPort, "/healthz").Status, 200);

  // Game clients are not served on the metrics port.
  NetTest::TestClient client;
  client.Client.Connect(NetTest::Settings(metricsPort));
  // The cause is ConnectFailed, where a wrong AppId on the game port gives Refused.
  EXPECT_EQ(client.WaitFor(Kind::Disconnected).Cause, Net::DisconnectCause::ConnectFailed);
  // The same settings with the game port get a client in, so the failure above is down to the
  // port.
  NetTest::Connected(NetTest::Settings(server.Port));
}

}  // namespace
}  // namespace ServerTest
