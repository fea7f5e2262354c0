#include "engine/Application.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "engine/Automation.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "engine/backend/Backend.h"

namespace Engine {
namespace {

struct Loop {
  std::unique_ptr<Backend> backend;
  std::unique_ptr<Clock> clock;
  ManualClock* manual = nullptr;
  double step = 1.0 / 60.0;
  double last = 0;
};

Loop* loop = nullptr;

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

// Holds the real-clock loop near 60 frames a second when presenting does not.
void Pace() {
  if (loop->backend->PacesItself()) return;
  static auto next = std::chrono::steady_clock::now();
  next += std::chrono::microseconds(16667);
  auto now = std::chrono::steady_clock::now();
  if (next < now) next = now;
  std::this_thread::sleep_until(next);
}

}  // namespace

bool Application::IsHeadless() { return !loop || loop->backend->IsHeadless(); }

void Application::Vibrate(int milliseconds) {
  if (loop) loop->backend->Vibrate(milliseconds);
  else Log::Info("vibrate {} ms", milliseconds);
}

void Application::Quit() { quitting = true; }

void Application::RunFrames(long count, double seconds) {
  if (!loop) return;
  if (!loop->manual) {
    // Real time: run frames as they come until the count or the time is used.
    double until = loop->clock->Now() + seconds;
    for (long i = 0; count < 0 ? loop->clock->Now() < until : i < count; ++i) {
      if (!loop->backend->PollEvents()) quitting = true;
      OneFrame(0);
      loop->backend->Present();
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
  if (!loop->backend->IsHeadless()) loop->backend->Present();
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
  PreferenceStore::Open(options.profile);
  Log::Info("profile folder {}", options.profile.string());

  Runtime& runtime = Runtime::Get();
  runtime.LoadScreenNow(options.firstScreen);
  state.backend->Present();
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
      else if (!state.backend->IsHeadless()) state.backend->Present();
      continue;
    }
    if (!state.backend->PollEvents()) break;
    OneFrame(0);
    state.backend->Present();
    while (options.control && !quitting && automation.NextCommand(command, 0))
      Automation::Answer(automation.Execute(command));
    Pace();
  }
  Runtime::Reset();
  state.backend->Stop();
  loop = nullptr;
  return 0;
}

}  // namespace Engine
