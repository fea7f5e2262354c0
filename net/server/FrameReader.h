#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Net {

/// Reads the WebSocket frames a client sends, however the bytes are cut into
/// reads, and hands over whole messages: a data message once its final
/// frame is in (its fragments joined), a control frame as it comes. Client
/// frames must be masked, and no extension is ever agreed, so the reserved
/// bits must be clear; payloads are unmasked where they lie.
class FrameReader {
 public:
  enum class Opcode : std::uint8_t { Continuation = 0x0, Text = 0x1, Binary = 0x2, Close = 0x8, Ping = 0x9, Pong = 0xA };
  /// Why reading stopped for good.
  enum class Fault { None, TooBig, TooManyFrames, Protocol };

  struct Message {
    Opcode Kind;
    std::span<const std::uint8_t> Payload;
  };

  /// A data message of more than `maxMessageBytes`, or of more than
  /// `maxFrames` frames (control frames within it included), is a fault.
  FrameReader(std::uint32_t maxMessageBytes, std::uint32_t maxFrames)
      : maxMessageBytes(maxMessageBytes), maxFrames(maxFrames) {}

  /// Adds the next bytes that came, in order. They must stay in place until
  /// Next has returned nothing, and may be changed.
  void Feed(std::uint8_t* data, std::size_t size);
  /// The next whole message in what was fed, if there is one; its payload
  /// holds until the next call. Nothing once a fault is found, and ever after.
  std::optional<Message> Next();

  /// Keeps what was fed and not read yet, so that reading may stop here and
  /// go on with a Feed of nothing, after the bytes fed are gone.
  void Hold() { Keep(); }

  Fault Faulted() const { return fault; }
  /// Whether a message has begun and not ended: a data message up to its
  /// final frame, or a control frame outside a message up to its last byte.
  bool InMessage() const { return !partial.empty() || fragmented; }
  /// Messages begun so far (from their first byte), to tell one from the next.
  std::uint64_t MessagesBegun() const { return begun; }
  /// Bytes kept between reads: an unfinished frame and earlier fragments.
  std::size_t HeldBytes() const { return partial.capacity() + assembly.capacity(); }

 private:
  // Counts the frame at `at` among its message's frames, once.
  void Count();
  std::optional<Message> Stop(Fault why);
  // Keeps the bytes of an unfinished frame for the next Feed.
  void Keep();

  std::uint32_t maxMessageBytes;
  std::uint32_t maxFrames;
  // What Next reads from: the bytes fed, or `partial` with them appended.
  std::uint8_t* at = nullptr;
  std::uint8_t* end = nullptr;
  bool fromPartial = false;
  std::vector<std::uint8_t> partial;
  // Payloads of a fragmented message's frames so far.
  std::vector<std::uint8_t> assembly;
  Opcode assembling = Opcode::Binary;
  bool fragmented = false;
  bool handedAssembly = false;
  // Whether the frame at `at` has been counted.
  bool frontCounted = false;
  std::uint64_t begun = 0;
  std::uint32_t frames = 0;
  Fault fault = Fault::None;
};

}  // namespace Net
