/*
 * Keeps the runtime in step with an object: a change to its active flag, components or place in
 * the hierarchy ends in Runtime::Refresh, except that components attached during construction wait
 * in pendingAwake.
 */
#include "engine/GameObject.h"

#include "engine/Runtime.h"

namespace Engine {

bool GameObject::ActiveInHierarchy() const {
  for (const Transform* t = &transform; t; t = t->Parent())
    if (!t->gameObject.activeSelf) return false;
  return !destroyed;
}

void GameObject::SetActive(bool value) {
  if (activeSelf == value) return;
  activeSelf = value;
  Runtime::Get().Refresh(*this);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  // The owner is set first, because Refresh reaches the object through it.
  component->owner = this;
  Component* raw = component.get();
  components.push_back(std::move(component));
  Runtime& runtime = Runtime::Get();
  if (runtime.constructionDepth > 0) {
    runtime.pendingAwake.push_back(raw);
  } else {
    runtime.Refresh(*this);
  }
}

void GameObject::HierarchyChanged() { Runtime::Get().Refresh(*this); }

}  // namespace Engine
