/*
 * Sends events to the room and checks the payloads that arrive. The Read functions match the exact
 * type held and convert nothing, so an int32 5 gives no value in ReadFloat, and the caller can
 * tell a bad payload from a real 0 or false.
 */
#include "app/network/MatchEvents.h"

#include <charconv>

#include "app/network/Network.h"

namespace MatchEvents {

void SendToRoom(int code, const Net::Value& payload, bool toAll) {
  Network::Client().SendEvent(code, payload, toAll ? Net::Receivers::All : Net::Receivers::Others);
}

// The numbers must not be negative: the minus sign would read as a separator, and ReadNumbers
// refuses the empty part before it.
std::string Join(const std::vector<int>& numbers) {
  std::string out;
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i) out += '-';
    out += std::to_string(numbers[i]);
  }
  return out;
}

std::optional<std::vector<int>> ReadNumbers(const Net::Value& payload, size_t count) {
  const std::string* text = std::get_if<std::string>(&payload);
  if (!text) return std::nullopt;
  std::vector<int> numbers;
  size_t start = 0;
  while (numbers.size() < count) {
    // Reading "4-1-7" leaves start at 6, past the size of 5, so asking for a fourth number fails
    // here. Parts beyond count are not looked at.
    if (start > text->size()) return std::nullopt;
    size_t end = text->find('-', start);
    if (end == std::string::npos) end = text->size();
    int value = 0;
    const char* first = text->data() + start;
    const char* last = text->data() + end;
    auto [ptr, ec] = std::from_chars(first, last, value);
    // Refuses an empty part, a number too large for int, and trailing characters as in "4x".
    if (first == last || ec != std::errc() || ptr != last) return std::nullopt;
    numbers.push_back(value);
    start = end + 1;
  }
  return numbers;
}

std::optional<int> ReadInt(const Net::Value& payload) {
  if (const auto* v = std::get_if<std::int32_t>(&payload)) return *v;
  return std::nullopt;
}

std::optional<float> ReadFloat(const Net::Value& payload) {
  if (const auto* v = std::get_if<float>(&payload)) return *v;
  return std::nullopt;
}

std::optional<bool> ReadBool(const Net::Value& payload) {
  if (const auto* v = std::get_if<bool>(&payload)) return *v;
  return std::nullopt;
}

}  // namespace MatchEvents
