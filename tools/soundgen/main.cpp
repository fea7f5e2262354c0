// Writes the app's sound effects as WAV files and prints what each one
// measures. See docs/sounds.md.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "Effects.h"
#include "Wav.h"

namespace {

// Full scale, 1, is 0 dB and 0.5 is about -6 dB. Silence is handled apart and gives minus
// infinity.
double Decibels(double level) { return level > 0 ? 20 * std::log10(level) : -INFINITY; }

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
    std::fprintf(stderr, "usage: zentoro-soundgen [FOLDER]\n  writes the effects into FOLDER (default %s)\n",
                 ZENTORO_SOUND_DIR);
    return 2;
  }
  std::filesystem::path folder = argc == 2 ? argv[1] : ZENTORO_SOUND_DIR;
  std::error_code ec;
  // A folder that already exists leaves the error code clear, so running again into the same
  // folder works and replaces the files.
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "zentoro-soundgen: cannot create %s: %s\n", folder.c_str(), ec.message().c_str());
    return 1;
  }

  std::printf("%-16s %8s %10s %10s\n", "file", "seconds", "peak dBFS", "rms dBFS");
  for (const SoundGen::Effect& effect : SoundGen::Effects()) {
    SoundGen::Signal signal = effect.make();
    std::string error;
    std::filesystem::path file = folder / (effect.name + ".wav");
    // The first failed write ends the run with exit code 1; files written before it stay in the
    // folder.
    if (!SoundGen::WriteWav(file, signal, error)) {
      std::fprintf(stderr, "zentoro-soundgen: %s\n", error.c_str());
      return 1;
    }
    // The peak column reflects the level each effect was normalized to: 0.6 prints as -4.4.
    std::printf("%-16s %8.3f %10.1f %10.1f\n", file.filename().c_str(),
                static_cast<double>(signal.size()) / SoundGen::SAMPLE_RATE, Decibels(SoundGen::Peak(signal)),
                Decibels(SoundGen::Rms(signal)));
  }
  return 0;
}
