#pragma once

#include <cstddef>
#include <cstdint>

namespace Net {

/// Follows the WebSocket frames a client sends, as the bytes arrive, to tell
/// whether a message is under way and how many frames it has taken so far.
/// It reads the frame headers only and skips the payloads, so it sees what
/// the WebSocket layer hides: a message that never ends, and its empty frames.
class FrameMeter {
 public:
  /// A message of more than `maxFrames` frames is one too many.
  explicit FrameMeter(std::uint32_t maxFrames) : maxFrames(maxFrames) {}

  /// Takes the next bytes from the client, in the order they came.
  void Observe(const std::uint8_t* data, std::size_t size);

  /// Whether a message has begun and not ended: a data message up to its
  /// final frame, or a control frame outside a message up to its last byte.
  bool InMessage() const { return step != Step::Start || fragmented; }
  /// Messages begun so far, to tell one message from the next.
  std::uint64_t MessagesBegun() const { return begun; }
  /// Frames of the message under way (control frames within it included),
  /// or of the last one.
  std::uint32_t Frames() const { return frames; }
  /// Whether any message so far took more than the frames allowed; it stays so.
  bool TooManyFrames() const { return tooMany; }

 private:
  enum class Step { Start, Length, ExtendedLength, Mask, Payload };

  void BeginFrame(std::uint8_t first);
  void EndHeader();
  void EndFrame();

  std::uint32_t maxFrames;
  Step step = Step::Start;
  bool final = false;
  bool control = false;
  bool masked = false;
  // Within a data message whose final frame has not come yet.
  bool fragmented = false;
  int lengthBytes = 0;
  int maskBytes = 0;
  std::uint64_t remaining = 0;
  std::uint64_t begun = 0;
  std::uint32_t frames = 0;
  bool tooMany = false;
};

}  // namespace Net
