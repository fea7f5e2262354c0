#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/FrameWait.h"
#include "engine/ScreenObject.h"

namespace Engine {

/// Size of the screen in pixels, set by the backend.
struct Screen {
  static inline int width = 540;
  static inline int height = 960;
};

/// The objects of the running screen and the frame loop that drives them.
/// One frame: pointer input and taps, start-up calls, OnFrame, repeating
/// calls, timed routines, tweens, frame hooks (the network), then the end of
/// the frame: destroyed objects go and a requested screen load happens.
class Runtime {
 public:
  static Runtime& Get();
  /// Destroys every object, forgets screens and hooks, and resets time.
  static void Reset();

  ScreenObject* CreateObject(const std::string& name, Transform* parent = nullptr);
  /// Removes the object and its children at the end of the frame.
  void Destroy(ScreenObject* object);
  /// Keeps a root object alive across screen loads.
  void KeepAcrossScreens(ScreenObject* object);
  std::vector<Transform*>& Roots() { return roots; }
  /// The first object of that name anywhere, depth first; or of a path
  /// "A/B/C" that starts at any object named A.
  ScreenObject* Find(const std::string& path) const;

  /// While any construction is open, start-up calls wait, so a builder can
  /// fill in every field first. Closing the outermost one runs OnCreate for all
  /// new components, then OnActivate for all of them.
  void BeginConstruction() { ++constructionDepth; }
  void EndConstruction();

  using ScreenBuilder = std::function<void()>;
  void RegisterScreen(const std::string& name, ScreenBuilder builder);
  bool HasScreen(const std::string& name) const { return screens.count(name) > 0; }
  /// Asks for a screen; the load happens at the end of the current frame.
  void LoadScreen(const std::string& name);
  /// Loads a screen now, outside any frame (program start, tests).
  void LoadScreenNow(const std::string& name);
  const std::string& ActiveScreen() const { return activeScreen; }

  /// Runs one frame of `realSeconds` of real time.
  void Frame(double realSeconds);

  /// Called every frame after the timed routines, until removed. A hook
  /// whose work comes with a call to Application::Wake is `woken`: a loop
  /// with nothing to do may sleep until then. Any other hook cannot say
  /// when it will have work, so a waiting loop looks at it often.
  int AddFrameHook(std::function<void()> hook, bool woken = false);
  void RemoveFrameHook(int id);
  bool HasPolledFrameHooks() const;

  /// What the next frames must do, after a frame: tweens, routines, timed
  /// calls, start-up calls, and the changes asked for by ChangeAtGameTime.
  FrameDemand Demand() const;
  /// For a component that changes what it shows at a game time of its own
  /// making (not through a timer): asked in a frame, holds until the next.
  void ChangeAtGameTime(double gameTime) { changeDue = std::min(changeDue, gameTime); }

  bool HasFocus() const { return hasFocus; }
  void SetFocus(bool focus);

  /// The largest frame duration that game time takes in one frame.
  static constexpr double MAX_DELTA = 0.25;

 private:
  friend class Component;
  friend class ScreenObject;
  friend class Transform;

  void Refresh(ScreenObject& object);
  void RunStarts();
  void EndOfFrame();
  void DestroyNow(ScreenObject* object);
  void Sweep();
  void BuildScreen(const std::string& name);
  std::vector<Component*> LiveComponents() const;
  void CollectComponents(const Transform* t, std::vector<Component*>& out) const;

  std::vector<std::unique_ptr<ScreenObject>> objects;
  std::vector<Transform*> roots;
  std::vector<ScreenObject*> pendingDestroy;
  std::vector<Component*> pendingCreate;
  std::vector<Component*> pendingStart;
  std::map<std::string, ScreenBuilder> screens;
  std::string activeScreen;
  std::string pendingScreen;
  struct FrameHook {
    std::function<void()> call;
    bool woken;
  };
  std::map<int, FrameHook> frameHooks;
  int nextHookId = 1;
  double changeDue = FrameDemand::NEVER;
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
