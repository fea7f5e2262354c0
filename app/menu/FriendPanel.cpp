/*
 * Handles both ways into a match with a friend: making a room code or entering one. The buttons
 * pass requests to the MultiplayerConnection, and ShowCode or ShowProblem puts an outcome on the
 * panel. The stored code is the shared state: while it is empty a code can be requested, and once
 * it is set it can be copied. The builder links panel and connection in both directions.
 */
#include "app/menu/FriendPanel.h"

#include <algorithm>

#include "app/menu/MultiplayerConnection.h"
#include "app/ui/Ui.h"
#include "engine/Application.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "net/RoomCode.h"

using namespace Engine;
using namespace Ui;

namespace {

const std::string WAITING = "Waiting for your friend…";
const std::string NO_CODE = "– – –";

}  // namespace

// Splits after the third character, so ABC234 reads ABC 234. A string of another length comes back
// unchanged.
std::string FriendPanel::Spaced(const std::string& code) {
  if (code.size() != Net::RoomCode::LENGTH) return code;
  return code.substr(0, 3) + " " + code.substr(3);
}

// Returns the panel to its state without a code, so nothing from an earlier opening stays. The
// connection is asked for nothing until a button is pressed.
void FriendPanel::Open(Games selected, const std::string& title) {
  game = selected;
  code.clear();
  if (GameText) GameText->text = title;
  if (RoomCodeText) RoomCodeText->text = NO_CODE;
  if (CopyCodeButton) CopyCodeButton->SetActive(false);
  if (CreateCodeButton) CreateCodeButton->SetActive(true);
  if (JoinCodeInput) JoinCodeInput->SetTextAsTyped("");
  Status("Make a code for your friend, or type theirs.", false);
  if (Panel) Panel->SetActive(true);
}

void FriendPanel::OnCreateCode() {
  // One code at a time: with a code already on the panel, or without a connection, the click does
  // nothing.
  if (!code.empty() || !Connection) return;
  Status("Making a code…", false);
  Connection->PlayFriendCreate(game);
}

void FriendPanel::OnJoinCode() {
  if (!Connection || !JoinCodeInput) return;
  // The normalised code is what gets shown and sent, not the raw text. Input that yields no code
  // stops here, and no join is attempted.
  std::optional<std::string> typed = Net::RoomCode::Normalize(JoinCodeInput->text);
  if (!typed) {
    Status("A code has 6 letters and digits, like ABC 234.", true);
    return;
  }
  Status("Joining " + Spaced(*typed) + "…", false);
  Connection->PlayFriendJoin(game, *typed);
}

void FriendPanel::OnCancel() {
  // Whatever the panel started (a room waiting for the friend, a join on
  // its way) ends here; the room and its code are gone with it.
  if (Connection) Connection->LeaveFromLobby();
  Close();
}

void FriendPanel::CopyCode() {
  if (code.empty()) return;
  // The bare code goes to the clipboard, without the space that RoomCodeText shows.
  Application::CopyText(code);
  Log::Info("friend code copied to the clipboard");
  Status("Code copied. " + WAITING, false);
}

void FriendPanel::ShowCode(const std::string& made) {
  code = made;
  if (RoomCodeText) RoomCodeText->text = Spaced(code);
  if (CopyCodeButton) CopyCodeButton->SetActive(true);
  if (CreateCodeButton) CreateCodeButton->SetActive(false);
  Status(WAITING, false);
}

// Drops the code and brings back the create button, so another try is possible with the panel
// still open. The text in JoinCodeInput stays, ready to be corrected.
void FriendPanel::ShowProblem(const std::string& problem) {
  code.clear();
  if (RoomCodeText) RoomCodeText->text = NO_CODE;
  if (CopyCodeButton) CopyCodeButton->SetActive(false);
  if (CreateCodeButton) CreateCodeButton->SetActive(true);
  Status(problem, true);
}

// Clearing the code also disarms the copy key in OnFrame. The connection is not told from here;
// OnCancel does that first.
void FriendPanel::Close() {
  code.clear();
  if (Panel) Panel->SetActive(false);
}

void FriendPanel::Status(const std::string& text, bool problem) {
  if (!FriendStatusText) return;
  FriendStatusText->text = text;
  FriendStatusText->color = problem ? Palette::CORAL : Palette::MUTED;
}

void FriendPanel::OnFrame(float) {
  const auto& keys = Input::KeysDown();
  if (!code.empty() && std::find(keys.begin(), keys.end(), Input::Key::Copy) != keys.end()) CopyCode();
}

FriendPanel* BuildFriendPanel(Transform* canvas, MultiplayerConnection* connection) {
  auto [panel, card] = Dialog(canvas, "FriendPanel", {480, 640}, "Play a friend");
  auto* friendly = panel->Add<FriendPanel>();
  friendly->Panel = panel;
  friendly->Connection = connection;
  // The link back to the panel. The connection must not be null here, though the panel's own
  // methods tolerate a null Connection.
  connection->Friend = friendly;
  friendly->GameText = Label(card, "FriendGame", {0, 236}, {420, 30}, "", 22, Palette::GOLD, true);

  Transform* made = &Panel(card, "MadeCode", {0, 110}, {420, 190}, Palette::CARD_LIGHT, 24)->transform();
  // "Make a code" until there is one; then the code says what to do.
  ScreenObject* create = Node(made, "CreateCode", {0, 0}, made->size);
  TextButton(&create->transform, "CreateCodeButton", {0, 52}, {240, 60}, "Make a code", Palette::GOLD, Palette::INK,
             24)
      ->onClick.AddListener([friendly] { friendly->OnCreateCode(); });
  friendly->CreateCodeButton = create;
  Label(made, "CodeCaption", {0, 56}, {400, 40}, "Your code", 22, Palette::MUTED, true);
  friendly->RoomCodeText = Label(made, "RoomCodeText", {-30, -36}, {280, 70}, NO_CODE, 50, Color::White(), true);
  friendly->RoomCodeText->richText = false;
  // The copy button and its shadow come with a code.
  ScreenObject* copy = Node(made, "CopyCode", {0, 0}, made->size);
  TextButton(&copy->transform, "CopyCodeButton", {146, -36}, {104, 52}, "Copy", Palette::SKY, Palette::INK, 20)
      ->onClick.AddListener([friendly] { friendly->CopyCode(); });
  friendly->CopyCodeButton = copy;
  copy->SetActive(false);

  Label(card, "FriendOr", {0, -8}, {420, 30}, "or join your friend's game", 20, Palette::MUTED, true);
  friendly->JoinCodeInput = TextInput(card, "JoinCodeInput", {-62, -66}, {280, 64}, "Friend's code", 9);
  TextButton(card, "JoinCodeButton", {150, -66}, {128, 64}, "Join", Palette::TEAL, Palette::INK, 24)
      ->onClick.AddListener([friendly] { friendly->OnJoinCode(); });

  friendly->FriendStatusText = Label(card, "FriendStatusText", {0, -150}, {420, 60}, "", 20, Palette::MUTED, true);
  // Problem texts come from the callers of ShowProblem; with rich text off, markup characters in
  // them show as plain text.
  friendly->FriendStatusText->richText = false;
  TextButton(card, "FriendCancelButton", {0, -240}, {240, 64}, "Cancel", Palette::CORAL, Color::White(), 24)
      ->onClick.AddListener([friendly] { friendly->OnCancel(); });
  return friendly;
}
