/*
 * Builds the whole WAV image in memory, a 44-byte header followed by the samples, and then writes
 * it to disk in one go. Put appends the numeric fields and the samples alike.
 */
#include "Wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace SoundGen {
namespace {

// RIFF fields are little-endian whatever the machine.
void Put(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

bool WriteWav(const std::filesystem::path& file, const Signal& signal, std::string& error) {
  constexpr std::uint32_t CHANNELS = 1, BITS = 16, FMT_SIZE = 16, PCM = 1;
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(signal.size()) * CHANNELS * BITS / 8;
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  // Counts the bytes that follow this field: 1000 samples make 2000 data bytes and a value of
  // 2036.
  Put(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  Put(out, FMT_SIZE, 4);
  Put(out, PCM, 2);
  Put(out, CHANNELS, 2);
  Put(out, SAMPLE_RATE, 4);
  Put(out, SAMPLE_RATE * CHANNELS * BITS / 8, 4);
  Put(out, CHANNELS * BITS / 8, 2);
  Put(out, BITS, 2);
  out += "data";
  Put(out, dataBytes, 4);
  for (float s : signal) {
    // Clamping first holds a sample beyond full scale at 32767 or -32767 instead of letting it
    // wrap round.
    long q = std::lround(std::clamp(static_cast<double>(s), -1.0, 1.0) * 32767.0);
    Put(out, static_cast<std::uint32_t>(static_cast<std::int16_t>(q)) & 0xFFFF, 2);
  }

  std::ofstream stream(file, std::ios::binary | std::ios::trunc);
  // Flushing here brings a late write error, such as a full disk, into the return value.
  if (!stream.write(out.data(), static_cast<std::streamsize>(out.size())) || !stream.flush()) {
    error = "cannot write " + file.string();
    return false;
  }
  return true;
}

}  // namespace SoundGen
