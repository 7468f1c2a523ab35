#include "platform/gl/scene_decisions.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace suntan::gl {
namespace {

void GrowBounds(Bounds& bounds, const Bounds& other, const bool first) {
  bounds.min = first ? other.min : glm::min(bounds.min, other.min);
  bounds.max = first ? other.max : glm::max(bounds.max, other.max);
}

template <typename Visit>
void ForEachCaster(std::span<const SceneDraw> draws, Visit&& visit) {
  for (const SceneDraw& d : draws) {
    if (d.castShadows) visit(d);
  }
}

bool SameInputs(const std::vector<uint8_t>& kept, const std::span<const uint8_t> now) {
  return std::equal(kept.begin(), kept.end(), now.begin(), now.end());
}

// The record a draw of this frame stands for (a shadow caster, a ground
// candidate), kept across frames: of the records of its instance and mesh
// not matched yet, the one whose ordinal counts those matched before it this
// frame. `ordinal` is set either way; the end when there is none.
template <class Record>
auto FindRecord(std::vector<Record>& records, const uint64_t key, const uint64_t meshId,
                int& ordinal) {
  ordinal = 0;
  for (const Record& r : records)
    ordinal += r.draw >= 0 && r.instanceKey == key && r.meshId == meshId;
  return std::find_if(records.begin(), records.end(), [&](const Record& r) {
    return r.draw < 0 && r.instanceKey == key && r.meshId == meshId && r.ordinal == ordinal;
  });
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

bool SameMember(const GroundMember& m, const GroundCandidate& c) {
  return m.instanceKey == c.instanceKey && m.meshId == c.meshId && m.ordinal == c.ordinal &&
         m.inputs == c.inputs;
}

// Where the picture no longer shows this frame's ground: the boxes of the
// draws that left it (as they were drawn into it) and of those that joined.
// False when a draw's box cannot be told (a corner behind the eye).
bool ChangedParts(GroundRecords& picture, std::span<const SceneDraw> draws) {
  std::vector<ReshadeBox>& boxes = picture.changes;
  boxes.clear();
  bool whole = false;
  const auto add = [&](const ReshadeBox& box) {
    if (box.x1 > box.x0 && box.y1 > box.y0) boxes.push_back({-1, box.x0, box.y0, box.x1, box.y1});
  };
  const auto isGround = [&](const GroundCandidate& c) { return draws[c.draw].ground; };
  for (const GroundMember& m : picture.members) {
    const bool stays =
        std::any_of(picture.candidates.begin(), picture.candidates.end(),
                    [&](const GroundCandidate& c) { return isGround(c) && SameMember(m, c); });
    if (!stays) add(m.box);
  }
  for (const GroundCandidate& c : picture.candidates) {
    if (!isGround(c)) continue;
    const bool was = std::any_of(picture.members.begin(), picture.members.end(),
                                 [&](const GroundMember& m) { return SameMember(m, c); });
    if (was) continue;
    const SceneDraw& d = draws[c.draw];
    whole = whole || d.screenBoxWhole;
    add(d.screenBox);
  }
  MergeBoxes(boxes);
  return !whole;
}

void RememberMembers(GroundRecords& picture, std::span<const SceneDraw> draws) {
  picture.members.clear();
  for (const GroundCandidate& c : picture.candidates) {
    const SceneDraw& d = draws[c.draw];
    if (!d.ground) continue;
    // Kept across frames: a part of the picture, of no draw of this frame.
    ReshadeBox box = d.screenBox;
    box.draw = -1;
    picture.members.push_back({c.instanceKey, c.meshId, c.ordinal, c.inputs, box});
  }
}

}  // namespace

Bounds TransformBounds(const Bounds& local, const Mat4& world) {
  Bounds out;
  for (int corner = 0; corner < 8; ++corner) {
    const Vec3 w = Vec3(world * Vec4(local.corner(corner), 1.0f));
    out.min = corner == 0 ? w : glm::min(out.min, w);
    out.max = corner == 0 ? w : glm::max(out.max, w);
  }
  return out;
}

Vec3 SunTravel(const SunLight& sun) {
  const float length = glm::length(sun.direction);
  return length > 1e-6f ? sun.direction / length : Vec3(0.0f, -1.0f, 0.0f);
}

bool FitShadowToCasters(std::span<const SceneDraw> draws, const SunLight& sun, ShadowFit& shadow) {
  Bounds casters;
  bool any = false;
  ForEachCaster(draws, [&](const SceneDraw& d) {
    GrowBounds(casters, d.worldBounds, !any);
    any = true;
  });
  if (!any) return false;

  const Vec3 travel = SunTravel(sun);
  const float radius = std::max(glm::length(casters.size()) * 0.5f, 1e-3f);
  const Vec3 up = std::abs(travel.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const Mat4 view =
      glm::lookAtLH(casters.center() - travel * (radius * 2.0f), casters.center(), up);

  Bounds light;
  bool first = true;
  ForEachCaster(draws, [&](const SceneDraw& d) {
    GrowBounds(light, TransformBounds(d.worldBounds, view), first);
    first = false;
  });
  // A margin keeps the casters off the map's edge texels, which the
  // receivers outside the map would otherwise read. The depth range has
  // more room: it costs no texels, and a caster that moves towards the sun
  // or away from it (the sunbather sitting up) stays inside the fit instead
  // of having every caster drawn again each frame.
  const Vec3 extent = light.size();
  const Vec2 margin = Vec2(extent) * 0.02f + Vec2(1e-3f);
  const float depthMargin = extent.z * 0.1f + 1e-3f;
  const Mat4 projection =
      glm::orthoLH_NO(light.min.x - margin.x, light.max.x + margin.x, light.min.y - margin.y,
                      light.max.y + margin.y, light.min.z - depthMargin, light.max.z + depthMargin);
  shadow.lightViewProjection = projection * view;
  const Mat4 toTexture = glm::scale(glm::translate(Mat4(1.0f), Vec3(0.5f)), Vec3(0.5f));
  shadow.textureMatrix = toTexture * shadow.lightViewProjection;
  const float texelWorld =
      std::max(extent.x + 2 * margin.x, extent.y + 2 * margin.y) / kShadowMapSize;
  shadow.normalOffset = texelWorld * 1.5f;
  return true;
}

bool FitStillServes(const ShadowRecords& shadow, std::span<const SceneDraw> draws, const Vec3& sun,
                    const ShadowFit& fresh) {
  if (!shadow.fitted || shadow.fittedSun != sun) return false;
  if (shadow.normalOffset > fresh.normalOffset * 1.1f) return false;
  bool inside = true;
  ForEachCaster(draws, [&](const SceneDraw& d) {
    const Bounds clip = TransformBounds(d.worldBounds, shadow.lightViewProjection);
    inside = inside && glm::all(glm::greaterThanEqual(clip.min, Vec3(-0.975f, -0.975f, -0.99f))) &&
             glm::all(glm::lessThanEqual(clip.max, Vec3(0.975f, 0.975f, 0.99f)));
  });
  return inside;
}

bool Moving(const ShadowCaster& caster, const uint64_t frame) {
  return caster.movedFrame != 0 && frame - caster.movedFrame < kSettleFrames;
}

bool AnyMoving(const ShadowRecords& shadow, const uint64_t frame) {
  return std::any_of(shadow.casters.begin(), shadow.casters.end(),
                     [&](const ShadowCaster& c) { return Moving(c, frame); });
}

bool MatchCasters(ShadowRecords& shadow, std::span<const SceneDraw> draws, const Sightings& seen,
                  const uint64_t frame, bool& stillStale) {
  std::vector<ShadowCaster>& casters = shadow.casters;
  for (ShadowCaster& caster : casters) caster.draw = -1;
  bool changed = false;
  for (const Sightings::Seen& s : seen.seen()) {
    const SceneDraw& d = draws[s.draw];
    const std::span<const uint8_t> inputs = seen.Inputs(s);
    int ordinal = 0;
    const auto found = FindRecord(casters, d.instanceKey, d.meshId, ordinal);
    if (found == casters.end()) {
      casters.push_back(
          {d.instanceKey, d.meshId, ordinal, {inputs.begin(), inputs.end()}, 0, false, s.draw});
      changed = true;
      continue;
    }
    found->draw = s.draw;
    if (!SameInputs(found->inputs, inputs)) {
      found->inputs.assign(inputs.begin(), inputs.end());
      found->movedFrame = frame;
      stillStale = stillStale || found->inStill;
      changed = true;
    }
  }
  std::erase_if(casters, [&](const ShadowCaster& c) {
    if (c.draw >= 0) return false;
    stillStale = stillStale || c.inStill;
    changed = true;
    return true;
  });
  return changed;
}

void PlanStillMap(ShadowRecords& shadow, const uint64_t frame, const bool stale,
                  StillMapPlan& plan) {
  plan.clear = stale;
  plan.casters.clear();
  for (size_t i = 0; i < shadow.casters.size(); ++i) {
    ShadowCaster& caster = shadow.casters[i];
    if (Moving(caster, frame)) {
      caster.inStill = false;
      continue;
    }
    if (caster.inStill && !stale) continue;
    // A caster that has settled is drawn over the still ones: its depth was
    // not in the map.
    plan.casters.push_back(static_cast<int>(i));
    caster.inStill = true;
  }
}

void MatchGround(GroundRecords& ground, const ShadowRecords& shadow, std::span<SceneDraw> draws,
                 const Sightings& seen, const uint64_t frame) {
  std::vector<GroundCandidate>& candidates = ground.candidates;
  for (GroundCandidate& c : candidates) c.draw = -1;
  for (SceneDraw& d : draws) d.ground = false;
  const auto movingCaster = [&](const int draw) {
    return std::any_of(shadow.casters.begin(), shadow.casters.end(),
                       [&](const ShadowCaster& c) { return c.draw == draw && Moving(c, frame); });
  };
  bool anyKnown = false;
  const size_t known = candidates.size();
  for (const Sightings::Seen& s : seen.seen()) {
    if (movingCaster(s.draw)) continue;
    const SceneDraw& d = draws[s.draw];
    const std::span<const uint8_t> inputs = seen.Inputs(s);
    int ordinal = 0;
    const auto found = FindRecord(candidates, d.instanceKey, d.meshId, ordinal);
    if (found == candidates.end()) {
      candidates.push_back(
          {d.instanceKey, d.meshId, ordinal, {inputs.begin(), inputs.end()}, frame, s.draw});
      continue;
    }
    anyKnown = anyKnown || static_cast<size_t>(found - candidates.begin()) < known;
    found->draw = s.draw;
    if (!SameInputs(found->inputs, inputs)) {
      found->inputs.assign(inputs.begin(), inputs.end());
      found->movedFrame = frame;
    }
  }
  std::erase_if(candidates, [](const GroundCandidate& c) { return c.draw < 0; });
  for (GroundCandidate& c : candidates) {
    if (!anyKnown) c.movedFrame = 0;
    draws[c.draw].ground = c.movedFrame == 0 || frame - c.movedFrame >= kGroundSettleFrames;
  }
}

void GroundViewInputs(const DrawList& list, const float aspect, const int width, const int height,
                      const ShadowRecords& shadow, std::vector<uint8_t>& bytes) {
  bytes.clear();
  AppendBytes(bytes, list.camera.ViewProjection(aspect));
  AppendBytes(bytes, list.camera.clearColor);  // where nothing of it was drawn
  AppendBytes(bytes, width);
  AppendBytes(bytes, height);
  AppendBytes(bytes, list.sun.direction);
  AppendBytes(bytes, list.sun.color);
  AppendBytes(bytes, list.sun.intensity);
  AppendBytes(bytes, list.ambient);
  AppendBytes(bytes, shadow.active);
  AppendBytes(bytes, shadow.textureMatrix);
  AppendBytes(bytes, shadow.normalOffset);
  AppendBytes(bytes, shadow.stillVersion);
}

PictureStep PlanGroundPicture(GroundRecords& picture, std::span<SceneDraw> draws,
                              const Mat4& viewProjection, const int width, const int height,
                              const std::vector<uint8_t>& view) {
  const bool any =
      std::any_of(draws.begin(), draws.end(), [](const SceneDraw& d) { return d.ground; });
  if (!any) {
    picture.valid = false;
    picture.lastFrame.clear();
    return PictureStep::None;
  }
  for (size_t i = 0; i < draws.size(); ++i) {
    SceneDraw& d = draws[i];
    if (!d.ground) continue;
    d.screenBoxWhole = false;
    const int index = static_cast<int>(i);
    d.screenBox.draw = index;
    if (!ScreenBox(viewProjection, d.worldBounds, width, height, d.screenBoxWhole, d.screenBox)) {
      d.screenBox = d.screenBoxWhole ? ReshadeBox{index, 0, 0, width, height} : ReshadeBox{index};
    }
  }
  picture.scratch = view;
  std::swap(picture.scratch, picture.lastFrame);
  const bool steady = picture.scratch == picture.lastFrame;
  if (picture.valid && picture.drawnFrom == picture.lastFrame) {
    if (ChangedParts(picture, draws)) {
      int64_t area = 0;
      for (const ReshadeBox& box : picture.changes)
        area += static_cast<int64_t>(box.x1 - box.x0) * (box.y1 - box.y0);
      if (area * 2 <= static_cast<int64_t>(width) * height) return PictureStep::Parts;
    }
    // Too much of it changed: drawn again whole.
    return PictureStep::Whole;
  }
  picture.valid = false;
  // A moving camera would shade the picture every frame for nothing.
  return steady ? PictureStep::Whole : PictureStep::None;
}

bool GroundPictureDrawn(GroundRecords& picture, std::span<const SceneDraw> draws,
                        const PictureStep step, const bool complete) {
  switch (step) {
    case PictureStep::None:
      return false;
    case PictureStep::Parts:
      RememberMembers(picture, draws);
      return true;
    case PictureStep::Whole:
      picture.valid = complete;
      if (!complete) return false;
      picture.drawnFrom = picture.lastFrame;
      RememberMembers(picture, draws);
      return true;
  }
  return false;
}

bool ScreenBox(const Mat4& viewProjection, const Bounds& world, const int width, const int height,
               bool& whole, ReshadeBox& out) {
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
  const int w = width, h = height;
  out.x0 = std::clamp(static_cast<int>((low.x * 0.5f + 0.5f) * w) - kPad, 0, w);
  out.y0 = std::clamp(static_cast<int>((low.y * 0.5f + 0.5f) * h) - kPad, 0, h);
  out.x1 = std::clamp(static_cast<int>((high.x * 0.5f + 0.5f) * w) + kPad + 1, 0, w);
  out.y1 = std::clamp(static_cast<int>((high.y * 0.5f + 0.5f) * h) + kPad + 1, 0, h);
  return out.x1 > out.x0 && out.y1 > out.y0;
}

bool Meet(const ReshadeBox& a, const ReshadeBox& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

void MergeBoxes(std::vector<ReshadeBox>& boxes) {
  // Boxes of one draw that meet (picture boxes have none).
  const auto overlap = [](const ReshadeBox& a, const ReshadeBox& b) {
    return a.draw == b.draw && Meet(a, b);
  };
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < boxes.size() && !merged; ++i) {
      for (size_t j = i + 1; j < boxes.size() && !merged; ++j) {
        if (!overlap(boxes[i], boxes[j])) continue;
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

void ReshadeBoxes(const ShadowRecords& shadow, std::span<const SceneDraw> draws,
                  const SunLight& sun, const Mat4& viewProjection, const int width,
                  const int height, const uint64_t frame, std::vector<ReshadeBox>& boxes) {
  boxes.clear();
  const Vec3 travel = SunTravel(sun);
  bool whole = travel.y > -1e-3f;
  for (const ShadowCaster& caster : shadow.casters) {
    if (caster.draw < 0 || !Moving(caster, frame) || whole) continue;
    const Bounds& casterBounds = draws[caster.draw].worldBounds;
    for (size_t i = 0; i < draws.size(); ++i) {
      const SceneDraw& d = draws[i];
      if (!d.ground) continue;
      Bounds slab;
      if (!ShadowSlab(casterBounds, travel, d.worldBounds.min.y, d.worldBounds.max.y, slab)) {
        continue;
      }
      // The shadow map's filtered tap and the lookup's offset along the
      // normal reach a little past the shadow's own edge.
      const Vec3 reach(shadow.normalOffset * 2.0f);
      Bounds on;
      on.min = glm::max(slab.min - reach, d.worldBounds.min);
      on.max = glm::min(slab.max + reach, d.worldBounds.max);
      if (glm::any(glm::greaterThan(on.min, on.max))) continue;
      ReshadeBox box{static_cast<int>(i)};
      if (ScreenBox(viewProjection, on, width, height, whole, box)) boxes.push_back(box);
      if (whole) break;
    }
  }
  if (whole) {
    boxes.clear();
    bool moving = false;
    for (const ShadowCaster& caster : shadow.casters)
      moving = moving || (caster.draw >= 0 && Moving(caster, frame));
    if (!moving) return;
    for (size_t i = 0; i < draws.size(); ++i)
      if (draws[i].ground) boxes.push_back({static_cast<int>(i), 0, 0, width, height});
    return;
  }
  MergeBoxes(boxes);
}

}  // namespace suntan::gl
