// The preference store on a real folder: values survive a reopen, a write
// cut short at any step leaves the old or the new content, and a file that
// cannot be read is kept aside, reported and never overwritten.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>

#include "engine/AtomicFile.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "tests/support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using Engine::AtomicFile;
using Engine::PlayerPrefs;

// Gives each test an empty folder of its own. The store is reached through static calls, so one
// test's open store would carry over into the next unless it were closed.
class EnginePrefsFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = FreshScratchFolder("zentoro-prefs");
    fs::create_directories(folder);
    // Taking the lines also empties the log, so messages from earlier work do not count in this
    // test.
    Engine::Debug::TakeLines();
  }
  void TearDown() override {
    // Closed before the folder goes, so the store does not still have it open while it is removed.
    PlayerPrefs::Close();
    fs::remove_all(folder);
  }

  fs::path File() const { return folder / PlayerPrefs::FILE_NAME; }

  // Writes straight to the file, past the store and its careful replacement, to plant contents
  // that the store would not produce. Binary mode keeps the bytes exactly as given.
  static void WriteRaw(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  // A missing file reads as a marker text instead of throwing, so a comparison fails with a
  // readable message.
  static std::string ReadRaw(const fs::path& path) { return AtomicFile::Read(path).value_or("<missing>"); }

  // The files beside prefs.json that hold a store kept aside.
  std::vector<fs::path> KeptAside() const {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename().string().starts_with(std::string(PlayerPrefs::FILE_NAME) + ".unreadable-"))
        out.push_back(entry.path());
    // Directory order is unspecified; sorting lets two listings be compared directly.
    std::sort(out.begin(), out.end());
    return out;
  }

  static bool LogMentions(const std::vector<std::string>& lines, const std::string& what) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(what) != std::string::npos; });
  }

  fs::path folder;
};

// The bytes that the store writes for one string value, made by the store
// itself in a folder of its own.
std::string StoreBytes(const fs::path& scratch, const std::string& key, const std::string& value) {
  // Uses the one global store, so the caller must not have it open for its own folder. The scratch
  // folder is removed before and after, leaving only the returned bytes.
  fs::remove_all(scratch);
  PlayerPrefs::Open(scratch);
  PlayerPrefs::SetString(key, value);
  PlayerPrefs::Close();
  std::string bytes = AtomicFile::Read(scratch / PlayerPrefs::FILE_NAME).value();
  fs::remove_all(scratch);
  return bytes;
}

// A write stopped at one step, and which content a reader must find afterwards.
struct CutCase {
  const char* name;
  AtomicFile::Step step;
  bool newContentStored;  // the cut came after the rename

  friend void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }
};

class EnginePrefsCutWrite : public EnginePrefsFolder, public ::testing::WithParamInterface<CutCase> {};

// Each step is tried both over an existing store and as the very first write, where the old
// content is no file at all.
TEST_P(EnginePrefsCutWrite, LeavesTheOldOrTheNewContent) {
  const CutCase& c = GetParam();
  // The scratch folder lies beside the test folder, not in it, so it cannot show up among the
  // files kept aside.
  std::string newBytes = StoreBytes(folder.string() + "-scratch", "Login", "new");
  for (bool hadOld : {true, false}) {
    SCOPED_TRACE(hadOld ? "over an older store" : "first write");
    // Starts each round from nothing, so what the first round left behind cannot help the second.
    fs::remove_all(folder);
    PlayerPrefs::Open(folder);
    if (hadOld) PlayerPrefs::SetString("Login", "old");
    PlayerPrefs::Close();
    // Drops the messages of the preparation, so the check below sees only those of the cut write
    // and the reopen.
    Engine::Debug::TakeLines();

    // The callback is asked at each step and cuts the write by returning true at the step of this
    // case.
    AtomicFile::Write(File(), newBytes, nullptr, [&](AtomicFile::Step s) { return s == c.step; });

    PlayerPrefs::Open(folder);
    // Before the rename the real file has not been touched, so the old value, or none at all, must
    // remain. From the rename on, the new value must be there.
    if (c.newContentStored) EXPECT_EQ(PlayerPrefs::GetString("Login", "<none>"), "new");
    else EXPECT_EQ(PlayerPrefs::GetString("Login", "<none>"), hadOld ? "old" : "<none>");
    EXPECT_TRUE(KeptAside().empty()) << "a store was taken for unreadable";
    EXPECT_FALSE(LogMentions(Engine::Debug::TakeLines(), "cannot be read"));

    // What the cut write left behind does not disturb the next write.
    PlayerPrefs::SetString("Login", "later");
    PlayerPrefs::Close();
    PlayerPrefs::Open(folder);
    EXPECT_EQ(PlayerPrefs::GetString("Login"), "later");
    EXPECT_TRUE(KeptAside().empty());
  }
}

