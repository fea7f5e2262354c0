#include "app/match/Match.h"

#include <utility>

#include "app/network/MatchEvents.h"
#include "app/services/SoundManager.h"

namespace {

Match* current = nullptr;

}  // namespace

Match::Match() { current = this; }

Match::~Match() {
  if (current == this) current = nullptr;
}

Match* Match::Current() { return current; }

void Match::Begin(Link* matchLink, Frame matchFrame, bool first) {
  link = matchLink;
  frame = std::move(matchFrame);
  myTurn = first;
  movesFirst = first;
  over = false;
  ended = false;
  keptState.clear();
}

void Match::BeginMyTurn() {
  myTurn = true;
  RestartTimer();
}

void Match::PassTurn() {
  myTurn = false;
  RestartTimer();
}

void Match::RestartTimer() {
  if (frame.restartTimer) frame.restartTimer();
}

void Match::End(bool isWinner, EndReason reason) {
  // A match ends once: a later ending (an end event after a time-out, a walk
  // that finishes after a quit) neither changes the panel nor pays again.
  if (ended) return;
  ended = true;
  over = true;
  if (frame.showGameOver) frame.showGameOver(isWinner, reason);
}

void Match::Void() {
  if (ended) return;
  ended = true;
  over = true;
}

void Match::Send(int code, const Net::Value& payload, bool toAll) {
  // A replayed move went out when it was first made.
  if (link && !replaying) link->Send(code, payload, toAll);
}

void Match::SendNumbers(int code, const std::vector<int>& numbers) { Send(code, MatchEvents::Join(numbers)); }

void Match::Receive(int code, const Net::Value& payload) {
  if (code < MatchEvents::FIRST_GAME_CODE) {
    if (frame.receive) frame.receive(code, payload);
  } else if (inbox) {
    inbox(code, payload);
  }
}

void Match::Replay(const std::vector<Recorded>& events) {
  replaying = true;
  bool quiet = std::exchange(SoundManager::Quiet, true);
  for (const Recorded& event : events) {
    if (event.code < MatchEvents::FIRST_GAME_CODE) continue;
    const Inbox& to = event.mine ? ownMoves : inbox;
    if (to) to(event.code, event.payload);
  }
  SoundManager::Quiet = quiet;
  replaying = false;
}
