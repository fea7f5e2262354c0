/*
 * Assembles the menu screen under one canvas root and registers the builder under the menu's
 * screen name. The build attaches the menu and profile components first, then hands their pointers
 * to the panel builders, so that buttons can open panels and the details component can reach
 * matchmaking. Several steps use what earlier ones returned or set, so the order of the calls
 * matters.
 */
#include "app/menu/MenuScreen.h"

#include "app/core/StringConstants.h"
#include "app/menu/CatalogueScreenData.h"
#include "app/menu/ComputerPanel.h"
#include "app/menu/FriendPanel.h"
#include "app/menu/GameDetailsUI.h"
#include "app/menu/MainMenuManager.h"
#include "app/menu/MatchReturn.h"
#include "app/menu/MenuPanels.h"
#include "app/menu/MultiplayerConnection.h"
#include "app/menu/UserProfileManager.h"
#include "app/menu/WheelPanel.h"
#include "app/services/SoundSetup.h"
#include "app/ui/Ui.h"
#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"

using namespace Engine;
using namespace Ui;

namespace {

// Returns the bottom bar's wheel button, which opens the wheel panel built later.
Button* BuildMainPanel(Transform* canvas, MainMenuManager* menu, UserProfileManager* profile, GameDetailsUI* details) {
  ScreenObject* main = Node(canvas, "MainPanel", {0, 0}, {540, 960});
  menu->MainPanel = main;
  Transform* p = &main->transform;
  Picture(p, "Background", {0, 0}, {540, 960}, {"bg_menu"});
  BuildProfileBar(p, menu, profile);
  Picture(p, "Logo", {0, 300}, {300, 114}, {"logo"});
  BuildGameCatalogue(p, details);
  // The local game has no match, no stake and no catalogue entry: a door of its own.
  TextButton(p, "LocalGameButton", {0, -346}, {340, 50}, "Two players, one device", Palette::SKY, Palette::INK, 22)
      ->onClick.AddListener([] { Engine::Runtime::Get().LoadScreen(StringConstants::SCENE_BLOCK_MOVE); });

  Transform* bottom = &Panel(p, "BottomBar", {0, -424}, {508, 92}, Palette::CARD, 46)->transform();
  IconButton(bottom, "ProfileButton", {-180, 0}, 68, {"icon_profile"}, Palette::SKY)
      ->onClick.AddListener([menu] { menu->OpenUserProfile(); });
  // QuitPanel is read when the button is clicked, not while the bar is built, so a later build
  // step may still set it.
  IconButton(bottom, "QuitButton", {180, 0}, 68, {"icon_power"}, Palette::CORAL)
      ->onClick.AddListener([menu] { menu->QuitPanel->SetActive(true); });
  Button* wheel = TextButton(bottom, "WheelButton", {0, 0}, {210, 64}, "Free coins", Palette::GOLD, Palette::INK, 24);
  Picture(&wheel->transform(), "Gift", {-78, 0}, {40, 40}, {"icon_gift"}, Palette::INK);
  // The gift is 40 wide and centred at -78, so it covers -98 to -58 of the button; moving the
  // label 20 to the right makes room for it.
  wheel->transform().Find("Label")->localPosition = {20, 0, 0};
  return wheel;
}

void BuildMenuScreen() {
  Transform* canvas = MakeScreenRoot(Palette::NIGHT);
  auto* menu = canvas->object.Add<MainMenuManager>();
  auto* profile = canvas->object.Add<UserProfileManager>();
  profile->Avatars = AvatarSprites();

  GameDetailsUI* details = AddGameDetailsUI(canvas);
  Button* wheelButton = BuildMainPanel(canvas, menu, profile, details);
  BuildGameDetailsPanel(canvas, menu, details);
  BuildHowToPlayPanel(canvas, menu, details);
  ScreenObject* wheel = BuildWheelPanel(canvas);
  MultiplayerConnection* connection = BuildLobbyPanel(canvas, menu, profile);
  // The details component had to exist before the main panel, but its connection comes out of the
  // lobby builder, so these links are filled in afterwards. The friend panel takes the connection
  // too and has to follow the lobby.
  details->Connection = connection;
  details->Computer = BuildComputerPanel(canvas);
  details->Friend = BuildFriendPanel(canvas, connection);
  BuildUserProfilePanel(canvas, menu, profile);
  BuildEditProfilePanel(canvas, menu, profile);
  // Shared by the wheel button and the menu dialogs. The pointers are captured by value because
  // the handler outlives this function's locals.
  auto openWheel = [wheel, menu] {
    menu->InsufficientPanel->SetActive(false);
    wheel->SetActive(true);
  };
  // LoadingPanel is dereferenced during the build, just below, so it must be set by the time this
  // call returns.
  BuildMenuDialogs(canvas, menu, openWheel);
  // A search that cannot get anywhere must not hold the player.
  TextButton(&menu->LoadingPanel->transform, "CancelSearchButton", {0, -160}, {220, 64}, "Cancel",
             Palette::CORAL, Color::White(), 24)
      ->onClick.AddListener([connection] { connection->LeaveFromLobby(); });
  wheelButton->onClick.AddListener(openWheel);
  AddSoundManager(canvas);
  AddTapSounds(canvas);
  canvas->object.Add<MatchReturn>();
}

}  // namespace

void RegisterMenuScreen() { Runtime::Get().RegisterScreen(StringConstants::SCENE_MENU, BuildMenuScreen); }
