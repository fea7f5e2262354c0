#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace Engine {

/// A picture by name: assets/images/<name>.svg. An empty name is no picture.
struct Sprite {
  std::string name;

  explicit operator bool() const { return !name.empty(); }
  bool operator==(const Sprite&) const = default;
};

/// Something drawn in an object's rectangle. With raycastTarget set it also
/// catches taps, so a graphic drawn above a button shields it.
class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;
  /// Order among world objects (ignored inside a canvas, where the tree
  /// order decides).
  int sortingOrder = 0;
};

/// A picture with a tint, or a plain (optionally rounded) rectangle when it
/// has no picture, shown in part according to the fill amount.
class Image : public Graphic {
 public:
  enum class FillMethod { None, Horizontal, Vertical, Radial360 };
  enum class Origin { Start, End };

  Sprite sprite;
  FillMethod fillMethod = FillMethod::None;
  /// Horizontal: Start fills from the left; Vertical: from the bottom;
  /// Radial360: from the top, clockwise (End: counter-clockwise).
  Origin fillOrigin = Origin::Start;
  float fillAmount = 1;
  /// Corner radius, in the rectangle's own units, of a plain rectangle.
  float cornerRadius = 0;
  /// Keeps the picture's proportions inside the rectangle.
  bool preserveAspect = false;
};

/// Text in an object's rectangle. With richText, <b>…</b> and
/// <color=#RRGGBB>…</color> style parts of it; texts typed by a user are
/// shown with richText off, so they read exactly as typed.
class Text : public Graphic {
 public:
  enum class Align { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

  Text() { raycastTarget = false; }

  std::string text;
  float fontSize = 28;
  bool bold = false;
  bool richText = true;
  Align alignment = Align::MiddleCenter;
  /// Wraps at the rectangle's width; otherwise one line per line break.
  bool wrap = true;
  /// Shrinks the font, down to half its size, until the text fits.
  bool autoShrink = false;
  float lineSpacing = 1.15f;
};

}  // namespace Engine
