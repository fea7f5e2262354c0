#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/ScreenObject.h"
#include "engine/ui/Build.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"

/// Building blocks for the screens' data: the app's colours and the
/// objects every screen is made of. Positions and sizes are in the canvas's
/// reference pixels (540 × 960, origin at the centre, y up).
namespace Ui {

using Engine::Color;
using Engine::ScreenObject;
using Engine::Sprite;
using Engine::Transform;
using Engine::Vec2;

namespace Palette {
inline constexpr Color NIGHT = Color::Hex(0x1B1036);
inline constexpr Color DUSK = Color::Hex(0x2A1656);
inline constexpr Color VIOLET = Color::Hex(0x5B2A9E);
inline constexpr Color CARD = Color::Hex(0x2E1A5E);
inline constexpr Color CARD_LIGHT = Color::Hex(0x3D2577);
inline constexpr Color FIELD = Color::Hex(0xF4F0FF);
inline constexpr Color GOLD = Color::Hex(0xFFC83D);
inline constexpr Color ORANGE = Color::Hex(0xF29F05);
inline constexpr Color CORAL = Color::Hex(0xFF5E7E);
inline constexpr Color TEAL = Color::Hex(0x2EC4B6);
inline constexpr Color SKY = Color::Hex(0x4CC9F0);
inline constexpr Color LIME = Color::Hex(0x8AC926);
inline constexpr Color INK = Color::Hex(0x1E1433);
inline constexpr Color MUTED = Color::Hex(0xB9A8E6);
inline constexpr Color SHADE = Color::Hex(0x000000, 0.55f);
}  // namespace Palette

/// The pictures of the avatars, indexed by avatar number; every screen
/// that shows avatars uses this order.
const std::vector<Sprite>& AvatarSprites();
/// The picture of avatar `index` in `avatars`; avatar 0 stands in for a
/// number no avatar has, and no picture for an empty list.
Sprite AvatarAt(const std::vector<Sprite>& avatars, int index);

/// A screen's camera and its canvas; returns the canvas's transform.
Transform* MakeScreenRoot(Color background = Palette::NIGHT);

using Engine::Label;
using Engine::Node;
using Engine::Panel;
using Engine::Picture;

/// A rounded button with a centred label (child "Label").
Engine::Button* TextButton(Transform* parent, const std::string& name, Vec2 position, Vec2 size,
                           const std::string& label, Color color, Color labelColor = Color::White(),
                           float fontSize = 28);
/// A button showing an icon picture on a rounded (or round) backing.
Engine::Button* IconButton(Transform* parent, const std::string& name, Vec2 position, float size, const Sprite& icon,
                           Color backing, float radius = -1);
/// A one-line text entry with a placeholder.
Engine::InputField* TextInput(Transform* parent, const std::string& name, Vec2 position, Vec2 size,
                              const std::string& placeholder, int characterLimit);
/// The avatar buttons "<prefix>[0]" … in four columns, the first row centred
/// at `topY`; a tap calls `onChoose` with the avatar's number. Returns the
/// ring "<prefix>Mark" behind the chosen one, on avatar 0 at first.
Engine::Image* AvatarChoice(Transform* parent, const std::string& prefix, float topY, float size,
                            const std::function<void(int)>& onChoose);
/// Moves the ring of an avatar choice behind avatar `index`.
void MarkAvatar(Engine::Image* mark, int index);
/// The most characters a name field takes.
inline constexpr int NAME_CHARACTERS = 30;
/// A name field that keeps a long name inside its box and takes at most
/// NAME_CHARACTERS characters of at most `maxBytes` bytes in all.
Engine::InputField* NameInput(Transform* parent, Vec2 position, std::size_t maxBytes);

/// A listener that hides `panel`, for its close buttons.
std::function<void()> Hides(ScreenObject* panel);
/// A dimming full-screen layer that catches every tap under a popup.
Engine::Image* Blocker(Transform* parent, const std::string& name, Color color = Palette::SHADE);

/// What Dialog builds: the popup's object and the card to fill.
struct DialogParts {
  ScreenObject* panel;
  Transform* card;
};
/// A popup: a full-screen object `name` (hidden) holding a blocker and a
/// card of `size` with a title ribbon.
DialogParts Dialog(Transform* parent, const std::string& name, Vec2 size, const std::string& title);

}  // namespace Ui
