#pragma once

#include <string>
#include <vector>

#include "Synth.h"

namespace SoundGen {

struct Effect {
  std::string name;  // the file is <name>.wav
  Signal (*make)();
};

// The app's nine effects, in the order the sound manager lists them.
const std::vector<Effect>& Effects();

}  // namespace SoundGen
