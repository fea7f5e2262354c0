#pragma once

#include <functional>
#include <list>

#include "engine/Routine.h"

namespace Engine {

class GameObject;
class Transform;

/// Behaviour attached to an object. The engine calls, in order: Awake once
/// when the object first becomes active, OnEnable each time it becomes
/// active and enabled, Start once before its first Update, Update every
/// frame while active and enabled, OnDisable when it stops being active or
/// enabled, OnDestroy when it is destroyed. Objects built together (a
/// screen, a template) get all their Awake calls, then all OnEnable calls,
/// once every field has been set.
class Component {
 public:
  virtual ~Component();
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *owner; }
  Transform& transform() const;

  bool IsEnabled() const { return enabled; }
  void SetEnabled(bool value);
  /// Enabled, and its object and all its parents active.
  bool IsActiveAndEnabled() const;

  /// Keeps a started routine running from the frame loop. Returns its id.
  int StartCoroutine(Routine routine);
  void StopCoroutine(int id);
  void StopAllCoroutines();

  /// Calls `fn` once after `delay` seconds of game time.
  int Invoke(std::function<void()> fn, float delay);
  /// Calls `fn` after `delay` seconds of game time, then every `period`
  /// seconds. The period is added to the due time, so calls never drift.
  int InvokeRepeating(std::function<void()> fn, float delay, float period);
  void CancelInvoke(int id);
  void CancelInvoke();
  bool IsInvoking() const;

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update(float deltaTime) { (void)deltaTime; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationFocus(bool hasFocus) { (void)hasFocus; }

 private:
  friend class GameObject;
  friend class Runtime;

  struct RoutineSlot {
    int id;
    Routine routine;
    bool stopped = false;
  };
  struct Invocation {
    int id;
    std::function<void()> fn;
    double due;
    double period;  // below zero: once
    bool cancelled = false;
  };

  void StepRoutines();
  void RunInvocations();
  void SweepRoutines();

  GameObject* owner = nullptr;
  bool enabled = true;
  bool awoken = false;
  bool started = false;
  bool enableCalled = false;  // OnEnable called without a matching OnDisable
  bool stepping = false;
  int nextId = 1;
  std::list<RoutineSlot> routines;
  std::list<Invocation> invocations;
};

}  // namespace Engine
