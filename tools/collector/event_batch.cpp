/*
 * Turns the JSON text of a batch into checked events, and events back into that text. ParseBatch
 * tests the cheap limits first, then reads the entries in order and stops at the first bad one.
 * BatchJson writes the same field names that the reading side looks up, so the two must change
 * together.
 */
#include "event_batch.h"

#include <nlohmann/json.hpp>

namespace suntan::collector {
namespace {

using nlohmann::json;

constexpr size_t kMostPlayerChars = 64;
constexpr size_t kMostTextChars = 32;

// The ranges are spelled out so that the result does not depend on the locale; a byte of a
// non-ASCII letter fails.
bool IsPlayerId(const std::string& id) {
  if (id.empty() || id.size() > kMostPlayerChars) return false;
  for (const char c : id) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Empty when the event is whole; else what is wrong with it.
std::string ReadEvent(const json& entry, Event& event) {
  // Fields are filled as their checks pass, so after a refusal the event is half written and must
  // be thrown away, as ParseBatch does.
  if (!entry.is_object()) return "is not an object";
  const auto player = entry.find("player");
  if (player == entry.end() || !player->is_string() || !IsPlayerId(player->get<std::string>()))
    return "has no \"player\" of 1 to 64 letters, digits, - or _";
  event.player = player->get<std::string>();
  const auto seq = entry.find("seq");
  // 1.0 is refused, being a float in JSON. An integer too large for int64_t but still held as
  // unsigned turns negative here and is refused by the same test.
  if (seq == entry.end() || !seq->is_number_integer() || seq->get<int64_t>() < 1)
    return "has no \"seq\" of 1 or more";
  event.seq = seq->get<int64_t>();
  const auto time = entry.find("time");
  if (time == entry.end() || !time->is_number_integer() || time->get<int64_t>() < 0)
    return "has no \"time\" in milliseconds since 1970";
  event.timeMs = time->get<int64_t>();
  const auto status = entry.find("status");
  if (status == entry.end() || !status->is_string()) return "has no \"status\"";
  event.status = status->get<std::string>();
  if (event.status != "Start" && event.status != "Complete" && event.status != "Fail")
    return "has a \"status\" other than Start, Complete or Fail";
  const auto text = entry.find("text");
  // The size is in bytes of UTF-8, not characters. Whether the text is a level number is not
  // checked here; the funnel passes over those that are not.
  if (text == entry.end() || !text->is_string() || text->get<std::string>().size() > kMostTextChars)
    return "has no \"text\" of at most 32 bytes";
  event.text = text->get<std::string>();
  return {};
}

}  // namespace

ParsedBatch ParseBatch(const std::string_view body) {
  ParsedBatch batch;
  // Drops the events read so far, so a refused batch never carries some of its events.
  const auto refuse = [&batch](const int status, std::string error) {
    batch.events.clear();
    batch.status = status;
    batch.error = std::move(error);
    return batch;
  };
  if (body.size() > kMostBatchBytes)
    return refuse(413, "a batch is at most " + std::to_string(kMostBatchBytes) + " bytes");
  const json document = json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) return refuse(400, "the batch is not JSON");
  // A top-level value that is not an object takes the same path as an object without the key.
  const auto events = document.is_object() ? document.find("events") : document.end();
  if (events == document.end() || !events->is_array())
    return refuse(400, "the batch has no \"events\" list");
  if (events->empty()) return refuse(400, "the batch holds no event");
  if (events->size() > kMostBatchEvents)
    return refuse(413, "a batch holds at most " + std::to_string(kMostBatchEvents) + " events");
  batch.events.reserve(events->size());
  for (size_t i = 0; i < events->size(); ++i) {
    Event event;
    // The index counts from 0, so a fault in the first entry reads "event 0 has no ...".
    if (std::string problem = ReadEvent((*events)[i], event); !problem.empty())
      return refuse(400, "event " + std::to_string(i) + " " + problem);
    batch.events.push_back(std::move(event));
  }
  return batch;
}

// Checks no limits: the caller keeps the list within what ParseBatch accepts.
std::string BatchJson(const std::vector<Event>& events) {
  json list = json::array();
  for (const Event& e : events)
    list.push_back({{"player", e.player},
                    {"seq", e.seq},
                    {"time", e.timeMs},
                    {"status", e.status},
                    {"text", e.text}});
  return json{{"events", std::move(list)}}.dump();
}

}  // namespace suntan::collector
