/*
 * Builds the scene the paint tests spray in. Flat charts become a mesh, which is given to a body
 * with its own material, a collider and a paintable texture, while a stream hangs above it
 * pointing down. The same linear map between uv and surface is used to lay out the mesh and to
 * answer where a texel lies, so tests can compare painted texels with surface points.
 */
#include "paint_scene.h"

#include "platform/core/transform.h"

namespace suntan::paint_test {

// Edges count as inside, so a uv on a shared edge lies in both charts. Backward ranges work
// because both signs flip: with u from 1 to 0.5, u = 0.75 gives -0.25 / -0.5 = 0.5. The uv ranges
// must not be empty, as they are divisors.
bool Chart::Contains(const Vec2& uv) const {
  const float s = (uv.x - u0) / (u1 - u0);
  const float t = (uv.y - v0) / (v1 - v0);
  return s >= 0.0f && s <= 1.0f && t >= 0.0f && t <= 1.0f;
}

// Nothing is clamped, so a uv outside the chart gives a point beyond its rectangle.
Vec3 Chart::PointAt(const Vec2& uv) const {
  const float s = (uv.x - u0) / (u1 - u0);
  const float t = (uv.y - v0) / (v1 - v0);
  return {x0 + (x1 - x0) * s, height, z0 + (z1 - z0) * t};
}

Mesh ChartMesh(const std::vector<Chart>& charts, const int quadsPerSide) {
  Mesh mesh;
  for (const Chart& chart : charts) {
    const uint32_t first = static_cast<uint32_t>(mesh.positions.size());
    const int n = quadsPerSide;
    for (int j = 0; j <= n; ++j) {
      for (int i = 0; i <= n; ++i) {
        const float s = static_cast<float>(i) / n;
        const float t = static_cast<float>(j) / n;
        mesh.positions.push_back({chart.x0 + (chart.x1 - chart.x0) * s, chart.height,
                                  chart.z0 + (chart.z1 - chart.z0) * t});
        mesh.uvs.push_back(
            {chart.u0 + (chart.u1 - chart.u0) * s, chart.v0 + (chart.v1 - chart.v0) * t});
      }
    }
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < n; ++i) {
        // Vertices run row by row, n + 1 to a row, starting at the chart's own offset. With n = 4,
        // first = 0, j = 1 and i = 2, the corners a, b, c, d are 7, 8, 12, 13. Charts share no
        // vertices, so a seam can have different uvs on its two sides.
        const uint32_t a = first + j * (n + 1) + i;
        const uint32_t b = a + 1;
        const uint32_t c = a + (n + 1);
        const uint32_t d = c + 1;
        // Front faces are clockwise seen from the front: seen from above,
        // a -> c -> d runs clockwise when x grows right and z grows up.
        const bool up = chart.facingUp == ((chart.x1 > chart.x0) == (chart.z1 > chart.z0));
        // Running one axis backwards mirrors the grid and flips the winding; running both
        // backwards cancels out. A chart facing up with x from 0.5 to 0 and z rising takes the
        // second order, which still faces up.
        if (up) {
          mesh.indices.insert(mesh.indices.end(), {a, c, d, a, d, b});
        } else {
          mesh.indices.insert(mesh.indices.end(), {a, d, c, a, b, d});
        }
      }
    }
  }
  mesh.RecalculateNormals();
  return mesh;
}

PaintScene::PaintScene(const std::vector<Chart>& charts, const int textureSize,
                       const int quadsPerSide, const Color& skin)
    : mesh_(std::make_shared<Mesh>(ChartMesh(charts, quadsPerSide))) {
  runtime_.BuildScene([&] {
    GameObject& body = runtime_.CreateObject("Body");
    auto* renderer = body.AddComponent<MeshRenderer>();
    renderer->mesh = mesh_;
    auto material = std::make_shared<Material>();
    material->mainTexture = std::make_shared<Texture>(textureSize, textureSize, skin);
    renderer->SetSharedMaterial(material);
    body.AddComponent<MeshCollider>();
    paintable_ = body.AddComponent<PaintableTexture>();

    GameObject& nozzle = runtime_.CreateObject("Stream");
    nozzle.transform().SetLocalPosition({0, 0.5f, 0});
    nozzle.transform().SetLocalEulerAngles({180, 0, 0});  // up axis pointing down
    stream_ = nozzle.AddComponent<PaintStream>();
    stream_->radius = 0.05f;
    stream_->maxDistance = 5.0f;
  });
}

PaintMask& PaintScene::AddMask(const Vec3& position, const Vec2& size,
                               const std::function<bool(float, float)>& open) {
  auto picture = std::make_shared<Texture>(32, 32, Color::Clear());
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (open((x + 0.5f) / 32.0f, (y + 0.5f) / 32.0f)) picture->SetPixel(x, y, Color::White());
  PaintMask* mask = nullptr;
  runtime_.BuildScene([&] {
    GameObject& sheet = runtime_.CreateObject("Sheet");
    sheet.transform().SetLocalPosition(position);
    // Local XY onto the world's XZ: local +Y runs along world +Z.
    sheet.transform().SetLocalEulerAngles({90, 0, 0});
    mask = sheet.AddComponent<PaintMask>();
    mask->opening = picture;
    mask->size = size;
  });
  return *mask;
}

// Spraying happens in the frame, not in the move. Calls in a row with the stream enabled form one
// joined stroke, so separate spots need a frame with it disabled in between.
void PaintScene::SprayAt(const float x, const float z, const float height) {
  stream_->transform().SetLocalPosition({x, height, z});
  Frame();
}

}  // namespace suntan::paint_test
