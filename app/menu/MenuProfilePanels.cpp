/*
 * Builds the profile bar, the profile panel and the profile editor, and connects their widgets to
 * the controllers behind them. Name, avatar and coin displays are appended to lists in the profile
 * manager, so one update can reach the bar, the panel and the lobby alike, while the editor's
 * widgets are single fields. The settings and server controllers are created here on the canvas.
 * Listeners hold plain pointers to the controllers and panels, so those must live as long as the
 * buttons do.
 */
#include "app/profile/User.h"
#include "app/ui/Ui.h"
#include "app/menu/MainMenuManager.h"
#include "app/menu/MenuPanels.h"
#include "app/menu/ServerSettingController.h"
#include "app/menu/UserProfileManager.h"
#include "app/profile/SettingController.h"
#include "engine/ui/Canvas.h"

#include <functional>

using namespace Engine;
using namespace Ui;

void BuildProfileBar(Transform* parent, MainMenuManager* menu, UserProfileManager* profile) {
  Image* barImage = Panel(parent, "ProfileBar", {0, 420}, {508, 96}, Palette::CARD, 48);
  // The bar's own image carries the button, so the whole bar opens the profile.
  barImage->object().Add<Button>()->onClick.AddListener([menu] { menu->OpenUserProfile(); });
  Transform* bar = &barImage->transform();
  // The ring lies over the bar and takes no taps itself, so they still reach the button beneath.
  Panel(bar, "AvatarRing", {-206, 0}, {84, 84}, Palette::GOLD, 42)->raycastTarget = false;
  profile->UserAvatars.push_back(Picture(bar, "UserAvatar", {-206, 0}, {76, 76}, AvatarSprites()[0]));
  // The label starts blank; the profile manager writes the name through this list.
  profile->Usernames.push_back(
      Label(bar, "Username", {-40, 12}, {230, 36}, "", 26, Color::White(), true, Text::Align::MiddleLeft));
  Label(bar, "Greeting", {-40, -20}, {230, 26}, "Tap to see your profile", 17, Palette::MUTED, false,
        Text::Align::MiddleLeft);
  Transform* pill = &Panel(bar, "CoinPill", {164, 0}, {150, 52}, Color::Hex(0x140B2B, 0.8f), 26)->transform();
  Picture(pill, "CoinIcon", {-50, 0}, {40, 40}, {"coin"});
  profile->Coins.push_back(Label(pill, "Coins", {18, 0}, {90, 40}, "", 26, Palette::GOLD, true));
}

