#pragma once

#include <functional>
#include <list>

#include "engine/FrameWait.h"
#include "engine/Routine.h"

namespace Engine {

class ScreenObject;
class Transform;

/// Behaviour attached to an object. The engine calls, in order: OnCreate once
/// when the object first becomes active, OnActivate each time it becomes
/// active and enabled, OnStartUp once before its first frame, OnFrame every
/// frame while active and enabled, OnDeactivate when it stops being active or
/// enabled, OnDestroyed when it is destroyed. Objects built together (a
/// screen, a template) get all their OnCreate calls, then all OnActivate calls,
/// once every field has been set.
class Component {
 public:
  virtual ~Component();
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  ScreenObject& object() const { return *owner; }
  Transform& transform() const;

  bool IsEnabled() const { return enabled; }
  void SetEnabled(bool value);
  /// Enabled, and its object and all its parents active.
  bool IsRunning() const;

  /// Keeps a started routine running from the frame loop. Returns its id.
  int StartRoutine(Routine routine);
  void StopRoutine(int id);
  void StopRoutines();

  /// Calls `fn` once after `delay` seconds of game time.
  int CallLater(std::function<void()> fn, float delay);
  /// Calls `fn` after `delay` seconds of game time, then every `period`
  /// seconds. The period is added to the due time, so calls never drift.
  int CallRepeating(std::function<void()> fn, float delay, float period);
  void CancelCall(int id);
  void CancelCalls();
  bool HasPendingCalls() const;

 protected:
  virtual void OnCreate() {}
  virtual void OnActivate() {}
  virtual void OnStartUp() {}
  virtual void OnFrame(float frameSeconds) { (void)frameSeconds; }
  virtual void OnDeactivate() {}
  virtual void OnDestroyed() {}
  virtual void OnFocusChanged(bool hasFocus) { (void)hasFocus; }

 private:
  friend class ScreenObject;
  friend class Runtime;

  struct RoutineSlot {
    int id;
    Routine routine;
    bool stopped = false;
  };
  struct PendingCall {
    int id;
    std::function<void()> fn;
    double due;
    double period;  // below zero: once
    bool cancelled = false;
  };

  void StepRoutines();
  void RunPendingCalls();
  /// Adds when its routines and calls are due.
  void AddDemand(FrameDemand& demand) const;
  void SweepRoutines();

  ScreenObject* owner = nullptr;
  bool enabled = true;
  bool created = false;
  bool started = false;
  bool activateCalled = false;  // OnActivate called without a matching OnDeactivate
  bool stepping = false;
  int nextId = 1;
  std::list<RoutineSlot> routines;
  std::list<PendingCall> pendingCalls;
};

}  // namespace Engine
