#pragma once

// What the renderer decides from one frame to the next, apart from GL: which
// draws moved, which shadow casters go into which map, where a moving
// caster's shadow is shaded again, and when the still scene's picture is
// drawn again, whole or in parts. The passes draw what is decided here.
//
// The frame's draws are its opaque ones, nearest first, then its see-through
// ones. What lives across frames (a caster as the map last saw it, a draw as
// the picture holds it) names one of them by its index there, set again each
// frame, never by its address.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/draw_list.h"
#include "platform/render/mesh.h"

namespace suntan::gl {

// About one texel a pixel where the game's camera looks at the beach: a finer
// map costs a software rasteriser's lookups their cache.
constexpr int kShadowMapSize = 1024;
// A caster that has not moved for this many frames joins the still map.
constexpr uint64_t kSettleFrames = 90;
// A ground draw that moved within this many frames is drawn as it is.
constexpr uint64_t kGroundSettleFrames = 30;

// A box of the screen in pixels, from the bottom left, ends excluded: where
// a moving caster's shadow may fall on a ground draw (`draw`), or a part of
// the ground's picture to draw again (no draw).
struct ReshadeBox {
  int draw = -1;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// A draw of this frame as the decisions see it.
struct SceneDraw {
  uint64_t instanceKey = 0;
  uint64_t meshId = 0;
  Bounds worldBounds;
  bool castShadows = false;
  // Decided this frame:
  bool ground = false;          // may be drawn from the ground picture
  ReshadeBox screenBox;         // of a ground draw's box
  bool screenBoxWhole = false;  // a corner lies behind the eye
};

template <class T>
void AppendBytes(std::vector<uint8_t>& bytes, const T& value) {
  const auto* first = reinterpret_cast<const uint8_t*>(&value);
  bytes.insert(bytes.end(), first, first + sizeof(T));
}

// This frame's draws shown to a keeper of records, each with the bytes of
// everything its drawing depends on, to be told apart from what it was.
class Sightings {
 public:
  struct Seen {
    int draw = 0;
    size_t begin = 0, end = 0;
  };
  void Clear() {
    seen_.clear();
    bytes_.clear();
  }
  void Add(const int draw, const std::vector<uint8_t>& inputs) {
    seen_.push_back({draw, bytes_.size(), bytes_.size() + inputs.size()});
    bytes_.insert(bytes_.end(), inputs.begin(), inputs.end());
  }
  const std::vector<Seen>& seen() const { return seen_; }
  std::span<const uint8_t> Inputs(const Seen& s) const {
    return std::span<const uint8_t>(bytes_).subspan(s.begin, s.end - s.begin);
  }

