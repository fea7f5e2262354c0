#pragma once

#include <functional>

#include "engine/Transform.h"

class MainMenuManager;
class UserProfileManager;
class SettingController;
class MultiplayerConnection;

// Builders of the menu screen's panels, each under the screen's canvas.

/// The profile bar at the top of the main panel (opens the profile).
void BuildProfileBar(Engine::Transform* parent, MainMenuManager* menu, UserProfileManager* profile);
/// The profile panel with the settings switches and log-out.
void BuildUserProfilePanel(Engine::Transform* canvas, MainMenuManager* menu, UserProfileManager* profile);
/// The profile editor.
void BuildEditProfilePanel(Engine::Transform* canvas, MainMenuManager* menu, UserProfileManager* profile);
/// The quit, insufficient-coins, network and loading panels; the
/// insufficient-coins panel's wheel button calls `openWheel`.
void BuildMenuDialogs(Engine::Transform* canvas, MainMenuManager* menu, const std::function<void()>& openWheel);

/// The menu's lobby panel with the matchmaking front; returns the front.
/// The player's own name and avatar on it are among `profile`'s displays.
MultiplayerConnection* BuildLobbyPanel(Engine::Transform* canvas, MainMenuManager* menu, UserProfileManager* profile);
