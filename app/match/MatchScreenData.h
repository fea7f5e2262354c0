#pragma once

#include <functional>
#include <string>

#include "engine/Transform.h"

class MultiplayerController;

/// Builds a game screen's data: camera, canvas, sounds and the match frame
/// (players, timers, chat, quit, game over, network), then calls
/// `buildBoard` with the board area (520 × 640 reference pixels, centred a
/// little below the screen's middle) for the game's own objects.
using BoardBuilder = std::function<void(Engine::Transform* board, MultiplayerController* frame)>;
void BuildMatchScreen(const std::string& title, const BoardBuilder& buildBoard);

/// Registers a game screen built by BuildMatchScreen.
void RegisterMatchScreen(const std::string& screen, const std::string& title, BoardBuilder buildBoard);

/// Registers the five game screens with the frame over an empty board area;
/// a game that brings its board registers its screen again with it.
void RegisterMatchScreens();
