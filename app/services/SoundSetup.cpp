/*
 * Builds the sound objects of a screen from one table and connects its buttons to the tap effect.
 * AddSoundManager creates a child with an AudioSource for each row and stores it in the matching
 * field of the manager. The listeners added by AddTapSounds find the manager through
 * SoundManager::Instance.
 */
#include "app/services/SoundSetup.h"

#include "engine/Runtime.h"
#include "engine/ui/Button.h"

using Engine::AudioClip;
using Engine::AudioSource;

namespace {

struct Effect {
  const char* object;
  const char* clip;
  // A pointer to member, so that one loop can fill a different field for each row.
  AudioSource* SoundManager::*field;
};

// A SoundManager field without a row here stays null, and Play then skips its effect silently.
constexpr Effect EFFECTS[] = {
    {"MyTurnAudio", "my_turn", &SoundManager::MyTurnAudio},
    {"TapAudio", "tap", &SoundManager::TapAudio},
    {"WinnerAudio", "winner", &SoundManager::WinnerAudio},
    {"LoserAudio", "loser", &SoundManager::LoserAudio},
    {"TimeOverAudio", "time_over", &SoundManager::TimeOverAudio},
    {"ChatBubbleAudio", "chat_bubble", &SoundManager::ChatBubbleAudio},
    {"DiceRollAudio", "dice_roll", &SoundManager::DiceRollAudio},
    {"ClimbAudio", "climb", &SoundManager::ClimbAudio},
    {"FallAudio", "fall", &SoundManager::FallAudio},
};

}  // namespace

SoundManager* AddSoundManager(Engine::Transform* parent) {
  Engine::Runtime& runtime = Engine::Runtime::Get();
  Engine::ScreenObject* object = runtime.CreateObject("SoundManager", parent);
  auto* manager = object->Add<SoundManager>();
  for (const Effect& effect : EFFECTS) {
    auto* source = runtime.CreateObject(effect.object, &object->transform)->Add<AudioSource>();
    source->clip = AudioClip::Load(effect.clip);
    manager->*effect.field = source;
  }
  return manager;
}

void AddTapSounds(Engine::Transform* root) {
  for (Engine::Button* button : root->object.AllBelow<Engine::Button>(true))
    button->onClick.AddListener([] {
      // Looked up at each click rather than captured, since Instance changes with the screen's
      // manager and is null once that is destroyed.
      if (SoundManager::Instance) SoundManager::Instance->PlayTapSound();
    });
}
