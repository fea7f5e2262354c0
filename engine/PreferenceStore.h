#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

namespace Engine {

/// The preference store: integers and strings under text keys, kept in one
/// file (prefs.json) in the profile folder and rewritten atomically on every
/// change. A file that cannot be read is moved aside and reported, never
/// overwritten.
class PreferenceStore {
 public:
  static constexpr const char* FILE_NAME = "prefs.json";

  /// What went wrong with the store, besides the log's report.
  struct Problem {
    enum class Kind {
      /// A change was not written: the folder or the file cannot be written.
      NotSaved,
      /// The file could not be read; it was moved aside and the store started empty.
      Reset,
    };
    Kind kind;
    /// Why, in the words of the log.
    std::string reason;
  };
  using ProblemHandler = std::function<void(const Problem&)>;
  /// Hands every later problem to `handler`, and at once the last one met
  /// before any handler was set (opening the store comes first).
  static void SetProblemHandler(ProblemHandler handler);

  /// Uses `folder` (created if missing) and loads what it holds. Without a
  /// call the store lives in memory only.
  static void Open(const std::filesystem::path& folder);
  /// Forgets the folder, every value and the problem handler (tests).
  static void Close();
  static const std::filesystem::path& Folder() { return folder; }

  static bool HasKey(const std::string& key);
  static int GetInt(const std::string& key, int defaultValue = 0);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetInt(const std::string& key, int value);
  static void SetString(const std::string& key, const std::string& value);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();

  /// Every value, integers as numbers and strings as strings.
  static nlohmann::ordered_json AsJson();

 private:
  using Value = std::variant<int, std::string>;
  static void Load();
  static void Save();

  static inline std::filesystem::path folder;
  static inline std::map<std::string, Value> values;
  static void Report(Problem problem);
  static inline ProblemHandler problemHandler;
  static inline std::optional<Problem> unreported;
};

}  // namespace Engine
