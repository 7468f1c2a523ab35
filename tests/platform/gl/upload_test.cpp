// What reaches the GPU and when: texture rows, morphed vertices, and the
// release of what is gone.

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "render_support.h"

namespace suntan::testing {
namespace {

// Frames of 64 x 64 pixels are drawn from small hand-made lists, and the renderer's counters show
// what was sent to the GPU for each. A test keeps one renderer through several Draw() calls,
// because what a later frame does not send again is the point. Upload and creation counters cover
// the latest frame alone, while the live counts tell what the renderer still holds. Pixel checks
// go with the counters, so that a skipped upload cannot pass when the picture is wrong.
constexpr int kSize = 64;

// An orthographic camera that fits a 2 x 2 quad at the origin exactly into a
// kSize x kSize frame.
DrawList FullFrameList() {
  DrawList list;
  list.camera.position = {0, 0, -5};
  list.camera.orthographic = true;
  // This is half the view's height: 2 units fill 64 pixels, so one unit is 32 pixels and x = 0
  // falls on pixel 32.
  list.camera.orthographicSize = 1;
  list.camera.nearClip = 0.1f;
  list.camera.farClip = 10;
  list.camera.clearColor = Color::Black();
  return list;
}

// Keeps only a pointer to the mesh, which must outlive the draw, but shares ownership of the
// texture. Without light or shadows the texture's colours reach the frame unchanged; with a null
// texture the mesh comes out white.
MeshDraw UnlitDraw(const Mesh& mesh, std::shared_ptr<Texture> texture, const Mat4& world) {
  MeshDraw draw;
  draw.mesh = &mesh;
  draw.world = world;
  draw.material.unlit = true;
  draw.material.mainTexture = std::move(texture);
  draw.castShadows = draw.receiveShadows = false;
  return draw;
}

class RenderUploads : public ::testing::Test {
 protected:
  void SetUp() override {
    SUNTAN_REQUIRE_GL(window, false);
    renderer_ = MakeRenderer(*window);
    ASSERT_NE(renderer_, nullptr);
  }

  Frame Draw(const DrawList& list) {
    Frame frame = RenderFrame(*renderer_, list, kSize, kSize);
    EXPECT_EQ(renderer_->stats().glError, 0u);
    return frame;
  }

  // A reference to the live counters: the next Draw() changes what it shows.
  const GlRenderStats& stats() const { return renderer_->stats(); }

