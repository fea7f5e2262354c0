#pragma once

#include <SDL.h>

#include <string>

namespace Engine {

/// Draws the current screen with a software renderer into a surface of the
/// screen's size and saves it as PNG. Needs no display.
bool SaveSoftwareSnapshot(const std::string& imageFolder, const std::string& file, std::string& error);

/// Saves what `renderer` shows as PNG: its whole output, whatever the viewport.
bool SaveRendererSnapshot(SDL_Renderer* renderer, const std::string& file, std::string& error);

}  // namespace Engine
