/*
 * Moves objects, or just waits, over time and then makes a completion call. MoveTo and Wait add a
 * Motion to one shared list, and Step takes each through its delay and then its duration by way of
 * Advance and Place. Ended motions are only marked as over while Step holds pointers to them;
 * Sweep erases them afterwards. A tween made in a completion call joins the running step with the
 * time left over, so a chain loses none between frames.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <list>
#include <utility>
#include <vector>

#include "engine/ScreenObject.h"
#include "engine/Time.h"

namespace Engine {
namespace {

enum class Target { Position, Coordinate, Nothing };

struct Motion {
  ScreenObject* object;
  Target target;
  Axis axis = Axis::X;
  Vec3 to;
  Vec3 from;
  bool begun = false;
  bool over = false;
  double delayLeft;
  double duration;
  double elapsed = 0;
  Ease ease;
  std::function<void()> whenDone;
  long madeInFrame;
};

struct Work {
  Motion* motion;
  double seconds;
};

// A std::list keeps its elements in place as it grows, so the pointers in Work stay valid when
// completion calls add tweens.
std::list<Motion> motions;
bool stepping = false;
// While a completion call runs inside Step: the work list and the time the
// finished tween left over, for tweens that the call makes.
std::vector<Work>* work = nullptr;
double leftover = 0;

void Sweep() {
  if (!stepping) motions.remove_if([](const Motion& m) { return m.over; });
}

float& Coordinate(Vec3& v, Axis axis) {
  switch (axis) {
    case Axis::X: return v.x;
    case Axis::Y: return v.y;
    case Axis::Z: return v.z;
  }
  return v.x;
}

void Start(ScreenObject& object, Target target, Axis axis, Vec3 to, TweenOptions options) {
  motions.push_back(Motion{.object = &object,
                           .target = target,
                           .axis = axis,
                           .to = to,
                           .delayLeft = std::max(0.0f, options.delay),
                           .duration = std::max(0.0f, options.duration),
                           .ease = options.ease,
                           .whenDone = std::move(options.whenDone),
                           .madeInFrame = Time::frameNumber});
  if (work) work->push_back({&motions.back(), leftover});
}

void Place(Motion& m, float fraction) {
  Transform& t = m.object->transform;
  if (m.target == Target::Nothing) return;
  if (!m.begun) {
    // The start is read at the first placement, after the delay, so moves made during the delay
    // count.
    m.from = t.Position();
    m.begun = true;
  }
  if (m.target == Target::Position) {
    t.SetPosition(m.from + (m.to - m.from) * fraction);
    return;
  }
  // The current position is read again so that only one coordinate changes; an X and a Y tween can
  // run on the same object together.
  Vec3 now = t.Position();
  float start = Coordinate(m.from, m.axis);
  Coordinate(now, m.axis) = start + (Coordinate(m.to, m.axis) - start) * fraction;
  t.SetPosition(now);
}

// Advances one tween; returns the time left over once it has ended, or a
// negative number while it runs on.
double Advance(Motion& m, double seconds) {
  // With a delay of 0.1 s and a duration of 0.2 s, a step of 0.15 s leaves 0.05 s for the motion,
  // a quarter of its way.
  if (m.delayLeft > 0) {
    double used = std::min(seconds, m.delayLeft);
    m.delayLeft -= used;
    seconds -= used;
    if (m.delayLeft > Time::EPSILON) return -1;
    m.delayLeft = 0;
  }
  double need = m.duration - m.elapsed;
  // A zero duration never gets in here, so the division below is not by zero; it goes straight to
  // the end position.
  if (seconds + Time::EPSILON < need) {
    m.elapsed += seconds;
    Place(m, Easing::Apply(m.ease, static_cast<float>(m.elapsed / m.duration)));
    return -1;
  }
  m.elapsed = m.duration;
  Place(m, 1);
  // The tolerance can end a tween slightly early; without the floor the negative rest would read
  // as still running.
  return std::max(0.0, seconds - need);
}

}  // namespace

void Tween::MoveTo(ScreenObject& object, Vec3 to, TweenOptions options) {
  Start(object, Target::Position, Axis::X, to, std::move(options));
}

void Tween::MoveTo(ScreenObject& object, Axis axis, float to, TweenOptions options) {
  Vec3 target;
  Coordinate(target, axis) = to;
  Start(object, Target::Coordinate, axis, target, std::move(options));
}

void Tween::Wait(ScreenObject& object, TweenOptions options) {
  Start(object, Target::Nothing, Axis::X, {}, std::move(options));
}

void Tween::StopAll() {
  // Stopped tweens make no completion call.
  for (Motion& m : motions) m.over = true;
  Sweep();
}

void Tween::DropDestroyed() {
  // A tween already over may point at an object freed since; only live ones
  // are looked at.
  for (Motion& m : motions)
    if (!m.over && m.object->IsDestroyed()) m.over = true;
  Sweep();
}

bool Tween::AnyRunning() {
  return std::any_of(motions.begin(), motions.end(), [](const Motion& m) { return !m.over; });
}

void Tween::Step(double seconds) {
  std::vector<Work> list;
  // A tween made earlier in this frame waits for the next one, so it is not charged for time
  // before it existed.
  for (Motion& m : motions)
    if (!m.over && m.madeInFrame < Time::frameNumber) list.push_back({&m, seconds});
  stepping = true;
  // Indexed, since completion calls append the tweens they make.
  for (size_t i = 0; i < list.size(); ++i) {
    Motion& m = *list[i].motion;
    // A completion call earlier in this loop may have stopped this one.
    if (m.over) continue;
    double left = Advance(m, list[i].seconds);
    if (left < 0) continue;
    m.over = true;
    if (!m.whenDone) continue;
    // Set only around the call: with 0.05 s left over, a tween made in it is advanced by 0.05 s
    // later in this same loop.
    std::vector<Work>* outerWork = std::exchange(work, &list);
    double outerLeftover = std::exchange(leftover, left);
    m.whenDone();
    work = outerWork;
    leftover = outerLeftover;
  }
  stepping = false;
  Sweep();
}

}  // namespace Engine
