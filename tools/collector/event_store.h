#pragma once

// Where the collector keeps the events: SQLite by default, PostgreSQL when
// given a connection URL. Both keep one table keyed by (player, seq), so a
// batch stored twice adds nothing the second time, and store a batch in one
// transaction, so a batch is kept whole or not at all.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "event_batch.h"

namespace suntan::collector {

struct StoreResult {
  bool ok = false;
  int64_t stored = 0;      // events new to the store
  int64_t duplicates = 0;  // events it had already
  std::string error;
};

class EventStore {
 public:
  virtual ~EventStore() = default;
  // Safe to call from several threads at once.
  virtual StoreResult Store(const std::vector<Event>& events) = 0;
  // Every event, by player and sequence number.
  virtual std::vector<Event> ReadAll(std::string& error) = 0;
  // What the store is, for log lines: never a password.
  virtual std::string Describe() const = 0;
};

// "postgresql://..." or "postgres://..." (a libpq connection URL, password
// and all, which is never logged) opens PostgreSQL; "sqlite:PATH" or a plain
// path opens SQLite. nullptr with the reason when it cannot be opened.
std::unique_ptr<EventStore> OpenEventStore(const std::string& where, std::string& error);

}  // namespace suntan::collector
