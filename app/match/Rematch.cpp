/*
 * Drives the rematch button as a small state machine. Begin ties it to a match and opens it; from
 * then on the player's taps, the opponent's events and the offer timer move the state, and Show
 * redraws the panel from it. Offering and accepting are separate steps, and Start is reached in a
 * network match only from Offered or Accepted. The arrangement of the next match is kept apart
 * from the component: Arrange fills it, Hold and HoldLeaving add to it, and TakeNext empties it.
 */
#include "app/match/Rematch.h"

#include <utility>

#include "app/network/MatchEvents.h"
#include "app/ui/NameFit.h"
#include "engine/Log.h"

using Engine::Log;

namespace {

// Belongs to no Rematch object, so it is still there when the panel that agreed the rematch is
// gone.
std::optional<Rematch::Next> arranged;

// The lines that name the opponent: the button's label and the line above
// it. The words after the name take about half a font size per letter.
constexpr float LABEL_FONT = 24;
// The room for the whole label. Callers take off what their own words need: "Waiting for " has 12
// letters, about 6 font sizes, so the name gets 280 - 24 * 6 = 136.
constexpr float LABEL_WIDTH = 280;
constexpr float LINE_FONT = 21;
constexpr float LINE_WIDTH = 420;

}  // namespace

void Rematch::Arrange(Next next) { arranged = std::move(next); }

bool Rematch::Hold(int code, const Net::Value& payload) {
  if (!arranged) return false;
  arranged->held.emplace_back(code, payload);
  return true;
}

bool Rematch::HoldLeaving() {
  if (!arranged) return false;
  arranged->opponentLeft = true;
  return true;
}

std::optional<Rematch::Next> Rematch::TakeNext(const std::string& screen, const std::string& room) {
  // Emptied before the check, so a mismatched arrangement cannot be taken later or go on catching
  // events.
  std::optional<Next> next = std::exchange(arranged, std::nullopt);
  if (next && (next->screen != screen || next->room != room)) {
    Log::Warn("a rematch of {} in room {} is dropped: {} loaded in room {}", next->screen, next->room, screen, room);
    return std::nullopt;
  }
  return next;
}

// Keeps only a pointer to `served`, which must live as long as this panel reacts to taps and
// events.
void Rematch::Begin(Match& served, bool againstComputer, Hooks matchHooks) {
  match = &served;
  practice = againstComputer;
  hooks = std::move(matchHooks);
  state = State::Open;
  Show();
}

void Rematch::OnRematch() {
  if (!match) return;
  // Against the computer there is no handshake, and the local player moves first.
  if (state == State::Open && practice) Start(true);
  else if (state == State::Open) Offer();
  else if (state == State::Invited) Accept();
}

void Rematch::Offer() {
  // Checked before anything is sent, so a player who cannot pay never makes an offer. Without a
  // canPay hook the check passes.
  if (hooks.canPay && !hooks.canPay()) {
    if (InsufficientPanel) InsufficientPanel->SetActive(true);
    TurnOff("Out of coins", Refusal::OutOfCoins);
    return;
  }
  // The payload is seen from the offering side. If this device moved first, it sends false, and
  // Receive on the other device turns that into true for itself.
  nextMovesFirst = !match->MovesFirst();
  match->Send(MatchEvents::REMATCH_OFFER, nextMovesFirst);
  state = State::Offered;
  expiry = CallLater([this] { Expire(); }, OFFER_SECONDS);
  Show();
}

// The coins are checked again here, as the invitation did not depend on them. Accepted has no
// timer: the wait ends with the offering device's acceptance or decline, its leaving, or a lost
// connection.
void Rematch::Accept() {
  CancelCall(expiry);
  if (hooks.canPay && !hooks.canPay()) {
    if (InsufficientPanel) InsufficientPanel->SetActive(true);
    match->Send(MatchEvents::REMATCH_DECLINE, static_cast<std::int32_t>(Refusal::OutOfCoins));
    TurnOff("Out of coins", Refusal::OutOfCoins);
    return;
  }
  match->Send(MatchEvents::REMATCH_ACCEPT, true);
  state = State::Accepted;
  Show();
}

void Rematch::OnDecline() {
  if (state != State::Invited) return;
  CancelCall(expiry);
  match->Send(MatchEvents::REMATCH_DECLINE, static_cast<std::int32_t>(Refusal::Declined));
  TurnOff("Declined");
}