  std::unique_ptr<GlRenderer> renderer_;
  Mesh quad_ = Mesh::Quad(2, 2);
};

TEST_F(RenderUploads, ChangedRowsGoUpOncePerFrameAsRuns) {
  // One texel per pixel, so a texture row is a frame row.
  auto texture = std::make_shared<Texture>(kSize, kSize, Color::Black());
  DrawList list = FullFrameList();
  list.meshes.push_back(UnlitDraw(quad_, texture, Mat4(1.0f)));
  Draw(list);
  EXPECT_EQ(stats().texturesCreated, 1);
  EXPECT_EQ(stats().textureRowsUploaded, kSize);

  for (const int row : {10, 11, 40}) {
    for (int x = 0; x < kSize; ++x) texture->SetPixel(x, row, {1, 1, 1});
    texture->Apply();  // several applies before one frame
  }
  // An apply with no new writes must not drop the rows still waiting from the earlier ones.
  texture->Apply();
  Frame frame = Draw(list);
  EXPECT_EQ(stats().texturesCreated, 0);
  EXPECT_EQ(stats().textureRowsUploaded, 3);
  // Rows 10 and 11 are neighbours and go up as one run; row 40 makes the second.
  EXPECT_EQ(stats().textureRunsUploaded, 2);
  for (const int row : {10, 11, 40}) EXPECT_TRUE(ColorNear(frame, 32, row, Color::White()));
  EXPECT_TRUE(ColorNear(frame, 32, 20, Color::Black()));

  // The upload has cleared the list of changed rows, so an unchanged texture costs nothing.
  Draw(list);
  EXPECT_EQ(stats().textureRowsUploaded, 0);
}

TEST_F(RenderUploads, AReadableCopyDrawnInsteadOfItsSourceSendsOnlyWhatChanged) {
  auto source = std::make_shared<Texture>(kSize, kSize, Color::Black());
  for (int x = 0; x < kSize; ++x) source->SetPixel(x, 20, {0, 0, 1});
  source->Apply();
  DrawList list = FullFrameList();
  list.meshes.push_back(UnlitDraw(quad_, source, Mat4(1.0f)));
  Draw(list);

  // Row 30 changes in the source after its upload and before the copy: the
  // copy must send it along with its own row 5.
  for (int x = 0; x < kSize; ++x) source->SetPixel(x, 30, {0, 1, 0});
  source->Apply();
  std::shared_ptr<Texture> copy = source->ReadableCopy();
  for (int x = 0; x < kSize; ++x) copy->SetPixel(x, 5, {1, 0, 0});
  copy->Apply();
  // The source is no longer drawn, so its row 30 can only reach the screen through the copy.
  list.meshes[0].material.mainTexture = copy;
  const Frame frame = Draw(list);
  EXPECT_EQ(stats().texturesCreated, 1);
  // Rows 30 and 5. The copy is a new texture on the GPU, yet the other 62 rows are not sent from
  // memory.
  EXPECT_EQ(stats().textureRowsUploaded, 2);
  EXPECT_TRUE(ColorNear(frame, 32, 5, {1, 0, 0}));
  EXPECT_TRUE(ColorNear(frame, 32, 20, {0, 0, 1})) << "the rest comes from the source on the GPU";
  EXPECT_TRUE(ColorNear(frame, 32, 30, {0, 1, 0}));
  EXPECT_TRUE(ColorNear(frame, 32, 40, Color::Black()));

  // A copy whose source went up again since is sent whole.
  std::shared_ptr<Texture> stale = source->ReadableCopy();
  list.meshes[0].material.mainTexture = source;
  for (int x = 0; x < kSize; ++x) source->SetPixel(x, 50, {1, 1, 1});
  source->Apply();
  // Drawing the source sends its new rows, so its GPU texture no longer matches what the stale
  // copy was taken from.
  Draw(list);
  list.meshes[0].material.mainTexture = stale;
  const Frame whole = Draw(list);
  EXPECT_EQ(stats().textureRowsUploaded, kSize);
  // The copy predates the white row 50. Starting from the source's present GPU texture would show
  // white here.
  EXPECT_TRUE(ColorNear(whole, 32, 50, Color::Black()));
  EXPECT_TRUE(ColorNear(whole, 32, 20, {0, 0, 1}));
}

TEST_F(RenderUploads, WritesShowOnlyAfterApply) {
  auto texture = std::make_shared<Texture>(kSize, kSize, Color::Black());
  DrawList list = FullFrameList();
  list.meshes.push_back(UnlitDraw(quad_, texture, Mat4(1.0f)));
  Draw(list);
  for (int x = 0; x < kSize; ++x) texture->SetPixel(x, 5, {1, 0, 0});
  // Memory already holds the red row, but a frame drawn before Apply() must not pick it up.
  EXPECT_TRUE(ColorNear(Draw(list), 32, 5, Color::Black()));
  texture->Apply();
  EXPECT_TRUE(ColorNear(Draw(list), 32, 5, {1, 0, 0}));
}

TEST_F(RenderUploads, FullUploadRequestSendsEveryRow) {
  auto texture = std::make_shared<Texture>(kSize, kSize);
  DrawList list = FullFrameList();
  list.meshes.push_back(UnlitDraw(quad_, texture, Mat4(1.0f)));
  Draw(list);
  // No texel has changed since the first frame, so without this request the next one would send no
  // rows.
  texture->RequestFullUpload();
  Draw(list);
  EXPECT_EQ(stats().textureRowsUploaded, kSize);
  // All 64 rows adjoin, so they form a single run.
  EXPECT_EQ(stats().textureRunsUploaded, 1);
}

TEST_F(RenderUploads, UiOnlyTextureIsUploadedToo) {
  auto texture = std::make_shared<Texture>(4, 4, Color(0, 0, 1));
  DrawList list = FullFrameList();
  UiImage image;
  image.rect = {0, 0, kSize, kSize};
  image.texture = texture;
  // No mesh uses this texture, so the renderer has to find it through the ui list, both for the
  // first upload and for the later change.
  list.ui.emplace_back(image);
  EXPECT_TRUE(ColorNear(Draw(list), 10, 10, {0, 0, 1}));
  texture->Fill({0, 1, 0});
  texture->Apply();
  EXPECT_TRUE(ColorNear(Draw(list), 10, 10, {0, 1, 0}));
}

TEST_F(RenderUploads, TexturesAreForgottenOnceTheyAreGone) {
  auto kept = std::make_shared<Texture>(8, 8);
  auto dropped = std::make_shared<Texture>(8, 8);
  DrawList list = FullFrameList();
  list.meshes.push_back(UnlitDraw(quad_, kept, Mat4(1.0f)));
  list.meshes.push_back(UnlitDraw(quad_, dropped, Mat4(1.0f)));
  Draw(list);
  EXPECT_EQ(stats().liveTextures, 2u);

  // Not drawn this frame but still alive: kept.
  list.meshes.pop_back();
  Draw(list);
  EXPECT_EQ(stats().liveTextures, 2u);

  // The last owner lets go here. The renderer must not own a share itself, or the texture would
  // never count as gone.
  dropped.reset();
  Draw(list);
  EXPECT_EQ(stats().liveTextures, 1u);
}

TEST_F(RenderUploads, MorphedVerticesAreRebuiltOnlyWhenWeightsChange) {
  Mesh mesh = Mesh::Quad(1, 2);
  BlendShape widen{"Widen", std::vector<Vec3>(4, Vec3(0)), {}};
  // Moves the right edge by 0.5 in mesh space. The draws scale x by 0.5, so at full weight the
  // edge moves 0.25 units, or 8 pixels: from 24 to 32 on the left and from 56 to 64 on the right.
  widen.deltaPositions[2] = widen.deltaPositions[3] = Vec3(0.5f, 0, 0);
  mesh.blendShapes.push_back(widen);

  // Two renderers of the one mesh, at x = -0.5 and x = 0.5 (pixels 8..24 and
  // 40..56 at rest), with weights of their own.
  DrawList list = FullFrameList();
  MeshDraw left = UnlitDraw(mesh, nullptr, TRS({-0.5f, 0, 0}, Identity(), Vec3(0.5f, 1, 1)));
  // The keys tell apart two draws of the same mesh, so each keeps morphed vertices of its own.
  left.instanceKey = 1;
  MeshDraw right = UnlitDraw(mesh, nullptr, TRS({0.5f, 0, 0}, Identity(), Vec3(0.5f, 1, 1)));
  right.instanceKey = 2;
  right.blendShapeWeights = {100};
  list.meshes = {left, right};

  Frame frame = Draw(list);
  // The left draw counts too, although it has no weights: its vertices have to be built once.
  EXPECT_EQ(stats().morphUploads, 2);
  EXPECT_TRUE(ColorNear(frame, 27, 32, Color::Black()));  // left at rest ends at 24
  EXPECT_TRUE(ColorNear(frame, 60, 32, Color::White()));  // right widened to 64

  Draw(list);
  EXPECT_EQ(stats().morphUploads, 0);

  list.meshes[0].blendShapeWeights = {100};
  frame = Draw(list);
  // Only the left draw's weights changed; the right one keeps its vertices from the first frame.
  EXPECT_EQ(stats().morphUploads, 1);
  EXPECT_TRUE(ColorNear(frame, 27, 32, Color::White()));

  // Weights past 100 are 100: nothing changes.
  list.meshes[0].blendShapeWeights = {250};
  Draw(list);
  EXPECT_EQ(stats().morphUploads, 0);
}

TEST_F(RenderUploads, SharedMeshIsSentOnceForAllItsDraws) {
  DrawList list = FullFrameList();
  for (int i = 0; i < 5; ++i) {
    list.meshes.push_back(UnlitDraw(quad_, nullptr, Mat4(1.0f)));
    // Different keys must not lead to separate copies of a mesh that has no blend shapes.
    list.meshes.back().instanceKey = 100 + i;
  }
  Draw(list);
  EXPECT_EQ(stats().meshUploads, 1);
  EXPECT_EQ(stats().meshDraws, 5);
  EXPECT_EQ(stats().liveMeshBuffers, 1u);
  Draw(list);
  EXPECT_EQ(stats().meshUploads, 0);
}

TEST_F(RenderUploads, BrokenMeshIsSkippedWithAWarning) {
  Mesh broken = Mesh::Quad(2, 2);
  broken.name = "Broken";
  broken.indices.push_back(0);
  broken.indices.push_back(1);
  // No vertex has this index. Three indices are added so that the count still makes whole
  // triangles and only the range is wrong.
  broken.indices.push_back(99);
  Mesh empty;
  std::vector<std::string> lines;
  const ScopedLogSink sink([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
  DrawList list = FullFrameList();
  list.meshes.push_back(UnlitDraw(broken, nullptr, Mat4(1.0f)));
  list.meshes.push_back(UnlitDraw(empty, nullptr, Mat4(1.0f)));
  list.meshes.push_back(MeshDraw{});  // no mesh at all
  const Frame frame = Draw(list);
  // The quad's own triangles are intact and would cover this pixel, so black shows that the mesh
  // is skipped as a whole.
  EXPECT_TRUE(ColorNear(frame, 32, 32, Color::Black()));
  EXPECT_EQ(stats().meshDraws, 0);
  // Three draws are skipped but two lines appear: a draw with no mesh is passed over silently.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("Mesh 'Broken'"), std::string::npos) << lines[0];
  Draw(list);  // each reported once
  EXPECT_EQ(lines.size(), 2u);
}

}  // namespace
}  // namespace suntan::testing
