/*
 * Checks lap recording in three forms: a plain recorder with a growing list, an enum recorder with
 * one time per checkpoint, and a component that takes its times from the timer beside it. Starting
 * begins a run: the first call keeps what was saved before it, a later one clears the record. The
 * stored lap, TimeSegment_D, is also written to JSON and read back through two fake contexts that
 * share one table of pictures.
 */
#include <gtest/gtest.h>

#include <map>

#include "timer_world.h"
#include "timers/recorder.h"
#include "timers/timer_components.h"

namespace Quillmarrow::DevTools::Tallyloom {
namespace {

using Extensions::TimerRecorder_X_H;
using suntan::json;
using testing::TimerWorld;

std::vector<std::string> Names(std::span<const TimeSegment_D> records) {
  std::vector<std::string> names;
  for (const TimeSegment_D& r : records) names.push_back(r.name);
  return names;
}

TEST(TimerRecorder_X, NamesUnnamedLapsByTheirPosition) {
  TimerRecorder_X<> recorder;
  recorder.Starting();
  // An empty name is replaced by the lap's index in the list, counting named laps too: the third
  // lap becomes Record_2 although it is the second without a name.
  recorder.Record("", 1.5f);
  recorder.Record("Lap", 2);
  recorder.Record({}, 4);
  EXPECT_EQ(Names(recorder.Records()), (std::vector<std::string>{"Record_0", "Lap", "Record_2"}));
  EXPECT_FLOAT_EQ(recorder.Records()[2].time, 4);
  EXPECT_EQ(recorder.Records()[0].icon, nullptr);

  // A second Starting empties the list but does not remove it, so HasList stays true.
  recorder.Starting();
  EXPECT_TRUE(recorder.HasList());
  EXPECT_TRUE(recorder.Records().empty());
}

TEST(TimerRecorder_X, LapsBeforeTheFirstStartBelongToTheRunItBegins) {
  TimerRecorder_X<> recorder;
  EXPECT_FALSE(recorder.HasList());
  EXPECT_TRUE(recorder.Records().empty());
  recorder.Record("", 0);
  // The first Starting adopts the lap already recorded, so the next one is Record_1; the second
  // Starting below clears both.
  recorder.Starting();
  recorder.Record("", 3);
  EXPECT_EQ(Names(recorder.Records()), (std::vector<std::string>{"Record_0", "Record_1"}));
  recorder.Starting();
  EXPECT_TRUE(recorder.Records().empty());
}

// Shuffled and with gaps, so the tests can tell order by value (A, B, C) from order of
// declaration.
enum class Checkpoint { C = 7, A = 1, B = 4 };

TimerRecorder_X<Checkpoint> Checkpoints() {
  return TimerRecorder_X<Checkpoint>(
      {{"C", Checkpoint::C}, {"A", Checkpoint::A}, {"B", Checkpoint::B}});
}

std::vector<float> Saved(const TimerRecorder_X<Checkpoint>& r) {
  return {r[Checkpoint::A], r[Checkpoint::B], r[Checkpoint::C]};
}

TEST(TimerRecorder_X_E, SkippedCheckpointsShareTheTimeAndACompleteRunIsFrozen) {
  TimerRecorder_X<Checkpoint> recorder = Checkpoints();
  EXPECT_EQ(recorder.names, (std::vector<std::string>{"A", "B", "C"}));
  recorder.Starting();
  EXPECT_EQ(Saved(recorder), (std::vector<float>{0, 0, 0}));

  // Saving B also gives the skipped A the time 4. A already has a time when it is saved at 6, so
  // that changes nothing. Once C, the last checkpoint, is saved at 9 the run is complete, and the
  // saves at 11 and 12 are ignored until the next Starting.
  recorder.SaveTime(Checkpoint::B, 4);
  EXPECT_EQ(Saved(recorder), (std::vector<float>{4, 4, 0}));
  recorder.SaveTime(Checkpoint::A, 6);
  EXPECT_EQ(Saved(recorder), (std::vector<float>{4, 4, 0}));
  recorder.SaveTime(Checkpoint::C, 9);
  EXPECT_EQ(Saved(recorder), (std::vector<float>{4, 4, 9}));
  recorder.SaveTime(Checkpoint::A, 11);
  recorder.SaveTime(Checkpoint::C, 12);
  EXPECT_EQ(Saved(recorder), (std::vector<float>{4, 4, 9}));

  recorder.Starting();
  EXPECT_EQ(Saved(recorder), (std::vector<float>{0, 0, 0}));
}

TEST(TimerRecorder_X_E, SavesBeforeTheFirstStartAndUnknownValuesAreSafe) {
  TimerRecorder_X<Checkpoint> recorder = Checkpoints();
  EXPECT_EQ(Saved(recorder), (std::vector<float>{0, 0, 0}));
  recorder.SaveTime(Checkpoint::A, 2);
  recorder.SaveTime(static_cast<Checkpoint>(99), 5);  // names no checkpoint: nothing
  EXPECT_EQ(Saved(recorder), (std::vector<float>{2, 0, 0}));
  EXPECT_EQ(recorder[static_cast<Checkpoint>(99)], 0);
  // As the first Starting, this keeps the 2 that was saved before it.
  recorder.Starting();
  EXPECT_EQ(Saved(recorder), (std::vector<float>{2, 0, 0}));
}

TEST(TimerRecorder_X_E, TakesTheNamesFromTheRegistry) {
  suntan::TypeRegistry registry;
  // Registered as Gate, Start, Goal, the names come out by value: Start 1, Gate 4, Goal 7.
  registry.Enum<Checkpoint>(
      "Checkpoint", {{"Gate", Checkpoint::B}, {"Start", Checkpoint::A}, {"Goal", Checkpoint::C}});
  EXPECT_EQ(TimerRecorder_X<Checkpoint>(registry).names,
            (std::vector<std::string>{"Start", "Gate", "Goal"}));

  // This registry does not know Time_Ts, so the recorder has no names and no place for a time: the
  // save is dropped and reading gives 0.
  TimerRecorder_X<Time_Ts> unregistered(registry);
  unregistered.Starting();
  unregistered.SaveTime(Time_Ts::Hours, 3);
  EXPECT_TRUE(unregistered.names.empty());
  EXPECT_EQ(unregistered[Time_Ts::Hours], 0);
}

// Loads pictures from a table by path and keeps the errors.
class FakeReadContext final : public suntan::ReadContext {
 public:
  const suntan::TypeRegistry& registry() const override { return registry_; }
  void Error(const std::string& message) override { errors.push_back(message); }
  void ResolveLater(const std::string&, std::function<std::string(suntan::GameObject*)>) override {}
  // A type other than Sprite yields null without an error; an unknown path yields null and records
  // one. The result shares ownership with the table, so icons can be compared by pointer.
  std::shared_ptr<void> LoadAsset(std::type_index type, const std::string& path) override {
    if (type != typeid(suntan::Sprite)) return nullptr;
    auto it = pictures.find(path);
    if (it == pictures.end()) {
      errors.push_back("no picture " + path);
      return nullptr;
    }
    return it->second;
  }
  suntan::GameObject* LoadTemplate(const std::string&) override { return nullptr; }

