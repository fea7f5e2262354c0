/*
 * Cuts the bytes fed to it into frames, checks and unmasks them in place, and returns one message
 * per call. The caller feeds a read, then calls Next until it returns nothing; at that point the
 * bytes of an unfinished frame are copied aside, and the read buffer may be used again. The next
 * feed is appended to them, so a frame is parsed from one contiguous block. The first fault ends
 * reading for good and drops what was held.
 */
#include "net/server/FrameReader.h"

#include <cstring>
#include <utility>

namespace Net {

namespace {

// Buffers kept between reads are given back once they grew past this, so
// that a connection that once sent a large message does not hold on to it.
constexpr std::size_t KEPT_CAPACITY = 1024;

void Release(std::vector<std::uint8_t>& buffer) {
  buffer.clear();
  if (buffer.capacity() > KEPT_CAPACITY) {
    std::vector<std::uint8_t>().swap(buffer);
  }
}

bool IsKnown(std::uint8_t opcode) { return opcode <= 0x2 || (opcode >= 0x8 && opcode <= 0xA); }

// The 4-byte key is laid out twice to mask 8 bytes at once. The tail starts at a multiple of 8, so
// i % 4 still picks the right key byte: of 11 bytes, the last 3 use key[0] to key[2].
void Unmask(std::uint8_t* data, std::size_t size, const std::uint8_t* key) {
  std::uint64_t wide;
  std::uint8_t repeated[8];
  for (int i = 0; i < 8; ++i) {
    repeated[i] = key[i % 4];
  }
  std::memcpy(&wide, repeated, sizeof wide);
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + i, sizeof word);
    word ^= wide;
    std::memcpy(data + i, &word, sizeof word);
  }
  for (; i < size; ++i) {
    data[i] ^= key[i % 4];
  }
}

}  // namespace

void FrameReader::Feed(std::uint8_t* data, std::size_t size) {
  if (fault != Fault::None) {
    return;
  }
  if (partial.empty()) {
    at = data;
    end = data + size;
    fromPartial = false;
    return;
  }
  std::size_t kept = partial.size();
  partial.insert(partial.end(), data, data + size);
  at = partial.data();
  end = at + kept + size;
  fromPartial = true;
}

// A frame is counted from its first byte, but one that is cut short is parsed from the start again
// on the next feed; frontCounted keeps it from being counted twice.
void FrameReader::Count() {
  if (frontCounted) {
    return;
  }
  frontCounted = true;
  if (!fragmented) {
    ++begun;
    frames = 0;
  }
  if (++frames > maxFrames) {
    fault = Fault::TooManyFrames;
  }
}

std::optional<FrameReader::Message> FrameReader::Stop(Fault why) {
  fault = why;
  at = end = nullptr;
  Release(partial);
  Release(assembly);
  return std::nullopt;
}

void FrameReader::Keep() {
  if (!fromPartial) {
    partial.assign(at, end);
  } else if (at == end) {
    Release(partial);
  } else {
    partial.erase(partial.begin(), partial.begin() + (at - partial.data()));
  }
  at = end = nullptr;
  fromPartial = false;
}

std::optional<FrameReader::Message> FrameReader::Next() {
  // The last message's payload pointed into assembly, so it could not be cleared before this call.
  if (std::exchange(handedAssembly, false)) {
    Release(assembly);
  }
  while (fault == Fault::None && at != end) {
    std::size_t left = static_cast<std::size_t>(end - at);
    std::uint8_t first = at[0];
    auto opcode = static_cast<std::uint8_t>(first & 0x0F);
    bool final = (first & 0x80) != 0;
    bool control = (opcode & 0x08) != 0;
    // Besides reserved bits and unknown opcodes, this rejects a fragmented control frame, a
    // continuation with no message open, and a new data frame while one is open.
    if ((first & 0x70) != 0 || !IsKnown(opcode) || (control && !final) ||
        (!control && fragmented != (opcode == 0x0))) {
      return Stop(Fault::Protocol);
    }
    Count();
    if (fault != Fault::None) {
      return Stop(fault);
    }
    if (left < 2) {
      break;
    }
    std::uint8_t second = at[1];
    std::uint64_t length = second & 0x7F;
    if ((second & 0x80) == 0 || (control && length > 125)) {
      return Stop(Fault::Protocol);
    }
    std::size_t lengthBytes = length == 126 ? 2 : length == 127 ? 8 : 0;
    std::size_t header = 2 + lengthBytes + 4;
    if (left < header) {
      break;
    }
    if (lengthBytes) {
      length = 0;
      for (std::size_t i = 0; i < lengthBytes; ++i) {
        length = (length << 8) | at[2 + i];
      }
      if (length >> 63) {
        return Stop(Fault::Protocol);
      }
    }
    // Judged from the header, before the payload is in, so an oversized message is not buffered
    // first. The top bit was ruled out above, so the sum cannot wrap.
    if (!control && assembly.size() + length > maxMessageBytes) {
      return Stop(Fault::TooBig);
    }
    if (left - header < length) {
      break;
    }
    std::uint8_t* payload = at + header;
    auto size = static_cast<std::size_t>(length);
    Unmask(payload, size, at + header - 4);
    at = payload + size;
    frontCounted = false;
    std::span<const std::uint8_t> bytes(payload, size);
    if (control) {
      if (opcode == 0x8 && size == 1) {
        return Stop(Fault::Protocol);
      }
      return Message{static_cast<Opcode>(opcode), bytes};
    }
    if (!final || fragmented) {
      if (!fragmented) {
        assembling = static_cast<Opcode>(opcode);
      }
      assembly.insert(assembly.end(), bytes.begin(), bytes.end());
      fragmented = !final;
      if (final) {
        handedAssembly = true;
        return Message{assembling, assembly};
      }
      continue;
    }
    return Message{static_cast<Opcode>(opcode), bytes};
  }
  if (fault == Fault::None) {
    Keep();
  }
  return std::nullopt;
}

}  // namespace Net
