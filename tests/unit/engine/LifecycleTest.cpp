// The order of the lifecycle calls, and screen loads: when a requested load
// happens, what the old and new screens' objects get, and what survives.
#include <algorithm>

#include "engine/Routine.h"
#include "engine/ScreenObject.h"
#include "tests/unit/engine/EngineTest.h"

namespace EngineTests {
namespace {

using Engine::Construction;
using Engine::ScreenObject;
using Engine::NextFrame;
using Engine::Routine;
using Engine::Runtime;
using Engine::Time;
using Log = std::vector<std::string>;

using EngineLifecycle = EngineTest;

// Makes an object with a Recorder that writes its calls to the log as "name.Call". The log is held
// by the caller and must outlive the object. Outside an open Construction, OnCreate and OnActivate
// come at once.
Recorder* AddRecorder(Log& calls, const std::string& name, Engine::Transform* parent = nullptr) {
  return Runtime::Get().CreateObject(name, parent)->Add<Recorder>(calls, name);
}

// Covers both halves of the order: the calls made when the construction closes, and those of the
// first two frames.
TEST_F(EngineLifecycle, ObjectsBuiltTogetherAreAllCreatedThenAllActivatedThenStartedBeforeTheirFirstFrame) {
  {
    Construction construction;
    Recorder* a = AddRecorder(calls, "A");
    AddRecorder(calls, "B", &a->transform());
    AddRecorder(calls, "C");
    EXPECT_TRUE(calls.empty()) << "a lifecycle call came while the construction was open";
  }
  // The calls go in phases over all the objects, not object by object, so an OnActivate can rely
  // on every OnCreate of the same construction having run.
  EXPECT_EQ(calls, (Log{"A.OnCreate", "B.OnCreate", "C.OnCreate", "A.OnActivate", "B.OnActivate", "C.OnActivate"}));
  calls.clear();
  Frames(2);
  // OnStartUp appears once for each object, ahead of all the first frame's OnFrame calls, and does
  // not come back in the second frame.
  EXPECT_EQ(calls, (Log{"A.OnStartUp", "B.OnStartUp", "C.OnStartUp", "A.OnFrame", "B.OnFrame", "C.OnFrame", "A.OnFrame", "B.OnFrame",
                        "C.OnFrame"}));
}

// The maker's own creation calls are cleared from the log first, so the list starts with its
// OnStartUp.
TEST_F(EngineLifecycle, AnObjectMadeDuringAFrameStartsBeforeItsFirstUpdateInTheNextFrame) {
  Recorder* maker = AddRecorder(calls, "Maker");
  maker->onFrame = [&] {
    // Limited to the first frame; otherwise the second frame would make another object.
    if (Time::frameNumber == 1) AddRecorder(calls, "Made");
  };
  calls.clear();
  Frames(2);
  // The new object's creation calls come during the maker's OnFrame, but its own OnFrame waits for
  // the second frame, after its OnStartUp.
  EXPECT_EQ(calls, (Log{"Maker.OnStartUp", "Maker.OnFrame", "Made.OnCreate", "Made.OnActivate", "Made.OnStartUp", "Maker.OnFrame",
                        "Made.OnFrame"}));
}

// An inactive panel holds back its child as well, although the child itself was never switched
// off.
TEST_F(EngineLifecycle, AnObjectBuiltInactiveIsCreatedOnlyWhenFirstActivated) {
  ScreenObject* panel = nullptr;
  {
    Construction construction;
    panel = &AddRecorder(calls, "Panel")->object();
    AddRecorder(calls, "Label", &panel->transform);
    // Must happen while the construction is still open; once it closes, the panel would already
    // have had its OnCreate.
    panel->SetActive(false);
  }
  Frames(2);
  EXPECT_TRUE(calls.empty());
  panel->SetActive(true);
  Frames(1);
  // On a later activation each object gets OnCreate and then OnActivate before the next object's
  // turn, unlike the phases of a closing construction. OnStartUp and OnFrame still run in phases.
  EXPECT_EQ(calls, (Log{"Panel.OnCreate", "Panel.OnActivate", "Label.OnCreate", "Label.OnActivate", "Panel.OnStartUp", "Label.OnStartUp",
                        "Panel.OnFrame", "Label.OnFrame"}));
}

// Objects made after a destruction may take the freed objects' memory; none
// of them may be taken for one that was destroyed.
TEST_F(EngineLifecycle, ComponentsInChildrenAreFoundDepthFirstAndInactiveOnesOnlyWhenAsked) {
  Recorder* root = AddRecorder(calls, "Root");
  Recorder* branch = AddRecorder(calls, "Branch", &root->transform());
  Recorder* leaf = AddRecorder(calls, "Leaf", &branch->transform());
  Recorder* side = AddRecorder(calls, "Side", &root->transform());
  side->object().SetActive(false);
  // The search includes the starting object itself and goes down the whole first branch before the
  // next sibling, so leaf comes before side.
  EXPECT_EQ(root->object().AllBelow<Recorder>(), (std::vector<Recorder*>{root, branch, leaf}));
  EXPECT_EQ(root->object().AllBelow<Recorder>(true),
            (std::vector<Recorder*>{root, branch, leaf, side}));
}

// Destroying one object makes its OnDestroyed hook destroy two more: a child that is already going
// with it, and an unrelated object.
TEST_F(EngineLifecycle, AnObjectDestroyedFromAnotherOnDestroyIsGoneForGood) {
  Recorder* parent = AddRecorder(calls, "Parent");
  Recorder* child = AddRecorder(calls, "Child", &parent->transform());
  Recorder* other = AddRecorder(calls, "Other");
  // The object pointers are taken while everything is alive, and the hook copies them, so it does
  // not read the recorders during the destruction.
  ScreenObject* childObject = &child->object();
  ScreenObject* otherObject = &other->object();
  parent->onDestroy = [=] {
    Runtime::Get().Destroy(childObject);
    Runtime::Get().Destroy(otherObject);
  };
  Frames(1);
  Runtime::Get().Destroy(&parent->object());
  Frames(1);
  // The child is destroyed twice over, with its parent and by the hook, yet must be told only
  // once.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Child.OnDestroyed"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Other.OnDestroyed"), 1);
  // These may be placed where the freed objects were. If a destroyed object's address were still
  // waiting in some list, a new object would be destroyed in its place, which the checks below
  // would notice.
  for (int i = 0; i < 4; ++i) AddRecorder(calls, "Later" + std::to_string(i));
  calls.clear();
  Frames(2);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(Runtime::Get().Find("Later" + std::to_string(i)), nullptr);
  }
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& s) { return s.ends_with("OnDestroyed"); }), 0);
}

