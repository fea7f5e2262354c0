#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

/// A sound effect held in memory: the bytes of its WAV file, which the mixer
/// decodes when the clip first plays, and its duration. Sources share clips.
class AudioClip {
 public:
  /// The clip assets/sounds/<name>.wav. A file that is missing or cannot be
  /// read is logged and gives null; a source with no clip stays silent.
  static std::shared_ptr<AudioClip> Load(const std::string& name);
  /// The clip in `file`, named after the file's stem; null, with a log line,
  /// when the file is missing or is not a WAV file.
  static std::shared_ptr<AudioClip> LoadFile(const std::filesystem::path& file);

  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& Name() const { return name; }
  /// Duration in seconds.
  double Length() const { return length; }
  /// The file's bytes as read.
  const std::vector<std::uint8_t>& Bytes() const { return bytes; }

 private:
  AudioClip(std::string clipName, std::vector<std::uint8_t> fileBytes, double seconds)
      : name(std::move(clipName)), bytes(std::move(fileBytes)), length(seconds) {}

  std::string name;
  std::vector<std::uint8_t> bytes;
  double length;
};

}  // namespace Engine
