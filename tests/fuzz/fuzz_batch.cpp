// A batch of events as the collector takes it from anyone on the network:
// refused or read whole, and what is read can be written out and read back
// the same.
#include <cstdlib>

#include "event_batch.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace suntan::collector;
  const ParsedBatch batch = ParseBatch(suntan::fuzz::Text(data, size));
  if (batch.status != 200) {
    if (!batch.events.empty() || batch.error.empty()) std::abort();
    return 0;
  }
  if (batch.events.empty() || batch.events.size() > kMostBatchEvents) std::abort();
  if (ParseBatch(BatchJson(batch.events)).events != batch.events) std::abort();
  return 0;
}
