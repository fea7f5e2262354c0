/*
 * Drives a server with hand-built WebSocket frames and messages, and checks how it refuses or
 * closes connections that go past its limits. Most tests lower one or two limits in ServerSettings
 * so that they are reached quickly, start a fresh server, offend through a RawPeer, then read the
 * answer. A broken limit shows as a goodbye message with an error code followed by close code
 * 1008, a broken frame as close code 1002 with no goodbye, and a refused request as an error on a
 * connection that stays open. Ordinary clients on the same server show that others carry on.
 */
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "NetTest.h"
#include "RawPeer.h"

// Clients that try to wear the server down: they do not read, send slowly,
// flood, or leave rooms behind. Each is cut off or refused; nobody else is
// affected.
namespace NetTest {
namespace {

namespace pb = zentoro::proto;

// Opcodes of the WebSocket protocol: a message starts with a data opcode, and its further frames
// carry the continuation opcode.
constexpr int BINARY = 2;
constexpr int CONTINUATION = 0;

// Skips whatever was sent before the goodbye. If none arrives, ERROR_UNSPECIFIED makes the
// caller's comparison fail instead of reading an empty result.
pb::ErrorCode GoodbyeCode(RawPeer& peer) {
  auto goodbye = peer.ReceiveUntil(pb::ServerMessage::kGoodbye);
  return goodbye ? goodbye->goodbye().code() : pb::ERROR_UNSPECIFIED;
}

pb::ClientMessage Enter(const std::string& name, std::uint32_t playerTtlMs = 0) {
  pb::ClientMessage enter;
  enter.mutable_enter_room()->set_name(name);
  enter.mutable_enter_room()->mutable_options()->set_open(true);
  enter.mutable_enter_room()->mutable_options()->set_player_ttl_ms(playerTtlMs);
  return enter;
}

pb::ClientMessage LeaveRoom(bool becomeInactive) {
  pb::ClientMessage leave;
  leave.mutable_leave_room()->set_become_inactive(becomeInactive);
  return leave;
}

pb::ClientMessage JoinLobby() {
  pb::ClientMessage join;
  join.mutable_join_lobby();
  return join;
}

// Sent to all, so the sender gets its accepted events back and one peer is enough to count them.
pb::ClientMessage Event(std::uint32_t code) {
  pb::ClientMessage event;
  event.mutable_send_event()->set_code(code);
  event.mutable_send_event()->mutable_payload()->set_int_value(1);
  event.mutable_send_event()->set_receivers(pb::RECEIVERS_ALL);
  return event;
}

TEST(HostileClientTest, AClientThatDoesNotReadIsClosedOnceItsQueueIsFull) {
  pb::ClientMessage change;
  pb::Property* property = change.mutable_set_player_properties()->add_properties();
  property->set_key("note");
  property->mutable_value()->set_text_value(std::string(1000, 'n'));
  // Built once and sent again and again, so that the loop below spends its time on sending.
  const std::string frame = RawPeer::Frame(BINARY, true, change.SerializeAsString());
  // Every change is answered to the whole room, the sender included, and the
  // sender reads none of the answers: far more than the socket buffers hold.
  constexpr int CHANGES = 20000;

  struct Case {
    const char* Name;
    bool ReadsLate;
  };
  // Both cases overflow the queue; they differ in whether the peer ever reads the goodbye that
  // follows.
  for (const Case& c : {Case{"reads its goodbye late", true}, Case{"never reads", false}}) {
    SCOPED_TRACE(c.Name);
    Net::ServerSettings settings;
    // Each answer carries the 1000-character note, so 64 KiB is used up after about 65 of them,
    // while 20000 changes make some 20 MB of answers.
    settings.Limits.MaxQueuedBytes = 64 * 1024;
    settings.Limits.MaxQueuedFrames = 256;
    // A peer that reads late needs a grace period that outlasts its sending loop, or the goodbye
    // would be lost. For a peer that never reads, 200 ms lets the server give up well within the
    // test's wait.
    settings.CloseGraceMs = c.ReadsLate ? 60000 : 200;
    TestServer server(settings);
    auto watcher = Connected(Settings(server.Port));
    Create(*watcher, "room", {});
    RawPeer peer(server.Port, 4096);
    peer.Hello();
    peer.Send(Enter("room"));
    ASSERT_TRUE(peer.ReceiveUntil(pb::ServerMessage::kRoomJoined));
    // Stops at the first failed send, since the connection may be closed before all changes are
    // out.
    for (int i = 0; i < CHANGES && peer.SendRaw(frame); ++i) {
    }
    if (c.ReadsLate) {
      EXPECT_EQ(GoodbyeCode(peer), pb::SEND_QUEUE_FULL);
      EXPECT_FALSE(peer.Receive());
      // 1008 is the WebSocket close code for a policy violation.
      EXPECT_EQ(peer.CloseCode(), 1008);
    }
    // Its player drops off; the watcher, whose client reads, stays.
    watcher->WaitUntil([&] { return watcher->Client.CurrentRoom()->PlayerCount() == 1; });
    EXPECT_TRUE(watcher->All(Kind::Disconnected).empty());
    // The server is new in each case, so the counters start afresh and exactly one overflow is
    // expected.
    EXPECT_EQ(server.Server.Counters().SendQueueOverflows, 1u);
    EXPECT_EQ(server.Server.Counters().ClosesByCode[static_cast<int>(Net::ErrorCode::SendQueueFull)], 1u);
  }
}

TEST(HostileClientTest, AMessageMustCompleteInTimeAndInFewFrames) {
  pb::ClientMessage rename;
  rename.mutable_set_nickname()->set_nickname("slow sender");
  // With its header and mask key the frame is over 20 bytes long. At 50 ms a byte it needs more
  // than a second, against a deadline of 300 ms.
  const std::string slowFrame = RawPeer::Frame(BINARY, true, rename.SerializeAsString());
  struct Case {
    const char* Name;
    std::function<void(RawPeer&)> Offend;
    pb::ErrorCode Expected;
  };
  const Case cases[] = {
      {"one byte at a time",
       [&](RawPeer& p) {
         for (char byte : slowFrame) {
           // The server may close the connection halfway through the frame, and then there is no
           // point in going on.
           if (!p.SendRaw(std::string(1, byte))) {
             break;
           }
           std::this_thread::sleep_for(std::chrono::milliseconds(50));
         }
       },
       pb::MESSAGE_TIMEOUT},
      {"a message of empty continuation frames",
       [](RawPeer& p) {
         // The frames carry no bytes at all, so a limit on message size would not notice them;
         // their number, 1001 against 16, does. They go out in one write, so that the frame limit
         // is reached before the deadline.
         std::string frames = RawPeer::Frame(BINARY, false, "");
         for (int i = 0; i < 1000; ++i) {
           frames += RawPeer::Frame(CONTINUATION, false, "");
         }
         p.SendRaw(frames);
       },
       pb::TOO_MANY_FRAMES},
  };
  Net::ServerSettings settings;
  settings.Limits.MessageDeadlineMs = 300;
  settings.Limits.MaxFramesPerMessage = 16;
  TestServer server(settings);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    RawPeer peer(server.Port);
    peer.Hello();
    c.Offend(peer);
    EXPECT_EQ(GoodbyeCode(peer), c.Expected);
    EXPECT_FALSE(peer.Receive());
    EXPECT_EQ(peer.CloseCode(), 1008);
  }
  // Messages in one frame, or a few, are taken as before.
  RawPeer polite(server.Port);
  polite.Hello();
  std::string lobby = JoinLobby().SerializeAsString();
  // The first frame holds one byte and is not final; the second brings the rest and ends the
  // message. Two frames are well below the limit of 16.
  polite.SendRaw(RawPeer::Frame(BINARY, false, lobby.substr(0, 1)) + RawPeer::Frame(CONTINUATION, true, lobby.substr(1)));
  EXPECT_TRUE(polite.ReceiveUntil(pb::ServerMessage::kLobbyJoined));
}

TEST(HostileClientTest, AFrameThatBreaksTheWebSocketProtocolClosesOnlyItsSender) {
  const std::string lobby = JoinLobby().SerializeAsString();
  // In a short frame the second byte holds the mask bit and the length, and the four bytes after
  // it are the mask key. Clearing the bit and erasing the key gives a well-formed header without a
  // mask, which the protocol forbids for clients. This works only while the payload is under 126
  // bytes, as longer ones have extra length bytes before the key.
  std::string unmasked = RawPeer::Frame(BINARY, true, lobby);
  unmasked[1] = static_cast<char>(unmasked[1] & 0x7F);
  unmasked.erase(2, 4);
  std::string reservedBit = RawPeer::Frame(BINARY, true, lobby);
  // 0x40 is the first reserved bit, next to the final-frame bit; it may be set only if an
  // extension that uses it was agreed.
  reservedBit[0] = static_cast<char>(reservedBit[0] | 0x40);
  struct Case {
    const char* Name;
    std::string Bytes;
  };
  // Opcode 0x3 has no meaning in the protocol, control frames such as ping (0x9) must not be
  // fragmented, and a continuation needs a message that was begun before it.
  const Case cases[] = {
      {"an unmasked frame", unmasked},
      {"a reserved bit", reservedBit},
      {"an unknown opcode", RawPeer::Frame(0x3, true, lobby)},
      {"a fragmented ping", RawPeer::Frame(0x9, false, "")},
      {"a continuation out of nowhere", RawPeer::Frame(CONTINUATION, true, lobby)},
  };
  TestServer server;
  RawPeer bystander(server.Port);
  bystander.Hello();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    RawPeer peer(server.Port);
    peer.Hello();
    peer.SendRaw(c.Bytes);
    // The very first read already finds the connection closed: unlike a broken limit, a broken
    // frame gets no goodbye message.
    EXPECT_FALSE(peer.Receive());
    // 1002 is the WebSocket close code for a protocol error.
    EXPECT_EQ(peer.CloseCode(), 1002);
  }
  // The bystander has been connected through all the cases and is still served.
  bystander.Send(JoinLobby());
  EXPECT_TRUE(bystander.ReceiveUntil(pb::ServerMessage::kLobbyJoined));
}

