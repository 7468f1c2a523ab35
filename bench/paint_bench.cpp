// What painting costs: one stamp of the cream's 2 cm brush on a 1024 x 1024
// body texture, a readable copy of that texture and a scan of 1025 x 1025
// texels for creamed (white) skin, the last two against a memcpy of the same
// bytes. Prints the ratios at the end, from the medians of several runs.

#include <benchmark/benchmark.h>

#include "bench_main.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"
#include "platform/paint/brush.h"
#include "platform/paint/paintable_texture.h"
#include "platform/paint/texel_scan.h"
#include "platform/physics/mesh_collider.h"
#include "platform/render/mesh_renderer.h"

namespace suntan {
namespace {

constexpr int kTextureSize = 1024;
constexpr int kScanSide = 1025;
const Color kSkin{0.86f, 0.67f, 0.55f, 1.0f};

// A body-sized surface: a sphere of 0.35 m radius has about the skin area of
// a grown-up, 1.5 square metres, over the whole 1024 x 1024 texture.
struct Body {
  Runtime runtime;
  std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>(Mesh::Sphere(0.35f, 96, 64));
  PaintableTexture* paintable = nullptr;

  Body() {
    runtime.BuildScene([&] {
      GameObject& body = runtime.CreateObject("Body");
      auto* renderer = body.AddComponent<MeshRenderer>();
      renderer->mesh = mesh;
      auto material = std::make_shared<Material>();
      material->mainTexture = std::make_shared<Texture>(kTextureSize, kTextureSize, kSkin);
      renderer->SetSharedMaterial(material);
      body.AddComponent<MeshCollider>();
      paintable = body.AddComponent<PaintableTexture>();
    });
  }
};

Body& TheBody() {
  static Body body;
  return body;
}

void BM_BrushStamp2cm(benchmark::State& state) {
  Body& body = TheBody();
  BrushStroke stroke;
  stroke.brush = Brush{0.02f, Color::White(), 0.3f};
  int i = 0;
  for (auto _ : state) {
    // Round the sphere's side, so each stamp lands on fresh skin.
    const float angle = 0.05f * static_cast<float>(i++ % 120);
    const Vec3 normal(std::cos(angle), 0.2f, std::sin(angle));
    stroke.from = stroke.to = glm::normalize(normal) * 0.35f;
    stroke.fromOrigin = stroke.toOrigin = stroke.to * 2.0f;
    stroke.brush.color = (i / 120) % 2 ? kSkin : Color::White();
    benchmark::DoNotOptimize(body.paintable->Paint(stroke));
  }
}

// As the game reads: a copy taken, read and let go, again and again.
void BM_ReadableCopy1024(benchmark::State& state) {
  Body& body = TheBody();
  for (auto _ : state) {
    std::shared_ptr<Texture> copy = body.paintable->ReadableCopy();
    benchmark::DoNotOptimize(copy->data());
  }
}

void BM_Memcpy1024(benchmark::State& state) {
  const Texture& source = *TheBody().paintable->texture();
  // Into a buffer that is already there and touched: the floor of a copy.
  std::vector<uint8_t> bytes(source.byte_size(), 1);
  for (auto _ : state) {
    std::memcpy(bytes.data(), source.data(), source.byte_size());
    benchmark::DoNotOptimize(bytes.data());
    benchmark::ClobberMemory();
  }
}

// The record of creamed skin: every texel of 0..1024 on both axes, red,
// green and blue each at least 0.9 (230 of 255), read from a readable copy;
// beyond the last column and row the texture's edge repeats.
void BM_WhiteScan1025(benchmark::State& state) {
  Body& body = TheBody();
  const std::shared_ptr<Texture> copy = body.paintable->ReadableCopy();
  for (int y = 300; y < 700; ++y)  // a creamed band
    std::memset(copy->mutable_row(y) + 300 * 4, 255, 400 * 4);
  std::vector<uint8_t> seen(static_cast<size_t>(kScanSide) * kScanSide, 0);
  for (auto _ : state) {
    for (int y = 0; y < kScanSide; ++y) {
      const uint8_t* row =
          copy->data() + static_cast<size_t>(std::min(y, copy->height() - 1)) * copy->width() * 4;
      uint8_t* cells = seen.data() + static_cast<size_t>(y) * kScanSide;
      const int inside = std::min(kScanSide, copy->width());
      MarkTexelsAtLeast(row, inside, 230, cells);
      for (int x = inside; x < kScanSide; ++x) cells[x] |= cells[inside - 1];
    }
    benchmark::DoNotOptimize(seen.data());
  }
}

BENCHMARK(BM_BrushStamp2cm)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_ReadableCopy1024)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_Memcpy1024)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_WhiteScan1025)->Unit(benchmark::kMicrosecond)->Repetitions(5);

bool QuietLog() {
  Log::SetEchoToStderr(false);
  return true;
}

void PrintSummary(const MedianReporter& reporter) {
  const auto get = [&](const char* name) { return reporter.median(name); };
  const double memcpy = get("BM_Memcpy1024");
  if (memcpy <= 0) return;
  std::printf(
      "paint: one 2 cm stamp %.1f us; readable copy %.2fx a memcpy into an existing buffer "
      "(target "
      "1.5x); white scan of 1025 x 1025 %.2fx (target 3x)\n",
      get("BM_BrushStamp2cm"), get("BM_ReadableCopy1024") / memcpy,
      get("BM_WhiteScan1025") / memcpy);
}

}  // namespace
}  // namespace suntan

SUNTAN_BENCHMARK_MAIN(.setUp = suntan::QuietLog, .summary = suntan::PrintSummary)
