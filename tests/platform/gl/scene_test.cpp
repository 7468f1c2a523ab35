// One small scene with every kind of draw, rendered offscreen, written as a
// PNG under the build folder and checked at known pixels.
//
// The camera is orthographic, 10 units from the centre to the top, on a
// 512 x 640 frame: 32 pixels a unit, world (0, 0) at pixel (256, 320).

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "render_support.h"

namespace suntan::testing {
namespace {

constexpr int kWidth = 512;
constexpr int kHeight = 640;
constexpr Color kClear{0.1f, 0.1f, 0.15f, 1.0f};
constexpr float kAmbient = 0.3f;
constexpr float kSun = 0.7f;
constexpr Color kWarm{1.0f, 0.8f, 0.6f, 1.0f};
constexpr Color kOrange{1.0f, 0.5f, 0.0f, 1.0f};

int Px(const float worldX) {
  return static_cast<int>((worldX + 8.0f) * 32.0f);
}
int Py(const float worldY) {
  return static_cast<int>((worldY + 10.0f) * 32.0f);
}

Mat4 At(const Vec3& position) {
  return TRS(position, Identity(), Vec3(1.0f));
}

// Faces towards the camera (-Z) are lit by the sun at this strength.
float FrontLight() {
  const Vec3 towardsSun = -glm::normalize(Vec3(0.5f, 0.0f, 1.0f));
  return kAmbient + kSun * glm::dot(Vec3(0, 0, -1), towardsSun);
}

struct TestScene {
  Mesh quad4 = Mesh::Quad(4, 4);
  Mesh stretchable = Mesh::Quad(4, 4);
  Mesh tall = Mesh::Quad(2, 4);
  Mesh wall = Mesh::Quad(8, 7);
  Mesh box = Mesh::Box(Vec3(1.5f));
  std::shared_ptr<Texture> checker = Checker2x2();
  DrawList list;

  explicit TestScene(const float stretchWeight) {
    // The right edge moves 1.5 units further right at full weight.
    BlendShape stretch;
    stretch.name = "Stretch";
    stretch.deltaPositions.assign(4, Vec3(0));
    stretch.deltaPositions[2] = stretch.deltaPositions[3] = Vec3(1.5f, 0, 0);
    stretchable.blendShapes.push_back(stretch);

    list.camera.position = {0, 0, -10};
    list.camera.orthographic = true;
    list.camera.orthographicSize = 10;
    list.camera.nearClip = 0.1f;
    list.camera.farClip = 100;
    list.camera.clearColor = kClear;
    list.sun.direction = {0.5f, 0.0f, 1.0f};
    list.sun.intensity = kSun;
    list.ambient = Color(kAmbient, kAmbient, kAmbient);

    AddUnlit(quad4, At({-4, 5, 0}), Color::White(), checker);
    MeshDraw& stretched = Add(stretchable, At({4, 5, 0}), kWarm, false, false);
    stretched.instanceKey = 7;
    stretched.blendShapeWeights = {stretchWeight};

    // See-through quads, listed nearest first: they must still blend far to near.
    AddUnlit(tall, At({0, 5, 2}), Color(0, 0, 1));
    AddUnlit(quad4, TRS({0, 5, 0}, Identity(), Vec3(0.5f)), Color(0, 1, 0, 0.5f)).material.blend =
        BlendMode::Transparent;
    AddUnlit(quad4, TRS({0, 5, 1}, Identity(), Vec3(0.5f)), Color(1, 0, 0, 0.5f)).material.blend =
        BlendMode::Transparent;

    // Two walls behind two boxes; the sun throws each box's shadow 2 units
    // to the right onto its wall. Only the left wall takes shadows.
    Add(wall, At({-4, -3.5f, 4}), Color::White(), false, true);
    Add(wall, At({4, -3.5f, 4}), Color::White(), false, false);
    Add(box, At({-5.5f, -3.5f, 0}), Color(0.2f, 0.4f, 0.9f), true, true);
    Add(box, At({2.5f, -3.5f, 0}), Color(0.2f, 0.4f, 0.9f), true, true);

    UiImage bar;
    bar.rect = {16, 16, 192, 48};
    bar.color = kOrange;
    bar.fillAmount = 0.5f;
    list.ui.emplace_back(std::move(bar));

    UiImage column;
    column.rect = {224, 16, 48, 48};
    column.texture = checker;
    column.uv = {0.5f, 0.0f, 0.5f, 1.0f};
    list.ui.emplace_back(std::move(column));

    UiText label;
    label.text = "Tan 3/3";
    label.font = ShippedFont();
    label.pixelSize = 32;
    label.rect = {288, 8, 208, 64};
    label.align = TextAlign::Center;
    label.verticalAlign = TextVerticalAlign::Middle;
    list.ui.emplace_back(std::move(label));
  }

