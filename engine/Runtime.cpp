/*
 * Owns the tree of screen objects and drives it frame by frame. Refresh brings components to life
 * or puts them to rest as their objects change; during a construction it does nothing, and
 * EndConstruction catches up. Objects leave in two steps: DestroyNow makes the closing calls,
 * marks and detaches them, and Sweep frees them. Frame advances the clocks, runs input, start-ups,
 * components, routines, tweens and hooks in a fixed order, and leaves requested destructions and
 * screen changes to EndOfFrame.
 */
#include "engine/Runtime.h"

#include <algorithm>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/ui/EventSystem.h"

namespace Engine {

Runtime& Runtime::Get() {
  static Runtime runtime;
  return runtime;
}

void Runtime::Reset() {
  Runtime& r = Get();
  // DestroyNow detaches each root, so the loop walks a copy of the list.
  for (Transform* root : std::vector<Transform*>(r.roots)) r.DestroyNow(&root->object);
  r.objects.clear();
  r.roots.clear();
  r.pendingDestroy.clear();
  r.pendingCreate.clear();
  r.pendingStart.clear();
  r.screens.clear();
  r.activeScreen.clear();
  r.pendingScreen.clear();
  r.frameHooks.clear();
  r.changeDue = FrameDemand::NEVER;
  r.constructionDepth = 0;
  r.hasFocus = true;
  Time::Reset();
  Input::Reset();
  EventSystem::Reset();
}

ScreenObject* Runtime::CreateObject(const std::string& name, Transform* parent) {
  // Held by pointer, so an object's address stays the same when the list grows.
  objects.push_back(std::make_unique<ScreenObject>(name));
  ScreenObject* object = objects.back().get();
  object->transform.parent = parent;
  (parent ? parent->children : roots).push_back(&object->transform);
  return object;
}

// Only queues the object, which stays usable until EndOfFrame; null, destroyed and already queued
// objects are ignored.
void Runtime::Destroy(ScreenObject* object) {
  if (!object || object->destroyed) return;
  if (std::find(pendingDestroy.begin(), pendingDestroy.end(), object) == pendingDestroy.end())
    pendingDestroy.push_back(object);
}

void Runtime::KeepAcrossScreens(ScreenObject* object) {
  // BuildScreen looks at the persistent flag of roots only, so a child must become a root to
  // survive.
  if (object->transform.Parent()) object->transform.SetParent(nullptr, true);
  object->persistent = true;
}

ScreenObject* Runtime::Find(const std::string& path) const {
  auto slash = path.find('/');
  // For "A/B/C" the head is "A" and "B/C" is looked up below it; without a slash the head is the
  // whole path.
  std::string head = path.substr(0, slash);
  // Depth first, in sibling order: the first object a reader of the tree
  // meets. A path "A/B" starts at the first A under which B exists.
  std::vector<Transform*> stack(roots.rbegin(), roots.rend());
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    if (t->object.name == head && !t->object.destroyed) {
      if (slash == std::string::npos) return &t->object;
      if (Transform* found = t->Find(path.substr(slash + 1))) return &found->object;
    }
    // Pushed in reverse, so that the first child is the next one popped.
    stack.insert(stack.end(), t->Children().rbegin(), t->Children().rend());
  }
  return nullptr;
}

void Runtime::EndConstruction() {
  // Constructions can nest; only the end of the outermost one goes on.
  if (--constructionDepth > 0) return;
  constructionDepth = 0;
  std::vector<Component*> fresh;
  // Swapped out, so calls made below can queue components without disturbing the loops.
  fresh.swap(pendingCreate);
  for (Component* c : fresh) {
    // Components of inactive objects are passed over here; Refresh creates them when their object
    // becomes active.
    if (c->owner->destroyed || c->created || !c->owner->IsActive()) continue;
    c->created = true;
    c->OnCreate();
  }
  // A second loop, so that components built together have had their OnCreate before this loop
  // activates them.
  for (Component* c : fresh) {
    if (c->owner->destroyed || !c->created) continue;
    Refresh(*c->owner);
  }
}

