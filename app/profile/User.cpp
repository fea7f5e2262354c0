/*
 * Keeps the player's profile in memory and writes the whole record to the preference store after a
 * change. Load only replaces the copy in memory, since its data has just come from the store. The
 * other changing operations edit `current` and then call Store, which serialises it with ToJson.
 */
#include "app/profile/User.h"

#include <cstdint>
#include <limits>

#include "app/core/StringConstants.h"
#include "app/core/Utils.h"
#include "engine/PreferenceStore.h"

void User::Load(const UserDetails& details) { current = details; }

void User::SaveUserData(const std::string& name, int avatar, int coins) {
  current = {name, avatar, coins};
  Store();
}

void User::UpdateUserData(const std::string& name, int avatar) {
  current.username = name;
  current.avatarId = avatar;
  Store();
}

void User::AddCoins(int delta) {
  // Added in 64 bits because overflow of a signed int is undefined: 2147483647 coins plus 10 gives
  // 2147483657 here, which the limits below bring back to 2147483647.
  std::int64_t sum = static_cast<std::int64_t>(current.coins) + delta;
  constexpr std::int64_t LOW = std::numeric_limits<int>::min();
  constexpr std::int64_t HIGH = std::numeric_limits<int>::max();
  current.coins = static_cast<int>(sum < LOW ? LOW : sum > HIGH ? HIGH : sum);
  Store();
}

void User::TellStoreProblems() {
  using Problem = Engine::PreferenceStore::Problem;
  Engine::PreferenceStore::SetProblemHandler([](const Problem& problem) {
    Utils::ShowToastMessage(problem.kind == Problem::Kind::NotSaved
                                ? "Your profile could not be saved: " + problem.reason
                                : "Your saved profile was reset: " + problem.reason);
  });
}

void User::Store() { Engine::PreferenceStore::SetString(StringConstants::PREFS_LOGIN, ToJson(current)); }
