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
#include "engine/PreferenceStore.h"
#include "tests/support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;
using Engine::AtomicFile;
using Engine::PreferenceStore;

// Fixture around one scratch folder per test. The store is reached through static calls, so its
// open state outlives a test and has to be closed by the fixture. Tests play a restart by calling
// Close and then Open on the same folder.
class EnginePrefsFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = FreshScratchFolder("zentoro-prefs");
    fs::create_directories(folder);
    // Discards what was logged so far, so a later TakeLines shows just what the test itself
    // caused.
    Engine::Log::TakeLines();
  }
  void TearDown() override {
    // Close comes before the removal: a test may end, or stop at a failed ASSERT, with the store
    // still open on this folder.
    PreferenceStore::Close();
    fs::remove_all(folder);
  }

  fs::path File() const { return folder / PreferenceStore::FILE_NAME; }

  static void WriteRaw(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  // A file that cannot be read turns into a marker text, so the comparison fails with a readable
  // message instead of an exception.
  static std::string ReadRaw(const fs::path& path) { return AtomicFile::Read(path).value_or("<missing>"); }

  // The files beside prefs.json that hold a store kept aside.
  std::vector<fs::path> KeptAside() const {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename().string().starts_with(std::string(PreferenceStore::FILE_NAME) + ".unreadable-"))
        out.push_back(entry.path());
    // directory_iterator gives no fixed order. Sorting lets two listings be compared directly, as
    // the unreadable-file test does before and after a save.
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
  // The scratch folder is not recreated here, so this leans on the store to make it. The helper
  // uses the same static store as the tests: on return that store is closed, and the caller has to
  // open its own folder again.
  fs::remove_all(scratch);
  PreferenceStore::Open(scratch);
  PreferenceStore::SetString(key, value);
  PreferenceStore::Close();
  // value() throws if the store wrote no file, which fails the test here rather than letting empty
  // bytes pass as the expected content.
  std::string bytes = AtomicFile::Read(scratch / PreferenceStore::FILE_NAME).value();
  fs::remove_all(scratch);
  return bytes;
}

// One point at which a write is cut, with the content that a reopen must then find.
struct CutCase {
  const char* name;
  AtomicFile::Step step;
  bool newContentStored;  // the cut came after the rename

  // GoogleTest finds this by argument-dependent lookup and prints the case name in failure
  // messages instead of the raw bytes of the struct.
  friend void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }
};

class EnginePrefsCutWrite : public EnginePrefsFolder, public ::testing::WithParamInterface<CutCase> {};

TEST_P(EnginePrefsCutWrite, LeavesTheOldOrTheNewContent) {
  const CutCase& c = GetParam();
  // Made before the loop because StoreBytes opens and closes the shared store. The suffix is added
  // to the folder's own name, so the scratch folder lies beside it and cannot show up in its
  // listing.
  std::string newBytes = StoreBytes(folder.string() + "-scratch", "Login", "new");
  for (bool hadOld : {true, false}) {
    SCOPED_TRACE(hadOld ? "over an older store" : "first write");
    fs::remove_all(folder);
    PreferenceStore::Open(folder);
    if (hadOld) PreferenceStore::SetString("Login", "old");
    PreferenceStore::Close();
    // Drops the lines from preparing the old store, so the log check below covers the cut write
    // and the reopening.
    Engine::Log::TakeLines();

    // The callback is asked at the steps of the write, and returning true cuts it there. The
    // result is ignored and no error text is requested: the outcome is judged by what a reopened
    // store reads.
    AtomicFile::Write(File(), newBytes, nullptr, [&](AtomicFile::Step s) { return s == c.step; });

    PreferenceStore::Open(folder);
    if (c.newContentStored) EXPECT_EQ(PreferenceStore::GetString("Login", "<none>"), "new");
    else EXPECT_EQ(PreferenceStore::GetString("Login", "<none>"), hadOld ? "old" : "<none>");
    EXPECT_TRUE(KeptAside().empty()) << "a store was taken for unreadable";
    // Leftovers of a cut write must not count as a damaged store, neither by moving a file aside
    // nor by a line in the log.
    EXPECT_FALSE(LogMentions(Engine::Log::TakeLines(), "cannot be read"));

    // What the cut write left behind does not disturb the next write.
    PreferenceStore::SetString("Login", "later");
    // Closing and reopening makes the check read from disk, so "later" has to get past whatever
    // the cut write left in the folder.
    PreferenceStore::Close();
    PreferenceStore::Open(folder);
    EXPECT_EQ(PreferenceStore::GetString("Login"), "later");
    EXPECT_TRUE(KeptAside().empty());
  }
}

