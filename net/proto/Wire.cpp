/*
 * Translates values, property lists and error codes between the protobuf messages and the
 * service's own types, and encodes messages into a reusable buffer. The list conversions go
 * through the single-value ones, while error codes are plain casts that rest on the compile-time
 * checks at the top. The arena at the end supplies memory for short-lived messages.
 */
#include "net/proto/Wire.h"

namespace Net::Wire {

namespace pb = zentoro::proto;

// The casts between the two enums need equal numbers. These checks sample points along the range
// and its end, so a code added at the end of one side alone stops the build.
static_assert(static_cast<int>(ErrorCode::InvalidAppId) == pb::INVALID_APP_ID);
static_assert(static_cast<int>(ErrorCode::NoMatchingRoom) == pb::NO_MATCHING_ROOM);
static_assert(static_cast<int>(ErrorCode::ServerShutdown) == pb::SERVER_SHUTDOWN);
static_assert(static_cast<int>(ErrorCode::NotMaster) == pb::NOT_MASTER);
static_assert(static_cast<int>(ErrorCode::Last) == pb::ErrorCode_MAX);

std::optional<Value> FromWire(const pb::Value& value) {
  switch (value.kind_case()) {
    case pb::Value::kIntValue:
      return Value{value.int_value()};
    case pb::Value::kFloatValue:
      return Value{value.float_value()};
    case pb::Value::kBoolValue:
      return Value{value.bool_value()};
    case pb::Value::kTextValue:
      return Value{value.text_value()};
    case pb::Value::KIND_NOT_SET:
      break;
  }
  return std::nullopt;
}

void ToWire(const Value& value, pb::Value* out) {
  std::visit(
      [out](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        // Each alternative is matched by its exact type, so a bool is not taken for an integer;
        // what remains after the three tests is text.
        if constexpr (std::is_same_v<T, std::int32_t>) {
          out->set_int_value(v);
        } else if constexpr (std::is_same_v<T, float>) {
          out->set_float_value(v);
        } else if constexpr (std::is_same_v<T, bool>) {
          out->set_bool_value(v);
        } else {
          out->set_text_value(v);
        }
      },
      value);
}

PropertyMap FromWire(const PropertyList& list) {
  PropertyMap properties;
  for (const pb::Property& property : list) {
    // An entry without a value is skipped. When a key occurs twice, the later entry wins.
    if (auto value = FromWire(property.value())) {
      properties.insert_or_assign(property.key(), std::move(*value));
    }
  }
  return properties;
}

void ToWire(const PropertyMap& properties, PropertyList* out) {
  for (const auto& [key, value] : properties) {
    pb::Property* property = out->Add();
    property->set_key(key);
    ToWire(value, property->mutable_value());
  }
}

ErrorCode FromWire(pb::ErrorCode code) { return static_cast<ErrorCode>(code); }

pb::ErrorCode ToWire(ErrorCode code) { return static_cast<pb::ErrorCode>(code); }

std::span<const std::uint8_t> Encode(const google::protobuf::MessageLite& message, std::string& buffer) {
  // The order matters: `ByteSizeLong` also caches the sizes of nested messages, which the
  // serializing call below relies on. The message must not change in between.
  buffer.resize(message.ByteSizeLong());
  auto* bytes = reinterpret_cast<std::uint8_t*>(buffer.data());
  message.SerializeWithCachedSizesToArray(bytes);
  return {bytes, buffer.size()};
}

namespace {

// Enough for any request within the default size limit, and its copies.
constexpr std::size_t SCRATCH_BLOCK_BYTES = 64 * 1024;

}  // namespace

// `block` is initialized before `arena`, which takes a pointer into it, and outlives it on
// destruction; the order of the members in the class must stay so.
ScratchArena::ScratchArena() : block(SCRATCH_BLOCK_BYTES), arena(Options(block)) {}

google::protobuf::ArenaOptions ScratchArena::Options(std::vector<char>& block) {
  google::protobuf::ArenaOptions options;
  // The arena uses this memory without owning it, and keeps it across resets. The vector must
  // therefore never be resized.
  options.initial_block = block.data();
  options.initial_block_size = block.size();
  return options;
}

}  // namespace Net::Wire
