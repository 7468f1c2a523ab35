/*
 * Turns a draw list's UI items into textured quads and draws them through one vertex buffer.
 * DrawUi has BuildUi walk the items in list order. AddImage and AddText work out corners, and
 * AddQuad appends them to the vertices and batches kept in State, which each build starts afresh.
 * The glyph atlas goes to the GPU after the build, since laying out text is what fills it, and
 * before the batches that sample it.
 */
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/gl/renderer_state.h"

namespace suntan::gl {
namespace {

struct Corner {
  Vec2 position;
  Vec2 uv;
};

// Corners bottom-left, top-left, top-right, bottom-right.
void AddQuad(State& state, const Corner (&c)[4], const Color& color, const GLuint texture,
             const bool coverageOnly) {
  // Quads join the last batch only, never an earlier one, so the draw order stays the list order.
  // Images on textures A, A, B, A make three batches, with first 0, 12, 18 and count 12, 6, 6.
  std::vector<UiBatch>& batches = state.uiBatches;
  if (batches.empty() || batches.back().texture != texture ||
      batches.back().coverageOnly != coverageOnly) {
    batches.push_back({texture, coverageOnly, static_cast<GLint>(state.uiVertices.size()), 0});
  }
  // Two triangles share the diagonal from bottom-left to top-right; with no index buffer that
  // takes six vertices a quad.
  for (const int i : {0, 1, 2, 0, 2, 3}) {
    state.uiVertices.push_back({c[i].position.x, c[i].position.y, c[i].uv.x, c[i].uv.y, color.r,
                                color.g, color.b, color.a});
  }
  batches.back().count += 6;
  ++state.stats.uiQuads;
}

void AddImage(State& state, const UiImage& image, TextureCache::Counters& counters) {
  const float fill = Clamp01(image.fillAmount);
  const ScreenRect& r = image.rect;
  // Leaving before Sync spares an image that would not show its texture upload.
  if (fill <= 0.0f || r.width <= 0.0f || r.height <= 0.0f || image.color.a <= 0.0f) return;
  const GLuint texture = image.texture ? state.textures->Sync(image.texture, state.frame, counters)
                                       : state.whiteTexture;
  // The pivot comes from the full rect, so a changing fill does not move the centre of rotation.
  const Vec2 pivot(r.x + image.pivot.x * r.width, r.y + image.pivot.y * r.height);
  const float left = r.x - pivot.x;
  // Fill cuts the right edge here and u1 below by the same share, so the picture is cropped, not
  // squeezed: a width of 200 at fill 0.25 draws 50 wide with the first quarter of the uv width.
  const float right = r.x + r.width * fill - pivot.x;
  const float bottom = r.y - pivot.y;
  const float top = r.y + r.height - pivot.y;
  const float u0 = image.uv.x;
  const float u1 = image.uv.x + image.uv.width * fill;
  const float v0 = image.uv.y;
  const float v1 = image.uv.y + image.uv.height;
  const float radians = image.rotation * kDeg2Rad;
  const float cosine = std::cos(radians);
  const float sine = std::sin(radians);
  // Corners are relative to the pivot, so they turn about it, anticlockwise for positive angles as
  // y points up: at 90 degrees (10, 0) lands at (0, 10).
  const auto place = [&](const float x, const float y) {
    return pivot + Vec2(x * cosine - y * sine, x * sine + y * cosine);
  };
  const Corner corners[4] = {{place(left, bottom), {u0, v0}},
                             {place(left, top), {u0, v1}},
                             {place(right, top), {u1, v1}},
                             {place(right, bottom), {u1, v0}}};
  AddQuad(state, corners, image.color, texture, false);
}

// False when the glyph atlas overflowed.
bool AddText(State& state, const UiText& text) {
  state.glyphQuads.clear();
  const bool complete = state.glyphs.Layout(text, state.glyphQuads);
  for (const GlyphQuad& g : state.glyphQuads) {
    const float x0 = g.rect.x, x1 = g.rect.x + g.rect.width;
    const float y0 = g.rect.y, y1 = g.rect.y + g.rect.height;
    const float u0 = g.uv.x, u1 = g.uv.x + g.uv.width;
    const float v0 = g.uv.y, v1 = g.uv.y + g.uv.height;
    const Corner corners[4] = {
        {{x0, y0}, {u0, v0}}, {{x0, y1}, {u0, v1}}, {{x1, y1}, {u1, v1}}, {{x1, y0}, {u1, v0}}};
    AddQuad(state, corners, text.color, state.glyphTexture, true);
  }
  return complete;
}

// False when the glyph atlas overflowed.
bool BuildUi(State& state, const DrawList& list) {
  state.uiVertices.clear();
  state.uiBatches.clear();
  state.stats.uiQuads = 0;
  TextureCache::Counters counters;
  bool complete = true;
  for (const UiDraw& item : list.ui) {
    if (const auto* image = std::get_if<UiImage>(&item)) {
      AddImage(state, *image, counters);
    } else if (const auto* text = std::get_if<UiText>(&item)) {
      // AddText stands left of && so that it still runs after an earlier text has failed.
      complete = AddText(state, *text) && complete;
    }
  }
  state.stats.texturesCreated += counters.created;
  state.stats.textureRowsUploaded += counters.rowsUploaded;
  state.stats.textureRunsUploaded += counters.runsUploaded;
  state.stats.textureRowsCopiedOnGpu += counters.rowsCopiedOnGpu;
  return complete;
}

void UploadGlyphAtlas(State& state) {
  int first = 0, count = 0;
  if (!state.glyphs.TakeDirtyRows(first, count)) return;
  const Api& gl = state.gl;
  state.glState.Texture(kMainTextureUnit, state.glyphTexture);
  // Atlas rows are one byte a texel with no padding, so they need alignment 1; the default of 4 is
  // put back below for other uploads.
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, first, GlyphCache::kAtlasSize, count, GL_RED,
                   GL_UNSIGNED_BYTE,
                   state.glyphs.atlas() + static_cast<size_t>(first) * GlyphCache::kAtlasSize);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

}  // namespace

void DrawUi(State& state, const DrawList& list, const int width, const int height) {
  if (list.ui.empty()) return;
  if (!BuildUi(state, list)) {
    // Too many glyph sizes piled up: start the atlas afresh with this
    // frame's text only.
    state.glyphs.Reset();
    // The quads of the first build hold uvs into the atlas as it was before the reset, so images
    // and text are all built again.
    BuildUi(state, list);
  }
  state.stats.glyphsRasterized += state.glyphs.TakeRasterizedCount();
  if (state.uiVertices.empty()) return;
  UploadGlyphAtlas(state);

  const Api& gl = state.gl;
  StateTracker& track = state.glState;
  PassState pass = ScenePassState(state);
  pass.depthWrite = false;
  pass.blend = true;
  track.Begin(pass);
  track.VertexArray(state.uiVertexArray);
  gl.BindBuffer(GL_ARRAY_BUFFER, state.uiVertexBuffer);
  gl.BufferData(GL_ARRAY_BUFFER,
                static_cast<GLsizeiptr>(state.uiVertices.size() * sizeof(UiVertex)),
                state.uiVertices.data(), GL_STREAM_DRAW);

  const UiProgram& p = state.uiProgram;
  track.Program(p.id);
  // One unit is one pixel of the width by height area, with the origin at the bottom left.
  const Mat4 projection =
      glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height));
  gl.UniformMatrix4fv(p.projection, 1, GL_FALSE, glm::value_ptr(projection));
  for (const UiBatch& batch : state.uiBatches) {
    track.Texture(kMainTextureUnit, batch.texture);
    gl.Uniform1i(p.coverageOnly, batch.coverageOnly ? 1 : 0);
    gl.DrawArrays(GL_TRIANGLES, batch.first, batch.count);
  }
  track.VertexArray(0);
}

}  // namespace suntan::gl
