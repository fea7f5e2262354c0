/*
 * Holds the menu's panels behind one shared instance, so other code can reach them without being
 * handed the component. Instance is null before creation and after destruction, so callers check
 * it first.
 */
#pragma once

#include "engine/Component.h"
#include "engine/ScreenObject.h"

/// Opens and closes the panels of the menu screen.
class MainMenuManager : public Engine::Component {
 public:
  static inline MainMenuManager* Instance = nullptr;

  // These start null and are filled in by the code that builds the panels.
  Engine::ScreenObject* MainPanel = nullptr;
  Engine::ScreenObject* GameDetailsPanel = nullptr;
  Engine::ScreenObject* HowToPlayPanel = nullptr;
  Engine::ScreenObject* LobbyPanel = nullptr;
  Engine::ScreenObject* UserProfilePanel = nullptr;
  Engine::ScreenObject* EditProfilePanel = nullptr;
  Engine::ScreenObject* QuitPanel = nullptr;
  Engine::ScreenObject* InsufficientPanel = nullptr;
  Engine::ScreenObject* NetworkPanel = nullptr;
  Engine::ScreenObject* LoadingPanel = nullptr;

  void OnHome();
  void OpenUserProfile();
  void OnEditProfile();
  void ShowLoadingPanel(bool flag);
  void OpenLobbyPanel();
  void OpenInsufficientDialogBox();
  void ShowNetworkPanel(bool flag);

 protected:
  void OnCreate() override { Instance = this; }
  void OnDestroyed() override {
    // If a newer manager has already registered itself, destroying the older one must not clear
    // it.
    if (Instance == this) Instance = nullptr;
  }
};
