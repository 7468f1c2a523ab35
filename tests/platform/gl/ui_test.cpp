// Screen overlay: text placement, wrapping, the glyph atlas; image rotation
// and translucency.

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/gl/glyph_cache.h"
#include "render_support.h"

namespace suntan::testing {
namespace {

// Text and images go into a DrawList's ui list, are rendered to a 400 x 300 frame, and are judged
// by the pixels that come back and by the renderer's counters. The fixture owns one renderer and
// one list; a test replaces list_.ui and then calls Draw(), directly or through InkOf(), and reads
// stats() afterwards, since the counters belong to the latest frame. Frame and rect coordinates
// start at the bottom left with y upwards, so the top of a text has the larger y. The UTF-8 test
// stands apart and needs no window or renderer.
constexpr int kWidth = 400;
constexpr int kHeight = 300;
const Rgba kBlack{0, 0, 0, 255};

class RenderUi : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so tests use renderer_ without checking
  // it. The clear colour must be kBlack, because InkOf() measures ink against it.
  void SetUp() override {
    SUNTAN_REQUIRE_GL(window, false);
    renderer_ = MakeRenderer(*window);
    ASSERT_NE(renderer_, nullptr);
    list_.camera.clearColor = Color::Black();
  }

  Frame Draw() {
    Frame frame = RenderFrame(*renderer_, list_, kWidth, kHeight);
    EXPECT_EQ(renderer_->stats().glError, 0u);
    return frame;
  }

  // Replaces the whole overlay with this one text and leaves it in list_, so a following Draw()
  // renders the same text again.
  Frame::Box InkOf(const UiText& text) {
    list_.ui = {text};
    return Draw().InkBox(kBlack, 60, 0, 0, kWidth, kHeight);
  }

  static UiText Label(std::string text, const ScreenRect& rect, const float size = 40) {
    UiText label;
    label.text = std::move(text);
    label.font = ShippedFont();
    label.pixelSize = size;
    label.rect = rect;
    return label;
  }

