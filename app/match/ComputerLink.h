#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "app/match/ComputerOpponent.h"
#include "app/match/Match.h"
#include "engine/Component.h"

/// The computer standing where the network stands: the match's link in a
/// practice match. It hands the local player's events to the game's
/// computer opponent, lets it think on the engine's thread pool, and
/// delivers the opponent's events to the match as the network would, one
/// frame after they were sent, its moves after a person's pause.
class ComputerLink : public Engine::Component, public Match::Link {
 public:
  /// A move appears no sooner than this many seconds after it fell due: a
  /// person's pause, and less when there was nothing to choose.
  static constexpr float SHORTEST_PAUSE = 0.8f;
  static constexpr float LONGEST_PAUSE = 1.5f;
  static constexpr float FORCED_PAUSE = 0.6f;
  /// Chat phrases get an answer about every other time, this long after.
  static constexpr double CHAT_ANSWER_CHANCE = 0.5;
  static constexpr float CHAT_ANSWER_SECONDS = 1.2f;

  /// The pause before a move, from a draw in [0, 1) (values outside are
  /// taken to the nearest end).
  static float PauseSeconds(bool forced, double draw);
  /// The phrase the computer answers phrase `heard` with, when `draw` (in
  /// [0, 1)) says it answers; nothing for a number that names no phrase.
  static std::optional<int> ChatAnswer(int heard, double draw);

  /// Plays the other side of `match`, which has begun with this link: the
  /// opponent's first move, if it moves first, falls due at once.
  void Play(Match& match, std::unique_ptr<ComputerOpponent> opponent, std::uint64_t seed);

  void Send(int code, const Net::Value& payload, bool toAll) override;

  /// A move is being chosen or waits out its pause.
  bool IsThinking() const { return thinking; }

 private:
  /// Queues events for the match; they arrive at the next frame, in order.
  void Post(ComputerOpponent::Events events);
  Engine::Routine Deliver();
  /// Starts choosing the opponent's move when one is due.
  void AskForMove();
  Engine::Routine Think(ComputerOpponent::Thinking plan);
  void HearChat(const Net::Value& payload);
  double Draw();

  Match* match = nullptr;
  std::unique_ptr<ComputerOpponent> opponent;
  std::vector<ComputerOpponent::Event> outbox;
  bool delivering = false;
  bool thinking = false;
  std::mt19937_64 random;
};
