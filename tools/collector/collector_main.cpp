// suntan-collector: takes the game's progression events over HTTP and keeps
// them in SQLite or PostgreSQL; sends a desktop save folder's events to one;
// draws the level funnel from what is stored.
//
//   suntan-collector serve [--listen 127.0.0.1:PORT] [--db WHERE]
//   suntan-collector send --to URL FILE...
//   suntan-collector funnel [--db WHERE] [--png FILE] [--font TTF]
//
// WHERE is "sqlite:PATH" (the default is sqlite:collector.sqlite) or a
// PostgreSQL connection URL; without --db it comes from SUNTAN_COLLECTOR_DB,
// so that a password need not be on a command line.
#include <httplib.h>

#include <csignal>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "collector_server.h"
#include "event_store.h"
#include "funnel.h"

#ifndef SUNTAN_SOURCE_DIR
#define SUNTAN_SOURCE_DIR "."
#endif

namespace suntan::collector {
namespace {

// A batch of 100 stays well under the receiver's limits of 500 events and 256 KiB: with a player
// of at most 64 bytes and a text of at most 32, one event is a few hundred bytes of JSON at most.
constexpr size_t kSendBatch = 100;

struct Options {
  std::string command;
  std::string listen = "127.0.0.1:8787";
  std::string db;
  std::string to;
  std::string png;
  std::string font = SUNTAN_SOURCE_DIR "/tools/fonts/DejaVuSans-Bold.ttf";
  std::vector<std::string> files;
};

// Returns 2, so that a caller can tell a wrong command line from the 1 that the commands return
// when they fail at run time.
int Usage() {
  std::cerr << "usage: suntan-collector serve [--listen 127.0.0.1:PORT] [--db WHERE]\n"
               "       suntan-collector send --to URL FILE...\n"
               "       suntan-collector funnel [--db WHERE] [--png FILE] [--font TTF]\n"
               "WHERE: sqlite:PATH or postgresql://...; SUNTAN_COLLECTOR_DB when no --db\n";
  return 2;
}

// Checks only the shape of the line: main checks the command's name, and each command checks the
// options it needs. An option given twice keeps its last value.
bool ReadOptions(int argc, char** argv, Options& options) {
  if (argc < 2) return false;
  options.command = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    // Moves the loop's own i past the word it takes, so that an option's value is not read again
    // as a file name. It fails when the option is the last word.
    const auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    if (arg == "--listen" || arg == "--db" || arg == "--to" || arg == "--png" || arg == "--font") {
      std::string& into = arg == "--listen" ? options.listen
                          : arg == "--db"   ? options.db
                          : arg == "--to"   ? options.to
                          : arg == "--png"  ? options.png
                                            : options.font;
      if (!value(into)) return false;
    } else if (!arg.empty() && arg[0] == '-') {
      return false;
    } else {
      options.files.push_back(arg);
    }
  }
  // An empty --db counts as none and a variable set to nothing counts as unset, so options.db is
  // never empty after this.
  if (options.db.empty()) {
    const char* setting = std::getenv("SUNTAN_COLLECTOR_DB");
    options.db = setting && *setting ? setting : "sqlite:collector.sqlite";
  }
  return true;
}

// The signal handler can be given no argument, so it finds the server here. Null except between a
// successful bind and the return of the listening loop.
httplib::Server* running = nullptr;

void StopOnSignal(int) {
  if (running) running->stop();
}

int Serve(const Options& options) {
  // The last colon splits host from port, so a host with colons of its own stays whole: "::1:8787"
  // gives "::1" and 8787.
  const size_t colon = options.listen.rfind(':');
  if (colon == std::string::npos) return Usage();
  const std::string host = options.listen.substr(0, colon);
  const int port = std::atoi(options.listen.c_str() + colon + 1);
  std::string error;
  std::unique_ptr<EventStore> store = OpenEventStore(options.db, error);
  if (!store) {
    std::cerr << "collector: " << error << '\n';
    return 1;
  }
  // Declared after the store and so destroyed before it: the routes hold a reference to *store.
  httplib::Server server;
  AddCollectorRoutes(server, *store);
  // Port 0 asks for any free port. The two calls answer differently: bind_to_any_port gives the
  // port or a negative number, bind_to_port a bool that becomes 1 or 0. The check below covers
  // both forms, and `actual` picks the real port for the log line.
  const int bound = port == 0 ? server.bind_to_any_port(host) : server.bind_to_port(host, port);
  if (bound < 0 || (port != 0 && !bound)) {
    std::cerr << "collector: cannot listen on " << options.listen << '\n';
    return 1;
  }
  const int actual = port == 0 ? bound : port;
  running = &server;
  std::signal(SIGTERM, StopOnSignal);
  std::signal(SIGINT, StopOnSignal);
  std::cout << "collector: listening on http://" << host << ":" << actual << "/events, storing in "
            << store->Describe() << std::endl;
  // Blocks until stop() is called; `running` is cleared afterwards because the server goes out of
  // scope when Serve returns.
  server.listen_after_bind();
  running = nullptr;
  std::cout << "collector: stopped" << std::endl;
  return 0;
}

// The desktop's events.jsonl: one event a line, as the collector takes them.
int Send(const Options& options) {
  if (options.to.empty() || options.files.empty()) return Usage();
  const size_t schemeEnd = options.to.find("://");
  const size_t pathStart = options.to.find('/', schemeEnd == std::string::npos ? 0 : schemeEnd + 3);
  const std::string origin = options.to.substr(0, pathStart);
  const std::string path =
      pathStart == std::string::npos ? "/events" : options.to.substr(pathStart);
  httplib::Client client(origin);
  client.set_connection_timeout(5);
  int64_t stored = 0, duplicates = 0;
  size_t read = 0;
  for (const std::string& file : options.files) {
    std::ifstream in(file);
    if (!in) {
      std::cerr << "collector: cannot read " << file << '\n';
      return 1;
    }
    std::vector<Event> events;
    // Sends what has gathered and empties the list; an empty list is a success, so the call after
    // the loop does no harm when the last batch was exactly full. A file of 250 good lines goes as
    // 100, 100 and 50. A failure ends the command, but batches already taken stay stored, and
    // sending the file again only counts them as duplicates.
    const auto flush = [&]() {
      if (events.empty()) return true;
      const auto answer = client.Post(path, BatchJson(events), "application/json");
      if (!answer || answer->status != 200) {
        std::cerr << "collector: " << options.to << " did not take a batch ("
                  << (answer ? std::to_string(answer->status) + " " + answer->body
                             : httplib::to_string(answer.error()))
                  << ")\n";
        return false;
      }
      const auto reply = nlohmann::json::parse(answer->body, nullptr, false);
      stored += reply.value("stored", int64_t{0});
      duplicates += reply.value("duplicates", int64_t{0});
      events.clear();
      return true;
    };
    for (std::string line; std::getline(in, line);) {
      if (line.empty()) continue;
      // A line is an event as a batch holds it; the batch parser checks it.
      const ParsedBatch one = ParseBatch("{\"events\": [" + line + "]}");
      if (one.status != 200) {
        std::cerr << "collector: " << file << ": a line left out: " << one.error << '\n';
        continue;
      }
      ++read;
      // Status 200 means that the list had at least one event, so front() exists.
      events.push_back(one.events.front());
      if (events.size() == kSendBatch && !flush()) return 1;
    }
    if (!flush()) return 1;
  }
  std::cout << "collector: sent " << read << " events: " << stored << " stored, " << duplicates
            << " already there\n";
  return 0;
}

int FunnelCommand(const Options& options) {
  std::string error;
  std::unique_ptr<EventStore> store = OpenEventStore(options.db, error);
  if (!store) {
    std::cerr << "collector: " << error << '\n';
    return 1;
  }
  std::vector<Event> events = store->ReadAll(error);
  // The error text is the only sign of failure: an empty list is also what an empty store returns.
  if (!error.empty()) {
    std::cerr << "collector: " << error << '\n';
    return 1;
  }
  const Funnel funnel = ComputeFunnel(std::move(events));
  // Printed before the picture is drawn, so the table is out even when the font or the PNG file
  // fails.
  PrintFunnel(funnel, std::cout);
  if (!options.png.empty()) {
    if (!DrawFunnel(funnel, options.font, options.png, error)) {
      std::cerr << "collector: " << error << '\n';
      return 1;
    }
    std::cout << "funnel picture: " << options.png << '\n';
  }
  return 0;
}

}  // namespace
}  // namespace suntan::collector

int main(int argc, char** argv) {
  using namespace suntan::collector;
  Options options;
  if (!ReadOptions(argc, argv, options)) return Usage();
  if (options.command == "serve") return Serve(options);
  if (options.command == "send") return Send(options);
  if (options.command == "funnel") return FunnelCommand(options);
  return Usage();
}
