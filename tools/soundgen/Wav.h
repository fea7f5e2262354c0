#pragma once

#include <filesystem>
#include <string>

#include "Synth.h"

namespace SoundGen {

// Writes 16-bit mono PCM at SAMPLE_RATE. Returns false, with the reason in
// `error`, if the file cannot be written.
bool WriteWav(const std::filesystem::path& file, const Signal& signal, std::string& error);

}  // namespace SoundGen