void Rematch::Expire() {
  if (state == State::Offered) {
    // The other device learns at once that a late acceptance would start
    // nothing.
    match->Send(MatchEvents::REMATCH_DECLINE, static_cast<std::int32_t>(Refusal::TooLate));
    TurnOff("No answer", Refusal::TooLate);
  } else if (state == State::Invited) {
    // The invited side sends nothing; the offering device runs a timer of its own.
    TurnOff("Offer expired", Refusal::TooLate);
  }
}

void Rematch::Start(bool movesFirst) {
  // Set before the hook runs, so that a leaving opponent or a lost connection no longer turns the
  // panel off.
  state = State::Starting;
  Show();
  if (hooks.start) hooks.start(movesFirst);
}

void Rematch::Receive(int code, const Net::Value& payload) {
  if (!match || practice) return;
  if (code == MatchEvents::REMATCH_OFFER) {
    std::optional<bool> offererFirst = MatchEvents::ReadBool(payload);
    if (!offererFirst) {
      Log::Warn("a rematch offer without who moves first is ignored");
      return;
    }
    if (state == State::Open) {
      nextMovesFirst = !*offererFirst;
      state = State::Invited;
      expiry = CallLater([this] { Expire(); }, OFFER_SECONDS);
      Show();
    } else if (state == State::Offered) {
      // Both offered: each takes the other's offer as the acceptance of its
      // own, and both proposed the same first mover.
      CancelCall(expiry);
      // The acceptance that crosses this one arrives in Starting, where it is ignored, so neither
      // side starts twice.
      match->Send(MatchEvents::REMATCH_ACCEPT, true);
      Start(nextMovesFirst);
    } else if (state == State::Off) {
      match->Send(MatchEvents::REMATCH_DECLINE, static_cast<std::int32_t>(refusal));
    }
  } else if (code == MatchEvents::REMATCH_ACCEPT) {
    if (state == State::Offered) {
      CancelCall(expiry);
      match->Send(MatchEvents::REMATCH_ACCEPT, true);
      Start(nextMovesFirst);
    } else if (state == State::Accepted) {
      Start(nextMovesFirst);
    }
  } else if (code == MatchEvents::REMATCH_DECLINE) {
    // A decline that comes in Open, Starting or Off has nothing to end.
    if (state != State::Offered && state != State::Invited && state != State::Accepted) return;
    CancelCall(expiry);
    std::optional<int> why = MatchEvents::ReadInt(payload);
    // An unreadable reason matches neither value and is shown as a plain decline.
    if (why == static_cast<int>(Refusal::OutOfCoins))
      TurnOff(Opponent(LABEL_FONT, LABEL_WIDTH - LABEL_FONT * 7) + " is out of coins");
    else if (why == static_cast<int>(Refusal::TooLate)) TurnOff("Offer expired", Refusal::TooLate);
    else TurnOff(Opponent(LABEL_FONT, LABEL_WIDTH - LABEL_FONT * 5) + " declined");
  }
}

void Rematch::OnOpponentLeft() {
  if (!match || practice || state == State::Starting) return;
  CancelCall(expiry);
  TurnOff(Opponent(LABEL_FONT, LABEL_WIDTH - LABEL_FONT * 3) + " left");
}

void Rematch::OnConnectionLost() {
  if (!match || practice || state == State::Starting) return;
  CancelCall(expiry);
  TurnOff("Connection lost");
}

// The text and the refusal are stored before Show, which reads offText.
void Rematch::TurnOff(const std::string& why, Refusal kept) {
  state = State::Off;
  offText = why;
  refusal = kept;
  Show();
}

std::string Rematch::Opponent(float fontSize, float room) const {
  std::string name = match ? match->OpponentName() : std::string();
  return Ui::FitName(name.empty() ? "Opponent" : name, fontSize, true, room);
}

// Writes every widget for every state, so the invitation line and the decline button vanish as
// soon as Invited ends.
void Rematch::Show() {
  std::string label;
  std::string line;
  switch (state) {
    case State::Open: label = practice ? "Play again" : "Rematch"; break;
    case State::Offered: label = "Waiting for " + Opponent(LABEL_FONT, LABEL_WIDTH - LABEL_FONT * 6); break;
    case State::Invited:
      label = "Accept";
      line = Opponent(LINE_FONT, LINE_WIDTH - LINE_FONT * 8) + " wants a rematch";
      break;
    case State::Accepted:
    case State::Starting: label = "Starting…"; break;
    case State::Off: label = offText; break;
  }
  if (RematchButton) RematchButton->interactable = state == State::Open || state == State::Invited;
  if (RematchLabel) RematchLabel->text = label;
  if (RematchText) RematchText->text = line;
  if (DeclineRematchButton) DeclineRematchButton->object().SetActive(state == State::Invited);
}
