// The --input pointer script.
#include <vector>

#include "app/input_script.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<suntan::PointerEvent> events;
  // The parsed events are dropped, so only a crash inside the parser counts as failure.
  suntan::ParseInputScript(suntan::fuzz::Text(data, size), events);
  return 0;
}