// Logs its name once per resumption and never ends, so it runs until the object that started it
// goes.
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
    // The reverse search finds the last "before" entry, and its base() is the position just after
    // it, hence <= rather than <. For {Old, Old, New} base() is index 2 and the first New is index
    // 2, so the result is true; for {Old, New, Old} it is 3 against 1, so false. If either side
    // has no entry, the result is true.
    auto lastBefore = std::find_if(log.rbegin(), log.rend(), [&](const std::string& s) { return s.starts_with(before); });
    auto firstAfter = std::find_if(log.begin(), log.end(), [&](const std::string& s) { return s.starts_with(after); });
    return lastBefore == log.rend() || firstAfter == log.end() || lastBefore.base() <= firstAfter;
  }
};

// Follows one whole frame in which a load is requested, from the remaining work of the old screen
// through its teardown to the startup of the new screen.
TEST_F(EngineScreens, ALoadRequestedMidFrameTakesEffectAtTheEndOfThatFrame) {
  Runtime& runtime = Runtime::Get();
  std::string screenSeenByOldB;
  runtime.RegisterScreen("Old", [&] {
    Recorder* a = AddRecorder(calls, "OldA");
    Recorder* b = AddRecorder(calls, "OldB");
    a->onFrame = [&runtime, this] {
      // The first frame only starts the old screen; the request comes in the second, whose log is
      // examined.
      if (Time::frameNumber != 2) return;
      calls.push_back("load requested");
      runtime.LoadScreen("New");
    };
    b->onFrame = [&] { screenSeenByOldB = runtime.ActiveScreen(); };
    // A routine and a repeating call both run on OldB, so the test sees that these too still get
    // their turn after the request.
    b->StartRoutine(EveryFrame(calls, "OldB.routine"));
    // First delay and interval are both one frame, so the call fires once in the frame under test.
    b->CallRepeating([this] { calls.push_back("OldB.invoke"); }, static_cast<float>(FRAME), static_cast<float>(FRAME));
  });
  runtime.RegisterScreen("New", [&] {
    AddRecorder(calls, "NewA");
    AddRecorder(calls, "NewB");
  });
  runtime.LoadScreenNow("Old");
  Frames(1);
  calls.clear();

  Frames(1);
  // OldB's OnFrame runs after the request and must still see the old screen as the active one.
  EXPECT_EQ(screenSeenByOldB, "Old");
  EXPECT_EQ(runtime.ActiveScreen(), "New");
  // The rest of the old screen's frame still runs after the request.
  Log frameOfTheRequest(calls.begin(), calls.begin() + std::min<size_t>(calls.size(), 5));
  // Within a frame OnFrame comes first, then the repeating calls, then the routines.
  EXPECT_EQ(frameOfTheRequest,
            (Log{"OldA.OnFrame", "load requested", "OldB.OnFrame", "OldB.invoke", "OldB.routine"}));
  // Then the old screen goes, each object disabled before it is destroyed...
  Log teardown;
  std::copy_if(calls.begin(), calls.end(), std::back_inserter(teardown),
               [](const std::string& s) { return s.ends_with("OnDeactivate") || s.ends_with("OnDestroyed"); });
  // Two objects with two calls each make four, so none is repeated.
  EXPECT_EQ(teardown.size(), 4u);
  for (const char* name : {"OldA", "OldB"}) {
    SCOPED_TRACE(name);
    auto disabled = std::find(calls.begin(), calls.end(), std::string(name) + ".OnDeactivate");
    auto destroyed = std::find(calls.begin(), calls.end(), std::string(name) + ".OnDestroyed");
    ASSERT_NE(disabled, calls.end());
    ASSERT_NE(destroyed, calls.end());
    EXPECT_LT(disabled, destroyed);
  }
  EXPECT_TRUE(AllBefore(calls, "Old", "New"));
  // ...and the new one starts up at the load: all OnCreate, all OnActivate, all Start.
  Log startup;
  std::copy_if(calls.begin(), calls.end(), std::back_inserter(startup),
               [](const std::string& s) { return s.starts_with("New"); });
  // OnStartUp already comes with the load here, not at the start of the next frame.
  EXPECT_EQ(startup, (Log{"NewA.OnCreate", "NewB.OnCreate", "NewA.OnActivate", "NewB.OnActivate", "NewA.OnStartUp", "NewB.OnStartUp"}));
  // The three groups, 5 + 4 + 6, must account for the whole log of 15 entries, so no other call
  // slipped in, such as an OnFrame of the new screen.
  EXPECT_EQ(calls.size(), 5 + teardown.size() + startup.size());
  EXPECT_EQ(runtime.Find("OldA"), nullptr);
  EXPECT_EQ(runtime.Find("OldB"), nullptr);

  calls.clear();
  Frames(1);
  // Nothing of the old screen runs on, neither its routine nor its repeating call, and the new
  // objects are not started a second time.
  EXPECT_EQ(calls, (Log{"NewA.OnFrame", "NewB.OnFrame"}));
}

