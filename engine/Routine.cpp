/*
 * Runs coroutines step by step. Awaiting one of the wait types records in the promise what to wait
 * for and until when; Step compares that with the clocks in Time and resumes the coroutine once
 * the wait is over. An awaited routine hangs from its parent's promise, so stepping the outermost
 * one reaches the innermost.
 */
#include "engine/Routine.h"

#include "engine/Log.h"
#include "engine/Time.h"

namespace Engine {

void Routine::promise_type::unhandled_exception() noexcept {
  try {
    // Rethrown only to learn its type. The coroutine then counts as done, so a failed child still
    // lets its parent go on.
    throw;
  } catch (const std::exception& e) {
    Log::Error("routine ended by an exception: {}", e.what());
  } catch (...) {
    Log::Error("routine ended by an unknown exception");
  }
}

namespace {

bool WaitIsOver(const Routine::promise_type& p) {
  switch (p.wait) {
    case Routine::WaitKind::None: return true;
    case Routine::WaitKind::Frame: return Time::frameNumber >= static_cast<long>(p.until);
    // The tolerance absorbs rounding in the summed frame times, which could otherwise delay a step
    // by a frame.
    case Routine::WaitKind::GameTime: return Time::gameTime + Time::EPSILON >= p.until;
    case Routine::WaitKind::RealTime: return Time::realTime + Time::EPSILON >= p.until;
    case Routine::WaitKind::Child: return false;
  }
  return true;
}

// Resumes h, or the child it waits for, as far as their waits allow. A child
// that finishes hands control straight back to its parent in the same frame.
void Advance(Routine::Handle h) {
  auto& p = h.promise();
  if (p.wait == Routine::WaitKind::Child) {
    Advance(p.child);
    if (!p.child.done()) return;
    p.child.destroy();
    // Cleared because the promise's destructor destroys whatever child it still holds.
    p.child = {};
    p.wait = Routine::WaitKind::None;
  } else if (!WaitIsOver(p)) {
    return;
  }
  // Cleared before resuming: the resumed code may set a new wait, which must survive.
  p.wait = Routine::WaitKind::None;
  h.resume();
}

}  // namespace

Routine::Wait Routine::Waiting() const {
  if (Done()) return {WaitKind::None, 0};
  Handle h = handle;
  while (h.promise().wait == WaitKind::Child && h.promise().child) h = h.promise().child;
  const promise_type& p = h.promise();
  if (p.wait == WaitKind::GameTime || p.wait == WaitKind::RealTime) return {p.wait, p.until};
  return {WaitKind::Frame, 0};
}

bool Routine::Step() {
  if (Done()) return true;
  Advance(handle);
  return handle.done();
}

void WaitGameSeconds::await_suspend(Routine::Handle h) const noexcept {
  h.promise().wait = Routine::WaitKind::GameTime;
  h.promise().until = Time::gameTime + seconds;
}

void WaitRealSeconds::await_suspend(Routine::Handle h) const noexcept {
  h.promise().wait = Routine::WaitKind::RealTime;
  h.promise().until = Time::realTime + seconds;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
  h.promise().wait = Routine::WaitKind::Frame;
  // Awaited in frame 7, this stores 8, so another Step in frame 7 does not resume it.
  h.promise().until = static_cast<double>(Time::frameNumber + 1);
}

}  // namespace Engine
