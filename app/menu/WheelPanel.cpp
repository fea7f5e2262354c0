#include "app/menu/WheelPanel.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "app/menu/FortuneWheelManager.h"
#include "app/ui/Ui.h"

using namespace Engine;
using namespace Ui;

namespace {

// The sectors in the order wheel_sectors.svg draws them: sector N is centred
// N × 45 degrees clockwise from the top, so the wheel turned by N × 45
// degrees (counter-clockwise) brings it under the pointer.
struct SectorLook {
  int reward;
  Color label;
};
constexpr std::array<SectorLook, 8> SECTORS = {{{100, Color::White()},
                                                 {300, Palette::INK},
                                                 {250, Color::White()},
                                                 {50, Color::White()},
                                                 {500, Palette::INK},
                                                 {150, Palette::INK},
                                                 {1000, Palette::INK},
                                                 {200, Color::White()}}};
constexpr float SECTOR_DEGREES = 360.0f / SECTORS.size();

constexpr Vec2 WHEEL_CENTRE{0, 36};
constexpr float WHEEL_SIZE = 440;
constexpr float LABEL_RADIUS = 112;
// The pointer's tip, at the centre of its picture's bottom edge, reaches just
// inside the rim.
constexpr Vec2 POINTER_SIZE{56, 70};
constexpr float POINTER_TIP_RADIUS = 192;

// Greys a button out while it is not clickable: the engine's dimming alone
// leaves a bright button looking ready.
class OffLook : public Component {
 public:
  Button* button = nullptr;
  Image* backing = nullptr;
  std::vector<Graphic*> parts;
  Color on;

 protected:
  void OnFrame(float) override {
    bool off = !button->interactable;
    backing->color = off ? Palette::CARD_LIGHT : on;
    for (Graphic* part : parts) part->color = off ? Palette::MUTED : Color::White();
  }
};

void BuildWheel(Transform* panel, FortuneWheelManager* wheel) {
  Panel(panel, "WheelShadow", {WHEEL_CENTRE.x, WHEEL_CENTRE.y - 12}, {WHEEL_SIZE + 8, WHEEL_SIZE + 8},
        Color::Hex(0x000000, 0.35f), (WHEEL_SIZE + 8) / 2)
      ->raycastTarget = false;
  Image* circle = Picture(panel, "Circle", WHEEL_CENTRE, {WHEEL_SIZE, WHEEL_SIZE}, {"wheel_sectors"});
  wheel->Circle = &circle->object();
  for (size_t i = 0; i < SECTORS.size(); ++i) {
    float angle = SECTOR_DEGREES * static_cast<float>(i);
    wheel->Sectors.push_back({angle, SECTORS[i].reward});
    // Clockwise from the top by the sector's angle; the wheel's creation turns
    // each label to read outwards along its sector.
    Vec2 at{LABEL_RADIUS * std::sin(angle * DEG2RAD), LABEL_RADIUS * std::cos(angle * DEG2RAD)};
    Text* label = Label(&circle->transform(), "RewardText[" + std::to_string(i) + "]", at, {92, 60}, "", 22,
                        SECTORS[i].label, true);
    label->lineSpacing = 1.0f;
    wheel->RewardText.push_back(label);
  }
  Picture(panel, "WheelFrame", WHEEL_CENTRE, {WHEEL_SIZE, WHEEL_SIZE}, {"wheel_frame"});
  Picture(panel, "WheelHub", WHEEL_CENTRE, {96, 96}, {"wheel_hub"});
  Picture(panel, "WheelPointer", {WHEEL_CENTRE.x, WHEEL_CENTRE.y + POINTER_TIP_RADIUS + POINTER_SIZE.y / 2},
          POINTER_SIZE, {"wheel_pointer"});
}

void BuildButtons(Transform* panel, FortuneWheelManager* wheel) {
  Label(panel, "Hint", {0, -214}, {460, 34}, "Spin for free, or watch a video for another spin", 20, Palette::MUTED);

  wheel->FreeSpin = TextButton(panel, "FreeSpin", {0, -292}, {300, 84}, "Spin", Palette::GOLD, Palette::INK, 34);
  Transform* label = wheel->FreeSpin->transform().Find("Label");
  label->object.name = "NextFreeTurnTimerText";
  wheel->NextFreeTurnTimerText = label->object.Get<Text>();
  wheel->FreeSpin->onClick.AddListener([wheel] { wheel->TurnWheelButtonClick(); });
  // Until the wheel's creation decides, a free spin is not offered.
  wheel->FreeSpin->interactable = false;

  wheel->VideoSpin =
      TextButton(panel, "VideoSpin", {0, -392}, {360, 70}, "Watch a video to spin", Palette::TEAL, Color::White(), 24);
  Transform* video = &wheel->VideoSpin->transform();
  Transform* videoLabel = video->Find("Label");
  videoLabel->localPosition = {28, 0, 0};
  videoLabel->size = {270, 56};
  Image* icon = Picture(video, "Icon", {-138, 0}, {46, 46}, {"icon_video"});
  auto* look = video->object.Add<OffLook>();
  look->button = wheel->VideoSpin;
  look->backing = video->object.Get<Image>();
  look->parts = {icon, videoLabel->object.Get<Text>()};
  look->on = Palette::TEAL;
  wheel->VideoSpin->onClick.AddListener([wheel] { wheel->RewardedVideoAd(); });
}

void BuildRewardPanel(Transform* panel, FortuneWheelManager* wheel) {
  auto [rewardPanel, card] = Dialog(panel, "RewardPanel", {460, 500}, "Congratulations!");
  wheel->RewardPanel = rewardPanel;
  Panel(card, "Glow", {0, 84}, {300, 220}, Color::Hex(0xFFC83D, 0.14f), 110)->raycastTarget = false;
  Picture(card, "Chest", {0, 84}, {230, 207}, {"chest"});
  wheel->WinningAmountText = Label(card, "WinningAmountText", {0, -54}, {400, 48}, "", 32, Palette::GOLD, true);
  Label(card, "Message", {0, -98}, {400, 30}, "The coins are in your wallet", 20, Palette::MUTED);
  TextButton(card, "CollectButton", {0, -176}, {260, 72}, "Collect", Palette::GOLD, Palette::INK, 30)
      ->onClick.AddListener(Hides(rewardPanel));
}

}  // namespace