// The steps are listed in the order of a write. The expectation flips once, at Renamed, because
// the rename is what puts the new content in place.
INSTANTIATE_TEST_SUITE_P(Table, EnginePrefsCutWrite,
                         ::testing::Values(CutCase{"BeforeOpening", AtomicFile::Step::Open, false},
                                           CutCase{"HalfWritten", AtomicFile::Step::WriteHalf, false},
                                           CutCase{"AllWritten", AtomicFile::Step::WriteAll, false},
                                           CutCase{"Flushed", AtomicFile::Step::Flush, false},
                                           CutCase{"Closed", AtomicFile::Step::Close, false},
                                           CutCase{"Renamed", AtomicFile::Step::Rename, true},
                                           CutCase{"FolderSynced", AtomicFile::Step::SyncFolder, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnginePrefsFolder, ALeftoverTemporaryFileIsIgnoredAndReplaced) {
  PlayerPrefs::Open(folder);
  PlayerPrefs::SetInt("Zentoro_Sound", 1);
  PlayerPrefs::Close();
  fs::path leftover = File();
  leftover += ".new";
  // Broken off in the middle and holding 0 where the store holds 1, so reading it by mistake would
  // show either as an error or as the wrong value.
  WriteRaw(leftover, R"({"Zentoro_Sound": 0, "Log)");
  Engine::Debug::TakeLines();

  PlayerPrefs::Open(folder);
  EXPECT_EQ(PlayerPrefs::GetInt("Zentoro_Sound", -1), 1);
  EXPECT_TRUE(KeptAside().empty());
  // A leftover is an ordinary result of a cut write, so it is not worth a message.
  EXPECT_TRUE(Engine::Debug::TakeLines().empty());
  // This write has to get past the leftover, and the reopen then proves that both the old and the
  // new value were stored.
  PlayerPrefs::SetInt("Zentoro_Vibration", 0);
  PlayerPrefs::Close();
  PlayerPrefs::Open(folder);
  EXPECT_EQ(PlayerPrefs::GetInt("Zentoro_Sound", -1), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("Zentoro_Vibration", -1), 0);
}

// Without a real file there is no older content to fall back on. The partial one must be neither
// loaded nor kept aside as unreadable.
TEST_F(EnginePrefsFolder, ALeftoverTemporaryFileAloneMeansAnEmptyStore) {
  fs::path leftover = File();
  leftover += ".new";
  WriteRaw(leftover, R"({"Login": "half)");
  PlayerPrefs::Open(folder);
  EXPECT_FALSE(PlayerPrefs::HasKey("Login"));
  EXPECT_TRUE(KeptAside().empty());
  PlayerPrefs::SetString("Login", "Ann");
  PlayerPrefs::Close();
  PlayerPrefs::Open(folder);
  EXPECT_EQ(PlayerPrefs::GetString("Login"), "Ann");
}

// File contents that the store must refuse to load.
struct UnreadableCase {
  const char* name;
  std::string bytes;

  friend void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }
};

class EnginePrefsUnreadable : public EnginePrefsFolder, public ::testing::WithParamInterface<UnreadableCase> {};

// Opening must still succeed with an empty store, so the program can go on, while the original
// bytes stay in a file beside it.
TEST_P(EnginePrefsUnreadable, IsKeptAsideReportedAndNeverOverwritten) {
  const std::string& bytes = GetParam().bytes;
  WriteRaw(File(), bytes);

  PlayerPrefs::Open(folder);
  EXPECT_FALSE(PlayerPrefs::HasKey("Login"));
  EXPECT_EQ(PlayerPrefs::AsJson().size(), 0u);
  std::vector<fs::path> kept = KeptAside();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(ReadRaw(kept[0]), bytes);
  // The message must contain the full path, as that is how someone can find the file again.
  EXPECT_TRUE(LogMentions(Engine::Debug::TakeLines(), kept[0].string())) << "the log does not say where it was kept";

  PlayerPrefs::SetString("Login", "fresh");
  PlayerPrefs::Close();
  PlayerPrefs::Open(folder);
  EXPECT_EQ(PlayerPrefs::GetString("Login"), "fresh");
  // The reopen reads a good file, so no second copy may appear, and the first must still hold its
  // original bytes.
  EXPECT_EQ(KeptAside(), kept);
  EXPECT_EQ(ReadRaw(kept[0]), bytes);
}

// The array and the number are valid JSON, but a store needs an object at the top. The garbage
// text has 13 bytes before its terminator, so the length of 14 puts a zero byte into the file as
// well. An empty file counts as unreadable, unlike a missing one.
INSTANTIATE_TEST_SUITE_P(Table, EnginePrefsUnreadable,
                         ::testing::Values(UnreadableCase{"Garbage", std::string("\x01\x02 not json \xff", 14)},
                                           UnreadableCase{"TruncatedJson", R"({"Login": "{\"username\":\"Ann\"", "Zen)"},
                                           UnreadableCase{"JsonArray", R"(["Login", 1])"},
                                           UnreadableCase{"JsonNumber", "42"},
                                           UnreadableCase{"Empty", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// Three bad files in a row must end up under three different names; a reused name would lose an
// earlier one.
TEST_F(EnginePrefsFolder, EachUnreadableFileIsKeptOnItsOwn) {
  const std::vector<std::string> broken = {"first broken", "second broken", "third broken"};
  for (const std::string& bytes : broken) {
    // Opening moved the previous bad file aside, so this writes a new one in its place.
    WriteRaw(File(), bytes);
    PlayerPrefs::Open(folder);
    PlayerPrefs::Close();
  }
  std::vector<std::string> keptBytes;
  for (const fs::path& p : KeptAside()) keptBytes.push_back(ReadRaw(p));
  // Both lists are sorted because the names of the kept files need not follow the order in which
  // they were written.
  std::sort(keptBytes.begin(), keptBytes.end());
  std::vector<std::string> expected = broken;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(keptBytes, expected);
}

TEST_F(EnginePrefsFolder, IntegersAndStringsRoundTrip) {
  // Both ends of the int range are included, so storing through a narrower or less exact type
  // would show.
  const std::vector<std::pair<std::string, int>> ints = {
      {"zero", 0}, {"one", 1}, {"negative", -1000}, {"largest", INT_MAX}, {"smallest", INT_MIN}};
  // These are raw literals where backslashes matter: the \n in "backslashes" is two characters,
  // while the one in "control" is a real line break. The last entry puts quotes and a non-ASCII
  // letter into the key itself.
  const std::vector<std::pair<std::string, std::string>> strings = {
      {"empty", ""},
      {"plain", "Ann"},
      {"quotes", R"(say "hi")"},
      {"backslashes", R"(C:\path\to\ and \n not a break)"},
      {"json", R"({"username":"Ann","avatarId":1,"coins":1000})"},
      {"accents", "Zoë Ångström"},
      {"greek", "Ωμέγα"},
      {"chinese", "李小龍"},
      {"arabic", "مرحبا"},
      {"emoji", "🎲🏆"},
      {"control", "line\nbreak\ttab"},
      {"key with \"quotes\" and ü", "value"},
  };
  PlayerPrefs::Open(folder);
  for (const auto& [key, value] : ints) PlayerPrefs::SetInt(key, value);
  for (const auto& [key, value] : strings) PlayerPrefs::SetString(key, value);
  PlayerPrefs::Close();

  PlayerPrefs::Open(folder);
  for (const auto& [key, value] : ints) {
    SCOPED_TRACE(key);
    // The fallback is none of the stored values, so a lost key cannot pass as a good read.
    EXPECT_EQ(PlayerPrefs::GetInt(key, 12345), value);
  }
  for (const auto& [key, value] : strings) {
    SCOPED_TRACE(key);
    EXPECT_EQ(PlayerPrefs::GetString(key, "<none>"), value);
  }
  EXPECT_TRUE(KeptAside().empty());
}

// A read of the wrong kind gives the fallback instead of converting, even for the text "7", and
// the key still counts as present. The kind must also survive the reopen.
TEST_F(EnginePrefsFolder, AValueKeepsItsKind) {
  PlayerPrefs::Open(folder);
  PlayerPrefs::SetInt("number", 7);
  PlayerPrefs::SetString("text", "7");
  PlayerPrefs::Close();
  PlayerPrefs::Open(folder);
  EXPECT_EQ(PlayerPrefs::GetString("number", "<none>"), "<none>");
  EXPECT_EQ(PlayerPrefs::GetInt("text", -1), -1);
  EXPECT_TRUE(PlayerPrefs::HasKey("number"));
  EXPECT_TRUE(PlayerPrefs::HasKey("text"));
}

TEST_F(EnginePrefsFolder, DeleteKeyAndDeleteAllPersist) {
  PlayerPrefs::Open(folder);
  PlayerPrefs::SetString("Login", "Ann");
  PlayerPrefs::SetInt("Zentoro_Sound", 1);
  PlayerPrefs::SetInt("Zentoro_Vibration", 0);
  // Removed in the same session that set it, so the stored file must reflect the last state and
  // not the earlier write.
  PlayerPrefs::DeleteKey("Login");
  PlayerPrefs::Close();

  PlayerPrefs::Open(folder);
  EXPECT_FALSE(PlayerPrefs::HasKey("Login"));
  EXPECT_EQ(PlayerPrefs::GetInt("Zentoro_Sound", -1), 1);
  // Clears values that came from the file rather than from this session.
  PlayerPrefs::DeleteAll();
  PlayerPrefs::Close();

  PlayerPrefs::Open(folder);
  EXPECT_FALSE(PlayerPrefs::HasKey("Zentoro_Sound"));
  EXPECT_FALSE(PlayerPrefs::HasKey("Zentoro_Vibration"));
  // An emptied store still has its file, and that file must read back as a valid empty store, not
  // as an unreadable one.
  EXPECT_TRUE(fs::exists(File()));
  EXPECT_TRUE(KeptAside().empty());
}

}  // namespace
