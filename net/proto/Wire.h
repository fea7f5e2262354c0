#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <google/protobuf/arena.h>

#include "net/ErrorCode.h"
#include "net/Value.h"
#include "proto/zentoro.pb.h"

// Conversions between the protocol's messages and the service's own types.
namespace Net::Wire {

using PropertyList = google::protobuf::RepeatedPtrField<zentoro::proto::Property>;

/// Nothing if the wire value has no member set.
std::optional<Value> FromWire(const zentoro::proto::Value& value);
void ToWire(const Value& value, zentoro::proto::Value* out);

/// Expects every value to be set; the server checks that before it stores any.
PropertyMap FromWire(const PropertyList& list);
void ToWire(const PropertyMap& properties, PropertyList* out);

ErrorCode FromWire(zentoro::proto::ErrorCode code);
zentoro::proto::ErrorCode ToWire(ErrorCode code);

/// The message encoded into `buffer`, whose storage is reused from one call
/// to the next; the bytes hold until the buffer is used again.
std::span<const std::uint8_t> Encode(const google::protobuf::MessageLite& message, std::string& buffer);

/// An arena for messages that live while one request is handled. Its first
/// block is its own, so that messages made in it, with the arena reset
/// after each, cost no allocation.
class ScratchArena {
 public:
  ScratchArena();
  google::protobuf::Arena& Get() { return arena; }

 private:
  static google::protobuf::ArenaOptions Options(std::vector<char>& block);

  std::vector<char> block;
  google::protobuf::Arena arena;
};

}  // namespace Net::Wire
