#pragma once

namespace Net {

/// Why the server refused a request or closed a connection. The numbers are
/// the ones on the wire.
enum class ErrorCode {
  Unspecified = 0,
  InvalidAppId = 1,
  MalformedMessage = 2,
  ProtocolViolation = 3,
  InvalidRequest = 4,
  AlreadyInRoom = 5,
  NotInRoom = 6,
  RoomNotFound = 7,
  RoomExists = 8,
  RoomClosed = 9,
  RoomFull = 10,
  NoMatchingRoom = 11,
  NameTooLong = 12,
  ValueTooLong = 13,
  TooManyProperties = 14,
  EventRateLimited = 15,
  ReservedEventCode = 16,
  ServerShutdown = 17,
  SendQueueFull = 18,
  MessageTimeout = 19,
  TooManyFrames = 20,
  EventFlood = 21,
  TooManyRooms = 22,
  NotMaster = 23,
  RoomMismatch = 24,
  TooManyTries = 25,
  /// The highest code; a table indexed by code has Last + 1 entries.
  Last = TooManyTries,
};

/// Event codes from 0 up to this one are the app's; the rest are the service's own.
inline constexpr int MAX_EVENT_CODE = 199;

}  // namespace Net
