// The collector end to end over HTTP on 127.0.0.1, into SQLite and into a
// PostgreSQL server of the test's own.
#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>

#include <atomic>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "collector_server.h"
#include "event_store.h"
#include "funnel.h"
#include "scratch_postgres.h"

namespace suntan::collector {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The braces fill Event by position, so this order must match the order of its members. Player,
// status and text are all strings: two of them swapped would still compile.
Event E(const std::string& player, int64_t seq, int64_t timeMs, const std::string& status,
        const std::string& text) {
  return {player, seq, timeMs, status, text};
}

// Each row gives a request body and the status ParseBatch must answer with. A row made by with()
// puts a good event before the altered one, so it also shows that one bad event costs the whole
// batch.
TEST(EventBatch, RefusesWholeBatchesThatAreBadOrTooLarge) {
  const json good = {
      {"player", "a1-B_2"}, {"seq", 1}, {"time", 5}, {"status", "Start"}, {"text", "1"}};
  // Works on a copy of the good event, so rows cannot affect each other. A null value removes the
  // key instead of storing a JSON null, which is how the "no player" and "no time" rows are made.
  const auto with = [&good](const char* key, const json& value) {
    json event = good;
    if (value.is_null()) {
      event.erase(key);
    } else {
      event[key] = value;
    }
    return json{{"events", {good, event}}}.dump();
  };
  json many = json::array();
  for (size_t i = 0; i < kMostBatchEvents + 1; ++i) many.push_back(good);
  const struct {
    const char* name;
    std::string body;
    int status;
  } cases[] = {
      {"two good events", json{{"events", {good, good}}}.dump(), 200},
      {"not JSON", "{\"events\": [", 400},
      {"no list", R"({"event": []})", 400},
      {"an empty list", R"({"events": []})", 400},
      {"a list", json::array({good}).dump(), 400},
      {"a player with a space", with("player", "a b"), 400},
      {"a player of 65 letters", with("player", std::string(65, 'p')), 400},
      {"no player", with("player", nullptr), 400},
      {"seq 0", with("seq", 0), 400},
      {"seq as text", with("seq", "2"), 400},
      {"a fractional time", with("time", 1.5), 400},
      {"no time", with("time", nullptr), 400},
      {"another status", with("status", "Quit"), 400},
      {"a text of 33 bytes", with("text", std::string(33, '1')), 400},
      {"too many events", json{{"events", many}}.dump(), 413},
      {"too many bytes", std::string(kMostBatchBytes + 1, ' '), 413},
  };
  for (const auto& c : cases) {
    const ParsedBatch batch = ParseBatch(c.body);
    EXPECT_EQ(batch.status, c.status) << c.name << ": " << batch.error;
    // Both accepted and altered bodies carry two events, so 0 for a refused one means that the
    // good first event was dropped too.
    EXPECT_EQ(batch.events.size(), c.status == 200 ? 2u : 0u) << c.name;
    EXPECT_EQ(batch.error.empty(), c.status == 200) << c.name;
  }
}

TEST(Funnel, CountsPlayersPerLevelAndTheMedianAttempt) {
  // p1 fails level 1 once, wins it, wins 2, quits in 3; p2 wins 1 and stops;
  // p3 starts 1 twice (a restart) and wins it; p4's events arrive out of order.
  const std::vector<Event> events = {
      E("p1", 1, 0, "Start", "1"),        E("p1", 2, 10000, "Fail", "1"),
      E("p1", 3, 11000, "Start", "1"),    E("p1", 4, 31000, "Complete", "1"),
      E("p1", 5, 32000, "Start", "2"),    E("p1", 6, 72000, "Complete", "2"),
      E("p1", 7, 73000, "Start", "3"),    E("p2", 1, 0, "Start", "1"),
      E("p2", 2, 40000, "Complete", "1"), E("p3", 1, 0, "Start", "1"),
      E("p3", 2, 5000, "Start", "1"),     E("p3", 3, 35000, "Complete", "1"),
      E("p4", 2, 50000, "Complete", "1"), E("p4", 1, 0, "Start", "1"),
      E("p4", 3, 51000, "Start", "menu"),
  };
  const Funnel funnel = ComputeFunnel(events);
  EXPECT_EQ(funnel.players, 4);
  // Three rows for levels 1, 2 and 3: the Start of "menu" makes none. This must be an ASSERT, as
  // the lines below index the rows.
  ASSERT_EQ(funnel.rows.size(), 3u);
  const FunnelRow& one = funnel.rows[0];
  // p4's last event names no level, so its last level is 1.
  EXPECT_EQ(std::tuple(one.started, one.completed, one.failed, one.stopped),
            std::tuple(4, 4, 1, 3));
  // Attempts: 10, 20, 40, 30 and 50 s (p3's first Start is ended by no one).
  EXPECT_EQ(one.attempts, 5);
  ASSERT_TRUE(one.medianSeconds);
  // Sorted, the attempts are 10, 20, 30, 40 and 50 s, so the middle one is 30. p3's attempt counts
  // from its second Start: 35000 - 5000 ms.
  EXPECT_DOUBLE_EQ(*one.medianSeconds, 30.0);
  EXPECT_EQ(funnel.rows[1].started, 1);
  EXPECT_EQ(funnel.rows[1].completed, 1);
  // p1 won level 2 and went on to start level 3, so it counts as stopped there and not here.
  EXPECT_EQ(funnel.rows[1].stopped, 0);
  EXPECT_EQ(funnel.rows[2].started, 1);
  EXPECT_EQ(funnel.rows[2].stopped, 1);
  // Level 3 has a Start but no Complete or Fail, so there is no attempt to take a median of.
  EXPECT_FALSE(funnel.rows[2].medianSeconds);
}

// One PostgreSQL server for the whole program; each test its own database.
ScratchPostgres& Postgres() {
  // Built on the first call, so a run of only the SQLite tests never constructs it.
  static ScratchPostgres server;
  return server;
}

// Needs a running server, which SetUp checks first. The counter keeps names apart within this
// process.
std::string NewPostgresDatabase() {
  static int count = 0;
  const std::string name = "collector_test_" + std::to_string(++count);
  PGconn* admin = PQconnectdb(Postgres().url().c_str());
  PGresult* made = PQexec(admin, ("CREATE DATABASE " + name).c_str());
  // The error text belongs to the connection, so it has to be read before PQfinish.
  EXPECT_EQ(PQresultStatus(made), PGRES_COMMAND_OK) << PQerrorMessage(admin);
  PQclear(made);
  PQfinish(admin);
  const std::string url = Postgres().url();
  // Swaps whatever follows the last slash for the new name: a url ending in "/x" comes to end in
  // "/collector_test_1".
  return url.substr(0, url.rfind('/') + 1) + name;
}

enum class Backend { Sqlite, Postgres };

class Collector : public ::testing::TestWithParam<Backend> {
 protected:
  // A failed ASSERT here skips the test body, but TearDown still runs, so TearDown has to cope
  // with a half-built fixture.
  void SetUp() override {
    if (GetParam() == Backend::Postgres) {
      ASSERT_TRUE(Postgres().running()) << Postgres().problem();
      where_ = NewPostgresDatabase();
    } else {
      folder_ = fs::temp_directory_path() /
                ("suntan-collector-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
      // A process id can come round again, so files left by an earlier run are cleared first. The
      // test's name contains a slash, as in "/Sqlite", hence create_directories for the nested
      // path.
      fs::remove_all(folder_);
      fs::create_directories(folder_);
      where_ = "sqlite:" + (folder_ / "events.sqlite").string();
    }
    std::string error;
    store_ = OpenEventStore(where_, error);
    ASSERT_TRUE(store_) << error;
    AddCollectorRoutes(server_, *store_);
    // Binding before the thread starts gives this thread the port number. Listening then blocks
    // until stop(), so it needs a thread of its own, and the loop below holds the test back until
    // the server runs.
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  // The order matters: stop() ends the listening, the join waits for it, and only then may the
  // store that the routes use be closed and its files removed.
  void TearDown() override {
    server_.stop();
    if (thread_.joinable()) thread_.join();
    store_.reset();
    if (!folder_.empty()) fs::remove_all(folder_);
  }

  // The status and the JSON answer of one POST.
  std::pair<int, json> Post(const std::string& body) {
    // Each call has its own client, so threads can call Post at the same time.
    httplib::Client client("127.0.0.1", port_);
    const auto answer = client.Post("/events", body, "text/plain");
    // Status 0 stands for no HTTP answer at all. A body that is not JSON gives a discarded value
    // below, not an exception.
    if (!answer) return {0, json()};
    return {answer->status, json::parse(answer->body, nullptr, false)};
  }

  std::vector<Event> Stored() {
    std::string error;
    std::vector<Event> events = store_->ReadAll(error);
    EXPECT_EQ(error, "");
    return events;
  }

  // Stays empty for PostgreSQL, which tells TearDown that there is nothing to delete.
  fs::path folder_;
  std::string where_;
  std::unique_ptr<EventStore> store_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

TEST_P(Collector, StoresABatchSentTwiceOnceAndSaysSo) {
  const std::vector<Event> batch = {E("pa", 1, 100, "Start", "1"), E("pa", 2, 900, "Fail", "1"),
                                    E("pb", 1, 50, "Start", "1")};
  const auto [first, firstAnswer] = Post(BatchJson(batch));
  EXPECT_EQ(first, 200);
  EXPECT_EQ(firstAnswer, (json{{"stored", 3}, {"duplicates", 0}}));
  const auto [second, secondAnswer] = Post(BatchJson(batch));
  EXPECT_EQ(second, 200);
  EXPECT_EQ(secondAnswer, (json{{"stored", 0}, {"duplicates", 3}}));
  // A later batch that repeats one event and brings a new one, and a batch
  // that holds the same event twice.
  EXPECT_EQ(Post(BatchJson({batch[1], E("pa", 3, 1000, "Start", "1")})).second,
            (json{{"stored", 1}, {"duplicates", 1}}));
  EXPECT_EQ(Post(BatchJson({E("pc", 7, 1, "Start", "2"), E("pc", 7, 1, "Start", "2")})).second,
            (json{{"stored", 1}, {"duplicates", 1}}));
  // The expected order is by player and then seq, not by arrival: pa's event 3 came after pb's
  // event 1 but stands before it.
  const std::vector<Event> stored = Stored();
  EXPECT_EQ(stored, (std::vector<Event>{batch[0], batch[1], E("pa", 3, 1000, "Start", "1"),
                                        batch[2], E("pc", 7, 1, "Start", "2")}));
}

TEST_P(Collector, RefusesABadOrHugeBatchAndStoresNothingOfIt) {
  json mixed = json::parse(BatchJson({E("pa", 1, 1, "Start", "1"), E("pa", 2, 2, "Fail", "1")}));
  // Spoils only the second event. The error counts from 0 and so calls it event 1.
  mixed["events"][1]["status"] = "Won";
  const auto [bad, badAnswer] = Post(mixed.dump());
  EXPECT_EQ(bad, 400);
  EXPECT_EQ(badAnswer.value("error", ""),
            "event 1 has a \"status\" other than Start, Complete or Fail");
  std::vector<Event> huge;
  for (int i = 1; i <= 4000; ++i) huge.push_back(E("pa", i, i, "Start", std::to_string(i)));
  const auto [large, largeAnswer] = Post(BatchJson(huge));
  EXPECT_EQ(large, 413);
  EXPECT_NE(largeAnswer.value("error", ""), "");
  // Covers both requests: neither the good first event of the mixed batch nor any of the 4000 was
  // kept.
  EXPECT_TRUE(Stored().empty());
}

TEST_P(Collector, SendersRacingWithTheSameEventsStoreEachOnce) {
  std::vector<Event> batch;
  for (int i = 1; i <= 200; ++i) batch.push_back(E("racer", i, i * 10, "Start", "1"));
  const std::string body = BatchJson(batch);
  std::atomic<int64_t> stored = 0, answered = 0;
  std::vector<std::thread> senders;
  for (int t = 0; t < 6; ++t)
    senders.emplace_back([&] {
      const auto [status, answer] = Post(body);
      // A sender that fails just leaves the count short, and the check for 6 after the joins
      // reports it.
      if (status != 200) return;
      ++answered;
      stored += answer.value("stored", int64_t{0});
    });
  for (std::thread& sender : senders) sender.join();
  EXPECT_EQ(answered, 6);
  // The six senders offer 1200 events between them, but each of the 200 may be counted as stored
  // by one sender only.
  EXPECT_EQ(stored, 200);
  EXPECT_EQ(Stored(), batch);
}

INSTANTIATE_TEST_SUITE_P(Stores, Collector, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) {
                           // The name becomes the end of each test's name, and through it part of
                           // the SQLite folder's path.
                           return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
                         });

}  // namespace
}  // namespace suntan::collector
