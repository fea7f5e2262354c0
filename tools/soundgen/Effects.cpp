#include "Effects.h"

namespace SoundGen {
namespace {

// Note numbers: 60 is middle C.
constexpr int C4 = 60, EB4 = 63, F4 = 65, G4 = 67;
constexpr int C5 = 72, D5 = 74, E5 = 76, F5 = 77, G5 = 79, A5 = 81, B5 = 83, C6 = 84;

// A soft struck bar: a strong fundamental, quiet overtones that fade first.
const std::vector<Partial> CHIME{{1, 1, 1}, {2, 0.22, 0.5}, {3, 0.07, 0.3}, {4.2, 0.03, 0.2}};
// A bright pluck: a full, saw-like set of partials, the top ones short-lived.
const std::vector<Partial> PLUCK{{1, 1, 1}, {2, 0.5, 0.7}, {3, 0.3, 0.5}, {4, 0.18, 0.4}, {5, 0.1, 0.3}};
// A muted horn: held, with the overtones of a soft reed.
const std::vector<Partial> HORN{{1, 1, 1}, {2, 0.45, 1}, {3, 0.3, 1}, {4, 0.16, 1}, {5, 0.08, 1}};
// A band-limited square: odd harmonics only, the harsh colour of a buzzer.
const std::vector<Partial> SQUARE{{1, 1, 1},       {3, 1 / 3.0, 1}, {5, 1 / 5.0, 1},
                                  {7, 1 / 7.0, 1}, {9, 1 / 9.0, 1}, {11, 1 / 11.0, 1}};

// Two bell notes a fourth apart, rising: an invitation rather than an alarm.
Signal MyTurn() {
  Signal mix;
  MixInto(mix, Render({.frequency = Pitch(G5), .seconds = 0.55, .attack = 0.003, .decay = 0.22,
                       .release = 0.08, .partials = CHIME}), 0.0);
  MixInto(mix, Render({.frequency = Pitch(C6), .seconds = 0.6, .attack = 0.003, .decay = 0.26,
                       .release = 0.1, .partials = CHIME}), 0.15);
  Normalize(mix, 0.6);
  return mix;
}

// A few milliseconds of a falling high blip over a tick of noise.
Signal Tap() {
  Signal mix = Render({.frequency = 1700, .endFrequency = 900, .seconds = 0.05, .attack = 0.0005,
                       .decay = 0.008, .release = 0.01, .partials = {{1, 1, 1}, {2.7, 0.3, 0.5}}});
  Signal tick = Noise(0.012, 7);
  BandPass(tick, 4000, 1.5);
  Shape(tick, 0.0003, 0.002, 0.004);
  MixInto(mix, tick, 0.0, 0.8);
  PadTo(mix, 0.1);
  Normalize(mix, 0.5);
  return mix;
}

// Up a major arpeggio, then the whole chord rings out with a gentle vibrato.
Signal Winner() {
  Signal mix;
  const int run[] = {C5, E5, G5, C6};
  for (int i = 0; i < 4; ++i)
    MixInto(mix, Render({.frequency = Pitch(run[i]), .seconds = 0.35, .attack = 0.003, .decay = 0.18,
                         .release = 0.05, .partials = PLUCK}), 0.09 * i);
  for (int note : {C5, E5, G5, C6})
    MixInto(mix, Render({.frequency = Pitch(note), .seconds = 1.1, .attack = 0.012, .decay = 0.55,
                         .release = 0.2, .vibratoHz = 5.5, .vibratoSemitones = 0.08, .partials = PLUCK}),
            0.40, 0.6);
  Normalize(mix, 0.7);
  return mix;
}

// Down through C minor on a muted horn; the last note sags and wavers.
Signal Loser() {
  Signal mix;
  const int phrase[] = {G4, F4, EB4};
  for (int i = 0; i < 3; ++i)
    MixInto(mix, Render({.frequency = Pitch(phrase[i]), .seconds = 0.27, .attack = 0.03, .release = 0.06,
                         .partials = HORN}), 0.3 * i);
  MixInto(mix, Render({.frequency = Pitch(C4), .endFrequency = Pitch(C4 - 1), .seconds = 0.8, .attack = 0.03,
                       .decay = 0.9, .release = 0.25, .vibratoHz = 4.5, .vibratoSemitones = 0.3,
                       .partials = HORN}), 0.9);
  LowPass(mix, 2200);
  Normalize(mix, 0.45);
  return mix;
}

// Three hard pulses of two squares a semitone apart, which beat against each other.
Signal TimeOver() {
  Signal mix;
  for (int i = 0; i < 3; ++i)
    for (double hz : {440.0, 466.16})
      MixInto(mix, Render({.frequency = hz, .seconds = 0.16, .attack = 0.003, .release = 0.012,
                           .partials = SQUARE}), 0.22 * i);
  LowPass(mix, 5000);
  Normalize(mix, 0.5);
  return mix;
}

// A quick upward sweep that dies at once, like a bubble bursting.
Signal ChatBubble() {
  Signal mix = Render({.frequency = 380, .endFrequency = 950, .seconds = 0.12, .attack = 0.002, .decay = 0.03,
                       .release = 0.03, .partials = {{1, 1, 1}, {2, 0.12, 0.5}}});
  PadTo(mix, 0.15);
  Normalize(mix, 0.55);
  return mix;
}

// A die rattling on a board: clicks of band-passed noise, further apart as it
// slows, over a low rumble, and a soft knock when it settles.
Signal DiceRoll() {
  Signal mix = Noise(0.8, 11);
  LowPass(mix, 500);
  LowPass(mix, 500);
  Shape(mix, 0.04, 0.35, 0.2);
  for (float& s : mix) s *= 0.8f;
  double at = 0.01, gap = 0.028;
  for (int i = 0; i < 14; ++i) {
    Signal click = Noise(0.02, 101 + i);
    BandPass(click, 1800 + (i * 733 % 2400), 2.5);
    Shape(click, 0.0005, 0.005, 0.005);
    MixInto(mix, click, at, 1.0 - 0.04 * i);
    at += gap;
    gap *= 1.1;
  }
  Signal knock = Render({.frequency = 190, .endFrequency = 140, .seconds = 0.12, .attack = 0.001,
                         .decay = 0.035, .release = 0.03, .partials = {{1, 1, 1}, {2.3, 0.3, 0.5}}});
  MixInto(mix, knock, at, 0.2);
  Normalize(mix, 0.65);
  return mix;
}

// A quick run up the major scale, the top note left to ring.
Signal Climb() {
  Signal mix;
  const int scale[] = {C5, D5, E5, F5, G5, A5, B5, C6};
  for (int i = 0; i < 8; ++i) {
    bool top = i == 7;
    MixInto(mix, Render({.frequency = Pitch(scale[i]), .seconds = top ? 0.4 : 0.18, .attack = 0.003,
                         .decay = top ? 0.2 : 0.08, .release = 0.04,
                         .partials = {{1, 1, 1}, {2, 0.25, 0.6}, {3, 0.11, 0.4}}}),
            0.065 * i);
  }
  Normalize(mix, 0.6);
  return mix;
}

// A slide-whistle glide down three octaves with a wobble.
Signal Fall() {
  Signal mix = Render({.frequency = 1100, .endFrequency = 140, .seconds = 0.85, .attack = 0.01, .decay = 1.2,
                       .release = 0.15, .vibratoHz = 9, .vibratoSemitones = 0.45,
                       .partials = {{1, 1, 1}, {2, 0.12, 1}}});
  Normalize(mix, 0.45);
  return mix;
}

}  // namespace

const std::vector<Effect>& Effects() {
  static const std::vector<Effect> effects{
      {"my_turn", MyTurn},     {"tap", Tap},           {"winner", Winner},
      {"loser", Loser},        {"time_over", TimeOver}, {"chat_bubble", ChatBubble},
      {"dice_roll", DiceRoll}, {"climb", Climb},       {"fall", Fall},
  };
  return effects;
}

}  // namespace SoundGen