// Popup is destroyed by Manager's hook while the screen that holds both is being torn down. That
// request must not linger and hit an object of the new screen.
TEST_F(EngineScreens, AnOldObjectDestroyingAnotherAsTheScreenGoesLeavesTheNewScreenAlone) {
  Runtime& runtime = Runtime::Get();
  runtime.RegisterScreen("Old", [&] {
    Recorder* manager = AddRecorder(calls, "Manager");
    ScreenObject* popup = &AddRecorder(calls, "Popup")->object();
    manager->onDestroy = [popup] { Runtime::Get().Destroy(popup); };
  });
  runtime.RegisterScreen("New", [&] {
    for (int i = 0; i < 4; ++i) AddRecorder(calls, "New" + std::to_string(i));
  });
  runtime.LoadScreenNow("Old");
  runtime.LoadScreen("New");
  Frames(1);
  // Drops the teardown's own OnDestroyed calls, so any seen after this would belong to the new
  // screen.
  calls.clear();
  // Two more frames give a leftover destruction time to take effect.
  Frames(2);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(runtime.Find("New" + std::to_string(i)), nullptr);
  }
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& s) { return s.ends_with("OnDestroyed"); }), 0);
}

TEST_F(EngineScreens, ObjectsKeptAcrossScreensSurviveEveryLoad) {
  Runtime& runtime = Runtime::Get();
  runtime.RegisterScreen("First", [&] {
    Recorder* keeper = AddRecorder(calls, "Keeper");
    AddRecorder(calls, "KeeperChild", &keeper->transform());
    // Keeping an object keeps its children: KeeperChild is not named here but is expected to
    // survive as well.
    runtime.KeepAcrossScreens(&keeper->object());
    Recorder* holder = AddRecorder(calls, "Holder");
    // Kept on its own: it leaves its parent, which goes with the screen.
    Recorder* loose = AddRecorder(calls, "Loose", &holder->transform());
    runtime.KeepAcrossScreens(&loose->object());
  });
  runtime.RegisterScreen("Second", [&] { AddRecorder(calls, "Other"); });
  runtime.RegisterScreen("Third", [&] { AddRecorder(calls, "Another"); });
  runtime.LoadScreenNow("First");
  Frames(1);
  calls.clear();

  // Second is visited twice, so loading a screen again is covered too.
  for (const char* next : {"Second", "Third", "Second"}) {
    SCOPED_TRACE(next);
    runtime.LoadScreen(next);
    Frames(1);
    EXPECT_EQ(runtime.ActiveScreen(), next);
  }
  // Holder was not kept and goes with its screen, although its former child stays.
  EXPECT_EQ(runtime.Find("Holder"), nullptr);
  for (const char* kept : {"Keeper", "KeeperChild", "Loose"}) {
    SCOPED_TRACE(kept);
    ASSERT_NE(runtime.Find(kept), nullptr);
    EXPECT_TRUE(runtime.Find(kept)->IsActive());
    for (const char* call : {".OnDeactivate", ".OnDestroyed", ".OnCreate", ".OnActivate", ".OnStartUp"})
      EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string(kept) + call), 0) << call;
    // Three loads with one frame each give three OnFrame calls: a kept object misses no frame and
    // runs none twice.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string(kept) + ".OnFrame"), 3);
  }
  // It was kept on its own, so it is now at the top level instead of pointing to a destroyed
  // parent.
  EXPECT_EQ(runtime.Find("Loose")->transform.Parent(), nullptr);
}

}  // namespace
}  // namespace EngineTests
