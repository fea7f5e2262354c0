#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace Engine {

/// A timed routine: a coroutine whose first step runs at once, inside the call
/// that creates it, and whose later steps resume from the frame loop after
/// their wait. Hand it to Component::StartRoutine to keep it running; a
/// Routine that is dropped ends with it.
///
///   Routine Blink() {
///     co_await WaitGameSeconds(0.5f);   // game time, scaled
///     co_await WaitRealSeconds(1); // real time
///     co_await NextFrame();
///     co_await Child();                // runs Child to its end first
///   }
class [[nodiscard]] Routine {
 public:
  enum class WaitKind { None, Frame, GameTime, RealTime, Child };

  struct promise_type {
    WaitKind wait = WaitKind::None;
    double until = 0;  // a time, or for Frame the frame number to reach
    std::coroutine_handle<promise_type> child;

    ~promise_type() {
      if (child) child.destroy();
    }
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle(h) {}
  Routine(Routine&& o) noexcept : handle(std::exchange(o.handle, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle = std::exchange(o.handle, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool Done() const { return !handle || handle.done(); }

  /// Resumes the innermost waiting step if its wait is over. Returns true
  /// when the routine has finished.
  bool Step();

  /// What the innermost waiting step waits for: Frame for the next frame
  /// (or a step ready now), GameTime or RealTime until `until`.
  struct Wait {
    WaitKind kind;
    double until;
  };
  Wait Waiting() const;

  // Awaiting a routine from another runs it to its end before continuing.
  bool await_ready() const noexcept { return Done(); }
  void await_suspend(Handle parent) noexcept {
    parent.promise().wait = WaitKind::Child;
    parent.promise().child = std::exchange(handle, {});
  }
  void await_resume() const noexcept {}

 private:
  void Reset() {
    if (handle) handle.destroy();
    handle = {};
  }

  Handle handle;
};

/// Waits seconds of game time (scaled by Time::scale).
struct WaitGameSeconds {
  explicit WaitGameSeconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
  float seconds;
};

/// Waits seconds of real time, whatever the time scale.
struct WaitRealSeconds {
  explicit WaitRealSeconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
  float seconds;
};

/// Waits until the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

}  // namespace Engine
