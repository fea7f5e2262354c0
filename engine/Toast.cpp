/*
 * Shows one message at a time on an overlay that the first Show builds and later calls reuse. Each
 * Show activates the object and starts a routine, HideLater, that deactivates it again. The shared
 * instance pointer is cleared on destruction, so the next Show builds a new overlay.
 */
#include "engine/Toast.h"

#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ScreenObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace Engine {
namespace {
Toast* instance = nullptr;
}

Toast* Toast::Ensure() {
  if (instance) return instance;
  Runtime& runtime = Runtime::Get();
  ScreenObject* canvas = runtime.CreateObject("ToastCanvas");
  canvas->Add<Canvas>()->sortingOrder = 10000;
  runtime.KeepAcrossScreens(canvas);
  ScreenObject* toast = runtime.CreateObject("Toast", &canvas->transform);
  toast->transform.localPosition = {0, -300, 0};
  toast->transform.size = {440, 72};
  auto* background = toast->Add<Image>();
  background->color = Color::Hex(0x111018, 0.88f);
  background->cornerRadius = 36;
  background->raycastTarget = false;
  auto* label = toast->Add<Text>();
  label->fontSize = 24;
  label->richText = false;
  label->autoShrink = true;
  label->color = Color::White();
  instance = toast->Add<Toast>();
  instance->label = label;
  toast->SetActive(false);
  return instance;
}

void Toast::Show(const std::string& message) {
  Toast* toast = Ensure();
  toast->label->text = message;
  toast->object().SetActive(true);
  // Without this, a message shown 1.5 s after another would be hidden by the older routine after
  // only 0.5 s.
  toast->StopRoutines();
  toast->StartRoutine(toast->HideLater());
  Log::Info("toast: {}", message);
}

void Toast::OnDestroyed() {
  if (instance == this) instance = nullptr;
}

Routine Toast::HideLater() {
  co_await WaitRealSeconds(TOAST_SECONDS);
  object().SetActive(false);
}

}  // namespace Engine
