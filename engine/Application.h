#pragma once

#include <filesystem>
#include <string>

namespace Engine {

class Backend;

struct AppOptions {
  bool headless = false;
  /// Reads automation commands on standard input.
  bool control = false;
  /// Frames run only when the automation interface asks for them.
  bool manualClock = false;
  std::filesystem::path profile;
  std::string logFile;
  std::string firstScreen;
  std::string assetFolder;
  std::string title = "Zentoro";
  int width = 540;
  int height = 960;
  /// Frame duration of the manual clock.
  double frameStep = 1.0 / 60.0;
};

/// The running program: backend, clock, frame loop and automation.
class Application {
 public:
  /// Runs the app until it quits; returns the process exit code. Screens
  /// must be registered with the runtime before.
  static int Run(const AppOptions& options);
  /// Leaves the frame loop after the current frame.
  static void Quit();
  /// Thread-safe: ends the frame loop's wait for input now, or its next
  /// wait at once, so that a frame runs. For work that comes from another
  /// thread to a frame hook added as woken.
  static void Wake();

  static bool NetworkReachable() { return networkReachable; }
  static void SetNetworkReachable(bool reachable) { networkReachable = reachable; }
  static const std::string& AssetFolder() { return assetFolder; }
  /// Where pictures and sounds are read from, for code that runs outside Run.
  static void SetAssetFolder(const std::string& folder) { assetFolder = folder; }
  static bool IsHeadless();
  static void Vibrate(int milliseconds);
  /// Puts `text` on the clipboard; ClipboardText is what was copied last.
  static void CopyText(const std::string& text);
  static const std::string& ClipboardText() { return clipboard; }
  /// Rendering quality level. The desktop renderer draws the same at every
  /// level; the level is kept so the app can set and read it.
  static int QualityLevel() { return qualityLevel; }
  static void SetQualityLevel(int level) { qualityLevel = level; }

 private:
  friend class Automation;
  static void RunFrames(long count, double step);
  static bool Screenshot(const std::string& file, std::string& error);

  static inline bool networkReachable = true;
  static inline std::string clipboard;
  static inline std::string assetFolder;
  static inline bool quitting = false;
  static inline int qualityLevel = 0;
};

}  // namespace Engine
