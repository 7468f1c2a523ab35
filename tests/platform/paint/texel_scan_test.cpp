#include "platform/paint/texel_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace suntan {
namespace {

bool AllAtLeast(const uint8_t* texel, const uint8_t threshold) {
  return texel[0] >= threshold && texel[1] >= threshold && texel[2] >= threshold;
}

// Each channel swept through every value with the others full, and alpha
// swept too, at the edges of the threshold's range and around the cream's 230.
TEST(TexelScan, EachChannelPassesExactlyFromTheThresholdUpAndAlphaIsIgnored) {
  for (const int threshold : {0, 1, 229, 230, 255}) {
    for (int channel = 0; channel < 4; ++channel) {
      std::vector<uint8_t> texels(256 * 4, 255);
      for (int v = 0; v < 256; ++v) texels[static_cast<size_t>(v) * 4 + channel] = uint8_t(v);
      std::vector<uint8_t> cells(256, 0);
      MarkTexelsAtLeast(texels.data(), 256, uint8_t(threshold), cells.data());
      for (int v = 0; v < 256; ++v) {
        const bool expected = channel == 3 || v >= threshold;
        ASSERT_EQ(cells[v], expected ? 1 : 0)
            << "threshold " << threshold << ", channel " << channel << " at " << v;
      }
    }
  }
}

TEST(TexelScan, AgreesWithTheChannelByChannelTestAndNeverClearsACell) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> byte(200, 255);  // near the threshold, where it matters
  constexpr int kCount = 10'000;
  std::vector<uint8_t> texels(kCount * 4);
  for (uint8_t& b : texels) b = uint8_t(byte(random));
  std::vector<uint8_t> cells(kCount, 0);
  for (int i = 0; i < kCount; i += 3) cells[i] = 1;  // already recorded
  const std::vector<uint8_t> before = cells;
  MarkTexelsAtLeast(texels.data(), kCount, 230, cells.data());
  for (int i = 0; i < kCount; ++i) {
    const bool expected = before[i] || AllAtLeast(&texels[static_cast<size_t>(i) * 4], 230);
    ASSERT_EQ(cells[i], expected ? 1 : 0) << "texel " << i;
  }
}

}  // namespace
}  // namespace suntan
