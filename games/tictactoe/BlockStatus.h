#pragma once

namespace TicTacToe {

/// What a cell or a small board holds. The values travel in match events.
enum class BlockStatus { None = 0, X = 1, O = 2 };

}  // namespace TicTacToe
