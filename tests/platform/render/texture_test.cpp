/*
 * Tests the pixel memory of a texture: clamped reads, ignored writes, the rows reported for
 * upload, and copies. The textures are filled with colors that encode their own coordinates, so a
 * wrong texel shows up as a wrong color. SetPixel changes memory at once, Apply makes the changed
 * rows pending, and TakeUploadRuns hands them over and clears them.
 */
#include "platform/render/texture.h"

#include <gtest/gtest.h>

namespace suntan {
namespace {

// Each texel's red and green channels say where it is.
Color At(int x, int y) {
  return {x / 255.0f, y / 255.0f, 0, 1};
}

// Returns a texture with nothing pending, so whatever a test finds pending later comes from its
// own writes.
Texture Numbered(int width, int height) {
  Texture texture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) texture.SetPixel(x, y, At(x, y));
  texture.Apply();
  texture.TakeUploadRuns();  // the first, whole upload
  return texture;
}

TEST(Textures, ReadsOutsideClampToTheEdge) {
  const Texture texture = Numbered(3, 2);
  struct Case {
    int x, y, edgeX, edgeY;
  };
  for (const Case c : {Case{-1, 0, 0, 0}, Case{5, 0, 2, 0}, Case{1, -3, 1, 0}, Case{1, 9, 1, 1},
                       Case{-4, 7, 0, 1}, Case{7, -7, 2, 0}, Case{2, 1, 2, 1}}) {
    EXPECT_EQ(texture.GetPixel(c.x, c.y), At(c.edgeX, c.edgeY)) << c.x << "," << c.y;
  }
  // On this 3 by 2 texture u = 1.5 clamps to column 2 and v = -0.2 to row 0.
  EXPECT_EQ(texture.GetPixelUV(1.5f, -0.2f), At(2, 0));
  EXPECT_EQ(texture.GetPixelBilinear(-1.0f, 2.0f), At(0, 1));
}

TEST(Textures, WritesOutsideDoNothing) {
  Texture texture = Numbered(3, 2);
  const std::vector<Color> before = texture.GetPixels();
  for (const auto& [x, y] : {std::pair{-1, 0}, {3, 0}, {0, 2}, {0, -1}, {99, 99}})
    texture.SetPixel(x, y, Color::White());
  texture.Apply();
  EXPECT_EQ(texture.GetPixels(), before);
  EXPECT_FALSE(texture.upload_pending()) << "nothing changed, nothing to send";
}

TEST(Textures, OnlyChangedRowsAreAskedForAndTakenOnce) {
  Texture texture = Numbered(2, 5);
  texture.SetPixel(0, 1, Color::White());
  texture.Apply();
  texture.SetPixel(1, 2, Color::White());
  texture.SetPixel(0, 4, Color::White());
  EXPECT_EQ(texture.GetPixel(0, 4), Color::White()) << "memory changes at once";
  texture.Apply();
  // Rows 1 and 2 were changed before different Apply calls, yet they join into one run. Row 3 is
  // untouched, so row 4 starts a second run.
  const std::vector<RowRun> runs = texture.TakeUploadRuns();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].first, 1);
  EXPECT_EQ(runs[0].count, 2);
  EXPECT_EQ(runs[1].first, 4);
  EXPECT_EQ(runs[1].count, 1);
  EXPECT_FALSE(texture.upload_pending());
  EXPECT_TRUE(texture.TakeUploadRuns().empty());
}

TEST(Textures, AReadableCopyIsAPlainCopyOfTheMemory) {
  Texture original = Numbered(3, 2);
  const std::unique_ptr<Texture> copy = original.ReadableCopy();
  EXPECT_EQ(copy->width(), 3);
  EXPECT_EQ(copy->height(), 2);
  EXPECT_EQ(copy->GetPixels(), original.GetPixels());
  copy->SetPixel(0, 0, Color::White());
  original.SetPixel(2, 1, Color::Clear());
  EXPECT_EQ(original.GetPixel(0, 0), At(0, 0)) << "the copy has memory of its own";
  EXPECT_EQ(copy->GetPixel(2, 1), At(2, 1));
}

}  // namespace
}  // namespace suntan
