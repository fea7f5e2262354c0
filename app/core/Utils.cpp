/*
 * Passes the text straight on to the engine's toast.
 */
#include "app/core/Utils.h"

#include "engine/Toast.h"

void Utils::ShowToastMessage(const std::string& message) { Engine::Toast::Show(message); }
