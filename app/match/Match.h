#pragma once

#include <functional>
#include <string>
#include <vector>

#include "net/Value.h"

/// One match on this device, and the one owner of its state: whose turn it
/// is, whether it is over, the turn change, the one way it ends, and the
/// match events both ways. The match frame creates it with the screen and
/// hands it to the game's board builder; a game reaches the match through
/// it alone.
///
/// The opponent stands behind a Link: the network today. A computer
/// opponent or a replay of a recorded match can stand there instead, and
/// the game does not know which.
class Match {
 public:
  /// The other side of the match: takes this device's events and delivers
  /// the opponent's to Receive.
  class Link {
   public:
    virtual ~Link() = default;
    /// `toAll`: the event comes back to this device too (the die rolls).
    virtual void Send(int code, const Net::Value& payload, bool toAll) = 0;
  };

  /// Why a match ended, for the game-over panel. A game that ends the match
  /// by its own rules without naming how ends it as `Played`.
  enum class EndReason { Played, TimeUp, OpponentLeft, OpponentQuit, OpponentLostConnection, Line, FullBoard, Goal };

  /// What the match frame does for the match: the turn timer and the panel.
  struct Frame {
    /// Restarts the turn timer for the side whose turn it is.
    std::function<void()> restartTimer;
    /// Shows the game-over panel and pays the winner.
    std::function<void(bool isWinner, EndReason reason)> showGameOver;
    /// The shared events (chat, quit, the timer exchange, the rematch),
    /// codes below 10.
    std::function<void(int code, const Net::Value& payload)> receive;
  };

  /// A game's events (codes 10 and up, and the die rolls), one at a time, in
  /// the order they arrived.
  using Inbox = std::function<void(int code, const Net::Value& payload)>;

  /// An event of this match as the room kept it, from either side.
  struct Recorded {
    int code = 0;
    Net::Value payload;
    /// This device sent it (a die roll sent to every player included).
    bool mine = false;
  };

  Match();
  ~Match();
  Match(const Match&) = delete;
  Match& operator=(const Match&) = delete;

  /// The match being played, or null between matches.
  static Match* Current();

  /// Starts the match: nobody's turn, not over; the first move goes to this
  /// device when `movesFirst`.
  void Begin(Link* link, Frame frame, bool movesFirst);

  bool IsMyTurn() const { return myTurn; }
  bool IsOver() const { return over; }
  /// This device moved first (the room's master in a room's first match,
  /// the other side in each rematch): its side is red.
  bool MovesFirst() const { return movesFirst; }

  /// The local player's turn begins: the timer restarts for this side.
  void BeginMyTurn();
  /// The turn passes to the opponent: the timer restarts for that side.
  void PassTurn();
  /// Whose turn it is, with the timer left as it runs. Drop four switches
  /// sides when a drop lands, after its timer restarted at the click.
  void SetMyTurn(bool mine) { myTurn = mine; }
  /// Restarts the turn timer for the side whose turn it is.
  void RestartTimer();

  /// Ends the match on this device: the panel shows why and a winner is
  /// paid. Only the first ending counts; later ones change nothing.
  void End(bool isWinner, EndReason reason = EndReason::Played);
  /// Ends the match with no winner, no panel and no payout: the server
  /// that held it is gone. Only the first ending counts, as for End.
  void Void();
  /// Whether the match counts as over, with no panel and no payout: how a
  /// test puts a screen's match in the state that follows an ending.
  void SetOver(bool value) { over = value; }

  /// Sends a match event to the opponent (and back to this device when
  /// `toAll`); outside a match it reaches nobody.
  void Send(int code, const Net::Value& payload, bool toAll = false);
  /// Sends numbers as one text payload: {4, 1, 7} travels as "4-1-7".
  void SendNumbers(int code, const std::vector<int>& numbers);

  /// The opponent's name as they typed it, once the frame has set up the
  /// players.
  const std::string& OpponentName() const { return opponentName; }
  void SetOpponentName(const std::string& name) { opponentName = name; }

  /// The game's one inbox; a later call replaces it.
  void SetInbox(Inbox inbox) { this->inbox = std::move(inbox); }
  /// Where a game takes back one of this device's own events from the
  /// record: the move is made on the board as when it was played here.
  /// Nothing goes out meanwhile (Send sends nothing while replaying).
  void SetOwnMoves(Inbox own) { ownMoves = std::move(own); }

  /// Rebuilds the match from the room's record of it, at once, in order:
  /// the opponent's game events go to the inbox, this device's own to the
  /// own moves. The shared events (chat, the timer exchange, the rematch)
  /// are of the past and are skipped. While it runs, IsReplaying() holds,
  /// nothing is sent and no sound plays, so a game shows where the match
  /// stands without animating how it got there.
  void Replay(const std::vector<Recorded>& events);
  bool IsReplaying() const { return replaying; }

  /// What a game keeps with the place of a network match beyond the record,
  /// to be rebuilt after a restart as it was (bingo's card): set by the
  /// game when its board is made; set by the frame, before the board is
  /// built, for a match taken back. Empty: nothing.
  void SetKeptState(std::string state) { keptState = std::move(state); }
  const std::string& KeptState() const { return keptState; }
  /// An event from the link: the shared codes go to the frame, the game's
  /// (10 and up) to the game's inbox.
  void Receive(int code, const Net::Value& payload);

 private:
  Link* link = nullptr;
  Frame frame;
  Inbox inbox;
  Inbox ownMoves;
  std::string opponentName;
  std::string keptState;
  bool myTurn = false;
  bool over = false;
  bool ended = false;
  bool movesFirst = false;
  bool replaying = false;
};
