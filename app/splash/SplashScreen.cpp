/*
 * Builds the splash screen: a splash panel with the loading bar, a hidden login panel, the sounds
 * and the advertising front. RegisterSplashScreen hands BuildSplashScreen to the runtime under the
 * screen's name. The two panel builders store the objects they create in the SplashManager, which
 * later switches the panels and reads the input. The manager must therefore exist before the
 * panels, and the tap sounds come after them.
 */
#include "app/splash/SplashScreen.h"

#include "app/core/StringConstants.h"
#include "app/services/Adsmanager.h"
#include "app/services/SoundSetup.h"
#include "app/splash/LoadingController.h"
#include "app/splash/SplashManager.h"
#include "app/ui/LoadingRotation.h"
#include "app/profile/User.h"
#include "app/ui/Ui.h"
#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"

using namespace Engine;
using namespace Ui;

namespace {

void BuildSplashPanel(Transform* canvas, SplashManager* manager) {
  ScreenObject* panel = Node(canvas, "SplashPanel", {0, 0}, {540, 960});
  manager->SplashPanel = panel;
  Transform* p = &panel->transform;
  Picture(p, "Background", {0, 0}, {540, 960}, {"bg_splash"});
  Picture(p, "Logo", {0, 140}, {440, 168}, {"logo"});
  Label(p, "Tagline", {0, 20}, {460, 44}, "Six games. Two players. One hub.", 24, Palette::MUTED);

  ScreenObject* bar = Node(p, "LoadingBar", {0, -300}, {400, 32});
  Picture(&bar->transform, "Frame", {0, 0}, {400, 32}, {"loading_bar_frame"});
  Image* fill = Picture(&bar->transform, "Fill", {0, 0}, {400, 32}, {"loading_bar_fill"});
  fill->fillMethod = Image::FillMethod::Horizontal;
  fill->fillAmount = 0;
  // The controller's defaults, 1 second of delay and 2 of filling, match the 3 seconds
  // SplashManager waits before it leaves the splash.
  bar->Add<LoadingController>()->LoadingImage = fill;
  Label(p, "LoadingText", {0, -348}, {400, 36}, "Loading…", 22, Palette::MUTED);

  Picture(p, "Spinner", {0, -410}, {48, 48}, {"spinner"})->object().Add<LoadingRotation>();
}

void BuildLoginPanel(Transform* canvas, SplashManager* manager) {
  ScreenObject* panel = Node(canvas, "LoginPanel", {0, 0}, {540, 960});
  manager->LoginPanel = panel;
  Transform* p = &panel->transform;
  Picture(p, "Background", {0, 0}, {540, 960}, {"bg_splash"});
  Picture(p, "Logo", {0, 382}, {270, 104}, {"logo"});

  // The card keeps its name field and button above the band where toasts
  // show (y -264 and below), so the "Enter Username" toast hides neither.
  Transform* card = &Panel(p, "Card", {0, 19}, {492, 598}, Palette::CARD, 32)->transform();
  Label(card, "Title", {0, 267}, {440, 46}, "Create your player", 32, Color::White(), true);
  Label(card, "Subtitle", {0, 235}, {440, 28}, "Pick a face and a name your rivals will see", 19,
        Palette::MUTED);

  Panel(card, "ProfileRing", {0, 153}, {120, 120}, Palette::GOLD, 60);
  // Sprite 0 matches the manager's initial avatarId of 0, so a player who submits without choosing
  // gets the picture shown here.
  manager->ProfilePicture = Picture(card, "ProfilePicture", {0, 153}, {108, 108}, AvatarSprites()[0]);

  Label(card, "AvatarsTitle", {0, 75}, {440, 30}, "Choose your avatar", 22, Color::White(), true);
  manager->AvatarMark = AvatarChoice(card, "Avatar", 19, 80, [manager](int i) { manager->ChooseAvatar(i); });
  // The limit is 61 bytes, not characters: thirty letters of two bytes each in UTF-8 already take
  // 60.
  manager->UsernameInput = NameInput(card, {0, -169}, User::NAME_BYTES);
  // The button's centre is at 19 - 245 = -226 on the panel and its lower edge at -226 - 33 = -259,
  // just above the toast band at -264.
  TextButton(card, "SubmitButton", {0, -245}, {320, 66}, "Let's Play", Palette::GOLD, Palette::INK, 30)
      ->onClick.AddListener([manager] { manager->OnSubmit(); });
  // Stays hidden until ShowLoginPanel turns it on, which happens only for a player without a
  // readable profile.
  panel->SetActive(false);
}

void BuildSplashScreen() {
  Transform* canvas = MakeScreenRoot(Palette::NIGHT);
  // The manager sits on the canvas rather than on a panel, so it stays active while it switches
  // the panels.
  auto* manager = canvas->object.Add<SplashManager>();
  manager->Avatars = AvatarSprites();
  BuildSplashPanel(canvas, manager);
  BuildLoginPanel(canvas, manager);
  AddSoundManager(canvas);
  // Has to follow both panel builders, because only buttons that already exist get the listener;
  // it reaches the submit button although the login panel is inactive.
  AddTapSounds(canvas);
  // Created without a parent, unlike the sound manager, because it keeps itself across screens
  // while the canvas belongs to this one.
  Runtime::Get().CreateObject("Adsmanager")->Add<Adsmanager>();
}

}  // namespace

void RegisterSplashScreen() { Runtime::Get().RegisterScreen(StringConstants::SCENE_SPLASH, BuildSplashScreen); }