 private:
  std::vector<Seen> seen_;
  std::vector<uint8_t> bytes_;
};

// The shadow map's projection, from world to the map and to its texture.
struct ShadowFit {
  Mat4 lightViewProjection{1.0f};
  Mat4 textureMatrix{1.0f};  // world to shadow-map texture space and depth 0..1
  float normalOffset = 0.0f;
};

// A shadow caster as the map last saw it, matched across frames by its draw.
struct ShadowCaster {
  uint64_t instanceKey = 0;
  uint64_t meshId = 0;
  int ordinal = 0;  // among this frame's casters of the same instance and mesh
  std::vector<uint8_t> inputs;
  uint64_t movedFrame = 0;  // 0: has not moved since it was first seen
  bool inStill = false;     // its depth, from `inputs`, is in the still map
  int draw = -1;            // this frame's, or -1 when gone
};

// What the shadow map keeps across frames: two maps under one projection.
// The casters that stand still (the lounger, the umbrella, the props, the
// body between its moves) are drawn once into the still one; while some
// caster moves, the combined one is a copy of it with the moving ones drawn
// in, so a frame of play draws only those.
struct ShadowRecords {
  bool active = false;  // this frame has casters
  bool fitted = false;
  Vec3 fittedSun{0.0f};
  Mat4 lightViewProjection{1.0f};
  Mat4 textureMatrix{1.0f};
  float normalOffset = 0.0f;
  std::vector<ShadowCaster> casters;
  uint64_t stillVersion = 0;  // counts the still map's drawings
};

Bounds TransformBounds(const Bounds& local, const Mat4& world);
Vec3 SunTravel(const SunLight& sun);

// The map's projection around this frame's casters; false when there is none.
bool FitShadowToCasters(std::span<const SceneDraw> draws, const SunLight& sun, ShadowFit& fit);
// Whether the map's projection still serves this frame's casters: each lies
// inside it, off its edge texels, and the map is at most a little coarser
// than a fresh fit. Keeping it lets a caster turn or move about without the
// still casters being drawn again.
bool FitStillServes(const ShadowRecords& shadow, std::span<const SceneDraw> draws, const Vec3& sun,
                    const ShadowFit& fresh);

bool Moving(const ShadowCaster& caster, uint64_t frame);
bool AnyMoving(const ShadowRecords& shadow, uint64_t frame);

// Matches this frame's casters (`seen`, in the frame's order) to the records.
// True when one moved, came or went; `stillStale` is set when the still map
// holds a caster that is no longer where it was drawn.
bool MatchCasters(ShadowRecords& shadow, std::span<const SceneDraw> draws, const Sightings& seen,
                  uint64_t frame, bool& stillStale);

// What goes into the still map this frame: cleared first when `stale`, then
// the casters that have settled and are not in it yet (all the still ones
// when cleared), by their records' index. Marks them in it.
struct StillMapPlan {
  bool clear = false;
  std::vector<int> casters;
  bool drawn() const { return clear || !casters.empty(); }
};
void PlanStillMap(ShadowRecords& shadow, uint64_t frame, bool stale, StillMapPlan& plan);

// A draw that may be ground, as last seen, matched across frames like a
// shadow caster. One that moved lately (a stencil under the finger, a drop of
// cream) is drawn as it is and left out of the picture, so that the rest of
// the ground keeps its picture.
struct GroundCandidate {
  uint64_t instanceKey = 0;
  uint64_t meshId = 0;
  int ordinal = 0;
  std::vector<uint8_t> inputs;
  uint64_t movedFrame = 0;  // 0: has not moved since it was first seen
  int draw = -1;
};

// A draw as it was drawn into the ground's picture, and where.
struct GroundMember {
  uint64_t instanceKey = 0;
  uint64_t meshId = 0;
  int ordinal = 0;
  std::vector<uint8_t> inputs;
  ReshadeBox box;
};

// What the ground's picture was drawn from and is compared with. The still
// ground (what the sun lights and stands still: the sand, the sea, the
// lounger, the body between strokes) is shaded into it with the still
// casters' shadow, a texel a pixel; while the camera, the light and the
// still map stay as they were, the ground is drawn from it, shaded again
// only where a moving caster's shadow may fall, and drawn into again only
// where a draw joined it or left it.
struct GroundRecords {
  std::vector<GroundCandidate> candidates;
  std::vector<GroundMember> members;  // what the picture shows
  bool valid = false;
  std::vector<uint8_t> drawnFrom;  // the view, the light and the map it was shaded with
  std::vector<uint8_t> lastFrame;  // the same, last frame
  std::vector<uint8_t> scratch;
  std::vector<ReshadeBox> changes;  // the parts to draw again this frame
};

// Matches this frame's draws that may be ground (`seen`: the lit, opaque
// ones) to the candidates and marks as ground those that have stood still a
// while. A draw that first shows up beside known ones counts as moving (it
// has just come); a frame where none is known (the first, a new scene) starts
// them all as still. A moving caster is left out: the picture is shaded with
// the still map, which does not hold its shadow.
void MatchGround(GroundRecords& ground, const ShadowRecords& shadow, std::span<SceneDraw> draws,
                 const Sightings& seen, uint64_t frame);

// What the whole picture depends on, as bytes to compare: the view, the
// light and the still shadow map. The draws in it are kept one by one
// (`GroundRecords::members`), so that one coming or going redraws only its
// own part of the picture.
void GroundViewInputs(const DrawList& list, float aspect, int width, int height,
                      const ShadowRecords& shadow, std::vector<uint8_t>& bytes);

enum class PictureStep {
  None,   // the ground is drawn as it is
  Parts,  // drawn from the picture after `changes` (maybe none) are drawn into it again
  Whole,  // drawn from the picture after it is drawn again whole
};

// Whether the ground is drawn from its picture this frame, and what of the
// picture is drawn first. The whole picture is drawn when the view, the
// light and the still map have stood as they are for two frames; after that
// a draw that joins the ground or leaves it redraws only its own box of the
// picture, unless those boxes cover half the screen. Sets the ground draws'
// screen boxes; `view` is this frame's GroundViewInputs.
PictureStep PlanGroundPicture(GroundRecords& ground, std::span<SceneDraw> draws,
                              const Mat4& viewProjection, int width, int height,
                              const std::vector<uint8_t>& view);
// After the step was drawn (`complete`: the picture's framebuffer could be
// had): true when the ground is drawn from the picture.
bool GroundPictureDrawn(GroundRecords& ground, std::span<const SceneDraw> draws, PictureStep step,
                        bool complete);

// The screen box of a world box, padded a few pixels for the filtered lookup
// and the offset along the normal; false when it is off screen, or when a
// corner lies behind the eye (then `whole` is set).
bool ScreenBox(const Mat4& viewProjection, const Bounds& world, int width, int height, bool& whole,
               ReshadeBox& out);
bool Meet(const ReshadeBox& a, const ReshadeBox& b);
// Merges the boxes of one draw that overlap, so that no pixel is shaded twice.
void MergeBoxes(std::vector<ReshadeBox>& boxes);

// The parts of the ground drawn from its picture that must be shaded again
// this frame: for each ground draw and each moving caster, the screen box of
// the caster's shadow within the draw's own box. Empty when nothing moves.
void ReshadeBoxes(const ShadowRecords& shadow, std::span<const SceneDraw> draws,
                  const SunLight& sun, const Mat4& viewProjection, int width, int height,
                  uint64_t frame, std::vector<ReshadeBox>& boxes);

}  // namespace suntan::gl