  std::map<std::string, std::shared_ptr<suntan::Sprite>> pictures;
  std::vector<std::string> errors;

 private:
  suntan::TypeRegistry registry_;
};

class FakeWriteContext final : public suntan::WriteContext {
 public:
  explicit FakeWriteContext(const suntan::TypeRegistry& registry, const FakeReadContext& assets)
      : WriteContext(registry), assets_(assets) {}
  std::string AssetPath(const void* asset) const override {
    // The reverse of LoadAsset: finds the path by the picture's address, and gives an empty path
    // for an address that is not in the table.
    for (const auto& [path, picture] : assets_.pictures)
      if (picture.get() == asset) return path;
    return {};
  }

 private:
  // Held by reference, so the read context must outlive this object.
  const FakeReadContext& assets_;
};

TEST(TimeSegment_D, WritesAndReadsItsNamedValues) {
  FakeReadContext read;
  read.pictures["ui/flag.png"] = std::make_shared<suntan::Sprite>();
  const FakeWriteContext write(read.registry(), read);

  const TimeSegment_D withIcon("Lap 1", 12.5f, read.pictures["ui/flag.png"]);
  json info = json::object();
  withIcon.GetObjectData(info, write);
  EXPECT_EQ(info, json::parse(R"({"name": "Lap 1", "time": 12.5, "icon": "ui/flag.png"})"));

  const TimeSegment_D back(info, read);
  EXPECT_TRUE(read.errors.empty());
  EXPECT_EQ(back.name, "Lap 1");
  EXPECT_FLOAT_EQ(back.time, 12.5f);
  // Equal pointers show that reading went through the path back to the same picture object, not to
  // a copy.
  EXPECT_EQ(back.icon, read.pictures["ui/flag.png"]);

  // A lap without a picture is written with a null icon, and reading that null back is not an
  // error.
  json noIcon = json::object();
  TimeSegment_D("Lap 2", 3).GetObjectData(noIcon, write);
  EXPECT_TRUE(noIcon["icon"].is_null());
  EXPECT_EQ(TimeSegment_D(noIcon, read).icon, nullptr);
  EXPECT_TRUE(read.errors.empty());
}

TEST(TimeSegment_D, ReportsValuesOfTheWrongType) {
  struct Case {
    const char* info;
    const char* error;  // a part of the one error expected
  };
  // Each input must give exactly one error. A missing icon is accepted, as the first two rows
  // show, while name and time are required. The array is reported once as a whole, not once per
  // absent field.
  for (const Case& c : std::vector<Case>{
           {R"({"name": 3, "time": 1})", "\"name\""},
           {R"({"name": "a", "time": "1"})", "\"time\""},
           {R"({"name": "a", "time": 1, "icon": 5})", "\"icon\""},
           {R"({"name": "a", "time": 1, "icon": {"path": "x"}})", "not a picture"},
           {R"({"time": 1})", "no \"name\""},
           {R"({"name": "a"})", "no \"time\""},
           {R"([1, 2])", "an object"},
       }) {
    SCOPED_TRACE(c.info);
    FakeReadContext read;
    const TimeSegment_D segment(json::parse(c.info), read);
    ASSERT_EQ(read.errors.size(), 1u);
    EXPECT_NE(read.errors[0].find(c.error), std::string::npos) << read.errors[0];
    EXPECT_EQ(segment.icon, nullptr);
  }
}

TEST(TimerRecorder_X_H, RecordsTheTimersTimeAndAnnouncesIt) {
  TimerWorld world(0.5);
  InfiniteTimer_H* timer = nullptr;
  TimerRecorder_X_H* recorder = nullptr;
  world.runtime.BuildScene([&] {
    suntan::GameObject& object = world.runtime.CreateObject("Stopwatch");
    timer = object.AddComponent<InfiniteTimer_H>();
    recorder = object.AddComponent<TimerRecorder_X_H>();
  });
  world.Note(recorder->Recorded, "Recorded");

  world.driver.RunFrame();
  recorder->Record();  // before the first start: kept, at time 0
  timer->StartTimer();
  world.RunUntilClock(2);
  recorder->Record();
  world.RunUntilClock(3.5f);
  recorder->Record();
  ASSERT_EQ(recorder->Records().size(), 3u);
  // The early lap shares the list with the laps of the run and so takes index 0. Times count from
  // the start at clock 0.5: 2 gives 1.5, and 3.5 gives 3.
  EXPECT_EQ(Names(recorder->Records()),
            (std::vector<std::string>{"Record_0", "Record_1", "Record_2"}));
  EXPECT_FLOAT_EQ(recorder->Records()[0].time, 0);
  EXPECT_FLOAT_EQ(recorder->Records()[1].time, 1.5f);
  EXPECT_FLOAT_EQ(recorder->Records()[2].time, 3);
  EXPECT_EQ(world.journal, (testing::Journal{"Recorded@0.5", "Recorded@2", "Recorded@3.5"}));

  const size_t subscribed = testing::DispatcherEntries();
  // The laps must be gone as soon as this returns, with no frame in between. A recorder that
  // subscribed to updates on a restart would raise the count taken above.
  timer->RestartTimer();
  EXPECT_TRUE(recorder->Records().empty());
  EXPECT_EQ(testing::DispatcherEntries(), subscribed) << "a recorder has no per-frame work";
}

}  // namespace
}  // namespace Quillmarrow::DevTools::Tallyloom
