/*
 * Builds the widgets and popups that screens are put together from, and hands back pointers into
 * the object tree so that callers can attach listeners or add children. A control is one panel
 * object that also carries the button or input component, with its labels and icon as children.
 * Siblings are made from back to front. An avatar choice is held together by object names alone:
 * the ring's name yields the prefix from which each avatar's name is rebuilt.
 */
#include "app/ui/Ui.h"

#include "app/ui/NameFit.h"

#include "engine/Camera.h"
#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"

namespace Ui {

using namespace Engine;

const std::vector<Sprite>& AvatarSprites() {
  // Made on the first call and kept, so callers may hold on to the reference.
  static const std::vector<Sprite> avatars = [] {
    std::vector<Sprite> list;
    for (int i = 0; i < 8; ++i) list.push_back({"avatar_" + std::to_string(i)});
    return list;
  }();
  return avatars;
}

Sprite AvatarAt(const std::vector<Sprite>& avatars, int index) {
  // Comes first because the fallback below reads avatars[0], which an empty list does not have.
  if (avatars.empty()) return {};
  // With eight avatars, -1 and 8 both give avatar 0, while 7 is still valid.
  if (index < 0 || index >= static_cast<int>(avatars.size())) return avatars[0];
  return avatars[index];
}

Transform* MakeScreenRoot(Color background) {
  Runtime& runtime = Runtime::Get();
  ScreenObject* camera = runtime.CreateObject("Main Camera");
  camera->transform.localPosition = {0, 0, -10};
  camera->Add<Camera>()->backgroundColor = background;
  ScreenObject* canvas = runtime.CreateObject("Canvas");
  canvas->Add<Canvas>();
  canvas->transform.size = {Canvas::REFERENCE_WIDTH, Canvas::REFERENCE_HEIGHT};
  return &canvas->transform;
}

Button* TextButton(Transform* parent, const std::string& name, Vec2 position, Vec2 size, const std::string& label,
                   Color color, Color labelColor, float fontSize) {
  // Made before the button so that it lies behind it, showing as a strip 5 pixels high below.
  Image* shadow = Panel(parent, name + "Shadow", {position.x, position.y - 5}, size, Color::Hex(0x000000, 0.3f),
                        size.y / 2);
  shadow->raycastTarget = false;
  // A radius of half the height makes the ends half circles.
  Image* backing = Panel(parent, name, position, size, color, size.y / 2);
  auto* button = backing->object().Add<Button>();
  Label(&backing->transform(), "Label", {0, 0}, {size.x - 24, size.y - 8}, label, fontSize, labelColor, true);
  return button;
}

Button* IconButton(Transform* parent, const std::string& name, Vec2 position, float size, const Sprite& icon,
                   Color backing, float radius) {
  // A negative radius asks for a circle: size 50 gives radius 25, and an icon 31 wide.
  Image* back = Panel(parent, name, position, {size, size}, backing, radius < 0 ? size / 2 : radius);
  auto* button = back->object().Add<Button>();
  Picture(&back->transform(), "Icon", {0, 0}, {size * 0.62f, size * 0.62f}, icon);
  return button;
}

InputField* TextInput(Transform* parent, const std::string& name, Vec2 position, Vec2 size,
                      const std::string& placeholder, int characterLimit) {
  Image* back = Panel(parent, name, position, size, Palette::FIELD, 18);
  auto* field = back->object().Add<InputField>();
  field->characterLimit = characterLimit;
  Vec2 inner{size.x - 36, size.y - 8};
  // Placeholder and typed text share one box, 18 in from each side, so typing starts where the
  // placeholder stood.
  field->placeholder = Label(&back->transform(), "Placeholder", {0, 0}, inner, placeholder, 24,
                             Color::Hex(0x8E7FB3), false, Text::Align::MiddleLeft);
  field->textComponent = Label(&back->transform(), "Text", {0, 0}, inner, "", 26, Palette::INK, true,
                               Text::Align::MiddleLeft);
  // Otherwise tags typed by the user could be read as formatting instead of shown.
  field->textComponent->richText = false;
  field->textComponent->wrap = false;
  return field;
}

namespace {
constexpr const char* MARK = "Mark";
}  // namespace

Image* AvatarChoice(Transform* parent, const std::string& prefix, float topY, float size,
                    const std::function<void(int)>& onChoose) {
  float ring = size + 16;
  // Drawn before the avatars, so it shows as a ring around the chosen one.
  Image* mark = Picture(parent, prefix + MARK, {0, 0}, {ring, ring}, {"avatar_mark"});
  for (int i = 0; i < static_cast<int>(AvatarSprites().size()); ++i) {
    // Columns stand at -168, -56, 56 and 168, centred on the parent. Avatar 5 is in column 1 of
    // row 1, so it lands at -56, 100 below topY.
    float x = -168 + 112.0f * (i % 4);
    float y = topY - 100.0f * static_cast<float>(i / 4);
    auto* image = Picture(parent, prefix + "[" + std::to_string(i) + "]", {x, y}, {size, size}, AvatarSprites()[i]);
    image->raycastTarget = true;
    // A tap only reports the number; the ring stays put until something calls MarkAvatar. The
    // listener keeps its own copy of `onChoose`, as it outlives this call.
    image->object().Add<Button>()->onClick.AddListener([onChoose, i] { onChoose(i); });
  }
  // Must follow the loop, since the avatar is looked up by name and has to exist already.
  MarkAvatar(mark, 0);
  return mark;
}

// For a ring named "pickMark" and index 3, the prefix is "pick" and the ring moves to "pick[3]".
// Renaming the ring or an avatar breaks the lookup. An index no avatar has leaves the ring where
// it was.
void MarkAvatar(Image* mark, int index) {
  if (!mark) return;
  // The mark "<prefix>Mark" sits among its avatars "<prefix>[i]".
  std::string prefix = mark->object().name.substr(0, mark->object().name.size() - std::string(MARK).size());
  Transform* avatar = mark->transform().Parent()->Find(prefix + "[" + std::to_string(index) + "]");
  if (avatar) mark->transform().localPosition = avatar->localPosition;
}

InputField* NameInput(Transform* parent, Vec2 position, std::size_t maxBytes) {
  InputField* field = TextInput(parent, "UsernameInput", position, {420, 68}, "Enter your name", NAME_CHARACTERS);
  // A picture, whose rounded corners are smooth at any scale.
  Image* back = field->object().Get<Image>();
  back->sprite = {"name_field"};
  // Replaces the field colour set by TextInput.
  back->color = Color::White();
  // The text does not wrap, so a long name would otherwise run out past the box.
  field->object().Add<RectMask>();
  // The field counts characters; what is sent on counts bytes, so a name of
  // wide letters stops earlier.
  field->onValueChanged.AddListener([field, maxBytes](const std::string& text) {
    // Twenty letters of three bytes pass the character limit but take 60 bytes, so with `maxBytes`
    // 40 they are cut. Text that already fits is left alone.
    if (text.size() > maxBytes) field->SetTextAsTyped(CutToBytes(text, maxBytes));
  });
  return field;
}

std::function<void()> Hides(ScreenObject* panel) {
  // Holds a bare pointer, so the panel must still exist whenever the listener runs.
  return [panel] { panel->SetActive(false); };
}

Image* Blocker(Transform* parent, const std::string& name, Color color) {
  return Panel(parent, name, {0, 0}, {Canvas::REFERENCE_WIDTH, Canvas::REFERENCE_HEIGHT}, color, 0);
}

DialogParts Dialog(Transform* parent, const std::string& name, Vec2 size, const std::string& title) {
  ScreenObject* root = Node(parent, name, {0, 0}, {Canvas::REFERENCE_WIDTH, Canvas::REFERENCE_HEIGHT});
  // Made before the card, so that it lies behind the card and not over it.
  Blocker(&root->transform, "Shade");
  Transform* card = &Panel(&root->transform, "Card", {0, 0}, size, Palette::CARD, 32)->transform();
  // The height follows the width at 160 to 540, so the picture is not distorted: a card 500 wide
  // gets a ribbon 430 by about 127. Its centre is 6 below the card's top edge, so it sticks out
  // above.
  Picture(card, "Ribbon", {0, size.y / 2 - 6}, {size.x * 0.86f, size.x * 0.86f * 160 / 540}, {"panel_header"});
  Label(card, "Title", {0, size.y / 2 + 2}, {size.x * 0.6f, 44}, title, 30, Color::White(), true);
  // Shade and card hang under the root, so showing the popup means activating `panel`, not `card`.
  root->SetActive(false);
  return {root, card};
}

}  // namespace Ui
