#pragma once

/// Registers the "BlockMove" screen: two players on one device take turns
/// sliding their tokens into the empty place. No other screen opens it.
void RegisterBlockMoveScreen();