  std::unique_ptr<GlRenderer> renderer_;
  DrawList list_;
};

TEST_F(RenderUi, TextFollowsItsAlignment) {
  const ScreenRect rect{100, 50, 200, 200};  // x 100..300, y 50..250
  struct Case {
    TextAlign align;
    TextVerticalAlign vertical;
  };
  // The two alignments are checked by separate switches, so six of the nine pairs are enough to
  // meet each value at least once.
  const Case cases[] = {
      {TextAlign::Left, TextVerticalAlign::Top},      {TextAlign::Center, TextVerticalAlign::Top},
      {TextAlign::Right, TextVerticalAlign::Top},     {TextAlign::Left, TextVerticalAlign::Middle},
      {TextAlign::Center, TextVerticalAlign::Middle}, {TextAlign::Right, TextVerticalAlign::Bottom},
  };
  for (const Case& c : cases) {
    UiText label = Label("Sun", rect);
    label.align = c.align;
    label.verticalAlign = c.vertical;
    const Frame::Box ink = InkOf(label);
    SCOPED_TRACE(::testing::Message() << "align " << static_cast<int>(c.align) << ", vertical "
                                      << static_cast<int>(c.vertical));
    // An empty box has no edges worth comparing, so the test ends here.
    ASSERT_FALSE(ink.empty());
    switch (c.align) {
      case TextAlign::Left:
        EXPECT_NEAR(ink.x0, 100, 4);
        break;
      case TextAlign::Center:
        // The rect's middle is 100 + 200 / 2 = 200.
        EXPECT_NEAR(ink.center_x(), 200, 3);
        break;
      case TextAlign::Right:
        EXPECT_NEAR(ink.x1, 300, 4);
        break;
    }
    switch (c.vertical) {
      // Capitals stand a little below the ascent line and on the baseline,
      // which the descent keeps off the rect's bottom edge.
      case TextVerticalAlign::Top:
        EXPECT_LE(ink.y1, 250);
        EXPECT_GE(ink.y1, 236);
        break;
      case TextVerticalAlign::Middle:
        EXPECT_NEAR(ink.center_y(), 150, 5);
        break;
      case TextVerticalAlign::Bottom:
        EXPECT_GE(ink.y0, 50);
        EXPECT_LE(ink.y0, 64);
        break;
    }
  }
}

TEST_F(RenderUi, NewlineStartsALineBelow) {
  const Frame::Box one = InkOf(Label("Sun", {20, 20, 300, 260}));
  const Frame::Box two = InkOf(Label("Sun\nSun", {20, 20, 300, 260}));
  EXPECT_EQ(two.y1, one.y1);  // the first line stays put
  // Two lines span one line step plus one ink height. More than twice the ink height therefore
  // means a gap between the lines.
  EXPECT_GT(two.y1 - two.y0, 2 * (one.y1 - one.y0));
  EXPECT_NEAR(two.x1 - two.x0, one.x1 - one.x0, 1);
}

TEST_F(RenderUi, WrapKeepsLinesInsideTheRectAndOverflowDoesNot) {
  const ScreenRect narrow{20, 20, 120, 260};
  UiText label = Label("sun cream on the skin", narrow, 24);
  label.wrap = true;
  const Frame::Box wrapped = InkOf(label);
  // list_ still holds the wrapped label here; once InkOf() runs again with wrap off, the picture
  // would show the single line.
  SavePng(Draw(), "text-wrapped.png");
  label.wrap = false;
  const Frame::Box overflowing = InkOf(label);
  // The rect ends at 20 + 120 = 140; one pixel more is allowed for a soft glyph edge.
  EXPECT_LE(wrapped.x1, 140 + 1);
  EXPECT_GT(wrapped.y1 - wrapped.y0, 60);  // three lines or more
  EXPECT_GT(overflowing.x1, 200);
  EXPECT_LT(overflowing.y1 - overflowing.y0, 30);  // one line
}

TEST_F(RenderUi, TextTakesItsColour) {
  UiText label = Label("Sun", {20, 20, 300, 260});
  label.color = {1, 0, 0};
  list_.ui = {label};
  const Frame frame = Draw();
  // InkOf() would return only the box, while this test also needs the frame's pixels.
  const Frame::Box ink = frame.InkBox(kBlack, 60, 0, 0, kWidth, kHeight);
  bool red = false;
  for (int y = ink.y0; y < ink.y1 && !red; ++y)
    for (int x = ink.x0; x < ink.x1 && !red; ++x) red = ColorNear(frame, x, y, {1, 0, 0}, 4);
  EXPECT_TRUE(red);
  // Edges fade from red to black, never through another hue.
  int otherHue = 0;
  // The whole frame is scanned, not just the ink box. Each pixel adds 1 if its green or blue is
  // above 2, a margin for rounding.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) otherHue += frame.At(x, y).g > 2 || frame.At(x, y).b > 2;
  EXPECT_EQ(otherHue, 0);
}

TEST_F(RenderUi, FullGlyphAtlasStartsAfreshWithoutLosingText) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ\nabcdefghijklmnopqrstuvwxyz\n0123456789";
  list_.ui = {Label(alphabet, {0, 0, kWidth, kHeight}, 140)};
  Draw();
  // A second large size no longer fits beside the first.
  list_.ui = {Label(alphabet, {0, 0, kWidth, kHeight}, 150)};
  const Frame crowded = Draw();
  // The text has 26 + 26 + 10 = 62 different glyphs. A count above that in one frame means some
  // were rasterized twice, because the atlas was emptied partway through.
  EXPECT_GT(renderer_->stats().glyphsRasterized, 62) << "the atlas did not fill up";

  SUNTAN_REQUIRE_GL(window, false);
  auto fresh = MakeRenderer(*window);
  const Frame clean = RenderFrame(*fresh, list_, kWidth, kHeight);
  // A new renderer starts with an empty atlas, so its frame is the reference: glyphs placed before
  // the atlas was emptied must still come out pixel for pixel.
  EXPECT_EQ(crowded.pixels, clean.pixels);
}

