/*
 * Drives a store of typed int and float preferences through a backend in memory and one that keeps
 * prefs.json in a folder, then checks how the save folder is chosen. Cases about the file mostly
 * write through one store and read through a second one opened on the same folder, so what they
 * assert has been through the disk. A store saves at each change or, in OnFlush mode, at Flush and
 * on destruction, and which helper made it decides when the file may be looked at. Warnings are
 * part of the result, so a LogCapture is set up before the step expected to log.
 */
#include "platform/services/preference_store.h"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/services/preference_file_backend.h"
#include "platform/services/save_dir.h"
#include "service_test_support.h"
#include "support/file_size_limit.h"

namespace suntan {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing_support::FileNames;
using testing_support::LogCapture;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

// Leaves the write mode at its default, which saves at each change, so a test may look at the file
// right after a Set call. The store is often used as a temporary: it loads, does one thing and is
// destroyed within the statement.
std::unique_ptr<PreferenceStore> StoreIn(const std::filesystem::path& folder,
                                         FilePreferenceBackend::Hooks hooks = {}) {
  return std::make_unique<PreferenceStore>(
      std::make_unique<FilePreferenceBackend>(folder, std::move(hooks)));
}

// As the game keeps it: saved once a frame.
std::unique_ptr<PreferenceStore> FlushingStoreIn(const std::filesystem::path& folder) {
  // Set calls change only memory in this mode, so a test has to call Flush or destroy the store
  // before it looks at the file.
  return std::make_unique<PreferenceStore>(std::make_unique<FilePreferenceBackend>(folder),
                                           PreferenceWriteMode::OnFlush);
}

TEST(PreferenceStore, ValuesSurviveARestart) {
  const TempFolder folder;
  const LogCapture log;
  {
    // The inner scope ends this store before the next one opens, so the reads below can only be
    // answered from the file.
    auto store = StoreIn(folder.Path());
    store->SetInt("level", 3);
    store->SetInt("currentLevel", 12);
    store->SetFloat("Currency", 12.5f);
    // 0.1 has no exact binary form, so the saved text must carry enough digits to give back the
    // very same float.
    store->SetFloat("tiny", 0.1f);
    store->SetInt("lowest", std::numeric_limits<std::int32_t>::min());
    store->SetInt("highest", std::numeric_limits<std::int32_t>::max());
    // JSON has no number for NaN or infinity, so these two need a form of their own in the file to
    // come back at all.
    store->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    store->SetFloat("fall", -std::numeric_limits<float>::infinity());
    store->SetInt("level", 4);  // the last write wins
  }
  const auto store = StoreIn(folder.Path());
  EXPECT_EQ(store->GetInt("level"), 4);
  EXPECT_EQ(store->GetInt("currentLevel"), 12);
  EXPECT_EQ(store->GetFloat("Currency"), 12.5f);
  EXPECT_EQ(store->GetFloat("tiny"), 0.1f);  // bit for bit
  EXPECT_EQ(store->GetInt("lowest"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(store->GetInt("highest"), std::numeric_limits<std::int32_t>::max());
  // NaN compares unequal even to itself, so EXPECT_EQ could not pass here.
  EXPECT_TRUE(std::isnan(store->GetFloat("nan")));
  EXPECT_EQ(store->GetFloat("fall"), -std::numeric_limits<float>::infinity());
  // Nine writes but eight keys, because "level" was written twice.
  EXPECT_EQ(store->Values().size(), 8u);
  EXPECT_THAT(FileNames(folder.Path()), ElementsAre("prefs.json"));  // no temporary left over
  EXPECT_TRUE(log.Warnings().empty());
}

TEST(PreferenceStore, FileKeepsItsDocumentedForm) {
  const TempFolder folder;
  // Two stores in turn write one key each. The second must load what the first saved, or its own
  // save would drop "level" from the file.
  StoreIn(folder.Path())->SetInt("level", 3);
  StoreIn(folder.Path())->SetFloat("Currency", 2.5f);
  const auto json = nlohmann::json::parse(ReadFile(folder / "prefs.json"));
  EXPECT_EQ(json, nlohmann::json::parse(R"({"level": {"int": 3}, "Currency": {"float": 2.5}})"));

  // A file written by hand in that form reads back.
  WriteFile(folder / "prefs.json", R"({"MaterialIndex": {"int": 2}, "Currency": {"float": 7}})");
  const auto store = StoreIn(folder.Path());
  EXPECT_EQ(store->GetInt("MaterialIndex"), 2);
  // The file says 7 with no fraction, which JSON parses as an integer, so a float entry has to
  // accept whole numbers too.
  EXPECT_EQ(store->GetFloat("Currency"), 7.0f);
}

// The fallback of -1 differs from both the stored values and the default of 0, so a refused read
// can be told from a value that was converted.
TEST(PreferenceStore, ReadsAskForTheStoredType) {
  PreferenceStore store(std::make_unique<MemoryPreferenceBackend>());
  store.SetInt("level", 5);
  store.SetFloat("Currency", 1.5f);

  EXPECT_TRUE(store.HasKey("level"));
  EXPECT_TRUE(store.HasKey("Currency"));
  EXPECT_FALSE(store.HasKey("missing"));
  EXPECT_EQ(store.GetInt("level", -1), 5);
  EXPECT_EQ(store.GetFloat("level", -1), -1);   // an int does not read as a float
  EXPECT_EQ(store.GetInt("Currency", -1), -1);  // nor a float as an int
  EXPECT_EQ(store.GetFloat("Currency", -1), 1.5f);
  EXPECT_EQ(store.GetInt("missing"), 0);
  EXPECT_EQ(store.GetFloat("missing"), 0.0f);
  EXPECT_EQ(store.GetInt("missing", 9), 9);

  // Writing the other type replaces the type as well as the value.
  store.SetFloat("level", 2.0f);
  // A key holds one value of one type: after the float is written no int is left under "level",
  // and the int read falls back.
  EXPECT_EQ(store.GetInt("level", -1), -1);
  EXPECT_EQ(store.GetFloat("level"), 2.0f);

  store.DeleteAll();
  EXPECT_FALSE(store.HasKey("level"));
  EXPECT_TRUE(store.Values().empty());
}

TEST(PreferenceStore, DeleteAllIsSavedToo) {
  const TempFolder folder;
  {
    auto store = StoreIn(folder.Path());
    store->SetInt("level", 3);
    // The clear comes between two writes so that the reopened store shows both sides: "level" is
    // gone from the file, and a key set afterwards is kept.
    store->DeleteAll();
    store->SetInt("SwipeStencil", 1);
  }
  const auto store = StoreIn(folder.Path());
  EXPECT_FALSE(store->HasKey("level"));
  EXPECT_EQ(store->GetInt("SwipeStencil"), 1);
}

TEST(PreferenceStore, UnreadableFilesAreKeptAsideAndTheStoreStartsEmpty) {
  // Real serializer output, so that the half of it used below fails for being cut short and for no
  // other reason.
  const std::string good = SerializePreferences({{"level", 3}, {"Currency", 10.0f}});
  // The numeric rows sit just outside what each type holds: 3000000000 is above the int32 maximum
  // of 2147483647, 1e300 fits a double but not a float (about 3.4e38), and 1e400 is too large even
  // for a double (about 1.8e308).
  const struct {
    const char* name;
    // A std::string and not a char pointer, because one row contains zero bytes. That row passes
    // its length of 11, or the text would end at the first zero.
    std::string contents;
  } cases[] = {
      {"truncated", good.substr(0, good.size() / 2)},
      {"empty", ""},
      {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\xff", 11)},
      {"not an object", "[1, 2, 3]"},
      {"untyped value", R"({"level": 3})"},
      {"int as text", R"({"level": {"int": "3"}})"},
      {"fractional int", R"({"level": {"int": 3.5}})"},
      {"int out of range", R"({"level": {"int": 3000000000}})"},
      {"float out of range", R"({"Currency": {"float": 1e300}})"},
      {"unknown type", R"({"level": {"string": "x"}})"},
      {"two types", R"({"level": {"int": 1, "float": 2}})"},
      {"too large for a double", R"({"Currency": {"float": 1e400}})"},
      // Describing the entry must not walk it: this is deeper than any stack.
      {"nested 100,000 deep",
       R"({"level": )" + std::string(100000, '[') + std::string(100000, ']') + "}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each row, so the damaged copy gets the number 1 each time.
    const TempFolder folder;
    WriteFile(folder / "prefs.json", c.contents);
    const LogCapture log;

    auto store = StoreIn(folder.Path());
    EXPECT_TRUE(store->Values().empty());
    // ASSERT and not EXPECT: the next lines index the first warning, which must exist.
    ASSERT_EQ(log.Warnings().size(), 1u);
    EXPECT_THAT(log.Warnings()[0], HasSubstr((folder / "prefs.json").string()));
    EXPECT_THAT(log.Warnings()[0], HasSubstr("prefs.json.damaged-1"));
    // The damaged file is moved, not copied, so no prefs.json is left until the next save.
    EXPECT_THAT(FileNames(folder.Path()), ElementsAre("prefs.json.damaged-1"));
    EXPECT_EQ(ReadFile(folder / "prefs.json.damaged-1"), c.contents);

    // The store goes on working, and the damaged copy stays untouched.
    store->SetInt("level", 1);
    store.reset();
    EXPECT_EQ(StoreIn(folder.Path())->GetInt("level"), 1);
    EXPECT_EQ(ReadFile(folder / "prefs.json.damaged-1"), c.contents);
  }
}

// A value of the other type is damage the parse cannot see: the read that
// finds it keeps the save aside before the write that follows replaces it,
// and the values go back to the file at the next flush.
TEST(PreferenceStore, AValueOfTheOtherTypeIsKeptAsideBeforeItIsReplaced) {
  const struct {
    const char* name;
    std::string contents;
    // Reads a key as the type it is not stored as and checks that the fallback comes back. Each
    // row brings its own, since the getter differs.
    std::function<void(PreferenceStore&)> read;
  } cases[] = {
      {"a float where an int is read", R"({"level": {"float": 3.0}, "Stars": {"int": 9}})",
       [](PreferenceStore& s) { EXPECT_EQ(s.GetInt("level", -1), -1); }},
      {"an int where a float is read", R"({"MusicVolume": {"int": 1}, "Stars": {"int": 9}})",
       [](PreferenceStore& s) { EXPECT_EQ(s.GetFloat("MusicVolume", 0.5f), 0.5f); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder folder;
    WriteFile(folder / "prefs.json", c.contents);
    const LogCapture log;
    // OnFlush mode keeps the steps apart: the reads set the file aside, and no prefs.json is
    // written until the Flush below.
    auto store = FlushingStoreIn(folder.Path());
    c.read(*store);
    c.read(*store);  // once a run
    ASSERT_EQ(log.Warnings().size(), 1u);
    EXPECT_THAT(log.Warnings()[0],
                HasSubstr("kept as " + (folder / "prefs.json.damaged-1").string()));
    EXPECT_EQ(ReadFile(folder / "prefs.json.damaged-1"), c.contents);
    // Nothing written yet, and still the other keys are saved again.
    EXPECT_TRUE(store->Flush());
    // "Stars" was neither read nor set in this run. It was loaded with the rest, and without the
    // new save it would now be found only in the damaged copy.
    EXPECT_EQ(StoreIn(folder.Path())->GetInt("Stars"), 9);
    EXPECT_THAT(FileNames(folder.Path()), ElementsAre("prefs.json", "prefs.json.damaged-1"));
  }
  // Reading either type through Find keeps nothing aside.
  const TempFolder folder;
  WriteFile(folder / "prefs.json", R"({"Currency": {"int": 4}})");
  const LogCapture log;
  // Find names no type, so an int under "Currency" is no mismatch to it, whereas GetFloat would
  // take it for damage.
  EXPECT_TRUE(StoreIn(folder.Path())->Find("Currency").has_value());
  EXPECT_TRUE(log.Warnings().empty());
  EXPECT_THAT(FileNames(folder.Path()), ElementsAre("prefs.json"));
}

// Whatever the game saves it reads back: written compact, and never past what
// the next start takes, where the last good save is kept instead.
TEST(PreferenceStore, ASaveIsNeverWrittenLongerThanTheNextStartReads) {
  const TempFolder folder;
  PreferenceMap many;
  // Long keys: the size is in the text, not in the count of values.
  const std::string pad(1000, 'k');
  // Each key has 1000 letters and up to 4 digits, so 7500 entries come to roughly 7.6 million
  // bytes. The number at the end keeps the keys distinct, without which the loop would not end.
  for (int i = 0; many.size() < 7500; ++i) many.emplace(pad + std::to_string(i), i);
  const std::string compact = SerializePreferences(many);
  // These two checks hold the premise: the text is over 7 MiB (7,340,032 bytes) yet under the
  // limit, so it must load. Should kMostBytes change, they fail first and show that the entry
  // count needs adjusting.
  ASSERT_GT(compact.size(), size_t{7} << 20);
  ASSERT_LT(compact.size(), static_cast<size_t>(FilePreferenceBackend::kMostBytes));
  WriteFile(folder / "prefs.json", compact);
  {
    // No Flush is called here; the save happens when the store is destroyed at the end of the
    // scope.
    auto store = FlushingStoreIn(folder.Path());
    ASSERT_EQ(store->Values().size(), many.size());
    store->SetInt("level", 4);
  }
  EXPECT_LT(ReadFile(folder / "prefs.json").size(),
            static_cast<size_t>(FilePreferenceBackend::kMostBytes));
  EXPECT_EQ(StoreIn(folder.Path())->GetInt("level"), 4);

  // A save grown past it is not written: the last good one stays.
  const LogCapture log;
  {
    auto store = FlushingStoreIn(folder.Path());
    // Adds 2000 keys of over 1000 characters, more than 2 million bytes on top of the 7.6 million
    // already there, which takes the text past the limit.
    for (int i = 0; i < 2000; ++i) store->SetInt("more" + std::to_string(i) + pad, i);
    EXPECT_FALSE(store->Flush());
  }
  ASSERT_FALSE(log.Warnings().empty());
  EXPECT_THAT(log.Warnings()[0], HasSubstr("the last save is kept"));
  // Counted after the store is gone, so a further attempt at destruction must not log a second
  // time. With the assertion above this means exactly one warning.
  EXPECT_LE(log.Warnings().size(), 1u) << "once a run";
  const auto store = StoreIn(folder.Path());
  EXPECT_EQ(store->GetInt("level"), 4);
  EXPECT_FALSE(store->HasKey("more0" + pad));
}

TEST(PreferenceStore, EachDamagedFileKeepsItsOwnName) {
  const TempFolder folder;
  const LogCapture log;
  WriteFile(folder / "prefs.json", "first");
  // Opening the store is enough to move the damaged file away; nothing needs to be read or written
  // through it.
  StoreIn(folder.Path());
  WriteFile(folder / "prefs.json", "second");
  StoreIn(folder.Path());
  EXPECT_THAT(FileNames(folder.Path()),
              ElementsAre("prefs.json.damaged-1", "prefs.json.damaged-2"));
  EXPECT_EQ(ReadFile(folder / "prefs.json.damaged-1"), "first");
  EXPECT_EQ(ReadFile(folder / "prefs.json.damaged-2"), "second");
}

TEST(PreferenceStore, ADamagedFileIsKeptAsideHoweverManyCameBefore) {
  const TempFolder folder;
  const LogCapture log;
  // Takes the names 1 to 9999, so the next free one is 10000 and the search may not stop at four
  // digits.
  for (int n = 1; n <= 9999; ++n)
    WriteFile(folder / ("prefs.json.damaged-" + std::to_string(n)), "old");
  WriteFile(folder / "prefs.json", "newest");
  auto store = StoreIn(folder.Path());
  EXPECT_THAT(log.Warnings(), ElementsAre(HasSubstr("kept as ")));
  EXPECT_EQ(ReadFile(folder / "prefs.json.damaged-10000"), "newest");
  // This write creates a new prefs.json; the copy just kept must not be touched by it.
  store->SetInt("level", 1);
  EXPECT_EQ(ReadFile(folder / "prefs.json.damaged-10000"), "newest");
}

TEST(PreferenceStore, AFailingSaveIsReportedOnceUntilASaveSucceeds) {
  const TempFolder folder;
  const LogCapture log;
  auto store = StoreIn(folder.Path());
  {
    // Saves fail for as long as this object lives, and work again once its scope ends.
    const testing_support::FileSizeLimit full(0);
    // Each turn sets a different value, so each is a change that tries to save: five failures, one
    // warning.
    for (int frame = 0; frame < 5; ++frame) store->SetInt("level", frame);
  }
  EXPECT_THAT(log.Warnings(), ElementsAre(HasSubstr("could not save")));
  // A save that succeeds arms the report again, which is why the next failure below adds a second
  // warning.
  store->SetInt("level", 7);
  EXPECT_EQ(StoreIn(folder.Path())->GetInt("level"), 7);
  {
    const testing_support::FileSizeLimit full(0);
    store->SetInt("level", 8);
  }
  EXPECT_THAT(log.Warnings(),
              ElementsAre(HasSubstr("could not save"), HasSubstr("could not save")));
}

TEST(PreferenceStore, AFileThatCannotBeOpenedIsKeptAside) {
  const TempFolder folder;
  // A folder under the save's name cannot be read as a file. The folder inside it shows later that
  // the whole was renamed, contents included.
  std::filesystem::create_directories(folder / "prefs.json" / "inside");
  const LogCapture log;
  const auto store = StoreIn(folder.Path());
  EXPECT_TRUE(store->Values().empty());
  ASSERT_EQ(log.Warnings().size(), 1u);
  EXPECT_TRUE(std::filesystem::is_directory(folder / "prefs.json.damaged-1" / "inside"));
  store->SetInt("level", 2);
  EXPECT_EQ(StoreIn(folder.Path())->GetInt("level"), 2);
}

TEST(PreferenceStore, APipeADeviceOrAHugeFileIsNotReadAsASave) {
  // Each once hung the start (a pipe with no writer) or read without end.
  const struct {
    const char* name;
    // Returns void because the ASSERT macro used in one of the rows leaves its function with a
    // plain return.
    std::function<void(const std::filesystem::path&)> make;
    const char* reason;
  } cases[] = {
      {"a pipe", [](const auto& file) { ASSERT_EQ(mkfifo(file.c_str(), 0644), 0); },
       "not a plain file"},
      {"a link to /dev/zero",
       [](const auto& file) { std::filesystem::create_symlink("/dev/zero", file); },
       "not a plain file"},
      {"a file of 9 MB",
       [](const auto& file) {
         // The stream is a temporary, closed at the end of this statement, so the single byte is
         // on disk before the file is resized.
         std::ofstream(file) << "{";
         // Grows the file to 9,437,184 bytes without writing them; the added part reads as zeros.
         std::filesystem::resize_file(file, 9 << 20);
       },
       "more than a save can hold"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder folder;
    c.make(folder / "prefs.json");
    const LogCapture log;
    const auto store = StoreIn(folder.Path());
    EXPECT_TRUE(store->Values().empty());
    ASSERT_EQ(log.Warnings().size(), 1u);
    EXPECT_THAT(log.Warnings()[0], HasSubstr(c.reason));
    // symlink_status looks at the link itself. The link has to be what was renamed, not the device
    // it points to.
    EXPECT_TRUE(
        std::filesystem::exists(std::filesystem::symlink_status(folder / "prefs.json.damaged-1")));
    store->SetInt("level", 2);
    store->Flush();
    EXPECT_EQ(StoreIn(folder.Path())->GetInt("level"), 2);
  }
}

TEST(PreferenceStore, AnInterruptedWriteLeavesTheOldFileIntact) {
  const TempFolder folder;
  bool crashBeforeRename = false;
  int interruptions = 0;
  FilePreferenceBackend::Hooks hooks;
  // Called once the temporary file is written and before it takes the save's name. Returning false
  // stops the save there, as a crash at that moment would.
  hooks.beforeRename = [&](const std::filesystem::path& temporary) {
    if (!crashBeforeRename) return true;
    ++interruptions;
    // The temporary has to be in the save's own folder: a rename replaces a file in one step only
    // within one file system.
    EXPECT_EQ(temporary.parent_path(), folder.Path());
    return false;
  };
  // The store gets a copy of the hooks, but the lambda holds the flag by reference, so changing
  // crashBeforeRename later still takes effect.
  auto store = StoreIn(folder.Path(), hooks);
  store->SetInt("level", 1);
  store->SetFloat("Currency", 5.0f);
  const std::string before = ReadFile(folder / "prefs.json");

  crashBeforeRename = true;
  store->SetInt("level", 2);
  EXPECT_EQ(interruptions, 1);
  EXPECT_EQ(ReadFile(folder / "prefs.json"), before);
  // The crash left the complete new text behind in the temporary file only.
  const std::string leftOver = ReadFile(folder / "prefs.json.tmp");
  EXPECT_EQ(ParsePreferences(leftOver, nullptr)->at("level"), PreferenceValue(2));

  const LogCapture log;
  // A start after the crash reads prefs.json alone. The left-over temporary is neither loaded nor
  // reported as damage.
  const auto fresh = StoreIn(folder.Path());
  EXPECT_EQ(fresh->GetInt("level"), 1);
  EXPECT_EQ(fresh->GetFloat("Currency"), 5.0f);
  EXPECT_TRUE(log.Warnings().empty());

  // The next save that gets through replaces both.
  crashBeforeRename = false;
  // Sets another key on purpose. A save writes all values, so the "level" of 2 that the
  // interrupted save lost reaches the file with this one.
  store->SetInt("currentLevel", 7);
  EXPECT_THAT(FileNames(folder.Path()), ElementsAre("prefs.json"));
  EXPECT_EQ(StoreIn(folder.Path())->GetInt("level"), 2);
}

TEST(PreferenceStore, CreatesTheFolderAndSurvivesOneItCannotCreate) {
  const TempFolder folder;
  // None of the three folders exists yet, so the save must create the whole chain.
  StoreIn(folder / "a/b/suntan")->SetInt("level", 1);
  EXPECT_EQ(StoreIn(folder / "a/b/suntan")->GetInt("level"), 1);

  WriteFile(folder / "blocker", "a file where the folder should be");
  const LogCapture log;
  // A plain file stands where a parent folder is needed, so the folder cannot be made. The store
  // must still open and work from memory.
  auto store = StoreIn(folder / "blocker" / "suntan");
  store->SetInt("level", 4);
  EXPECT_EQ(store->GetInt("level"), 4);  // still there for this run
  ASSERT_FALSE(log.Warnings().empty());
  EXPECT_THAT(log.Warnings()[0], HasSubstr("could not save"));
  // The failed change still counts as unsaved, so Flush tries again and reports the failure and
  // not that there is nothing to do.
  EXPECT_EQ(store->Flush(), false);
}

TEST(PreferenceStore, WritesAreSavedOnlyWhenSomethingChanged) {
  auto backend = std::make_unique<MemoryPreferenceBackend>();
  // Taken before the move, which hands over only the pointer. The backend stays where it is, and
  // the reference is good for as long as the store lives.
  const MemoryPreferenceBackend& memory = *backend;
  PreferenceStore store(std::move(backend));
  store.SetInt("level", 1);
  store.SetInt("level", 1);
  store.SetFloat("level", 1.0f);  // same number, other type: a change
  // Three writes, two saves: the second repeats the value and type of the first and is left out.
  EXPECT_EQ(memory.SaveCount(), 2);
  store.DeleteAll();
  store.DeleteAll();
  // The first DeleteAll saves, taking the count from 2 to 3; the second finds the store empty
  // already and does not.
  EXPECT_EQ(memory.SaveCount(), 3);
  EXPECT_EQ(memory.Stored(), "{}\n");
}

TEST(PreferenceStore, FlushModeSavesOnFlushAndOnDestruction) {
  const TempFolder folder;
  {
    PreferenceStore store(std::make_unique<FilePreferenceBackend>(folder.Path()),
                          PreferenceWriteMode::OnFlush);
    store.SetInt("level", 1);
    store.SetInt("currentLevel", 1);
    EXPECT_FALSE(std::filesystem::exists(folder / "prefs.json"));
    EXPECT_TRUE(store.Flush());
    // A second store on the same folder reads what Flush wrote while the first is still open, so
    // the file was complete when Flush returned.
    EXPECT_EQ(StoreIn(folder.Path())->GetInt("currentLevel"), 1);
    // Left without a Flush, so only the destructor can bring this 2 to the file.
    store.SetInt("level", 2);
  }
  EXPECT_EQ(StoreIn(folder.Path())->GetInt("level"), 2);
}

// A window saves on a thread of the backend's own, so that a frame does not
// wait for the disk: the flush hands the text over, the last text handed over
// is the one kept, the backend waits for its write before it is read again
// or destroyed, and a failed write is logged once, on the main thread, when
// the backend next hears from the store.
TEST(PreferenceStore, ASaveInTheBackgroundKeepsTheLastTextAndReportsAFailureAfterIt) {
  const TempFolder folder;
  const LogCapture log;
  {
    auto backend = std::make_unique<FilePreferenceBackend>(folder.Path());
    // Has to be set before the backend is moved into the store, which owns it from then on.
    backend->SaveInBackground();
    PreferenceStore store(std::move(backend), PreferenceWriteMode::OnFlush);
    for (int frame = 1; frame <= 20; ++frame) {
      store.SetInt("level", frame);
      EXPECT_TRUE(store.Flush());
    }
  }
  // The store's scope has ended, and its destruction waited for the last write, so the file can be
  // read without a race.
  EXPECT_EQ(StoreIn(folder.Path())->GetInt("level"), 20);
  EXPECT_THAT(FileNames(folder.Path()), ElementsAre("prefs.json"));

  WriteFile(folder / "blocker", "a file where the folder should be");
  {
    auto backend = std::make_unique<FilePreferenceBackend>(folder / "blocker" / "suntan");
    // Kept so that the test can call Load on the backend directly once the store owns it.
    FilePreferenceBackend& files = *backend;
    backend->SaveInBackground();
    PreferenceStore store(std::move(backend), PreferenceWriteMode::OnFlush);
    store.SetInt("level", 1);
    EXPECT_TRUE(store.Flush()) << "handed over, not waited for";
    // Load first waits for the write handed over above. That write failed, so there is no file to
    // find, and its warning has been logged by the time the next line looks.
    EXPECT_EQ(files.Load().status, PreferenceLoad::Status::Missing);
    EXPECT_THAT(log.Warnings(), ElementsAre(HasSubstr("could not save")));
    store.SetInt("level", 2);
    store.Flush();
  }
  // The second failure has also finished, since the backend waited for it when destroyed, and it
  // adds no warning. The log covers the whole test, so the twenty good saves logged nothing
  // either.
  EXPECT_THAT(log.Warnings(), ElementsAre(HasSubstr("could not save"))) << "once until it saves";
}

TEST(PreferenceStore, ObserversSeeEveryWriteInOrder) {
  PreferenceStore store(std::make_unique<MemoryPreferenceBackend>());
  // Each write is turned into JSON during the call, so the list does not rely on the
  // PreferenceWrite outliving it.
  std::vector<nlohmann::json> seen;
  const ObserverId id =
      store.AddWriteObserver([&](const PreferenceWrite& write) { seen.push_back(ToJson(write)); });
  // One that leaves after its first call must not disturb the others.
  ObserverId once = 0;
  int onceCalls = 0;
  // Captures the id by reference, because it is known only after AddWriteObserver returns; by the
  // first write it holds the real value. The removal happens while the store is still notifying.
  once = store.AddWriteObserver([&](const PreferenceWrite&) {
    ++onceCalls;
    store.RemoveWriteObserver(once);
  });

  store.SetInt("level", 3);
  store.SetInt("level", 3);  // unchanged, but still a write
  store.SetFloat("Currency", 2.5f);
  store.DeleteAll();
  store.RemoveWriteObserver(id);
  store.SetInt("level", 4);

  EXPECT_EQ(onceCalls, 1);
  // The write of 4 is missing because the observer was removed before it, while the repeated 3
  // appears twice although a store saves only changes.
  EXPECT_THAT(seen, ElementsAre(nlohmann::json{{"key", "level"}, {"int", 3}},
                                nlohmann::json{{"key", "level"}, {"int", 3}},
                                nlohmann::json{{"key", "Currency"}, {"float", 2.5}},
                                nlohmann::json{{"deleteAll", true}}));
}

// An explicit folder wins and is used as given. Next comes XDG_DATA_HOME if it is an absolute
// path, then HOME with .local/share, and to both of these "suntan" is added.
TEST(SaveDir, PicksTheFolderInOrder) {
  using Env = std::map<std::string, std::string>;
  const struct {
    // Having no value and being an empty path both count as no choice; the last row covers the
    // empty path.
    std::optional<std::filesystem::path> explicitDir;
    Env env;
    std::filesystem::path expected;
  } cases[] = {
      {"/saves", {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/p"}}, "/saves"},
      {std::nullopt, {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/p"}}, "/xdg/suntan"},
      {std::nullopt, {{"XDG_DATA_HOME", ""}, {"HOME", "/home/p"}}, "/home/p/.local/share/suntan"},
      {std::nullopt,
       {{"XDG_DATA_HOME", "relative"}, {"HOME", "/home/p"}},
       "/home/p/.local/share/suntan"},
      {std::nullopt, {{"HOME", "/home/p"}}, "/home/p/.local/share/suntan"},
      {std::filesystem::path(), {{"HOME", "/home/p"}}, "/home/p/.local/share/suntan"},
  };
  for (const auto& c : cases) {
    // Stands in for the process environment, so the result does not depend on the machine. A
    // variable that is not set gives nullopt, which differs from one set to an empty text.
    const auto lookup = [&](const char* name) -> std::optional<std::string> {
      const auto it = c.env.find(name);
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    };
    EXPECT_EQ(ResolveSaveDir(c.explicitDir, lookup), c.expected);
  }
  // Without HOME the account's home folder is asked for; some folder always comes back.
  const auto none = [](const char*) -> std::optional<std::string> { return std::nullopt; };
  // The folder depends on the account running the test, so only its being non-empty can be
  // checked.
  EXPECT_FALSE(ResolveSaveDir(std::nullopt, none).empty());
}

}  // namespace
}  // namespace suntan
