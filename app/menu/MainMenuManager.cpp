/*
 * Switches one panel per call through Show, which skips a panel that was never assigned. Opening a
 * panel does not close the others.
 */
#include "app/menu/MainMenuManager.h"

#include "app/menu/UserProfileManager.h"

namespace {
void Show(Engine::ScreenObject* panel, bool flag) {
  if (panel) panel->SetActive(flag);
}
}  // namespace

void MainMenuManager::OnHome() { Show(UserProfilePanel, false); }

void MainMenuManager::OpenUserProfile() { Show(UserProfilePanel, true); }

void MainMenuManager::OnEditProfile() {
  Show(EditProfilePanel, true);
  // Without a profile manager the panel still opens, but EditProfileUI is not run.
  if (UserProfileManager::Instance) UserProfileManager::Instance->EditProfileUI();
}

void MainMenuManager::ShowLoadingPanel(bool flag) { Show(LoadingPanel, flag); }

void MainMenuManager::OpenLobbyPanel() { Show(LobbyPanel, true); }

void MainMenuManager::OpenInsufficientDialogBox() { Show(InsufficientPanel, true); }

void MainMenuManager::ShowNetworkPanel(bool flag) { Show(NetworkPanel, flag); }