TEST(HostileClientTest, ABurstGetsOneRefusalAndAFloodIsClosed) {
  Net::ServerSettings settings;
  settings.Limits.MaxEventsPerSecond = 5;
  settings.Limits.MaxDroppedEventsPerSecond = 5;
  TestServer server(settings);
  RawPeer peer(server.Port);
  peer.Hello();
  peer.Send(Enter("room"));
  ASSERT_TRUE(peer.ReceiveUntil(pb::ServerMessage::kRoomJoined));

  // Eight events against a rate of 5 leave three dropped, which is within the 5 drops allowed, so
  // the peer stays connected.
  for (int i = 0; i < 8; ++i) {
    peer.Send(Event(i));
  }
  // Its answer comes after those to the events, so the loop below can stop there and has seen them
  // all.
  peer.Send(JoinLobby());
  int events = 0;
  int refusals = 0;
  while (auto message = peer.Receive()) {
    if (message->has_lobby_joined()) {
      break;
    }
    events += message->has_event();
    refusals += message->has_error() && message->error().code() == pb::EVENT_RATE_LIMITED;
  }
  EXPECT_EQ(events, 5);
  EXPECT_EQ(refusals, 1);

  // Even if a new second has begun, 5 events pass and 5 may be dropped, which leaves 30 of the 40
  // to count as a flood.
  for (int i = 0; i < 40; ++i) {
    peer.Send(Event(i));
  }
  EXPECT_EQ(GoodbyeCode(peer), pb::EVENT_FLOOD);
  EXPECT_FALSE(peer.Receive());
  EXPECT_EQ(peer.CloseCode(), 1008);
}