ScreenObject* BuildWheelPanel(Transform* parent) {
  auto* wheel = parent->object.Add<FortuneWheelManager>();
  // A free spin every few hours keeps coins worth something.
  wheel->TimerMaxHours = FREE_SPIN_HOURS;
  wheel->TimerMaxMinutes = 0;
  wheel->TimerMaxSeconds = 0;
  ScreenObject* panel = Node(parent, "WheelPanel", {0, 0}, {540, 960});
  Transform* p = &panel->transform;
  // The background catches taps, so nothing of the screen below can be tapped.
  Picture(p, "Background", {0, 0}, {540, 960}, {"bg_menu"})->raycastTarget = true;

  wheel->BackButton = IconButton(p, "BackButton", {-214, 420}, 64, {"icon_back"}, Palette::VIOLET);
  wheel->BackButton->onClick.AddListener(Hides(panel));
  Label(p, "Title", {0, 420}, {300, 48}, "Lucky Wheel", 36, Color::White(), true);

  Transform* pill = &Panel(p, "TimerPill", {0, 340}, {300, 58}, Color::Hex(0x140B2B, 0.8f), 29)->transform();
  wheel->SpinWheelIcon = &Picture(pill, "SpinWheelIcon", {-118, 0}, {44, 44}, {"wheel_sectors"})->object();
  Label(pill, "FreeSpinLabel", {-34, 0}, {110, 36}, "Free spin", 20, Palette::MUTED, false, Text::Align::MiddleLeft);
  wheel->NextFreeTimerSpinIconText =
      Label(pill, "NextFreeTimerSpinIconText", {78, 0}, {120, 40}, "", 26, Palette::GOLD, true);

  BuildWheel(p, wheel);
  BuildButtons(p, wheel);
  BuildRewardPanel(p, wheel);
  panel->SetActive(false);
  return panel;
}