  MeshDraw& Add(const Mesh& mesh, const Mat4& world, const Color& color, const bool casts,
                const bool receives) {
    MeshDraw draw;
    draw.mesh = &mesh;
    draw.world = world;
    draw.material.color = color;
    draw.castShadows = casts;
    draw.receiveShadows = receives;
    list.meshes.push_back(draw);
    return list.meshes.back();
  }

  MeshDraw& AddUnlit(const Mesh& mesh, const Mat4& world, const Color& color,
                     std::shared_ptr<Texture> texture = nullptr) {
    MeshDraw& draw = Add(mesh, world, color, false, false);
    draw.material.unlit = true;
    draw.material.mainTexture = std::move(texture);
    return draw;
  }
};

class RenderScene : public ::testing::Test {
 protected:
  Frame Draw(const float stretchWeight, const std::string& png) {
    const TestScene scene(stretchWeight);
    Frame frame = RenderFrame(*renderer_, scene.list, kWidth, kHeight);
    EXPECT_EQ(renderer_->stats().glError, 0u);
    SavePng(frame, png);
    return frame;
  }

  void Open(const bool gles) {
    std::string why;
    DesktopWindow* window = SharedWindow(gles, why);
    if (window == nullptr) GTEST_SKIP() << "No GL context (" << why << ")";
    renderer_ = MakeRenderer(*window);
    ASSERT_NE(renderer_, nullptr);
  }

  void SetUp() override { Open(false); }

