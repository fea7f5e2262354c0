/*
 * Keeps a component's routines and timed calls, runs them when due and reports when they next need
 * a frame. Stopping or cancelling only flags an entry, and a later sweep erases it, so code that
 * runs from inside an entry can stop it or add others while the list is being walked. Routines and
 * calls draw their ids from one counter.
 */
#include "engine/Component.h"

#include <algorithm>

#include "engine/Runtime.h"
#include "engine/ScreenObject.h"
#include "engine/Time.h"

namespace Engine {

Component::~Component() = default;

Transform& Component::transform() const { return owner->transform; }

void Component::SetEnabled(bool value) {
  if (enabled == value) return;
  enabled = value;
  Runtime::Get().Refresh(*owner);
}

bool Component::IsRunning() const { return enabled && owner && owner->IsActive(); }

int Component::StartRoutine(Routine routine) {
  int id = nextId++;
  // A routine that is already done is not stored; its id then matches no slot, and stopping it
  // does nothing.
  if (!routine.Done()) routines.push_back({id, std::move(routine)});
  return id;
}

void Component::StopRoutine(int id) {
  for (auto& slot : routines)
    if (slot.id == id) slot.stopped = true;
  SweepRoutines();
}

void Component::StopRoutines() {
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
  // List iterators stay valid when entries are appended, so a step may start routines while this
  // pass goes on.
  auto it = routines.begin();
  for (size_t i = 0; i < count; ++i, ++it) {
    if (it->stopped) continue;
    if (it->routine.Step()) it->stopped = true;
    if (owner->IsDestroyed()) break;
  }
  stepping = false;
  SweepRoutines();
}

int Component::CallLater(std::function<void()> fn, float delay) {
  pendingCalls.push_back({nextId, std::move(fn), Time::gameTime + delay, -1});
  return nextId++;
}

int Component::CallRepeating(std::function<void()> fn, float delay, float period) {
  // A negative period is raised to 0, because below zero marks a call that fires once.
  pendingCalls.push_back({nextId, std::move(fn), Time::gameTime + delay, std::max(0.0f, period)});
  return nextId++;
}

// Leaves the entry in the list, as this may be called from the very function that RunPendingCalls
// is running.
void Component::CancelCall(int id) {
  for (auto& inv : pendingCalls)
    if (inv.id == id) inv.cancelled = true;
}

void Component::CancelCalls() {
  for (auto& inv : pendingCalls) inv.cancelled = true;
}

bool Component::HasPendingCalls() const {
  return std::any_of(pendingCalls.begin(), pendingCalls.end(), [](const PendingCall& i) { return !i.cancelled; });
}

// Waits with a known end add a due time; a frame wait or a call with period 0 asks for every
// frame. Flagged entries are skipped so that they cause no needless frames.
void Component::AddDemand(FrameDemand& demand) const {
  for (const RoutineSlot& slot : routines) {
    if (slot.stopped) continue;
    Routine::Wait wait = slot.routine.Waiting();
    if (wait.kind == Routine::WaitKind::GameTime) demand.DueAtGameTime(wait.until);
    else if (wait.kind == Routine::WaitKind::RealTime) demand.DueAtRealTime(wait.until);
    else if (wait.kind == Routine::WaitKind::Frame) demand.everyFrame = true;
  }
  for (const PendingCall& call : pendingCalls) {
    if (call.cancelled) continue;
    if (call.period == 0) demand.everyFrame = true;
    else demand.DueAtGameTime(call.due);
  }
}

void Component::RunPendingCalls() {
  if (pendingCalls.empty()) return;
  // Calls added by a call wait for the next frame.
  size_t count = pendingCalls.size();
  auto it = pendingCalls.begin();
  for (size_t i = 0; i < count; ++i, ++it) {
    // A zero period fires once per frame rather than without end.
    bool firedThisFrame = false;
    // Catches up on missed periods: with a period of 0.5, due at 1.0 and a game time of 2.1, it
    // fires for 1.0, 1.5 and 2.0, then waits for 2.5.
    while (!it->cancelled && Time::gameTime + Time::EPSILON >= it->due) {
      if (it->period == 0 && firedThisFrame) break;
      firedThisFrame = true;
      // The entry is settled before `fn` runs, so a single call no longer counts as pending inside
      // its own function, and a repeating one can cancel itself.
      if (it->period < 0) it->cancelled = true;
      else it->due += it->period == 0 ? Time::frameSeconds : it->period;
      it->fn();
      if (owner->IsDestroyed()) return;
    }
  }
  pendingCalls.remove_if([](const PendingCall& i) { return i.cancelled; });
}

}  // namespace Engine