// A varint wider than 32 bits where the event code goes.
std::string EventWithCode(std::uint64_t code) {
  // A varint holds seven bits a byte, lowest first, with the top bit set on all but the last. For
  // 2^32 + 10 that gives 8A 80 80 80 10; for 10 it is the single byte 0A.
  std::string varint;
  for (; code >= 0x80; code >>= 7) {
    varint += static_cast<char>(code | 0x80);
  }
  varint += static_cast<char>(code);
  // code, payload {int_value: 1}, receivers: all
  std::string event = "\x08" + varint + std::string("\x12\x02\x08\x02\x18\x01", 6);
  // The length is written as one byte, which is a valid varint only below 128. The wide code makes
  // an event of 1 + 5 + 6 = 12 bytes.
  return "\x62" + std::string(1, static_cast<char>(event.size())) + event;
}

TEST(HostileClientTest, AnEventCodeBeyondThirtyTwoBitsIsRefusedNotCut) {
  TestServer server;
  RawPeer peer(server.Port);
  peer.Hello();
  peer.Send(Enter("room"));
  ASSERT_TRUE(peer.ReceiveUntil(pb::ServerMessage::kRoomJoined));
  // Cut to 32 bits, this code would be 10, the same as the valid one sent next. An error first and
  // event 10 second shows that the wide code was refused and the connection kept.
  peer.SendBytes(EventWithCode((std::uint64_t{1} << 32) + 10));
  peer.SendBytes(EventWithCode(10));
  auto first = peer.Receive();
  ASSERT_TRUE(first);
  ASSERT_TRUE(first->has_error()) << "the wide code came back as event " << first->event().code();
  EXPECT_EQ(first->error().code(), pb::RESERVED_EVENT_CODE);
  auto second = peer.Receive();
  ASSERT_TRUE(second && second->has_event());
  EXPECT_EQ(second->event().code(), 10u);
}

