/*
 * Keeps preferences in a map in memory and mirrors it to a JSON file. Open sets the folder and
 * loads the file; after that reads touch only the map, while each change rewrites the whole file
 * through Save. Problems go to the log and to Report, which calls the handler or holds the problem
 * until SetProblemHandler is given one. All state is static and nothing here locks it.
 */
#include "engine/PreferenceStore.h"

#include <chrono>
#include <system_error>
#include <utility>

#include "engine/AtomicFile.h"
#include "engine/Log.h"

namespace Engine {
namespace {

std::string Timestamp() {
  auto now = std::chrono::system_clock::now();
  return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
}

}  // namespace

void PreferenceStore::Open(const std::filesystem::path& dir) {
  folder = dir;
  // Values of a folder opened earlier must not mix with those loaded next.
  values.clear();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // A failure does not stop the store: the folder stays set, so later changes still try to save.
  if (ec) {
    Log::Error("cannot create profile folder {}: {}", folder.string(), ec.message());
    Report({Problem::Kind::NotSaved, "cannot create the profile folder: " + ec.message()});
  }
  Load();
}

// Writes nothing, as the setters save at once.
void PreferenceStore::Close() {
  folder.clear();
  values.clear();
  problemHandler = nullptr;
  unreported.reset();
}

void PreferenceStore::SetProblemHandler(ProblemHandler handler) {
  problemHandler = std::move(handler);
  // The held problem is taken out before the handler runs, so it is delivered only once.
  if (problemHandler && unreported) problemHandler(*std::exchange(unreported, std::nullopt));
}

void PreferenceStore::Report(Problem problem) {
  if (problemHandler) problemHandler(problem);
  else unreported = std::move(problem);
}

void PreferenceStore::Load() {
  std::filesystem::path file = folder / FILE_NAME;
  // No file is the normal state of a new profile, not a problem.
  if (!std::filesystem::exists(file)) return;
  std::optional<std::string> text = AtomicFile::Read(file);
  // With exceptions off, bad JSON parses to a discarded value; a failed read is given the same
  // value, so both take the branch below.
  nlohmann::json parsed = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json(nlohmann::json::value_t::discarded);
  if (parsed.is_discarded() || !parsed.is_object()) {
    std::string stamp = Timestamp();
    std::filesystem::path aside = file;
    aside += ".unreadable-" + stamp;
    // rename replaces an existing file: one kept earlier in the same millisecond must stay.
    for (int n = 2; std::filesystem::exists(aside); ++n) {
      // Rebuilt from the plain name in each round, so a second clash ends in "-3" and not in
      // "-2-3".
      aside = file;
      aside += ".unreadable-" + stamp + "-" + std::to_string(n);
    }
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    Log::Error("preference store {} cannot be read; kept it as {} and started empty", file.string(),
                    ec ? std::string("(not moved: ") + ec.message() + ")" : aside.string());
    Report({Problem::Kind::Reset, ec ? "the file could not be read" : "the file could not be read; it was kept as " +
                                                                          aside.filename().string()});
    return;
  }
  for (const auto& [key, value] : parsed.items()) {
    if (value.is_number_integer()) {
      values[key] = value.get<int>();
    } else if (value.is_string()) {
      values[key] = value.get<std::string>();
    } else {
      Log::Warn("preference {} has a value that is neither an integer nor a string; ignored", key);
    }
  }
}

void PreferenceStore::Save() {
  if (folder.empty()) return;
  std::string error;
  // The replace handler swaps invalid UTF-8 for a replacement character, where the default handler
  // would throw.
  if (!AtomicFile::Write(folder / FILE_NAME, AsJson().dump(2, ' ', false, nlohmann::json::error_handler_t::replace),
                         &error)) {
    Log::Error("preference store not saved ({}); the previous file is kept", error);
    Report({Problem::Kind::NotSaved, error});
  }
}

bool PreferenceStore::HasKey(const std::string& key) { return values.count(key) > 0; }

int PreferenceStore::GetInt(const std::string& key, int defaultValue) {
  auto it = values.find(key);
  if (it == values.end()) return defaultValue;
  const int* v = std::get_if<int>(&it->second);
  // A value of the other type counts as missing: after SetString("a", "5"), GetInt("a", 7) returns
  // 7.
  return v ? *v : defaultValue;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& defaultValue) {
  auto it = values.find(key);
  if (it == values.end()) return defaultValue;
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : defaultValue;
}

void PreferenceStore::SetInt(const std::string& key, int value) {
  values[key] = value;
  Save();
}

void PreferenceStore::SetString(const std::string& key, const std::string& value) {
  values[key] = value;
  Save();
}

void PreferenceStore::DeleteKey(const std::string& key) {
  // Deleting a key that is not there leaves the file untouched.
  if (values.erase(key)) Save();
}

void PreferenceStore::DeleteAll() {
  values.clear();
  Save();
}

nlohmann::ordered_json PreferenceStore::AsJson() {
  // Starts as an object, so an empty store is written as {} and not as null, which Load would
  // treat as unreadable.
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const auto& [key, value] : values) {
    if (const int* i = std::get_if<int>(&value)) out[key] = *i;
    else out[key] = std::get<std::string>(value);
  }
  return out;
}

}  // namespace Engine
