// What a painted texture costs to keep on the GPU: a 1024 x 1024 texture after
// four changed rows against the whole texture, each through a real frame with
// the GPU waited for, the cases taken in turn in one run. A frame carries
// eight such textures so that the uploads stand out of the frame's own cost.
// Prints the ratio of the medians at the end. Needs a display.

#include <benchmark/benchmark.h>

#include "bench_main.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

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

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// The three frames in turn, a frame with no upload, one after four changed
// rows and one with whole textures, so that the machine's drift falls on all
// three alike; each upload is the frame's time less the frame without one
// just before it.
struct Interleaved {
  std::vector<double> none, rows, whole, rowsUpload, wholeUpload;
};
Interleaved samples;

double TimedFrame() {
  const auto start = std::chrono::steady_clock::now();
  bench->DrawFrame();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
      .count();
}

void BM_InterleavedUploads(benchmark::State& state) {
  for (auto _ : state) {
    const double none = TimedFrame();
    bench->ChangeFourRows();
    const double rows = TimedFrame();
    const double noneAgain = TimedFrame();
    bench->RequestWholeTextures();
    const double whole = TimedFrame();
    samples.none.push_back(none);
    samples.none.push_back(noneAgain);
    samples.rows.push_back(rows);
    samples.whole.push_back(whole);
    samples.rowsUpload.push_back(rows - none);
    samples.wholeUpload.push_back(whole - noneAgain);
  }
  state.counters["rows"] = bench->renderer.stats().textureRowsUploaded;
}

BENCHMARK(BM_InterleavedUploads)->UseRealTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

std::unique_ptr<Bench> opened;

bool Open() {
  Log::SetEchoToStderr(false);
  opened = std::make_unique<Bench>();
  if (!opened->Open()) return false;  // no display: nothing to measure
  bench = opened.get();
  return true;
}

void PrintAndClose() {
  const double none = Median(samples.none);
  const double rows = Median(samples.rows);
  const double whole = Median(samples.whole);
  const double rowsUpload = Median(samples.rowsUpload);
  const double wholeUpload = Median(samples.wholeUpload);
  if (rows > 0 && whole > 0) {
    std::printf(
        "\n%d textures of 1024 x 1024, median frame time of %zu interleaved rounds: four changed "
        "rows each %.1f us, whole textures %.1f us, no upload %.1f us\n",
        kTextures, samples.rows.size(), rows, whole, none);
    std::printf(
        "four rows / whole texture: %.4f per frame; %.4f of the upload alone (target 0.02)\n",
        rows / whole, wholeUpload > 0 ? rowsUpload / wholeUpload : 0.0);
    std::printf("whole-texture upload: %.0f us a texture\n", wholeUpload / kTextures);
  }
  bench = nullptr;
  opened.reset();
}

}  // namespace
}  // namespace suntan

SUNTAN_BENCHMARK_MAIN(.setUp = suntan::Open, .tearDown = suntan::PrintAndClose)
