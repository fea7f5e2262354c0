/*
 * Implements the frame loop's platform twice: once with an SDL window, input, sound and drawing,
 * and once without any window for headless runs. In the window version PollEvents turns SDL events
 * into engine input, and Present compares the new frame with the one on display to draw as little
 * as it can. Wake may be called from another thread to cut a wait short; the rest shares plain
 * fields without locking and belongs to the loop's thread. Start has to succeed before frames are
 * polled or drawn, and Stop releases everything in reverse order of dependence.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "engine/audio/AudioDevice.h"
#include "engine/backend/Backend.h"
#include "engine/backend/Snapshot.h"
#include "engine/render/ChangedRegion.h"
#include "engine/render/Renderer.h"
#include "engine/ui/EventSystem.h"

namespace Engine {
namespace {

// Without a GPU the accelerated path is a software GL rasteriser that costs
// far more time and memory than SDL's own 2-D software renderer; a render
// node under /dev/dri is the sign of a GPU. ZENTORO_RENDERER=software or
// accelerated overrides the guess.
bool UseSoftwareRenderer() {
  // Any non-empty value other than "software" selects the accelerated path.
  if (const char* choice = std::getenv("ZENTORO_RENDERER"); choice && *choice)
    return std::string(choice) == "software";
  std::error_code ec;
  // With the error code passed in, a folder that cannot be opened gives an empty range instead of
  // an exception, and the answer is then the software renderer.
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
    if (entry.path().filename().string().starts_with("renderD")) return false;
  return true;
}

// The window's icon: the assets' app_icon picture, rasterised at this size.
constexpr const char* WINDOW_ICON = "app_icon.svg";
constexpr int WINDOW_ICON_PX = 64;

// A missing or unreadable picture costs only the icon; the window opens all the same.
void SetWindowIcon(SDL_Window* window, const std::string& imageFolder) {
  std::string file = imageFolder + "/" + WINDOW_ICON;
  SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
  SDL_Surface* icon = rw ? IMG_LoadSizedSVG_RW(rw, WINDOW_ICON_PX, WINDOW_ICON_PX) : nullptr;
  // The SVG loader leaves the stream open, so it is closed here whether or not loading worked.
  if (rw) SDL_RWclose(rw);
  if (!icon) {
    Log::Warn("no window icon: cannot load {}: {}", file, IMG_GetError());
    return;
  }
  SDL_SetWindowIcon(window, icon);
  // SDL keeps its own copy of the icon, so the surface can go at once.
  SDL_FreeSurface(icon);
}

class SdlBackend : public Backend {
 public:
  explicit SdlBackend(std::string assets) : imageFolder(std::move(assets) + "/images") {}

  bool Start(const std::string& title, int width, int height) override {
    bool software = UseSoftwareRenderer();
    // Keeps the window's own framebuffer from being emulated through GL.
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
      Log::Error("cannot open the window system: {}", SDL_GetError());
      return false;
    }
    TTF_Init();
    // Yields -1 when SDL has no event number left; Wake then does nothing.
    wakeEvent = SDL_RegisterEvents(1);
    window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
      Log::Error("cannot open a window: {}", SDL_GetError());
      return false;
    }
    SDL_SetWindowMinimumSize(window, 270, 480);
    SetWindowIcon(window, imageFolder);
    if (!software) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // Reached by choice, or as the fallback when no accelerated renderer could be made.
    if (!sdl) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl) {
      Log::Error("cannot draw into the window: {}", SDL_GetError());
      return false;
    }
    // Asks the renderer that was really obtained, not the one requested: after a fallback
    // `software` is false, yet drawing still goes straight into the window's pixels.
    SDL_RendererInfo info;
    SDL_GetRendererInfo(sdl, &info);
    vsync = !software && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    drawsInPlace = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    Log::Info("window {}x{} drawn by {}", width, height, info.name);
    renderer = std::make_unique<Renderer>(sdl, imageFolder);
    // Text input starts switched off; PollEvents turns it on while a text field has the focus.
    SDL_StopTextInput();
    UpdateSize();
    // The result is ignored on purpose of running silent: a machine without sound still gets its
    // window.
    AudioDevice::Open();
    return true;
  }

  bool PollEvents() override {
    bool keepRunning = true;
    SDL_Event e;
    // Cleared before the queue is emptied. Cleared afterwards, a Wake arriving once the earlier
    // event had been taken would still find the flag set and be lost.
    wakePending = false;
    while (SDL_PollEvent(&e)) {
      // Wake events have no case here, as their work was done when they ended the wait.
      switch (e.type) {
        case SDL_QUIT: keepRunning = false; break;
        case SDL_MOUSEMOTION: Input::PointerMove(ToScreen(e.motion.x, e.motion.y)); break;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.button == SDL_BUTTON_LEFT) Input::PointerDown(ToScreen(e.button.x, e.button.y));
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.button == SDL_BUTTON_LEFT) Input::PointerUp(ToScreen(e.button.x, e.button.y));
          break;
        case SDL_MOUSEWHEEL: Input::Scrolled(e.wheel.preciseY); break;
        case SDL_TEXTINPUT: Input::TextTyped(e.text.text); break;
        case SDL_KEYDOWN: KeyDown(e.key.keysym.sym); break;
        case SDL_CONTROLLERDEVICEADDED:
          // The first controller is kept and later ones are ignored; it is used for rumble.
          if (!controller) controller = SDL_GameControllerOpen(e.cdevice.which);
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Runtime::Get().SetFocus(true);
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Runtime::Get().SetFocus(false);
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateSize();
          if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            redraw = true;
          break;
      }
    }
    bool wantText = EventSystem::FocusedInput() != nullptr;
    // SDL is told only when the state changes, not in every frame.
    if (wantText != static_cast<bool>(SDL_IsTextInputActive())) wantText ? SDL_StartTextInput() : SDL_StopTextInput();
    return keepRunning;
  }

  // The software renderer draws into the window's own pixels, which stay as
  // they are between frames: only the part of the screen that changed is
  // drawn and sent to the display.
  void Present(const std::vector<DrawItem>& items, Color background) override {
    // The size is read again here so that the comparison below uses the current one.
    UpdateSize();
    std::vector<ItemLook> looks = LooksOf(items, *renderer);
    // The stand-in for vibration without a controller: the view shakes.
    bool shaken = Time::realTime < shakeUntil;
    // No value means the whole frame must be drawn; an empty rectangle means nothing changed. A
    // partial draw needs the old picture still in place, which rules out frames that are shaken,
    // follow a shaken one, or differ in size or background.
    std::optional<SDL_Rect> region;
    SDL_Point size{Screen::width, Screen::height};
    if (drawsInPlace && !redraw && !shaken && !shownShaken && background == shownBackground &&
        size.x == shownSize.x && size.y == shownSize.y)
      region = ChangedRegion(shown, looks, size.x, size.y);
    // Recorded only after ChangedRegion has compared the old looks with the new ones.
    shown = std::move(looks);
    shownShaken = shaken;
    shownBackground = background;
    shownSize = size;
    redraw = false;
    if (region && SDL_RectEmpty(&*region)) return;
    Shake(shaken);
    renderer->Draw(items, background, region ? &*region : nullptr);
    if (!region) {
      SDL_RenderPresent(sdl);
      return;
    }
    // SDL may hold drawing commands back in a batch. They must reach the window's pixels before
    // the changed rectangle is sent to the display.
    SDL_RenderFlush(sdl);
    SDL_UpdateWindowSurfaceRects(window, &*region, 1);
  }

  // A shake is drawn to its end, and the view put back in place after it.
  bool NeedsRedraw() const override { return redraw || shownShaken || Time::realTime < shakeUntil; }

  void WaitForEvent(double seconds) override {
    // Rounded up, so a wait of 0.0004 s becomes 1 ms rather than 0, which would make the loop
    // spin. The null argument leaves the event in the queue.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(seconds * 1000)));
  }

  // One wake event in the queue is enough until PollEvents takes it.
  void Wake() override {
    // The exchange sets the flag and returns its old value in one step, so of several threads
    // calling together just one pushes an event.
    if (wakeEvent == static_cast<Uint32>(-1) || wakePending.exchange(true)) return;
    SDL_Event e{};
    e.type = wakeEvent;
    SDL_PushEvent(&e);
  }

  // A screenshot shows the screen in its place, even in the middle of a shake.
  bool Screenshot(const std::string& file, std::string& error) override {
    Shake(false);
    renderer->Draw(CollectDrawList(), Camera::main() ? Camera::main()->backgroundColor : Color::Hex(0x1B1036));
    // Saved before presenting, because SDL leaves the back buffer's contents undefined afterwards.
    bool ok = SaveRendererSnapshot(sdl, file, error);
    SDL_RenderPresent(sdl);
    // What the window shows now is not the frame recorded as shown.
    redraw = true;
    return ok;
  }

  void CopyText(const std::string& text) override {
    if (SDL_SetClipboardText(text.c_str()) != 0) Log::Warn("the clipboard did not take the text: {}", SDL_GetError());
  }

  void Vibrate(int milliseconds) override {
    // A rumble that the controller accepts returns 0 and replaces the shake; a controller without
    // rumble falls through to it.
    if (controller && SDL_GameControllerRumble(controller, 0xC000, 0xC000, milliseconds) == 0) return;
    shakeUntil = Time::realTime + milliseconds / 1000.0;
  }

  // Each handle is checked, so this also cleans up after a Start that failed partway. The Renderer
  // goes before the SDL renderer it draws with, that one before its window, and the libraries
  // last.
  void Stop() override {
    AudioDevice::Close();
    renderer.reset();
    if (controller) SDL_GameControllerClose(controller);
    if (sdl) SDL_DestroyRenderer(sdl);
    if (window) SDL_DestroyWindow(window);
    controller = nullptr;
    sdl = nullptr;
    window = nullptr;
    TTF_Quit();
    SDL_Quit();
  }

  bool IsHeadless() const override { return false; }
  bool PacesItself() const override { return vsync; }

 private:
  // On a high-density display the output has more pixels than the window has units: a window 540
  // wide with 1080 pixels gives a ratio of 2. A width of zero gives 1 instead of a division by
  // zero.
  void UpdateSize() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl, &w, &h);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    Screen::width = w;
    Screen::height = h;
    pixelRatio = ww > 0 ? static_cast<float>(w) / ww : 1.0f;
  }

  // Moves what is drawn next sideways by a few pixels when `shaken`.
  void Shake(bool shaken) {
    if (shaken) {
      // Alternates between right and left from one frame number to the next, so the view trembles
      // instead of standing aside.
      int dx = (Time::frameNumber % 2 == 0) ? 6 : -6;
      SDL_Rect viewport{dx, 0, Screen::width, Screen::height};
      SDL_RenderSetViewport(sdl, &viewport);
    } else {
      SDL_RenderSetViewport(sdl, nullptr);
    }
  }

  // SDL reports the mouse in window units while the engine works in pixels. The ratio of the
  // widths serves both axes.
  Vec2 ToScreen(int x, int y) const { return {x * pixelRatio, y * pixelRatio}; }

  static void KeyDown(SDL_Keycode key) {
    switch (key) {
      case SDLK_BACKSPACE: Input::KeyPressed(Input::Key::Backspace); break;
      case SDLK_DELETE: Input::KeyPressed(Input::Key::Delete); break;
      case SDLK_RETURN:
      case SDLK_KP_ENTER: Input::KeyPressed(Input::Key::Enter); break;
      case SDLK_ESCAPE: Input::KeyPressed(Input::Key::Escape); break;
      case SDLK_TAB: Input::KeyPressed(Input::Key::Tab); break;
      // C counts as a key only with Ctrl or the GUI key held; typed plainly, the letter arrives as
      // text input.
      case SDLK_c:
        if (SDL_GetModState() & (KMOD_CTRL | KMOD_GUI)) Input::KeyPressed(Input::Key::Copy);
        break;
      default: break;
    }
  }

  std::string imageFolder;
  SDL_Window* window = nullptr;
  SDL_Renderer* sdl = nullptr;
  SDL_GameController* controller = nullptr;
  std::unique_ptr<Renderer> renderer;
  float pixelRatio = 1;
  bool vsync = false;
  Uint32 wakeEvent = static_cast<Uint32>(-1);
  std::atomic<bool> wakePending = false;
  double shakeUntil = 0;
  // The renderer draws into the window's pixels, kept between frames.
  bool drawsInPlace = false;
  // What the window shows: each item's look, whether shaken, the background
  // and the size.
  std::vector<ItemLook> shown;
  bool shownShaken = false;
  Color shownBackground;
  SDL_Point shownSize{0, 0};
  // Starts true, so the first frame is drawn whole.
  bool redraw = true;
};

// Keeps the size it was given, draws nothing for a frame and renders only when a screenshot is
// asked for. Waiting uses a condition variable in place of an event queue.
class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(std::string assets) : imageFolder(std::move(assets) + "/images") {}

  bool Start(const std::string&, int width, int height) override {
    Screen::width = width;
    Screen::height = height;
    Log::Info("headless screen {}x{}", width, height);
    return true;
  }
  bool PollEvents() override { return true; }
  void Present(const std::vector<DrawItem>&, Color) override {}
  bool NeedsRedraw() const override { return false; }
  void WaitForEvent(double seconds) override {
    std::unique_lock lock(mutex);
    // The flag makes a Wake that came before the wait end it at once, and keeps a spurious wake-up
    // from doing so. Resetting it afterwards uses that Wake up.
    wake.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return woken; });
    woken = false;
  }
  void Wake() override {
    {
      // Set under the lock, so the change cannot slip in between the waiter's check of the flag
      // and its going to sleep, where the notification would be missed.
      std::lock_guard lock(mutex);
      woken = true;
    }
    wake.notify_one();
  }
  bool Screenshot(const std::string& file, std::string& error) override {
    return SaveSoftwareSnapshot(imageFolder, file, error);
  }
  void Vibrate(int milliseconds) override { Log::Info("vibrate {} ms", milliseconds); }
  // No system clipboard: the application keeps the copied text itself.
  void CopyText(const std::string&) override {}
  void Stop() override {
    // Start does not open the font library here, so it is closed only if something has opened it
    // since.
    if (TTF_WasInit()) TTF_Quit();
  }
  bool IsHeadless() const override { return true; }
  bool PacesItself() const override { return false; }

 private:
  std::string imageFolder;
  std::mutex mutex;
  std::condition_variable wake;
  bool woken = false;
};

}  // namespace

std::unique_ptr<Backend> MakeSdlBackend(const std::string& assetFolder) {
  return std::make_unique<SdlBackend>(assetFolder);
}

std::unique_ptr<Backend> MakeHeadlessBackend(const std::string& assetFolder) {
  return std::make_unique<HeadlessBackend>(assetFolder);
}

}  // namespace Engine
