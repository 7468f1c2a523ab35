/*
 * Gives the render tests a context, frames and ways to judge them. A test takes the shared window,
 * makes an offscreen renderer in it, renders a draw list into a Frame of RGBA bytes and compares
 * pixels through ColorNear or InkBox. The windows and the font are function statics, made on first
 * use and kept until the process ends, so tests share them. Renderers are made anew per call and
 * belong to the caller.
 */
#include "render_support.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/content/asset_store.h"
#include "platform/core/log.h"
#include "platform/gl/png_writer.h"

namespace suntan::testing {

DesktopWindow* SharedWindow(const bool gles, std::string& why) {
  struct Slot {
    DesktopWindow window;
    bool tried = false;
  };
  static Slot slots[2];
  Slot& slot = slots[gles ? 1 : 0];
  if (!slot.tried) {
    // Marked before the attempt, so later tests do not repeat a failed open but get null at once.
    slot.tried = true;
    Log::SetEchoToStderr(false);
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
      why = "DISPLAY is not set";
    } else {
      slot.window.Open(64, 64, "render tests", WindowOptions{.visible = false, .gles = gles});
    }
  }
  if (!slot.window.is_open()) {
    if (why.empty()) why = slot.window.error().empty() ? "no window" : slot.window.error();
    return nullptr;
  }
  // The desktop and ES windows can both be open, so the asked one is made current on every call,
  // not just the first.
  slot.window.MakeContextCurrent();
  return &slot.window;
}

std::unique_ptr<GlRenderer> MakeRenderer(DesktopWindow& window) {
  auto renderer = std::make_unique<GlRenderer>();
  // Works on the current context, so call this before another window's context is made current.
  if (!renderer->Initialize(&DesktopWindow::GetProcAddress, window.gles())) return nullptr;
  renderer->SetOffscreen(true);
  renderer->SetErrorChecks(true);
  return renderer;
}

Rgba Frame::At(const int x, const int y) const {
  // Widened before the product, so a large frame does not overflow int. In a frame 4 wide, (1, 2)
  // starts at byte (2 * 4 + 1) * 4 = 36. Nothing checks the range here; callers do.
  const size_t i = (static_cast<size_t>(y) * width + x) * 4;
  return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

Frame::Box Frame::InkBox(const Rgba& background, const int threshold, const int x0, const int y0,
                         const int x1, const int y1) const {
  // Starts inside out, so the first differing pixel sets all four edges and a search that finds
  // none stays empty: over x from 280 to 512 it starts as x0 = 512, x1 = 280.
  Box box{x1, y1, x0, y0};
  for (int y = std::max(y0, 0); y < std::min(y1, height); ++y) {
    for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
      const Rgba p = At(x, y);
      const int difference = std::max({std::abs(p.r - background.r), std::abs(p.g - background.g),
                                       std::abs(p.b - background.b)});
      if (difference <= threshold) continue;
      box.x0 = std::min(box.x0, x);
      box.y0 = std::min(box.y0, y);
      box.x1 = std::max(box.x1, x + 1);
      box.y1 = std::max(box.y1, y + 1);
    }
  }
  return box;
}

Frame RenderFrame(GlRenderer& renderer, const DrawList& list, const int width, const int height) {
  renderer.Render(list, width, height);
  return {width, height, renderer.ReadPixels()};
}

std::string SavePng(const Frame& frame, const std::string& name) {
  const std::string path = std::string(SUNTAN_RENDER_OUTPUT) + "/" + name;
  std::string error;
  EXPECT_TRUE(WritePng(path, frame.width, frame.height, frame.pixels, error)) << path << error;
  return path;
}

Rgba ToRgba(const Color& c) {
  // Clamped first, so light above 1 gives 255; 0.315 becomes 80.3 and rounds to 80.
  const auto byte = [](const float v) { return static_cast<int>(std::lround(Clamp01(v) * 255)); };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

::testing::AssertionResult ColorNear(const Frame& frame, const int x, const int y,
                                     const Color& expected, const int tolerance) {
  if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) {
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is off the frame";
  }
  const Rgba want = ToRgba(expected);
  const Rgba got = frame.At(x, y);
  // Alpha is not compared, and a difference equal to the tolerance passes.
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "pixel (" << x << ", " << y << ") is " << got.r << "," << got.g << "," << got.b
         << ", expected " << want.r << "," << want.g << "," << want.b << " within " << tolerance;
}

std::shared_ptr<const Font> ShippedFont() {
  // A failed load is kept as null too, and is reported only in the test that asked first.
  static const std::shared_ptr<const Font> font = [] {
    AssetStore store(std::string(SUNTAN_SOURCE_DIR) + "/content");
    std::string error;
    std::shared_ptr<const Font> loaded = store.Load<Font>("fonts/DejaVuSans-Bold.json", error);
    EXPECT_NE(loaded, nullptr) << error;
    return loaded;
  }();
  return font;
}

std::shared_ptr<Texture> Checker2x2() {
  auto texture = std::make_shared<Texture>(2, 2);
  texture->SetPixel(0, 0, {1, 0, 0});
  texture->SetPixel(1, 0, {0, 1, 0});
  texture->SetPixel(0, 1, {0, 0, 1});
  texture->SetPixel(1, 1, {1, 1, 0});
  texture->Apply();
  return texture;
}

}  // namespace suntan::testing
