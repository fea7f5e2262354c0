/*
 * Walks the client's byte stream with a small state machine that can stop and go on at any byte,
 * so it does not matter how reads cut the frames. Header bytes are taken one at a time and
 * payloads skipped in blocks. The place within a frame lives in the step and its countdowns, while
 * the fragmented flag carries an open message from one frame to the next.
 */
#include "net/server/FrameMeter.h"

#include <algorithm>

namespace Net {

void FrameMeter::Observe(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t* end = data + size;
  while (data < end) {
    switch (step) {
      case Step::Start:
        BeginFrame(*data++);
        break;
      case Step::Length: {
        std::uint8_t second = *data++;
        masked = (second & 0x80) != 0;
        std::uint8_t length = second & 0x7F;
        remaining = length;
        if (length >= 126) {
          lengthBytes = length == 126 ? 2 : 8;
          remaining = 0;
          step = Step::ExtendedLength;
        } else {
          EndHeader();
        }
        break;
      }
      case Step::ExtendedLength:
        remaining = (remaining << 8) | *data++;
        if (--lengthBytes == 0) {
          EndHeader();
        }
        break;
      case Step::Mask:
        ++data;
        if (--maskBytes == 0) {
          step = Step::Payload;
          // An empty payload has no byte of its own to end on; left to the Payload step, the frame
          // would seem under way until the next frame's first byte.
          if (remaining == 0) {
            EndFrame();
          }
        }
        break;
      case Step::Payload: {
        auto skipped = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, end - data));
        data += skipped;
        remaining -= skipped;
        if (remaining == 0) {
          EndFrame();
        }
        break;
      }
    }
  }
}

void FrameMeter::BeginFrame(std::uint8_t first) {
  final = (first & 0x80) != 0;
  control = (first & 0x08) != 0;
  // A control frame inside an open message adds to that message's count; outside one it begins a
  // message itself.
  if (!fragmented) {
    ++begun;
    frames = 0;
  }
  if (++frames > maxFrames) {
    tooMany = true;
  }
  step = Step::Length;
}

void FrameMeter::EndHeader() {
  if (masked) {
    maskBytes = 4;
    step = Step::Mask;
  } else {
    step = Step::Payload;
    if (remaining == 0) {
      EndFrame();
    }
  }
}

void FrameMeter::EndFrame() {
  step = Step::Start;
  // A control frame may come between the frames of a message and leaves it
  // open; a data frame opens one or, if final, ends it.
  if (!control) {
    fragmented = !final;
  }
}

}  // namespace Net
