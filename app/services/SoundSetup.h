#pragma once

#include "app/services/SoundManager.h"
#include "engine/Transform.h"

/// Adds a "SoundManager" object under `parent` with the nine effects: one
/// child per effect, named after its field and holding an AudioSource with
/// the clip assets/sounds/<effect>.wav. Call it while building a screen.
SoundManager* AddSoundManager(Engine::Transform* parent);

/// Makes every button under `root`, the inactive ones included, play the
/// tap sound when it is clicked. Call it once a screen's buttons are built.
void AddTapSounds(Engine::Transform* root);
