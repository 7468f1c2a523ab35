#include "app/autoplay.h"

#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "app/input_script.h"
#include "character/character_controller.h"
#include "flow/camera_controller.h"
#include "flow/level_controller.h"
#include "flow/level_creater.h"
#include "flow/level_now.h"
#include "flow/pause_controller.h"
#include "flow/stage_controller.h"
#include "hud/canvas_controller.h"
#include "hud/star.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/paint/paint_mask.h"
#include "platform/paint/paint_stream.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "stencils/interaction_controller.h"
#include "stencils/stencil_controller.h"
#include "suncream/drag_handler.h"
#include "suncream/uv_handler.h"

namespace suntan {

namespace g = game;

namespace {

// Runs a plan to its end inside another, frame by frame.
#define SUNTAN_RUN_PLAN(plan_expression)                                            \
  do {                                                                              \
    PointerPlan sub_plan = (plan_expression);                                       \
    for (PointerSample sub_sample; sub_plan.Next(sub_sample);) co_yield sub_sample; \
  } while (false)

// The same in the drive's loop, where a plan that had nothing to do (its
// target off the screen, say) still ends the frame with the pointer up:
// otherwise the loop would look at the same scene again and again within
// one frame and never let the game run.
#define SUNTAN_RUN_PLAN_OR_WAIT(plan_expression, at)             \
  do {                                                           \
    PointerPlan sub_plan = (plan_expression);                    \
    bool sub_played = false;                                     \
    for (PointerSample sub_sample; sub_plan.Next(sub_sample);) { \
      sub_played = true;                                         \
      co_yield sub_sample;                                       \
    }                                                            \
    if (!sub_played) co_yield Up(at);                            \
  } while (false)

constexpr int kGameScene = 1;
constexpr float kMaxPointerStep = 30;  // pixels a frame, as a quick finger moves

// Successive samples with the finger down are one continuing press, so a plan drags by yielding
// this with a changing position.
PointerSample Down(const Vec2 position) {
  return {true, position};
}

PointerSample Up(const Vec2 position) {
  return {false, position};
}

// Shortens a step that is too long but keeps its direction: (30, 40) has length 50, so a limit of
// 30 gives (18, 24). A zero vector is returned before any division by its length.
Vec2 Clamp(const Vec2 v, const float limit) {
  const float length = glm::length(v);
  return length > limit ? v * (limit / length) : v;
}

// What the main camera sees at a world point, in screen pixels.
std::optional<Vec2> ScreenPoint(Runtime& runtime, const Vec3& world) {
  const Camera* camera = Camera::main(runtime);
  if (!camera) return std::nullopt;
  const Vec3 screen = camera->WorldToScreenPoint(world);
  // Written as a negated test so that a NaN depth is refused along with points at or behind the
  // camera, whose projection would send the finger to a meaningless place.
  if (!(screen.z > 0) || !std::isfinite(screen.x) || !std::isfinite(screen.y)) return std::nullopt;
  return Vec2(screen.x, screen.y);
}

// The object a press at `screen` lands on, as the game's own hit test finds it.
GameObject* ObjectAt(Runtime& runtime, const Vec2 screen) {
  const Camera* camera = Camera::main(runtime);
  if (!camera) return nullptr;
  RaycastHit hit;
  if (!Physics::Raycast(runtime, camera->ScreenPointToRay(screen), hit)) return nullptr;
  return hit.gameObject;
}

// The far edges are excluded: on a screen 720 wide, x = 719.5 is on it and x = 720 is not.
bool OnScreen(Runtime& runtime, const Vec2 p) {
  const Vec2 size = runtime.screenSize();
  return p.x >= 0 && p.y >= 0 && p.x < size.x && p.y < size.y;
}

// A screen point near `around` where a press lands on `object` (and on no
// button), trying a few nearby points; none when the object is not there.
std::optional<Vec2> PressPointOn(Runtime& runtime, const GameObject& object, const Vec2 around) {
  // The exact point comes first and the others lie at most 12 pixels away, so a target partly
  // covered by something else can still be pressed without straying far from it.
  static constexpr float kOffsets[][2] = {{0, 0},  {0, 6},   {0, -6}, {6, 0},   {-6, 0},
                                          {0, 12}, {0, -12}, {12, 0}, {-12, 0}, {8, 8},
                                          {-8, 8}, {8, -8},  {-8, -8}};
  for (const auto& offset : kOffsets) {
    const Vec2 p = around + Vec2(offset[0], offset[1]);
    // Buttons are tested before the ray because a press there would go to the interface even when
    // the wanted object lies behind it.
    if (!OnScreen(runtime, p) || ButtonAt(runtime, p)) continue;
    if (ObjectAt(runtime, p) == &object) return p;
  }
  return std::nullopt;
}

// Without a level controller, as between scenes, this reads Tutorial, which no plan waits on or
// acts in. Loops that require another state therefore stop when the level goes away.
g::GameStates State() {
  const g::LevelController* level = g::LevelController::instance.get();
  return level ? level->currentGameState : g::GameStates::Tutorial;
}

bool Shown(const Ref<GameObject>& object) {
  return object && object->activeInHierarchy();
}

// The bottle's collider is the signal: while it is enabled Drive creams, and while it is not Drive
// may lay a stencil.
bool BottleInPlay() {
  const g::CameraController* cameras = g::CameraController::instance.get();
  return cameras && cameras->sunCreamCollider && cameras->sunCreamCollider->enabled();
}

// The index is both the child's place in the strip and the stencil's place in the level's list,
// which is how ChooseStencil's answer can be used here. A missing link on the way gives nullptr.
g::StencilController* StripStencil(int index) {
  const g::InteractionController* interaction = g::InteractionController::instance.get();
  const Transform* strip = interaction ? interaction->stencilContainer.get() : nullptr;
  Transform* child = strip ? strip->GetChild(index) : nullptr;
  return child ? child->gameObject().GetComponent<g::StencilController>() : nullptr;
}

// The stencil copy being carried, with the strip index it was made from.
g::StencilController* CarriedCopy() {
  const g::InteractionController* interaction = g::InteractionController::instance.get();
  // currentStencilObject alone is not enough: it can still be set when nothing is being carried,
  // so isDropped has to be true as well.
  if (!interaction || !interaction->isDropped || !interaction->currentStencilObject) return nullptr;
  return interaction->currentStencilObject->GetComponent<g::StencilController>();
}

// The laid stencil whose opening the slider measures: a lift after the
// laying (the strip takes presses again once the bottle is let go) may have
// made another copy the current one.
GameObject* MeasuredStencil() {
  const g::LevelCreater* creater = g::LevelCreater::instance.get();
  const GameObject* character = creater ? creater->character.get() : nullptr;
  const auto* measurer =
      character ? character->GetComponentInChildren<g::UVHandler>(true) : nullptr;
  g::StencilController* stencil = measurer ? measurer->currentStencil.get() : nullptr;
  return stencil ? &stencil->gameObject() : nullptr;
}

// The share of the measured stencil's opening found creamed so far.
float MeasuredShare() {
  GameObject* laid = MeasuredStencil();
  const auto* stencil = laid ? laid->GetComponent<g::StencilController>() : nullptr;
  if (!stencil || !(stencil->currentStencil.paintableUVCount > 0)) return 0;
  return stencil->currentStencil.paintedUVCount / stencil->currentStencil.paintableUVCount;
}

// The bar reads full at 95 %, but the score counts every vertex: a careful
// player goes on over the rim until the count has (nearly) all of it.
constexpr float kCreamedEnough = 0.997f;

bool CreamedEnough() {
  return g::SliderValue() >= 1 && MeasuredShare() >= kCreamedEnough;
}

// Where the cream stream (along the particle's up axis) crosses the sheet of
// the laid stencil: where it paints through the opening.
std::optional<Vec3> CreamPoint(const g::DragHandler& bottle, const Transform& sheet) {
  // Ray against plane: t = n·(s - o) / (n·d). With the nozzle at the origin, d = (0, 0.6, 0.8), n
  // = (0, 0, 1) and the sheet at z = 0.4, t is 0.5 and the crossing is (0, 0.3, 0.4).
  const GameObject* particle = bottle.particle.get();
  if (!particle) return std::nullopt;
  const Vec3 origin = particle->transform().position();
  const Vec3 direction = particle->transform().up();
  const Vec3 normal = sheet.forward();
  const float facing = glm::dot(normal, direction);
  // A stream almost parallel to the sheet has no usable crossing, and the division below would
  // blow up.
  if (std::abs(facing) < 1e-4f) return std::nullopt;
  const float t = glm::dot(normal, sheet.position() - origin) / facing;
  // Refuses a crossing behind the nozzle, a NaN, and one more than 10 units along the stream.
  // Cream then steers by the bottle's grip point instead.
  if (!(t > 0) || t > 10) return std::nullopt;
  return origin + direction * t;
}

}  // namespace

// Random numbers are drawn only when a chaos seed is given, so the 0 used without one has no
// effect on play.
Autoplayer::Autoplayer(Runtime& runtime, AutoplayOptions options)
    : runtime_(runtime), options_(std::move(options)) {
  random_ = options_.chaosSeed.value_or(0) ^ 0x9E3779B97F4A7C15ull;
  plan_ = Drive();
}

Autoplayer::~Autoplayer() = default;

uint64_t Autoplayer::Random() {
  // SplitMix64: the same numbers on every machine and library.
  uint64_t z = (random_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The shift keeps the top 53 bits, as many as a double holds exactly, and the division scales them
// to the unit interval before they are stretched over low to high.
float Autoplayer::RandomFloat(const float low, const float high) {
  const double unit = static_cast<double>(Random() >> 11) / static_cast<double>(1ull << 53);
  return low + static_cast<float>(unit) * (high - low);
}

void Autoplayer::Act(const int64_t frame, PointerSample& sample) {
  (void)frame;
  // Once the run is over the finger stays lifted where it last was, so nothing more is pressed
  // while the remaining frames run.
  if (done_) {
    sample = Up(sample_.position);
    sample_ = sample;
    return;
  }
  // The draw stands last in the condition, so numbers are used up only in the game scene and
  // outside a chaos spell. A spell starts on average once in 150 such frames.
  if (options_.chaosSeed && !inChaos_ && runtime_.activeScene() == kGameScene &&
      Random() % 150 == 0) {
    inChaos_ = true;
    // Replacing the plan drops Drive together with whatever it was in the middle of. That is
    // harmless because a new Drive works out what to do from the scene alone. The spell lasts 3 to
    // 72 random frames.
    plan_ = Chaos(3 + static_cast<int>(Random() % 70));
  }
  // Drive loops forever, so a plan that runs out is a finished chaos spell. The new Drive has to
  // supply this same frame's sample, or the frame would repeat the old one.
  if (!plan_.Next(sample_)) {
    inChaos_ = false;
    plan_ = Drive();
    if (!plan_.Next(sample_)) sample_ = Up(sample_.position);
  }
  if (inChaos_) ++chaosFrames_;
  sample = sample_;
}

void Autoplayer::AfterFrame(const double cpuSeconds, const double wallSeconds) {
  worstFrame_ = std::max(worstFrame_, cpuSeconds);
  worstFrameWall_ = std::max(worstFrameWall_, wallSeconds);
  g::LevelController* level = g::LevelController::instance.get();
  if (level && level != level_.get()) StartLevelRecord();
  CheckInvariants();
  if (!done_ && !stuck_ && level_ && runtime_.frame() - levelStart_ > kLevelFrameLimit) {
    const std::string text = "level " + std::to_string(attempt_) + " did not finish in " +
                             std::to_string(kLevelFrameLimit) + " frames (state " +
                             std::string(EnumName(State())) + ", slider " +
                             std::to_string(g::SliderValue()) + ")";
    // Under chaos a stuck level is a finding, not the end: the random input
    // goes on over it.
    if (options_.chaosSeed) {
      newErrors_.push_back("frame " + std::to_string(runtime_.frame()) + ": " + text);
      ++stuckLevels_;
      stuck_ = true;
    } else {
      Error(text);
      done_ = true;
    }
  }
}

void Autoplayer::StartLevelRecord() {
  level_ = g::LevelController::instance;
  ++attempt_;
  levelStart_ = runtime_.frame();
  worstFrame_ = 0;
  worstFrameWall_ = 0;
  laid_.clear();
  answered_ = false;
  stuck_ = false;
  const g::Level* content = g::CurrentLevelRecord();
  // Each stencil lays once: a level fails on wrong stencils alone only when
  // it has as many wrong ones as it needs stencils; otherwise the correct
  // ones laid after them still score.
  int wrong = 0;
  if (content)
    for (const g::Stencil& s : content->stencils) wrong += !s.isCorrectStencil;
  expectedWin_ = !(Failing() && content && wrong >= content->correctStencilCount);
}

bool Autoplayer::Failing() const {
  if (options_.failFirst) return attempt_ % 2 == 1;
  return options_.failEvery > 0 && attempt_ % options_.failEvery == 0;
}

// A correct stencil not yet laid in this level (any correct one once all
// are), or on a level meant to fail a wrong one.
int Autoplayer::ChooseStencil() const {
  const g::Level* level = g::CurrentLevelRecord();
  if (!level) return -1;
  const int count = static_cast<int>(level->stencils.size());
  const bool wantCorrect = !Failing() || expectedWin_;
  int fallback = -1;
  for (int i = 0; i < count; ++i) {
    if (level->stencils[i].isCorrectStencil != wantCorrect) continue;
    if (std::find(laid_.begin(), laid_.end(), i) == laid_.end()) return i;
  }
  // A stencil once laid lifts no more: any other one not yet laid.
  for (int i = 0; i < count && fallback < 0; ++i)
    if (std::find(laid_.begin(), laid_.end(), i) == laid_.end()) fallback = i;
  return fallback;
}

// True once the camera, the strip, the bottle and the laid stencil have kept
// still for a few frames: the moves between stages are over.
bool Autoplayer::Steady() {
  std::vector<Vec3> positions;
  if (const Camera* camera = Camera::main(runtime_))
    positions.push_back(camera->transform().position());
  if (const g::CameraController* cameras = g::CameraController::instance.get()) {
    if (cameras->stencilBG) positions.push_back(cameras->stencilBG->transform().position());
    if (cameras->sunCream) positions.push_back(cameras->sunCream->transform().position());
  }
  if (const g::InteractionController* interaction = g::InteractionController::instance.get()) {
    if (interaction->currentStencilObject)
      positions.push_back(interaction->currentStencilObject->transform().position());
  }
  // An object appearing or vanishing changes the length of the list and counts as movement. It
  // also keeps the loop below inside both lists.
  bool still = positions.size() == steadyPositions_.size();
  for (size_t i = 0; still && i < positions.size(); ++i)
    still = glm::distance(positions[i], steadyPositions_[i]) < 1e-5f;
  steadyPositions_ = std::move(positions);
  steadyFrames_ = still ? steadyFrames_ + 1 : 0;
  // The first look only sets the positions to compare with, so it takes four equal looks in a row
  // to be steady.
  return steadyFrames_ >= 3;
}

PointerPlan Autoplayer::Drive() {
  while (true) {
    const Vec2 at = sample_.position;
    g::LevelController* level = g::LevelController::instance.get();
    g::CanvasController* canvas = g::CanvasController::instance.get();
    if (!level || !canvas || runtime_.activeScene() != kGameScene) {
      co_yield Up(at);
      continue;
    }
    if (const g::PauseController* pause = g::PauseController::instance.get();
        pause && pause->isPaused) {
      SUNTAN_RUN_PLAN_OR_WAIT(LeavePause(), at);
      continue;
    }
    if (Shown(canvas->winPanel) || Shown(canvas->failPanel)) {
      SUNTAN_RUN_PLAN_OR_WAIT(AnswerFinishPanel(), at);
      continue;
    }
    const g::GameStates state = level->currentGameState;
    const g::StageController* stages = g::StageController::instance.get();
    const g::LevelCreater* creater = g::LevelCreater::instance.get();
    const g::Level* content = g::CurrentLevelRecord();
    const bool stagesLeft = stages && !stages->stageCompleted && creater && content &&
                            creater->usedStencilCount < content->correctStencilCount;
    const bool steady = Steady();
    if (state == g::GameStates::TakingOfShirt && content && !content->isMale) {
      if (steady) {
        SUNTAN_RUN_PLAN_OR_WAIT(SwipeSwimsuit(), at);
        continue;
      }
    } else if ((state == g::GameStates::StencilPuzzle || state == g::GameStates::SunCreamPaint) &&
               stagesLeft) {
      if (BottleInPlay()) {
        if (g::SliderValue() < 1 && steady) {
          SUNTAN_RUN_PLAN_OR_WAIT(Cream(), at);
          continue;
        }
      } else if (state == g::GameStates::StencilPuzzle && steady) {
        const int index = ChooseStencil();
        if (index >= 0) {
          SUNTAN_RUN_PLAN_OR_WAIT(LayStencil(index), at);
          continue;
        }
      }
    }
    co_yield Up(at);
  }
}

// The finger goes down, covers the way in four equal moves and lets go, as a drag spread over
// frames and not one jump. It then waits up to 240 frames for the state to change, so that Drive
// does not swipe again while the game is still reacting.
PointerPlan Autoplayer::SwipeSwimsuit() {
  const Vec2 size = runtime_.screenSize();
  const Vec2 from(size.x * 0.5f, size.y * 0.72f);
  const Vec2 to(size.x * 0.52f, size.y * 0.42f);
  co_yield Down(from);
  for (int i = 1; i <= 4; ++i) co_yield Down(Lerp(from, to, i / 4.0f));
  co_yield Up(to);
  for (int i = 0; i < 240 && State() == g::GameStates::TakingOfShirt; ++i) co_yield Up(to);
}

PointerPlan Autoplayer::LayStencil(const int index) {
  Vec2 at = sample_.position;
  for (int attempt = 0; attempt < 6; ++attempt) {
    g::InteractionController* interaction = g::InteractionController::instance.get();
    g::StencilController* stencil = StripStencil(index);
    if (!interaction || !stencil || State() != g::GameStates::StencilPuzzle) co_return;
    const std::optional<Vec2> seen = ScreenPoint(runtime_, stencil->transform().position());
    const std::optional<Vec2> press =
        seen ? PressPointOn(runtime_, stencil->gameObject(), *seen) : std::nullopt;
    if (!press) {
      co_yield Up(at);
      co_return;
    }
    at = *press;
    co_yield Down(at);

    // On the raised stencil a drag towards the body lifts it.
    for (int frame = 0; frame < 12 && interaction->liftPending() && !CarriedCopy(); ++frame) {
      const std::optional<Vec2> body =
          interaction->targetStencilPoint
              ? ScreenPoint(runtime_, interaction->targetStencilPoint->position())
              : std::nullopt;
      const Vec2 way = body ? *body - at : Vec2(0, 1);
      const float length = glm::length(way);
      at += length > 0 ? way / length * 8.0f : Vec2(0, 8);
      co_yield Down(at);
    }

    // Not lifted: a slide that brings the stencil to the active place and
    // keeps on long enough for a lift.
    if (!CarriedCopy()) {
      const float step = runtime_.time().deltaTime();
      int stuck = 0;
      float lastX = std::numeric_limits<float>::infinity();
      for (int frame = 0; frame < 300; ++frame) {
        stencil = StripStencil(index);
        const std::optional<Vec2> target = ScreenPoint(runtime_, interaction->targetPosition);
        const std::optional<Vec2> now =
            stencil ? ScreenPoint(runtime_, stencil->transform().position()) : std::nullopt;
        if (!target || !now || State() != g::GameStates::StencilPuzzle) break;
        const float error = target->x - now->x;
        const float x = stencil->transform().position().x;
        stuck = std::abs(x - lastX) < 1e-4f ? stuck + 1 : 0;
        lastX = x;
        const bool ready = stencil->isStencilActive &&
                           interaction->timer > interaction->sliderInteractionTime + 2 * step;
        if (ready && (std::abs(error) < 2.0f || stuck >= 6)) break;
        at.x += std::clamp(error * 0.5f, -kMaxPointerStep, kMaxPointerStep);
        co_yield Down(at);
      }
      co_yield Up(at);
      co_yield Up(at);
      continue;  // the press on it again lifts it
    }

    // Lifted: carry the copy over the target point and let go there.
    g::StencilController* copy = CarriedCopy();
    if (copy && copy->currentStencil.id != index) {
      co_yield Up(at);  // the strip moved under the finger: not this one, back it goes
      for (int i = 0; i < 30; ++i) co_yield Up(at);
      continue;
    }
    int close = 0;
    for (int frame = 0; frame < 400; ++frame) {
      copy = CarriedCopy();
      const Transform* target = interaction->targetStencilPoint.get();
      if (!copy || !target) break;
      const Vec3 c = copy->transform().position();
      const g::LevelCreater* creater = g::LevelCreater::instance.get();
      const Vec3 t = interaction->DropSpot(creater ? creater->usedStencilCount : 0);
      const Vec3 aim(t.x, c.y, t.z);
      const std::optional<Vec2> from = ScreenPoint(runtime_, c);
      const std::optional<Vec2> to = ScreenPoint(runtime_, aim);
      if (!from || !to) break;
      const float flat = glm::length(Vec2(t.x - c.x, t.z - c.z));
      close = glm::distance(c, t) < interaction->targetStencilDistance - 0.002f && flat < 0.01f
                  ? close + 1
                  : 0;
      if (close >= 3) break;
      at += Clamp((*to - *from) * 0.5f, kMaxPointerStep);
      co_yield Down(at);
    }
    co_yield Up(at);
    for (int i = 0; i < 5; ++i) co_yield Up(at);
    if (State() == g::GameStates::SunCreamPaint || BottleInPlay()) {
      laid_.push_back(index);
      co_return;
    }
    for (int i = 0; i < 60; ++i) co_yield Up(at);  // rejected: the strip takes it back
  }
}

PointerPlan Autoplayer::Cream() {
  Vec2 at = sample_.position;
  const g::LevelCreater* creater = g::LevelCreater::instance.get();
  const int usedBefore = creater ? creater->usedStencilCount : 0;
  for (int stroke = 0; stroke < 8; ++stroke) {
    const g::CameraController* cameras = g::CameraController::instance.get();
    GameObject* bottleObject = cameras ? cameras->sunCream.get() : nullptr;
    g::DragHandler* bottle = bottleObject ? bottleObject->GetComponent<g::DragHandler>() : nullptr;
    GameObject* laid = MeasuredStencil();
    const PaintMask* mask = laid ? laid->GetComponentInChildren<PaintMask>(true) : nullptr;
    if (!bottle || !mask || !BottleInPlay() || CreamedEnough()) co_return;
    // The laid stencil ends its glide at its full size: wait for it.
    for (int i = 0; i < 180 && laid && laid->transform().localScale().x < 1.4999f; ++i) {
      co_yield Up(at);
      laid = MeasuredStencil();
    }
    if (!laid) co_return;
    Vec3 grip = bottleObject->transform().position();
    if (const auto* box = bottleObject->GetComponent<BoxCollider>())
      grip = bottleObject->transform().TransformPoint(box->center);
    const std::optional<Vec2> seen = ScreenPoint(runtime_, grip);
    const std::optional<Vec2> press =
        seen ? PressPointOn(runtime_, *bottleObject, *seen) : std::nullopt;
    if (!press) co_return;
    at = *press;
    co_yield Down(at);
    if (!bottle->isDragging) {
      co_yield Up(at);
      for (int i = 0; i < 20; ++i) co_yield Up(at);
      continue;
    }

    // Rows across the sheet, a brush width apart, swept back and forth with
    // the stream's meeting point steered along them.
    float radius = 0.02f;
    if (bottle->particle)
      if (const auto* stream = bottle->particle->GetComponent<PaintStream>())
        radius = std::max(stream->radius, 0.005f);
    const Transform& sheet = mask->transform();
    const Vec3 scale = sheet.lossyScale();
    const float along = radius * 0.9f;  // the path's advance a frame
    bool full = false;
    // Passes after the first three keep the bottle down once the bar is
    // full (letting go would send the stencil on) and go on over the rim.
    for (int pass = 0; pass < 9 && !full; ++pass) {
      if (pass >= 3 && g::SliderValue() < 1) break;
      // Later strokes and passes reach past the sheet's edge: the stream
      // comes in at a slant, so skin under the opening's rim is reached from
      // outside it.
      const float reach = 1.0f + 0.25f * static_cast<float>(stroke + pass / 3);
      const Vec2 sheetSize = mask->size * reach;
      const float width = sheetSize.x * std::abs(scale.x);
      const float height = sheetSize.y * std::abs(scale.y);
      const int rows = std::max(2, static_cast<int>(std::ceil(height / (radius * 1.2f))) + 1);
      for (int row = 0; row < rows && !full; ++row) {
        const float v = (static_cast<float>(row) + (pass % 2 ? 0.5f : 0.0f)) / (rows - 1) - 0.5f;
        const bool leftToRight = (row + pass) % 2 == 0;
        const int steps = std::max(2, static_cast<int>(std::ceil(width / along)));
        for (int s = 0; s <= steps; ++s) {
          if (CreamedEnough() || !bottle->isDragging) {
            full = true;
            break;
          }
          const float u = (leftToRight ? s : steps - s) / static_cast<float>(steps) - 0.5f;
          const Vec3 goal = sheet.TransformPoint(Vec3(u * sheetSize.x, v * sheetSize.y, 0));
          const std::optional<Vec3> stream = CreamPoint(*bottle, sheet);
          const std::optional<Vec2> to = ScreenPoint(runtime_, goal);
          const std::optional<Vec2> from =
              stream ? ScreenPoint(runtime_, *stream) : ScreenPoint(runtime_, grip);
          if (to && from) at += Clamp((*to - *from) * 0.5f, kMaxPointerStep);
          co_yield Down(at);
        }
      }
    }
    co_yield Up(at);
    for (int i = 0; i < 10; ++i) co_yield Up(at);
    if (g::SliderValue() >= 1) {
      // The hand-off: the bottle goes home and the stencil is swiped away.
      for (int i = 0; i < 300; ++i) {
        creater = g::LevelCreater::instance.get();
        if (!creater || creater->usedStencilCount != usedBefore) break;
        co_yield Up(at);
      }
      co_return;
    }
  }
}

PointerPlan Autoplayer::AnswerFinishPanel() {
  Vec2 at = sample_.position;
  g::CanvasController* canvas = g::CanvasController::instance.get();
  if (!canvas) co_return;
  const bool won = Shown(canvas->winPanel);
  // Watch the accuracy bar count up and the stars pop, as a player would.
  for (int i = 0; i < 300; ++i) {
    canvas = g::CanvasController::instance.get();
    if (!canvas) co_return;
    if (!won) {
      if (i >= 30) break;
    } else if (const Image* bar = canvas->accuracySliderIMG.get()) {
      if (bar->fillAmount >= std::clamp(canvas->AccuracyRate(), 0.0f, 1.0f) && i >= 30) break;
    } else if (i >= 60) {
      break;
    }
    co_yield Up(at);
  }
  const Ref<GameObject>& panel = won ? canvas->winPanel : canvas->failPanel;
  Button* button = panel ? panel->GetComponentInChildren<Button>() : nullptr;
  RectTransform* rect = button ? button->gameObject().GetComponent<RectTransform>() : nullptr;
  if (!rect) {
    Error("the finish panel has no button to press");
    done_ = true;
    co_return;
  }
  const Vec2 press = rect->GetScreenRect().center();
  if (ButtonAt(runtime_, press) != button) {
    Error("the finish panel's button cannot be pressed at its own centre");
    done_ = true;
    co_return;
  }
  if (!answered_) {
    answered_ = true;
    LevelReport report;
    report.number = canvas->currentLevel + 1;
    report.content = canvas->level;
    report.won = won;
    report.expectedWin = expectedWin_;
    report.accuracy = canvas->accuracyRate;
    for (const Ref<g::Star>& star : canvas->stars) report.stars += star && star->animDone ? 1 : 0;
    report.frames = runtime_.frame() - levelStart_;
    report.worstFrameSeconds = worstFrame_;
    report.worstFrameWallSeconds = worstFrameWall_;
    report.byChaos = inChaos_;
    if (const g::Level* content = g::CurrentLevelRecord()) {
      report.male = content->isMale;
      for (const g::Stencil& stencil : content->stencils) {
        // "StencilHeart" reads "heart".
        std::string name = stencil.stencilPref ? stencil.stencilPref->name() : "?";
        if (name.starts_with("Stencil") && name.size() > 7) name = name.substr(7);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        report.strip +=
            (report.strip.empty() ? "" : " ") + name + (stencil.isCorrectStencil ? "+" : "");
        report.designs.push_back(std::move(name));
      }
      std::sort(report.designs.begin(), report.designs.end());
    }
    reports_.push_back(report);
    newReports_.push_back(report);
  }
  const Ref<g::LevelController> before = g::LevelController::instance;
  co_yield Down(press);
  co_yield Up(press);
  for (int i = 0; i < 10 && g::LevelController::instance == before; ++i) co_yield Up(press);
  if (static_cast<int>(reports_.size()) >= options_.levels) done_ = true;
}

// Presses one button per call. With the settings open that is only the way out of them; as long as
// the game still reads as paused, Drive calls this again and the next press can resume it.
PointerPlan Autoplayer::LeavePause() {
  const g::PauseController* pause = g::PauseController::instance.get();
  if (!pause) co_return;
  const bool inSettings = Shown(pause->settingsPanel);
  GameObject* const button = inSettings
                                 ? runtime_.Find("Canvas/SettingsPanel/BackButton")
                                 : runtime_.Find("Canvas/PausePanel/Dim/PauseMenu/ResumeButton");
  RectTransform* const rect = button ? button->GetComponent<RectTransform>() : nullptr;
  if (!rect) {
    Error("the pause menu has no way back to the game");
    done_ = true;
    co_return;
  }
  const Vec2 press = rect->GetScreenRect().center();
  co_yield Down(press);
  co_yield Up(press);
}

PointerPlan Autoplayer::Chaos(const int frames) {
  Vec2 at = sample_.position;
  bool down = sample_.down;
  const Vec2 size = runtime_.screenSize();
  for (int i = 0; i < frames; ++i) {
    const uint64_t pick = Random() % 100;
    if (pick < 15) {
      down = !down;
    } else if (pick < 55) {
      at += Vec2(RandomFloat(-40, 40), RandomFloat(-40, 40));
    } else if (pick < 70) {
      at = Vec2(RandomFloat(0, size.x), RandomFloat(0, size.y));
    } else if (pick < 80) {
      const g::CameraController* cameras = g::CameraController::instance.get();
      if (cameras && cameras->sunCream)
        if (auto p = ScreenPoint(runtime_, cameras->sunCream->transform().position())) at = *p;
    } else if (pick < 90) {
      const g::Level* level = g::CurrentLevelRecord();
      const int count = level ? static_cast<int>(level->stencils.size()) : 0;
      if (const g::StencilController* s =
              count ? StripStencil(static_cast<int>(Random() % count)) : nullptr)
        if (auto p = ScreenPoint(runtime_, s->transform().position())) at = *p;
    } else {
      std::vector<Button*> buttons = runtime_.FindObjectsOfType<Button>();
      if (!buttons.empty()) {
        Button* button = buttons[Random() % buttons.size()];
        if (auto* rect = button->gameObject().GetComponent<RectTransform>())
          at = rect->GetScreenRect().center();
      }
    }
    at = glm::clamp(at, Vec2(0), size - Vec2(1));
    co_yield PointerSample{down, at};
  }
  co_yield Up(at);
}

void Autoplayer::Error(const std::string& text) {
  ++errorCount_;
  newErrors_.push_back("frame " + std::to_string(runtime_.frame()) + ": " + text);
}

void Autoplayer::CheckInvariants() {
  const float slider = g::SliderValue();
  if (!((slider >= 0 && slider <= 0.95f) || slider == 1)) {
    Error("the slider reads " + std::to_string(slider) + ", outside 0..0.95 and not 1");
  }
  const g::LevelCreater* creater = g::LevelCreater::instance.get();
  const g::Level* content = g::CurrentLevelRecord();
  if (creater && content && creater->usedStencilCount > content->correctStencilCount)
    Error("usedStencilCount " + std::to_string(creater->usedStencilCount) + " exceeds " +
          std::to_string(content->correctStencilCount));

  int levels = 0;
  int characters = 0;
  for (const auto& object : runtime_.objects()) {
    if (object->isTemplate() || object->destroyRequested()) continue;
    if (object->GetComponent<g::LevelController>()) ++levels;
    if (object->GetComponent<g::CharacterController>()) ++characters;
  }
  if (runtime_.activeScene() == kGameScene && (levels != 1 || characters > 1))
    Error(std::to_string(levels) + " level controllers and " + std::to_string(characters) +
          " characters in the scene");

  // Every live routine runs on a component that is still alive; the check
  // looks at what the runtime runs, so it does not touch a dead owner.
  const std::vector<Component*>& alive = runtime_.components();
  const std::unordered_set<const Component*> living(alive.begin(), alive.end());
  for (const Component* owner : runtime_.liveRoutineOwners()) {
    if (living.count(owner)) continue;
    Error("a routine is left on a component that is no longer alive");
    break;
  }

  // The state moves only along the game's transitions; a new scene starts afresh.
  g::LevelController* level = g::LevelController::instance.get();
  if (level != stateOf_.get()) {
    stateOf_ = level;
    lastState_ = -1;
  }
  if (!level) return;
  const int now = static_cast<int>(level->currentGameState);
  if (lastState_ >= 0 && now != lastState_) {
    const auto from = static_cast<g::GameStates>(lastState_);
    const auto to = static_cast<g::GameStates>(now);
    if (!g::CanChangeGameState(from, to))
      Error("the game state went from " + std::string(EnumName(from)) + " to " +
            std::string(EnumName(to)));
  }
  lastState_ = now;
}

int64_t ResidentBytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  char text[128] = {};
  const size_t n = std::fread(text, 1, sizeof text - 1, statm);
  std::fclose(statm);
  // "size resident ...", in pages.
  char* end = nullptr;
  std::strtoll(text, &end, 10);
  if (end == text || n == 0) return 0;
  const char* residentAt = end;
  const int64_t resident = std::strtoll(residentAt, &end, 10);
  if (end == residentAt) return 0;
  return resident * static_cast<int64_t>(sysconf(_SC_PAGESIZE));
}

// Writes only what changed since the last sample. A press or release carries its position, so a
// move in the same frame needs no event of its own, and a finger that keeps still adds nothing.
void PointerRecorder::Record(const int64_t frame, const PointerSample& sample) {
  if (sample.down != last_.down) {
    events_.push_back(
        {frame, sample.down ? PointerAction::Down : PointerAction::Up, sample.position});
  } else if (sample.position != last_.position) {
    events_.push_back({frame, PointerAction::Move, sample.position});
  }
  last_ = sample;
}

// One event a line, with a comma after each but the last, as JSON allows none there. Without
// events the result is still a valid empty array.
std::string PointerRecorder::ToJson() const {
  std::string out = "[\n";
  for (size_t i = 0; i < events_.size(); ++i)
    out += "  " + PointerEventJson(events_[i]) + (i + 1 < events_.size() ? ",\n" : "\n");
  return out + "]\n";
}

#undef SUNTAN_RUN_PLAN

}  // namespace suntan
