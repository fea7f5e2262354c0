#pragma once

#include "LatencyHistogram.h"
#include "Scenario.h"

namespace NetLoad {

/// Clients that connect, join the lobby and get into a two-player room the
/// way the app does: a random join on the game type with two players, else
/// a room of their own that the next one joins. Once two are in, the master
/// closes the room and both leave, making way for the next clients.
struct PairingResult {
  int Clients = 0;
  /// Random joins that made a room full.
  int Pairings = 0;
  /// Clients still alone in their room when nobody was left to come.
  int Waiting = 0;
  int Failed = 0;
  /// Creates refused because the drawn room name was taken.
  int NameClashes = 0;
  /// From the first connect to the last pairing.
  double Seconds = 0;
  /// Per client, from its connect to being in a full room.
  LatencyHistogram TimeToRoom;
  Busy Usage;

  double PairingsPerSecond() const { return Seconds > 0 ? Pairings / Seconds : 0; }
};

PairingResult RunPairing(const Scenario& scenario);
void Report(const PairingResult& result);

}  // namespace NetLoad
