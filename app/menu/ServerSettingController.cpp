/*
 * Lets the player choose the server for the next play and describes that choice in a status line.
 * Editing the address or flipping the switch writes to the preference store first, then runs
 * Apply, which passes the stored choice to the network layer and redraws from it. The store is
 * therefore the shared state, and the widgets only mirror it.
 */
#include "app/menu/ServerSettingController.h"

#include "app/core/StringConstants.h"
#include "app/ui/Ui.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "net/client/ServerAddress.h"

using Engine::Log;
using Engine::PreferenceStore;

namespace {

// Strips blanks at both ends and keeps those inside: in "  a b " the first kept index is 2 and the
// last 4, so 3 characters remain. Text of blanks alone gives an empty string.
std::string Trimmed(const std::string& text) {
  auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Which server the next play uses, in the player's words.
std::string Describe(const ServerTarget& target) {
  using Source = ServerTarget::Source;
  // The order of the tests matters: a problem is reported before any source, and past the flag and
  // profile cases only this device's own server is left.
  if (!target.Problem.empty()) return "Cannot use this address: " + target.Problem;
  if (target.From == Source::Flag) return "Playing on " + target.Address() + ", set by --server; it wins over this field";
  if (target.From == Source::Profile) return "Next play on the server at " + target.Address();
  if (Network::OwnServerElsewhere()) {
    return "Next play on this device's server, run by another Zentoro here (port " +
           std::to_string(target.Settings.Port) + ")";
  }
  if (!Network::OwnServerHosts()) return "Next play on this device's server (" + target.Address() + "), this device only";
  std::vector<std::string> join = Network::JoinAddresses();
  // The list must be checked before front() is called, which is undefined on an empty vector; the
  // text then names just the port.
  if (join.empty()) {
    return "Next play on this device's server; others join at this device's address, port " +
           std::to_string(Network::OwnPort());
  }
  return "Next play on this device's server; other devices join at " + join.front();
}

}  // namespace

// A switch that was never stored counts as off, and so does any stored number other than 1.
ServerChoice ServerSettingController::Stored() {
  return {PreferenceStore::GetString(StringConstants::PREFS_SERVER_ADDRESS),
          PreferenceStore::GetInt(StringConstants::PREFS_HOST_ON_NETWORK, 0) == 1};
}

void ServerSettingController::OnStartUp() {
  ServerChoice choice = Stored();
  if (ServerAddressInput) ServerAddressInput->SetTextAsTyped(choice.Address);
  // Applies the stored choice at startup, without waiting for the player to change something.
  Apply();
  ServerTarget target = Network::Target(Stored());
  if (target.Problem.empty()) {
    Log::Info("the next play uses the multiplayer server at {}", target.Address());
  } else {
    Log::Warn("the stored server address \"{}\" cannot be read: {}", choice.Address, target.Problem);
  }
}

void ServerSettingController::OnAddressChanged(const std::string& text) {
  // What was typed is kept even when it is no address: the field shows it
  // again and a play refuses it with the reason, rather than quietly using
  // an older one.
  std::string address = Trimmed(text);
  Net::ConnectionSettings read;
  // An empty result from the reader means the text was understood, and only then is it replaced by
  // its formatted form.
  if (!address.empty() && Net::ReadServerAddress(address, read).empty()) address = Net::FormatServerAddress(read);
  // A blank field removes the key, and an unchanged address is not written again. Apply runs in
  // every case.
  if (address.empty()) PreferenceStore::DeleteKey(StringConstants::PREFS_SERVER_ADDRESS);
  else if (address != PreferenceStore::GetString(StringConstants::PREFS_SERVER_ADDRESS))
    PreferenceStore::SetString(StringConstants::PREFS_SERVER_ADDRESS, address);
  Apply();
}

void ServerSettingController::OnAddressEntered() {
  if (!ServerAddressInput) return;
  ServerChoice choice = Stored();
  // OnAddressChanged stores the tidied address but leaves the field as typed; here the field
  // catches up.
  if (choice.Address != ServerAddressInput->text) ServerAddressInput->SetTextAsTyped(choice.Address);
  ServerTarget target = Network::Target(choice);
  if (target.Problem.empty()) Log::Info("server for the next play set to {}", target.Address());
  else Log::Warn("server address \"{}\" entered, which cannot be read: {}", choice.Address, target.Problem);
}

void ServerSettingController::SetHostOnNetworkToggle() {
  bool on = !Stored().HostOnNetwork;
  PreferenceStore::SetInt(StringConstants::PREFS_HOST_ON_NETWORK, on ? 1 : 0);
  Log::Info("hosting on the network turned {}", on ? "on" : "off");
  Apply();
}

void ServerSettingController::Apply() {
  ServerChoice choice = Stored();
  // The own server is set up before the status is composed, because Describe asks Network how that
  // server stands.
  std::string warning = Network::ServeOwn(choice);
  ServerTarget target = Network::Target(choice);
  std::string hint;
  // An unreadable address gets no hint, since the status line already gives its problem. The two
  // hints exclude each other, as a target has one source.
  if (choice.HostOnNetwork && target.From == ServerTarget::Source::Profile && target.Problem.empty())
    hint = "Hosting applies while the field above is blank";
  if (choice.HostOnNetwork && target.From == ServerTarget::Source::Flag)
    hint = "Hosting applies when the app runs without --server";
  Show(warning.empty() ? hint : warning, !warning.empty());
}

void ServerSettingController::Show(const std::string& note, bool warning) {
  if (HostOnNetworkToggle) HostOnNetworkToggle->sprite = Stored().HostOnNetwork ? ToggleOn : ToggleOff;
  if (!ServerStatusText) return;
  ServerTarget target = Network::Target(Stored());
  ServerStatusText->text = Describe(target) + (note.empty() ? "" : "\n" + note);
  // A hint alone keeps the muted colour; an unusable address or a warning turns the line coral.
  ServerStatusText->color = target.Problem.empty() && !warning ? Ui::Palette::MUTED : Ui::Palette::CORAL;
}
