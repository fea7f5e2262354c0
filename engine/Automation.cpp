/*
 * Turns lines of text into actions on the running engine and reports the results as JSON. A
 * detached thread queues lines from standard input, NextCommand takes them out in order, Execute
 * runs one at a time, and Answer prints what it returned. The queue is the state shared with the
 * reader thread and is guarded by `mutex`. Execute works on the runtime and runs frames itself
 * without a lock, so it must not be called from the reader thread.
 */
#include "engine/Automation.h"

#include <cmath>
#include <iostream>
#include <sstream>
#include <thread>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Runtime.h"
#include "engine/ScreenObject.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"

namespace Engine {
namespace {

using json = nlohmann::json;

json Error(const std::string& message) { return {{"ok", false}, {"error", message}}; }

// Rounds to three decimals, in double so that the JSON stays short: 0.1f comes out as 0.1, not as
// 0.10000000149011612.
double Round(float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; }

json ColorJson(Color c) { return json::array({Round(c.r), Round(c.g), Round(c.b), Round(c.a)}); }

// Accepts the text only if all of it is one finite number: "12" passes, while "12px" fails because
// reading stops before the end.
bool ParseNumber(const std::string& s, double& out) {
  std::istringstream in(s);
  in >> out;
  return in && in.eof() && std::isfinite(out);
}

}  // namespace

void Automation::StartReader() {
  // The thread captures `this` and is never joined, since getline can block for as long as input
  // stays open. The object must therefore outlive the reader.
  std::thread([this] {
    std::string line;
    while (std::getline(std::cin, line)) {
      // Drops the carriage return of a CRLF line ending, which would otherwise become part of the
      // last word.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::lock_guard lock(mutex);
      lines.push_back(line);
      ready.notify_one();
    }
    std::lock_guard lock(mutex);
    // Queued behind the lines already read, so commands piped in ahead of the end of input still
    // get their turn.
    lines.push_back("quit");
    ready.notify_one();
  }).detach();
}

bool Automation::NextCommand(std::string& line, int timeoutMs) {
  std::unique_lock lock(mutex);
  // The predicate covers a line queued before the wait began as well as spurious wake-ups. A
  // timeout of 0 merely polls.
  if (!ready.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !lines.empty(); })) return false;
  line = std::move(lines.front());
  lines.pop_front();
  return true;
}

void Automation::Answer(const json& answer) {
  // Without the replace handler, dump throws on text that is not valid UTF-8. The indent of -1
  // keeps the answer on one line, and the flush delivers it at once when the output is a pipe.
  std::cout << answer.dump(-1, ' ', false, json::error_handler_t::replace) << '\n' << std::flush;
}

// Builds the answer recursively, so describing an object includes its whole subtree. Where
// components overlap, an InputField wins over a Text for `text`, and an Image wins over a Text for
// `color`.
json Automation::Describe(const ScreenObject& o) {
  json out{{"name", o.name}, {"active", o.IsActive()}};
  if (auto* input = o.Get<InputField>()) out["text"] = input->text;
  else if (auto* text = o.Get<Text>()) out["text"] = text->text;
  if (auto* image = o.Get<Image>()) {
    out["sprite"] = image->sprite.name;
    out["color"] = ColorJson(image->color);
    out["fill"] = Round(image->fillAmount);
  } else if (auto* text = o.Get<Text>()) {
    out["color"] = ColorJson(text->color);
  }
  if (auto* button = o.Get<Button>()) out["interactable"] = button->interactable;
  Vec3 p = o.transform.Position();
  out["position"] = json::array({Round(p.x), Round(p.y), Round(p.z)});
  Rect r = PlaceOnScreen(o.transform).rect;
  out["screenRect"] = json::array({Round(r.x), Round(r.y), Round(r.w), Round(r.h)});
  json children = json::array();
  for (const Transform* child : o.transform.Children())
    if (!child->object.IsDestroyed()) children.push_back(Describe(child->object));
  out["children"] = std::move(children);
  return out;
}

// Move, press and release are all entered before the single frame, so that frame has the whole tap
// to work with. `ok` is true even when nothing was hit; a caller has to look at `hit`, which is
// then null.
json Automation::Tap(float x, float y) {
  Vec2 p{x, y};
  // The name is read before the frame, which may destroy the object.
  ScreenObject* hit = EventSystem::HitTest(p);
  json name = hit ? json(hit->name) : json(nullptr);
  Input::PointerMove(p);
  Input::PointerDown(p);
  Input::PointerUp(p);
  Application::RunFrames(1, 0);
  return {{"ok", true}, {"hit", name}};
}

