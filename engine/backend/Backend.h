#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/DrawList.h"

namespace Engine {

/// What the frame loop needs of a platform: one small set of verbs that the
/// window backend and the headless backend both implement.
class Backend {
 public:
  virtual ~Backend() = default;
  /// Opens the platform. Returns false, with the reason logged, on failure.
  virtual bool Start(const std::string& title, int width, int height) = 0;
  /// Feeds this frame's input to the engine. Returns false once the user
  /// asked to close the app.
  virtual bool PollEvents() = 0;
  /// Draws the current frame, whose draw list and background the loop has
  /// gathered, and shows it.
  virtual void Present(const std::vector<DrawItem>& items, Color background) = 0;
  /// Whether the shown frame must be drawn again even though the draw list
  /// is the same: the window was uncovered or resized, or the view shakes.
  virtual bool NeedsRedraw() const = 0;
  /// Waits up to `seconds` for input or another event of the platform;
  /// returns as soon as one comes, leaving it for PollEvents.
  virtual void WaitForEvent(double seconds) = 0;
  /// Thread-safe: ends a WaitForEvent in progress, or the next one at once.
  virtual void Wake() = 0;
  /// Draws the current frame into a PNG file.
  virtual bool Screenshot(const std::string& file, std::string& error) = 0;
  /// A short vibration, or what stands for one here.
  virtual void Vibrate(int milliseconds) = 0;
  /// Puts a text on the system's clipboard, where there is one.
  virtual void CopyText(const std::string& text) = 0;
  virtual void Stop() = 0;
  virtual bool IsHeadless() const = 0;
  /// Whether presenting waits for the display, so the loop needs no pacing.
  virtual bool PacesItself() const = 0;
};

std::unique_ptr<Backend> MakeSdlBackend(const std::string& assetFolder);
std::unique_ptr<Backend> MakeHeadlessBackend(const std::string& assetFolder);

}  // namespace Engine
