// The order of the lifecycle calls, and screen loads: when a requested load
// happens, what the old and new screens' objects get, and what survives.
#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "tests/unit/engine/EngineTest.h"

namespace EngineTests {
namespace {

using Engine::Construction;
using Engine::GameObject;
using Engine::NextFrame;
using Engine::Routine;
using Engine::Runtime;
using Engine::Time;
using Log = std::vector<std::string>;

using EngineLifecycle = EngineTest;

Recorder* AddRecorder(Log& calls, const std::string& name, Engine::Transform* parent = nullptr) {
  return Runtime::Get().CreateObject(name, parent)->AddComponent<Recorder>(calls, name);
}

TEST_F(EngineLifecycle, ObjectsBuiltTogetherAwakeAllThenEnableAllThenStartBeforeTheirFirstUpdate) {
  {
    Construction construction;
    Recorder* a = AddRecorder(calls, "A");
    AddRecorder(calls, "B", &a->transform());
    AddRecorder(calls, "C");
    EXPECT_TRUE(calls.empty()) << "a lifecycle call came while the construction was open";
  }
  EXPECT_EQ(calls, (Log{"A.Awake", "B.Awake", "C.Awake", "A.OnEnable", "B.OnEnable", "C.OnEnable"}));
  calls.clear();
  Frames(2);
  EXPECT_EQ(calls, (Log{"A.Start", "B.Start", "C.Start", "A.Update", "B.Update", "C.Update", "A.Update", "B.Update",
                        "C.Update"}));
}

TEST_F(EngineLifecycle, AnObjectMadeDuringAFrameStartsBeforeItsFirstUpdateInTheNextFrame) {
  Recorder* maker = AddRecorder(calls, "Maker");
  maker->onUpdate = [&] {
    if (Time::frameCount == 1) AddRecorder(calls, "Made");
  };
  calls.clear();
  Frames(2);
  EXPECT_EQ(calls, (Log{"Maker.Start", "Maker.Update", "Made.Awake", "Made.OnEnable", "Made.Start", "Maker.Update",
                        "Made.Update"}));
}

TEST_F(EngineLifecycle, AnObjectBuiltInactiveAwakesOnlyWhenFirstActivated) {
  GameObject* panel = nullptr;
  {
    Construction construction;
    panel = &AddRecorder(calls, "Panel")->gameObject();
    AddRecorder(calls, "Label", &panel->transform);
    panel->SetActive(false);
  }
  Frames(2);
  EXPECT_TRUE(calls.empty());
  panel->SetActive(true);
  Frames(1);
  EXPECT_EQ(calls, (Log{"Panel.Awake", "Panel.OnEnable", "Label.Awake", "Label.OnEnable", "Panel.Start", "Label.Start",
                        "Panel.Update", "Label.Update"}));
}

// Objects made after a destruction may take the freed objects' memory; none
// of them may be taken for one that was destroyed.
TEST_F(EngineLifecycle, ComponentsInChildrenAreFoundDepthFirstAndInactiveOnesOnlyWhenAsked) {
  Recorder* root = AddRecorder(calls, "Root");
  Recorder* branch = AddRecorder(calls, "Branch", &root->transform());
  Recorder* leaf = AddRecorder(calls, "Leaf", &branch->transform());
  Recorder* side = AddRecorder(calls, "Side", &root->transform());
  side->gameObject().SetActive(false);
  EXPECT_EQ(root->gameObject().GetComponentsInChildren<Recorder>(), (std::vector<Recorder*>{root, branch, leaf}));
  EXPECT_EQ(root->gameObject().GetComponentsInChildren<Recorder>(true),
            (std::vector<Recorder*>{root, branch, leaf, side}));
}

TEST_F(EngineLifecycle, AnObjectDestroyedFromAnotherOnDestroyIsGoneForGood) {
  Recorder* parent = AddRecorder(calls, "Parent");
  Recorder* child = AddRecorder(calls, "Child", &parent->transform());
  Recorder* other = AddRecorder(calls, "Other");
  GameObject* childObject = &child->gameObject();
  GameObject* otherObject = &other->gameObject();
  parent->onDestroy = [=] {
    Runtime::Get().Destroy(childObject);
    Runtime::Get().Destroy(otherObject);
  };
  Frames(1);
  Runtime::Get().Destroy(&parent->gameObject());
  Frames(1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Child.OnDestroy"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Other.OnDestroy"), 1);
  for (int i = 0; i < 4; ++i) AddRecorder(calls, "Later" + std::to_string(i));
  calls.clear();
  Frames(2);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(Runtime::Get().Find("Later" + std::to_string(i)), nullptr);
  }
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& s) { return s.ends_with("OnDestroy"); }), 0);
}

Routine EveryFrame(Log& log, std::string name) {
  for (;;) {
    log.push_back(name);
    co_await NextFrame();
  }
}

class EngineScreens : public EngineTest {
 protected:
  // Whether every call of an object of `before` comes earlier than every
  // call of an object of `after`.
  static bool AllBefore(const Log& log, const std::string& before, const std::string& after) {
    auto lastBefore = std::find_if(log.rbegin(), log.rend(), [&](const std::string& s) { return s.starts_with(before); });
    auto firstAfter = std::find_if(log.begin(), log.end(), [&](const std::string& s) { return s.starts_with(after); });
    return lastBefore == log.rend() || firstAfter == log.end() || lastBefore.base() <= firstAfter;
  }
};

