#pragma once

#include "engine/ScreenObject.h"

/// Hours between two free spins of the menu's wheel.
inline constexpr int FREE_SPIN_HOURS = 4;

/// Builds the reward wheel's panel under `parent` (the screen's canvas),
/// hidden, and puts the wheel's FortuneWheelManager on `parent` itself: it
/// must be created with the screen and keep counting down while the panel
/// is closed. Showing the returned panel ("WheelPanel") opens the wheel; its
/// back button closes it.
Engine::ScreenObject* BuildWheelPanel(Engine::Transform* parent);
