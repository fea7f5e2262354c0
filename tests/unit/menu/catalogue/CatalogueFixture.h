#pragma once

// A scratch menu screen holding only the catalogue: the main panel with the
// carousel and game buttons, the details and how-to-play panels, on the
// manual clock.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/menu/CatalogueScreenData.h"
#include "app/menu/GameDetailsUI.h"
#include "app/menu/MainMenuManager.h"
#include "app/ui/Ui.h"
#include "engine/Application.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"

namespace CatalogueTests {

constexpr double FRAME = 1.0 / 16;  // exact in binary, so game time adds up exactly

class CatalogueScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Runtime::Reset();
    Engine::Log::TakeLines();
    Engine::Application::SetAssetFolder(ZENTORO_TEST_ASSETS);
  }
  void TearDown() override {
    Engine::Runtime::Reset();
    Engine::PreferenceStore::Close();
  }

  /// Builds and starts the screen; `catalogue` replaces the shipped text.
  void Load(std::optional<std::string> catalogue = std::nullopt) {
    Engine::Runtime::Get().RegisterScreen("Catalogue", [this, catalogue] {
      Engine::Transform* canvas = Ui::MakeScreenRoot();
      menu = canvas->object.Add<MainMenuManager>();
      Engine::ScreenObject* main = Ui::Node(canvas, "MainPanel", {0, 0}, {540, 960});
      menu->MainPanel = main;
      Ui::Picture(&main->transform, "Background", {0, 0}, {540, 960}, {"bg_menu"});
      Ui::Picture(&main->transform, "Logo", {0, 300}, {300, 114}, {"logo"});
      details = AddGameDetailsUI(canvas);
      if (catalogue) details->GamesJSON = *catalogue;
      BuildGameCatalogue(&main->transform, details);
      BuildGameDetailsPanel(canvas, menu, details);
      BuildHowToPlayPanel(canvas, menu, details);
    });
    Engine::Runtime::Get().LoadScreenNow("Catalogue");
  }

  static void Frames(int count) {
    for (int i = 0; i < count; ++i) Engine::Runtime::Get().Frame(FRAME);
  }

  /// A tap at the object's centre, through hit-testing.
  static void Tap(const std::string& name) {
    Engine::ScreenObject* object = Engine::Runtime::Get().Find(name);
    ASSERT_NE(object, nullptr) << name;
    Engine::Vec2 p = Engine::PlaceOnScreen(object->transform).rect.Center();
    Engine::Input::PointerMove(p);
    Engine::Input::PointerDown(p);
    Frames(1);
    Engine::Input::PointerUp(p);
    Frames(1);
  }

  static bool Shown(const Engine::ScreenObject* panel) { return panel && panel->IsActive(); }

  static bool Logged(const std::vector<std::string>& lines, const std::string& part) {
    for (const auto& line : lines)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

  MainMenuManager* menu = nullptr;
  GameDetailsUI* details = nullptr;
};

}  // namespace CatalogueTests