// Compares the state each component should have with the calls it has already had, and makes only
// the missing ones. Calling it again with nothing changed does nothing.
void Runtime::Refresh(ScreenObject& object) {
  if (constructionDepth > 0 || object.destroyed) return;
  std::vector<Component*> subtree;
  CollectComponents(&object.transform, subtree);
  for (Component* c : subtree) {
    bool active = c->owner->IsActive();
    if (active && !c->created) {
      c->created = true;
      c->OnCreate();
    }
    bool want = active && c->enabled && !c->owner->destroyed;
    if (want && !c->activateCalled) {
      // Set before the call, so a Refresh from inside OnActivate does not activate the component
      // twice.
      c->activateCalled = true;
      c->OnActivate();
      // Start-up happens once in a component's life: enabling it again does not queue it again.
      if (!c->started && std::find(pendingStart.begin(), pendingStart.end(), c) == pendingStart.end())
        pendingStart.push_back(c);
    } else if (!want && c->activateCalled) {
      c->activateCalled = false;
      c->OnDeactivate();
      // Deactivation ends the object's routines, as hiding a panel ends its waits.
      c->StopRoutines();
    }
  }
}

// Lists an object's components before those of its children, which sets the order of calls in a
// frame.
void Runtime::CollectComponents(const Transform* t, std::vector<Component*>& out) const {
  for (const auto& c : t->object.components) out.push_back(c.get());
  for (const Transform* child : t->children) CollectComponents(child, out);
}

// Returns a new list, so calls that add or remove components do not disturb a loop over it.
std::vector<Component*> Runtime::LiveComponents() const {
  std::vector<Component*> out;
  for (const Transform* root : roots) CollectComponents(root, out);
  return out;
}

void Runtime::RunStarts() {
  // Start calls may add components; they start in the same pass.
  for (size_t i = 0; i < pendingStart.size(); ++i) {
    // Read by index, because OnStartUp may grow the list and move its storage.
    Component* c = pendingStart[i];
    if (c->started || c->owner->destroyed || !c->IsRunning()) continue;
    c->started = true;
    c->OnStartUp();
  }
  // Components that are not running yet stay queued and start in a later pass.
  std::erase_if(pendingStart, [](Component* c) { return c->started || c->owner->destroyed; });
}

void Runtime::RegisterScreen(const std::string& name, ScreenBuilder builder) { screens[name] = std::move(builder); }

void Runtime::LoadScreen(const std::string& name) {
  if (!HasScreen(name)) {
    Log::Error("Screen '{}' couldn't be loaded: no screen of that name", name);
    return;
  }
  // Only noted here: EndOfFrame builds the screen, and the last request in a frame wins.
  pendingScreen = name;
}

// Replaces the screen inside the call, so pointers to objects that do not persist are dead
// afterwards.
void Runtime::LoadScreenNow(const std::string& name) {
  if (!HasScreen(name)) {
    Log::Error("Screen '{}' couldn't be loaded: no screen of that name", name);
    return;
  }
  BuildScreen(name);
}

void Runtime::BuildScreen(const std::string& name) {
  for (Transform* root : std::vector<Transform*>(roots))
    if (!root->object.persistent) DestroyNow(&root->object);
  Sweep();
  EventSystem::Reset();
  activeScreen = name;
  Log::Info("screen {} loaded", name);
  {
    // The inner block ends the Construction before RunStarts, which needs components that are
    // already active.
    Construction construction;
    screens[name]();
  }
  RunStarts();
}

void Runtime::DestroyNow(ScreenObject* object) {
  if (object->destroyed) return;
  std::vector<Component*> subtree;
  CollectComponents(&object->transform, subtree);
  // The whole subtree is deactivated before the first OnDestroyed. A component gets each closing
  // call only if it had the opening one.
  for (Component* c : subtree) {
    if (c->activateCalled) {
      c->activateCalled = false;
      c->OnDeactivate();
    }
  }
  for (Component* c : subtree)
    if (c->created) c->OnDestroyed();
  std::vector<Transform*> stack{&object->transform};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    t->object.destroyed = true;
    stack.insert(stack.end(), t->children.begin(), t->children.end());
  }
  // Only the top is detached; the objects below stay linked to it until Sweep frees them.
  object->transform.Detach();
  EventSystem::DropDestroyed();
  Tween::DropDestroyed();
  // An OnDestroyed or OnDeactivate above may have asked to destroy an object that
  // is gone now; Sweep frees it, so no request may keep pointing at it.
  std::erase_if(pendingDestroy, [](ScreenObject* o) { return o->destroyed; });
  std::erase_if(pendingCreate, [](Component* c) { return c->owner->destroyed; });
  std::erase_if(pendingStart, [](Component* c) { return c->owner->destroyed; });
}

