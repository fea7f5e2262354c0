/*
 * Feeds hand-made WebSocket frames to a FrameReader and checks the messages, the progress and the
 * fault it reports. Frame builds the bytes, and ReadAll passes them on in pieces and takes out
 * what is complete after each piece. The reader keeps its state between calls, so a message may be
 * spread over several ReadAll calls, and a fault stays for good, which is why each case gets a
 * reader of its own.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/server/FrameReader.h"

namespace Net {
namespace {

using Opcode = FrameReader::Opcode;
using Fault = FrameReader::Fault;

// The numbers are those of the WebSocket protocol. From 0x8 up they are control frames, which may
// come between the fragments of another message but may not be fragmented themselves.
constexpr int CONTINUATION = 0x0;
constexpr int TEXT = 0x1;
constexpr int BINARY = 0x2;
constexpr int CLOSE = 0x8;
constexpr int PING = 0x9;

// One frame as a client sends it: masked unless told otherwise, with the
// length in 7, 16 or 64 bits as the size needs. The payload repeats `fill`.
std::string Frame(int opcode, bool fin, std::size_t size, bool masked = true, char fill = 'p') {
  std::string frame(1, static_cast<char>((fin ? 0x80 : 0) | opcode));
  // The top bit of the second byte says that the frame is masked; the other seven bits hold the
  // length or one of the markers 126 and 127.
  char mask = masked ? static_cast<char>(0x80) : 0;
  if (size < 126) {
    frame += static_cast<char>(mask | static_cast<char>(size));
  } else {
    int lengthBytes = size <= 0xFFFF ? 2 : 8;
    frame += static_cast<char>(mask | (lengthBytes == 2 ? 126 : 127));
    // The length goes out with its highest byte first: 300 becomes the marker 126 followed by 0x01
    // and 0x2C.
    for (int i = lengthBytes - 1; i >= 0; --i) {
      frame += static_cast<char>((size >> (8 * i)) & 0xFF);
    }
  }
  const char key[4] = {0x11, 0x22, 0x33, 0x44};
  if (masked) {
    // The length is given because the key has no terminating zero.
    frame.append(key, 4);
  }
  for (std::size_t i = 0; i < size; ++i) {
    // Each payload byte is combined with the key byte at its index modulo 4, starting over in
    // every frame: a first 'p', 0x70, is sent as 0x70 ^ 0x11 = 0x61. The reader has to undo this
    // for the expected payloads to match.
    frame += static_cast<char>(masked ? fill ^ key[i % 4] : fill);
  }
  return frame;
}

struct Read {
  Opcode Kind;
  std::string Payload;
  bool operator==(const Read&) const = default;
};

// Feeds the bytes in pieces of `piece` bytes (all at once for 0) and
// collects every message handed over.
std::vector<Read> ReadAll(FrameReader& reader, std::string bytes, std::size_t piece = 0) {
  std::vector<Read> read;
  std::size_t step = piece == 0 ? std::max<std::size_t>(1, bytes.size()) : piece;
  for (std::size_t at = 0; at < bytes.size(); at += step) {
    // Feed takes a pointer to writable bytes, so every piece is a copy of its own, and it lives
    // until the messages completed by it have been copied out.
    std::string chunk = bytes.substr(at, step);
    reader.Feed(reinterpret_cast<std::uint8_t*>(chunk.data()), chunk.size());
    // One piece can complete several messages, so the reader is emptied before it gets the next.
    while (auto message = reader.Next()) {
      read.push_back({message->Kind, std::string(message->Payload.begin(), message->Payload.end())});
    }
  }
  return read;
}

TEST(FrameReaderTest, MessagesComeWholeHoweverTheBytesAreCut) {
  struct Case {
    const char* Name;
    std::string Bytes;
    std::vector<Read> Expected;
  };
  // The ping is expected before the message it interrupts, because it is complete while the
  // fragments are still being gathered. The empty fragment in the middle adds nothing: "aaa" and
  // "bbbb" join to "aaabbbb".
  const Case cases[] = {
      {"one frame", Frame(BINARY, true, 5), {{Opcode::Binary, "ppppp"}}},
      {"an empty frame", Frame(BINARY, true, 0), {{Opcode::Binary, ""}}},
      {"a 16-bit length", Frame(BINARY, true, 300), {{Opcode::Binary, std::string(300, 'p')}}},
      {"a 64-bit length", Frame(BINARY, true, 70000), {{Opcode::Binary, std::string(70000, 'p')}}},
      {"a text frame", Frame(TEXT, true, 3), {{Opcode::Text, "ppp"}}},
      {"fragments with a ping between them",
       Frame(BINARY, false, 3, true, 'a') + Frame(CONTINUATION, false, 0) + Frame(PING, true, 2, true, 'i') +
           Frame(CONTINUATION, true, 4, true, 'b'),
       {{Opcode::Ping, "ii"}, {Opcode::Binary, "aaabbbb"}}},
      {"a close with its code", Frame(CLOSE, true, 2, true, '\x03'), {{Opcode::Close, "\x03\x03"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Pieces of one byte cut every header and key at every place; 3 and 7 let the cuts drift
    // across the frames.
    for (std::size_t piece : {0, 1, 3, 7}) {
      SCOPED_TRACE(piece);
      FrameReader reader(100000, 32);
      // Sending the bytes twice shows that the reader finds the start of the next message after
      // the last byte of the one before.
      std::string twice = c.Bytes + c.Bytes;
      std::vector<Read> expected = c.Expected;
      expected.insert(expected.end(), c.Expected.begin(), c.Expected.end());
      EXPECT_EQ(ReadAll(reader, twice, piece), expected);
      EXPECT_EQ(reader.Faulted(), Fault::None);
      EXPECT_FALSE(reader.InMessage());
    }
  }
}

TEST(FrameReaderTest, AMessageIsUnderWayFromItsFirstByteToItsLast) {
  // The ping inside the fragmented message neither ends it nor counts as a message begun.
  std::string message = Frame(BINARY, false, 3) + Frame(PING, true, 1) + Frame(CONTINUATION, true, 2);
  FrameReader reader(1000, 32);
  for (std::size_t i = 0; i < message.size(); ++i) {
    ReadAll(reader, message.substr(i, 1));
    ASSERT_EQ(reader.InMessage(), i + 1 < message.size()) << "after byte " << i;
    EXPECT_EQ(reader.MessagesBegun(), 1u);
  }
  // Outside a message a ping does count, and its first byte is enough to begin it.
  ReadAll(reader, Frame(PING, true, 0).substr(0, 1));
  EXPECT_TRUE(reader.InMessage());
  EXPECT_EQ(reader.MessagesBegun(), 2u);
}

TEST(FrameReaderTest, WhatBreaksTheLimitsOrTheProtocolStopsTheReading) {
  std::string fiveFrames = Frame(BINARY, false, 0);
  for (int i = 0; i < 3; ++i) {
    fiveFrames += Frame(CONTINUATION, false, 0);
  }
  fiveFrames += Frame(CONTINUATION, true, 0);
  struct Case {
    const char* Name;
    std::string Bytes;
    Fault Expected;
  };
  // The reader below allows 100 bytes and five frames per message. A masked empty frame is 6 bytes
  // long, two of header and four of key, so substr(6) drops the first of the five frames; the four
  // left and the two put before them make six. The byte 0xC2 is a final binary frame with the
  // reserved bit 0x40 added.
  const Case cases[] = {
      {"five frames where five are allowed", fiveFrames + Frame(BINARY, true, 1), Fault::None},
      {"many one-frame messages", [] {
         std::string many;
         for (int i = 0; i < 100; ++i) {
           many += Frame(BINARY, true, 2);
         }
         return many;
       }(), Fault::None},
      {"six frames in one message", Frame(BINARY, false, 0) + Frame(CONTINUATION, false, 0) + fiveFrames.substr(6),
       Fault::TooManyFrames},
      {"a message just over the size", Frame(BINARY, true, 101), Fault::TooBig},
      {"fragments over the size together", Frame(BINARY, false, 60) + Frame(CONTINUATION, true, 60), Fault::TooBig},
      {"an unmasked frame", Frame(BINARY, true, 5, false), Fault::Protocol},
      {"a reserved bit", "\xC2" + Frame(BINARY, true, 1).substr(1), Fault::Protocol},
      {"an unknown opcode", Frame(0x3, true, 1), Fault::Protocol},
      {"a fragmented ping", Frame(PING, false, 1), Fault::Protocol},
      {"a ping over 125 bytes", Frame(PING, true, 126), Fault::Protocol},
      {"a continuation out of nowhere", Frame(CONTINUATION, true, 1), Fault::Protocol},
      {"a new message inside a fragmented one", Frame(BINARY, false, 1) + Frame(BINARY, true, 1), Fault::Protocol},
      {"a close of one byte", Frame(CLOSE, true, 1), Fault::Protocol},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    FrameReader reader(100, 5);
    // A good frame follows each case, so a reader that is not faulted must also be able to go on.
    ReadAll(reader, c.Bytes + Frame(BINARY, true, 1));
    EXPECT_EQ(reader.Faulted(), c.Expected);
    if (c.Expected != Fault::None) {
      // Nothing more is read once it is broken.
      EXPECT_TRUE(ReadAll(reader, Frame(BINARY, true, 1)).empty());
    }
  }
  // A frame announced too large is refused from its header, before its payload comes.
  FrameReader early(100, 5);
  // The first 14 bytes are the whole header: two bytes, eight of length and four of key. No
  // payload byte has been fed when the fault is expected.
  ReadAll(early, Frame(BINARY, true, 70000).substr(0, 14));
  EXPECT_EQ(early.Faulted(), Fault::TooBig);
}

}  // namespace
}  // namespace Net