TEST_F(EngineScreens, ALoadRequestedMidFrameTakesEffectAtTheEndOfThatFrame) {
  Runtime& runtime = Runtime::Get();
  std::string screenSeenByOldB;
  runtime.RegisterScene("Old", [&] {
    Recorder* a = AddRecorder(calls, "OldA");
    Recorder* b = AddRecorder(calls, "OldB");
    a->onUpdate = [&runtime, this] {
      if (Time::frameCount != 2) return;
      calls.push_back("load requested");
      runtime.LoadScene("New");
    };
    b->onUpdate = [&] { screenSeenByOldB = runtime.ActiveScene(); };
    b->StartCoroutine(EveryFrame(calls, "OldB.routine"));
    b->InvokeRepeating([this] { calls.push_back("OldB.invoke"); }, static_cast<float>(FRAME), static_cast<float>(FRAME));
  });
  runtime.RegisterScene("New", [&] {
    AddRecorder(calls, "NewA");
    AddRecorder(calls, "NewB");
  });
  runtime.LoadSceneNow("Old");
  Frames(1);
  calls.clear();

  Frames(1);
  EXPECT_EQ(screenSeenByOldB, "Old");
  EXPECT_EQ(runtime.ActiveScene(), "New");
  // The rest of the old screen's frame still runs after the request.
  Log frameOfTheRequest(calls.begin(), calls.begin() + std::min<size_t>(calls.size(), 5));
  EXPECT_EQ(frameOfTheRequest,
            (Log{"OldA.Update", "load requested", "OldB.Update", "OldB.invoke", "OldB.routine"}));
  // Then the old screen goes, each object disabled before it is destroyed...
  Log teardown;
  std::copy_if(calls.begin(), calls.end(), std::back_inserter(teardown),
               [](const std::string& s) { return s.ends_with("OnDisable") || s.ends_with("OnDestroy"); });
  EXPECT_EQ(teardown.size(), 4u);
  for (const char* name : {"OldA", "OldB"}) {
    SCOPED_TRACE(name);
    auto disabled = std::find(calls.begin(), calls.end(), std::string(name) + ".OnDisable");
    auto destroyed = std::find(calls.begin(), calls.end(), std::string(name) + ".OnDestroy");
    ASSERT_NE(disabled, calls.end());
    ASSERT_NE(destroyed, calls.end());
    EXPECT_LT(disabled, destroyed);
  }
  EXPECT_TRUE(AllBefore(calls, "Old", "New"));
  // ...and the new one starts up at the load: all Awake, all OnEnable, all Start.
  Log startup;
  std::copy_if(calls.begin(), calls.end(), std::back_inserter(startup),
               [](const std::string& s) { return s.starts_with("New"); });
  EXPECT_EQ(startup, (Log{"NewA.Awake", "NewB.Awake", "NewA.OnEnable", "NewB.OnEnable", "NewA.Start", "NewB.Start"}));
  EXPECT_EQ(calls.size(), 5 + teardown.size() + startup.size());
  EXPECT_EQ(runtime.Find("OldA"), nullptr);
  EXPECT_EQ(runtime.Find("OldB"), nullptr);

  calls.clear();
  Frames(1);
  EXPECT_EQ(calls, (Log{"NewA.Update", "NewB.Update"}));
}

TEST_F(EngineScreens, AnOldObjectDestroyingAnotherAsTheScreenGoesLeavesTheNewScreenAlone) {
  Runtime& runtime = Runtime::Get();
  runtime.RegisterScene("Old", [&] {
    Recorder* manager = AddRecorder(calls, "Manager");
    GameObject* popup = &AddRecorder(calls, "Popup")->gameObject();
    manager->onDestroy = [popup] { Runtime::Get().Destroy(popup); };
  });
  runtime.RegisterScene("New", [&] {
    for (int i = 0; i < 4; ++i) AddRecorder(calls, "New" + std::to_string(i));
  });
  runtime.LoadSceneNow("Old");
  runtime.LoadScene("New");
  Frames(1);
  calls.clear();
  Frames(2);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(runtime.Find("New" + std::to_string(i)), nullptr);
  }
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& s) { return s.ends_with("OnDestroy"); }), 0);
}

TEST_F(EngineScreens, ObjectsKeptByDontDestroyOnLoadSurviveEveryLoad) {
  Runtime& runtime = Runtime::Get();
  runtime.RegisterScene("First", [&] {
    Recorder* keeper = AddRecorder(calls, "Keeper");
    AddRecorder(calls, "KeeperChild", &keeper->transform());
    runtime.DontDestroyOnLoad(&keeper->gameObject());
    Recorder* holder = AddRecorder(calls, "Holder");
    // Kept on its own: it leaves its parent, which goes with the screen.
    Recorder* loose = AddRecorder(calls, "Loose", &holder->transform());
    runtime.DontDestroyOnLoad(&loose->gameObject());
  });
  runtime.RegisterScene("Second", [&] { AddRecorder(calls, "Other"); });
  runtime.RegisterScene("Third", [&] { AddRecorder(calls, "Another"); });
  runtime.LoadSceneNow("First");
  Frames(1);
  calls.clear();

  for (const char* next : {"Second", "Third", "Second"}) {
    SCOPED_TRACE(next);
    runtime.LoadScene(next);
    Frames(1);
    EXPECT_EQ(runtime.ActiveScene(), next);
  }
  EXPECT_EQ(runtime.Find("Holder"), nullptr);
  for (const char* kept : {"Keeper", "KeeperChild", "Loose"}) {
    SCOPED_TRACE(kept);
    ASSERT_NE(runtime.Find(kept), nullptr);
    EXPECT_TRUE(runtime.Find(kept)->ActiveInHierarchy());
    for (const char* call : {".OnDisable", ".OnDestroy", ".Awake", ".OnEnable", ".Start"})
      EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string(kept) + call), 0) << call;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string(kept) + ".Update"), 3);
  }
  EXPECT_EQ(runtime.Find("Loose")->transform.Parent(), nullptr);
}

}  // namespace
}  // namespace EngineTests
