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
  for (Transform* root : std::vector<Transform*>(r.roots)) r.DestroyNow(&root->gameObject);
  r.objects.clear();
  r.roots.clear();
  r.pendingDestroy.clear();
  r.pendingAwake.clear();
  r.pendingStart.clear();
  r.scenes.clear();
  r.activeScene.clear();
  r.pendingScene.clear();
  r.frameHooks.clear();
  r.constructionDepth = 0;
  r.hasFocus = true;
  Time::Reset();
  Input::Reset();
  EventSystem::Reset();
}

GameObject* Runtime::CreateObject(const std::string& name, Transform* parent) {
  objects.push_back(std::make_unique<GameObject>(name));
  GameObject* object = objects.back().get();
  object->transform.parent = parent;
  (parent ? parent->children : roots).push_back(&object->transform);
  return object;
}

void Runtime::Destroy(GameObject* object) {
  if (!object || object->destroyed) return;
  if (std::find(pendingDestroy.begin(), pendingDestroy.end(), object) == pendingDestroy.end())
    pendingDestroy.push_back(object);
}

void Runtime::DontDestroyOnLoad(GameObject* object) {
  if (object->transform.Parent()) object->transform.SetParent(nullptr, true);
  object->persistent = true;
}

GameObject* Runtime::Find(const std::string& path) const {
  auto slash = path.find('/');
  std::string head = path.substr(0, slash);
  // Depth first, in sibling order: the first object a reader of the tree
  // meets. A path "A/B" starts at the first A under which B exists.
  std::vector<Transform*> stack(roots.rbegin(), roots.rend());
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    if (t->gameObject.name == head && !t->gameObject.destroyed) {
      if (slash == std::string::npos) return &t->gameObject;
      if (Transform* found = t->Find(path.substr(slash + 1))) return &found->gameObject;
    }
    stack.insert(stack.end(), t->Children().rbegin(), t->Children().rend());
  }
  return nullptr;
}

void Runtime::EndConstruction() {
  if (--constructionDepth > 0) return;
  constructionDepth = 0;
  std::vector<Component*> fresh;
  fresh.swap(pendingAwake);
  for (Component* c : fresh) {
    if (c->owner->destroyed || c->awoken || !c->owner->ActiveInHierarchy()) continue;
    c->awoken = true;
    c->Awake();
  }
  for (Component* c : fresh) {
    if (c->owner->destroyed || !c->awoken) continue;
    Refresh(*c->owner);
  }
}

void Runtime::Refresh(GameObject& object) {
  if (constructionDepth > 0 || object.destroyed) return;
  std::vector<Component*> subtree;
  CollectComponents(&object.transform, subtree);
  for (Component* c : subtree) {
    bool active = c->owner->ActiveInHierarchy();
    if (active && !c->awoken) {
      c->awoken = true;
      c->Awake();
    }
    bool want = active && c->enabled && !c->owner->destroyed;
    if (want && !c->enableCalled) {
      c->enableCalled = true;
      c->OnEnable();
      if (!c->started && std::find(pendingStart.begin(), pendingStart.end(), c) == pendingStart.end())
        pendingStart.push_back(c);
    } else if (!want && c->enableCalled) {
      c->enableCalled = false;
      c->OnDisable();
      // Deactivation ends the object's routines, as hiding a panel ends its waits.
      c->StopAllCoroutines();
    }
  }
}

void Runtime::CollectComponents(const Transform* t, std::vector<Component*>& out) const {
  for (const auto& c : t->gameObject.components) out.push_back(c.get());
  for (const Transform* child : t->children) CollectComponents(child, out);
}

std::vector<Component*> Runtime::LiveComponents() const {
  std::vector<Component*> out;
  for (const Transform* root : roots) CollectComponents(root, out);
  return out;
}

void Runtime::RunStarts() {
  // Start calls may add components; they start in the same pass.
  for (size_t i = 0; i < pendingStart.size(); ++i) {
    Component* c = pendingStart[i];
    if (c->started || c->owner->destroyed || !c->IsActiveAndEnabled()) continue;
    c->started = true;
    c->Start();
  }
  std::erase_if(pendingStart, [](Component* c) { return c->started || c->owner->destroyed; });
}

