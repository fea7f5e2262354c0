#pragma once

#include <cstdint>
#include <vector>

// Building blocks of the effects: notes with partials, pitch glides and
// envelopes, filtered noise, and mixing. Signals are mono floats in -1..1.
namespace SoundGen {

constexpr int SAMPLE_RATE = 44100;

using Signal = std::vector<float>;

int Frames(double seconds);

// One sine component of a note: its frequency as a multiple of the note's,
// its level, and how much faster than the fundamental it dies away (higher
// partials of struck and plucked sounds fade first).
struct Partial {
  double ratio = 1;
  double gain = 1;
  double decayScale = 1;
};

struct Note {
  double frequency = 440;
  // Frequency reached at the end, on an exponential glide; 0 keeps the pitch.
  double endFrequency = 0;
  double seconds = 0.5;
  double attack = 0.005;
  // Time constant of the fall after the attack; 0 holds the level.
  double decay = 0;
  // Fade to silence over the last seconds of the note, so it ends without a click.
  double release = 0.02;
  double vibratoHz = 0;
  double vibratoSemitones = 0;
  std::vector<Partial> partials{{1, 1, 1}};
};

Signal Render(const Note& note);

// White noise in -1..1 from a fixed seed, so every run writes the same files.
Signal Noise(double seconds, std::uint32_t seed);

// Shapes a signal with a short attack, an exponential fall and a final fade.
void Shape(Signal& signal, double attack, double decay, double release);

// Two-pole resonant band-pass (constant peak gain) around `centreHz`.
void BandPass(Signal& signal, double centreHz, double q);
void LowPass(Signal& signal, double cutoffHz);

// Adds `part` into `mix` from `atSeconds`, growing `mix` as needed.
void MixInto(Signal& mix, const Signal& part, double atSeconds, double gain = 1);

// Pads with silence up to `seconds`.
void PadTo(Signal& signal, double seconds);

// Scales so that the largest magnitude is `peak`.
void Normalize(Signal& signal, double peak);

double Peak(const Signal& signal);
double Rms(const Signal& signal);

// Equal-tempered frequency of a MIDI note number (69 is A4, 440 Hz).
double Pitch(int midiNote);

}  // namespace SoundGen
