/*
 * Runs one match on its screen: turn timer, chat, time exchange, endings, payouts, rematch and the
 * place kept for a restart. BeginMatch comes first and settles whom the match is against and who
 * moves first; OnCreate then shows the players and starts the timer, and OnStartUp hands over what
 * arrived or was recorded before this screen stood. Network events enter through OnEvent and go to
 * Match, which returns the shared ones to OnSharedEvent. Match::End calls ShowPanel, which pays
 * the winner and shows the result, while VoidMatch ends a match without that path.
 */
#include "app/match/MultiplayerController.h"

#include <cmath>
#include <random>
#include <string>

#include "app/core/SideColors.h"
#include "app/match/ComputerLink.h"
#include "app/match/ConnectionWatch.h"
#include "app/match/KeptPlace.h"
#include "app/core/StringConstants.h"
#include "app/network/MatchEvents.h"
#include "app/network/Network.h"
#include "app/network/RoomPlayers.h"
#include "app/profile/User.h"
#include "app/services/Adsmanager.h"
#include "app/services/SoundManager.h"
#include "app/ui/NameFit.h"
#include "app/ui/Ui.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/Button.h"

using Engine::Color;
using Engine::Log;

namespace {

using SideColors::GREEN;
using SideColors::RED;
using SideColors::WHITE;
using SideColors::YELLOW;

Net::ServiceClient& Client() { return Network::Client(); }

void Paint(Engine::Image* image, Color color) {
  if (image) image->color = color;
}

void Fill(Engine::Image* image, float amount) {
  if (image) image->fillAmount = amount;
}

}  // namespace

bool MultiplayerController::IsMyTurn() { return Match::Current() && Match::Current()->IsMyTurn(); }

bool MultiplayerController::IsGameOver() { return Match::Current() && Match::Current()->IsOver(); }

void MultiplayerController::NetworkLink::Send(int code, const Net::Value& payload, bool toAll) {
  MatchEvents::SendToRoom(code, payload, toAll);
}

void MultiplayerController::OnCreate() {
  Instance = this;
  SetPlayers();
  InitChatPanel();
  CallRepeating([this] { CheckInternet(); }, 0.1f, 1.0f);
  if (GameoverRematch)
    GameoverRematch->Begin(match, IsPractice(),
                           {[] { return User::Coins() >= STAKE_COINS; },
                            [this](bool movesFirst) { StartRematch(movesFirst); }});
  if (Watch)
    Watch->Watch(match,
                 {[this](bool paused) {
                    // Only the ticking stops; `timer` keeps its value, so StartTimer goes on from
                    // where it stood.
                    if (paused) CancelCall(timerCall);
                    else StartTimer();
                  },
                  [this] {
                    match.End(true, Match::EndReason::OpponentLostConnection);
                    if (GameoverRematch) GameoverRematch->OnOpponentLeft();
                  },
                  [this] { AskForTime(); }, [this] { VoidMatch(); }},
                 opponent.name);
}

void MultiplayerController::OnStartUp() {
  // The game's board takes its events once every start-up call has run,
  // in the next frame, before the network hands over anything newer.
  if (!held.empty() || leftBeforeStart)
    CallLater([this] {
      for (auto& [code, payload] : std::exchange(held, {})) match.Receive(code, payload);
      // Comes after the held moves because the first ending counts: a winning move among them has
      // to be judged before the departure gives this device the win.
      if (std::exchange(leftBeforeStart, false)) OnPlayerLeft({});
    }, 0);
  // A match taken back after the app started anew stands where it stood,
  // and the timers agree with the other device's.
  if (!record.empty())
    CallLater([this] {
      match.Replay(std::exchange(record, {}));
      if (!match.IsOver()) AskForTime();
    }, 0);
  // Once every start-up call has run, so that a game's kept state is in.
  if (!practice) {
    CallLater([this] { KeepPlace(); }, 0);
    CallRepeating([this] { KeepPlace(); }, KeptPlace::REFRESH_SECONDS, KeptPlace::REFRESH_SECONDS);
  }
}

int MultiplayerController::LatestSeq() {
  std::optional<Net::RejoinInfo> place = Client().Rejoinable();
  return place ? place->LastSeq : 0;
}