namespace {

// Log-out deletes the whole profile, so it asks first.
ScreenObject* LogoutConfirmPanel(Transform* canvas, UserProfileManager* profile) {
  auto [panel, card] = Dialog(canvas, "LogoutConfirmPanel", {460, 380}, "Log out?");
  Picture(card, "Icon", {0, 74}, {96, 96}, {"icon_logout"}, Palette::CORAL);
  Label(card, "Message", {0, -26}, {400, 80},
        "This deletes your name, avatar, coins and settings from this device.", 21, Palette::MUTED);
  // Logout runs straight from this button, so this dialog is the last step before the profile is
  // deleted.
  TextButton(card, "LogoutYesButton", {-105, -128}, {190, 64}, "Log out", Palette::CORAL, Color::White(), 24)
      ->onClick.AddListener([profile] { profile->Logout(); });
  TextButton(card, "LogoutNoButton", {105, -128}, {190, 64}, "Keep", Palette::GOLD, Palette::INK, 24)
      ->onClick.AddListener(Hides(panel));
  return panel;
}

// Addresses go up to a wss:// URL with a path.
constexpr int ADDRESS_CHARACTERS = 200;

// Builds a row with an icon, a label and a switch picture, and stores the picture in `*toggle` so
// the controller can change its sprite later. `toggle` must not be null; it is used only during
// the call. The switch first shows "toggle_on" whatever the stored setting is, so the controller
// has to correct it.
void SwitchRow(Transform* card, const std::string& name, float y, const std::string& label, const Sprite& icon,
               Image** toggle, std::function<void()> onClick) {
  // The row's name is derived from the switch's: "SoundToggle" sits in "SoundToggleRow".
  Transform* row = &Panel(card, name + "Row", {0, y}, {420, 66}, Palette::CARD_LIGHT, 20)->transform();
  Picture(row, "Icon", {-170, 0}, {40, 40}, icon);
  Label(row, "Label", {-40, 0}, {200, 40}, label, 24, Color::White(), true, Text::Align::MiddleLeft);
  *toggle = Picture(row, name, {150, 0}, {84, 46}, {"toggle_on"});
  (*toggle)->raycastTarget = true;
  (*toggle)->object().Add<Button>()->onClick.AddListener(std::move(onClick));
}

// The server field, the line under it that says which server the next
// play uses, and the switch that opens this device's own server.
void ServerRows(Transform* canvas, Transform* card) {
  // On the canvas like the other settings controller, so it does not wait for the profile panel to
  // be opened.
  auto* servers = canvas->object.Add<ServerSettingController>();
  servers->ToggleOn = {"toggle_on"};
  servers->ToggleOff = {"toggle_off"};
  InputField* input = TextInput(card, "ServerAddressInput", {0, -148}, {420, 58},
                                "Server HOST:PORT, blank for this device", ADDRESS_CHARACTERS);
  input->placeholder->fontSize = 20;
  input->textComponent->fontSize = 22;
  // Called for each change of the text, while the listener below runs once editing ends.
  input->onValueChanged.AddListener([servers](const std::string& text) { servers->OnAddressChanged(text); });
  // The final text is not passed on; the controller can read it from the field it is given below.
  input->onEndEdit.AddListener([servers](const std::string&) { servers->OnAddressEntered(); });
  servers->ServerAddressInput = input;
  servers->ServerStatusText = Label(card, "ServerStatusText", {0, -204}, {420, 50}, "", 16, Palette::MUTED);
  // With rich text off, any tags in a server address show as typed instead of being applied.
  servers->ServerStatusText->richText = false;

  // Unlike the rows of SwitchRow, this one has a second line of text: the label sits at 13 above
  // the row's centre and the warning at 16 below it.
  Transform* row = &Panel(card, "HostOnNetworkRow", {0, -272}, {420, 76}, Palette::CARD_LIGHT, 20)->transform();
  Picture(row, "Icon", {-170, 0}, {40, 40}, {"icon_network"});
  Label(row, "Label", {-25, 13}, {250, 30}, "Host games on this network", 21, Color::White(), true,
        Text::Align::MiddleLeft);
  Label(row, "Warning", {-25, -16}, {250, 26}, "Anyone on the network can then join them", 16, Palette::MUTED, false,
        Text::Align::MiddleLeft);
  // Starts with the "off" picture, so the row does not claim that games are being hosted before
  // the controller has set it.
  servers->HostOnNetworkToggle = Picture(row, "HostOnNetworkToggle", {150, 0}, {84, 46}, {"toggle_off"});
  // The picture must take taps, because the button is added to this same object.
  servers->HostOnNetworkToggle->raycastTarget = true;
  servers->HostOnNetworkToggle->object().Add<Button>()->onClick.AddListener(
      [servers] { servers->SetHostOnNetworkToggle(); });
}

}  // namespace

