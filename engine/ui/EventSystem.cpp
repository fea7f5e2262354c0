/*
 * Carries pointer events to buttons, text fields and scroll views. Press records what lies under
 * the pointer, Move turns a long enough movement into scrolling, and Release clicks or cancels.
 * What a press found is kept in static members across frames until the release.
 */
#include "engine/ui/EventSystem.h"

#include <cmath>

#include "engine/Input.h"
#include "engine/ScreenObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"

namespace Engine {

ScreenObject* EventSystem::HitTest(Vec2 screen) {
  // The list is built anew for each test, so a press sees changes made by earlier events of the
  // same frame.
  std::vector<DrawItem> items = CollectDrawList();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!it->graphic->raycastTarget) continue;
    if (HitsItem(*it, screen)) return &it->graphic->object();
  }
  return nullptr;
}

void EventSystem::Reset() {
  pressedButton = nullptr;
  pressedScroll = pressedAcross = pressedUpDown = nullptr;
  focused = nullptr;
  pressing = dragging = pressTaken = false;
}

void EventSystem::DropDestroyed() {
  if (pressedButton && pressedButton->object().IsDestroyed()) pressedButton = nullptr;
  if (pressedScroll && pressedScroll->object().IsDestroyed()) pressedScroll = nullptr;
  if (focused && focused->object().IsDestroyed()) focused = nullptr;
}

void EventSystem::SetFocusedInput(InputField* field) {
  if (focused && focused != field) {
    InputField* previous = focused;
    // Cleared before Unfocus, so that a call back into this method finds no old field to unfocus
    // again.
    focused = nullptr;
    previous->Unfocus();
  }
  focused = field;
}

void EventSystem::Process() {
  // Saved first because Press overwrites lastPosition.
  Vec2 before = lastPosition;
  pressTaken = false;
  for (const Input::PointerEvent& e : Input::PointerEvents()) {
    if (e.down) Press(e.position);
    else Release(e.position);
  }
  if (pressing && Input::GetMouseButton(0) && !(Input::mousePosition() == before)) Move(Input::mousePosition());
  if (float wheel = Input::ScrollDelta(); wheel != 0) {
    if (ScreenObject* hit = HitTest(Input::mousePosition()))
      if (auto* scroll = ScrollRect::Above(*hit, false))
        scroll->Drag({0, -wheel * scroll->scrollSensitivity});
  }
  lastPosition = Input::mousePosition();
}

void EventSystem::Press(Vec2 p) {
  ScreenObject* hit = HitTest(p);
  pressTaken |= hit != nullptr;
  pressing = true;
  dragging = false;
  pressPosition = lastPosition = p;
  pressedButton = hit ? hit->FindAbove<Button>() : nullptr;
  pressedAcross = hit ? ScrollRect::Above(*hit, true) : nullptr;
  pressedUpDown = hit ? ScrollRect::Above(*hit, false) : nullptr;
  pressedScroll = nullptr;
  // A disabled button is remembered but not shown as pressed; Click refuses it on release.
  if (pressedButton) pressedButton->pressed = pressedButton->interactable;
  InputField* field = hit ? hit->FindAbove<InputField>() : nullptr;
  if (field) field->Focus();
  else SetFocusedInput(nullptr);
}

void EventSystem::Move(Vec2 p) {
  // Moving 9 across and 8 down is about 12.04 pixels and starts a drag, here across. With no
  // scroll view above the press no drag starts, so a long movement can still end in a click.
  if (!dragging && (pressedAcross || pressedUpDown) &&
      std::hypot(p.x - pressPosition.x, p.y - pressPosition.y) >= DRAG_THRESHOLD) {
    dragging = true;
    bool across = std::abs(p.x - pressPosition.x) > std::abs(p.y - pressPosition.y);
    // If no view moves along the main direction, the other one takes the drag.
    pressedScroll = across ? (pressedAcross ? pressedAcross : pressedUpDown)
                           : (pressedUpDown ? pressedUpDown : pressedAcross);
    if (pressedButton) pressedButton->pressed = false;
  }
  if (dragging && pressedScroll) {
    // Drag gets interface units: 20 pixels at a scale of 2 become 10.
    float scale = Canvas::Scale();
    // Screen y points down, interface y up.
    pressedScroll->Drag({(p.x - lastPosition.x) / scale, -(p.y - lastPosition.y) / scale});
  }
  lastPosition = p;
}

void EventSystem::Release(Vec2 p) {
  if (pressing && !dragging && pressedButton) {
    if (pressedButton) pressedButton->pressed = false;
    // Tested again at the release point, since the pointer may have left the button or something
    // may now cover it.
    ScreenObject* hit = HitTest(p);
    if (hit && hit->FindAbove<Button>() == pressedButton) pressedButton->Click();
  } else if (pressedButton) {
    pressedButton->pressed = false;
  }
  pressing = dragging = false;
  pressedButton = nullptr;
  pressedScroll = pressedAcross = pressedUpDown = nullptr;
}

}  // namespace Engine
