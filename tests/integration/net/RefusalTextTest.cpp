#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "NetTest.h"
#include "RawPeer.h"

namespace NetTest {
namespace {

namespace pb = zentoro::proto;

// 22 characters of three bytes each: the quote of a refusal, cut at 64
// bytes, would end inside the 22nd.
std::string LongWideText() {
  std::string text;
  for (int i = 0; i < 22; ++i) {
    text += "\xe7\x95\x8c";
  }
  return text;
}

// Refusals quote what the client sent, cut to a sane length; the cut must
// leave text that still decodes, or the client cannot read why it was refused.
TEST(RefusalTextTest, QuotedClientTextIsCutOnACharacterBoundary) {
  struct Case {
    const char* Name;
    std::function<void(RawPeer&)> Offend;
    pb::ServerMessage::ReportCase Report;
    pb::ErrorCode Code;
  };
  const Case cases[] = {
      {"a join by an unknown long name",
       [](RawPeer& p) {
         p.Hello();
         pb::ClientMessage join;
         join.mutable_join_room()->set_name(LongWideText());
         p.Send(join);
       },
       pb::ServerMessage::kJoinRoomFailed, pb::ROOM_NOT_FOUND},
      {"a hello with a long unknown application id",
       [](RawPeer& p) {
         pb::ClientMessage hello;
         hello.mutable_hello()->set_app_id(LongWideText());
         p.Send(hello);
       },
       pb::ServerMessage::kGoodbye, pb::INVALID_APP_ID},
  };
  // The 21 whole characters that fit in 64 bytes.
  const std::string quoted = "\"" + LongWideText().substr(0, 63) + "...\"";
  TestServer server;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    RawPeer peer(server.Port);
    c.Offend(peer);
    auto answer = peer.Receive();
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->report_case(), c.Report);
    bool goodbye = answer->has_goodbye();
    EXPECT_EQ(goodbye ? answer->goodbye().code() : answer->join_room_failed().code(), c.Code);
    const std::string& message = goodbye ? answer->goodbye().message() : answer->join_room_failed().message();
    EXPECT_NE(message.find(quoted), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace NetTest
