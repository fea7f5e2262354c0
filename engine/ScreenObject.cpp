/*
 * Changes to an object's active flag, components or place in the tree are passed on to
 * Runtime::Refresh for that object.
 */
#include "engine/ScreenObject.h"

#include "engine/Runtime.h"

namespace Engine {

bool ScreenObject::IsActive() const {
  for (const Transform* t = &transform; t; t = t->Parent())
    if (!t->object.activeSelf) return false;
  return !destroyed;
}

void ScreenObject::SetActive(bool value) {
  if (activeSelf == value) return;
  activeSelf = value;
  Runtime::Get().Refresh(*this);
}

void ScreenObject::Attach(std::unique_ptr<Component> component) {
  component->owner = this;
  Component* raw = component.get();
  components.push_back(std::move(component));
  Runtime& runtime = Runtime::Get();
  // Inside a construction the component only joins the pending list, since its fields may still be
  // unset.
  if (runtime.constructionDepth > 0) {
    runtime.pendingCreate.push_back(raw);
  } else {
    runtime.Refresh(*this);
  }
}

void ScreenObject::HierarchyChanged() { Runtime::Get().Refresh(*this); }

}  // namespace Engine
