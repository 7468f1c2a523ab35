#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/gl/renderer_state.h"

namespace suntan::gl {
namespace {

// What may be drawn from the picture of the still scene: the opaque draws
// that the sun lights, the sand and the sea as much as the lounger or the
// body between strokes. (Unlit ones cost no more to shade than to fetch.)
// "Ground" in what follows is that still part of the scene.
bool IsGround(const PreparedDraw& d) {
  return d.shading != MeshShading::Unlit && d.draw->material.blend == BlendMode::Opaque;
}

// A ground draw that moved within this many frames is drawn as it is.
constexpr uint64_t kGroundSettleFrames = 30;

// Everything a ground draw's shading depends on, as bytes to compare.
void GroundDrawInputs(const PreparedDraw& d, std::vector<uint8_t>& bytes) {
  bytes.clear();
  Append(bytes, d.shading);
  Append(bytes, d.gpu);
  Append(bytes, d.gpu->indexCount);
  Append(bytes, d.draw->world);
  Append(bytes, d.draw->material.color);
  Append(bytes, d.texture);
  const std::shared_ptr<Texture>& texture = d.draw->material.mainTexture;
  Append(bytes, texture ? texture->id() : 0);
  Append(bytes, texture ? texture->uploadGeneration() : 0);
  for (const float weight : d.draw->blendShapeWeights) Append(bytes, weight);
  Append(bytes, d.draw->blendShapeWeights.size());
}

// Matches this frame's ground draws to the candidates and marks as ground
// those that have stood still a while. A draw that first shows up beside
// known ones counts as moving (it has just come); a frame where none is
// known (the first, a new scene) starts them all as still. A caster whose
// shadow is not in the still map yet is left out too: the picture is shaded
// with that map.
void MatchGround(State& state, std::vector<uint8_t>& scratch) {
  std::vector<GroundCandidate>& candidates = state.ground.candidates;
  for (GroundCandidate& c : candidates) c.draw = nullptr;
  std::vector<const PreparedDraw*>& moving = state.movingCasterDraws;
  moving.clear();
  for (const ShadowCaster& caster : state.shadow.casters)
    if (caster.draw != nullptr && Moving(state, caster)) moving.push_back(caster.draw);
  bool anyKnown = false;
  const size_t known = candidates.size();
  for (PreparedDraw& d : state.opaque) {
    d.ground = false;
    if (!IsGround(d) || std::find(moving.begin(), moving.end(), &d) != moving.end()) continue;
    const uint64_t key = d.draw->instanceKey;
    const uint64_t meshId = d.gpu->meshId;
    int ordinal = 0;
    const auto found = FindRecord(candidates, key, meshId, ordinal);
    GroundDrawInputs(d, scratch);
    if (found == candidates.end()) {
      candidates.push_back({key, meshId, ordinal, scratch, state.frame, &d});
      continue;
    }
    anyKnown = anyKnown || static_cast<size_t>(found - candidates.begin()) < known;
    found->draw = &d;
    if (found->inputs != scratch) {
      found->inputs = scratch;
      found->movedFrame = state.frame;
    }
  }
  std::erase_if(candidates, [](const GroundCandidate& c) { return c.draw == nullptr; });
  for (GroundCandidate& c : candidates) {
    if (!anyKnown) c.movedFrame = 0;
    c.draw->ground = c.movedFrame == 0 || state.frame - c.movedFrame >= kGroundSettleFrames;
  }
}

// What the whole picture depends on, as bytes to compare: the view, the
// light and the still shadow map. The draws in it are kept one by one
// (`GroundPicture::members`), so that one coming or going redraws only its
// own part of the picture.
void GroundInputs(const State& state, const DrawList& list, const float aspect,
                  std::vector<uint8_t>& bytes) {
  bytes.clear();
  Append(bytes, list.camera.ViewProjection(aspect));
  Append(bytes, list.camera.clearColor);  // where nothing of it was drawn
  Append(bytes, state.frameWidth);
  Append(bytes, state.frameHeight);
  Append(bytes, list.sun.direction);
  Append(bytes, list.sun.color);
  Append(bytes, list.sun.intensity);
  Append(bytes, list.ambient);
  Append(bytes, state.shadow.active);
  Append(bytes, state.shadow.textureMatrix);
  Append(bytes, state.shadow.normalOffset);
  Append(bytes, state.shadow.stillVersion);
}

bool Meet(const ReshadeBox& a, const ReshadeBox& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// Shades the ground alone, with the still casters' shadow, into its picture:
// the whole of it, or only within `boxes` when given.
bool DrawGroundPicture(State& state, GLuint& program, const std::vector<ReshadeBox>* boxes) {
  const Api& gl = state.gl;
  GroundPicture& picture = state.ground;
  const bool complete =
      EnsureGroundPicture(gl, picture, state.frameWidth, state.frameHeight, state.gles);
  if (complete) {
    gl.BindFramebuffer(GL_FRAMEBUFFER, picture.framebuffer);
    gl.ActiveTexture(GL_TEXTURE0 + kShadowMapUnit);
    gl.BindTexture(GL_TEXTURE_2D, state.shadow.still.texture);
    const auto drawAll = [&](const ReshadeBox* box) {
      for (const PreparedDraw& d : state.opaque) {
        if (!d.ground) continue;
        if (box != nullptr && !Meet(d.screenBox, *box)) continue;
        DrawMesh(state, d, program, false);
      }
    };
    if (boxes == nullptr) {
      gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      drawAll(nullptr);
      state.stats.groundPictureDrawn = true;
    } else {
      gl.Enable(GL_SCISSOR_TEST);
      for (const ReshadeBox& box : *boxes) {
        gl.Scissor(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawAll(&box);
        state.stats.groundPicturePixelsRedrawn += (box.x1 - box.x0) * (box.y1 - box.y0);
      }
      gl.Disable(GL_SCISSOR_TEST);
    }
    gl.ActiveTexture(GL_TEXTURE0 + kShadowMapUnit);
    gl.BindTexture(GL_TEXTURE_2D, state.shadow.sampled);
  }
  gl.BindFramebuffer(GL_FRAMEBUFFER, state.sceneFramebuffer);
  return complete;
}

// Where a caster's shadow can fall between the heights `low` and `high`:
// the box around its box's corners slid along the sun onto both heights and
// its own part between them. Each point of the shadow lies on a ray from the
// caster down through that slab, between where the ray enters it (on the top
// face's slide, or inside the caster) and where it leaves it (on the bottom
// face's slide). False when the caster lies wholly below the slab.
bool ShadowSlab(const Bounds& caster, const Vec3& travel, const float low, const float high,
                Bounds& out) {
  if (caster.max.y < low) return false;
  bool first = true;
  const auto add = [&](const Vec3& p) {
    out.min = first ? p : glm::min(out.min, p);
    out.max = first ? p : glm::max(out.max, p);
    first = false;
  };
  for (int corner = 0; corner < 8; ++corner) {
    const Vec3 p = caster.corner(corner);
    add(p + travel * ((p.y - high) / -travel.y));
    add(p + travel * ((p.y - low) / -travel.y));
    add(Vec3(p.x, std::clamp(p.y, low, high), p.z));
  }
  return true;
}

// The screen box of a world box, padded a few pixels for the filtered lookup
// and the offset along the normal; false when it is off screen, or when a
// corner lies behind the eye (then `whole` is set).
bool ScreenBox(const State& state, const Mat4& viewProjection, const Bounds& world, bool& whole,
               ReshadeBox& out) {
  Vec2 low(0.0f), high(0.0f);
  for (int corner = 0; corner < 8; ++corner) {
    const Vec4 clip = viewProjection * Vec4(world.corner(corner), 1.0f);
    if (clip.w <= 1e-4f) {
      whole = true;
      return false;
    }
    const Vec2 ndc = Vec2(clip) / clip.w;
    low = corner == 0 ? ndc : glm::min(low, ndc);
    high = corner == 0 ? ndc : glm::max(high, ndc);
  }
  constexpr int kPad = 4;
  const int w = state.frameWidth, h = state.frameHeight;
  out.x0 = std::clamp(static_cast<int>((low.x * 0.5f + 0.5f) * w) - kPad, 0, w);
  out.y0 = std::clamp(static_cast<int>((low.y * 0.5f + 0.5f) * h) - kPad, 0, h);
  out.x1 = std::clamp(static_cast<int>((high.x * 0.5f + 0.5f) * w) + kPad + 1, 0, w);
  out.y1 = std::clamp(static_cast<int>((high.y * 0.5f + 0.5f) * h) + kPad + 1, 0, h);
  return out.x1 > out.x0 && out.y1 > out.y0;
}

// Boxes of one draw that meet (picture boxes have none).
bool Overlap(const ReshadeBox& a, const ReshadeBox& b) {
  return a.draw == b.draw && Meet(a, b);
}

void MergeBoxes(std::vector<ReshadeBox>& boxes) {
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < boxes.size() && !merged; ++i) {
      for (size_t j = i + 1; j < boxes.size() && !merged; ++j) {
        if (!Overlap(boxes[i], boxes[j])) continue;
        boxes[i].x0 = std::min(boxes[i].x0, boxes[j].x0);
        boxes[i].y0 = std::min(boxes[i].y0, boxes[j].y0);
        boxes[i].x1 = std::max(boxes[i].x1, boxes[j].x1);
        boxes[i].y1 = std::max(boxes[i].y1, boxes[j].y1);
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
        merged = true;
      }
    }
  }
}

bool SameMember(const GroundMember& m, const GroundCandidate& c) {
  return m.instanceKey == c.instanceKey && m.meshId == c.meshId && m.ordinal == c.ordinal &&
         m.inputs == c.inputs;
}

// Where the picture no longer shows this frame's ground: the boxes of the
// draws that left it (as they were drawn into it) and of those that joined.
// False when a draw's box cannot be told (a corner behind the eye).
bool ChangedParts(const State& state, std::vector<ReshadeBox>& boxes) {
  const GroundPicture& picture = state.ground;
  boxes.clear();
  bool whole = false;
  const auto add = [&](const ReshadeBox& box) {
    if (box.x1 > box.x0 && box.y1 > box.y0)
      boxes.push_back({nullptr, box.x0, box.y0, box.x1, box.y1});
  };
  for (const GroundMember& m : picture.members) {
    const bool stays =
        std::any_of(picture.candidates.begin(), picture.candidates.end(),
                    [&](const GroundCandidate& c) { return c.draw->ground && SameMember(m, c); });
    if (!stays) add(m.box);
  }
  for (const GroundCandidate& c : picture.candidates) {
    if (!c.draw->ground) continue;
    const bool was = std::any_of(picture.members.begin(), picture.members.end(),
                                 [&](const GroundMember& m) { return SameMember(m, c); });
    if (was) continue;
    whole = whole || c.draw->screenBoxWhole;
    add(c.draw->screenBox);
  }
  MergeBoxes(boxes);
  return !whole;
}

void RememberMembers(GroundPicture& picture) {
  picture.members.clear();
  for (const GroundCandidate& c : picture.candidates) {
    if (!c.draw->ground) continue;
    picture.members.push_back({c.instanceKey, c.meshId, c.ordinal, c.inputs, c.draw->screenBox});
  }
}

}  // namespace

// The still ground into the frame from its picture, colour and depth, in one
// pass over the screen: no triangle of it is drawn again.
void RestoreGroundPicture(State& state, GLuint& program) {
  const Api& gl = state.gl;
  const GroundProgram& p = state.groundProgram;
  gl.UseProgram(p.id);
  program = p.id;
  gl.ActiveTexture(GL_TEXTURE0 + kGroundUnit);
  gl.BindTexture(GL_TEXTURE_2D, state.ground.color);
  gl.ActiveTexture(GL_TEXTURE0 + kGroundDepthUnit);
  gl.BindTexture(GL_TEXTURE_2D, state.ground.depth);
  // Uploads bind to the active unit: leave it at the one draws rebind.
  gl.ActiveTexture(GL_TEXTURE0 + kMainTextureUnit);
  gl.DepthFunc(GL_ALWAYS);
  gl.Disable(GL_CULL_FACE);
  gl.BindVertexArray(p.vertexArray);
  gl.DrawArrays(GL_TRIANGLES, 0, 3);
  gl.Enable(GL_CULL_FACE);
  gl.DepthFunc(GL_LESS);
  for (const PreparedDraw& d : state.opaque) {
    if (!d.ground) continue;
    ++state.stats.meshDraws;
    ++state.stats.groundDrawsFromPicture;
  }
}

// The parts of the ground drawn from its picture that must be shaded again
// this frame: for each ground draw and each moving caster, the screen box of
// the caster's shadow within the draw's own box. Boxes of one draw that
// overlap are merged, so no pixel is shaded twice. Empty when nothing moves.
void ReshadeBoxes(State& state, const DrawList& list, const float aspect) {
  std::vector<ReshadeBox>& boxes = state.reshade;
  boxes.clear();
  const Vec3 travel = SunTravel(list.sun);
  const Mat4 viewProjection = list.camera.ViewProjection(aspect);
  bool whole = travel.y > -1e-3f;
  for (const ShadowCaster& caster : state.shadow.casters) {
    if (caster.draw == nullptr || !Moving(state, caster) || whole) continue;
    for (const PreparedDraw& d : state.opaque) {
      if (!d.ground) continue;
      Bounds slab;
      if (!ShadowSlab(caster.draw->worldBounds, travel, d.worldBounds.min.y, d.worldBounds.max.y,
                      slab)) {
        continue;
      }
      // The shadow map's filtered tap and the lookup's offset along the
      // normal reach a little past the shadow's own edge.
      const Vec3 reach(state.shadow.normalOffset * 2.0f);
      Bounds on;
      on.min = glm::max(slab.min - reach, d.worldBounds.min);
      on.max = glm::min(slab.max + reach, d.worldBounds.max);
      if (glm::any(glm::greaterThan(on.min, on.max))) continue;
      ReshadeBox box{&d};
      if (ScreenBox(state, viewProjection, on, whole, box)) boxes.push_back(box);
      if (whole) break;
    }
  }
  if (whole) {
    boxes.clear();
    bool moving = false;
    for (const ShadowCaster& caster : state.shadow.casters)
      moving = moving || (caster.draw != nullptr && Moving(state, caster));
    if (!moving) return;
    for (const PreparedDraw& d : state.opaque)
      if (d.ground) boxes.push_back({&d, 0, 0, state.frameWidth, state.frameHeight});
    return;
  }
  MergeBoxes(boxes);
}

// Whether the ground is drawn from its picture this frame. The whole picture
// is drawn when the view, the light and the still map have stood as they are
// for two frames; after that a draw that joins the ground or leaves it
// redraws only its own box of the picture, unless those boxes cover most of
// the screen.
bool GroundFromPicture(State& state, const DrawList& list, const float aspect, GLuint& program) {
  GroundPicture& picture = state.ground;
  MatchGround(state, picture.scratch);
  const bool any = std::any_of(state.opaque.begin(), state.opaque.end(),
                               [](const PreparedDraw& d) { return d.ground; });
  if (!any) {
    picture.valid = false;
    picture.lastFrame.clear();
    return false;
  }
  const Mat4 viewProjection = list.camera.ViewProjection(aspect);
  for (PreparedDraw& d : state.opaque) {
    if (!d.ground) continue;
    d.screenBoxWhole = false;
    if (!ScreenBox(state, viewProjection, d.worldBounds, d.screenBoxWhole, d.screenBox)) {
      d.screenBox = d.screenBoxWhole ? ReshadeBox{&d, 0, 0, state.frameWidth, state.frameHeight}
                                     : ReshadeBox{&d};
    }
  }
  GroundInputs(state, list, aspect, picture.scratch);
  std::swap(picture.scratch, picture.lastFrame);
  const bool steady = picture.scratch == picture.lastFrame;
  if (picture.valid && picture.drawnFrom == picture.lastFrame) {
    std::vector<ReshadeBox>& changed = state.pictureChanges;
    if (ChangedParts(state, changed)) {
      int64_t area = 0;
      for (const ReshadeBox& box : changed)
        area += static_cast<int64_t>(box.x1 - box.x0) * (box.y1 - box.y0);
      if (area * 2 <= static_cast<int64_t>(state.frameWidth) * state.frameHeight) {
        if (!changed.empty()) DrawGroundPicture(state, program, &changed);
        RememberMembers(picture);
        return true;
      }
    }
    // Too much of it changed: drawn again whole.
    if (!DrawGroundPicture(state, program, nullptr)) {
      picture.valid = false;
      return false;
    }
    RememberMembers(picture);
    return true;
  }
  picture.valid = false;
  // A moving camera would shade the picture every frame for nothing.
  if (!steady) return false;
  picture.valid = DrawGroundPicture(state, program, nullptr);
  if (picture.valid) {
    picture.drawnFrom = picture.lastFrame;
    RememberMembers(picture);
  }
  return picture.valid;
}

// `gles`: OpenGL ES 3.0 (WebGL 2) makes both formats renderable, so the
// framebuffer is complete and is not asked: in a browser the question waits
// for everything drawn before it (on the first frames, a good tenth of a
// second on a phone), where the page should be answering its first touch.
bool EnsureGroundPicture(const Api& gl, GroundPicture& picture, const int width, const int height,
                         const bool gles) {
  if (picture.framebuffer != 0 && picture.width == width && picture.height == height) return true;
  if (picture.color != 0) gl.DeleteTextures(1, &picture.color);
  if (picture.depth != 0) gl.DeleteTextures(1, &picture.depth);
  if (picture.framebuffer != 0) gl.DeleteFramebuffers(1, &picture.framebuffer);
  picture.width = width;
  picture.height = height;
  picture.color = MakeTexture(gl, GL_RGBA8, width, height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  picture.depth = MakeTexture(gl, GL_DEPTH_COMPONENT24, width, height, GL_DEPTH_COMPONENT,
                              GL_UNSIGNED_INT, nullptr);
  // A depth texture read as numbers must not be filtered (OpenGL ES).
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl.GenFramebuffers(1, &picture.framebuffer);
  gl.BindFramebuffer(GL_FRAMEBUFFER, picture.framebuffer);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, picture.color, 0);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, picture.depth, 0);
  return gles || gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void ReleaseGroundPicture(State& state) {
  const Api& gl = state.gl;
  GroundPicture& picture = state.ground;
  if (picture.color != 0) gl.DeleteTextures(1, &picture.color);
  if (picture.depth != 0) gl.DeleteTextures(1, &picture.depth);
  if (picture.framebuffer != 0) gl.DeleteFramebuffers(1, &picture.framebuffer);
  picture = {};
}

}  // namespace suntan::gl
