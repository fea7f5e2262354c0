#pragma once

#include "engine/ScreenObject.h"
#include "engine/Transform.h"

class GameDetailsUI;
class MainMenuManager;

// The games catalogue's part of the menu screen. Build the details and
// how-to-play panels after the main panel and before the menu's popups, so
// that they cover the main panel and the popups cover them.

/// An object "GameDetailsUI" under `canvas` holding the catalogue: its text
/// read from assets/games.json and the pictures of the five games.
GameDetailsUI* AddGameDetailsUI(Engine::Transform* canvas);

/// On the main panel, below the logo: the carousel of the five games, paging
/// by itself, each page opening its game's details, and a row of the five
/// game buttons.
void BuildGameCatalogue(Engine::Transform* mainPanel, GameDetailsUI* details);

/// The full-screen details panel of the selected game, hidden; sets
/// `menu->GameDetailsPanel` and returns it.
Engine::ScreenObject* BuildGameDetailsPanel(Engine::Transform* canvas, MainMenuManager* menu, GameDetailsUI* details);

/// The full-screen how-to-play panel, hidden; sets `menu->HowToPlayPanel`
/// and returns it.
Engine::ScreenObject* BuildHowToPlayPanel(Engine::Transform* canvas, MainMenuManager* menu, GameDetailsUI* details);
