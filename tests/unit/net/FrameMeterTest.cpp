#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "net/server/FrameMeter.h"

namespace Net {
namespace {

constexpr int CONTINUATION = 0x0;
constexpr int BINARY = 0x2;
constexpr int PING = 0x9;

// One frame as a client sends it: masked unless told otherwise, with the
// length in 7, 16 or 64 bits as the size needs.
std::string Frame(int opcode, bool fin, std::size_t size, bool masked = true) {
  std::string frame(1, static_cast<char>((fin ? 0x80 : 0) | opcode));
  char mask = masked ? static_cast<char>(0x80) : 0;
  if (size < 126) {
    frame += static_cast<char>(mask | static_cast<char>(size));
  } else {
    int lengthBytes = size <= 0xFFFF ? 2 : 8;
    frame += static_cast<char>(mask | (lengthBytes == 2 ? 126 : 127));
    for (int i = lengthBytes - 1; i >= 0; --i) {
      frame += static_cast<char>((size >> (8 * i)) & 0xFF);
    }
  }
  if (masked) {
    frame += "\x11\x22\x33\x44";
  }
  return frame + std::string(size, 'p');
}

void Feed(FrameMeter& meter, const std::string& bytes) {
  meter.Observe(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

TEST(FrameMeterTest, AMessageIsUnderWayFromItsFirstByteToItsLast) {
  struct Case {
    const char* Name;
    std::string Bytes;
    std::uint32_t Frames;
  };
  const Case cases[] = {
      {"one frame", Frame(BINARY, true, 5), 1},
      {"one unmasked frame", Frame(BINARY, true, 5, false), 1},
      {"an empty frame", Frame(BINARY, true, 0), 1},
      {"a 16-bit length", Frame(BINARY, true, 300), 1},
      {"a 64-bit length", Frame(BINARY, true, 70000), 1},
      {"fragments with a ping between them",
       Frame(BINARY, false, 3) + Frame(CONTINUATION, false, 0) + Frame(PING, true, 2) + Frame(CONTINUATION, true, 4), 4},
      {"a ping on its own", Frame(PING, true, 1), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Byte by byte: under way until the very last byte, and then not.
    FrameMeter meter(32);
    for (std::size_t i = 0; i < c.Bytes.size(); ++i) {
      Feed(meter, c.Bytes.substr(i, 1));
      ASSERT_EQ(meter.InMessage(), i + 1 < c.Bytes.size()) << "after byte " << i;
    }
    EXPECT_EQ(meter.MessagesBegun(), 1u);
    EXPECT_EQ(meter.Frames(), c.Frames);
    // All at once, twice over: two messages, the boundary found again.
    FrameMeter whole(32);
    Feed(whole, c.Bytes + c.Bytes);
    EXPECT_FALSE(whole.InMessage());
    EXPECT_EQ(whole.MessagesBegun(), 2u);
    EXPECT_FALSE(whole.TooManyFrames());
  }
}

TEST(FrameMeterTest, TooManyFramesInOneMessageIsSeenAndKept) {
  std::string message = Frame(BINARY, false, 0);
  for (int i = 0; i < 3; ++i) {
    message += Frame(CONTINUATION, false, 0);
  }
  message += Frame(CONTINUATION, true, 0);
  FrameMeter enough(5);
  Feed(enough, message);
  EXPECT_FALSE(enough.TooManyFrames());

  FrameMeter tight(4);
  Feed(tight, message + Frame(BINARY, true, 1));
  EXPECT_TRUE(tight.TooManyFrames());
  EXPECT_EQ(tight.Frames(), 1u);

  // Frames are counted per message: many single-frame messages are fine.
  FrameMeter many(2);
  for (int i = 0; i < 100; ++i) {
    Feed(many, Frame(BINARY, true, 2));
  }
  EXPECT_FALSE(many.TooManyFrames());
  EXPECT_EQ(many.MessagesBegun(), 100u);
}

}  // namespace
}  // namespace Net
