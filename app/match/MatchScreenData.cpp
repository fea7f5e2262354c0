/*
 * Builds the objects of a game's screen and joins them to the match frame, the
 * MultiplayerController on the canvas. BuildMatchScreen lays out the backdrop, board area and
 * match bar, stores their parts in the frame's fields, begins the match and then lets the game
 * build its board. The dialogs follow, since some of their texts depend on whether the match is a
 * practice one. Buttons call back into the frame or its Rematch, which find the parts they change
 * through those same fields. RegisterMatchScreen hands this construction to the runtime under a
 * game's screen.
 */
#include "app/match/MatchScreenData.h"

#include "app/core/Games.h"
#include "app/core/StringConstants.h"
#include "app/match/ConnectionWatch.h"
#include "app/match/MultiplayerController.h"
#include "app/match/Rematch.h"
#include "app/services/SoundSetup.h"
#include "app/ui/Ui.h"
#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"

using namespace Engine;
using namespace Ui;

namespace {

// The parts of one player's half of the match bar, handed back by BuildSide so that
// BuildMatchScreen can copy them into the frame's fields.
struct Side {
  Image* background;
  Image* avatar;
  Image* timer;
  Text* name;
  Text* tag;
};

// `x` is the centre of the avatar's slot in the bar. For this device at -196 the ring spans -252
// to -140, and the name, 112 wide about -196 + 116 = -80, spans -136 to -24, just short of "VS",
// which begins at -22. The opponent's half mirrors this.
Side BuildSide(Transform* hud, const std::string& prefix, float x, bool mine) {
  Side side{};
  Transform* slot = &Node(hud, prefix + "Slot", {x, 0}, {120, 120})->transform;
  side.timer = Picture(slot, prefix + "Timer", {0, 6}, {112, 112}, {"timer_ring"});
  side.timer->fillMethod = Image::FillMethod::Radial360;
  side.background = Panel(slot, prefix + "AvatarBG", {0, 6}, {92, 92}, Color::White(), 46);
  side.background->raycastTarget = false;
  if (!mine) Picture(slot, "OpponentUnknown", {0, 6}, {52, 52}, {"icon_profile"}, Palette::INK);
  side.avatar = Picture(slot, prefix + "Avatar", {0, 6}, {82, 82}, AvatarSprites()[0]);
  // The name takes the room between the timer ring and "VS", cut to it.
  float nameX = x + (mine ? 116 : -116);
  Text::Align align = mine ? Text::Align::MiddleLeft : Text::Align::MiddleRight;
  side.name = Label(hud, prefix + "PlayerName", {nameX, 14}, {112, 34}, mine ? "" : "Searching...", 20,
                    Color::White(), true, align);
  // A name is typed by a player, so markup in it must show as plain characters.
  side.name->richText = false;
  side.tag = Label(hud, prefix + "Tag", {nameX, -18}, {112, 24}, mine ? "You" : "Opponent", 16, Palette::MUTED, false,
                   align);
  return side;
}

// A bubble in the match bar beside its player's avatar, its tail pointing at
// it, so that it covers neither the game's title nor the board's turn line.
// `textShift` moves the text off the tail.
ScreenObject* ChatBubble(Transform* canvas, const std::string& name, Vec2 at, const std::string& sprite,
                         float textShift) {
  ScreenObject* bubble = Node(canvas, name, at, {200, 68});
  Picture(&bubble->transform, "Bubble", {0, 0}, {200, 68}, {sprite});
  // ShowChat writes to the Text it finds below the bubble, so the bubble has to keep this child.
  Label(&bubble->transform, "Text", {textShift, 3}, {160, 44}, "", 22, Palette::INK, true);
  bubble->SetActive(false);
  return bubble;
}

// No messages are added here: the frame gets a maker and a parent, and InitChatPanel calls the
// maker once for each entry of StringConstants::CHAT.
void BuildChatPanel(Transform* canvas, MultiplayerController* frame) {
  auto [panel, card] = Dialog(canvas, "ChatPanel", {500, 700}, "Say something");
  frame->ChatPanel = panel;
  ScreenObject* items = Node(card, "ChatItems", {0, -20}, {460, 560});
  frame->ChatItemParent = &items->transform;
  frame->ChatPrefab = [](Transform* parent) {
    // The number of items already there gives the new one its place, two to a row. The sixth item
    // has index 5: 5 % 2 = 1 puts it in the right column at 114, and 5 / 2 = 2 in the third row at
    // 250 - 110 = 140. Ten rows fit the 560 units of ChatItems, so more than twenty messages need
    // another layout.
    int index = parent->ChildCount();
    float x = index % 2 == 0 ? -114 : 114;
    float y = 250 - 55.0f * static_cast<float>(index / 2);
    Image* backing = Panel(parent, "ChatItem", {x, y}, {220, 48}, Palette::CARD_LIGHT, 24);
    backing->object().Add<Button>();
    Label(&backing->transform(), "Text", {0, 0}, {200, 40}, "", 20, Color::White(), true);
    return &backing->object();
  };
  IconButton(card, "ChatCloseButton", {220, 330}, 56, {"icon_close"}, Palette::CORAL)
      ->onClick.AddListener(Hides(panel));
}

// The Winner and Loser columns are fixed places: ShowPanel decides which player's name and avatar
// go into which, and writes the reason and the picture before RevealPanel switches the panel on.
void BuildGameOverPanel(Transform* canvas, MultiplayerController* frame) {
  auto [panel, card] = Dialog(canvas, "GameoverPanel", {480, 780}, "Game over");
  frame->GameoverPanel = panel;
  Picture(card, "Burst", {0, 170}, {300, 300}, {"panel_win_burst"});
  frame->GameoverTitle = Picture(card, "GameoverTitle", {0, 170}, {170, 170}, {"trophy"});
  frame->WinnerSprite = {"trophy"};
  frame->LoserSprite = {"sad_face"};
  auto person = [card = card](const std::string& role, float x, const std::string& caption, Color ring) {
    Panel(card, role + "Ring", {x, -10}, {116, 116}, ring, 58)->raycastTarget = false;
    Image* avatar = Picture(card, role + "Avatar", {x, -10}, {104, 104}, AvatarSprites()[0]);
    Text* name = Label(card, role + "Name", {x, -90}, {200, 36}, "", 24, Color::White(), true);
    name->richText = false;
    Label(card, role + "Caption", {x, -124}, {200, 28}, caption, 18, ring, true);
    return std::pair{avatar, name};
  };
  auto [winnerAvatar, winnerName] = person("Winner", -110, "Winner", Palette::GOLD);
  auto [loserAvatar, loserName] = person("Loser", 110, "Loser", Palette::MUTED);
  frame->WinnerAvatar = winnerAvatar;
  frame->WinnerName = winnerName;
  frame->LoserAvatar = loserAvatar;
  frame->LoserName = loserName;
  // Tall enough for the two lines of ReasonText: why the match ended, then the coins.
  frame->GameoverReason = Label(card, "GameoverReason", {0, -170}, {420, 58}, "", 21, Palette::GOLD, true);

  // Has to be in the frame's field before the construction ends: OnCreate gives the rematch its
  // match and callbacks through it, and skips that step when it is null.
  auto* rematch = panel->Add<Rematch>();
  frame->GameoverRematch = rematch;
  rematch->RematchText = Label(card, "RematchText", {0, -220}, {420, 32}, "", 21, Color::White(), true);
  rematch->RematchText->richText = false;
  rematch->RematchButton = TextButton(card, "RematchButton", {0, -272}, {300, 64}, "Rematch", Palette::TEAL,
                                      Palette::INK, 24);
  rematch->RematchButton->onClick.AddListener([rematch] { rematch->OnRematch(); });
  rematch->RematchLabel = rematch->RematchButton->object().FindBelow<Text>(true);
  if (rematch->RematchLabel) rematch->RematchLabel->richText = false;
  rematch->DeclineRematchButton = IconButton(card, "DeclineRematchButton", {190, -272}, 56, {"icon_close"},
                                             Palette::CORAL);
  rematch->DeclineRematchButton->onClick.AddListener([rematch] { rematch->OnDecline(); });
  rematch->DeclineRematchButton->object().SetActive(false);

  // The match has ended by the time this panel shows, so the button goes straight to OnHome and
  // sends no QUIT, unlike the one in BuildQuitConfirm.
  TextButton(card, "HomeButton", {0, -346}, {280, 60}, "Back to menu", Palette::GOLD, Palette::INK, 26)
      ->onClick.AddListener([frame] { frame->OnHome(); });
}

// What a player short of the stake sees on pressing the rematch.
ScreenObject* BuildInsufficientPanel(Transform* canvas) {
  // The 100 is written out here, in BuildQuitConfirm and on the bar's stake label, while the
  // controller counts with STAKE_COINS: a change of the stake has to reach all of them.
  auto [panel, card] = Dialog(canvas, "InsufficientPanel", {460, 400}, "Out of coins");
  Picture(card, "Coin", {0, 60}, {96, 96}, {"coin"});
  Label(card, "Message", {0, -40}, {400, 70}, "Another match costs 100 coins. Spin the wheel in the menu for more.",
        21, Palette::MUTED);
  TextButton(card, "InsufficientOkButton", {0, -130}, {240, 60}, "OK", Palette::GOLD, Palette::INK, 26)
      ->onClick.AddListener(Hides(panel));
  return panel;
}

// Needs BeginMatch to have run, as the text depends on IsPractice. Opening the dialog pauses
// nothing: the turn timer runs on, and Stay does no more than hide the panel.
ScreenObject* BuildQuitConfirm(Transform* canvas, MultiplayerController* frame) {
  auto [panel, card] = Dialog(canvas, "QuitMatchPanel", {460, 340}, "Quit match?");
  Label(card, "Message", {0, 30}, {400, 70},
        frame->IsPractice() ? "Leave this practice match? It costs nothing."
                            : "If you leave now you lose this match and its 100 coins.",
        22, Palette::MUTED);
  TextButton(card, "QuitMatchButton", {-105, -90}, {190, 64}, "Quit", Palette::CORAL, Color::White(), 24)
      ->onClick.AddListener([frame] { frame->OnQuitGame(); });
  TextButton(card, "StayButton", {105, -90}, {190, 64}, "Stay", Palette::GOLD, Palette::INK, 24)
      ->onClick.AddListener(Hides(panel));
  return panel;
}

// A network match's views of a connection that is gone: this device's own,
// the opponent's, and the server's for good.
void BuildConnectionWatch(Transform* canvas, Transform* board, MultiplayerController* frame) {
  // A practice match goes without this, which leaves Watch and VoidMatchPanel null; the controller
  // tests both before use.
  auto* watch = canvas->object.Add<ConnectionWatch>();
  frame->Watch = watch;
  // Both cover the board's turn line, which says nothing true meanwhile.
  Image* away = Panel(board, "OpponentAway", {0, 286}, {516, 60}, Palette::NIGHT, 30);
  watch->OpponentAwayText = Label(&away->transform(), "OpponentAwayText", {0, 0}, {480, 44}, "", 22, Palette::GOLD, true);
  watch->OpponentAwayText->richText = false;
  watch->OpponentAway = &away->object();
  away->object().SetActive(false);
  Image* banner = Panel(board, "ReconnectBanner", {0, 286}, {516, 60}, Palette::CORAL, 30);
  Label(&banner->transform(), "ReconnectText", {0, 0}, {480, 44}, "Reconnecting…", 24, Color::White(), true);
  watch->ReconnectBanner = &banner->object();
  banner->object().SetActive(false);

  auto [panel, card] = Dialog(canvas, "VoidMatchPanel", {460, 360}, "Match void");
  Picture(card, "Icon", {0, 60}, {90, 90}, {"icon_wifi_off"}, Palette::CORAL);
  Label(card, "VoidMatchText", {0, -30}, {400, 70}, "Connection to the game server lost — your stake is returned", 21,
        Palette::MUTED);
  TextButton(card, "VoidBackButton", {0, -112}, {260, 64}, "Back to menu", Palette::GOLD, Palette::INK, 24)
      ->onClick.AddListener([frame] { frame->OnHome(); });
  frame->VoidMatchPanel = panel;
}

// Adds no button to close it: CheckInternet switches the panel on and off once a second by whether
// the network is reachable.
ScreenObject* BuildNetworkPanel(Transform* canvas) {
  auto [panel, card] = Dialog(canvas, "NetworkPanel", {460, 320}, "No connection");
  Picture(card, "Icon", {0, 40}, {100, 100}, {"icon_wifi_off"}, Palette::CORAL);
  Label(card, "Message", {0, -60}, {400, 60}, "Your connection is gone. The turn timer keeps running.", 20,
        Palette::MUTED);
  return panel;
}

}  // namespace