// Saves nothing once the match is over, so a later refresh cannot bring back the file that
// ShowPanel or VoidMatch removed. A room that keeps no place for a dropped player has nothing
// worth saving either.
void MultiplayerController::KeepPlace() {
  const Net::RoomInfo* room = Client().CurrentRoom();
  std::optional<Net::RejoinInfo> place = Client().Rejoinable();
  // A server inside this app ends with it: there is no place to go back to.
  bool ownServer = Network::LastTarget().From == ServerTarget::Source::Own && Network::OwnPort() != 0;
  if (practice || match.IsOver() || !room || !place || room->PlayerTimeToLive <= 0 || ownServer) return;
  // The values follow the order in which KeptPlace declares its fields. Server, room and token are
  // all strings, so swapping them would still compile.
  KeptPlace{Network::LastTarget().Address(), room->Name, place->Token, since,
            Engine::Runtime::Get().ActiveScreen(), match.MovesFirst(), room->PlayerTimeToLive, KeptPlace::Now(),
            match.KeptState()}
      .Save();
}

void MultiplayerController::OnRoomRejoined(int) { KeepPlace(); }

void MultiplayerController::OnActivate() { Client().AddHandler(this); }

void MultiplayerController::OnDeactivate() { Client().RemoveHandler(this); }

// A newer frame may already have taken Instance, and then it stays.
void MultiplayerController::OnDestroyed() {
  if (Instance == this) Instance = nullptr;
}

// Takes what was arranged for this screen, in this order of weight: a practice match, a match
// taken back after a restart, a rematch, and else a fresh match in which the room's master moves
// first. `held`, `leftBeforeStart` and `record` are just stored here; OnStartUp delivers them once
// the board can receive.
void MultiplayerController::BeginMatch() {
  Match::Frame frame{[this] { ResetTimer(); },
                     [this](bool isWinner, Match::EndReason reason) { ShowPanel(isWinner, reason); },
                     [this](int code, const Net::Value& payload) { OnSharedEvent(code, payload); }};
  practice = ComputerMatch::Take();
  const Net::RoomInfo* room = Client().CurrentRoom();
  std::optional<Rematch::Next> next =
      Rematch::TakeNext(Engine::Runtime::Get().ActiveScreen(), room ? room->Name : std::string());
  if (!practice) {
    std::string screen = Engine::Runtime::Get().ActiveScreen();
    std::optional<KeptPlace::Resume> resume = KeptPlace::TakeResume(screen, room ? room->Name : std::string());
    bool first = resume ? resume->place.movesFirst : next ? next->movesFirst : Client().IsMaster();
    since = resume ? resume->place.since : next ? next->since : LatestSeq();
    if (resume) record = std::move(resume->record);
    if (next) {
      held = std::move(next->held);
      leftBeforeStart = next->opponentLeft;
      opponent = {next->opponentName, next->opponentAvatar};
    }
    match.Begin(&link, std::move(frame), first);
    // Match::Begin clears the kept state, so it is set afterwards; the board, built next, can then
    // read it.
    if (resume) match.SetKeptState(std::move(resume->place.state));
    return;
  }
  std::random_device entropy;
  std::uint64_t seed = (std::uint64_t{entropy()} << 32) | entropy();
  auto* computer = object().Add<ComputerLink>();
  match.Begin(computer, std::move(frame), practice->playerMovesFirst);
  // This local hides the member `opponent`, the seat that SetPlayers fills with the computer's
  // name and avatar.
  auto opponent = MakeComputerOpponent(practice->game, practice->difficulty, !practice->playerMovesFirst, seed);
  if (!opponent) Log::Error("{} has no computer opponent; the practice match waits for moves that never come",
                            ToString(practice->game));
  computer->Play(match, std::move(opponent), seed ^ 0x5A5A5A5A5A5A5A5Aull);
}

void MultiplayerController::Show(Engine::Text* name, Engine::Image* avatar, const Seat& seat) {
  // A typed name is shown as typed, markup and all, cut to its display.
  Ui::ShowName(name, seat.name);
  if (avatar && !seat.avatar.name.empty()) avatar->sprite = seat.avatar;
}

