/*
 * Puts the server's request checks through their limits: property lists, room updates, events and
 * room creations. A check gives back nothing when the request may go ahead and a Failure
 * otherwise, which CodeOf reduces to its code for comparison. The first three tests build one
 * message per table row and are independent from row to row. The room creation test instead
 * carries its tallies from call to call, so the order of its calls and the times it passes are
 * part of what it tests.
 */
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/server/Checks.h"

namespace Net {
namespace {

namespace pb = zentoro::proto;
using namespace std::chrono_literals;

// Limits low enough to cross with short literals: "abcd" and "sixsix" just fit, while one byte
// more in either is refused. Fields not set here keep the defaults of ServerLimits.
ServerLimits Small() {
  ServerLimits limits;
  limits.MaxNameBytes = 4;
  limits.MaxTextBytes = 6;
  limits.MaxRoomProperties = 2;
  return limits;
}

void Add(Wire::PropertyList* list, const std::string& key, const Value& value) {
  pb::Property* property = list->Add();
  property->set_key(key);
  Wire::ToWire(value, property->mutable_value());
}

// Turns a check's result into something that compares with an expected code, and on the way
// expects a message in every failure, so the tables need not mention messages.
std::optional<ErrorCode> CodeOf(const std::optional<Failure>& failure) {
  if (failure) {
    EXPECT_FALSE(failure->Message.empty());
    return failure->Code;
  }
  return std::nullopt;
}

TEST(ChecksTest, PropertiesAreCheckedAsAWholeAgainstWhatIsHeld) {
  struct Case {
    const char* Name;
    std::function<void(Wire::PropertyList*)> Fill;
    PropertyMap Held;
    std::optional<ErrorCode> Expected;
  };
  // What counts against the limit of 2 is the number of distinct names, held and incoming
  // together. With "a" held, "b" and "c" make three and are refused. "a" and "b" make two and
  // pass, and "b" sent twice also makes two.
  const Case cases[] = {
      {"within the limits", [](auto* l) { Add(l, "abcd", std::string("sixsix")); }, {}, std::nullopt},
      {"an empty name", [](auto* l) { Add(l, "", 1); }, {}, ErrorCode::InvalidRequest},
      {"a name over the limit", [](auto* l) { Add(l, "abcde", 1); }, {}, ErrorCode::NameTooLong},
      {"a text over the limit", [](auto* l) { Add(l, "a", std::string("seven!!")); }, {}, ErrorCode::ValueTooLong},
      {"no value", [](auto* l) { l->Add()->set_key("a"); }, {}, ErrorCode::InvalidRequest},
      {"one too many with what is held", [](auto* l) { Add(l, "b", 1); Add(l, "c", 2); }, {{"a", 0}},
       ErrorCode::TooManyProperties},
      {"a held name changed is not one more", [](auto* l) { Add(l, "a", 1); Add(l, "b", 2); }, {{"a", 0}},
       std::nullopt},
      {"one name twice counts once", [](auto* l) { Add(l, "b", 1); Add(l, "b", 2); }, {{"a", 0}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Wire::PropertyList list;
    c.Fill(&list);
    EXPECT_EQ(CodeOf(CheckProperties("room", list, c.Held, 2, Small())), c.Expected);
  }
}

TEST(ChecksTest, OnlyTheMasterChangesTheRoomsSettings) {
  struct Case {
    const char* Name;
    std::function<void(pb::UpdateRoom&)> Fill;
    bool FromMaster;
    std::optional<ErrorCode> Expected;
  };
  // For the settings it is the presence of a field that matters, not its value: a member is
  // refused even for a flag set to false or a time of 0. One such field refuses the whole update,
  // including a property the member could have set on its own.
  const Case cases[] = {
      {"a member sets a property", [](auto& u) { Add(u.mutable_properties(), "a", 1); }, false, std::nullopt},
      {"a member opens", [](auto& u) { u.set_open(true); }, false, ErrorCode::NotMaster},
      {"a member hides", [](auto& u) { u.set_visible(false); }, false, ErrorCode::NotMaster},
      {"a member sets the time-to-live", [](auto& u) { u.set_player_ttl_ms(0); }, false, ErrorCode::NotMaster},
      {"a member mixes a property in",
       [](auto& u) {
         u.set_open(false);
         Add(u.mutable_properties(), "a", 1);
       },
       false, ErrorCode::NotMaster},
      {"the master changes all", [](auto& u) { u.set_open(false); u.set_visible(false); u.set_player_ttl_ms(5); },
       true, std::nullopt},
      {"the master over the property limit",
       [](auto& u) {
         // Three new names against a limit of 2, with nothing held. Being the master lifts the
         // rule on settings but not the limits on properties.
         Add(u.mutable_properties(), "a", 1);
         Add(u.mutable_properties(), "b", 1);
         Add(u.mutable_properties(), "c", 1);
       },
       true, ErrorCode::TooManyProperties},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    pb::UpdateRoom update;
    c.Fill(update);
    EXPECT_EQ(CodeOf(CheckRoomUpdate(update, c.FromMaster, {}, Small())), c.Expected);
  }
}

TEST(ChecksTest, EventsNeedAnAppCodeInFullAndAPayload) {
  struct Case {
    std::uint64_t Code;
    bool Payload;
    std::optional<ErrorCode> Expected;
  };
  // 199 is the last code allowed and 200 the first reserved. The code of 2^32 + 10 would turn into
  // an allowed 10 if it were cut to 32 bits before the comparison, so this row fails as soon as
  // the check narrows it.
  const Case cases[] = {
      {0, true, std::nullopt},
      {199, true, std::nullopt},
      {200, true, ErrorCode::ReservedEventCode},
      {(std::uint64_t{1} << 32) + 10, true, ErrorCode::ReservedEventCode},
      {UINT64_MAX, true, ErrorCode::ReservedEventCode},
      {5, false, ErrorCode::InvalidRequest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Code);
    pb::SendEvent event;
    event.set_code(c.Code);
    if (c.Payload) {
      // The value is false on purpose: a payload counts because it is set, whatever it holds.
      event.mutable_payload()->set_bool_value(false);
    }
    EXPECT_EQ(CodeOf(CheckEvent(event)), c.Expected);
  }
}

TEST(ChecksTest, RoomCreationsAreCappedByLiveRoomsAndByPace) {
  // Time is passed in by hand, so the pace can be tested to the second without waiting.
  const RateLimiter::Clock::time_point start{};
  ServerLimits limits;
  limits.MaxRoomsPerConnection = 2;
  limits.MaxRoomsPerAddress = 3;
  limits.MaxRoomCreationsPerMinute = 4;
  limits.MaxRoomCreationsPerMinutePerAddress = 5;

  // Live rooms: the connection's, then the address's.
  RoomTally own(limits.MaxRoomCreationsPerMinute, start);
  RoomTally address(limits.MaxRoomCreationsPerMinutePerAddress, start);
  // Holding exactly the limit is enough to refuse one more room. The other tally is still at zero,
  // so this refusal can only come from the connection's own count.
  own.Rooms = 2;
  EXPECT_EQ(CodeOf(CheckRoomCreation(own, address, limits, start)), ErrorCode::TooManyRooms);
  own.Rooms = 1;
  address.Rooms = 3;
  EXPECT_EQ(CodeOf(CheckRoomCreation(own, address, limits, start)), ErrorCode::TooManyRooms);
  address.Rooms = 0;

  // Pace: four a minute for the connection.
  own.Rooms = 0;
  // These four pass although only two live rooms are allowed, so the check does not raise Rooms
  // itself; the count is left to its caller. They also show that the two refusals above used up
  // none of the connection's pace.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(CodeOf(CheckRoomCreation(own, address, limits, start)), std::nullopt) << i;
  }
  EXPECT_EQ(CodeOf(CheckRoomCreation(own, address, limits, start)), ErrorCode::TooManyRooms);
  // Four a minute is one every 15 seconds, so exactly one creation has come back by now.
  EXPECT_EQ(CodeOf(CheckRoomCreation(own, address, limits, start + 15s)), std::nullopt);

  // Five a minute for the address, across its connections; a refusal costs
  // the connection nothing.
  RoomTally first(limits.MaxRoomCreationsPerMinute, start);
  RoomTally second(limits.MaxRoomCreationsPerMinute, start);
  RoomTally shared(limits.MaxRoomCreationsPerMinutePerAddress, start);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(CodeOf(CheckRoomCreation(first, shared, limits, start)), std::nullopt) << i;
  }
  EXPECT_EQ(CodeOf(CheckRoomCreation(second, shared, limits, start)), std::nullopt);
  // The address has spent its five, four through first and one through second. second still has
  // three of its own four left, so it is the shared tally that refuses here.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(CodeOf(CheckRoomCreation(second, shared, limits, start)), ErrorCode::TooManyRooms) << i;
  }
  // At five a minute the address regains one creation every 12 seconds, and each is taken at once.
  // Had the three refusals been charged to second, it would have only 0.8 of a creation at the
  // first of these steps and would fail.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(CodeOf(CheckRoomCreation(second, shared, limits, start + (i + 1) * 12s)), std::nullopt) << i;
  }
}

}  // namespace
}  // namespace Net