// The order matters. The frame's fields are filled before its set-up runs; BeginMatch comes before
// the board, because Match::Begin clears the kept state that a game may set while building; and
// the texts that ask IsPractice come after BeginMatch, which settles it.
void BuildMatchScreen(const std::string& title, const BoardBuilder& buildBoard) {
  Transform* canvas = MakeScreenRoot(Palette::NIGHT);
  AddSoundManager(canvas);
  // A backdrop canvas, so that a game's world objects show above it.
  ScreenObject* backdrop = Runtime::Get().CreateObject("BackdropCanvas");
  backdrop->Add<Canvas>()->sortingOrder = -10;
  Picture(&backdrop->transform, "Background", {0, 0}, {540, 960}, {"bg_menu"});

  ScreenObject* board = Node(canvas, "Board", {0, -30}, {520, 640});
  Label(canvas, "GameTitle", {0, 322}, {400, 36}, title, 24, Palette::MUTED, true);

  Transform* hud = &Panel(canvas, "MatchHud", {0, 405}, {520, 136}, Palette::CARD, 40)->transform();
  Label(hud, "Versus", {0, 0}, {44, 40}, "VS", 24, Palette::GOLD, true);

  // The frame's set-up reads its fields at creation, so they are filled in
  // before the construction ends.
  auto* frame = canvas->object.Add<MultiplayerController>();
  frame->Avatars = AvatarSprites();
  Side mine = BuildSide(hud, "My", -196, true);
  Side theirs = BuildSide(hud, "Opponent", 196, false);
  frame->MyAvatarBG = mine.background;
  frame->MyAvatar = mine.avatar;
  frame->MyTimer = mine.timer;
  frame->MyPlayerName = mine.name;
  frame->OpponentAvatarBG = theirs.background;
  frame->OpponentAvatar = theirs.avatar;
  frame->OpponentTimer = theirs.timer;
  frame->OpponentPlayerName = theirs.name;
  frame->OpponentTag = theirs.tag;
  // The unknown-player icon shows until SetPlayers has an opponent's name and switches the avatar
  // on.
  theirs.avatar->object().SetActive(false);

  frame->BeginMatch();
  if (buildBoard) buildBoard(&board->transform, frame->CurrentMatch());

  frame->MyChatBubble = ChatBubble(canvas, "MyChatBubble", {-50, 432}, "chat_bubble_mine", 10);
  frame->OpponentChatBubble = ChatBubble(canvas, "OpponentChatBubble", {50, 374}, "chat_bubble_theirs", -10);

  Transform* bottom = &Panel(canvas, "BottomBar", {0, -424}, {508, 92}, Palette::CARD, 46)->transform();
  IconButton(bottom, "ChatButton", {-180, 0}, 68, {"icon_chat"}, Palette::SKY)
      ->onClick.AddListener([frame] { frame->ChatPanel->SetActive(true); });
  // Gets its listener further down, when the dialog it opens exists.
  Button* quit = IconButton(bottom, "QuitButton", {180, 0}, 68, {"icon_power"}, Palette::CORAL);
  Label(bottom, "Stake", {0, 0}, {200, 40}, frame->IsPractice() ? "Practice" : "Stake 100", 22, Palette::GOLD, true);

  BuildChatPanel(canvas, frame);
  ScreenObject* confirm = BuildQuitConfirm(canvas, frame);
  quit->onClick.AddListener([confirm] { confirm->SetActive(true); });
  BuildGameOverPanel(canvas, frame);
  // Has to follow BuildGameOverPanel, which sets GameoverRematch.
  frame->GameoverRematch->InsufficientPanel = BuildInsufficientPanel(canvas);
  frame->NetworkPanel = BuildNetworkPanel(canvas);
  if (!frame->IsPractice()) BuildConnectionWatch(canvas, &board->transform, frame);
}

void RegisterMatchScreens() {
  for (const GameEntry& game : GAMES)
    RegisterMatchScreen(game.Id, [](Transform* board, Match&) {
      // Takes no clicks, and lets the backdrop show through at 0.55 opacity.
      Panel(board, "BoardArea", {0, 0}, board->size, Color::Hex(0x140B2B, 0.55f), 28)->raycastTarget = false;
    });
}

void RegisterMatchScreen(Games game, BoardBuilder buildBoard) {
  const GameEntry* entry = FindGame(game);
  if (!entry) return;
  std::string title = entry->Title;
  // The lambda keeps its own copies of the title and the builder, since it runs after this call
  // has returned, and again when a rematch loads the screen anew. A builder must therefore make
  // its objects and state afresh each time.
  Runtime::Get().RegisterScreen(*entry->Screen, [title, buildBoard] { BuildMatchScreen(title, buildBoard); });
}
