#pragma once

#include <string>

#include "app/core/Games.h"
#include "engine/Component.h"
#include "engine/ScreenObject.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"

class MultiplayerConnection;

/// The menu's play with a friend: make a code and wait for the friend, or
/// type the friend's code and join. The code travels by word of mouth or
/// the clipboard; the countdown and the stake then run as for any match.
class FriendPanel : public Engine::Component {
 public:
  Engine::ScreenObject* Panel = nullptr;
  Engine::Text* GameText = nullptr;
  /// The code made, large, as "ABC 234".
  Engine::Text* RoomCodeText = nullptr;
  /// "Make a code", until there is one.
  Engine::ScreenObject* CreateCodeButton = nullptr;
  /// The copy button, shown with a code.
  Engine::ScreenObject* CopyCodeButton = nullptr;
  /// "Waiting for your friend…", or why a code was refused.
  Engine::Text* FriendStatusText = nullptr;
  Engine::InputField* JoinCodeInput = nullptr;
  MultiplayerConnection* Connection = nullptr;

  void Open(Games game, const std::string& title);
  void OnCreateCode();
  void OnJoinCode();
  /// Leaves whatever search the panel started and closes it.
  void OnCancel();
  /// Puts the code on the clipboard.
  void CopyCode();

  /// The code of the waiting room is in.
  void ShowCode(const std::string& code);
  void ShowProblem(const std::string& problem);
  void Close();

  /// "ABC234" as the panel shows it: "ABC 234".
  static std::string Spaced(const std::string& code);

 protected:
  void OnFrame(float frameSeconds) override;

 private:
  void Status(const std::string& text, bool problem);

  Games game = Games::Bingo;
  std::string code;
};

/// Builds the hidden "FriendPanel" under the menu's canvas.
FriendPanel* BuildFriendPanel(Engine::Transform* canvas, MultiplayerConnection* connection);
