/*
 * Decides at start-up whether the player goes on to the menu or has to log in. A readable stored
 * record passes through FromJson into User::Load, and the menu follows after 3 seconds. A missing
 * or unreadable one leads to the login panel, where ChooseAvatar and OnSubmit gather a new
 * profile. The waits run as routines in real seconds, so the screen keeps drawing meanwhile.
 */
#include "app/splash/SplashManager.h"

#include <chrono>

#include "app/core/StringConstants.h"
#include "app/core/Utils.h"
#include "app/profile/User.h"
#include "app/profile/UserDetails.h"
#include "app/ui/Ui.h"
#include "engine/AtomicFile.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Runtime.h"

using Engine::Log;
using Engine::PreferenceStore;

void SplashManager::OnStartUp() {
  User::TellStoreProblems();
  if (!PreferenceStore::HasKey(StringConstants::PREFS_LOGIN)) {
    StartRoutine(ShowLoginPanel());
    return;
  }
  std::string text = PreferenceStore::GetString(StringConstants::PREFS_LOGIN);
  UserDetails details;
  std::string error;
  if (!FromJson(text, details, &error)) {
    // A broken record must not reach the menu as an empty profile: keep the
    // text for inspection and let the player log in again.
    Log::Error("stored profile cannot be read ({}); starting as a new player", error);
    Utils::ShowToastMessage("Your saved profile could not be read, so it was reset");
    // The copy is attempted before the key is deleted. With the key gone, a restart before the new
    // login goes to the login panel without meeting the same text again.
    KeepAside(text);
    PreferenceStore::DeleteKey(StringConstants::PREFS_LOGIN);
    StartRoutine(ShowLoginPanel());
    return;
  }
  User::Load(details);
  StartRoutine(LoadScene(3));
}

void SplashManager::KeepAside(const std::string& text) {
  // Without a profile folder there is nowhere to put the copy, so the text is dropped.
  if (PreferenceStore::Folder().empty()) return;
  // Milliseconds in the file name keep a later unreadable record from replacing an earlier copy.
  auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
  auto path = PreferenceStore::Folder() / ("Login.unreadable-" + std::to_string(stamp) + ".txt");
  std::string error;
  if (Engine::AtomicFile::Write(path, text, &error)) Log::Info("kept the unreadable profile as {}", path.string());
  else Log::Error("could not keep the unreadable profile: {}", error);
}

void SplashManager::ChooseAvatar(int index) {
  // An index outside Avatars leaves the earlier choice, picture and mark as they were.
  if (index < 0 || index >= static_cast<int>(Avatars.size())) return;
  avatarId = index;
  if (ProfilePicture) ProfilePicture->sprite = Avatars[index];
  Ui::MarkAvatar(AvatarMark, index);
}

void SplashManager::OnSubmit() {
  // A missing input field counts as an empty name and is refused below.
  std::string name = UsernameInput ? UsernameInput->text : std::string();
  if (name.empty()) {
    Utils::ShowToastMessage("Enter Username");
    return;
  }
  // Stored before the menu loads, so the menu finds the new profile with its 1000 starting coins.
  User::SaveUserData(name, avatarId, 1000);
  StartRoutine(LoadScene(0));
}

Engine::Routine SplashManager::LoadScene(float waitTime) {
  co_await Engine::WaitRealSeconds(waitTime);
  Engine::Runtime::Get().LoadScreen(StringConstants::SCENE_MENU);
}

Engine::Routine SplashManager::ShowLoginPanel() {
  co_await Engine::WaitRealSeconds(3);
  // Both panel pointers must be set by now; the screen's builder does that.
  LoginPanel->SetActive(true);
  SplashPanel->SetActive(false);
}