// The expected content flips at Rename: the five steps before it keep the old content, Rename and
// SyncFolder give the new. A step added to the write needs a row here with the right flag. The
// last argument builds test names, which must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, EnginePrefsCutWrite,
                         ::testing::Values(CutCase{"BeforeOpening", AtomicFile::Step::Open, false},
                                           CutCase{"HalfWritten", AtomicFile::Step::WriteHalf, false},
                                           CutCase{"AllWritten", AtomicFile::Step::WriteAll, false},
                                           CutCase{"Flushed", AtomicFile::Step::Flush, false},
                                           CutCase{"Closed", AtomicFile::Step::Close, false},
                                           CutCase{"Renamed", AtomicFile::Step::Rename, true},
                                           CutCase{"FolderSynced", AtomicFile::Step::SyncFolder, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnginePrefsFolder, ALeftoverTemporaryFileIsIgnored) {
  PreferenceStore::Open(folder);
  PreferenceStore::SetInt("Zentoro_Sound", 1);
  PreferenceStore::Close();
  fs::path leftover = File();
  // += extends the file name itself, giving a sibling with the suffix .new; /= would have named an
  // entry inside a folder.
  leftover += ".new";
  // The leftover contradicts the real store (0 against 1) and is cut off in the middle of a key.
  // Reading it would therefore show up either as the wrong value or as an unreadable store.
  WriteRaw(leftover, R"({"Zentoro_Sound": 0, "Log)");
  Engine::Log::TakeLines();

  PreferenceStore::Open(folder);
  // The fallback -1 differs from both 0 and 1, so a lost key cannot pass for either value.
  EXPECT_EQ(PreferenceStore::GetInt("Zentoro_Sound", -1), 1);
  EXPECT_TRUE(KeptAside().empty());
  EXPECT_TRUE(Engine::Log::TakeLines().empty());
  // A save with the leftover still present has to keep the older key as well as add the new one.
  PreferenceStore::SetInt("Zentoro_Vibration", 0);
  PreferenceStore::Close();
  PreferenceStore::Open(folder);
  EXPECT_EQ(PreferenceStore::GetInt("Zentoro_Sound", -1), 1);
  EXPECT_EQ(PreferenceStore::GetInt("Zentoro_Vibration", -1), 0);
}

// No real store file exists here, just the half-written one. The store must start empty without
// adopting "half" or setting the file aside, and must then save normally.
TEST_F(EnginePrefsFolder, ALeftoverTemporaryFileAloneMeansAnEmptyStore) {
  fs::path leftover = File();
  leftover += ".new";
  WriteRaw(leftover, R"({"Login": "half)");
  PreferenceStore::Open(folder);
  EXPECT_FALSE(PreferenceStore::HasKey("Login"));
  EXPECT_TRUE(KeptAside().empty());
  PreferenceStore::SetString("Login", "Ann");
  PreferenceStore::Close();
  PreferenceStore::Open(folder);
  EXPECT_EQ(PreferenceStore::GetString("Login"), "Ann");
}

// The entries of the folder other than those named.
std::vector<std::string> OtherEntries(const fs::path& folder, const std::vector<std::string>& known) {
  // A known name that is absent from the folder is not reported; the result lists just the
  // unexpected entries.
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (std::find(known.begin(), known.end(), name) == known.end()) out.push_back(name);
  }
  return out;
}

