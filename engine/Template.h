#pragma once

#include <functional>

#include "engine/Runtime.h"
#include "engine/ScreenObject.h"

namespace Engine {

/// Makes new objects of one kind: a function that builds one object (with
/// its children and components) under a parent and returns it.
using Template = std::function<ScreenObject*(Transform* parent)>;

/// Builds a copy of `model` under `parent`. Its start-up calls run once it
/// is fully built, like a screen's.
inline ScreenObject* CreateFrom(const Template& model, Transform* parent) {
  if (!model) return nullptr;
  Construction construction;
  return model(parent);
}

}  // namespace Engine
