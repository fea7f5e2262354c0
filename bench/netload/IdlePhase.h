#pragma once

#include <cstddef>

#include "Scenario.h"

namespace NetLoad {

/// Many connections that say hello and then wait: how much resident memory
/// each costs the server, and whether one server thread still answers all
/// of them.
struct IdleResult {
  int Wanted = 0;
  int Welcomed = 0;
  int Lost = 0;
  double OpenSeconds = 0;
  std::size_t BytesBefore = 0;
  std::size_t BytesAfter = 0;
  /// Connections whose lobby join was answered once all were open.
  int Answered = 0;
  double AnswerSeconds = 0;

  double BytesPerConnection() const;
};

IdleResult RunIdle(const Scenario& scenario);
void Report(const IdleResult& result);

}  // namespace NetLoad
