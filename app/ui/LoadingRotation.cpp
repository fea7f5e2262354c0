/*
 * Turns the object by elapsed time, 450 degrees a second at speed 10, whatever the frame rate.
 */
#include "app/ui/LoadingRotation.h"

#include "engine/Transform.h"

void LoadingRotation::OnFrame(float frameSeconds) {
  if (doAnimate) transform().Rotate({0, 0, -1}, frameSeconds * 45 * speed);
}
