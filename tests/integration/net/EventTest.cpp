/*
 * Checks which clients in a room receive an event, in what order, with which sender number, and
 * which events are refused. The fixture starts a server and brings several clients into one room;
 * the tests send through one client and compare what the clients recorded. A client is serviced
 * during its own waits, so a test waits on a client before it reads that client's log.
 */
#include <algorithm>
#include <iterator>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "NetTest.h"

namespace NetTest {
namespace {

using Net::ErrorCode;
using Net::Receivers;
using Net::Value;

struct Received {
  int Code;
  Value Payload;
  int Sender;
  bool operator==(const Received&) const = default;
};

// Reads the whole log in order of arrival, including events that WaitFor has already returned.
std::vector<Received> EventsOf(const TestClient& client) {
  std::vector<Received> events;
  for (const Report& report : client.All(Kind::Event)) {
    events.push_back({report.EventCode, report.Payload, report.Sender});
  }
  return events;
}

class EventTest : public ::testing::Test {
 protected:
  // Each entry is waited for before the next begins, so clients[i] becomes player number i + 1.
  // The sender numbers expected in the tests rest on that.
  void Enter(int players, Net::ServerSettings settings = {}) {
    server = std::make_unique<TestServer>(settings);
    for (int i = 0; i < players; ++i) {
      clients.push_back(Connected(Settings(server->Port)));
      if (i == 0) {
        Create(*clients[0], "room", {});
      } else {
        Join(*clients[i], "room");
      }
    }
  }

  // Declared before the clients and so destroyed after them: each client goes while its server
  // still exists.
  std::unique_ptr<TestServer> server;
  std::vector<std::unique_ptr<TestClient>> clients;
};

TEST_F(EventTest, OthersAndAllWithTheSenderStampedInOrder) {
  Enter(3);
  TestClient& first = *clients[0];
  TestClient& second = *clients[1];
  TestClient& third = *clients[2];
  first.Client.SendEvent(10, std::string("4-1-7"), Receivers::Others);
  second.Client.SendEvent(2, 17, Receivers::Others);
  first.Client.SendEvent(4, 41.5f, Receivers::Others);
  first.Client.SendEvent(10, 6, Receivers::All);
  first.Client.SendEvent(12, true, Receivers::Others);

  // Four events from the first player and one from the second make five. How the two senders'
  // events interleave is open, so the first player's are picked out and compared on their own.
  third.WaitUntil([&] { return EventsOf(third).size() == 5; });
  std::vector<Received> atThird = EventsOf(third);
  std::vector<Received> fromFirst;
  std::copy_if(atThird.begin(), atThird.end(), std::back_inserter(fromFirst),
               [](const Received& event) { return event.Sender == 1; });
  EXPECT_EQ(fromFirst, (std::vector<Received>{{10, std::string("4-1-7"), 1}, {4, 41.5f, 1}, {10, 6, 1}, {12, true, 1}}));
  EXPECT_NE(std::find(atThird.begin(), atThird.end(), Received{2, 17, 2}), atThird.end());

  second.WaitUntil([&] { return EventsOf(second).size() == 4; });
  EXPECT_EQ(EventsOf(second).back(), (Received{12, true, 1}));
  // The sender gets its own event back only when it is sent to all. The two
  // come over different connections, so their order at the first is open.
  first.WaitUntil([&] { return EventsOf(first).size() == 2; });
  EXPECT_THAT(EventsOf(first), ::testing::UnorderedElementsAre(Received{2, 17, 2}, Received{10, 6, 1}));
}

TEST_F(EventTest, LaterEntrantsDoNotGetEarlierEvents) {
  Enter(2);
  clients[0]->Client.SendEvent(1, std::string("before"), Receivers::All);
  // Once this event has arrived, the server has handled it, so the join below surely comes later
  // than the event.
  clients[1]->WaitFor(Kind::Event);
  auto late = Connected(Settings(server->Port));
  Join(*late, "room");
  clients[0]->Client.SendEvent(1, std::string("after"), Receivers::All);
  EXPECT_EQ(late->WaitFor(Kind::Event).Payload, Value{std::string("after")});
  EXPECT_EQ(late->All(Kind::Event).size(), 1u);
}

TEST_F(EventTest, ReservedCodesAreRefusedAndABurstBeyondTheRateGetsOneRefusal) {
  Net::ServerSettings settings;
  settings.Limits.MaxEventsPerSecond = 5;
  Enter(2, settings);
  TestClient& sender = *clients[0];
  TestClient& receiver = *clients[1];

  sender.Client.SendEvent(200, 1);
  EXPECT_EQ(sender.WaitFor(Kind::Error).Code, ErrorCode::ReservedEventCode);

  // Five pass; the three beyond the rate get one refusal between them.
  constexpr int BURST = 8;
  for (int i = 0; i < BURST; ++i) {
    sender.Client.SendEvent(i, i, Receivers::All);
  }
  // The lobby answer serves as a marker: it comes after the answers to the burst, so the counts
  // below are final.
  sender.Client.JoinLobby();
  sender.WaitFor(Kind::LobbyJoined);
  EXPECT_EQ(sender.All(Kind::Event).size(), 5u);
  // One refusal is for code 200 above, the other for the burst.
  ASSERT_EQ(sender.All(Kind::Error).size(), 2u);
  EXPECT_EQ(sender.All(Kind::Error).back().Code, ErrorCode::EventRateLimited);

  // What got through reached the others in order, and nothing reserved did.
  std::vector<Received> delivered = EventsOf(sender);
  receiver.WaitUntil([&] { return EventsOf(receiver).size() == delivered.size(); });
  EXPECT_EQ(EventsOf(receiver), delivered);
  EXPECT_TRUE(std::is_sorted(delivered.begin(), delivered.end(),
                             [](const Received& a, const Received& b) { return a.Code < b.Code; }));
}

}  // namespace
}  // namespace NetTest
