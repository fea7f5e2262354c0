#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Transform.h"

namespace Engine {

/// A named object of a screen with a transform and components.
class ScreenObject {
 public:
  explicit ScreenObject(std::string objectName) : name(std::move(objectName)), transform(*this) {}
  ScreenObject(const ScreenObject&) = delete;
  ScreenObject& operator=(const ScreenObject&) = delete;

  std::string name;
  Transform transform;
  /// Physics layer for ray casts (0 to 31).
  int layer = 0;

  bool IsActiveSelf() const { return activeSelf; }
  /// Active itself and all of its parents.
  bool IsActive() const;
  void SetActive(bool value);

  template <typename T, typename... Args>
  T* Add(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    Attach(std::move(component));
    return raw;
  }

  template <typename T>
  T* Get() const {
    for (const auto& c : components)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }

  /// The first component of type T on this object or below it, depth first.
  template <typename T>
  T* FindBelow(bool includeInactive = false) const {
    if (!includeInactive && !IsActive()) return nullptr;
    if (T* t = Get<T>()) return t;
    for (Transform* child : transform.Children())
      if (T* t = child->object.FindBelow<T>(includeInactive)) return t;
    return nullptr;
  }

  /// Every component of type T on this object and below it, depth first.
  template <typename T>
  std::vector<T*> AllBelow(bool includeInactive = false) const {
    std::vector<T*> found;
    CollectInChildren(found, includeInactive);
    return found;
  }

  template <typename T>
  T* FindAbove() const {
    for (const Transform* t = &transform; t; t = t->Parent())
      if (T* c = t->object.Get<T>()) return c;
    return nullptr;
  }

  const std::vector<std::unique_ptr<Component>>& Components() const { return components; }
  bool IsDestroyed() const { return destroyed; }

 private:
  template <typename T>
  void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
    if (!includeInactive && !IsActive()) return;
    for (const auto& c : components)
      if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
    for (Transform* child : transform.Children()) child->object.CollectInChildren(found, includeInactive);
  }

  friend class Runtime;
  friend class Transform;

  void Attach(std::unique_ptr<Component> component);
  void HierarchyChanged();

  bool activeSelf = true;
  bool destroyed = false;
  bool persistent = false;
  std::vector<std::unique_ptr<Component>> components;
};

}  // namespace Engine
