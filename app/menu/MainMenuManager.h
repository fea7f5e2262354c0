#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"

/// Opens and closes the panels of the menu screen.
class MainMenuManager : public Engine::Component {
 public:
  static inline MainMenuManager* Instance = nullptr;

  Engine::GameObject* MainPanel = nullptr;
  Engine::GameObject* GameDetailsPanel = nullptr;
  Engine::GameObject* HowToPlayPanel = nullptr;
  Engine::GameObject* LobbyPanel = nullptr;
  Engine::GameObject* UserProfilePanel = nullptr;
  Engine::GameObject* EditProfilePanel = nullptr;
  Engine::GameObject* QuitPanel = nullptr;
  Engine::GameObject* InsufficientPanel = nullptr;
  Engine::GameObject* NetworkPanel = nullptr;
  Engine::GameObject* LoadingPanel = nullptr;

  void OnHome();
  void OpenUserProfile();
  void OnEditProfile();
  void ShowLoadingPanel(bool flag);
  void OpenLobbyPanel();
  void OpenInsufficientDialogBox();
  void ShowNetworkPanel(bool flag);

 protected:
  void Awake() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
};
