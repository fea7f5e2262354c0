/*
 * Scales each frame's turn by its duration, so the frame rate does not change the spinner's speed;
 * the default of 10 gives 450 degrees a second.
 */
#include "app/menu/LoadingRotation.h"

#include "engine/Transform.h"

void LoadingRotation::Update(float deltaTime) {
  if (doAnimate) transform().Rotate({0, 0, -1}, deltaTime * 45 * speed);
}
