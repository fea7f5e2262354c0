/*
 * Fits the main camera once at start-up and sets the quality level, with or without a camera.
 */
#include "app/services/CameraAdjustSize.h"

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

void CameraAdjustSize::OnStartUp() {
  Engine::Camera* camera = Engine::Camera::main();
  if (camera) {
    // This is half the visible height: on a 540 by 960 screen, 16.2 * 960 / 540 * 0.5 = 14.4.
    camera->orthographicSize =
        widthToBeSeen * static_cast<float>(Engine::Screen::height) / static_cast<float>(Engine::Screen::width) * 0.5f;
  } else {
    Engine::Log::Warn("CameraAdjustSize: the screen has no camera; nothing to fit");
  }
  Engine::Application::SetQualityLevel(QUALITY_LEVEL);
}
