#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/drivers/desktop/desktop_window.h"
#include "platform/gl/gl_renderer.h"
#include "platform/render/draw_list.h"

namespace suntan::testing {

// A hidden window whose context the tests draw in, opened once per process.
// Null when there is no display; `why` says what failed.
DesktopWindow* SharedWindow(bool gles, std::string& why);

// Skips the test when no context of the kind can be had.
#define SUNTAN_REQUIRE_GL(window, gles)                                     \
  std::string why_no_gl;                                                    \
  DesktopWindow* window = ::suntan::testing::SharedWindow(gles, why_no_gl); \
  if (window == nullptr)                                                    \
  GTEST_SKIP() << "No GL context (" << why_no_gl                            \
               << "); start Xvfb and set DISPLAY to run render tests"

// An offscreen renderer in the window's context, with GL error checks on.
std::unique_ptr<GlRenderer> MakeRenderer(DesktopWindow& window);

struct Rgba {
  int r = 0, g = 0, b = 0, a = 0;
};

// A frame as read back, bottom row first like screen points.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  Rgba At(int x, int y) const;
  // Smallest box holding every pixel that differs from `background` by more
  // than `threshold` in some channel, within [x0, x1) x [y0, y1). Empty (x1 <=
  // x0) when there is none.
  struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    float center_x() const { return (x0 + x1) * 0.5f; }
    float center_y() const { return (y0 + y1) * 0.5f; }
  };
  Box InkBox(const Rgba& background, int threshold, int x0, int y0, int x1, int y1) const;
};

Frame RenderFrame(GlRenderer& renderer, const DrawList& list, int width, int height);
// Under the build folder; returns the path.
std::string SavePng(const Frame& frame, const std::string& name);

Rgba ToRgba(const Color& c);
::testing::AssertionResult ColorNear(const Frame& frame, int x, int y, const Color& expected,
                                     int tolerance = 6);

std::shared_ptr<const Font> ShippedFont();
std::shared_ptr<Texture> Checker2x2();  // rows bottom up: red green / blue yellow

}  // namespace suntan::testing
