#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/ui/Event.h"
#include "engine/ui/Graphic.h"

namespace Engine {

/// A one-line text entry. A tap focuses it; typed text is added at the end,
/// Backspace removes the last character and Enter ends the editing. Its text
/// is shown literally, never read as markup.
class InputField : public Component {
 public:
  std::string text;
  /// Most characters (not bytes) accepted; 0 for no limit.
  int characterLimit = 0;
  Text* textComponent = nullptr;
  Text* placeholder = nullptr;
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;

  bool IsFocused() const { return focused; }
  void Focus();
  void Unfocus();
  /// Replaces the text as if it had been typed.
  void SetTextAsTyped(const std::string& value);

 protected:
  void OnFrame(float frameSeconds) override;
  void OnDeactivate() override { Unfocus(); }

 private:
  void Show();

  static constexpr float CARET_SECONDS = 0.5f;
  bool focused = false;
  float caretTime = 0;
};

/// Number of UTF-8 characters in `s`.
size_t Utf8Length(const std::string& s);

}  // namespace Engine
