#pragma once

#include <functional>
#include <string>

#include "app/core/Games.h"
#include "engine/Transform.h"

class Match;

/// Builds a game screen's data: camera, canvas, sounds and the match frame
/// (players, timers, chat, quit, game over, network), then calls
/// `buildBoard` with the screen's match and the board area (520 × 640 reference pixels, centred a
/// little below the screen's middle) for the game's own objects.
using BoardBuilder = std::function<void(Engine::Transform* board, Match& match)>;
void BuildMatchScreen(const std::string& title, const BoardBuilder& buildBoard);

/// Registers the screen of `game` (its screen and title from the games
/// table), built by BuildMatchScreen.
void RegisterMatchScreen(Games game, BoardBuilder buildBoard);

/// Registers the five game screens with the frame over an empty board area;
/// a game that brings its board registers its screen again with it.
void RegisterMatchScreens();