TEST_F(RenderUi, UnreadableFontDrawsNothingAndSaysSo) {
  std::vector<std::string> lines;
  // The sink writes into lines by reference, so lines is declared first and outlives it.
  const ScopedLogSink sink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
  UiText label = Label("Sun", {20, 20, 300, 260});
  auto garbage = std::make_shared<Font>(*ShippedFont());
  // The copy must not share the shipped font's id, or it could be taken for that font.
  garbage->id = Font().id;
  garbage->name = "Garbage";
  garbage->atlas.resize(7);  // the atlas no longer matches its size
  label.font = garbage;
  EXPECT_TRUE(InkOf(label).empty());
  auto empty = std::make_shared<Font>();
  empty->name = "Empty";
  label.font = empty;
  EXPECT_TRUE(InkOf(label).empty());
  // One message for each bad font; the assertion also guards the access to lines[0].
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("Font 'Garbage'"), std::string::npos) << lines[0];
}

TEST_F(RenderUi, RotationTurnsAnImageCounterClockwiseAboutItsPivot) {
  // Green on the left half, blue on the right.
  auto texture = std::make_shared<Texture>(2, 1);
  texture->SetPixel(0, 0, {0, 1, 0});
  texture->SetPixel(1, 0, {0, 0, 1});
  UiImage image;
  image.rect = {150, 130, 100, 40};  // centre (200, 150)
  image.texture = texture;
  image.rotation = 90;
  list_.ui = {image};
  const Frame frame = Draw();
  // The left half has turned to the bottom.
  EXPECT_TRUE(ColorNear(frame, 200, 110, {0, 1, 0}));
  EXPECT_TRUE(ColorNear(frame, 200, 190, {0, 0, 1}));
  EXPECT_TRUE(ColorNear(frame, 240, 150, Color::Black()));

  image.pivot = {0, 0};
  image.rotation = 180;  // about the bottom-left corner: lands below and left of it
  list_.ui = {image};
  const Frame turned = Draw();
  // Half a turn about (150, 130) moves the image to x 50..150, y 90..130, with blue on the left, x
  // 50..100, and green on the right.
  EXPECT_TRUE(ColorNear(turned, 75, 110, {0, 0, 1}));
  EXPECT_TRUE(ColorNear(turned, 125, 110, {0, 1, 0}));
  EXPECT_TRUE(ColorNear(turned, 200, 150, Color::Black()));
}

TEST_F(RenderUi, ImagesBlendInDrawOrder) {
  UiImage below;
  below.rect = {0, 0, kWidth, kHeight};
  below.color = {1, 0, 0};
  UiImage above = below;
  above.color = {1, 1, 1, 0.5f};
  above.rect = {100, 100, 100, 100};
  list_.ui = {below, above};
  const Frame frame = Draw();
  // Half of white over red gives (1, 0.5, 0.5); in the reverse order the red would hide the white.
  EXPECT_TRUE(ColorNear(frame, 150, 150, {1, 0.5f, 0.5f}));
  EXPECT_TRUE(ColorNear(frame, 50, 50, {1, 0, 0}));
  // Nothing is drawn for an empty fill or an empty rect.
  above.fillAmount = 0;
  UiImage flat = below;
  flat.color = {0, 1, 0};
  flat.rect.height = 0;
  list_.ui = {below, above, flat};
  EXPECT_TRUE(ColorNear(Draw(), 150, 150, {1, 0, 0}));
  // Three images went in, but only the red one may cost a quad.
  EXPECT_EQ(renderer_->stats().uiQuads, 1);
}

TEST(GlyphText, Utf8DecodesAndReplacesMalformedBytes) {
  struct Case {
    std::string text;
    std::vector<uint32_t> codepoints;
  };
  // The second case has one character each of one, two, three and four bytes. A sequence cut short
  // gives one U+FFFD per byte, and a valid byte after a broken lead byte is kept. Some literals
  // are split because the 'a' would otherwise be read as another digit of the hex escape.
  const Case cases[] = {
      {"Sun", {'S', 'u', 'n'}},
      {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {'a', 0xE9, 0x20AC, 0x1F600}},
      {"\xC3", {0xFFFD}},
      {"\xFF"
       "a",
       {0xFFFD, 'a'}},
      {"\xE2\x82", {0xFFFD, 0xFFFD}},
      {"\xC3"
       "a",
       {0xFFFD, 'a'}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(gl::DecodeUtf8(c.text), c.codepoints) << c.text;
}

}  // namespace
}  // namespace suntan::testing
