// The upload traffic of the tan reveal: a readable copy of the painted
// 1024 x 1024 body texture is repainted row by row, 1025 rows (0 to 1024) from
// the top, four rows a frame, assigned to the material and uploaded after every
// row, and drawn through the real renderer. Prints the rows sent against one
// whole-texture upload, and the time of the reveal's frames. Needs a display.

#include <benchmark/benchmark.h>

#include "bench_main.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/core/log.h"
#include "platform/drivers/desktop/desktop_window.h"
#include "platform/gl/gl_renderer.h"

namespace suntan {
namespace {

constexpr int kTextureSize = 1024;
constexpr int kRevealSide = 1025;
constexpr int kRowsPerFrame = 4;
constexpr int kFrameSize = 64;

struct Reveal {
  DesktopWindow window;
  GlRenderer renderer;
  Mesh quad = Mesh::Quad(2, 2);
  DrawList list;

  bool Open() {
    if (!window.Open(kFrameSize, kFrameSize, "paint reveal bench",
                     WindowOptions{.visible = false})) {
      std::fprintf(stderr, "paint_reveal_bench: no GL context (%s)\n", window.error().c_str());
      return false;
    }
    if (!renderer.Initialize(&DesktopWindow::GetProcAddress, false)) return false;
    renderer.SetOffscreen(true);
    list.camera.position = {0, 0, -5};
    list.camera.orthographic = true;
    list.camera.orthographicSize = 1;
    MeshDraw draw;
    draw.mesh = &quad;
    draw.world = Mat4(1.0f);
    draw.material.unlit = true;
    draw.castShadows = false;
    list.meshes.push_back(draw);
    return true;
  }

  int DrawFrame() {
    renderer.Render(list, kFrameSize, kFrameSize);
    renderer.Finish();
    // Every row the GPU takes in: sent from memory or copied from another texture.
    return renderer.stats().textureRowsUploaded + renderer.stats().textureRowsCopiedOnGpu;
  }

  // Returns the rows sent for the whole reveal.
  long Run() {
    auto painted = std::make_shared<Texture>(kTextureSize, kTextureSize, Color(0.9f, 0.7f, 0.6f));
    list.meshes[0].material.mainTexture = painted;
    DrawFrame();  // the body as the game drew it before the reveal
    std::shared_ptr<Texture> reveal = painted->ReadableCopy();
    const uint8_t tan[4] = {184, 116, 74, 255};
    long rows = 0;
    for (int y = kRevealSide - 1; y >= 0; --y) {
      if (y < kTextureSize) {
        uint8_t* row = reveal->mutable_row(y);
        for (int x = 0; x < kTextureSize; ++x) std::memcpy(row + x * 4, tan, 4);
      }
      if (y % kRowsPerFrame == 0) rows += DrawFrame();
      list.meshes[0].material.mainTexture = reveal;
      reveal->Apply();
    }
    rows += DrawFrame();
    return rows;
  }
};

Reveal* reveal = nullptr;
long lastRows = 0;

void BM_RevealRowByRow(benchmark::State& state) {
  for (auto _ : state) lastRows = reveal->Run();
  state.counters["rows"] = static_cast<double>(lastRows);
}

BENCHMARK(BM_RevealRowByRow)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

std::unique_ptr<Reveal> opened;

bool Open() {
  Log::SetEchoToStderr(false);
  opened = std::make_unique<Reveal>();
  if (!opened->Open()) return false;  // no display: nothing to measure
  reveal = opened.get();
  return true;
}

void PrintAndClose() {
  std::printf(
      "paint: the row-by-row reveal sent %ld texture rows, %.3fx one whole-texture upload of %d "
      "rows (target 1.05x)\n",
      lastRows, static_cast<double>(lastRows) / kTextureSize, kTextureSize);
  reveal = nullptr;
  opened.reset();
}

}  // namespace
}  // namespace suntan

SUNTAN_BENCHMARK_MAIN(.setUp = suntan::Open, .tearDown = suntan::PrintAndClose)
