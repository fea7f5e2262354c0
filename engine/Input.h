#pragma once

#include <string>
#include <vector>

#include "engine/Math.h"

namespace Engine {

/// Pointer and keyboard state of the current frame. Backends and the
/// automation interface feed events in; per-frame code reads the state.
class Input {
 public:
  /// Copy: Ctrl+C (or the system's copy shortcut).
  enum class Key { Backspace, Delete, Enter, Escape, Left, Right, Home, End, Tab, Copy };

  /// The pointer's position in screen pixels (origin top-left, y down).
  static Vec2 mousePosition() { return position; }
  static bool GetMouseButtonDown(int button) { return button == 0 && pressedThisFrame; }
  static bool GetMouseButtonUp(int button) { return button == 0 && releasedThisFrame; }
  static bool GetMouseButton(int button) { return button == 0 && held; }
  /// Text typed during this frame (UTF-8), and keys pressed.
  static const std::string& TypedText() { return typed; }
  static const std::vector<Key>& KeysDown() { return keys; }
  static float ScrollDelta() { return scroll; }

  // Event feed, used by backends and the automation interface.
  static void PointerMove(Vec2 p) { position = p; }
  static void PointerDown(Vec2 p);
  static void PointerUp(Vec2 p);
  static void TextTyped(const std::string& text) { typed += text; }
  static void KeyPressed(Key key) { keys.push_back(key); }
  static void Scrolled(float amount) { scroll += amount; }

  /// Clears the per-frame parts of the state once a frame has run.
  static void EndFrame();
  static void Reset();

  /// Presses and releases of the frame, in order, for the event system.
  struct PointerEvent {
    bool down;
    Vec2 position;
  };
  static const std::vector<PointerEvent>& PointerEvents() { return events; }

 private:
  static inline Vec2 position;
  static inline bool pressedThisFrame = false;
  static inline bool releasedThisFrame = false;
  static inline bool held = false;
  static inline std::string typed;
  static inline std::vector<Key> keys;
  static inline float scroll = 0;
  static inline std::vector<PointerEvent> events;
};

}  // namespace Engine
