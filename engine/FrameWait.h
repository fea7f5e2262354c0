#pragma once

#include <algorithm>
#include <limits>

namespace Engine {

/// What the objects of the screen need of the frames to come, gathered after
/// a frame (Runtime::Demand).
struct FrameDemand {
  static constexpr double NEVER = std::numeric_limits<double>::infinity();

  /// Something changes in every frame: a tween, a routine waiting for the
  /// next frame, a call repeating every frame, a start-up call to make.
  bool everyFrame = false;
  /// The earliest game time at which a timed call or routine is due.
  double gameDue = NEVER;
  /// The earliest real time at which a routine waiting real seconds is due.
  double realDue = NEVER;

  void DueAtGameTime(double t) { gameDue = std::min(gameDue, t); }
  void DueAtRealTime(double t) { realDue = std::min(realDue, t); }
};

/// What the real-clock frame loop knows after a frame.
struct LoopState {
  FrameDemand demand;
  double gameTime = 0;
  double realTime = 0;
  float timeScale = 1;
  /// Frames in a row, up to this one, that changed nothing on the screen.
  int quietFrames = 0;
  /// Something outside the objects is looked at in every frame (frame hooks
  /// such as the network's, the automation reader) and cannot say when it
  /// will have work.
  bool polled = false;
};

/// How the loop waits between frames when nothing moves.
struct FramePacing {
  /// Duration of a frame at the usual pace.
  static constexpr double FRAME_SECONDS = 1.0 / 60;
  /// Frames in a row that must change nothing before the loop waits: a report
  /// handed over at the end of one frame gets the next to be acted on.
  static constexpr int QUIET_FRAMES = 2;
  /// The longest wait while something is polled: 15 looks a second.
  static constexpr double POLL_SECONDS = 1.0 / 15;
  /// The longest wait otherwise; below the longest frame duration that game
  /// time takes whole, so a wait never slows game time down.
  static constexpr double LONGEST_WAIT = 0.2;
};

/// Seconds that the frame loop may wait for input after a frame before the
/// next one; 0 when the next frame follows at the usual pace. The wait ends
/// when the next timed call or routine is due, and never lasts longer than
/// FramePacing's limits.
double FrameWait(const LoopState& state);

}  // namespace Engine
