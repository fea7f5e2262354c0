#include "engine/Toast.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace Engine {
namespace {
Toast* instance = nullptr;
}

Toast* Toast::Ensure() {
  if (instance) return instance;
  Runtime& runtime = Runtime::Get();
  GameObject* canvas = runtime.CreateObject("ToastCanvas");
  canvas->AddComponent<Canvas>()->sortingOrder = 10000;
  runtime.DontDestroyOnLoad(canvas);
  GameObject* toast = runtime.CreateObject("Toast", &canvas->transform);
  toast->transform.localPosition = {0, -300, 0};
  toast->transform.size = {440, 72};
  auto* background = toast->AddComponent<Image>();
  background->color = Color::Hex(0x111018, 0.88f);
  background->cornerRadius = 36;
  background->raycastTarget = false;
  auto* label = toast->AddComponent<Text>();
  label->fontSize = 24;
  label->richText = false;
  label->autoShrink = true;
  label->color = Color::White();
  instance = toast->AddComponent<Toast>();
  instance->label = label;
  toast->SetActive(false);
  return instance;
}

void Toast::Show(const std::string& message) {
  Toast* toast = Ensure();
  toast->label->text = message;
  toast->hideAt = Time::realtimeSinceStartup + TOAST_SECONDS;
  toast->gameObject().SetActive(true);
  Debug::Log("toast: {}", message);
}

void Toast::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void Toast::Update(float) {
  if (Time::realtimeSinceStartup + Time::EPSILON >= hideAt) gameObject().SetActive(false);
}

}  // namespace Engine