// `master` here tells who moves first, which in a rematch need not be the room's master; the
// room's own is asked for through IsMaster.
void MultiplayerController::SetPlayers() {
  // The colours follow the first mover: red and a running timer for them.
  bool master = match.MovesFirst();
  Paint(MyAvatarBG, master ? RED : YELLOW);
  Paint(OpponentAvatarBG, master ? YELLOW : RED);
  Paint(MyTimer, master ? GREEN : WHITE);
  Paint(OpponentTimer, master ? WHITE : GREEN);
  me = {User::Username(), Ui::AvatarAt(Avatars, User::AvatarID())};
  Show(MyPlayerName, MyAvatar, me);
  if (practice) {
    opponent = {ComputerMatch::NAME, Ui::AvatarAt(Avatars, ComputerMatch::AVATAR)};
    if (OpponentTag) OpponentTag->text = "Computer, " + ComputerMatch::Name(practice->difficulty);
  } else {
    // Only the master may close the room.
    if (Client().IsMaster()) {
      Client().SetRoomOpen(false);
      Client().SetRoomVisible(false);
    }
    // With nobody else in the room the loop does nothing, and `opponent` stays as BeginMatch took
    // it from the rematch.
    for (const Net::PlayerInfo* player : RoomPlayers::Others(Client().CurrentRoom(), Client().OwnPlayer()))
      opponent = {RoomPlayers::TypedName(player->Nickname), Ui::AvatarAt(Avatars, RoomPlayers::AvatarNumber(*player))};
  }
  // A rematch's opponent who left before this screen was built is no longer
  // in the room; the previous screen named them.
  if (!opponent.name.empty()) {
    if (OpponentAvatar) OpponentAvatar->object().SetActive(true);
    Show(OpponentPlayerName, OpponentAvatar, opponent);
    match.SetOpponentName(opponent.name);
  }
  StartTimer();
}

// Cancels first, so that one chain of ticks runs: two would take two seconds off `timer` for each
// one that passes. The first tick comes after 0.1 s, the rest a second apart.
void MultiplayerController::StartTimer() {
  CancelCall(timerCall);
  timerCall = CallRepeating([this] { UpdateTimer(); }, 0.1f, 1.0f);
}

// The index of a message in StringConstants::CHAT is what travels to the other device, so both
// need the same list in the same order.
void MultiplayerController::InitChatPanel() {
  for (int i = 0; i < static_cast<int>(StringConstants::CHAT.size()); ++i) {
    Engine::ScreenObject* item = Engine::CreateFrom(ChatPrefab, ChatItemParent);
    if (!item) continue;
    item->name = "Chat[" + std::to_string(i) + "]";
    if (auto* text = item->FindBelow<Engine::Text>(true)) text->text = StringConstants::CHAT[i];
    if (auto* button = item->Get<Engine::Button>())
      button->onClick.AddListener([this, i] { SendChat(i); });
  }
}

// Draws the bar, then takes a second off, and ends the match when the value falls below 0. From 15
// the ticks draw 15, 14 and so on down to 0, and the sixteenth makes it -1, about 15.1 s after
// StartTimer. The side whose turn it is loses; each device judges this by its own timer and sends
// nothing about it.
void MultiplayerController::UpdateTimer() {
  if (match.IsOver()) return;
  Engine::Image* bar = match.IsMyTurn() ? MyTimer : OpponentTimer;
  Fill(bar, timer / TURN_SECONDS);
  if (timer >= 15 && timer < 30) Paint(bar, YELLOW);
  if (timer < 15) Paint(bar, RED);
  timer -= 1;
  if (timer < 0) {
    match.End(!match.IsMyTurn(), Match::EndReason::TimeUp);
    if (SoundManager::Instance) SoundManager::Instance->PlayTimeOverSound();
  }
}

// Match calls this through restartTimer after it has set whose turn it is, since the full bar goes
// to that side.
void MultiplayerController::ResetTimer() {
  timer = TURN_SECONDS;
  Paint(MyTimer, GREEN);
  Paint(OpponentTimer, GREEN);
  Fill(MyTimer, match.IsMyTurn() ? 1.0f : 0.0f);
  Fill(OpponentTimer, match.IsMyTurn() ? 0.0f : 1.0f);
  StartTimer();
}

// Opens the exchange that brings both timers to the smaller value. If this device asks at 20, one
// at 17 keeps 17 and answers 17, while one at 22 drops to 20 and answers 20; the asker then takes
// the answer.
void MultiplayerController::AskForTime() { match.Send(MatchEvents::ASK_TIME, timer); }

void MultiplayerController::GiveTime(float time) { match.Send(MatchEvents::GIVE_TIME, time); }

void MultiplayerController::OnFocusChanged(bool hasFocus) {
  if (hasFocus && !match.IsOver()) AskForTime();
}

// After a rematch is agreed, Hold may keep an event for the next screen; what it does not keep
// still goes to this match.
void MultiplayerController::OnEvent(int code, const Net::Value& payload, int) {
  // A practice match hears only the computer.
  if (practice) return;
  // The opponent's first moves of a rematch can come in the frame that
  // agreed to it, before its screen is there.
  if (handedOver && Rematch::Hold(code, payload)) return;
  match.Receive(code, payload);
}

