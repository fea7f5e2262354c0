#pragma once

/// Registers the "Splash" screen and its data.
void RegisterSplashScreen();
