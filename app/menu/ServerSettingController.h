#pragma once

#include <string>

#include "app/network/Network.h"
#include "engine/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"

/// The profile's choice of server: the address field (blank for this
/// device's own server), the switch that opens this device's own server to
/// the network, and the line that says which server the next play uses.
/// Both choices are kept in the preference store, and every play reads
/// them again.
class ServerSettingController : public Engine::Component {
 public:
  Engine::InputField* ServerAddressInput = nullptr;
  Engine::Image* HostOnNetworkToggle = nullptr;
  Engine::Text* ServerStatusText = nullptr;
  Engine::Sprite ToggleOn;
  Engine::Sprite ToggleOff;

  /// The choice as stored.
  static ServerChoice Stored();

  /// Stores the address as it now reads (in its one form when it is an
  /// address) and says what the next play will use.
  void OnAddressChanged(const std::string& text);
  /// Shows the field's address in its one form once typing ends.
  void OnAddressEntered();
  void SetHostOnNetworkToggle();

 protected:
  void OnStartUp() override;

 private:
  /// Serves this device's own server as chosen and shows the outcome.
  void Apply();
  /// `warning`: the note says the server is not as chosen.
  void Show(const std::string& note, bool warning);
};
