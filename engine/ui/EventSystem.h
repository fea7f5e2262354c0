#pragma once

#include "engine/Math.h"

namespace Engine {

class ScreenObject;
class Button;
class InputField;
class ScrollRect;

/// Routes the pointer to the interface: a press goes to the topmost graphic
/// that catches taps under the pointer, and the button, text field or scroll
/// view it belongs to. A tap clicks a button when it ends on the same button
/// it began on; a press that turns into a drag scrolls instead.
class EventSystem {
 public:
  /// Runs once per frame, before OnFrame, on the frame's pointer events.
  static void Process();
  static void Reset();
  /// Forgets buttons, fields and scroll views whose objects were destroyed.
  static void DropDestroyed();

  /// The object of the topmost tap-catching graphic at a screen point.
  static ScreenObject* HitTest(Vec2 screen);
  /// Whether a press of this frame landed on a graphic that catches taps,
  /// judged against the screen as the press found it. A screen that reacts
  /// to presses of its own, such as a board under the interface, leaves
  /// such a press to the interface.
  static bool PressTakenThisFrame() { return pressTaken; }

  static InputField* FocusedInput() { return focused; }
  static void SetFocusedInput(InputField* field);

  /// Pixels a press must move before it becomes a drag.
  static constexpr float DRAG_THRESHOLD = 12;

 private:
  static void Press(Vec2 p);
  static void Release(Vec2 p);
  static void Move(Vec2 p);

  static inline Button* pressedButton = nullptr;
  /// The nearest scroll views above the pressed object that move across
  /// and up and down; a drag takes the one along its main direction.
  static inline ScrollRect* pressedAcross = nullptr;
  static inline ScrollRect* pressedUpDown = nullptr;
  static inline ScrollRect* pressedScroll = nullptr;
  static inline InputField* focused = nullptr;
  static inline Vec2 pressPosition;
  static inline Vec2 lastPosition;
  static inline bool pressing = false;
  static inline bool dragging = false;
  static inline bool pressTaken = false;
};

}  // namespace Engine
