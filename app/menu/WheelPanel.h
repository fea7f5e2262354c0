#pragma once

#include "engine/ScreenObject.h"

/// Builds the reward wheel's panel under `parent` (the screen's canvas),
/// hidden, and puts the wheel's FortuneWheelManager on `parent` itself: it
/// must be created with the screen and keep counting down while the panel
/// is closed. Showing the returned panel ("WheelPanel") opens the wheel; its
/// back button closes it.
Engine::ScreenObject* BuildWheelPanel(Engine::Transform* parent);
