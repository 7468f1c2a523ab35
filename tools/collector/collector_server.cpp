/*
 * Connects HTTP requests to the event store. A posted body goes through ParseBatch and, if
 * accepted, to the store, whose counts come back as JSON. The only state the handlers share is the
 * store, held by reference, so it must outlive the server.
 */
#include "collector_server.h"

#include <iostream>
#include <nlohmann/json.hpp>

namespace suntan::collector {
namespace {

// The origin header goes on refusals as well as successes; without it a browser would not let a
// page on another origin read the answer.
void Answer(httplib::Response& response, const int status, const nlohmann::json& body) {
  response.status = status;
  response.set_header("Access-Control-Allow-Origin", "*");
  response.set_content(body.dump(), "application/json");
}

}  // namespace

void AddCollectorRoutes(httplib::Server& server, EventStore& store) {
  server.set_payload_max_length(kMostBatchBytes);
  // An answer is one small write: sent at once, not held for more.
  server.set_tcp_nodelay(true);
  // httplib runs handlers on several threads, so this relies on Store being callable from more
  // than one at once.
  server.Post("/events", [&store](const httplib::Request& request, httplib::Response& response) {
    const ParsedBatch batch = ParseBatch(request.body);
    if (batch.status != 200) {
      std::cerr << "collector: refused a batch from " << request.remote_addr << " (" << batch.status
                << "): " << batch.error << '\n';
      return Answer(response, batch.status, {{"error", batch.error}});
    }
    const StoreResult result = store.Store(batch.events);
    if (!result.ok) {
      // The store's own message goes only to the log; the sender gets a general one.
      std::cerr << "collector: " << result.error << '\n';
      return Answer(response, 503, {{"error", "the store failed; send the batch again"}});
    }
    Answer(response, 200, {{"stored", result.stored}, {"duplicates", result.duplicates}});
  });
  // A browser asks this first when a page on another origin wants to post as application/json. It
  // may keep the answer for 86400 seconds, one day.
  server.Options("/events", [](const httplib::Request&, httplib::Response& response) {
    response.status = 204;
    response.set_header("Access-Control-Allow-Origin", "*");
    response.set_header("Access-Control-Allow-Methods", "POST");
    response.set_header("Access-Control-Allow-Headers", "Content-Type");
    response.set_header("Access-Control-Max-Age", "86400");
  });
  server.Get("/health", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("ok", "text/plain");
  });
  // httplib's own refusal of a body over the limit carries no text.
  server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
    // Other error statuses pass through unchanged, which keeps the JSON bodies that the handler
    // set for 400 and 503.
    if (response.status == 413)
      Answer(response, 413,
             {{"error", "a batch is at most " + std::to_string(kMostBatchBytes) + " bytes"}});
  });
}

}  // namespace suntan::collector
