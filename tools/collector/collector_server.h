#pragma once

#include <httplib.h>

#include <string>

#include "event_store.h"

namespace suntan::collector {

// POST /events takes one batch (event_batch.h) as its body, whatever the
// content type: a page's beacon can only send text. The answer is JSON:
// 200 {"stored": N, "duplicates": N}; 400 or 413 {"error": "..."} for a batch
// refused whole; 503 when the store failed, so that the sender tries again.
// Any origin may send (the game's pages live elsewhere); GET /health answers
// "ok".
void AddCollectorRoutes(httplib::Server& server, EventStore& store);

}  // namespace suntan::collector
