#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"

namespace Engine {

/// Size of the screen in pixels, set by the backend.
struct Screen {
  static inline int width = 540;
  static inline int height = 960;
};

/// The objects of the running screen and the frame loop that drives them.
/// One frame: pointer input and taps, start-up calls, Update, repeating
/// calls, timed routines, tweens, frame hooks (the network), then the end of
/// the frame: destroyed objects go and a requested screen load happens.
class Runtime {
 public:
  static Runtime& Get();
  /// Destroys every object, forgets screens and hooks, and resets time.
  static void Reset();

  GameObject* CreateObject(const std::string& name, Transform* parent = nullptr);
  /// Removes the object and its children at the end of the frame.
  void Destroy(GameObject* object);
  /// Keeps a root object alive across screen loads.
  void DontDestroyOnLoad(GameObject* object);
  std::vector<Transform*>& Roots() { return roots; }
  /// The first object of that name anywhere, depth first; or of a path
  /// "A/B/C" that starts at any object named A.
  GameObject* Find(const std::string& path) const;

  /// While any construction is open, start-up calls wait, so a builder can
  /// fill in every field first. Closing the outermost one runs Awake for all
  /// new components, then OnEnable for all of them.
  void BeginConstruction() { ++constructionDepth; }
  void EndConstruction();

  using SceneBuilder = std::function<void()>;
  void RegisterScene(const std::string& name, SceneBuilder builder);
  bool HasScene(const std::string& name) const { return scenes.count(name) > 0; }
  /// Asks for a screen; the load happens at the end of the current frame.
  void LoadScene(const std::string& name);
  /// Loads a screen now, outside any frame (program start, tests).
  void LoadSceneNow(const std::string& name);
  const std::string& ActiveScene() const { return activeScene; }

  /// Runs one frame of `realSeconds` of real time.
  void Frame(double realSeconds);

  /// Called every frame after the timed routines, until removed.
  int AddFrameHook(std::function<void()> hook);
  void RemoveFrameHook(int id);

  bool HasFocus() const { return hasFocus; }
  void SetFocus(bool focus);

  /// The largest frame duration that game time takes in one frame.
  static constexpr double MAX_DELTA = 0.25;

 private:
  friend class Component;
  friend class GameObject;
  friend class Transform;

  void Refresh(GameObject& object);
  void RunStarts();
  void EndOfFrame();
  void DestroyNow(GameObject* object);
  void Sweep();
  void BuildScene(const std::string& name);
  std::vector<Component*> LiveComponents() const;
  void CollectComponents(const Transform* t, std::vector<Component*>& out) const;

  std::vector<std::unique_ptr<GameObject>> objects;
  std::vector<Transform*> roots;
  std::vector<GameObject*> pendingDestroy;
  std::vector<Component*> pendingAwake;
  std::vector<Component*> pendingStart;
  std::map<std::string, SceneBuilder> scenes;
  std::string activeScene;
  std::string pendingScene;
  std::map<int, std::function<void()>> frameHooks;
  int nextHookId = 1;
  int constructionDepth = 0;
  bool hasFocus = true;
};

/// Opens a construction for the current scope (see Runtime::BeginConstruction).
class Construction {
 public:
  Construction() { Runtime::Get().BeginConstruction(); }
  ~Construction() { Runtime::Get().EndConstruction(); }
  Construction(const Construction&) = delete;
  Construction& operator=(const Construction&) = delete;
};

}  // namespace Engine