json Automation::Execute(const std::string& line) {
  std::istringstream in(line);
  std::string command;
  in >> command;
  std::string rest;
  // Takes everything after the command from its first non-space character, so inner spaces
  // survive: "screenshot my file.png" gives "my file.png".
  std::getline(in >> std::ws, rest);
  std::istringstream args(rest);
  Runtime& runtime = Runtime::Get();

  if (command == "screen") return {{"ok", true}, {"screen", runtime.ActiveScreen()}};
  if (command == "tree") {
    json root{{"name", runtime.ActiveScreen()}, {"active", true}, {"children", json::array()}};
    for (Transform* t : runtime.Roots()) root["children"].push_back(Describe(t->object));
    return {{"ok", true}, {"tree", root}};
  }
  if (command == "find" || command == "click" || command == "type") {
    std::string name;
    // The name ends at the first space, so an object whose name contains one cannot be addressed.
    args >> name;
    if (name.empty()) return Error(command + " needs an object name");
    ScreenObject* o = runtime.Find(name);
    if (!o) return Error("no object named " + name);
    if (command == "find") return {{"ok", true}, {"object", Describe(*o)}};
    // `find` has already returned, so only `click` and `type` insist on an active object.
    if (!o->IsActive()) return Error("object " + name + " is not active");
    if (command == "click") {
      // A click is a tap at the centre of the rectangle. If another object covers that point,
      // `hit` names that one instead.
      Vec2 c = PlaceOnScreen(o->transform).rect.Center();
      return Tap(c.x, c.y);
    }
    auto* field = o->Get<InputField>();
    if (!field) return Error("object " + name + " is not a text input");
    std::string text;
    std::getline(args >> std::noskipws, text);
    // Removes just the separator, so further leading spaces count as typed: two spaces before "hi"
    // leave " hi". With no text after the name, an empty string is typed.
    if (!text.empty() && text.front() == ' ') text.erase(0, 1);
    field->SetTextAsTyped(text);
    // Reports what the field holds now, which need not equal the text that was sent.
    return {{"ok", true}, {"text", field->text}};
  }
  if (command == "tap" || command == "pointer") {
    std::string xs, ys;
    double x, y;
    args >> xs >> ys;
    if (!ParseNumber(xs, x) || !ParseNumber(ys, y)) return Error(command + " needs two numbers: X Y");
    if (command == "tap") return Tap(static_cast<float>(x), static_cast<float>(y));
    // Moves the pointer without pressing, then runs a frame so the move can take effect.
    Input::PointerMove({static_cast<float>(x), static_cast<float>(y)});
    Application::RunFrames(1, 0);
    return {{"ok", true}};
  }
  if (command == "advance" || command == "frames") {
    std::string value;
    double n;
    args >> value;
    // The bound is 5,184,000 for both commands, as a frame count or as seconds, and keeps the cast
    // to long in range.
    if (!ParseNumber(value, n) || n < 0 || n > 24 * 3600 * 60.0)
      return Error(command + " needs a number that is not negative");
    // The cast drops a fraction, so "frames 2.7" runs 2. For `advance` the count is -1 and the
    // number goes in as the step.
    if (command == "frames") Application::RunFrames(static_cast<long>(n), 0);
    else Application::RunFrames(-1, n);
    return {{"ok", true}, {"time", Time::realTime}, {"frame", Time::frameNumber}};
  }
  if (command == "focus" || command == "network") {
    std::string value;
    args >> value;
    if (value != "on" && value != "off") return Error(command + " takes on or off");
    if (command == "focus") runtime.SetFocus(value == "on");
    else Application::SetNetworkReachable(value == "on");
    return {{"ok", true}};
  }
  if (command == "clipboard") return {{"ok", true}, {"text", Application::ClipboardText()}};
  if (command == "prefs") return {{"ok", true}, {"prefs", PreferenceStore::AsJson()}};
  if (command == "log") return {{"ok", true}, {"lines", Log::TakeLines()}};
  if (command == "screenshot") {
    if (rest.empty()) return Error("screenshot needs a file name");
    std::string error;
    if (!Application::Screenshot(rest, error)) return Error("screenshot failed: " + error);
    return {{"ok", true}, {"file", rest}};
  }
  if (command == "quit") {
    Application::Quit();
    return {{"ok", true}};
  }
  // A blank line is answered too, which keeps one answer for each line sent.
  if (command.empty()) return Error("empty command");
  return Error("unknown command: " + command);
}

}  // namespace Engine