TEST(HostileClientTest, OnlyTheMasterChangesOpenVisibleAndTimeToLive) {
  struct Case {
    const char* Name;
    std::function<void(Net::ServiceClient&)> Change;
  };
  const Case cases[] = {
      {"open", [](Net::ServiceClient& c) { c.SetRoomOpen(false); }},
      {"visible", [](Net::ServiceClient& c) { c.SetRoomVisible(false); }},
      {"time-to-live", [](Net::ServiceClient& c) { c.SetRoomPlayerTimeToLive(1234); }},
  };
  TestServer server;
  auto master = Connected(Settings(server.Port));
  Net::RoomOptions options;
  options.PlayerTimeToLive = 5000;
  Create(*master, "room", options);
  auto guest = Connected(Settings(server.Port));
  Join(*guest, "room");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Change(guest->Client);
    // Each wait takes the next error in the guest's log, so the three changes need three refusals.
    EXPECT_EQ(guest->WaitFor(Kind::Error).Code, Net::ErrorCode::NotMaster);
  }
  // Properties remain anyone's; the refused changes did not happen.
  guest->Client.SetRoomProperties({{"Round", 1}});
  master->WaitFor(Kind::RoomPropertiesChanged);
  // Both copies of the room are checked, as a client that applied its own refused change would
  // differ from the others.
  for (TestClient* member : {master.get(), guest.get()}) {
    const Net::RoomInfo& room = *member->Client.CurrentRoom();
    EXPECT_TRUE(room.IsOpen);
    EXPECT_TRUE(room.IsVisible);
    EXPECT_EQ(room.PlayerTimeToLive, 5000);
  }
  // The same change goes through when the master asks for it, so the refusals depend on who asks.
  master->Client.SetRoomOpen(false);
  guest->WaitUntil([&] { return !guest->Client.CurrentRoom()->IsOpen; });
}

