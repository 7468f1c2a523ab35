#include "platform/drivers/web/web_pointer.h"

#include <gtest/gtest.h>

#include <vector>

namespace suntan {
namespace {

// A canvas of 270 x 480 CSS pixels drawn at a device pixel ratio of 2.
const Vec2 kCss(270, 480);
const Vec2 kPixels(540, 960);

struct Frame {
  bool down;
  Vec2 position;  // screen pixels, origin bottom-left
};

Frame Next(WebPointer& pointer) {
  const PointerSample sample = pointer.Sample(kCss, kPixels);
  return {sample.down, sample.position};
}

void Touch(WebPointer& pointer, const TouchPhase phase, const std::vector<WebTouch>& touches) {
  pointer.Touch(phase, touches);
}

TEST(WebPointer, CssPixelsFromTheTopBecomeScreenPixelsFromTheBottom) {
  WebPointer pointer;
  Touch(pointer, TouchPhase::Start, {{7, {0, 0}, true}});
  EXPECT_EQ(Next(pointer).position, Vec2(0, 960));
  Touch(pointer, TouchPhase::Move, {{7, {135, 480}, true}});
  EXPECT_EQ(Next(pointer).position, Vec2(270, 0));
  // A canvas not laid out yet: positions pass as they are.
  EXPECT_EQ(pointer.Sample(Vec2(0), kPixels).position, Vec2(135, 480));
}

TEST(WebPointer, TheFirstFingerIsThePointerAndOthersAreIgnored) {
  WebPointer pointer;
  Touch(pointer, TouchPhase::Start, {{1, {10, 10}, true}});
  EXPECT_TRUE(Next(pointer).down);
  // A second finger joins and moves; the pointer stays with the first.
  Touch(pointer, TouchPhase::Start, {{1, {10, 10}, false}, {2, {200, 400}, true}});
  Touch(pointer, TouchPhase::Move, {{1, {10, 10}, false}, {2, {210, 410}, true}});
  EXPECT_EQ(Next(pointer).position, Vec2(20, 940));
  // The second finger lifts: the pointer is still down.
  Touch(pointer, TouchPhase::End, {{1, {10, 10}, false}, {2, {210, 410}, true}});
  EXPECT_TRUE(Next(pointer).down);
  // The first lifts while a third is down; the third never takes over.
  Touch(pointer, TouchPhase::Start, {{1, {10, 10}, false}, {3, {100, 100}, true}});
  Touch(pointer, TouchPhase::End, {{1, {20, 30}, true}, {3, {100, 100}, false}});
  EXPECT_EQ(Next(pointer).down, false);
  EXPECT_EQ(Next(pointer).position, Vec2(40, 900)) << "the lift's place counts";
  Touch(pointer, TouchPhase::Move, {{3, {150, 150}, true}});
  Touch(pointer, TouchPhase::Start, {{3, {150, 150}, false}, {4, {1, 1}, true}});
  EXPECT_FALSE(Next(pointer).down);
  EXPECT_EQ(Next(pointer).position, Vec2(40, 900));
  // With the screen clear, the next finger down is the pointer.
  Touch(pointer, TouchPhase::End, {{3, {150, 150}, true}, {4, {1, 1}, true}});
  Touch(pointer, TouchPhase::Start, {{5, {50, 60}, true}});
  const Frame frame = Next(pointer);
  EXPECT_TRUE(frame.down);
  EXPECT_EQ(frame.position, Vec2(100, 840));
}

TEST(WebPointer, ATapQuickerThanAFrameIsDownForOneFrame) {
  WebPointer pointer;
  Touch(pointer, TouchPhase::Start, {{1, {10, 10}, true}});
  Touch(pointer, TouchPhase::End, {{1, {10, 10}, true}});
  EXPECT_TRUE(Next(pointer).down);
  EXPECT_FALSE(Next(pointer).down);
  EXPECT_FALSE(Next(pointer).down);
  // The same for a mouse click.
  pointer.MouseDown({30, 30});
  pointer.MouseUp();
  EXPECT_TRUE(Next(pointer).down);
  EXPECT_FALSE(Next(pointer).down);
}

TEST(WebPointer, TheMouseCountsOnlyWhileNoFingerIsThePointer) {
  WebPointer pointer;
  pointer.MouseMove({5, 5});
  EXPECT_FALSE(Next(pointer).down);
  Touch(pointer, TouchPhase::Start, {{1, {100, 100}, true}});
  // The mouse events a browser makes up from the touch change nothing.
  pointer.MouseDown({5, 5});
  pointer.MouseMove({6, 6});
  pointer.MouseUp();
  Frame frame = Next(pointer);
  EXPECT_TRUE(frame.down);
  EXPECT_EQ(frame.position, Vec2(200, 760));
  Touch(pointer, TouchPhase::End, {{1, {100, 100}, true}});
  EXPECT_FALSE(Next(pointer).down);
  pointer.MouseDown({10, 20});
  pointer.MouseMove({11, 21});
  frame = Next(pointer);
  EXPECT_TRUE(frame.down);
  EXPECT_EQ(frame.position, Vec2(22, 918));
  pointer.MouseUp();
  EXPECT_FALSE(Next(pointer).down);
}

}  // namespace
}  // namespace suntan
