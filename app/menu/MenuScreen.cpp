#include "app/menu/MenuScreen.h"

#include "app/helper/Ui.h"
#include "app/helper/Utils.h"
#include "app/menu/MainMenuManager.h"
#include "app/menu/UserProfileManager.h"
#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"

using namespace Engine;
using namespace Ui;

namespace {

void BuildHeader(Transform* parent, UserProfileManager* profile) {
  Transform* bar = &Panel(parent, "ProfileBar", {0, 420}, {508, 96}, Palette::CARD, 48)->transform();
  Panel(bar, "AvatarRing", {-206, 0}, {84, 84}, Palette::GOLD, 42)->raycastTarget = false;
  profile->UserAvatars.push_back(Picture(bar, "UserAvatar", {-206, 0}, {76, 76}, AvatarSprites()[0]));
  Text* name = Label(bar, "Username", {-40, 12}, {230, 36}, "", 26, Color::White(), true, Text::Align::MiddleLeft);
  profile->Usernames.push_back(name);
  Label(bar, "Greeting", {-40, -20}, {230, 26}, "Ready to play?", 18, Palette::MUTED, false,
        Text::Align::MiddleLeft);

  Transform* pill = &Panel(bar, "CoinPill", {164, 0}, {150, 52}, Color::Hex(0x140B2B, 0.8f), 26)->transform();
  Picture(pill, "CoinIcon", {-50, 0}, {40, 40}, {"coin"});
  profile->Coins.push_back(Label(pill, "Coins", {18, 0}, {90, 40}, "", 26, Palette::GOLD, true));
}

void BuildMenuScreen() {
  Transform* canvas = MakeScreenRoot(Palette::NIGHT);
  auto* menu = canvas->gameObject.AddComponent<MainMenuManager>();
  auto* profile = canvas->gameObject.AddComponent<UserProfileManager>();
  profile->Avatars = AvatarSprites();

  GameObject* main = Node(canvas, "MainPanel", {0, 0}, {540, 960});
  menu->MainPanel = main;
  Picture(&main->transform, "Background", {0, 0}, {540, 960}, {"bg_menu"});
  BuildHeader(&main->transform, profile);
  Picture(&main->transform, "Logo", {0, 150}, {360, 137}, {"logo"});
  Label(&main->transform, "Welcome", {0, 20}, {460, 40}, "Welcome to Zentoro", 28, Color::White(), true);
}

}  // namespace

void RegisterMenuScreen() { Runtime::Get().RegisterScene(StringConstants::SCENE_MENU, BuildMenuScreen); }