void Runtime::RegisterScene(const std::string& name, SceneBuilder builder) { scenes[name] = std::move(builder); }

void Runtime::LoadScene(const std::string& name) {
  if (!HasScene(name)) {
    Debug::LogError("Scene '{}' couldn't be loaded: no screen of that name", name);
    return;
  }
  pendingScene = name;
}

void Runtime::LoadSceneNow(const std::string& name) {
  if (!HasScene(name)) {
    Debug::LogError("Scene '{}' couldn't be loaded: no screen of that name", name);
    return;
  }
  BuildScene(name);
}

void Runtime::BuildScene(const std::string& name) {
  for (Transform* root : std::vector<Transform*>(roots))
    if (!root->gameObject.persistent) DestroyNow(&root->gameObject);
  Sweep();
  EventSystem::Reset();
  activeScene = name;
  Debug::Log("screen {} loaded", name);
  {
    Construction construction;
    scenes[name]();
  }
  RunStarts();
}

void Runtime::DestroyNow(GameObject* object) {
  if (object->destroyed) return;
  std::vector<Component*> subtree;
  CollectComponents(&object->transform, subtree);
  for (Component* c : subtree) {
    if (c->enableCalled) {
      c->enableCalled = false;
      c->OnDisable();
    }
  }
  for (Component* c : subtree)
    if (c->awoken) c->OnDestroy();
  std::vector<Transform*> stack{&object->transform};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    t->gameObject.destroyed = true;
    stack.insert(stack.end(), t->children.begin(), t->children.end());
  }
  object->transform.Detach();
  EventSystem::DropDestroyed();
  Tween::DropDestroyed();
  // An OnDestroy or OnDisable above may have asked to destroy an object that
  // is gone now; Sweep frees it, so no request may keep pointing at it.
  std::erase_if(pendingDestroy, [](GameObject* o) { return o->destroyed; });
  std::erase_if(pendingAwake, [](Component* c) { return c->owner->destroyed; });
  std::erase_if(pendingStart, [](Component* c) { return c->owner->destroyed; });
}

void Runtime::Sweep() {
  std::erase_if(objects, [](const std::unique_ptr<GameObject>& o) { return o->destroyed; });
}

int Runtime::AddFrameHook(std::function<void()> hook) {
  frameHooks[nextHookId] = std::move(hook);
  return nextHookId++;
}

void Runtime::RemoveFrameHook(int id) { frameHooks.erase(id); }

void Runtime::SetFocus(bool focus) {
  if (focus == hasFocus) return;
  hasFocus = focus;
  for (Component* c : LiveComponents())
    if (c->IsActiveAndEnabled()) c->OnApplicationFocus(focus);
}

void Runtime::Frame(double realSeconds) {
  double gameSeconds = std::min(realSeconds, MAX_DELTA) * Time::timeScale;
  Time::frameCount++;
  Time::unscaledDeltaTime = static_cast<float>(realSeconds);
  Time::deltaTime = static_cast<float>(gameSeconds);
  Time::realtimeSinceStartup += realSeconds;
  Time::time += gameSeconds;

  EventSystem::Process();
  RunStarts();
  for (Component* c : LiveComponents())
    if (!c->owner->destroyed && c->started && c->IsActiveAndEnabled()) c->Update(Time::deltaTime);
  for (Component* c : LiveComponents())
    if (!c->owner->destroyed) c->RunInvocations();
  for (Component* c : LiveComponents())
    if (!c->owner->destroyed) c->StepRoutines();
  Tween::Step(gameSeconds);
  for (const auto& [id, hook] : std::map<int, std::function<void()>>(frameHooks))
    if (frameHooks.count(id)) hook();
  Input::EndFrame();
  EndOfFrame();
}

void Runtime::EndOfFrame() {
  // Objects are freed only by Sweep, so a child listed after its parent is
  // still readable here. Destructions asked for by these ones (an OnDestroy
  // that destroys what it made) happen in the same frame.
  while (!pendingDestroy.empty()) {
    std::vector<GameObject*> doomed;
    doomed.swap(pendingDestroy);
    for (GameObject* o : doomed) DestroyNow(o);
  }
  Sweep();
  if (!pendingScene.empty()) {
    std::string name = std::exchange(pendingScene, {});
    BuildScene(name);
  }
}

}  // namespace Engine
