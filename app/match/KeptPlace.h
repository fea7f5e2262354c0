#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/match/Match.h"

/// The place this device holds in a network match, kept in the profile's
/// folder, so that an app started anew (it crashed, or the system ended it)
/// takes the place back while the room still keeps it. The file holds the
/// right to the place, so only its owner may read it; it is removed as
/// soon as the match ends on this device.
struct KeptPlace {
  static constexpr const char* FILE_NAME = "match-place.json";
  /// How often a match in progress writes its place again, so that the
  /// time it was last known alive is never older than this.
  static constexpr int REFRESH_SECONDS = 10;

  /// The server's address as a player writes it.
  std::string server;
  std::string room;
  /// The right to the place (Net::RejoinInfo::Token).
  std::string token;
  /// The seq of the room's latest event before this match began: the
  /// match's own events follow it.
  int since = 0;
  /// The game's screen.
  std::string screen;
  bool movesFirst = false;
  /// How long the room keeps a dropped player's place, in milliseconds.
  int keptMs = 0;
  /// When the match was last known to run on this device: milliseconds
  /// since the epoch, on the system's clock (the one time that survives
  /// the app).
  std::int64_t savedAt = 0;
  /// What the game keeps beyond the record (Match::KeptState).
  std::string state;

  /// Writes the place to the profile's folder; false, logged, if it cannot
  /// be written or no folder is open.
  bool Save() const;
  /// The room may still keep the place at `now`: the break came at most
  /// one refresh after the last save, and the place lapses the room's
  /// time-to-live after it.
  bool InTime(std::int64_t now) const;
  /// The kept place, when one was saved and the room may still keep it at
  /// `now`. A stale or unreadable file is removed.
  static std::optional<KeptPlace> Load(std::int64_t now);
  static void Forget();
  /// The system clock in milliseconds since the epoch.
  static std::int64_t Now();

  /// A match taken back: what the match frame of the screen that loads
  /// next needs to rebuild it.
  struct Resume;
  static void Arrange(Resume resume);
  /// The arranged match, taken once, if it is for `screen` in `room`; an
  /// arrangement for another is dropped.
  static std::optional<Resume> TakeResume(const std::string& screen, const std::string& room);
};

struct KeptPlace::Resume {
  KeptPlace place;
  /// The room's record of this match, oldest first.
  std::vector<Match::Recorded> record;
};