TEST(HostileClientTest, TimeToLiveAndEmptyRoomsAreCappedByTheServer) {
  Net::ServerSettings settings;
  settings.Limits.MaxPlayerTtlMs = 300;
  settings.Limits.MaxEmptyRoomMs = 60000;
  TestServer server(settings);
  RawPeer peer(server.Port);
  peer.Hello();
  peer.Send(Enter("room", UINT32_MAX));
  auto joined = peer.ReceiveUntil(pb::ServerMessage::kRoomJoined);
  ASSERT_TRUE(joined);
  // The server answers with the value it applied, not the one requested: UINT32_MAX becomes 300.
  EXPECT_EQ(joined->room_joined().room().player_ttl_ms(), 300u);
  pb::ClientMessage update;
  update.mutable_update_room()->set_player_ttl_ms(UINT32_MAX);
  peer.Send(update);
  auto updated = peer.ReceiveUntil(pb::ServerMessage::kRoomUpdated);
  ASSERT_TRUE(updated);
  EXPECT_EQ(updated->room_updated().player_ttl_ms(), 300u);

  // The peer leaves as inactive; it goes once the capped time-to-live ends.
  auto guest = Connected(Settings(server.Port));
  Join(*guest, "room");
  peer.Send(LeaveRoom(true));
  ASSERT_TRUE(peer.ReceiveUntil(pb::ServerMessage::kRoomLeft));
  guest->WaitUntil([&] { return guest->Client.CurrentRoom()->PlayerCount() == 1; });

  // A room of inactive players only is removed after the empty-room limit,
  // even while their time-to-live runs on.
  Net::ServerSettings shortEmpty;
  shortEmpty.Limits.MaxPlayerTtlMs = 60000;
  shortEmpty.Limits.MaxEmptyRoomMs = 300;
  TestServer second(shortEmpty);
  RawPeer leaver(second.Port);
  leaver.Hello();
  leaver.Send(Enter("kept", 60000));
  ASSERT_TRUE(leaver.ReceiveUntil(pb::ServerMessage::kRoomJoined));
  leaver.Send(LeaveRoom(true));
  ASSERT_TRUE(leaver.ReceiveUntil(pb::ServerMessage::kRoomLeft));
  // A room cannot be watched from outside, so its removal is found by trying to create another of
  // the same name until that works.
  auto creator = Connected(Settings(second.Port));
  auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
  bool created = false;
  for (std::size_t tries = 1; !created && std::chrono::steady_clock::now() < deadline; ++tries) {
    creator->Client.CreateRoom("kept", {});
    // The log holds one report, Connected, before the first try, and each refused try adds one.
    // After try n there must be more than n reports, which is how the loop waits for the answer to
    // this very try.
    creator->WaitUntil([&] { return creator->Log.Reports.size() > tries; });
    created = !creator->All(Kind::RoomCreated).empty();
    // Until the room is gone, RoomExists is the one acceptable failure; another code would mean
    // that the retries themselves were refused.
    EXPECT_TRUE(created || creator->All(Kind::RoomCreateFailed).back().Code == Net::ErrorCode::RoomExists);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(created);
}

TEST(HostileClientTest, RoomsAndRoomCreationsAreCappedPerConnectionAndAddress) {
  struct Case {
    const char* Name;
    std::function<void(Net::ServerLimits&)> Limit;
    // Which of two connections creates each room; the last one is refused.
    std::vector<int> Creators;
  };
  // In {0, 0, 1, 0} the first connection uses up its own two, the second can still create one, and
  // the first one's third is refused. In {0, 1, 0, 1} neither connection makes more than two, but
  // together they reach three, so the fourth is refused for their common address.
  const Case cases[] = {
      {"rooms per connection", [](Net::ServerLimits& l) { l.MaxRoomsPerConnection = 2; }, {0, 0, 1, 0}},
      {"rooms per address", [](Net::ServerLimits& l) { l.MaxRoomsPerAddress = 3; }, {0, 1, 0, 1}},
      {"creations per connection",
       [](Net::ServerLimits& l) {
         l.MaxRoomCreationsPerMinute = 2;
         // Without a time-to-live no room outlasts its creator's leaving, so it is the number of
         // creations that is limited here, not the number of rooms.
         l.MaxPlayerTtlMs = 0;
       },
       {0, 0, 1, 0}},
      {"creations per address",
       [](Net::ServerLimits& l) {
         l.MaxRoomCreationsPerMinutePerAddress = 3;
         l.MaxPlayerTtlMs = 0;
       },
       {0, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Net::ServerSettings settings;
    c.Limit(settings.Limits);
    TestServer server(settings);
    RawPeer first(server.Port);
    RawPeer second(server.Port);
    RawPeer* peers[] = {&first, &second};
    first.Hello();
    second.Hello();
    for (std::size_t i = 0; i < c.Creators.size(); ++i) {
      RawPeer& peer = *peers[c.Creators[i]];
      // Each room is left behind with its creator inactive (with a
      // time-to-live) or removed at once (without one).
      peer.Send(Enter("room" + std::to_string(i), 60000));
      if (i + 1 < c.Creators.size()) {
        ASSERT_TRUE(peer.ReceiveUntil(pb::ServerMessage::kRoomJoined)) << i;
        peer.Send(LeaveRoom(true));
        ASSERT_TRUE(peer.ReceiveUntil(pb::ServerMessage::kRoomLeft));
      } else {
        auto refused = peer.Receive();
        ASSERT_TRUE(refused && refused->has_create_room_failed());
        EXPECT_EQ(refused->create_room_failed().code(), pb::TOO_MANY_ROOMS);
      }
    }
    EXPECT_EQ(server.Server.Counters().RoomRefusals, 1u);
  }
}

}  // namespace
}  // namespace NetTest
