#pragma once

#include <string>
#include <vector>

namespace Net::Cluster {

/// One answer of the shared store, copied out of the connection's buffers.
struct StoreReply {
  enum class Kind {
    Nil,
    Integer,
    Text,
    Status,
    Array,
    /// The store refused the command; `Text` says why.
    Error,
    /// No answer came: the link is down or broke while waiting; `Text` says why.
    LinkDown,
  };

  Kind Type = Kind::Nil;
  long long Integer = 0;
  /// A string, a status or an error.
  std::string Text;
  std::vector<StoreReply> Items;

  bool Failed() const { return Type == Kind::Error || Type == Kind::LinkDown; }

  static StoreReply Down(std::string why) { return {Kind::LinkDown, 0, std::move(why), {}}; }
};

/// What a call on the shared state hands back: a value, or an error that
/// says what went wrong. `Unreachable` marks the errors of a link that is
/// down, so that the caller can fall back to what it does alone.
template <class T>
struct Result {
  T Value{};
  std::string Error;
  bool Unreachable = false;

  bool Ok() const { return Error.empty(); }

  static Result Of(T value) { return {std::move(value), {}, false}; }
  /// The error of a failed reply, with what was being done.
  static Result From(const StoreReply& reply, const std::string& doing) {
    return {T{}, doing + ": " + reply.Text, reply.Type == StoreReply::Kind::LinkDown};
  }
  static Result Malformed(const std::string& doing) { return {T{}, doing + ": the store's answer has an unexpected shape", false}; }
};

}  // namespace Net::Cluster
