#include "app/match/ComputerLink.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>

#include "app/core/StringConstants.h"
#include "app/network/MatchEvents.h"
#include "engine/Log.h"
#include "engine/ThreadPool.h"

namespace {

// For each chat phrase, in the order of StringConstants::CHAT, the one the
// computer answers with.
constexpr std::array<int, 20> ANSWERS = {
    1,   // "Hello!" -> "Good luck"
    2,   // "Good luck" -> "Thank you"
    0,   // "Thank you" -> "Hello!"
    15,  // "Wow!!!" -> "Pro move"
    9,   // "Hurry Up!" -> "Wait"
    12,  // "Oh No!" -> "Nice try"
    13,  // "Bad Move" -> "Try again"
    2,   // "Good Move" -> "Thank you"
    8,   // "Bye bye" -> "Bye bye"
    19,  // "Wait" -> "Snack time"
    5,   // "Epic fail" -> "Oh No!"
    18,  // "Noob alert" -> "Boss fight"
    2,   // "Nice try" -> "Thank you"
    18,  // "Try again" -> "Boss fight"
    13,  // "Game over" -> "Try again"
    2,   // "Pro move" -> "Thank you"
    12,  // "Epic loss" -> "Nice try"
    3,   // "GG, noob" -> "Wow!!!"
    1,   // "Boss fight" -> "Good luck"
    9,   // "Snack time" -> "Wait"
};
static_assert(ANSWERS.size() == StringConstants::CHAT.size());

// The pieces of one choice still running; shared with the pool's workers,
// so that a link destroyed meanwhile leaves them nothing dangling.
struct Pieces {
  explicit Pieces(size_t count) : left(static_cast<int>(count)) {}
  std::atomic<int> left;
  Engine::DoneSignal done;
};

}  // namespace

float ComputerLink::PauseSeconds(bool forced, double draw) {
  if (forced) return FORCED_PAUSE;
  double unit = std::clamp(draw, 0.0, 1.0);
  return static_cast<float>(SHORTEST_PAUSE + (LONGEST_PAUSE - SHORTEST_PAUSE) * unit);
}

std::optional<int> ComputerLink::ChatAnswer(int heard, double draw) {
  if (heard < 0 || heard >= static_cast<int>(ANSWERS.size()) || draw >= CHAT_ANSWER_CHANCE) return std::nullopt;
  return ANSWERS[static_cast<size_t>(heard)];
}

void ComputerLink::Play(Match& playing, std::unique_ptr<ComputerOpponent> computer, std::uint64_t seed) {
  match = &playing;
  opponent = std::move(computer);
  random.seed(seed);
  AskForMove();
}

double ComputerLink::Draw() { return std::uniform_real_distribution<double>(0, 1)(random); }

void ComputerLink::Send(int code, const Net::Value& payload, bool toAll) {
  if (!opponent) return;
  // What is sent to all comes back to this device, a frame later, as the
  // network brings it.
  if (toAll) Post({{code, payload, false}});
  if (code == MatchEvents::CHAT) HearChat(payload);
  if (code >= MatchEvents::FIRST_GAME_CODE) Post(opponent->Hear(code, payload));
  AskForMove();
}

void ComputerLink::HearChat(const Net::Value& payload) {
  std::optional<int> heard = MatchEvents::ReadInt(payload);
  std::optional<int> answer = heard ? ChatAnswer(*heard, Draw()) : std::nullopt;
  if (!answer) return;
  CallLater(
      [this, id = *answer] {
        if (match && !match->IsOver()) match->Receive(MatchEvents::CHAT, static_cast<std::int32_t>(id));
      },
      CHAT_ANSWER_SECONDS);
}

void ComputerLink::Post(ComputerOpponent::Events events) {
  for (ComputerOpponent::Event& event : events) outbox.push_back(std::move(event));
  if (outbox.empty() || delivering) return;
  delivering = true;
  StartRoutine(Deliver());
}

Engine::Routine ComputerLink::Deliver() {
  while (!outbox.empty()) {
    co_await Engine::NextFrame();
    // What the match answers while these arrive goes out with the next frame.
    std::vector<ComputerOpponent::Event> arriving = std::move(outbox);
    outbox.clear();
    for (const ComputerOpponent::Event& event : arriving)
      if (match) match->Receive(event.code, event.payload);
  }
  delivering = false;
}

void ComputerLink::AskForMove() {
  if (!opponent || !match || thinking || match->IsOver()) return;
  std::optional<ComputerOpponent::Thinking> due = opponent->MoveDue();
  if (!due) return;
  thinking = true;
  StartRoutine(Think(std::move(*due)));
}

Engine::Routine ComputerLink::Think(ComputerOpponent::Thinking plan) {
  auto pieces = std::make_shared<Pieces>(plan.work.size());
  if (plan.work.empty()) pieces->done.Set();
  for (std::function<void()>& work : plan.work)
    Engine::ThreadPool::Shared().Queue([pieces, work = std::move(work)] {
      try {
        work();
      } catch (const std::exception& e) {
        Engine::Log::Error("the computer's thinking failed and counts what it has: {}", e.what());
      }
      if (pieces->left.fetch_sub(1) == 1) pieces->done.Set();
    });
  co_await Engine::WaitGameSeconds(PauseSeconds(plan.forced, Draw()));
  while (!pieces->done.IsSet()) co_await Engine::NextFrame();
  thinking = false;
  if (!match || match->IsOver()) co_return;
  Post(opponent->Play(plan.choice ? plan.choice() : 0));
  AskForMove();
}
