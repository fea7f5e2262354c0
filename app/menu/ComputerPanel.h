#pragma once

#include <array>
#include <string>

#include "app/core/ComputerMatch.h"
#include "app/core/Games.h"
#include "engine/Component.h"
#include "engine/ScreenObject.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"

/// The menu's choice of a practice match against the computer: the game
/// from the details panel, a difficulty (the last one picked, remembered),
/// and the start.
class ComputerPanel : public Engine::Component {
 public:
  /// The panel's object, shown by Open.
  Engine::ScreenObject* Panel = nullptr;
  Engine::Text* GameText = nullptr;
  Engine::Text* DifficultyNote = nullptr;
  /// The backings of DifficultyEasy, DifficultyNormal, DifficultyHard and
  /// their labels, painted to show the chosen one.
  std::array<Engine::Image*, 3> Faces{};
  std::array<Engine::Text*, 3> Labels{};

  /// Opens the panel for `game`, titled `title`, on the remembered difficulty.
  void Open(Games game, const std::string& title);
  /// Picks a difficulty and remembers it.
  void Choose(Difficulty difficulty);
  /// Starts the practice match.
  void Start();

  Difficulty Chosen() const { return chosen; }
  /// What the note says of a difficulty in `game`.
  static std::string Note(Games game, Difficulty difficulty);

 private:
  void Show();

  Games game = Games::Bingo;
  Difficulty chosen = Difficulty::Normal;
};

/// Builds the hidden "ComputerPanel" under the menu's canvas.
ComputerPanel* BuildComputerPanel(Engine::Transform* canvas);
