#include "platform/paint/texel_scan.h"

#include <cstddef>

namespace suntan {

void MarkTexelsAtLeast(const uint8_t* rgba, const int count, const uint8_t threshold,
                       uint8_t* cells) {
  // Bitwise, not short-circuit, and no early exit: the compiler turns this
  // loop into vector code (the build compiles this file at -O3 for that).
  for (int i = 0; i < count; ++i) {
    const uint8_t* texel = rgba + static_cast<size_t>(i) * 4;
    cells[i] |= static_cast<uint8_t>((texel[0] >= threshold) & (texel[1] >= threshold) &
                                     (texel[2] >= threshold));
  }
}

}  // namespace suntan