void BuildUserProfilePanel(Transform* canvas, MainMenuManager* menu, UserProfileManager* profile) {
  auto [panel, card] = Dialog(canvas, "UserProfilePanel", {480, 830}, "Profile");
  menu->UserProfilePanel = panel;

  Panel(card, "AvatarRing", {0, 282}, {124, 124}, Palette::GOLD, 62)->raycastTarget = false;
  // Appended next to the bar's avatar, not in place of it; both displays stay registered.
  profile->UserAvatars.push_back(Picture(card, "UserAvatar", {0, 282}, {114, 114}, AvatarSprites()[0]));
  profile->Usernames.push_back(Label(card, "Username", {0, 196}, {420, 40}, "", 30, Color::White(), true));
  Transform* pill = &Panel(card, "CoinPill", {0, 146}, {180, 48}, Color::Hex(0x140B2B, 0.8f), 24)->transform();
  Picture(pill, "CoinIcon", {-62, 0}, {36, 36}, {"coin"});
  profile->Coins.push_back(Label(pill, "Coins", {16, 0}, {120, 36}, "", 26, Palette::GOLD, true));

  TextButton(card, "EditProfileButton", {0, 84}, {300, 58}, "Edit profile", Palette::SKY, Palette::INK, 24)
      ->onClick.AddListener([menu] { menu->OnEditProfile(); });

  // On the always-active canvas, so the stored switches apply as soon as
  // the menu starts, not only once this panel is first opened.
  auto* settings = canvas->object.Add<SettingController>();
  settings->ToggleOn = {"toggle_on"};
  settings->ToggleOff = {"toggle_off"};
  // Passing the address of the controller's field lets SwitchRow fill it with the picture it
  // creates.
  SwitchRow(card, "SoundToggle", 16, "Sound", {"icon_sound"}, &settings->SoundToggle,
            [settings] { settings->SetSoundToggle(); });
  SwitchRow(card, "VibrationToggle", -60, "Vibration", {"icon_vibration"}, &settings->VibrationToggle,
            [settings] { settings->SetVibrationToggle(); });
  ServerRows(canvas, card);

  // Built before the log-out button, whose listener captures it, and placed on the canvas, so it
  // is not confined to the profile card.
  ScreenObject* confirm = LogoutConfirmPanel(canvas, profile);
  TextButton(card, "LogoutButton", {-110, -356}, {200, 60}, "Log out", Palette::CORAL, Color::White(), 24)
      ->onClick.AddListener([confirm] { confirm->SetActive(true); });
  // Closes the panel through the menu manager, whose OnHome hides the profile panel and nothing
  // else.
  TextButton(card, "HomeButton", {110, -356}, {200, 60}, "Back", Palette::GOLD, Palette::INK, 24)
      ->onClick.AddListener([menu] { menu->OnHome(); });
}

void BuildEditProfilePanel(Transform* canvas, MainMenuManager* menu, UserProfileManager* profile) {
  // Its name field and buttons stay above the band where toasts show.
  auto [panel, card] = Dialog(canvas, "EditProfilePanel", {492, 640}, "Edit profile");
  menu->EditProfilePanel = panel;

  Panel(card, "AvatarRing", {0, 210}, {150, 150}, Palette::GOLD, 75)->raycastTarget = false;
  // Kept out of UserAvatars, so the picture being tried in the editor is separate from the avatars
  // shown elsewhere.
  profile->EditProileAvatar = Picture(card, "EditProileAvatar", {0, 210}, {138, 138}, AvatarSprites()[0]);
  // A tap on an avatar passes its index to SelectAvatar; the returned mark is kept so the profile
  // manager can work with it.
  profile->EditAvatarMark = AvatarChoice(card, "EditAvatar", 70, 86, [profile](int i) { profile->SelectAvatar(i); });
  // The limit comes from User, so the field and the profile use the same bound.
  profile->UsernameInput = NameInput(card, {0, -130}, User::NAME_BYTES);
  // This button does not hide the panel itself; what follows a save is left to UpdateUserDetails,
  // which can then keep the editor open.
  TextButton(card, "SaveProfileButton", {110, -216}, {200, 66}, "Save", Palette::GOLD, Palette::INK, 26)
      ->onClick.AddListener([profile] { profile->UpdateUserDetails(); });
  // Cancel only hides the panel and does not call the profile manager, so nothing typed is saved
  // by it.
  TextButton(card, "CancelEditButton", {-110, -216}, {200, 66}, "Cancel", Palette::CARD_LIGHT, Color::White(), 24)
      ->onClick.AddListener(Hides(panel));
}
