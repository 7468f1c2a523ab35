// Events a second that one collector stores, over HTTP on 127.0.0.1 from
// four senders posting batches of 100 events each, into SQLite and into a
// PostgreSQL server of the benchmark's own (durable: fsync on, as a real
// one). The whole run, the server included, is held to two cores.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>

#include "bench_main.h"
#include "collector_server.h"
#include "event_store.h"
#include "scratch_postgres.h"

namespace suntan::collector {
namespace {

namespace fs = std::filesystem;

constexpr int kBatch = 100;

// A collector serving `where` on a port of its own, for the benchmark's life.
struct RunningCollector {
  explicit RunningCollector(const std::string& where) {
    std::string error;
    store = OpenEventStore(where, error);
    if (!store) {
      std::cerr << "collector_bench: " << error << '\n';
      return;
    }
    AddCollectorRoutes(server, *store);
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();
  }
  ~RunningCollector() {
    server.stop();
    if (thread.joinable()) thread.join();
  }
  std::unique_ptr<EventStore> store;
  httplib::Server server;
  int port = 0;
  std::thread thread;
};

std::atomic<int> nextPlayer = 0;

void Send(benchmark::State& state, RunningCollector* collector) {
  if (!collector || !collector->store) {
    state.SkipWithError("no store");
    return;
  }
  httplib::Client client("127.0.0.1", collector->port);
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  const std::string player =
      "bench" + std::to_string(::getpid()) + "-" + std::to_string(++nextPlayer);
  int64_t seq = 0;
  for (auto _ : state) {
    std::vector<Event> batch;
    batch.reserve(kBatch);
    for (int i = 0; i < kBatch; ++i)
      batch.push_back({player, ++seq, 1767560000000 + seq * 1000, i % 3 ? "Start" : "Complete",
                       std::to_string(1 + seq % 24)});
    const auto answer = client.Post("/events", BatchJson(batch), "application/json");
    if (!answer || answer->status != 200) {
      state.SkipWithError("a batch was not stored");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

std::unique_ptr<RunningCollector> sqlite, postgres;
std::unique_ptr<ScratchPostgres> postgresServer;
fs::path scratch;

void BM_CollectorIntoSqlite(benchmark::State& state) {
  Send(state, sqlite.get());
}
void BM_CollectorIntoPostgres(benchmark::State& state) {
  Send(state, postgres.get());
}
BENCHMARK(BM_CollectorIntoSqlite)->Threads(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollectorIntoPostgres)->Threads(4)->UseRealTime()->Unit(benchmark::kMillisecond);

// The first two cores this process may use.
void PinToTwoCores() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return;
  cpu_set_t two;
  CPU_ZERO(&two);
  int taken = 0;
  for (int cpu = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
    if (CPU_ISSET(cpu, &allowed)) {
      CPU_SET(cpu, &two);
      ++taken;
    }
  sched_setaffinity(0, sizeof(two), &two);
}

// The benchmarks run without PostgreSQL too: its own reports that it has no store.
bool StartServers() {
  scratch = fs::temp_directory_path() / ("suntan-collector-bench-" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  sqlite = std::make_unique<RunningCollector>("sqlite:" + (scratch / "events.sqlite").string());
  postgresServer = std::make_unique<ScratchPostgres>(/*durable=*/true);
  if (postgresServer->running()) {
    postgres = std::make_unique<RunningCollector>(postgresServer->url());
  } else {
    std::cerr << "collector_bench: " << postgresServer->problem() << '\n';
  }
  return true;
}

void StopServers() {
  sqlite.reset();
  postgres.reset();
  postgresServer.reset();
  fs::remove_all(scratch);
}

}  // namespace
}  // namespace suntan::collector

// Pinned before any thread or server starts: all of them inherit it.
SUNTAN_TOOL_BENCHMARK_MAIN(.first = suntan::collector::PinToTwoCores,
                           .setUp = suntan::collector::StartServers,
                           .tearDown = suntan::collector::StopServers)
