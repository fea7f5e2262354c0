#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace Engine {

/// Replaces a file's content so that a crash at any point leaves either the
/// old or the new content: write a temporary file beside it, flush it to the
/// disk, then rename it over the old one. The temporary file has a fresh name
/// and is made anew, so nothing found beside the file (a link, a folder, a
/// leftover of a crash) is followed or written; a failed write removes it.
class AtomicFile {
 public:
  enum class Step { Open, WriteHalf, WriteAll, Flush, Close, Rename, SyncFolder };

  /// For tests: returning true at a step stops the write there, as a crash
  /// would, leaving everything as it is at that moment.
  using Interrupt = std::function<bool(Step)>;

  /// Returns false, with the reason in `error`, if the content was not stored.
  static bool Write(const std::filesystem::path& path, const std::string& content, std::string* error = nullptr,
                    const Interrupt& interrupt = {});
  /// Writes as Write does, the file readable and writable by its owner
  /// alone: for a secret, such as the right to a place in a match.
  static bool WriteOwnerOnly(const std::filesystem::path& path, const std::string& content,
                             std::string* error = nullptr);
  /// The whole file, or nothing if it cannot be read.
  static std::optional<std::string> Read(const std::filesystem::path& path);

 private:
  static bool Replace(const std::filesystem::path& path, const std::string& content, unsigned mode,
                      std::string* error, const Interrupt& interrupt);
};

}  // namespace Engine
