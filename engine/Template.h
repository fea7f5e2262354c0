#pragma once

#include <functional>

#include "engine/GameObject.h"
#include "engine/Runtime.h"

namespace Engine {

/// Makes new objects of one kind: a function that builds one object (with
/// its children and components) under a parent and returns it.
using Template = std::function<GameObject*(Transform* parent)>;

/// Builds a copy of `prefab` under `parent`. Its start-up calls run once it
/// is fully built, like a screen's.
inline GameObject* Instantiate(const Template& prefab, Transform* parent) {
  if (!prefab) return nullptr;
  Construction construction;
  return prefab(parent);
}

}  // namespace Engine
