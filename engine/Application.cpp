#include "engine/Application.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/Automation.h"
#include "engine/Camera.h"
#include "engine/Clock.h"
#include "engine/FrameWait.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "engine/backend/Backend.h"
#include "engine/ui/DrawList.h"

namespace Engine {
namespace {

struct Loop {
  std::unique_ptr<Backend> backend;
  std::unique_ptr<Clock> clock;
  ManualClock* manual = nullptr;
  double step = 1.0 / 60.0;
  double last = 0;
  // The digest of the screen shown last, and whether the last frame drew.
  std::uint64_t shown = 0;
  bool presented = false;
  int quietFrames = 0;
  std::chrono::steady_clock::time_point nextFrame = std::chrono::steady_clock::now();
};

Loop* loop = nullptr;
// The backend that Wake may reach from another thread, while the loop runs.
std::mutex wakeMutex;
Backend* wakeTarget = nullptr;

// One frame of `seconds`; with the real clock the duration is measured.
void OneFrame(double seconds) {
  if (loop->manual) {
    loop->manual->Advance(seconds);
  } else {
    double now = loop->clock->Now();
    seconds = now - loop->last;
    loop->last = now;
  }
  Runtime::Get().Frame(seconds);
}

// Draws and shows the frame if it differs from the one shown last, or the
// backend needs it drawn again. Returns whether it did.
bool ShowFrame() {
  Camera* camera = Camera::main();
  Color background = camera ? camera->backgroundColor : Color::Hex(0x1B1036);
  std::vector<DrawItem> items = CollectDrawList();
  std::uint64_t print = Fingerprint(items, background);
  loop->presented = print != loop->shown || loop->backend->NeedsRedraw();
  loop->shown = print;
  if (loop->presented) loop->backend->Present(items, background);
  return loop->presented;
}

// Holds the real-clock loop near 60 frames a second when presenting does not
// (no vertical sync, or nothing presented).
void Pace() {
  if (loop->presented && loop->backend->PacesItself()) return;
  loop->nextFrame += std::chrono::microseconds(16667);
  auto now = std::chrono::steady_clock::now();
  if (loop->nextFrame < now) loop->nextFrame = now;
  std::this_thread::sleep_until(loop->nextFrame);
}

// After a frame of the real-clock loop: waits for input while nothing moves.
void WaitWhileIdle(bool polled) {
  loop->quietFrames = loop->presented ? 0 : loop->quietFrames + 1;
  LoopState state{.demand = Runtime::Get().Demand(),
                  .gameTime = Time::gameTime,
                  .realTime = Time::realTime,
                  .timeScale = Time::scale,
                  .quietFrames = loop->quietFrames,
                  .polled = polled || Runtime::Get().HasPolledFrameHooks()};
  if (double wait = FrameWait(state); wait > 0) {
    loop->backend->WaitForEvent(wait);
    // What woke the loop gets its frames to be acted on.
    loop->quietFrames = 0;
  }
  Pace();
}

}  // namespace

bool Application::IsHeadless() { return !loop || loop->backend->IsHeadless(); }

void Application::CopyText(const std::string& text) {
  clipboard = text;
  if (loop) loop->backend->CopyText(text);
}

void Application::Vibrate(int milliseconds) {
  if (loop) loop->backend->Vibrate(milliseconds);
  else Log::Info("vibrate {} ms", milliseconds);
}

void Application::Quit() { quitting = true; }

void Application::Wake() {
  std::lock_guard lock(wakeMutex);
  if (wakeTarget) wakeTarget->Wake();
}

void Application::RunFrames(long count, double seconds) {
  if (!loop) return;
  if (!loop->manual) {
    // Real time: run frames as they come until the count or the time is used.
    double until = loop->clock->Now() + seconds;
    for (long i = 0; count < 0 ? loop->clock->Now() < until : i < count; ++i) {
      if (!loop->backend->PollEvents()) quitting = true;
      OneFrame(0);
      ShowFrame();
      Pace();
    }
    return;
  }
  long frames = count;
  double remainder = 0;
  if (count < 0) {
    frames = static_cast<long>(std::floor(seconds / loop->step + 1e-9));
    remainder = seconds - frames * loop->step;
  }
  for (long i = 0; i < frames && !quitting; ++i) {
    loop->backend->PollEvents();
    OneFrame(loop->step);
  }
  if (remainder > 1e-9 && !quitting) OneFrame(remainder);
  if (!loop->backend->IsHeadless()) ShowFrame();
}

bool Application::Screenshot(const std::string& file, std::string& error) {
  if (!loop) {
    error = "no screen";
    return false;
  }
  return loop->backend->Screenshot(file, error);
}

int Application::Run(const AppOptions& options) {
  Loop state;
  loop = &state;
  quitting = false;
  assetFolder = options.assetFolder;
  state.step = options.frameStep;
  if (options.manualClock) {
    auto manual = std::make_unique<ManualClock>();
    state.manual = manual.get();
    state.clock = std::move(manual);
  } else {
    state.clock = std::make_unique<RealClock>();
  }
  state.backend = options.headless ? MakeHeadlessBackend(assetFolder) : MakeSdlBackend(assetFolder);
  if (!state.backend->Start(options.title, options.width, options.height)) {
    loop = nullptr;
    return 1;
  }
  {
    std::lock_guard lock(wakeMutex);
    wakeTarget = state.backend.get();
  }
  PreferenceStore::Open(options.profile);
  Log::Info("profile folder {}", options.profile.string());

  Runtime& runtime = Runtime::Get();
  runtime.LoadScreenNow(options.firstScreen);
  ShowFrame();
  Log::Info("first frame presented");
  state.last = state.clock->Now();

  Automation automation;
  if (options.control) automation.StartReader();

  while (!quitting) {
    std::string command;
    if (options.control && options.manualClock) {
      // Frames run only on command; keep the window responsive meanwhile.
      if (automation.NextCommand(command, 16)) Automation::Answer(automation.Execute(command));
      else if (!state.backend->PollEvents()) quitting = true;
      else if (!state.backend->IsHeadless()) ShowFrame();
      continue;
    }
    if (!state.backend->PollEvents()) break;
    OneFrame(0);
    ShowFrame();
    while (options.control && !quitting && automation.NextCommand(command, 0))
      Automation::Answer(automation.Execute(command));
    // The automation reader is looked at between frames.
    WaitWhileIdle(options.control);
  }
  Runtime::Reset();
  {
    std::lock_guard lock(wakeMutex);
    wakeTarget = nullptr;
  }
  state.backend->Stop();
  loop = nullptr;
  return 0;
}

}  // namespace Engine
