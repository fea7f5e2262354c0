#pragma once

/// Registers the "Menu" screen and its data.
void RegisterMenuScreen();