  std::unique_ptr<GlRenderer> renderer_;
  std::string why_;
};

TEST_F(RenderScene, TexturedQuadShowsItsTexelsTheRightWayUp) {
  const Frame frame = Draw(0, "scene-stretch-0.png");
  // Texel row 0 is at the bottom, column 0 at the left.
  EXPECT_TRUE(ColorNear(frame, Px(-5), Py(4), {1, 0, 0}));
  EXPECT_TRUE(ColorNear(frame, Px(-3), Py(4), {0, 1, 0}));
  EXPECT_TRUE(ColorNear(frame, Px(-5), Py(6), {0, 0, 1}));
  EXPECT_TRUE(ColorNear(frame, Px(-3), Py(6), {1, 1, 0}));
  EXPECT_TRUE(ColorNear(frame, Px(-6.5f), Py(5), kClear));
}

TEST_F(RenderScene, SunLightsFacesWithLambertPlusAmbient) {
  const Frame frame = Draw(0, "scene-stretch-0.png");
  EXPECT_TRUE(ColorNear(frame, Px(4), Py(5), kWarm * FrontLight()));
  // The camera sees only the box's front, which the sun reaches like the quad.
  EXPECT_TRUE(ColorNear(frame, Px(-5.5f), Py(-3.5f), Color(0.2f, 0.4f, 0.9f) * FrontLight()));
}

TEST_F(RenderScene, BlendShapeWeightWidensTheSilhouette) {
  const Frame rest = Draw(0, "scene-stretch-0.png");
  const Frame stretched = Draw(100, "scene-stretch-100.png");
  const int x = Px(6.75f), y = Py(5);
  EXPECT_TRUE(ColorNear(rest, x, y, kClear));
  EXPECT_TRUE(ColorNear(stretched, x, y, kWarm * FrontLight()));
  // The left edge stays where it was.
  EXPECT_TRUE(ColorNear(stretched, Px(1.75f), y, kClear));
  EXPECT_TRUE(ColorNear(stretched, Px(2.25f), y, kWarm * FrontLight()));
}

TEST_F(RenderScene, ShadowFallsOnTheReceiverOnly) {
  const Frame frame = Draw(0, "scene-stretch-0.png");
  const Color lit = Color::White() * FrontLight();
  const Color inShadow = Color::White() * kAmbient;
  EXPECT_TRUE(ColorNear(frame, Px(-3.5f), Py(-3.5f), inShadow, 8));
  EXPECT_TRUE(ColorNear(frame, Px(-1.0f), Py(-3.5f), lit));
  EXPECT_TRUE(ColorNear(frame, Px(-3.5f), Py(-1.0f), lit));
  // The right box's shadow would land here, but this wall does not receive.
  EXPECT_TRUE(ColorNear(frame, Px(4.5f), Py(-3.5f), lit));
  EXPECT_EQ(renderer_->stats().shadowCasters, 2);
}

// The shadowed build of the shader costs a software rasteriser its lookup in
// every pixel: only receivers that a caster's shadow can reach get it.
TEST_F(RenderScene, OnlyReceiversWithinTheShadowMapLookTheSunUp) {
  TestScene scene(0);
  // A receiver far to the side of both boxes, where no shadow can fall.
  scene.Add(scene.wall, At({-60.0f, -3.5f, 4}), Color::White(), false, true);
  RenderFrame(*renderer_, scene.list, kWidth, kHeight);
  const GlRenderStats& stats = renderer_->stats();
  EXPECT_EQ(stats.shadings[0], 4);  // the unlit quads
  EXPECT_EQ(stats.shadings[1], 3);  // the stretched quad, the right wall, the far receiver
  EXPECT_EQ(stats.shadings[2], 3);  // the left wall and the boxes
}

TEST_F(RenderScene, TheShadowMapIsKeptWhileNoCasterMovesAndDrawnAgainWhenOneDoes) {
  TestScene scene(0);
  RenderFrame(*renderer_, scene.list, kWidth, kHeight);
  EXPECT_TRUE(renderer_->stats().shadowMapDrawn);
  const Color inShadow = Color::White() * kAmbient;
  const Color lit = Color::White() * FrontLight();
  const Frame kept = RenderFrame(*renderer_, scene.list, kWidth, kHeight);
  EXPECT_FALSE(renderer_->stats().shadowMapDrawn);
  EXPECT_TRUE(ColorNear(kept, Px(-3.5f), Py(-3.5f), inShadow, 8));

  // The left box goes up two units: its shadow follows it.
  for (MeshDraw& draw : scene.list.meshes)
    if (draw.castShadows) {
      draw.world = At({-5.5f, -1.5f, 0});
      break;
    }
  const Frame moved = RenderFrame(*renderer_, scene.list, kWidth, kHeight);
  EXPECT_TRUE(renderer_->stats().shadowMapDrawn);
  EXPECT_TRUE(ColorNear(moved, Px(-3.5f), Py(-3.5f), lit));
  EXPECT_TRUE(ColorNear(moved, Px(-3.5f), Py(-1.5f), inShadow, 8));
  EXPECT_EQ(renderer_->stats().glError, 0u);
}

// While a caster moves, the still ones stay in a map of their own and only
// the mover is drawn, over a copy of it; after standing still a while it
// joins the still map, and the map is kept again.
TEST_F(RenderScene, AMovingCasterIsDrawnOverTheStillOnesUntilItSettles) {
  TestScene scene(0);
  MeshDraw* left = nullptr;
  for (MeshDraw& draw : scene.list.meshes) {
    if (draw.mesh == &scene.wall) draw.receiveShadows = true;
    if (draw.castShadows && left == nullptr) left = &draw;
  }
  scene.list.ui.clear();
  RenderFrame(*renderer_, scene.list, kWidth, kHeight);
  const Color inShadow = Color::White() * kAmbient;
  const Color lit = Color::White() * FrontLight();
  Frame frame;
  // Up two units, then back one: within the map's reach, which the first move
  // had to widen.
  for (const float y : {-1.5f, -2.5f}) {
    left->world = At({-5.5f, y, 0});
    frame = RenderFrame(*renderer_, scene.list, kWidth, kHeight);
    const GlRenderStats& stats = renderer_->stats();
    EXPECT_TRUE(stats.shadowMapDrawn);
    EXPECT_EQ(stats.stillShadowMapDrawn, y == -1.5f) << "it leaves the still map once";
    EXPECT_EQ(stats.movingShadowCasters, 1);
    EXPECT_EQ(stats.groundDrawsFromPicture, y == -1.5f ? 0 : 3)
        << "the walls and the still box, once steady";
  }
  EXPECT_TRUE(ColorNear(frame, Px(-3.5f), Py(-4.25f), lit));
  EXPECT_TRUE(ColorNear(frame, Px(-3.5f), Py(-2.5f), inShadow, 8));
  EXPECT_TRUE(ColorNear(frame, Px(-3.5f), Py(-0.75f), lit));
  EXPECT_TRUE(ColorNear(frame, Px(4.5f), Py(-3.5f), inShadow, 8)) << "the still box's shadow";

  int stillDrawn = 0;
  for (int i = 0; i < 120; ++i) {
    renderer_->Render(scene.list, kWidth, kHeight);
    stillDrawn += renderer_->stats().stillShadowMapDrawn;
  }
  EXPECT_EQ(stillDrawn, 1) << "the settled box is drawn into the still map once";
  const Frame settled = RenderFrame(*renderer_, scene.list, kWidth, kHeight);
  EXPECT_FALSE(renderer_->stats().shadowMapDrawn);
  EXPECT_EQ(renderer_->stats().movingShadowCasters, 0);
  EXPECT_TRUE(ColorNear(settled, Px(-3.5f), Py(-4.25f), lit));
  EXPECT_TRUE(ColorNear(settled, Px(-3.5f), Py(-2.5f), inShadow, 8));
  EXPECT_TRUE(ColorNear(settled, Px(-3.5f), Py(-0.75f), lit));
  EXPECT_TRUE(ColorNear(settled, Px(4.5f), Py(-3.5f), inShadow, 8));
  EXPECT_EQ(renderer_->stats().glError, 0u);
}

// A frame drawn ahead of the first (while the game starts) builds what a
// first frame builds, and the frames after it draw as a fresh renderer's do:
// here the frame ahead had a caster elsewhere and the stretched quad
// stretched, which must not count as moves.
TEST_F(RenderScene, AFrameDrawnAheadLeavesTheNextToDrawAsAFirstFrame) {
  const TestScene scene(0);
  DrawList ahead = scene.list;
  ahead.meshes[1].blendShapeWeights = {100.0f};
  for (MeshDraw& draw : ahead.meshes)
    if (draw.castShadows) {
      draw.world = At({-5.5f, -1.5f, 0});
      break;
    }
  Open(false);
  std::unique_ptr<GlRenderer> fresh = std::move(renderer_);
  Open(false);
  renderer_->DrawAhead(ahead, kWidth, kHeight);
  EXPECT_GT(renderer_->stats().meshUploads, 0);
  for (int frame = 1; frame <= 3; ++frame) {
    const Frame expected = RenderFrame(*fresh, scene.list, kWidth, kHeight);
    const GlRenderStats want = fresh->stats();
    const Frame got = RenderFrame(*renderer_, scene.list, kWidth, kHeight);
    const GlRenderStats& stats = renderer_->stats();
    EXPECT_EQ(got.pixels, expected.pixels) << "frame " << frame;
    EXPECT_EQ(stats.shadowMapDrawn, want.shadowMapDrawn) << "frame " << frame;
    EXPECT_EQ(stats.movingShadowCasters, 0) << "frame " << frame;
    EXPECT_EQ(stats.groundPictureDrawn, want.groundPictureDrawn) << "frame " << frame;
    EXPECT_EQ(stats.groundDrawsFromPicture, want.groundDrawsFromPicture) << "frame " << frame;
    EXPECT_EQ(stats.meshUploads, 0) << "sent ahead";
    EXPECT_EQ(stats.glError, 0u) << "frame " << frame;
  }
  EXPECT_EQ(renderer_->stats().groundDrawsFromPicture, 5);
  EXPECT_EQ(renderer_->stats().glError, 0u);
}

// What the sun lights and stands still (the walls, the boxes and the
// stretched quad here; the sand, the lounger, the body between strokes in the
// game) is shaded once into a picture when the camera and the light stand
// still, and drawn from it after: the same pixels, one texel fetch each.
TEST_F(RenderScene, TheStillGroundIsDrawnFromItsPictureWhileTheCameraStandsStill) {
  TestScene scene(0);
  const Frame direct = RenderFrame(*renderer_, scene.list, kWidth, kHeight);
  EXPECT_EQ(renderer_->stats().groundDrawsFromPicture, 0);
  RenderFrame(*renderer_, scene.list, kWidth, kHeight);
  EXPECT_TRUE(renderer_->stats().groundPictureDrawn) << "the second frame alike";
  const Frame fromPicture = RenderFrame(*renderer_, scene.list, kWidth, kHeight);
  EXPECT_FALSE(renderer_->stats().groundPictureDrawn);
  EXPECT_EQ(renderer_->stats().groundDrawsFromPicture, 5);
  EXPECT_EQ(renderer_->stats().shadings[1] + renderer_->stats().shadings[2], 0)
      << "nothing looks the sun up";
  EXPECT_EQ(direct.pixels, fromPicture.pixels);

  // The stretched quad slides along (a stencil under the finger): it is drawn
  // as it is, over the picture of the rest, which is shaded again without it
  // only where it stood.
  MeshDraw& stretched = scene.list.meshes[1];
  Frame sliding;
  for (int i = 1; i <= 3; ++i) {
    stretched.world = At({4.0f + 0.25f * i, 5, 0});
    sliding = RenderFrame(*renderer_, scene.list, kWidth, kHeight);
    const GlRenderStats& stats = renderer_->stats();
    EXPECT_FALSE(stats.groundPictureDrawn) << "not the whole picture";
    if (i == 1) {
      EXPECT_GT(stats.groundPicturePixelsRedrawn, 0);
      EXPECT_LT(stats.groundPicturePixelsRedrawn, kWidth * kHeight / 8) << "the quad's box";
    } else {
      EXPECT_EQ(stats.groundPicturePixelsRedrawn, 0) << "it left the picture once";
    }
  }
  EXPECT_EQ(renderer_->stats().groundDrawsFromPicture, 4);
  EXPECT_EQ(renderer_->stats().shadings[1], 1) << "the quad alone";
  std::unique_ptr<GlRenderer> fresh = MakeRenderer(*SharedWindow(false, why_));
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(sliding.pixels == RenderFrame(*fresh, scene.list, kWidth, kHeight).pixels);
  fresh.reset();

  // Come to rest, it joins the picture again: its own box is drawn into it.
  int joined = 0;
  for (int i = 0; i < 40; ++i) {
    renderer_->Render(scene.list, kWidth, kHeight);
    joined += renderer_->stats().groundPicturePixelsRedrawn > 0;
    EXPECT_FALSE(renderer_->stats().groundPictureDrawn);
  }
  EXPECT_EQ(joined, 1);
  const Frame rested = RenderFrame(*renderer_, scene.list, kWidth, kHeight);
  EXPECT_EQ(renderer_->stats().groundDrawsFromPicture, 5);
  EXPECT_TRUE(rested.pixels == sliding.pixels);

  scene.list.camera.position.x += 0.5f;
  const Frame moved = RenderFrame(*renderer_, scene.list, kWidth, kHeight);
  EXPECT_EQ(renderer_->stats().groundDrawsFromPicture, 0) << "the camera moved";
  EXPECT_TRUE(ColorNear(moved, Px(-4.0f), Py(-3.5f), Color::White() * kAmbient, 8));
  EXPECT_EQ(renderer_->stats().glError, 0u);
}

// While the camera moves (and only then) the scene is drawn at half the size
// each way and stretched over the frame, the interface over it at the full
// size; the frame the camera stops is the full frame a renderer that never
// saw the move draws, and a cut to another shot is drawn at the full size
// from its first frame.
TEST_F(RenderScene, AMovingCameraDrawsTheSceneSmallUntilItStops) {
  TestScene scene(0);
  // The frame of a renderer that sees the camera where it is for the first time.
  const auto full = [&] {
    const std::unique_ptr<GlRenderer> fresh = MakeRenderer(*SharedWindow(false, why_));
    return fresh ? RenderFrame(*fresh, scene.list, kWidth, kHeight) : Frame{};
  };
  RenderFrame(*renderer_, scene.list, kWidth, kHeight);
  scene.list.camera.position.x += 0.25f;
  RenderFrame(*renderer_, scene.list, kWidth, kHeight);
  EXPECT_EQ(renderer_->stats().movingShots, 0) << "off unless asked for";

  renderer_->SetMovingShot(true);
  RenderFrame(*renderer_, scene.list, kWidth, kHeight);
  EXPECT_EQ(renderer_->stats().movingShots, 0) << "the camera stood still";
  for (int i = 1; i <= 3; ++i) {
    scene.list.camera.position.x += 0.25f;
    const Frame moving = RenderFrame(*renderer_, scene.list, kWidth, kHeight);
    EXPECT_EQ(renderer_->stats().movingShots, 1) << "move " << i;
    EXPECT_EQ(renderer_->stats().glError, 0u);
    const Frame sharp = full();
    int differ = 0, far = 0;
    for (size_t p = 0; p < moving.pixels.size(); ++p) {
      const int d = std::abs(moving.pixels[p] - sharp.pixels[p]);
      differ += d > 0;
      far += d > 96;
    }
    EXPECT_GT(differ, 0) << "drawn small";
    EXPECT_LT(far, static_cast<int>(moving.pixels.size()) / 50) << "but the same scene";
    // The interface is drawn at the full size over it: the bar's inside.
    for (const int x : {20, 60, 100}) EXPECT_EQ(moving.At(x, 40).r, sharp.At(x, 40).r);
  }
  const Frame stopped = RenderFrame(*renderer_, scene.list, kWidth, kHeight);
  EXPECT_EQ(renderer_->stats().movingShots, 0);
  EXPECT_TRUE(stopped.pixels == full().pixels) << "the frame it stops";

  scene.list.camera.position.x -= 3.0f;
  const Frame cut = RenderFrame(*renderer_, scene.list, kWidth, kHeight);
  EXPECT_EQ(renderer_->stats().movingShots, 0) << "a cut is no move";
  EXPECT_TRUE(cut.pixels == full().pixels);
  EXPECT_EQ(renderer_->stats().glError, 0u);
}

// Two floor tiles in the sun, seen from above at a slant, a box standing
// over each, and a sheet lying on the left tile (a stencil on the skin).
struct FloorScene {
  Mesh tile = Mesh::Quad(8, 8);
  Mesh box = Mesh::Box(Vec3(1.5f));
  Mesh sheet = Mesh::Quad(2, 2);
  DrawList list;