void Runtime::Sweep() {
  std::erase_if(objects, [](const std::unique_ptr<ScreenObject>& o) { return o->destroyed; });
}

int Runtime::AddFrameHook(std::function<void()> hook, bool woken) {
  // Ids keep counting up, even across Reset, so a stale id cannot remove a newer hook.
  frameHooks[nextHookId] = {std::move(hook), woken};
  return nextHookId++;
}

void Runtime::RemoveFrameHook(int id) { frameHooks.erase(id); }

bool Runtime::HasPolledFrameHooks() const {
  return std::any_of(frameHooks.begin(), frameHooks.end(), [](const auto& entry) { return !entry.second.woken; });
}

FrameDemand Runtime::Demand() const {
  FrameDemand demand;
  // A queued start-up, a requested screen or a running tween needs the very next frame.
  demand.everyFrame = !pendingStart.empty() || !pendingScreen.empty() || Tween::AnyRunning();
  demand.DueAtGameTime(changeDue);
  // The frame runs the calls and routines of every live component, running or not.
  for (Component* c : LiveComponents())
    if (!c->owner->destroyed) c->AddDemand(demand);
  return demand;
}

void Runtime::SetFocus(bool focus) {
  // A repeated report of the same focus makes no calls.
  if (focus == hasFocus) return;
  hasFocus = focus;
  for (Component* c : LiveComponents())
    if (c->IsRunning()) c->OnFocusChanged(focus);
}

void Runtime::Frame(double realSeconds) {
  // A long pause is cut to MAX_DELTA for game time, while real time takes it whole. At scale 0.5,
  // a frame of 0.016 s below that limit advances game time by 0.008 s.
  double gameSeconds = std::min(realSeconds, MAX_DELTA) * Time::scale;
  Time::frameNumber++;
  Time::realFrameSeconds = static_cast<float>(realSeconds);
  Time::frameSeconds = static_cast<float>(gameSeconds);
  Time::realTime += realSeconds;
  Time::gameTime += gameSeconds;
  // Cleared before the frame's work, so a time set during this frame is still there for Demand.
  changeDue = FrameDemand::NEVER;

  EventSystem::Process();
  RunStarts();
  // Each phase takes a new list, so objects made in one phase join the next. A component activated
  // during this loop has not started yet and waits for the next RunStarts.
  for (Component* c : LiveComponents())
    if (!c->owner->destroyed && c->started && c->IsRunning()) c->OnFrame(Time::frameSeconds);
  for (Component* c : LiveComponents())
    if (!c->owner->destroyed) c->RunPendingCalls();
  for (Component* c : LiveComponents())
    if (!c->owner->destroyed) c->StepRoutines();
  Tween::Step(gameSeconds);
  // Hooks may add or remove hooks: the loop walks a copy, the count check skips those removed
  // meanwhile, and added ones first run in the next frame.
  for (const auto& [id, hook] : std::map<int, FrameHook>(frameHooks))
    if (frameHooks.count(id)) hook.call();
  // Comes after the hooks, so every phase of the frame sees the same input.
  Input::EndFrame();
  EndOfFrame();
}

void Runtime::EndOfFrame() {
  // Objects are freed only by Sweep, so a child listed after its parent is
  // still readable here. Destructions asked for by these ones (an OnDestroyed
  // that destroys what it made) happen in the same frame.
  while (!pendingDestroy.empty()) {
    std::vector<ScreenObject*> doomed;
    // Taken out first, because DestroyNow edits pendingDestroy and its calls may add to it; the
    // outer loop repeats until no request is left.
    doomed.swap(pendingDestroy);
    for (ScreenObject* o : doomed) DestroyNow(o);
  }
  Sweep();
  if (!pendingScreen.empty()) {
    // Emptied before building, so a LoadScreen called while the new screen is built is kept for
    // the end of the next frame.
    std::string name = std::exchange(pendingScreen, {});
    BuildScreen(name);
  }
}

}  // namespace Engine
