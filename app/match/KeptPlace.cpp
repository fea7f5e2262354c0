/*
 * Keeps what is needed to take a place in a room back after a restart, as one JSON file in the
 * preference folder. Save writes it, Load reads it and deletes it when it is unreadable or lapsed,
 * and Forget removes it. A place taken back then travels in memory: Arrange stores the Resume and
 * TakeResume hands it to the screen that loads.
 */
#include "app/match/KeptPlace.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/AtomicFile.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"

using Engine::Log;

namespace {

std::optional<KeptPlace::Resume> arranged;

std::optional<std::filesystem::path> PlaceFile() {
  const std::filesystem::path& folder = Engine::PreferenceStore::Folder();
  // Without a preference folder there is no file: Save returns false, Load finds nothing and
  // Forget does nothing.
  if (folder.empty()) return std::nullopt;
  return folder / KeptPlace::FILE_NAME;
}

}  // namespace

bool KeptPlace::Save() const {
  auto file = PlaceFile();
  if (!file) return false;
  nlohmann::json json{{"server", server},         {"room", room},     {"token", token},
                      {"since", since},           {"screen", screen}, {"movesFirst", movesFirst},
                      {"keptMs", keptMs},         {"savedAt", savedAt},     {"state", state}};
  std::string error;
  if (!Engine::AtomicFile::WriteOwnerOnly(*file, json.dump(), &error)) {
    Log::Warn("the place in room {} is not kept for a restart: {}", room, error);
    return false;
  }
  return true;
}

std::optional<KeptPlace> KeptPlace::Load(std::int64_t now) {
  auto file = PlaceFile();
  if (!file) return std::nullopt;
  std::optional<std::string> text = Engine::AtomicFile::Read(*file);
  if (!text) return std::nullopt;
  KeptPlace place;
  try {
    nlohmann::json json = nlohmann::json::parse(*text);
    // at() throws for a missing member and get() for one of the wrong type, so a partly filled
    // place never leaves this function. Only "state" may be missing and is then empty.
    place.server = json.at("server").get<std::string>();
    place.room = json.at("room").get<std::string>();
    place.token = json.at("token").get<std::string>();
    place.since = json.at("since").get<int>();
    place.screen = json.at("screen").get<std::string>();
    place.movesFirst = json.at("movesFirst").get<bool>();
    place.keptMs = json.at("keptMs").get<int>();
    place.savedAt = json.at("savedAt").get<std::int64_t>();
    place.state = json.value("state", "");
  } catch (const nlohmann::json::exception& e) {
    Log::Warn("the kept place of a match cannot be read ({}); it is dropped", e.what());
    Forget();
    return std::nullopt;
  }
  // The file holds well-formed values here, but they can still be useless: no room, no token, a
  // negative since or a time that has run out.
  if (place.room.empty() || place.token.empty() || place.since < 0 || !place.InTime(now)) {
    Log::Info("the kept place in room {} has lapsed; it is dropped", place.room);
    Forget();
    return std::nullopt;
  }
  return place;
}

bool KeptPlace::InTime(std::int64_t now) const {
  // All in milliseconds. The end is excluded, and a clock set back to before savedAt makes the
  // place lapse too. REFRESH_SECONDS is added to the kept time, so a place outlasts keptMs by that
  // much.
  return now >= savedAt && now < savedAt + REFRESH_SECONDS * 1000 + keptMs;
}

void KeptPlace::Forget() {
  if (auto file = PlaceFile()) {
    // With the error code, remove reports a failure there instead of throwing; a file that is
    // already gone is no error.
    std::error_code ignored;
    std::filesystem::remove(*file, ignored);
  }
}

std::int64_t KeptPlace::Now() {
  using namespace std::chrono;
  // Wall-clock time, because savedAt has to mean the same after the process has restarted.
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void KeptPlace::Arrange(Resume resume) { arranged = std::move(resume); }

std::optional<KeptPlace::Resume> KeptPlace::TakeResume(const std::string& screen, const std::string& room) {
  // Emptied before the check, so a resume for another screen or room is dropped and cannot turn up
  // at a later load.
  std::optional<Resume> resume = std::exchange(arranged, std::nullopt);
  if (resume && (resume->place.screen != screen || resume->place.room != room)) {
    Log::Warn("the match taken back in room {} is dropped: {} loaded in room {}", resume->place.room, screen, room);
    return std::nullopt;
  }
  return resume;
}
