#pragma once

#include <string>

#include "engine/Math.h"
#include "engine/ScreenObject.h"
#include "engine/ui/Graphic.h"

namespace Engine {

/// An empty object under `parent`, at `position` in the parent's units, of
/// `size`.
ScreenObject* Node(Transform* parent, const std::string& name, Vec2 position, Vec2 size);
/// A tinted picture that lets taps through to what lies under it.
Image* Picture(Transform* parent, const std::string& name, Vec2 position, Vec2 size, const Sprite& sprite,
               Color tint = Color::White());
/// A plain rounded rectangle; it catches taps.
Image* Panel(Transform* parent, const std::string& name, Vec2 position, Vec2 size, Color color, float radius = 24);
/// A text that shrinks to fit its rectangle.
Text* Label(Transform* parent, const std::string& name, Vec2 position, Vec2 size, const std::string& text,
            float fontSize, Color color = Color::White(), bool bold = false,
            Text::Align align = Text::Align::MiddleCenter);

}  // namespace Engine
