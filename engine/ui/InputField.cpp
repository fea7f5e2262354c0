/*
 * Edits one line of text at its end. While focused, OnFrame gathers Backspace presses and typed
 * text into a copy and hands it to SetTextAsTyped, which cuts it to the limit, stores it and
 * raises onValueChanged. Focus and Unfocus tell EventSystem which field has the focus, and Show
 * redraws text, caret and placeholder from the current state.
 */
#include "engine/ui/InputField.h"

#include <cmath>

#include "engine/Input.h"
#include "engine/Runtime.h"
#include "engine/ScreenObject.h"
#include "engine/Time.h"
#include "engine/ui/EventSystem.h"

namespace Engine {

size_t Utf8Length(const std::string& s) {
  size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte "é" counts
  // once.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

namespace {

void PopLastCharacter(std::string& s) {
  // Continuation bytes go first and the loop ends with the lead byte, so no partial character is
  // left behind.
  while (!s.empty()) {
    unsigned char c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) break;
  }
}

// The first `limit` characters of s.
std::string Truncate(const std::string& s, int limit) {
  if (limit <= 0) return s;
  size_t n = 0, i = 0;
  for (; i < s.size(); ++i) {
    // The count rises only on a byte that starts a character, and the cut falls before the first
    // one over the limit. With limit 2, "aéb" stops at byte 3 and keeps "aé" whole.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && n++ == static_cast<size_t>(limit)) break;
  }
  return s.substr(0, i);
}

}  // namespace

void InputField::Focus() {
  if (focused) return;
  focused = true;
  caretTime = 0;
  EventSystem::SetFocusedInput(this);
  Show();
}

void InputField::Unfocus() {
  if (!focused) return;
  focused = false;
  EventSystem::SetFocusedInput(nullptr);
  Show();
  onEndEdit.CallLater(text);
}

void InputField::SetTextAsTyped(const std::string& value) {
  std::string next = Truncate(value, characterLimit);
  // OnFrame calls this on each focused frame, so without this test onValueChanged would be raised
  // for unchanged text.
  if (next == text) return;
  text = next;
  Show();
  onValueChanged.CallLater(text);
}

void InputField::OnFrame(float frameSeconds) {
  if (!focused) {
    Show();
    return;
  }
  caretTime += frameSeconds;
  std::string next = text;
  for (Input::Key key : Input::KeysDown()) {
    if (key == Input::Key::Backspace) PopLastCharacter(next);
    if (key == Input::Key::Enter || key == Input::Key::Escape) {
      // Stores the Backspaces handled so far before Unfocus passes the text to onEndEdit.
      SetTextAsTyped(next);
      Unfocus();
      return;
    }
  }
  next += Input::TypedText();
  SetTextAsTyped(next);
  Show();
  // The caret blinks every CARET_SECONDS; the loop needs a frame then.
  Runtime::Get().ChangeAtGameTime(Time::gameTime + CARET_SECONDS - std::fmod(caretTime, CARET_SECONDS));
}

void InputField::Show() {
  if (textComponent) {
    textComponent->richText = false;
    // With half-second phases the caret shows from 0 to 0.5 s, hides until 1 s, and so on; Focus
    // resets the time so it starts visible.
    bool caret = focused && static_cast<int>(caretTime / CARET_SECONDS) % 2 == 0;
    textComponent->text = text + (caret ? "|" : "");
  }
  if (placeholder) placeholder->object().SetActive(text.empty() && !focused);
}

}  // namespace Engine
