#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/type_registration.h"
#include "flow/event_manager.h"
#include "flow/level_controller.h"
#include "flow/stage_controller.h"
#include "hud/canvas_controller.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/drivers/headless/headless_driver.h"
#include "platform/paint/paintable_texture.h"
#include "platform/physics/mesh_collider.h"
#include "platform/render/material.h"
#include "platform/render/render_types.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/services/preference_store.h"
#include "platform/ui/ui_types.h"
#include "stencils/stencil_controller.h"
#include "suncream/uv_handler.h"
#include "support/game_runtime.h"

namespace suntan::game::testing {

inline const Color kSkin{0.8f, 0.6f, 0.5f, 1.0f};
inline const Color kCream = Color::White();
inline const Color kTan{0.4f, 0.25f, 0.1f, 1.0f};

// A colour as an 8-bit texel holds it.
inline Color Stored(const Color& color) {
  return Texture(1, 1, color).GetPixel(0, 0);
}

// A flat grid of columns x rows vertices, texture coordinates spread over the
// whole 0..1 square so that every vertex has a texel of its own.
inline std::shared_ptr<Mesh> GridMesh(const int columns, const int rows) {
  auto mesh = std::make_shared<Mesh>();
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < columns; ++i) {
      const float u = static_cast<float>(i) / static_cast<float>(columns - 1);
      const float v = static_cast<float>(j) / static_cast<float>(rows - 1);
      mesh->positions.push_back(Vec3(u, v, 0));
      mesh->uvs.push_back(Vec2(u, v));
    }
  }
  for (int j = 0; j + 1 < rows; ++j) {
    for (int i = 0; i + 1 < columns; ++i) {
      const uint32_t a = j * columns + i;
      const uint32_t b = a + 1;
      const uint32_t c = a + columns;
      const uint32_t d = c + 1;
      mesh->indices.insert(mesh->indices.end(), {a, c, b, b, c, d});
    }
  }
  mesh->RecalculateNormals();
  return mesh;
}

// What the cream code talks to: the event hub, the game state, the HUD, the
// stage controller and a character body with a paintable texture and a
// UVHandler, plus one laid stencil whose record is being creamed.
struct CreamShape {
  int textureSize = 64;
  int columns = 20;
  int rows = 15;
  float paintableUVCount = 200;
  int toleranceUVCoord = 0;
};

struct CreamWorld {
  explicit CreamWorld(const CreamShape& shape = CreamShape()) : driver(runtime), shape_(shape) {
    suntan::testing::SetUpGameRuntime(runtime, registry);
    runtime.BuildScene([this] { Build(); });
    driver.RunFrame();  // first-frame steps: the UVHandler's set-up
  }
  ~CreamWorld() { Log::SetEchoToStderr(true); }

  void Build() {
    events = runtime.CreateObject("EventManager").AddComponent<EventManager>();
    level = runtime.CreateObject("LevelController").AddComponent<LevelController>();
    canvas = runtime.CreateObject("Canvas").AddComponent<CanvasController>();
    GameObject& stageObject = runtime.CreateObject("StageController");
    stages = stageObject.AddComponent<StageController>();
    lightEffect = &runtime.CreateObject("LightEffect");
    stages->lightEffect = lightEffect;

    GameObject& body = runtime.CreateObject("Body");
    mesh = GridMesh(shape_.columns, shape_.rows);
    auto* renderer = body.AddComponent<SkinnedMeshRenderer>();
    renderer->mesh = mesh;
    auto material = std::make_shared<Material>();
    material->mainTexture =
        std::make_shared<Texture>(shape_.textureSize, shape_.textureSize, kSkin);
    renderer->SetSharedMaterial(material);
    body.AddComponent<MeshCollider>();
    paint = body.AddComponent<PaintableTexture>();
    uv = body.AddComponent<UVHandler>();
    uv->isSkinnedMesh = true;
    uv->toleranceUVCoord = shape_.toleranceUVCoord;
    uv->targetColor = kTan;

    GameObject& stencilObject = runtime.CreateObject("LaidStencil");
    stencil = stencilObject.AddComponent<StencilController>();
    stencil->currentStencil.paintableUVCount = shape_.paintableUVCount;
    uv->currentStencil = stencil;
  }

  int vertexCount() const { return static_cast<int>(mesh->uvs.size()); }
  Texture& working() { return *paint->texture(); }

  // The texel under vertex k, as the measurement reads it.
  void PaintVertex(const int k, const Color& color = kCream) {
    const Vec2 uvk = mesh->uvs[k];
    const Texture& t = working();
    const int x = std::min(static_cast<int>(std::floor(uvk.x * t.width())), t.width() - 1);
    const int y = std::min(static_cast<int>(std::floor(uvk.y * t.height())), t.height() - 1);
    working().SetPixel(x, y, color);
  }
  void PaintVertices(const int count, const Color& color = kCream) {
    for (int k = 0; k < count; ++k) PaintVertex(k, color);
  }

  // Enough frames for one whole pass over every vertex and its pause.
  void RunPass() { driver.Run(vertexCount() / 50 + 12); }

  float slider() const { return canvas->sliderValue; }
  float paintedCount() const { return stencil->currentStencil.paintedUVCount; }

  Runtime runtime;
  TypeRegistry registry;
  HeadlessDriver driver;
  std::vector<std::string> log;
  ScopedLogSink sink{[this](LogLevel, std::string_view line) { log.emplace_back(line); }};

  Ref<EventManager> events;
  Ref<LevelController> level;
  Ref<CanvasController> canvas;
  Ref<StageController> stages;
  Ref<GameObject> lightEffect;
  std::shared_ptr<Mesh> mesh;
  Ref<PaintableTexture> paint;
  Ref<UVHandler> uv;
  Ref<StencilController> stencil;

 private:
  CreamShape shape_;
};

}  // namespace suntan::game::testing
