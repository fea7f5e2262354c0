#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/core/ComputerMatch.h"
#include "app/match/Match.h"
#include "app/match/Rematch.h"
#include "engine/Component.h"
#include "engine/ScreenObject.h"
#include "engine/Template.h"
#include "engine/ui/Graphic.h"
#include "net/client/ServiceHandler.h"

class ConnectionWatch;

/// The match frame of every game screen: both players, who moves first, the
/// turn timer, chat, quitting, the network check, the game-over panel and
/// the way back to the menu. It owns the screen's Match and stands between
/// it and the network, or, in a practice match, the computer.
class MultiplayerController : public Engine::Component, public Net::ServiceHandler {
 public:
  /// Whether the local player may move in the current match; false outside
  /// a match. The match owns the state; these only read it.
  static bool IsMyTurn();
  static bool IsGameOver();
  static inline MultiplayerController* Instance = nullptr;

  static constexpr float TURN_SECONDS = 59;
  static constexpr int WIN_COINS = 100;
  /// What a match costs the loser: the stake taken when it began.
  static constexpr int STAKE_COINS = 100;
  /// Game seconds a board that decided the match (a line, a full board)
  /// stays in sight before the game-over panel covers it.
  static constexpr float BOARD_SECONDS = 1.5f;

  Engine::Text* MyPlayerName = nullptr;
  Engine::Image* MyAvatarBG = nullptr;
  Engine::Image* MyAvatar = nullptr;
  Engine::Image* MyTimer = nullptr;
  Engine::ScreenObject* MyChatBubble = nullptr;
  Engine::Text* OpponentPlayerName = nullptr;
  /// The line under the opponent's name: "Opponent", or the computer's
  /// difficulty.
  Engine::Text* OpponentTag = nullptr;
  Engine::Image* OpponentAvatarBG = nullptr;
  Engine::Image* OpponentAvatar = nullptr;
  Engine::Image* OpponentTimer = nullptr;
  Engine::ScreenObject* OpponentChatBubble = nullptr;
  Engine::ScreenObject* ChatPanel = nullptr;
  Engine::Template ChatPrefab;
  Engine::Transform* ChatItemParent = nullptr;
  Engine::ScreenObject* GameoverPanel = nullptr;
  Engine::Sprite WinnerSprite;
  Engine::Sprite LoserSprite;
  Engine::Image* GameoverTitle = nullptr;
  Engine::Image* WinnerAvatar = nullptr;
  Engine::Text* WinnerName = nullptr;
  Engine::Image* LoserAvatar = nullptr;
  Engine::Text* LoserName = nullptr;
  /// Why the match ended and what it cost, on the panel.
  Engine::Text* GameoverReason = nullptr;
  /// The panel's rematch: offer, answer, or play the computer again.
  Rematch* GameoverRematch = nullptr;
  Engine::ScreenObject* NetworkPanel = nullptr;
  /// "Connection to the game server lost — your stake is returned".
  Engine::ScreenObject* VoidMatchPanel = nullptr;
  /// What a network match shows while a connection is gone; null in a
  /// practice match.
  ConnectionWatch* Watch = nullptr;
  std::vector<Engine::Sprite> Avatars;

  /// The match of this screen, for the game's board builder.
  Match& CurrentMatch() { return match; }
  /// Starts the screen's match: against the computer when the menu
  /// arranged a practice match; else the first mover the rematch settled,
  /// and the room's master in a room's first match. The screen data calls
  /// it before the game's board is built.
  void BeginMatch();
  /// The match is a practice match against the computer: no server, no
  /// stake, no payout.
  bool IsPractice() const { return practice.has_value(); }

  void ResetTimer();
  /// Ends the match through the match's one ending; `isDraw` changes nothing.
  void ShowGameOverPanel(bool isWinner, bool isDraw);
  void OnQuitGame();
  void OnHome();
  void CheckInternet();

  /// The panel's reason line: why the match ended, then the coins it
  /// brought or cost, or "Practice match" when it was one.
  static std::string ReasonText(bool isWinner, Match::EndReason reason, bool practice = false);

  /// Seconds left in the running turn.
  float RemainingTime() const { return timer; }

  // Reports of the multiplayer service.
  void OnEvent(int code, const Net::Value& payload, int sender) override;
  void OnPlayerLeft(const Net::PlayerInfo& player) override;
  void OnDisconnected(Net::DisconnectCause cause, const std::string& message) override;
  void OnRoomRejoined(int replayed) override;

  /// Ends a match whose server is gone: no winner, the stake back.
  void VoidMatch();

 protected:
  void OnCreate() override;
  void OnActivate() override;
  void OnStartUp() override;
  void OnDeactivate() override;
  void OnDestroyed() override;
  void OnFocusChanged(bool hasFocus) override;

 private:
  /// The network as the match's other side.
  class NetworkLink : public Match::Link {
   public:
    void Send(int code, const Net::Value& payload, bool toAll) override;
  };

  /// A player as the frame shows them: the name as typed and the avatar.
  struct Seat {
    std::string name;
    Engine::Sprite avatar;
  };

  /// Chat, quit and the timer exchange, through the match.
  void OnSharedEvent(int code, const Net::Value& payload);
  /// A turn time from the timer exchange, or nothing outside 0 to 59 s.
  static std::optional<float> ReadTurnTime(const Net::Value& payload);
  void SetPlayers();
  static void Show(Engine::Text* name, Engine::Image* avatar, const Seat& seat);
  void ShowPanel(bool isWinner, Match::EndReason reason);
  void RevealPanel(bool isWinner);
  void InitChatPanel();
  void SendChat(int id);
  void ShowChat(bool isLocal, int id);
  static std::string GetText(int id);
  Engine::Routine HideChat();
  void UpdateTimer();
  void StartTimer();
  void AskForTime();
  void GiveTime(float time);
  /// The rematch agreed: the same game again, on a new screen, each side
  /// paying its stake; a practice match plays again at once.
  void StartRematch(bool movesFirst);
  /// The seq of the room's latest event this device has seen.
  static int LatestSeq();
  /// Writes where this match can be taken back after a restart.
  void KeepPlace();

  Match match;
  NetworkLink link;
  std::optional<ComputerMatch> practice;
  Seat me;
  Seat opponent;
  float timer = TURN_SECONDS;
  int timerCall = 0;
  /// The next match is arranged: events from here on belong to it.
  bool handedOver = false;
  /// Events that came for this match before its screen was built, and
  /// whether the opponent left the room meanwhile.
  std::vector<std::pair<int, Net::Value>> held;
  bool leftBeforeStart = false;
  /// The room's latest event before this match began.
  int since = 0;
  /// The record of a match taken back, replayed once the board is built.
  std::vector<Match::Recorded> record;
};
