#pragma once

// What the game sends: batches of progression events, each named by the
// player who played it and the player's own sequence number, so that a batch
// sent again (a retry after a lost answer, a beacon and a fetch of the same
// events) is recognised and stored once.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace suntan::collector {

struct Event {
  std::string player;  // 1..64 of [A-Za-z0-9_-]
  int64_t seq = 0;     // 1, 2, 3, ... per player, across runs
  int64_t timeMs = 0;  // when it happened, milliseconds since 1970 UTC
  std::string status;  // "Start", "Complete" or "Fail"
  std::string text;    // the level number, as the game writes it

  bool operator==(const Event&) const = default;
};

// Past these a batch is refused whole: a sender splits its queue into
// batches far below them.
inline constexpr size_t kMostBatchBytes = 256 * 1024;
inline constexpr size_t kMostBatchEvents = 500;

struct ParsedBatch {
  std::vector<Event> events;
  int status = 200;   // 200, or the HTTP status that refuses the batch
  std::string error;  // why it was refused, for the sender
};

// {"events": [{"player": "...", "seq": 1, "time": 1767560000000,
//  "status": "Start", "text": "1"}, ...]}. One bad event refuses the whole
// batch (400); too many bytes or events refuse it as too large (413).
ParsedBatch ParseBatch(std::string_view body);

std::string BatchJson(const std::vector<Event>& events);

}  // namespace suntan::collector
