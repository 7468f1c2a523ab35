/*
 * Checks how preferences and analytics events persist in a text storage that lives in memory and
 * can be told to refuse writes. Preferences form one JSON object under one key, read when a store
 * opens and written when it is flushed or destroyed. Analytics form a JSON array that is brought
 * up to date with each event. The damage cases plant a text first, then compare what is left in
 * the storage with what was logged.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "platform/services/preference_storage_backend.h"
#include "platform/services/stored_analytics.h"
#include "service_test_support.h"

namespace suntan {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing_support::LogCapture;

// OnFlush lets a test decide when values reach the storage. The storage must outlive the returned
// store, which may still write to it while being destroyed.
std::unique_ptr<PreferenceStore> OpenStore(TextStorage& storage) {
  return std::make_unique<PreferenceStore>(std::make_unique<StoragePreferenceBackend>(storage),
                                           PreferenceWriteMode::OnFlush);
}

TEST(StoragePreferences, ValuesSurviveAReloadUnderOneKey) {
  MemoryTextStorage storage;
  {
    // There is no Flush in this scope: the store's destruction has to save the values.
    auto store = OpenStore(storage);
    store->SetInt("level", 2);
    store->SetFloat("Currency", 12.5f);
  }
  EXPECT_THAT(storage.Texts(), ElementsAre(::testing::Key("suntan.prefs")));
  EXPECT_EQ(nlohmann::json::parse(storage.Texts().at("suntan.prefs")),
            nlohmann::json::parse(R"({"Currency": {"float": 12.5}, "level": {"int": 2}})"));
  const auto reopened = OpenStore(storage);
  EXPECT_EQ(reopened->GetInt("level"), 2);
  EXPECT_EQ(reopened->GetFloat("Currency"), 12.5f);
}

TEST(StoragePreferences, DamagedValuesAreKeptAsideEachUnderItsOwnKey) {
  // The first text is cut off, the second is an array instead of an object, and the third lacks
  // the type wrapper that a stored value has, as in {"level": {"int": 3}}.
  const char* damaged[] = {"{\"level\": ", "[1, 2]", R"({"level": 3})", ""};
  MemoryTextStorage storage;
  const LogCapture log;
  int n = 0;
  for (const char* text : damaged) {
    ++n;
    storage.Set("suntan.prefs", text);
    auto store = OpenStore(storage);
    EXPECT_FALSE(store->HasKey("level")) << text;
    const std::string aside = "suntan.prefs.damaged-" + std::to_string(n);
    EXPECT_EQ(storage.Get(aside), text);
    EXPECT_EQ(storage.Get("suntan.prefs"), std::nullopt) << "the damaged value must not stay";
    // One capture spans the whole loop, so the count grows by one each round. The check is fatal
    // because back() on an empty list would be undefined.
    ASSERT_EQ(log.Warnings().size(), static_cast<size_t>(n));
    EXPECT_THAT(log.Warnings().back(), HasSubstr("memory 'suntan.prefs' cannot be read"));
    EXPECT_THAT(log.Warnings().back(), HasSubstr("kept as '" + aside + "'"));
    store->SetInt("level", 1);
    store->Flush();
    EXPECT_EQ(storage.Get(aside), text) << "a later save must leave the kept copy alone";
  }
}

TEST(StoragePreferences, ADamagedSaveThatCannotBeKeptAsideStaysAndIsNeverOverwritten) {
  // A save too large to copy in a full storage, and one whose every spare
  // name is taken: the game plays on from memory, and the text stays.
  const std::string damaged = "{\"level\": " + std::string(4 << 20, '9');
  const struct {
    const char* name;
    bool full;
    int copiesTaken;
  } cases[] = {{"a full storage", true, 0}, {"every spare name taken", false, 9999}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryTextStorage storage;
    storage.Set("suntan.prefs", damaged);
    for (int n = 1; n <= c.copiesTaken; ++n)
      storage.Set("suntan.prefs.damaged-" + std::to_string(n), "old");
    // Refusal starts only after the damaged text is planted, since planting it is a write too.
    storage.RefuseWrites(c.full);
    const LogCapture log;
    auto store = OpenStore(storage);
    store->SetInt("level", 5);
    EXPECT_FALSE(store->Flush());
    // Writes work again from here, yet neither the Flush nor the store's destruction may replace
    // the damaged text.
    storage.RefuseWrites(false);
    store->SetInt("level", 6);
    store->Flush();
    // Destroyed before the checks because destruction is one more moment at which the store could
    // save.
    store.reset();
    EXPECT_EQ(storage.Get("suntan.prefs"), damaged);
    EXPECT_THAT(log.Errors(),
                ElementsAre(HasSubstr("could not be kept aside; it is left as it is")));
  }
}

TEST(StoragePreferences, TheTextKeptAsideIsTheWholeText) {
  // The explicit length of 14 keeps the NUL byte and what follows it. Built from the bare literal,
  // the string would end after 10 characters and the test would prove nothing.
  const std::string damaged("{\"level\": \0 7}", 14);
  MemoryTextStorage storage;
  storage.Set("suntan.prefs", damaged);
  const LogCapture log;
  // Opening alone moves the damaged text aside; the store is a temporary that ends with this
  // statement.
  OpenStore(storage);
  EXPECT_EQ(storage.Get("suntan.prefs.damaged-1"), damaged);
}

TEST(StoragePreferences, ARefusedSaveIsLoggedAndRetriedLater) {
  MemoryTextStorage storage;
  const LogCapture log;
  auto store = OpenStore(storage);
  storage.RefuseWrites(true);
  store->SetInt("level", 4);
  EXPECT_FALSE(store->Flush());
  EXPECT_THAT(log.Warnings(), ElementsAre(HasSubstr("could not save memory 'suntan.prefs'")));
  EXPECT_EQ(store->GetInt("level"), 4);
  storage.RefuseWrites(false);
  // No value is set between the two flushes, so this one succeeds in saving level 4 only if the
  // refused flush left it pending.
  EXPECT_TRUE(store->Flush());
  EXPECT_EQ(OpenStore(storage)->GetInt("level"), 4);
}

TEST(StoredAnalytics, KeepsTheLatestEventsUpToItsCap) {
  MemoryTextStorage storage;
  Analytics analytics;
  StoredAnalytics stored(storage, "events", 3);
  stored.Observe(analytics);
  const LogCapture log;
  analytics.Initialize();
  // Five events meet a cap of 3, so seq 1 and 2 drop out and seq 3 ("2"), 4 ("2") and 5 ("3")
  // remain. The repeated texts show that equal events are not merged.
  for (const char* text : {"1", "1", "2", "2", "3"}) {
    analytics.ProgressionEvent(ProgressionStatus::Start, text);
  }
  const nlohmann::json list = nlohmann::json::parse(*storage.Get("events"));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], (nlohmann::json{{"seq", 3}, {"status", "Start"}, {"text", "2"}}));
  EXPECT_EQ(list[2], (nlohmann::json{{"seq", 5}, {"status", "Start"}, {"text", "3"}}));
  EXPECT_TRUE(log.Warnings().empty());
}

TEST(StoredAnalytics, ADamagedListIsStartedAfreshAndARefusedWriteIsLogged) {
  MemoryTextStorage storage;
  storage.Set("suntan.analytics", "{not a list");
  // Built without a key or a cap, it uses "suntan.analytics", the key planted above.
  StoredAnalytics stored(storage);
  const LogCapture log;
  stored.Append({1, ProgressionStatus::Complete, "1", false});
  EXPECT_EQ(nlohmann::json::parse(*storage.Get("suntan.analytics")),
            nlohmann::json::parse(R"([{"seq": 1, "status": "Complete", "text": "1"}])"));
  storage.RefuseWrites(true);
  stored.Append({2, ProgressionStatus::Start, "2", false});
  EXPECT_THAT(log.Warnings(), ElementsAre(HasSubstr("does not hold a list of events"),
                                          HasSubstr("cannot write memory 'suntan.analytics'")));
}

TEST(StoredAnalytics, EntriesThatAreNotEventsAreDroppedHoweverDeepTheyNest) {
  // Writing a list 10,000 deep back would run out of stack in the browser.
  MemoryTextStorage storage;
  // The brackets balance, so the whole list still parses and only this entry is dropped, rather
  // than the list being started afresh.
  const std::string deep = std::string(10000, '[') + std::string(10000, ']');
  storage.Set("suntan.analytics", R"([{"seq": 1, "status": "Start", "text": "1"}, )" + deep +
                                      R"(, 5, {"seq": {"nested": 1}}])");
  StoredAnalytics stored(storage);
  const LogCapture log;
  stored.Append({2, ProgressionStatus::Complete, "1", false});
  EXPECT_EQ(nlohmann::json::parse(*storage.Get("suntan.analytics")),
            nlohmann::json::parse(R"([{"seq": 1, "status": "Start", "text": "1"},
                                      {"seq": 2, "status": "Complete", "text": "1"}])"));
  // The three are the deep array, the number 5 and the object whose seq is itself an object.
  EXPECT_THAT(log.Warnings(), ElementsAre(HasSubstr("held 3 entries that are not events")));
}

}  // namespace
}  // namespace suntan
