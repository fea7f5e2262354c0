/*
 * Shorthands for building interface trees in code. Node creates and places an object through the
 * Runtime; the other functions add one graphic to such an object and return that graphic, so the
 * caller can go on setting it up.
 */
#include "engine/ui/Build.h"

#include "engine/Runtime.h"

namespace Engine {

ScreenObject* Node(Transform* parent, const std::string& name, Vec2 position, Vec2 size) {
  ScreenObject* o = Runtime::Get().CreateObject(name, parent);
  o->transform.localPosition = {position.x, position.y, 0};
  o->transform.size = size;
  return o;
}

Image* Picture(Transform* parent, const std::string& name, Vec2 position, Vec2 size, const Sprite& sprite,
               Color tint) {
  auto* image = Node(parent, name, position, size)->Add<Image>();
  image->sprite = sprite;
  image->color = tint;
  // EventSystem::HitTest passes over graphics without this flag, so a picture on top of a button
  // does not block it.
  image->raycastTarget = false;
  return image;
}

Image* Panel(Transform* parent, const std::string& name, Vec2 position, Vec2 size, Color color, float radius) {
  auto* image = Node(parent, name, position, size)->Add<Image>();
  image->color = color;
  image->cornerRadius = radius;
  return image;
}

Text* Label(Transform* parent, const std::string& name, Vec2 position, Vec2 size, const std::string& text,
            float fontSize, Color color, bool bold, Text::Align align) {
  auto* label = Node(parent, name, position, size)->Add<Text>();
  label->text = text;
  label->fontSize = fontSize;
  label->color = color;
  label->bold = bold;
  label->alignment = align;
  // TextRenderer goes no lower than half the font size, so a very long text can still exceed the
  // rectangle.
  label->autoShrink = true;
  return label;
}

}  // namespace Engine
