#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/match/Match.h"
#include "engine/Component.h"
#include "engine/ScreenObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "net/Value.h"

/// The rematch of the game-over panel. One device offers, the other accepts
/// or declines within OFFER_SECONDS, and the same game starts again on both
/// with the other player moving first. The device that offered decides:
/// when the acceptance arrives in time it starts and confirms with an
/// acceptance of its own, on which the other device starts, so both load
/// the next match or neither does. Offers that cross count as accepted on
/// both sides. In a practice match the button plays again at once.
class Rematch : public Engine::Component {
 public:
  static constexpr float OFFER_SECONDS = 30;

  /// Why an offer is off, as a decline carries it.
  enum class Refusal { Declined = 0, OutOfCoins = 1, TooLate = 2 };

  enum class State {
    /// The button offers.
    Open,
    /// This device offered and waits for the answer.
    Offered,
    /// The opponent offered; the button accepts.
    Invited,
    /// This device accepted and waits for the offering device to start.
    Accepted,
    /// The next match is on its way.
    Starting,
    /// No rematch from this panel; the button says why.
    Off,
  };

  /// What the match frame does for the rematch.
  struct Hooks {
    /// The local player can pay the stake of another match.
    std::function<bool()> canPay;
    /// Starts the next match, this device moving first when `movesFirst`.
    std::function<void(bool movesFirst)> start;
  };

  /// The next match as the rematch arranged it, for the screen that loads
  /// at the end of the frame: who moves first, the opponent, and what came
  /// in after the start, which belongs to that match.
  struct Next {
    std::string screen;
    std::string room;
    bool movesFirst = false;
    std::vector<std::pair<int, Net::Value>> held;
    /// The opponent left the room before the screen was there.
    bool opponentLeft = false;
    /// The opponent as the previous match showed them.
    std::string opponentName;
    Engine::Sprite opponentAvatar;
    /// The seq of the room's latest event when the rematch was agreed: the
    /// next match's events follow it.
    int since = 0;
  };
  static void Arrange(Next next);
  /// Keeps an event for the arranged match; false when none is arranged.
  static bool Hold(int code, const Net::Value& payload);
  /// Notes for the arranged match that the opponent left; false when none
  /// is arranged.
  static bool HoldLeaving();
  /// The arranged match, taken once, if it is for `screen` in `room`; an
  /// arrangement for another screen or room is dropped.
  static std::optional<Next> TakeNext(const std::string& screen, const std::string& room);

  Engine::Button* RematchButton = nullptr;
  Engine::Text* RematchLabel = nullptr;
  /// "Bob wants a rematch" while the opponent's offer waits.
  Engine::Text* RematchText = nullptr;
  Engine::Button* DeclineRematchButton = nullptr;
  /// The out-of-coins dialog of the match screen.
  Engine::ScreenObject* InsufficientPanel = nullptr;

  /// Serves `match`; `practice`: against the computer, which always accepts.
  void Begin(Match& match, bool practice, Hooks hooks);

  State Current() const { return state; }

  /// The button: offers, accepts, or plays again.
  void OnRematch();
  void OnDecline();
  /// A rematch event (codes REMATCH_OFFER to REMATCH_DECLINE) from the opponent.
  void Receive(int code, const Net::Value& payload);
  void OnOpponentLeft();
  void OnConnectionLost();

 private:
  void Offer();
  void Accept();
  void Start(bool movesFirst);
  void TurnOff(const std::string& why, Refusal refusal = Refusal::Declined);
  void Expire();
  void Show();
  /// The opponent's name at `fontSize`, cut to `room` reference pixels.
  std::string Opponent(float fontSize, float room) const;

  Match* match = nullptr;
  Hooks hooks;
  bool practice = false;
  State state = State::Open;
  /// Who moves first in the next match, as the offer settled it.
  bool nextMovesFirst = false;
  /// What a later offer hears while the rematch is off.
  Refusal refusal = Refusal::Declined;
  std::string offText;
  int expiry = 0;
};
