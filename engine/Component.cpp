#include "engine/Component.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Runtime.h"
#include "engine/Time.h"

namespace Engine {

Component::~Component() = default;

Transform& Component::transform() const { return owner->transform; }

void Component::SetEnabled(bool value) {
  if (enabled == value) return;
  enabled = value;
  Runtime::Get().Refresh(*owner);
}

bool Component::IsActiveAndEnabled() const { return enabled && owner && owner->ActiveInHierarchy(); }

int Component::StartCoroutine(Routine routine) {
  int id = nextId++;
  if (!routine.Done()) routines.push_back({id, std::move(routine)});
  return id;
}

void Component::StopCoroutine(int id) {
  for (auto& slot : routines)
    if (slot.id == id) slot.stopped = true;
  SweepRoutines();
}

void Component::StopAllCoroutines() {
  for (auto& slot : routines) slot.stopped = true;
  SweepRoutines();
}

void Component::SweepRoutines() {
  // A routine may stop itself from inside its own step; its frame is freed
  // only once the step has returned.
  if (stepping) return;
  routines.remove_if([](const RoutineSlot& s) { return s.stopped; });
}

void Component::StepRoutines() {
  if (routines.empty()) return;
  stepping = true;
  // Routines started during this pass take their first wait from now on.
  size_t count = routines.size();
  auto it = routines.begin();
  for (size_t i = 0; i < count; ++i, ++it) {
    if (it->stopped) continue;
    if (it->routine.Step()) it->stopped = true;
    if (owner->IsDestroyed()) break;
  }
  stepping = false;
  SweepRoutines();
}

int Component::Invoke(std::function<void()> fn, float delay) {
  invocations.push_back({nextId, std::move(fn), Time::time + delay, -1});
  return nextId++;
}

int Component::InvokeRepeating(std::function<void()> fn, float delay, float period) {
  invocations.push_back({nextId, std::move(fn), Time::time + delay, std::max(0.0f, period)});
  return nextId++;
}

void Component::CancelInvoke(int id) {
  for (auto& inv : invocations)
    if (inv.id == id) inv.cancelled = true;
}

void Component::CancelInvoke() {
  for (auto& inv : invocations) inv.cancelled = true;
}

bool Component::IsInvoking() const {
  return std::any_of(invocations.begin(), invocations.end(), [](const Invocation& i) { return !i.cancelled; });
}

void Component::RunInvocations() {
  if (invocations.empty()) return;
  // Calls added by a call wait for the next frame.
  size_t count = invocations.size();
  auto it = invocations.begin();
  for (size_t i = 0; i < count; ++i, ++it) {
    // A zero period fires once per frame rather than without end.
    bool firedThisFrame = false;
    while (!it->cancelled && Time::time + Time::EPSILON >= it->due) {
      if (it->period == 0 && firedThisFrame) break;
      firedThisFrame = true;
      if (it->period < 0) it->cancelled = true;
      else it->due += it->period == 0 ? Time::deltaTime : it->period;
      it->fn();
      if (owner->IsDestroyed()) return;
    }
  }
  invocations.remove_if([](const Invocation& i) { return i.cancelled; });
}

}  // namespace Engine