std::optional<float> MultiplayerController::ReadTurnTime(const Net::Value& payload) {
  auto t = MatchEvents::ReadFloat(payload);
  // A time outside a turn would freeze the timer or end the match at once.
  if (!t || !std::isfinite(*t) || *t < 0 || *t > TURN_SECONDS) return std::nullopt;
  return t;
}

// Gets the codes below FIRST_GAME_CODE from Match::Receive. A chat id or a time comes from the
// other device, so it is checked before use and a bad one is dropped without an answer. Unknown
// codes are ignored.
void MultiplayerController::OnSharedEvent(int code, const Net::Value& payload) {
  switch (code) {
    case MatchEvents::CHAT: {
      auto id = MatchEvents::ReadInt(payload);
      if (!id || *id < 0 || *id >= static_cast<int>(StringConstants::CHAT.size())) return;
      ShowChat(false, *id);
      break;
    }
    case MatchEvents::QUIT:
      if (match.IsOver()) return;
      Log::Info("Opponent Left");
      match.End(true, Match::EndReason::OpponentQuit);
      break;
    case MatchEvents::ASK_TIME: {
      auto t = ReadTurnTime(payload);
      if (!t) return;
      if (*t < timer) timer = *t;
      GiveTime(timer);
      break;
    }
    case MatchEvents::GIVE_TIME: {
      auto t = ReadTurnTime(payload);
      if (t) timer = *t;
      break;
    }
    case MatchEvents::REMATCH_OFFER:
    case MatchEvents::REMATCH_ACCEPT:
    case MatchEvents::REMATCH_DECLINE:
      if (GameoverRematch) GameoverRematch->Receive(code, payload);
      break;
    default:
      break;
  }
}

// Before the match is over a departure wins it for this device; afterwards it matters to the
// rematch alone. During a hand-over it is kept for the next screen, whose OnStartUp calls this
// method again.
void MultiplayerController::OnPlayerLeft(const Net::PlayerInfo& player) {
  // One who dropped keeps the place for a while: the watch counts it down.
  if (player.IsInactive && Watch && !match.IsOver()) return;
  if (practice || (handedOver && Rematch::HoldLeaving())) return;
  if (!match.IsOver()) {
    const Net::RoomInfo* room = Client().CurrentRoom();
    Log::Info("Player Left{}", room ? room->PlayerCount() : 0);
    match.End(true, Match::EndReason::OpponentLeft);
  }
  if (GameoverRematch) GameoverRematch->OnOpponentLeft();
}

// Does not end the match: voiding it is left to the callback given to the watch.
void MultiplayerController::OnDisconnected(Net::DisconnectCause, const std::string&) {
  Log::Info("player is disconnected");
  if (GameoverRematch) GameoverRematch->OnConnectionLost();
}

// Sent without `toAll`, so the message does not come back and this device shows its own bubble
// itself.
void MultiplayerController::SendChat(int id) {
  if (ChatPanel) ChatPanel->SetActive(false);
  match.Send(MatchEvents::CHAT, static_cast<std::int32_t>(id));
  ShowChat(true, id);
}

// `id` must be a valid index into CHAT: the buttons of InitChatPanel give one, and OnSharedEvent
// checks the other device's.
std::string MultiplayerController::GetText(int id) { return StringConstants::CHAT[id]; }

void MultiplayerController::ShowChat(bool isLocal, int id) {
  Engine::ScreenObject* bubble = isLocal ? MyChatBubble : OpponentChatBubble;
  if (bubble) {
    bubble->SetActive(true);
    if (auto* text = bubble->FindBelow<Engine::Text>(true)) text->text = GetText(id);
  }
  StartRoutine(HideChat());
  if (SoundManager::Instance) SoundManager::Instance->PlayChatSound();
}

Engine::Routine MultiplayerController::HideChat() {
  co_await Engine::WaitRealSeconds(2);
  if (MyChatBubble) MyChatBubble->SetActive(false);
  if (OpponentChatBubble) OpponentChatBubble->SetActive(false);
}

void MultiplayerController::CheckInternet() {
  // The computer needs no connection.
  if (NetworkPanel) NetworkPanel->SetActive(!practice && !Engine::Application::NetworkReachable());
}

// QUIT goes out first, because OnHome leaves the room and disconnects. The receiver goes by the
// code and does not read the text.
void MultiplayerController::OnQuitGame() {
  match.Send(MatchEvents::QUIT, std::string("IQuit"));
  OnHome();
}

