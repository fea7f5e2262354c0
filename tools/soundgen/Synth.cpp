/*
 * Turns notes and seeded noise into sample buffers, then shapes, filters, mixes and scales them.
 * Render and Noise return new signals, while Shape, the filters, MixInto, PadTo and Normalize
 * change the one they are given. No state is kept between calls, so a filter starts from silence
 * each time. Sums are not clipped here, so a mix can pass 1 until Normalize brings its peak down.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace SoundGen {
namespace {

constexpr double TWO_PI = 2 * std::numbers::pi;
// Partials above this are left out, so no tone folds back below the Nyquist limit.
constexpr double HIGHEST_PARTIAL_HZ = 18000;

// Rises as a half cosine: no corner at the start of a note.
double Attack(double t, double attack) {
  if (attack <= 0 || t >= attack) return 1;
  return 0.5 - 0.5 * std::cos(std::numbers::pi * t / attack);
}

double Release(double t, double length, double release) {
  // Mirrors Attack, counted back from the end: 0.01 s before the end of a 0.02 s release the level
  // is 0.5.
  double left = length - t;
  if (release <= 0 || left >= release) return 1;
  return left <= 0 ? 0 : 0.5 - 0.5 * std::cos(std::numbers::pi * left / release);
}

}  // namespace

int Frames(double seconds) { return static_cast<int>(std::lround(seconds * SAMPLE_RATE)); }

double Pitch(int midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0); }

Signal Render(const Note& note) {
  Signal out(Frames(note.seconds));
  double phase = 0;
  // The log of the ratio makes equal times cover equal intervals: a glide from 1100 to 140 Hz
  // passes about 392 Hz halfway, not 620.
  double glide = note.endFrequency > 0 ? std::log(note.endFrequency / note.frequency) : 0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / SAMPLE_RATE;
    double frequency = note.frequency * std::exp(glide * t / note.seconds);
    if (note.vibratoHz > 0)
      frequency *= std::pow(2.0, note.vibratoSemitones * std::sin(TWO_PI * note.vibratoHz * t) / 12.0);
    double level = Attack(t, note.attack) * Release(t, note.seconds, note.release);
    double sample = 0;
    for (const Partial& p : note.partials) {
      if (p.ratio * frequency > HIGHEST_PARTIAL_HZ) continue;
      double fall = note.decay > 0 ? std::exp(-std::max(0.0, t - note.attack) / (note.decay * p.decayScale)) : 1;
      sample += p.gain * fall * std::sin(p.ratio * phase);
    }
    out[i] = static_cast<float>(level * sample);
    // Phase is summed step by step because the frequency changes; frequency times t would give the
    // wrong pitch during a glide. It is not wrapped at a full turn, since a partial with a ratio
    // such as 4.2 would jump there.
    phase += TWO_PI * frequency / SAMPLE_RATE;
  }
  return out;
}

Signal Noise(double seconds, std::uint32_t seed) {
  Signal out(Frames(seconds));
  // xorshift never leaves state zero, so seed 0 is replaced and gives the same noise as seed 1.
  std::uint32_t state = seed ? seed : 1;
  for (float& s : out) {
    // xorshift32: small, fast and the same on every platform.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    s = static_cast<float>(state / 2147483648.0 - 1.0);
  }
  return out;
}

void Shape(Signal& signal, double attack, double decay, double release) {
  double length = static_cast<double>(signal.size()) / SAMPLE_RATE;
  for (size_t i = 0; i < signal.size(); ++i) {
    double t = static_cast<double>(i) / SAMPLE_RATE;
    double fall = decay > 0 ? std::exp(-std::max(0.0, t - attack) / decay) : 1;
    signal[i] *= static_cast<float>(Attack(t, attack) * fall * Release(t, length, release));
  }
}

void BandPass(Signal& signal, double centreHz, double q) {
  double w = TWO_PI * centreHz / SAMPLE_RATE;
  double alpha = std::sin(w) / (2 * q);
  double a0 = 1 + alpha;
  double b0 = alpha / a0, b2 = -alpha / a0;
  double a1 = -2 * std::cos(w) / a0, a2 = (1 - alpha) / a0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (float& s : signal) {
    double x = s;
    // There is no x1 term because its coefficient is zero in this filter; x1 is kept only to
    // become x2.
    double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    s = static_cast<float>(y);
  }
}

void LowPass(Signal& signal, double cutoffHz) {
  // The share of the gap to the input that is closed at each sample, about 0.069 for a 500 Hz
  // cutoff.
  double k = 1 - std::exp(-TWO_PI * cutoffHz / SAMPLE_RATE);
  double y = 0;
  for (float& s : signal) {
    y += k * (s - y);
    s = static_cast<float>(y);
  }
}

void MixInto(Signal& mix, const Signal& part, double atSeconds, double gain) {
  // The start must not be negative, as the cast to an unsigned size would wrap.
  size_t start = static_cast<size_t>(Frames(atSeconds));
  if (mix.size() < start + part.size()) mix.resize(start + part.size(), 0.0f);
  for (size_t i = 0; i < part.size(); ++i) mix[start + i] += static_cast<float>(gain * part[i]);
}

void PadTo(Signal& signal, double seconds) {
  size_t frames = static_cast<size_t>(Frames(seconds));
  if (signal.size() < frames) signal.resize(frames, 0.0f);
}

void Normalize(Signal& signal, double peak) {
  double current = Peak(signal);
  // Silence has no peak to scale by, and going on would divide by zero.
  if (current <= 0) return;
  for (float& s : signal) s = static_cast<float>(s * peak / current);
}

double Peak(const Signal& signal) {
  double peak = 0;
  for (float s : signal) peak = std::max(peak, static_cast<double>(std::fabs(s)));
  return peak;
}

double Rms(const Signal& signal) {
  if (signal.empty()) return 0;
  double sum = 0;
  for (float s : signal) sum += static_cast<double>(s) * s;
  return std::sqrt(sum / static_cast<double>(signal.size()));
}

}  // namespace SoundGen
