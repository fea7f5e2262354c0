#pragma once

#include <string>

struct Utils {
  /// Shows a short message to the player; returns at once.
  static void ShowToastMessage(const std::string& message);
};
