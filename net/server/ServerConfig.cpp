/*
 * Builds the server's configuration from the command line, the environment and a file, in that
 * order of precedence. One table of settings drives all three: each row holds a name, the accepted
 * values and a pointer into the configuration being built. The command-line parser writes through
 * those pointers itself, while variables and file entries pass through CheckText. A set of names
 * already given lets a later source see that an earlier one has won. Errors travel up as text, and
 * the first one ends the reading as a refusal without a configuration.
 */
#include "net/server/ServerConfig.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "net/cluster/StoreAddress.h"
#include "net/cluster/StoreKeys.h"
#include "net/server/ClusterAddress.h"

namespace Net {

namespace {

// One setting, known by the same name as a flag, a variable and a file key.
struct Setting {
  // Lower case with dashes, as in the flag without its leading "--"; the variable's name is
  // derived from it.
  std::string Name;
  std::string Help;
  // A text setting, perhaps limited to some choices...
  std::string* Text = nullptr;
  // Empty when any text will do.
  std::vector<std::string> Choices;
  // ...or a whole number in a range.
  std::uint32_t* Number = nullptr;
  // Both ends of the range are allowed values.
  std::uint32_t Min = 0;
  std::uint32_t Max = 0;
  // False where the number behind the setting cannot express "not set", so that the help does not
  // show a misleading default.
  bool ShowDefault = true;
};

// Where a setting was found, for the error message that names it.
struct Source {
  std::string Where;
  std::set<std::string>* Given;
};

// The rows point into `c`, `port` and `metricsPort`, so all three must outlive the table, and `c`
// must stay in place while values are still being stored. The two ports come as separate 32-bit
// numbers because a row can only point to that type; the caller narrows them afterwards.
std::vector<Setting> Settings(ServerConfig& c, std::uint32_t& port, std::uint32_t& metricsPort) {
  // 1073741824: it fits in 32 bits and in the ten digits CheckText accepts.
  constexpr std::uint32_t MANY = 1u << 30;
  ServerSettings& s = c.Settings;
  ServerLimits& l = s.Limits;
  return {
      {"bind", "IP address to listen on", &s.BindAddress},
      {"port", "TCP port; 0 picks a free one", nullptr, {}, &port, 0, 65535},
      {"app-id", "application id that clients must present", &s.AppId},
      {"metrics-port", "serve /metrics on this port only, not on the game port; 0 picks a free one", nullptr, {},
       &metricsPort, 0, 65535, false},
      {"threads", "I/O threads; 0 runs one per processor", nullptr, {}, &s.Threads, 0, 1024},
      {"redis", "join the cluster of nodes sharing this store, redis://HOST[:PORT][/DB]", &s.Cluster.Store},
      {"node-id", "this node's id in the cluster (letters, digits, '.', '_', '-')", &s.Cluster.NodeId},
      {"advertise", "HOST:PORT where players reach this node; port 0 means the bound port", &s.Cluster.Advertise},
      {"drain-seconds", "after SIGTERM, how long running matches may go on before the goodbye", nullptr, {},
       &c.DrainSeconds, 0, 86400},
      {"log-level", "least important log lines shown", &c.LogLevel,
       {"trace", "debug", "info", "warn", "error", "critical", "off"}},
      {"keep-alive-ms", "close a connection silent for this long; ping it after half", nullptr, {}, &s.KeepAliveMs, 100,
       MANY},
      {"max-message-bytes", "largest frame a client may send", nullptr, {}, &l.MaxMessageBytes, 256, MANY},
      {"max-name-bytes", "longest nickname, room name, property name, version or region", nullptr, {},
       &l.MaxNameBytes, 1, MANY},
      {"max-text-bytes", "longest text value of a property", nullptr, {}, &l.MaxTextBytes, 1, MANY},
      {"max-player-properties", "custom properties per player", nullptr, {}, &l.MaxPlayerProperties, 1, MANY},
      {"max-room-properties", "custom properties per room", nullptr, {}, &l.MaxRoomProperties, 1, MANY},
      {"max-events-per-second", "events one client may raise per second", nullptr, {}, &l.MaxEventsPerSecond, 1,
       MANY},
      {"max-dropped-events-per-second", "events over the rate one client may have dropped per second before it is closed",
       nullptr, {}, &l.MaxDroppedEventsPerSecond, 1, MANY},
      {"max-queued-frames", "messages that may wait to be sent to one client", nullptr, {}, &l.MaxQueuedFrames, 1, MANY},
      {"max-queued-bytes", "bytes that may wait to be sent to one client", nullptr, {}, &l.MaxQueuedBytes, 1024, MANY},
      {"message-deadline-ms", "time a client's message may take from its first byte to its last", nullptr, {},
       &l.MessageDeadlineMs, 100, MANY},
      {"max-frames-per-message", "WebSocket frames one client message may come in", nullptr, {},
       &l.MaxFramesPerMessage, 1, MANY},
      {"max-player-ttl-ms", "longest player time-to-live a room may have", nullptr, {}, &l.MaxPlayerTtlMs, 0, MANY},
      {"max-empty-room-ms", "longest time a room whose players are all inactive is kept", nullptr, {},
       &l.MaxEmptyRoomMs, 0, MANY},
      {"max-rooms-per-connection", "rooms one connection created that may exist at once", nullptr, {},
       &l.MaxRoomsPerConnection, 1, MANY},
      {"max-rooms-per-address", "rooms the connections from one IP address created that may exist at once", nullptr,
       {}, &l.MaxRoomsPerAddress, 1, MANY},
      {"max-room-creations-per-minute", "rooms one connection may create a minute", nullptr, {},
       &l.MaxRoomCreationsPerMinute, 1, MANY},
      {"max-room-creations-per-minute-per-address", "rooms the connections from one IP address may create a minute",
       nullptr, {}, &l.MaxRoomCreationsPerMinutePerAddress, 1, MANY},
  };
}

// For example, "max-rooms-per-address" becomes ZENTORO_MAX_ROOMS_PER_ADDRESS.
std::string EnvironmentName(const std::string& setting) {
  std::string name = "ZENTORO_";
  for (char c : setting) {
    // toupper is undefined for negative values, which a plain char may hold, hence the cast to
    // unsigned char first.
    name += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return name;
}

// Has no subject, so that each caller can put its own name for the setting in front: a variable, a
// file key or a line number with a key.
std::string RangeText(const Setting& setting) {
  return "must be a whole number from " + std::to_string(setting.Min) + " to " + std::to_string(setting.Max);
}

std::string ChoicesText(const Setting& setting) {
  std::string text = "must be one of";
  for (const std::string& choice : setting.Choices) {
    // Compares addresses, not texts, to recognise the first choice, which gets a space instead of
    // a comma.
    text += (&choice == &setting.Choices.front() ? " " : ", ") + choice;
  }
  return text;
}

// Checks a value written as text and stores it; says what is wrong instead.
std::optional<std::string> CheckText(const Setting& setting, const std::string& text, bool store) {
  if (setting.Number) {
    // Ten digits at most keep stoull from overflowing its 64 bits and throwing. Signs, spaces and
    // fractions are refused; leading zeros are accepted but count towards the length, so "0080"
    // gives 80.
    bool digits = !text.empty() && text.size() <= 10 &&
                  std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    std::uint64_t value = digits ? std::stoull(text) : 0;
    // Something like 9999999999 passes the digit test and is caught here, before the value is
    // narrowed to 32 bits.
    if (!digits || value < setting.Min || value > setting.Max) {
      return RangeText(setting);
    }
    // Without `store` the value is still checked, so a mistake is reported even where an earlier
    // source has already decided the setting.
    if (store) {
      *setting.Number = static_cast<std::uint32_t>(value);
    }
    return std::nullopt;
  }
  // The match is exact, including case: "info" is accepted, "INFO" is not.
  if (!setting.Choices.empty() && std::find(setting.Choices.begin(), setting.Choices.end(), text) ==
                                      setting.Choices.end()) {
    return ChoicesText(setting);
  }
  if (store) {
    *setting.Text = text;
  }
  return std::nullopt;
}

// The result points into `settings` and holds while that vector is unchanged. Null means an
// unknown name, which the file readers report as an error.
const Setting* Find(const std::vector<Setting>& settings, const std::string& name) {
  for (const Setting& setting : settings) {
    if (setting.Name == name) {
      return &setting;
    }
  }
  return nullptr;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Stops at the first mistake. Entries before it may already be stored, which does no harm because
// the caller then drops the whole configuration.
std::optional<std::string> ApplyJson(const std::string& path, const std::string& content,
                                     const std::vector<Setting>& settings, std::set<std::string>& given) {
  // The last argument turns exceptions off; malformed text yields a discarded value, tested next.
  nlohmann::json config = nlohmann::json::parse(content, nullptr, false);
  if (config.is_discarded() || !config.is_object()) {
    return path + " does not hold a JSON object";
  }
  for (const auto& item : config.items()) {
    const std::string& key = item.key();
    const nlohmann::json& value = item.value();
    // Keys must be spelled with dashes here; only the key = value reader also takes underscores.
    const Setting* setting = Find(settings, key);
    if (!setting) {
      return path + ": unknown setting " + Quoted(key);
    }
    // False when a flag or a variable has already set this name; the entry is then checked but not
    // stored.
    bool store = given.insert(key).second;
    if (setting->Number) {
      // The parser marks non-negative integers as unsigned, so -1, 1.5 and "80" in quotes all end
      // here.
      if (!value.is_number_unsigned()) {
        return path + ": " + Quoted(key) + " " + RangeText(*setting);
      }
      std::uint64_t number = value.get<std::uint64_t>();
      // A number beyond 32 bits is replaced by a word that fails the digit test, so it gets the
      // same range message as any other number out of bounds.
      if (auto error = CheckText(*setting, number > 0xFFFFFFFFu ? "overflow" : std::to_string(number), store)) {
        return path + ": " + Quoted(key) + " " + *error;
      }
    } else if (!value.is_string()) {
      return path + ": " + Quoted(key) + " must be a string";
    } else if (auto error = CheckText(*setting, value.get<std::string>(), store)) {
      return path + ": " + Quoted(key) + " " + *error;
    }
  }
  return std::nullopt;
}

// The carriage return is included because files are read in binary mode, which leaves one at the
// end of each line with Windows line ends.
std::string Trim(const std::string& text) {
  auto first = text.find_first_not_of(" \t\r");
  // Blank text must leave here, since substr would throw on npos.
  if (first == std::string::npos) {
    return "";
  }
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The value of a `key = value` line: a quoted string as in TOML ("..." with
// backslash escapes, or '...' as written), or bare text up to a comment.
std::optional<std::string> ParseValue(const std::string& text, std::string& value) {
  // Bare text ends at the first '#' or ';' even without a space before it, so a value containing
  // either needs quotes. `debug # note` gives `debug`, and nothing at all gives an empty value.
  if (text.empty() || (text[0] != '"' && text[0] != '\'')) {
    value = Trim(text.substr(0, text.find_first_of("#;")));
    return std::nullopt;
  }
  char quote = text[0];
  std::size_t i = 1;
  value.clear();
  for (; i < text.size() && text[i] != quote; ++i) {
    // A backslash that is the last character is kept as it is, and the missing closing quote is
    // reported below. An escaped quote is taken here and so does not end the loop.
    if (quote == '"' && text[i] == '\\' && i + 1 < text.size()) {
      char escaped = text[++i];
      // Other than \n and \t, an escape stands for the character after the backslash; there are no
      // numeric escapes.
      value += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
    } else {
      value += text[i];
    }
  }
  if (i == text.size()) {
    return std::string("the quoted value has no closing quote");
  }
  // After the closing quote only blanks or a comment may follow.
  std::string rest = Trim(text.substr(i + 1));
  if (!rest.empty() && rest[0] != '#' && rest[0] != ';') {
    return "unexpected " + Quoted(rest) + " after the quoted value";
  }
  return std::nullopt;
}

std::optional<std::string> ApplyKeyValues(const std::string& path, const std::string& content,
                                          const std::vector<Setting>& settings, std::set<std::string>& given) {
  std::istringstream lines(content);
  std::string line;
  // Kept apart from `given`, which also holds names set by flags and variables: repeating one of
  // those in the file is allowed, repeating a name within the file is not.
  std::set<std::string> seen;
  // Counts blank and comment lines too, so the number in a message matches the one an editor
  // shows.
  for (int number = 1; std::getline(lines, line); ++number) {
    std::string where = path + ":" + std::to_string(number) + ": ";
    line = Trim(line);
    if (line.empty() || line[0] == '#' || line[0] == ';') {
      continue;
    }
    // A section header changes nothing; it is only checked, and must be the whole line.
    if (line[0] == '[') {
      if (line != "[server]") {
        return where + "unknown section " + line + "; settings go at the top or under [server]";
      }
      continue;
    }
    // Splits at the first '=', so the value may contain more of them.
    auto equals = line.find('=');
    if (equals == std::string::npos) {
      return where + "expected a line of the form key = value";
    }
    std::string key = Trim(line.substr(0, equals));
    // Done before the lookup and the duplicate test, so max_rooms_per_address and
    // max-rooms-per-address are one setting.
    std::replace(key.begin(), key.end(), '_', '-');
    const Setting* setting = Find(settings, key);
    if (!setting) {
      return where + "unknown setting " + Quoted(key);
    }
    if (!seen.insert(key).second) {
      return where + Quoted(key) + " is set twice";
    }
    std::string value;
    if (auto error = ParseValue(Trim(line.substr(equals + 1)), value)) {
      return where + *error;
    }
    if (auto error = CheckText(*setting, value, given.insert(key).second)) {
      return where + Quoted(key) + " " + *error;
    }
  }
  return std::nullopt;
}

// The length test comes first because the subtraction would wrap around for a text shorter than
// `end`.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A .json file, or one that starts with a brace, is JSON; any other holds
// key = value lines.
std::optional<std::string> ApplyFile(const std::string& path, const std::vector<Setting>& settings,
                                     std::set<std::string>& given) {
  std::error_code ec;
  // The error_code forms report failure without throwing. The second query only tells a directory
  // or other non-file from a missing path.
  if (!std::filesystem::is_regular_file(path, ec)) {
    return "cannot read the configuration file " + path + (std::filesystem::exists(path, ec) ? ": not a file" : "");
  }
  std::ifstream in(path, std::ios::binary);
  std::string text(std::istreambuf_iterator<char>(in), {});
  // A file that cannot be opened leaves the stream failed but not at its end, and is reported
  // instead of being taken as empty.
  if (!in && !in.eof()) {
    return "cannot read the configuration file " + path;
  }
  // The name decides first; the content is looked at only if the name ends in none of the three
  // extensions. The rfind from position 0 is a starts-with test.
  bool json = EndsWith(path, ".json") ||
              (!EndsWith(path, ".toml") && !EndsWith(path, ".ini") && Trim(text).rfind('{', 0) == 0);
  return json ? ApplyJson(path, text, settings, given) : ApplyKeyValues(path, text, settings, given);
}

// The three cluster settings go together; each is read as the cluster reads it.
std::optional<std::string> CheckCluster(const ClusterSettings& cluster) {
  if (cluster.Store.empty()) {
    if (!cluster.NodeId.empty() || !cluster.Advertise.empty()) {
      return std::string("--node-id and --advertise join a cluster and need --redis");
    }
    return std::nullopt;
  }
  std::string error;
  // Only the error text is used here; the parsed address is not kept.
  Cluster::StoreAddress::Parse(cluster.Store, error);
  if (!error.empty()) {
    return "--redis: " + error;
  }
  if (!Cluster::StoreKeys::IsNodeId(cluster.NodeId)) {
    return std::string("--node-id must be 1 to 64 letters, digits, '.', '_' or '-' with --redis");
  }
  if (!AdvertisedPort(cluster.Advertise)) {
    return std::string("--advertise must be HOST:PORT (port 0 for the bound port) with --redis");
  }
  return std::nullopt;
}

// Leaves Config empty, which is how the caller knows not to run.
ConfigOutcome Refusal(const std::string& message) {
  ConfigOutcome outcome;
  outcome.ExitCode = EXIT_USAGE;
  outcome.Error = "zentoro-server: " + message + "\n";
  return outcome;
}

}  // namespace

Environment ProcessEnvironment() {
  return [](const std::string& name) -> std::optional<std::string> {
    // A variable that is set but empty comes back as an empty string, not as nothing;
    // ReadServerConfig treats both as unset.
    const char* value = std::getenv(name.c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
}

ConfigOutcome ReadServerConfig(int argc, const char* const* argv, const Environment& environment) {
  ServerConfig config;
  // Run alone, the server has the machine's processors to itself.
  config.Settings.Threads = 0;
  // Starts from the default, which therefore survives when no source names the port.
  std::uint32_t port = config.Settings.Port;
  std::uint32_t metricsPort = 0;
  std::string configFile;
  bool version = false;
  // From here until the file has been applied, `config` must not be moved: the table and the
  // parser's options write straight into it.
  std::vector<Setting> settings = Settings(config, port, metricsPort);

  CLI::App app{"zentoro-server: pairs players into rooms and relays their match events.\n"
               "Every flag may also be given as a ZENTORO_* variable (ZENTORO_MAX_EVENTS_PER_SECOND for\n"
               "--max-events-per-second) or in the configuration file; a flag wins over a variable,\n"
               "a variable over the file."};
  app.add_flag("--version", version, "print the version and exit");
  // This check covers only the flag; a path from ZENTORO_CONFIG is tested in ApplyFile.
  app.add_option("--config", configFile, "JSON, TOML or INI file with any of these settings, keyed by flag name")
      ->check(CLI::ExistingFile);
  for (const Setting& setting : settings) {
    CLI::Option* option = setting.Number ? app.add_option("--" + setting.Name, *setting.Number, setting.Help)
                                         : app.add_option("--" + setting.Name, *setting.Text, setting.Help);
    if (setting.ShowDefault) {
      option->capture_default_str();
    }
    if (setting.Number) {
      // Flags do not pass through CheckText, so the parser gets the same limits.
      option->check(CLI::Range(setting.Min, setting.Max));
    } else if (!setting.Choices.empty()) {
      option->check(CLI::IsMember(setting.Choices));
    }
  }
  try {
    // CallForHelp derives from ParseError, so its handler has to come first or --help would be
    // refused as a mistake.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    ConfigOutcome help;
    help.Output = app.help();
    return help;
  } catch (const CLI::ParseError& e) {
    return Refusal(std::string(e.what()) + "\nRun 'zentoro-server --help' for the list of flags.");
  }
  // Tested before variables and file are read, so a mistake in either does not keep the version
  // from being printed.
  if (version) {
    ConfigOutcome outcome;
    outcome.Output = "zentoro-server " ZENTORO_VERSION "\n";
    return outcome;
  }

  std::set<std::string> given;
  for (const Setting& setting : settings) {
    // Counts occurrences instead of comparing values: a flag that repeats the default must still
    // win over a variable.
    if (app.count("--" + setting.Name) > 0) {
      given.insert(setting.Name);
    }
  }
  // An empty variable counts as unset, as an unfilled line of an environment file.
  for (const Setting& setting : settings) {
    std::string name = EnvironmentName(setting.Name);
    std::optional<std::string> value = environment(name);
    // A variable overridden by a flag is skipped unchecked, unlike a file entry, which is checked
    // even when overridden.
    if (given.count(setting.Name) > 0 || !value || value->empty()) {
      continue;
    }
    if (auto error = CheckText(setting, *value, true)) {
      return Refusal(name + " " + *error + ", not " + Quoted(*value));
    }
    given.insert(setting.Name);
  }
  if (configFile.empty()) {
    configFile = environment("ZENTORO_CONFIG").value_or("");
  }
  if (!configFile.empty()) {
    if (auto error = ApplyFile(configFile, settings, given)) {
      return Refusal(*error);
    }
  }

  // Waits until all sources are merged, since the store may come from the file and the node id
  // from a flag.
  if (auto error = CheckCluster(config.Settings.Cluster)) {
    return Refusal(*error);
  }
  // Both ports were limited to 65535 when read, so narrowing loses nothing.
  config.Settings.Port = static_cast<std::uint16_t>(port);
  // Presence decides, not the value: 0 asks for a separate listener on a free port, while an
  // absent setting asks for none.
  if (given.count("metrics-port") > 0) {
    config.Settings.MetricsPort = static_cast<std::uint16_t>(metricsPort);
  }
  ConfigOutcome outcome;
  outcome.Config = std::move(config);
  return outcome;
}

}  // namespace Net
