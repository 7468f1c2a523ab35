#pragma once

#include <cstdint>

namespace suntan {

// For each of `count` RGBA8 texels, sets cells[i] to 1 where the texel's red,
// green and blue are all at least `threshold` (alpha is not looked at), and
// leaves the cell as it was elsewhere: a record that only ever gains texels.
// It runs at about the speed of a copy of the bytes, so a whole 1024 x 1024
// texture can be scanned within a frame.
void MarkTexelsAtLeast(const uint8_t* rgba, int count, uint8_t threshold, uint8_t* cells);

}  // namespace suntan