// Something planted at the name the temporary file once had: the save goes
// through a file of its own and leaves the planted entry as it was.
TEST_F(EnginePrefsFolder, AnEntryAtTheOldTemporaryNameIsLeftAlone) {
  const std::string planted = std::string(PreferenceStore::FILE_NAME) + ".new";
  // Lies beside the test folder, so emptying that folder between the two rounds does not touch it.
  // For the same reason TearDown does not remove it, and the test does so itself at the end.
  fs::path outside = folder.string() + "-outside";
  WriteRaw(outside, "not for the store");
  for (bool link : {true, false}) {
    SCOPED_TRACE(link ? "a symbolic link" : "a folder");
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Opening the link for writing would truncate the file it points to, which the check on the
    // outside file would reveal. The planted folder has a child, so a plain remove or a rename
    // over it would fail.
    if (link) fs::create_symlink(outside, folder / planted);
    else fs::create_directories(folder / planted / "inside");

    // The first login is saved into a folder without a store, the second over an existing one, so
    // both kinds of save meet the planted entry.
    for (const char* login : {"Ann", "Bea"}) {
      PreferenceStore::Open(folder);
      PreferenceStore::SetString("Login", login);
      PreferenceStore::Close();
      PreferenceStore::Open(folder);
      EXPECT_EQ(PreferenceStore::GetString("Login"), login);
      PreferenceStore::Close();
    }
    EXPECT_EQ(ReadRaw(outside), "not for the store");
    // Checks the link itself as well as its target: a rename onto that name would leave the target
    // intact but replace the link.
    if (link) EXPECT_EQ(fs::read_symlink(folder / planted), outside);
    else EXPECT_TRUE(fs::is_directory(folder / planted / "inside"));
    EXPECT_TRUE(OtherEntries(folder, {PreferenceStore::FILE_NAME, planted}).empty()) << "a temporary file is left";
  }
  fs::remove(outside);
}

TEST_F(EnginePrefsFolder, AFailedWriteRemovesItsTemporaryFile) {
  // A folder with something in it cannot be replaced by renaming a file over it. The write
  // therefore gets as far as the replacing step, when its temporary file already exists, and fails
  // there.
  fs::create_directories(folder / "occupied" / "inside");
  std::string error;
  EXPECT_FALSE(AtomicFile::Write(folder / "occupied", "content", &error));
  EXPECT_NE(error.find("cannot replace file"), std::string::npos) << error;
  EXPECT_TRUE(OtherEntries(folder, {"occupied"}).empty()) << "a temporary file is left";
  EXPECT_TRUE(fs::is_directory(folder / "occupied" / "inside"));
}

// A file content that must not be accepted as a store. bytes is a std::string so that it can carry
// zero bytes and an explicit length.
struct UnreadableCase {
  const char* name;
  std::string bytes;

  friend void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }
};

class EnginePrefsUnreadable : public EnginePrefsFolder, public ::testing::WithParamInterface<UnreadableCase> {};

// Follows one bad file through two openings. The first must give an empty store and move the bytes
// aside unchanged; the second, after a save, must read the fresh store and leave the kept file
// alone.
TEST_P(EnginePrefsUnreadable, IsKeptAsideReportedAndNeverOverwritten) {
  const std::string& bytes = GetParam().bytes;
  WriteRaw(File(), bytes);

  PreferenceStore::Open(folder);
  EXPECT_FALSE(PreferenceStore::HasKey("Login"));
  EXPECT_EQ(PreferenceStore::AsJson().size(), 0u);
  std::vector<fs::path> kept = KeptAside();
  // ASSERT rather than EXPECT, since kept[0] is used below and would be out of range for an empty
  // list.
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(ReadRaw(kept[0]), bytes);
  EXPECT_TRUE(LogMentions(Engine::Log::TakeLines(), kept[0].string())) << "the log does not say where it was kept";

  PreferenceStore::SetString("Login", "fresh");
  PreferenceStore::Close();
  PreferenceStore::Open(folder);
  EXPECT_EQ(PreferenceStore::GetString("Login"), "fresh");
  // Same paths as before: opening the good store adds no further kept file and renames none.
  EXPECT_EQ(KeptAside(), kept);
  EXPECT_EQ(ReadRaw(kept[0]), bytes);
}

