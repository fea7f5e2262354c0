#include "app/ui/Ui.h"
#include "app/menu/MainMenuManager.h"
#include "app/menu/MenuPanels.h"
#include "app/ui/LoadingRotation.h"
#include "engine/Application.h"

using namespace Engine;
using namespace Ui;

namespace {

ScreenObject* QuitPanel(Transform* canvas) {
  auto [panel, card] = Dialog(canvas, "QuitPanel", {460, 360}, "Leaving?");
  Picture(card, "Icon", {0, 64}, {96, 96}, {"icon_power"}, Palette::CORAL);
  Label(card, "Message", {0, -20}, {400, 60}, "Close Zentoro now? Your coins are saved.", 22, Palette::MUTED);
  TextButton(card, "QuitYesButton", {-105, -118}, {190, 64}, "Quit", Palette::CORAL, Color::White(), 24)
      ->onClick.AddListener([] { Application::Quit(); });
  TextButton(card, "QuitNoButton", {105, -118}, {190, 64}, "Stay", Palette::GOLD, Palette::INK, 24)
      ->onClick.AddListener(Hides(panel));
  return panel;
}

ScreenObject* InsufficientPanel(Transform* canvas) {
  auto [panel, card] = Dialog(canvas, "InsufficientPanel", {460, 400}, "Out of coins");
  Picture(card, "Coin", {0, 80}, {100, 100}, {"coin"});
  Label(card, "Message", {0, -20}, {400, 80},
        "A match costs 100 coins. Spin the reward wheel or watch a video to get more.", 21, Palette::MUTED);
  TextButton(card, "InsufficientOkButton", {0, -134}, {240, 64}, "OK", Palette::GOLD, Palette::INK, 26)
      ->onClick.AddListener(Hides(panel));
  return panel;
}

// Shown while the device has no network; it closes itself once the network
// is back, so it offers no button.
ScreenObject* NetworkPanel(Transform* canvas) {
  auto [panel, card] = Dialog(canvas, "NetworkPanel", {460, 360}, "No connection");
  Picture(card, "Icon", {0, 56}, {110, 110}, {"icon_wifi_off"}, Palette::CORAL);
  Label(card, "Message", {0, -50}, {400, 40}, "Check your internet connection.", 22, Color::White(), true);
  Label(card, "Waiting", {0, -96}, {400, 36}, "This closes by itself when you are back online.", 18,
        Palette::MUTED);
  return panel;
}

ScreenObject* LoadingPanel(Transform* canvas) {
  ScreenObject* panel = Node(canvas, "LoadingPanel", {0, 0}, {540, 960});
  Blocker(&panel->transform, "Shade", Color::Hex(0x0B0618, 0.8f));
  Picture(&panel->transform, "Spinner", {0, 40}, {110, 110}, {"spinner"})
      ->object()
      .Add<LoadingRotation>();
  Label(&panel->transform, "Message", {0, -60}, {440, 40}, "Finding an opponent…", 26, Color::White(), true);
  panel->SetActive(false);
  return panel;
}

}  // namespace

void BuildMenuDialogs(Transform* canvas, MainMenuManager* menu) {
  menu->QuitPanel = QuitPanel(canvas);
  menu->InsufficientPanel = InsufficientPanel(canvas);
  menu->NetworkPanel = NetworkPanel(canvas);
  menu->LoadingPanel = LoadingPanel(canvas);
}
