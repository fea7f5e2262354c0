#pragma once

#include <functional>
#include <vector>

namespace Engine {

/// A list of handlers called in the order they were added.
template <typename... Args>
class Event {
 public:
  void AddListener(std::function<void(Args...)> fn) { listeners.push_back(std::move(fn)); }
  void RemoveAllListeners() { listeners.clear(); }
  bool HasListeners() const { return !listeners.empty(); }
  void CallLater(Args... args) const {
    // A handler may change the list; the call goes to those present now.
    auto copy = listeners;
    for (auto& fn : copy) fn(args...);
  }

 private:
  std::vector<std::function<void(Args...)>> listeners;
};

}  // namespace Engine
