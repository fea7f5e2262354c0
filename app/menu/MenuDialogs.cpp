/*
 * Builds the quit, out-of-coins, network and loading panels and stores them in the menu manager,
 * through which other code shows them. Each builder puts its content on a card and returns the
 * surrounding panel, which is the object to switch on and off. Buttons that merely close a dialog
 * use Hides, and the wheel's action is passed in, so this code needs to know nothing about the
 * wheel.
 */
#include <functional>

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

ScreenObject* InsufficientPanel(Transform* canvas, const std::function<void()>& openWheel) {
  auto [panel, card] = Dialog(canvas, "InsufficientPanel", {460, 480}, "Out of coins");
  Picture(card, "Coin", {0, 118}, {96, 96}, {"coin"});
  // The price is fixed text and has to be kept in step with the stake.
  Label(card, "Message", {0, 22}, {400, 76},
        "A match costs 100 coins. Spin the reward wheel or watch a video to get more.", 21, Palette::MUTED);
  // The button calls just `openWheel`; this panel stays open unless that function closes it.
  TextButton(card, "InsufficientWheelButton", {0, -76}, {280, 64}, "Spin the wheel", Palette::TEAL, Palette::INK, 24)
      ->onClick.AddListener(openWheel);
  TextButton(card, "InsufficientOkButton", {0, -160}, {240, 60}, "OK", Palette::GOLD, Palette::INK, 26)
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

// Also shown by MatchReturn while it takes back a match, so it is not tied to the search for an
// opponent.
ScreenObject* LoadingPanel(Transform* canvas) {
  ScreenObject* panel = Node(canvas, "LoadingPanel", {0, 0}, {540, 960});
  // Built on a plain node instead of Dialog, so it brings its own shade across the screen.
  Blocker(&panel->transform, "Shade", Color::Hex(0x0B0618, 0.8f));
  Picture(&panel->transform, "Spinner", {0, 40}, {110, 110}, {"spinner"})
      ->object()
      .Add<LoadingRotation>();
  Label(&panel->transform, "Message", {0, -60}, {440, 40}, "Finding an opponent…", 26, Color::White(), true);
  // Hidden here explicitly, so the menu does not start behind the shade.
  panel->SetActive(false);
  return panel;
}

}  // namespace

// Has to run before the menu's show methods are used, since those silently skip a panel that is
// still null.
void BuildMenuDialogs(Transform* canvas, MainMenuManager* menu, const std::function<void()>& openWheel) {
  menu->QuitPanel = QuitPanel(canvas);
  menu->InsufficientPanel = InsufficientPanel(canvas, openWheel);
  menu->NetworkPanel = NetworkPanel(canvas);
  menu->LoadingPanel = LoadingPanel(canvas);
}