// The garbage length of 14 covers the 13 characters of the literal and its terminating zero, so a
// zero byte must be preserved too. The array and the number are valid JSON but not objects, and
// still count as unreadable. So does a file of no bytes, which is different from a store without
// keys.
INSTANTIATE_TEST_SUITE_P(Table, EnginePrefsUnreadable,
                         ::testing::Values(UnreadableCase{"Garbage", std::string("\x01\x02 not json \xff", 14)},
                                           UnreadableCase{"TruncatedJson", R"({"Login": "{\"username\":\"Ann\"", "Zen)"},
                                           UnreadableCase{"JsonArray", R"(["Login", 1])"},
                                           UnreadableCase{"JsonNumber", "42"},
                                           UnreadableCase{"Empty", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// Three bad files in quick succession must get three different names; a reused name would lose the
// earlier content. Nothing is saved in between, so it is opening alone that moves each file away.
TEST_F(EnginePrefsFolder, EachUnreadableFileIsKeptOnItsOwn) {
  const std::vector<std::string> broken = {"first broken", "second broken", "third broken"};
  for (const std::string& bytes : broken) {
    WriteRaw(File(), bytes);
    PreferenceStore::Open(folder);
    PreferenceStore::Close();
  }
  std::vector<std::string> keptBytes;
  for (const fs::path& p : KeptAside()) keptBytes.push_back(ReadRaw(p));
  // The order of the kept names need not be the order in which the files were broken, so both
  // lists are sorted and compared by content.
  std::sort(keptBytes.begin(), keptBytes.end());
  std::vector<std::string> expected = broken;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(keptBytes, expected);
}

TEST_F(EnginePrefsFolder, IntegersAndStringsRoundTrip) {
  // The two limits of int would expose a store that passes numbers through a narrower type or a
  // float.
  const std::vector<std::pair<std::string, int>> ints = {
      {"zero", 0}, {"one", 1}, {"negative", -1000}, {"largest", INT_MAX}, {"smallest", INT_MIN}};
  // Quotes, backslashes and line breaks need escaping in JSON, in keys as well as values. In the
  // raw literals \n is a backslash and an n, which must not come back as a line break, while
  // "control" holds a real one.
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
  PreferenceStore::Open(folder);
  for (const auto& [key, value] : ints) PreferenceStore::SetInt(key, value);
  for (const auto& [key, value] : strings) PreferenceStore::SetString(key, value);
  PreferenceStore::Close();

  PreferenceStore::Open(folder);
  for (const auto& [key, value] : ints) {
    SCOPED_TRACE(key);
    EXPECT_EQ(PreferenceStore::GetInt(key, 12345), value);
  }
  for (const auto& [key, value] : strings) {
    SCOPED_TRACE(key);
    EXPECT_EQ(PreferenceStore::GetString(key, "<none>"), value);
  }
  EXPECT_TRUE(KeptAside().empty());
}

// Reading with the wrong getter gives the fallback, with no conversion: the text "7" is not
// returned as the number 7. HasKey is still true, so a fallback does not prove that the key is
// missing.
TEST_F(EnginePrefsFolder, AValueKeepsItsKind) {
  PreferenceStore::Open(folder);
  PreferenceStore::SetInt("number", 7);
  PreferenceStore::SetString("text", "7");
  PreferenceStore::Close();
  PreferenceStore::Open(folder);
  EXPECT_EQ(PreferenceStore::GetString("number", "<none>"), "<none>");
  EXPECT_EQ(PreferenceStore::GetInt("text", -1), -1);
  EXPECT_TRUE(PreferenceStore::HasKey("number"));
  EXPECT_TRUE(PreferenceStore::HasKey("text"));
}

// Checks each deletion after a reopen, since one that changed just the values in memory would pass
// before closing and bring the keys back later.
TEST_F(EnginePrefsFolder, DeleteKeyAndDeleteAllPersist) {
  PreferenceStore::Open(folder);
  PreferenceStore::SetString("Login", "Ann");
  PreferenceStore::SetInt("Zentoro_Sound", 1);
  PreferenceStore::SetInt("Zentoro_Vibration", 0);
  PreferenceStore::DeleteKey("Login");
  PreferenceStore::Close();

  PreferenceStore::Open(folder);
  EXPECT_FALSE(PreferenceStore::HasKey("Login"));
  EXPECT_EQ(PreferenceStore::GetInt("Zentoro_Sound", -1), 1);
  PreferenceStore::DeleteAll();
  PreferenceStore::Close();

  PreferenceStore::Open(folder);
  EXPECT_FALSE(PreferenceStore::HasKey("Zentoro_Sound"));
  EXPECT_FALSE(PreferenceStore::HasKey("Zentoro_Vibration"));
  // Deleting all keys leaves a file that holds an empty store. It must open as such and not be set
  // aside like a file without bytes.
  EXPECT_TRUE(fs::exists(File()));
  EXPECT_TRUE(KeptAside().empty());
}

}  // namespace
