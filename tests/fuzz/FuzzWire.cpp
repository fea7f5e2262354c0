// The server's decoder under arbitrary bytes: a received frame is decoded as
// a client message the way a session does, then its request is checked,
// converted and quoted in refusals the way the hub does before anything is
// stored. The same bytes also go through the frame meter that watches the
// WebSocket frames under a session. A fault shows as a sanitizer report or
// as one of the broken promises below.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "net/proto/Wire.h"
#include "net/server/Checks.h"
#include "net/server/FrameReader.h"
#include "net/server/ServerSettings.h"

namespace {

namespace pb = zentoro::proto;
using Net::Failure;
using Net::ServerLimits;

void Require(bool holds, const char* promise) {
  if (!holds) {
    std::fprintf(stderr, "broken: %s\n", promise);
    std::abort();
  }
}

// The defaults, and limits so small that short inputs reach every refusal.
const ServerLimits LIMITS[] = {
    ServerLimits{},
    ServerLimits{.MaxMessageBytes = 256,
                 .MaxNameBytes = 3,
                 .MaxTextBytes = 4,
                 .MaxPlayerProperties = 2,
                 .MaxRoomProperties = 2,
                 .MaxEventsPerSecond = 1},
};

// What a player or room holds before a change: nothing, or one property,
// so that merges meet a known key as well as new ones.
const Net::PropertyMap NONE;
const Net::PropertyMap HELD{{"a", std::int32_t{1}}};

// Same type and value; floats bit for bit, so that a NaN equals itself.
bool Same(const pb::Value& a, const pb::Value& b) {
  if (a.kind_case() != b.kind_case()) {
    return false;
  }
  switch (a.kind_case()) {
    case pb::Value::kIntValue:
      return a.int_value() == b.int_value();
    case pb::Value::kFloatValue:
      return std::bit_cast<std::uint32_t>(a.float_value()) == std::bit_cast<std::uint32_t>(b.float_value());
    case pb::Value::kBoolValue:
      return a.bool_value() == b.bool_value();
    case pb::Value::kTextValue:
      return a.text_value() == b.text_value();
    case pb::Value::KIND_NOT_SET:
      break;
  }
  return true;
}

// A value decoded from the wire goes back onto it unchanged.
void ExpectValue(const pb::Value& value) {
  std::optional<Net::Value> decoded = Net::Wire::FromWire(value);
  Require(decoded.has_value() == (value.kind_case() != pb::Value::KIND_NOT_SET), "a value is decoded iff it is set");
  if (decoded) {
    pb::Value again;
    Net::Wire::ToWire(*decoded, &again);
    Require(Same(again, value), "a decoded value encodes as it arrived");
  }
}

// A refusal names its cause and reaches the client intact.
void ExpectRefusal(const std::optional<Failure>& failure) {
  if (!failure) {
    return;
  }
  Require(failure->Code != Net::ErrorCode::Unspecified, "a refusal has a code");
  Require(!failure->Message.empty(), "a refusal has a message");
  pb::ServerMessage report;
  report.mutable_error()->set_code(Net::Wire::ToWire(failure->Code));
  report.mutable_error()->set_message(failure->Message);
  pb::ServerMessage received;
  Require(received.ParseFromString(report.SerializeAsString()), "a refusal decodes on the client");
}

// Refusals quote what the client sent (an application id, a room name);
// the quote reaches the client intact too.
void ExpectQuoted(const std::string& text) {
  ExpectRefusal(Failure{Net::ErrorCode::InvalidRequest, "about " + Net::Quote(text)});
}

// An accepted list converts without losing an entry, the later of two
// entries with one key wins, and every entry is within the limits.
void ExpectAccepted(const Net::Wire::PropertyList& list, const Net::PropertyMap& current, std::uint32_t maxCount,
                   const ServerLimits& limits) {
  std::map<std::string, const pb::Value*> last;
  for (const pb::Property& property : list) {
    Require(!property.key().empty() && property.key().size() <= limits.MaxNameBytes, "an accepted key is in bounds");
    Require(!property.value().has_text_value() || property.value().text_value().size() <= limits.MaxTextBytes,
            "an accepted text is in bounds");
    last[property.key()] = &property.value();
  }
  Net::PropertyMap converted = Net::Wire::FromWire(list);
  Require(converted.size() == last.size(), "an accepted list converts without losing an entry");
  for (const auto& [key, value] : last) {
    pb::Value again;
    Net::Wire::ToWire(converted.at(key), &again);
    Require(Same(again, *value), "the later entry with a key wins");
  }
  Net::PropertyMap merged = current;
  merged.insert(converted.begin(), converted.end());
  Require(merged.size() <= maxCount, "an accepted merge stays within the count limit");
}

void FuzzProperties(std::string_view owner, const Net::Wire::PropertyList& list, std::uint32_t maxCount,
                     const ServerLimits& limits) {
  for (const pb::Property& property : list) {
    ExpectValue(property.value());
  }
  for (const Net::PropertyMap* current : {&NONE, &HELD}) {
    auto failure = Net::CheckProperties(owner, list, *current, maxCount, limits);
    ExpectRefusal(failure);
    if (!failure) {
      ExpectAccepted(list, *current, maxCount, limits);
    }
  }
}

void FuzzRoom(const std::string& name, const pb::RoomOptions& options, const ServerLimits& limits) {
  ExpectQuoted(name);
  auto failure = Net::CheckRoomOptions(name, options, limits);
  ExpectRefusal(failure);
  if (!failure) {
    Require(!name.empty() && name.size() <= limits.MaxNameBytes, "an accepted room name is in bounds");
    Require(static_cast<std::uint32_t>(options.lobby_properties_size()) <= limits.MaxRoomProperties,
            "an accepted room lists few enough lobby properties");
    ExpectAccepted(options.properties(), {}, limits.MaxRoomProperties, limits);
  }
}

void FuzzName(std::string_view what, const std::string& name, const ServerLimits& limits) {
  auto failure = Net::CheckName(what, name, limits);
  ExpectRefusal(failure);
  Require(failure.has_value() == (name.size() > limits.MaxNameBytes), "a name is refused iff it is too long");
}

// Only the master changes the room's settings; anyone's properties are
// checked as any property list is.
void FuzzRoomUpdate(const pb::UpdateRoom& update, const ServerLimits& limits) {
  bool settings = update.has_open() || update.has_visible() || update.has_player_ttl_ms();
  auto fromMember = Net::CheckRoomUpdate(update, false, HELD, limits);
  ExpectRefusal(fromMember);
  Require(!settings || (fromMember && fromMember->Code == Net::ErrorCode::NotMaster),
          "a member's change of the room's settings is refused");
  auto fromMaster = Net::CheckRoomUpdate(update, true, HELD, limits);
  ExpectRefusal(fromMaster);
  Require(fromMaster.has_value() ==
              Net::CheckProperties("room", update.properties(), HELD, limits.MaxRoomProperties, limits).has_value(),
          "the master's change is refused only for its properties");
}

void FuzzEvent(const pb::SendEvent& event) {
  ExpectValue(event.payload());
  auto failure = Net::CheckEvent(event);
  ExpectRefusal(failure);
  bool valid = event.code() <= static_cast<std::uint64_t>(Net::MAX_EVENT_CODE) &&
               event.payload().kind_case() != pb::Value::KIND_NOT_SET;
  Require(failure.has_value() != valid, "an event is refused iff its code is reserved or it has no payload");
}

// However the bytes are cut into reads, the reader hands over the same
// messages and ends in the same state.
void FuzzFrames(const std::uint8_t* data, std::size_t size) {
  constexpr std::uint32_t MAX_BYTES = 1024;
  constexpr std::uint32_t MAX_FRAMES = 4;
  auto readAll = [](Net::FrameReader& reader, std::string bytes, std::size_t cut) {
    std::string read;
    for (auto [from, to] : {std::pair{std::size_t{0}, cut}, std::pair{cut, bytes.size()}}) {
      reader.Feed(reinterpret_cast<std::uint8_t*>(bytes.data()) + from, to - from);
      while (auto message = reader.Next()) {
        read += static_cast<char>(message->Kind);
        read.append(message->Payload.begin(), message->Payload.end());
        read += '|';
      }
    }
    return read;
  };
  std::string bytes(reinterpret_cast<const char*>(data), size);
  Net::FrameReader whole(MAX_BYTES, MAX_FRAMES);
  std::string wholeRead = readAll(whole, bytes, size);
  Net::FrameReader cut(MAX_BYTES, MAX_FRAMES);
  std::string cutRead = readAll(cut, bytes, size == 0 ? 0 : data[0] % (size + 1));
  Require(wholeRead == cutRead && whole.InMessage() == cut.InMessage() &&
              whole.MessagesBegun() == cut.MessagesBegun() && whole.Faulted() == cut.Faulted(),
          "the frame reader does not depend on how the bytes are cut");
}

void FuzzRequest(const pb::ClientMessage& message, const ServerLimits& limits) {
  switch (message.request_case()) {
    case pb::ClientMessage::kHello:
      ExpectQuoted(message.hello().app_id());
      FuzzName("the application version", message.hello().app_version(), limits);
      return FuzzName("the region", message.hello().region(), limits);
    case pb::ClientMessage::kSetNickname:
      return FuzzName("the nickname", message.set_nickname().nickname(), limits);
    case pb::ClientMessage::kSetPlayerProperties:
      return FuzzProperties("player", message.set_player_properties().properties(), limits.MaxPlayerProperties,
                             limits);
    case pb::ClientMessage::kJoinRandomRoom:
      return FuzzProperties("expected room", message.join_random_room().expected_properties(),
                             limits.MaxRoomProperties, limits);
    case pb::ClientMessage::kCreateRoom:
      return FuzzRoom(message.create_room().name(), message.create_room().options(), limits);
    case pb::ClientMessage::kEnterRoom:
      return FuzzRoom(message.enter_room().name(), message.enter_room().options(), limits);
    case pb::ClientMessage::kUpdateRoom:
      FuzzRoomUpdate(message.update_room(), limits);
      return FuzzProperties("room", message.update_room().properties(), limits.MaxRoomProperties, limits);
    case pb::ClientMessage::kSendEvent:
      return FuzzEvent(message.send_event());
    case pb::ClientMessage::kJoinRoom:
      return ExpectQuoted(message.join_room().name());
    case pb::ClientMessage::kRejoinRoom:
      return ExpectQuoted(message.rejoin_room().name());
    case pb::ClientMessage::kJoinLobby:
    case pb::ClientMessage::kLeaveLobby:
    case pb::ClientMessage::kLeaveRoom:
    case pb::ClientMessage::REQUEST_NOT_SET:
      return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Most inputs are not valid UTF-8 where text belongs; the decoder's log
  // line about each would drown the fuzzer's own output.
  google::protobuf::SetLogHandler(nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzFrames(data, size);
  pb::ClientMessage message;
  // As a session takes a frame: it must decode and hold a request.
  if (size > LIMITS[0].MaxMessageBytes || !message.ParseFromArray(data, static_cast<int>(size)) ||
      message.request_case() == pb::ClientMessage::REQUEST_NOT_SET) {
    return 0;
  }
  for (const ServerLimits& limits : LIMITS) {
    FuzzRequest(message, limits);
  }
  return 0;
}
