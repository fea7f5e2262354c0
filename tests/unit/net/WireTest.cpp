/*
 * Tests the conversion between the program's values and property maps and their protobuf messages.
 * The round trips go through serialized bytes, so they cover what really travels and not just the
 * objects in memory. The last test pins the bytes themselves, which a round trip cannot do: if
 * both directions changed together, it would still pass.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "net/proto/Wire.h"

namespace Net {
namespace {

namespace pb = zentoro::proto;

// The bytes are read as unsigned char because a plain char may be negative from 0x80 up, and the
// shift would then index outside the digits.
std::string Hex(const std::string& bytes) {
  static const char* DIGITS = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : bytes) {
    hex += DIGITS[byte >> 4];
    hex += DIGITS[byte & 0xF];
  }
  return hex;
}

Value RoundTrip(const Value& value) {
  pb::Value wire;
  Wire::ToWire(value, &wire);
  pb::Value decoded;
  EXPECT_TRUE(decoded.ParseFromString(wire.SerializeAsString()));
  std::optional<Value> back = Wire::FromWire(decoded);
  EXPECT_TRUE(back.has_value());
  // A failed conversion has been reported by now; the default value only lets the caller carry on.
  return back.value_or(Value{});
}

TEST(WireTest, EveryValueTypeComesBackAsItWent) {
  const Value values[] = {
      std::int32_t{0},
      std::int32_t{-1},
      std::numeric_limits<std::int32_t>::min(),
      std::numeric_limits<std::int32_t>::max(),
      0.0f,
      -41.5f,
      std::numeric_limits<float>::max(),
      std::numeric_limits<float>::denorm_min(),
      true,
      false,
      std::string(),
      std::string("4-1-7"),
      std::string("\xe7\x95\x8c, multi-byte"),
  };
  for (const Value& value : values) {
    SCOPED_TRACE(value.index());
    // Two values are equal only if they also hold the same type, so an int that came back as a
    // bool or a float would fail here.
    EXPECT_EQ(RoundTrip(value), value);
  }
  // A NaN is not equal to itself; it must come back a NaN and a float.
  Value nan = RoundTrip(std::numeric_limits<float>::quiet_NaN());
  // This has to stop the test on failure, since std::get throws when the value holds another type.
  ASSERT_TRUE(std::holds_alternative<float>(nan));
  EXPECT_TRUE(std::isnan(std::get<float>(nan)));
}

TEST(WireTest, AValueWithNothingSetIsNoValue) { EXPECT_FALSE(Wire::FromWire(pb::Value{}).has_value()); }

TEST(WireTest, PropertiesComeBackAsTheyWentAndALaterEntryWins) {
  const PropertyMap properties{{"Gametype", std::string("TicTacToe")}, {"Round", 3}, {"Bet", 2.5f}, {"Open", true}};
  Wire::PropertyList list;
  Wire::ToWire(properties, &list);
  // A property list is a field and no message, so it cannot be serialized alone and travels inside
  // room options.
  pb::RoomOptions carrier;
  *carrier.mutable_properties() = list;
  pb::RoomOptions decoded;
  ASSERT_TRUE(decoded.ParseFromString(carrier.SerializeAsString()));
  EXPECT_EQ(Wire::FromWire(decoded.properties()), properties);

  // The list itself accepts a second entry with the same key; only reading it into a map settles
  // the two, here with 4 over the earlier 3.
  pb::Property* again = list.Add();
  again->set_key("Round");
  Wire::ToWire(Value{4}, again->mutable_value());
  EXPECT_EQ(Wire::FromWire(list).at("Round"), Value{4});
}

// The bytes of one event of each payload type, as the client sends it
// (code 10 to all) and as the server relays it (from player 2). A change
// here changes the protocol: every client and server must change with it.
TEST(WireTest, EventsOfEachPayloadTypeHaveTheseExactBytes) {
  struct Case {
    const char* Name;
    Value Payload;
    const char* Sent;
    const char* Relayed;
  };
  // Protobuf writes field numbers and not names, so renaming a field leaves these bytes as they
  // are, while a new number or another wire type changes them.
  const Case cases[] = {
      {"int 7", std::int32_t{7}, "6208080a1202080e1801", "8a0108080a1202080e1802"},
      {"int -3", std::int32_t{-3}, "6208080a120208051801", "8a0108080a120208051802"},
      {"float 41.5", 41.5f, "620b080a120515000026421801", "8a010b080a120515000026421802"},
      {"bool true", true, "6208080a120218011801", "8a0108080a120218011802"},
      {"text 4-1-7", std::string("4-1-7"), "620d080a12072205342d312d371801", "8a010d080a12072205342d312d371802"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    pb::ClientMessage sent;
    sent.mutable_send_event()->set_code(10);
    Wire::ToWire(c.Payload, sent.mutable_send_event()->mutable_payload());
    sent.mutable_send_event()->set_receivers(pb::RECEIVERS_ALL);
    EXPECT_EQ(Hex(sent.SerializeAsString()), c.Sent);

    pb::ServerMessage relayed;
    // The relayed event takes its payload from the sent message unchanged; the sender is set in
    // it, and no receivers are.
    relayed.mutable_event()->set_code(10);
    *relayed.mutable_event()->mutable_payload() = sent.send_event().payload();
    relayed.mutable_event()->set_sender(2);
    EXPECT_EQ(Hex(relayed.SerializeAsString()), c.Relayed);
  }
}

}  // namespace
}  // namespace Net
