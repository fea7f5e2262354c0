/*
 * Builds the lobby dialog and hands its changing widgets to the MultiplayerConnection it returns,
 * while the player's own name and avatar are registered with the profile manager. The spinner, the
 * wait clock and the offer to play the computer all sit under one node, SearchingInfo, so
 * switching that node shows or hides them together. The clock counts frame time and reveals the
 * offer by itself; the buttons only call into the connection.
 */
#include <string>

#include "app/ui/LoadingRotation.h"
#include "app/ui/Ui.h"
#include "app/menu/MainMenuManager.h"
#include "app/menu/MenuPanels.h"
#include "app/menu/MultiplayerConnection.h"
#include "app/menu/UserProfileManager.h"

using namespace Engine;
using namespace Ui;

namespace {

// The seconds waited for an opponent, as "Waited 1:05", from zero each time
// it is shown; after a while it offers the computer instead.
class SearchClock : public Component {
 public:
  static constexpr float OFFER_SECONDS = 20;

  // Must be set before the clock first shows a time, as Show writes to it unchecked; `offer` may
  // stay null.
  Text* label = nullptr;
  ScreenObject* offer = nullptr;

 protected:
  void OnActivate() override {
    seconds = 0;
    Show();
  }
  void OnFrame(float frameSeconds) override {
    seconds += frameSeconds;
    Show();
  }

 private:
  // Splits whole seconds into minutes and two-digit seconds: 125.7 becomes 125, then 2 and "5",
  // which is padded to "2:05".
  void Show() {
    int whole = static_cast<int>(seconds);
    std::string secs = std::to_string(whole % 60);
    label->text = "Waited " + std::to_string(whole / 60) + ":" + (secs.size() < 2 ? "0" : "") + secs;
    // Set on each call, not just once, so restarting from zero also hides the offer again.
    if (offer) offer->SetActive(seconds >= OFFER_SECONDS);
  }

  float seconds = 0;
};

}  // namespace

MultiplayerConnection* BuildLobbyPanel(Transform* canvas, MainMenuManager* menu, UserProfileManager* profile) {
  // Added to the canvas and not to the panel, so it does not depend on the lobby being open.
  auto* connection = canvas->object.Add<MultiplayerConnection>();
  auto [panel, card] = Dialog(canvas, "LobbyPanel", {492, 620}, "Match lobby");
  menu->LobbyPanel = panel;

  Panel(card, "MyRing", {-130, 120}, {136, 136}, Palette::GOLD, 68)->raycastTarget = false;
  profile->UserAvatars.push_back(Picture(card, "MyAvatar", {-130, 120}, {124, 124}, AvatarSprites()[0]));
  profile->Usernames.push_back(Label(card, "MyName", {-130, 28}, {200, 36}, "", 24, Color::White(), true));

  Label(card, "Versus", {0, 120}, {60, 44}, "VS", 32, Palette::GOLD, true);

  Panel(card, "OpponentRing", {130, 120}, {136, 136}, Palette::CARD_LIGHT, 68)->raycastTarget = false;
  // Shown while no opponent is there: a turning ring and the time waited.
  ScreenObject* searching = Node(card, "SearchingInfo", {0, 0}, {492, 560});
  Picture(&searching->transform, "OpponentSpinner", {130, 120}, {156, 156}, {"spinner"})
      ->object()
      .Add<LoadingRotation>();
  auto* clock = searching->Add<SearchClock>();
  clock->label = Label(&searching->transform, "SearchTimeText", {130, -4}, {200, 28}, "", 18, Palette::MUTED);
  // The button and its shadow come together, once the wait has been long.
  ScreenObject* offer = Node(&searching->transform, "ComputerOffer", {0, 0}, {492, 620});
  TextButton(&offer->transform, "OfferComputerButton", {0, -196}, {420, 58}, "No one around? Play the computer",
             Palette::TEAL, Palette::INK, 21)
      ->onClick.AddListener([connection] { connection->PlayComputerInstead(); });
  // Starts hidden; SearchClock shows it when the wait reaches OFFER_SECONDS.
  offer->SetActive(false);
  clock->offer = offer;
  connection->SearchingInfo = searching;
  // Lies outside SearchingInfo, so hiding that node leaves this icon on.
  Picture(card, "OpponentUnknown", {130, 120}, {70, 70}, {"icon_profile"}, Palette::MUTED);
  connection->OpponentAvatar = Picture(card, "OpponentAvatar", {130, 120}, {124, 124}, AvatarSprites()[0]);
  // The first avatar is just a placeholder, so it is hidden until there is an opponent to show.
  connection->OpponentAvatar->object().SetActive(false);
  connection->OpponentName = Label(card, "OpponentName", {130, 28}, {200, 36}, "Searching...", 24, Color::White(), true);
  // With rich text off, tags in an opponent's name appear as plain characters.
  connection->OpponentName->richText = false;

  Transform* info = &Panel(card, "InfoBox", {0, -70}, {420, 70}, Color::Hex(0x140B2B, 0.8f), 20)->transform();
  connection->WaitingInfoText = Label(info, "WaitingInfoText", {0, 0}, {400, 50}, "", 24, Color::White(), true);
  // The amounts are fixed text, so a change of stake has to be made here as well.
  Label(card, "Stake", {0, -140}, {400, 30}, "Stake: 100 coins. The winner gets 100 back.", 18, Palette::MUTED);

  TextButton(card, "LeaveLobbyButton", {0, -268}, {260, 66}, "Leave", Palette::CORAL, Color::White(), 26)
      ->onClick.AddListener([connection] { connection->LeaveFromLobby(); });
  return connection;
}