  FloorScene() {
    list.camera.position = {0, 12, -12};
    list.camera.rotation = LookRotation(Vec3(0, -1, 1));
    list.camera.clearColor = kClear;
    list.sun.direction = {0.3f, -1.0f, 0.2f};
    list.sun.intensity = kSun;
    list.ambient = Color(kAmbient, kAmbient, kAmbient);
    const Quat flat = AngleAxis(90.0f, Vec3(1, 0, 0));
    for (const float x : {-5.0f, 5.0f}) {
      MeshDraw draw;
      draw.mesh = &tile;
      draw.world = TRS({x, 0, 0}, flat, Vec3(1.0f));
      draw.castShadows = false;
      draw.receiveShadows = true;
      list.meshes.push_back(draw);
    }
    for (const float x : {-5.0f, 5.0f}) {
      MeshDraw draw;
      draw.mesh = &box;
      draw.world = At({x, 2.0f, 0});
      draw.material.color = Color(0.2f, 0.4f, 0.9f);
      draw.castShadows = draw.receiveShadows = true;
      draw.instanceKey = x < 0 ? 1 : 2;
      list.meshes.push_back(draw);
    }
    MeshDraw draw;
    draw.mesh = &sheet;
    draw.world = TRS({-6.0f, 0.01f, -2.0f}, flat, Vec3(1.0f));
    draw.material.color = kOrange;
    draw.castShadows = false;
    draw.instanceKey = 3;
    list.meshes.push_back(draw);
  }
};

// A caster that moves while the camera stands still is drawn small too when
// it covers a tenth of the screen or more (the sunbather sitting up), not
// when it is small (the ball turning); the frame it stops moving is drawn at
// the full size, the same pixels as a renderer that drew every frame sharp.
TEST_F(RenderScene, ALargeMovingCasterDrawsTheSceneSmallUntilItStops) {
  FloorScene scene;
  DrawList& list = scene.list;
  MeshDraw& mover = list.meshes[2];
  const std::unique_ptr<GlRenderer> sharp = MakeRenderer(*SharedWindow(false, why_));
  ASSERT_TRUE(sharp);
  renderer_->SetMovingShot(true);
  const auto both = [&] {
    const Frame shot = RenderFrame(*renderer_, list, kWidth, kHeight);
    const Frame full = RenderFrame(*sharp, list, kWidth, kHeight);
    return std::pair{shot, full};
  };
  for (int i = 0; i < 3; ++i) both();
  for (const float k : {0.2f, 0.4f}) {
    mover.world = At(Vec3(-5.0f, 2.0f, 0.0f) + k * Vec3(2.0f, 0.0f, -3.0f));
    const auto [shot, full] = both();
    EXPECT_EQ(renderer_->stats().movingShots, 0) << "a small box, " << k;
    EXPECT_TRUE(shot.pixels == full.pixels);
  }
  for (const float k : {0.2f, 0.4f, 0.6f}) {
    mover.world =
        TRS(Vec3(-5.0f, 2.0f, 0.0f) + k * Vec3(2.0f, 0.0f, -3.0f), Quat(1, 0, 0, 0), Vec3(3.0f));
    const auto [shot, full] = both();
    EXPECT_EQ(renderer_->stats().movingShots, 1) << "a large box, " << k;
    EXPECT_FALSE(shot.pixels == full.pixels) << "drawn small";
  }
  for (int i = 0; i < 2; ++i) {
    const auto [shot, full] = both();
    EXPECT_EQ(renderer_->stats().movingShots, 0) << "it stopped";
    EXPECT_TRUE(shot.pixels == full.pixels) << "frame " << i << " after it stopped";
  }
  EXPECT_EQ(renderer_->stats().glError, 0u);
}

// While the left box moves, the rest is drawn from its picture and shaded
// again only where the box's shadow can fall: the frame matches the one drawn
// after it settles, when the picture itself holds its shadow.
TEST_F(RenderScene, AMovingShadowIsShadedAgainOnlyWhereItCanFallOnTheGround) {
  FloorScene scene;
  DrawList& list = scene.list;
  MeshDraw& mover = list.meshes[2];

  for (int i = 0; i < 3; ++i) RenderFrame(*renderer_, list, kWidth, kHeight);
  const Frame before = RenderFrame(*renderer_, list, kWidth, kHeight);
  EXPECT_EQ(renderer_->stats().groundDrawsFromPicture, 5);
  EXPECT_EQ(renderer_->stats().groundPixelsReshaded, 0) << "nothing moves";

  Frame moving;
  // Across the sun, so that its depth in the map stays; out first, then back
  // within the reach the first move gave the map.
  for (const float k : {0.6f, 0.3f, 0.45f}) {
    mover.world = At(Vec3(-5.0f, 2.0f, 0.0f) + k * Vec3(2.0f, 0.0f, -3.0f));
    moving = RenderFrame(*renderer_, list, kWidth, kHeight);
  }
  const GlRenderStats& stats = renderer_->stats();
  EXPECT_EQ(stats.movingShadowCasters, 1);
  EXPECT_EQ(stats.groundDrawsFromPicture, 4) << "all but the moving box";
  EXPECT_GT(stats.groundPixelsReshaded, 0);
  EXPECT_LT(stats.groundPixelsReshaded, kWidth * kHeight / 8) << "the left box's shadow alone";
  EXPECT_FALSE(moving.pixels == before.pixels) << "the shadow moved";

  for (int i = 0; i < 120; ++i) renderer_->Render(list, kWidth, kHeight);
  const Frame settled = RenderFrame(*renderer_, list, kWidth, kHeight);
  EXPECT_EQ(renderer_->stats().movingShadowCasters, 0);
  EXPECT_EQ(renderer_->stats().groundDrawsFromPicture, 5);
  SavePng(moving, "scene-moving-shadow.png");
  EXPECT_TRUE(moving.pixels == settled.pixels) << "a shadow cut off at a box's edge";
  EXPECT_EQ(renderer_->stats().glError, 0u);
}

// A caster moving along the sun (the sunbather sitting up) changes its depth
// in the map: it stays within the map's fit, which has room in depth, so the
// still casters are not drawn again while it moves.
TEST_F(RenderScene, ACasterMovingAlongTheSunKeepsTheStillMap) {
  FloorScene scene;
  RenderFrame(*renderer_, scene.list, kWidth, kHeight);
  MeshDraw& mover = scene.list.meshes[2];
  const Vec3 travel = glm::normalize(scene.list.sun.direction);
  int stillDrawn = 0;
  for (int i = 1; i <= 4; ++i) {
    mover.world = At(Vec3(-5.0f, 2.0f, 0.0f) - travel * (0.06f * i));
    renderer_->Render(scene.list, kWidth, kHeight);
    stillDrawn += renderer_->stats().stillShadowMapDrawn;
    EXPECT_EQ(renderer_->stats().movingShadowCasters, 1);
  }
  EXPECT_EQ(stillDrawn, 1) << "once, as the box leaves it";
  EXPECT_EQ(renderer_->stats().glError, 0u);
}

// The sheet slides off the tile: the tile where it lay is drawn into the
// picture again, and that part alone; the frame matches a fresh renderer's.
TEST_F(RenderScene, ADrawThatLeavesThePictureRedrawsOnlyWhereItLay) {
  FloorScene scene;
  for (int i = 0; i < 3; ++i) RenderFrame(*renderer_, scene.list, kWidth, kHeight);
  MeshDraw& sheet = scene.list.meshes.back();
  const Quat flat = AngleAxis(90.0f, Vec3(1, 0, 0));
  Frame sliding;
  int redrawn = 0;
  for (int i = 1; i <= 4; ++i) {
    sheet.world = TRS({-6.0f + 2.5f * i, 0.01f, -2.0f}, flat, Vec3(1.0f));
    sliding = RenderFrame(*renderer_, scene.list, kWidth, kHeight);
    EXPECT_FALSE(renderer_->stats().groundPictureDrawn) << "not the whole picture";
    redrawn += renderer_->stats().groundPicturePixelsRedrawn;
  }
  EXPECT_GT(redrawn, 0);
  EXPECT_LT(redrawn, kWidth * kHeight / 8) << "where the sheet lay";
  EXPECT_EQ(renderer_->stats().groundDrawsFromPicture, 4) << "all but the sheet";
  std::unique_ptr<GlRenderer> fresh = MakeRenderer(*SharedWindow(false, why_));
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(sliding.pixels == RenderFrame(*fresh, scene.list, kWidth, kHeight).pixels)
      << "the sheet left behind in the picture";
  EXPECT_EQ(renderer_->stats().glError, 0u);
}

// What the picture was drawn with changes while the view stands: the
// frames are a fresh renderer's. With the last caster gone there is no
// shadow map (the picture was shaded with one); a new clear colour shows
// where nothing of the picture was drawn.
TEST_F(RenderScene, ThePictureFollowsTheShadowMapAndTheClearColour) {
  FloorScene scene;
  const auto same = [&](const char* what) {
    Frame frame;
    for (int i = 0; i < 3; ++i) frame = RenderFrame(*renderer_, scene.list, kWidth, kHeight);
    std::unique_ptr<GlRenderer> fresh = MakeRenderer(*SharedWindow(false, why_));
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(frame.pixels == RenderFrame(*fresh, scene.list, kWidth, kHeight).pixels) << what;
  };
  for (int i = 0; i < 3; ++i) RenderFrame(*renderer_, scene.list, kWidth, kHeight);
  scene.list.camera.clearColor = kOrange;
  same("the old clear colour left in the picture");
  std::erase_if(scene.list.meshes, [](const MeshDraw& d) { return d.castShadows; });
  same("the boxes' shadows left in the picture");
}

// The picture, its colour and depth put back in one pass, on OpenGL ES 3.0
// (WebGL 2's rules) as on the desktop: the frames drawn from it are a fresh
// renderer's, while the sheet slides off.
TEST_F(RenderScene, OpenGlEsDrawsFromThePictureAsTheDesktopDoes) {
  renderer_.reset();
  DesktopWindow* es = SharedWindow(true, why_);
  if (es == nullptr) GTEST_SKIP() << "No OpenGL ES 3.0 context (" << why_ << ")";
  renderer_ = MakeRenderer(*es);
  ASSERT_NE(renderer_, nullptr);
  FloorScene scene;
  for (int i = 0; i < 3; ++i) RenderFrame(*renderer_, scene.list, kWidth, kHeight);
  MeshDraw& sheet = scene.list.meshes.back();
  sheet.world = TRS({-1.0f, 0.01f, -2.0f}, AngleAxis(90.0f, Vec3(1, 0, 0)), Vec3(1.0f));
  RenderFrame(*renderer_, scene.list, kWidth, kHeight);
  const Frame frame = RenderFrame(*renderer_, scene.list, kWidth, kHeight);
  EXPECT_EQ(renderer_->stats().groundDrawsFromPicture, 4);
  EXPECT_EQ(renderer_->stats().glError, 0u);
  std::unique_ptr<GlRenderer> fresh = MakeRenderer(*es);
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(frame.pixels == RenderFrame(*fresh, scene.list, kWidth, kHeight).pixels);
}

TEST_F(RenderScene, TransparentSurfacesBlendFarToNear) {
  const Frame frame = Draw(0, "scene-stretch-0.png");
  // Red at half over blue, then green at half over that.
  EXPECT_TRUE(ColorNear(frame, Px(0), Py(5), {0.25f, 0.5f, 0.25f}));
  // Above the see-through quads only the opaque one shows.
  EXPECT_TRUE(ColorNear(frame, Px(0), Py(6.5f), {0, 0, 1}));
}

TEST_F(RenderScene, UiImageFillsFromTheLeftAndShowsItsUvRect) {
  const Frame frame = Draw(0, "scene-stretch-0.png");
  EXPECT_TRUE(ColorNear(frame, 20, 40, kOrange));
  EXPECT_TRUE(ColorNear(frame, 110, 40, kOrange));
  EXPECT_TRUE(ColorNear(frame, 116, 40, kClear));
  EXPECT_TRUE(ColorNear(frame, 200, 40, kClear));
  // The right half of the checker: green below, yellow above.
  EXPECT_TRUE(ColorNear(frame, 248, 22, {0, 1, 0}));
  EXPECT_TRUE(ColorNear(frame, 248, 58, {1, 1, 0}));
}

TEST_F(RenderScene, TextLabelIsDrawnCentredInItsRect) {
  const Frame frame = Draw(0, "scene-stretch-0.png");
  const Frame::Box ink = frame.InkBox(ToRgba(kClear), 40, 280, 0, kWidth, 96);
  ASSERT_FALSE(ink.empty());
  EXPECT_GE(ink.x0, 288);
  EXPECT_LE(ink.x1, 288 + 208);
  EXPECT_NEAR(ink.center_x(), 288 + 104, 3);
  EXPECT_NEAR(ink.center_y(), 8 + 32, 5);
  EXPECT_GT(ink.x1 - ink.x0, 100);  // seven glyphs, not one
  // The strokes are white at their core.
  bool white = false;
  for (int y = ink.y0; y < ink.y1 && !white; ++y)
    for (int x = ink.x0; x < ink.x1 && !white; ++x)
      white = ColorNear(frame, x, y, Color::White(), 4);
  EXPECT_TRUE(white);
}

TEST_F(RenderScene, OpenGlEsContextDrawsTheSameScene) {
  const Frame desktop = Draw(100, "scene-stretch-100.png");
  renderer_.reset();
  std::string why;
  DesktopWindow* es = SharedWindow(true, why);
  if (es == nullptr) GTEST_SKIP() << "No OpenGL ES 3.0 context (" << why << ")";
  renderer_ = MakeRenderer(*es);
  ASSERT_NE(renderer_, nullptr);
  const Frame mobile = Draw(100, "scene-stretch-100-es.png");
  int differing = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Rgba a = desktop.At(x, y), b = mobile.At(x, y);
      if (std::abs(a.r - b.r) > 8 || std::abs(a.g - b.g) > 8 || std::abs(a.b - b.b) > 8) {
        ++differing;
      }
    }
  }
  EXPECT_LT(differing, kWidth * kHeight / 500);
}

}  // namespace
}  // namespace suntan::testing
