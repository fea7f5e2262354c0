#pragma once

#include <memory>
#include <optional>
#include <string>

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

/// One encoded frame, shared by every receiver of a broadcast.
std::shared_ptr<const std::string> Encode(const google::protobuf::MessageLite& message);

}  // namespace Net::Wire