// The kept place goes first, so that a restart does not bring the player back to a match they
// left, and the room is left before the connection closes.
void MultiplayerController::OnHome() {
  KeptPlace::Forget();
  if (!practice && Client().CurrentRoom()) Client().LeaveRoom(true);
  Engine::Runtime::Get().LoadScreen(StringConstants::SCENE_MENU);
  StopRoutines();
  CancelCall(timerCall);
  if (!practice) Client().Disconnect();
  if (Adsmanager::Instance) Adsmanager::Instance->ShowInterstitial();
}

void MultiplayerController::ShowGameOverPanel(bool isWinner, bool) { match.End(isWinner); }

// Match::Void calls nothing in the frame, so the file, the timer, the stake and the panel are
// dealt with here. It also marks the match over, which makes a second call return at the first
// line, so the stake comes back once.
void MultiplayerController::VoidMatch() {
  if (match.IsOver()) return;
  match.Void();
  KeptPlace::Forget();
  CancelCall(timerCall);
  // No one loses coins because a server died.
  User::AddCoins(STAKE_COINS);
  if (VoidMatchPanel) VoidMatchPanel->SetActive(true);
}

// Reloads the same screen, whose BeginMatch picks up what is arranged here. LatestSeq marks where
// this match's events stop, so that the record of the next one starts after them.
void MultiplayerController::StartRematch(bool movesFirst) {
  if (practice) {
    ComputerMatch::Start(practice->game, practice->difficulty);
    return;
  }
  const Net::RoomInfo* room = Client().CurrentRoom();
  std::string screen = Engine::Runtime::Get().ActiveScreen();
  Log::Info("rematch of {}: {} first", screen, movesFirst ? "this device" : "the opponent");
  // The stake of the next match, taken as the matchmaking takes it when
  // its screen loads.
  User::AddCoins(-STAKE_COINS);
  Rematch::Arrange({screen, room ? room->Name : std::string(), movesFirst, {}, false, opponent.name, opponent.avatar,
                    LatestSeq()});
  handedOver = true;
  Engine::Runtime::Get().LoadScreen(screen);
}

// The minus for a loser shows the stake already taken before the match; ShowPanel takes nothing
// more. A win on time reads "Time's up" over "+" and WIN_COINS, while `Played` keeps the plain
// "You won" or "You lost".
std::string MultiplayerController::ReasonText(bool isWinner, Match::EndReason reason, bool practice) {
  using Reason = Match::EndReason;
  std::string why = isWinner ? "You won" : "You lost";
  switch (reason) {
    case Reason::TimeUp: why = "Time's up"; break;
    case Reason::OpponentLeft: why = "Opponent left"; break;
    case Reason::OpponentQuit: why = "Opponent quit"; break;
    case Reason::OpponentLostConnection: why = "Opponent lost connection"; break;
    case Reason::Line: why = "Line complete"; break;
    case Reason::FullBoard: why = "Board full"; break;
    case Reason::Goal: why = "Goal reached"; break;
    case Reason::Played: break;
  }
  if (practice) return why + "\nPractice match";
  std::string coins = isWinner ? "+" + std::to_string(WIN_COINS) : "-" + std::to_string(STAKE_COINS);
  return why + "\n" + coins + " coins";
}

// Runs once for a match, as Match::End lets a single ending through, so the payout needs no guard
// of its own.
void MultiplayerController::ShowPanel(bool isWinner, Match::EndReason reason) {
  if (!practice) KeptPlace::Forget();
  CancelCall(timerCall);
  StopRoutines();
  // Filled in and paid at once, so leaving while the board is still in
  // sight loses nothing.
  if (GameoverReason) GameoverReason->text = ReasonText(isWinner, reason, IsPractice());
  Show(WinnerName, WinnerAvatar, isWinner ? me : opponent);
  Show(LoserName, LoserAvatar, isWinner ? opponent : me);
  if (GameoverTitle) GameoverTitle->sprite = isWinner ? WinnerSprite : LoserSprite;
  if (isWinner && !practice) User::AddCoins(WIN_COINS);
  // These endings are read off the board, so the panel waits BOARD_SECONDS and leaves the final
  // position in sight.
  bool boardDecided = reason == Match::EndReason::Line || reason == Match::EndReason::FullBoard;
  if (boardDecided) CallLater([this, isWinner] { RevealPanel(isWinner); }, BOARD_SECONDS);
  else RevealPanel(isWinner);
}

// Touches neither coins nor texts, so running it late changes nothing about the result.
void MultiplayerController::RevealPanel(bool isWinner) {
  if (GameoverPanel) GameoverPanel->SetActive(true);
  if (!SoundManager::Instance) return;
  if (isWinner) SoundManager::Instance->PlayWinnerSound();
  else SoundManager::Instance->PlayLoserSound();
}
