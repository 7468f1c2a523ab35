// What a painted texture costs to keep on the GPU: a 1024 x 1024 texture after
// four changed rows against the whole texture, each through a real frame with
// the GPU waited for. A frame carries eight such textures so that the uploads
// stand out of the frame's own cost. Prints the ratio at the end, from the
// medians of several runs. Needs a display.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "median_reporter.h"
#include "platform/core/log.h"
#include "platform/drivers/desktop/desktop_window.h"
#include "platform/gl/gl_renderer.h"

namespace suntan {
namespace {

constexpr int kTextureSize = 1024;
constexpr int kFrameSize = 64;  // small, so the frame itself costs little
constexpr int kTextures = 8;

struct Bench {
  DesktopWindow window;
  GlRenderer renderer;
  Mesh quad = Mesh::Quad(2, 2);
  std::vector<std::shared_ptr<Texture>> textures;
  DrawList list;
  int nextRow = 0;

  bool Open() {
    if (!window.Open(kFrameSize, kFrameSize, "gl bench", WindowOptions{.visible = false})) {
      std::fprintf(stderr, "gl_bench: no GL context (%s)\n", window.error().c_str());
      return false;
    }
    if (!renderer.Initialize(&DesktopWindow::GetProcAddress, false)) return false;
    renderer.SetOffscreen(true);
    list.camera.position = {0, 0, -5};
    list.camera.orthographic = true;
    list.camera.orthographicSize = 1;
    for (int i = 0; i < kTextures; ++i) {
      textures.push_back(std::make_shared<Texture>(kTextureSize, kTextureSize));
      MeshDraw draw;
      draw.mesh = &quad;
      draw.world = TRS(Vec3(0), Identity(), Vec3(1.0f / (i + 1)));
      draw.material.unlit = true;
      draw.material.mainTexture = textures.back();
      draw.castShadows = false;
      list.meshes.push_back(draw);
    }
    DrawFrame();  // the first upload
    return true;
  }

  void DrawFrame() {
    renderer.Render(list, kFrameSize, kFrameSize);
    renderer.Finish();
  }

  void ChangeFourRows() {
    for (const auto& texture : textures) {
      for (int i = 0; i < 4; ++i) {
        std::memset(texture->mutable_row(nextRow), (nextRow * 7) & 0xFF, kTextureSize * 4);
        nextRow = (nextRow + 37) % kTextureSize;
      }
      texture->Apply();
    }
  }

  void RequestWholeTextures() {
    for (const auto& texture : textures) texture->RequestFullUpload();
  }
};

Bench* bench = nullptr;

void BM_FrameWithoutUpload(benchmark::State& state) {
  for (auto _ : state) bench->DrawFrame();
}

void BM_FrameAfterFourChangedRows(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    bench->ChangeFourRows();
    state.ResumeTiming();
    bench->DrawFrame();
  }
  state.counters["rows"] = bench->renderer.stats().textureRowsUploaded;
}

void BM_FrameWithWholeTexture(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    bench->RequestWholeTextures();
    state.ResumeTiming();
    bench->DrawFrame();
  }
  state.counters["rows"] = bench->renderer.stats().textureRowsUploaded;
}

BENCHMARK(BM_FrameWithoutUpload)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_FrameAfterFourChangedRows)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5);
BENCHMARK(BM_FrameWithWholeTexture)->UseRealTime()->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace
}  // namespace suntan

int main(int argc, char** argv) {
  using namespace suntan;
  benchmark::Initialize(&argc, argv);
  Log::SetEchoToStderr(false);
  Bench state;
  if (!state.Open()) return 0;  // no display: nothing to measure
  bench = &state;
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto time = [&](const char* name) { return reporter.median(name); };
  const double none = time("BM_FrameWithoutUpload");
  const double rows = time("BM_FrameAfterFourChangedRows");
  const double whole = time("BM_FrameWithWholeTexture");
  if (rows > 0 && whole > 0) {
    std::printf(
        "\n%d textures of 1024 x 1024, median frame time: four changed rows each %.1f us,"
        " whole textures %.1f us, no upload %.1f us\n",
        kTextures, rows, whole, none);
    std::printf(
        "four rows / whole texture: %.4f per frame; %.4f of the upload alone"
        " (0 or less: lost in the frame's own noise)\n",
        rows / whole, whole > none ? (rows - none) / (whole - none) : 0.0);
    std::printf("whole-texture upload: %.0f us a texture\n", (whole - none) / kTextures);
  }
  bench = nullptr;
  benchmark::Shutdown();
  return 0;
}
