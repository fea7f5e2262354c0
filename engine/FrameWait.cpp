#include "engine/FrameWait.h"

namespace Engine {

double FrameWait(const LoopState& s) {
  if (s.quietFrames < FramePacing::QUIET_FRAMES || s.demand.everyFrame) return 0;
  double wait = s.polled ? FramePacing::POLL_SECONDS : FramePacing::LONGEST_WAIT;
  // Game time runs at the time scale; stopped, it brings nothing due.
  if (s.timeScale > 0) wait = std::min(wait, (s.demand.gameDue - s.gameTime) / s.timeScale);
  wait = std::min(wait, s.demand.realDue - s.realTime);
  // Due within a frame: the next frame at the usual pace comes in time.
  return wait > FramePacing::FRAME_SECONDS ? wait : 0;
}

}  // namespace Engine
