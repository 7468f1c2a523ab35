// The renderer's decisions from frame to frame, without GL: a small beach
// of draws (the sand, a lounger, a ball) seen frame after frame.

#include "platform/gl/scene_decisions.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

namespace suntan::gl {
namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 200;

SceneDraw Draw(const uint64_t key, const Vec3& min, const Vec3& max, const bool casts = true) {
  SceneDraw d;
  d.instanceKey = key;
  d.meshId = 100 + key;
  d.worldBounds = {min, max};
  d.castShadows = casts;
  return d;
}

SceneDraw Sand() {
  return Draw(1, {-5, -0.1f, -5}, {5, 0, 5}, false);
}
SceneDraw Lounger() {
  return Draw(2, {-1, 0, -2}, {1, 0.5f, 2});
}
SceneDraw Ball(const float x = 3.0f) {
  return Draw(3, {x - 0.5f, 0, 2.5f}, {x + 0.5f, 1, 3.5f});
}

// Looking straight down on the sand, which fills the screen.
Mat4 TopView() {
  return glm::orthoLH_NO(-5.0f, 5.0f, -5.0f, 5.0f, 0.1f, 100.0f) *
         glm::lookAtLH(Vec3(0, 10, 0), Vec3(0), Vec3(0, 0, 1));
}

// Each draw shown with inputs of one byte, `inputs[i]` for the draw `i`
// (what moves is told by the byte changing).
void Show(Sightings& seen, const std::vector<SceneDraw>& draws, const std::vector<uint8_t>& inputs,
          const bool castersOnly) {
  seen.Clear();
  for (size_t i = 0; i < draws.size(); ++i) {
    if (castersOnly && !draws[i].castShadows) continue;
    seen.Add(static_cast<int>(i), {inputs[i]});
  }
}

// The shadow records over frames, as the shadow pass keeps them.
struct Shadow {
  ShadowRecords records;
  Sightings seen;
  StillMapPlan plan;
  uint64_t frame = 0;
  bool changed = false;

  // One frame: the still map is stale on the first (a fresh fit).
  void Frame(const std::vector<SceneDraw>& draws, const std::vector<uint8_t>& inputs) {
    ++frame;
    Show(seen, draws, inputs, true);
    bool stale = frame == 1;
    changed = MatchCasters(records, draws, seen, frame, stale);
    PlanStillMap(records, frame, stale, plan);
  }
  const ShadowCaster& Of(const uint64_t key) const {
    for (const ShadowCaster& c : records.casters)
      if (c.instanceKey == key) return c;
    ADD_FAILURE() << "no caster " << key;
    return records.casters.front();
  }
  std::vector<uint64_t> PlannedKeys() const {
    std::vector<uint64_t> keys;
    for (const int i : plan.casters) keys.push_back(records.casters[i].instanceKey);
    return keys;
  }
};

TEST(ShadowCasterDecisions, AMoverLeavesTheStillMapAndJoinsItAgainOnceSettled) {
  Shadow shadow;
  const std::vector<SceneDraw> draws = {Sand(), Lounger(), Ball()};
  shadow.Frame(draws, {0, 0, 0});
  EXPECT_TRUE(shadow.changed);  // they came
  EXPECT_TRUE(shadow.plan.clear);
  EXPECT_EQ(shadow.PlannedKeys(), (std::vector<uint64_t>{2, 3}));  // the sand casts none

  shadow.Frame(draws, {0, 0, 0});
  EXPECT_FALSE(shadow.changed);
  EXPECT_FALSE(shadow.plan.drawn());
  EXPECT_FALSE(AnyMoving(shadow.records, shadow.frame));

  // The ball turns: it is a mover, drawn over a copy of the still map, and
  // the still map, which holds it where it was, is drawn again without it.
  uint8_t turn = 1;
  bool stale = false;
  shadow.frame++;
  Show(shadow.seen, draws, {0, 0, turn}, true);
  EXPECT_TRUE(MatchCasters(shadow.records, draws, shadow.seen, shadow.frame, stale));
  EXPECT_TRUE(stale);
  PlanStillMap(shadow.records, shadow.frame, stale, shadow.plan);
  EXPECT_TRUE(shadow.plan.clear);
  EXPECT_EQ(shadow.PlannedKeys(), (std::vector<uint64_t>{2}));
  EXPECT_TRUE(AnyMoving(shadow.records, shadow.frame));
  EXPECT_FALSE(shadow.Of(3).inStill);

  // It keeps turning, then stands still: it joins the still map, drawn over
  // it without a clear, only after kSettleFrames.
  for (int i = 0; i < 10; ++i) {
    shadow.Frame(draws, {0, 0, ++turn});
    EXPECT_FALSE(shadow.plan.drawn()) << "moving frame " << i;
  }
  const uint64_t lastMove = shadow.frame;
  while (shadow.frame < lastMove + kSettleFrames - 1) {
    shadow.Frame(draws, {0, 0, turn});
    EXPECT_FALSE(shadow.plan.drawn()) << "frame " << shadow.frame;
  }
  shadow.Frame(draws, {0, 0, turn});
  EXPECT_FALSE(shadow.plan.clear);
  EXPECT_EQ(shadow.PlannedKeys(), (std::vector<uint64_t>{3}));
  EXPECT_FALSE(AnyMoving(shadow.records, shadow.frame));
}

TEST(ShadowCasterDecisions, RecordsFollowTheirDrawsByIndexWhenTheFrameIsReordered) {
  Shadow shadow;
  shadow.Frame({Sand(), Lounger(), Ball()}, {0, 0, 0});
  // The next frame sorts them otherwise (the camera moved): each record
  // names its own draw's new place, and nothing counts as moved.
  const std::vector<SceneDraw> reordered = {Ball(), Sand(), Lounger()};
  shadow.Frame(reordered, {0, 0, 0});
  EXPECT_FALSE(shadow.changed);
  EXPECT_EQ(shadow.Of(2).draw, 2);
  EXPECT_EQ(shadow.Of(3).draw, 0);
  EXPECT_EQ(shadow.Of(2).movedFrame, 0u);
}

TEST(ShadowCasterDecisions, DrawsOfOneInstanceAndMeshAreToldApartInOrder) {
  Shadow shadow;
  // Two flip-flops of one instance and mesh: the second one moves.
  const std::vector<SceneDraw> two = {Draw(5, {0, 0, 0}, {1, 1, 1}), Draw(5, {2, 0, 0}, {3, 1, 1})};
  shadow.Frame(two, {0, 0});
  ASSERT_EQ(shadow.records.casters.size(), 2u);
  shadow.Frame(two, {0, 7});
  EXPECT_EQ(shadow.records.casters[0].movedFrame, 0u);
  EXPECT_EQ(shadow.records.casters[1].movedFrame, shadow.frame);

  // The mover goes: the still map did not hold it and stays as it is.
  bool stale = false;
  shadow.frame++;
  const std::vector<SceneDraw> one = {two[0]};
  Show(shadow.seen, one, {0}, true);
  EXPECT_TRUE(MatchCasters(shadow.records, one, shadow.seen, shadow.frame, stale));
  EXPECT_FALSE(stale);
  ASSERT_EQ(shadow.records.casters.size(), 1u);
  EXPECT_EQ(shadow.records.casters[0].draw, 0);
  EXPECT_EQ(shadow.records.casters[0].movedFrame, 0u) << "the one left is the still one";

  // The still one goes: the still map, which held it, is stale.
  shadow.frame++;
  shadow.seen.Clear();
  EXPECT_TRUE(MatchCasters(shadow.records, {}, shadow.seen, shadow.frame, stale));
  EXPECT_TRUE(stale);
  EXPECT_TRUE(shadow.records.casters.empty());
}

TEST(ShadowFitDecisions, TheFitIsKeptWhileTheCastersStayInsideIt) {
  const SunLight sun;
  std::vector<SceneDraw> draws = {Sand(), Lounger(), Ball()};
  ShadowFit fit;
  ASSERT_TRUE(FitShadowToCasters(draws, sun, fit));
  ShadowRecords kept;
  kept.fitted = true;
  kept.fittedSun = sun.direction;
  kept.lightViewProjection = fit.lightViewProjection;
  kept.textureMatrix = fit.textureMatrix;
  kept.normalOffset = fit.normalOffset;

  const struct {
    const char* what;
    float ballX;
    Vec3 sun;
    bool serves;
  } cases[] = {
      {"the same casters", 3.0f, sun.direction, true},
      {"the ball rolled a little inwards", 2.0f, sun.direction, true},
      {"the ball rolled out of the map", 6.0f, sun.direction, false},
      {"the sun turned", 3.0f, Vec3(0.3f, -1.0f, 0.0f), false},
  };
  for (const auto& c : cases) {
    draws[2] = Ball(c.ballX);
    SunLight now;
    now.direction = c.sun;
    ShadowFit fresh;
    ASSERT_TRUE(FitShadowToCasters(draws, now, fresh));
    EXPECT_EQ(FitStillServes(kept, draws, now.direction, fresh), c.serves) << c.what;
  }
  EXPECT_FALSE(FitShadowToCasters(std::vector<SceneDraw>{Sand()}, sun, fit))
      << "nothing casts a shadow";
}

// The ground's records over frames, as the main pass keeps them.
struct Ground {
  GroundRecords records;
  ShadowRecords shadow;
  Sightings seen;
  uint64_t frame = 0;
  std::vector<uint8_t> view = {1};
  PictureStep step = PictureStep::None;
  bool fromPicture = false;

  void Frame(std::vector<SceneDraw>& draws, const std::vector<uint8_t>& inputs,
             const bool complete = true) {
    ++frame;
    Show(seen, draws, inputs, false);
    MatchGround(records, shadow, draws, seen, frame);
    step = PlanGroundPicture(records, draws, TopView(), kWidth, kHeight, view);
    fromPicture = GroundPictureDrawn(records, draws, step, complete);
  }
};

TEST(GroundPictureDecisions, ThePictureIsDrawnOnceTheViewHasStoodStillAndThenKept) {
  Ground ground;
  std::vector<SceneDraw> draws = {Sand(), Lounger()};
  ground.Frame(draws, {0, 0});
  EXPECT_TRUE(draws[0].ground && draws[1].ground) << "a new scene starts still";
  EXPECT_EQ(ground.step, PictureStep::None) << "the view has not stood for two frames";
  ground.Frame(draws, {0, 0});
  EXPECT_EQ(ground.step, PictureStep::Whole);
  EXPECT_TRUE(ground.fromPicture);
  ASSERT_EQ(ground.records.members.size(), 2u);
  for (const GroundMember& m : ground.records.members)
    EXPECT_EQ(m.box.draw, -1) << "what the picture keeps names no draw of a past frame";
  ground.Frame(draws, {0, 0});
  EXPECT_EQ(ground.step, PictureStep::Parts);
  EXPECT_TRUE(ground.records.changes.empty()) << "nothing to draw into it again";
  EXPECT_TRUE(ground.fromPicture);

  // The camera moves: nothing is drawn into the picture while it moves.
  for (uint8_t v = 2; v < 5; ++v) {
    ground.view = {v};
    ground.Frame(draws, {0, 0});
    EXPECT_EQ(ground.step, PictureStep::None);
    EXPECT_FALSE(ground.fromPicture);
  }
  ground.Frame(draws, {0, 0});
  EXPECT_EQ(ground.step, PictureStep::Whole);
}

TEST(GroundPictureDecisions, APictureThatCouldNotBeDrawnIsTriedAgainNotTakenForGood) {
  Ground ground;
  std::vector<SceneDraw> draws = {Sand(), Lounger()};
  ground.Frame(draws, {0, 0});
  ground.Frame(draws, {0, 0}, false);
  EXPECT_EQ(ground.step, PictureStep::Whole);
  EXPECT_FALSE(ground.fromPicture);
  EXPECT_FALSE(ground.records.valid);
  ground.Frame(draws, {0, 0}, false);
  EXPECT_EQ(ground.step, PictureStep::Whole) << "asked again";
  EXPECT_FALSE(ground.fromPicture);
  ground.Frame(draws, {0, 0}, true);
  EXPECT_TRUE(ground.fromPicture);
  ground.Frame(draws, {0, 0});
  EXPECT_EQ(ground.step, PictureStep::Parts);
}

TEST(GroundPictureDecisions, ADrawThatMovesLeavesThePictureAndRedrawsOnlyItsOwnBox) {
  Ground ground;
  std::vector<SceneDraw> draws = {Sand(), Lounger()};
  ground.Frame(draws, {0, 0});
  ground.Frame(draws, {0, 0});
  ASSERT_TRUE(ground.fromPicture);

  // The lounger's cream changes: it is drawn as it is for
  // kGroundSettleFrames, its box of the picture drawn again as it leaves.
  ground.Frame(draws, {0, 1});
  EXPECT_FALSE(draws[1].ground);
  EXPECT_TRUE(draws[0].ground);
  EXPECT_EQ(ground.step, PictureStep::Parts);
  ASSERT_EQ(ground.records.changes.size(), 1u);
  const ReshadeBox& box = ground.records.changes[0];
  EXPECT_LT((box.x1 - box.x0) * (box.y1 - box.y0), kWidth * kHeight / 4);
  const int moved = static_cast<int>(ground.frame);
  while (ground.frame < static_cast<uint64_t>(moved) + kGroundSettleFrames - 1) {
    ground.Frame(draws, {0, 1});
    EXPECT_FALSE(draws[1].ground);
    EXPECT_TRUE(ground.records.changes.empty()) << "frame " << ground.frame;
  }
  // Settled: it joins the picture again, in its own box.
  ground.Frame(draws, {0, 1});
  EXPECT_TRUE(draws[1].ground);
  EXPECT_EQ(ground.step, PictureStep::Parts);
  EXPECT_EQ(ground.records.changes.size(), 1u);
}

TEST(GroundPictureDecisions, MostOfTheScreenChangingRedrawsTheWholePicture) {
  Ground ground;
  std::vector<SceneDraw> draws = {Sand(), Lounger()};
  ground.Frame(draws, {0, 0});
  ground.Frame(draws, {0, 0});
  ground.Frame(draws, {1, 0});  // the sand, over the whole screen
  EXPECT_EQ(ground.step, PictureStep::Whole);
  EXPECT_TRUE(ground.fromPicture);
}

TEST(GroundPictureDecisions, ADrawThatComesBesideKnownOnesWaitsAndMovingCastersStayOut) {
  Ground ground;
  std::vector<SceneDraw> draws = {Sand(), Lounger()};
  ground.Frame(draws, {0, 0});
  draws.push_back(Ball());
  ground.Frame(draws, {0, 0, 0});
  EXPECT_FALSE(draws[2].ground) << "it has just come";

  // A caster that moves is left out of the picture, though its draw stands
  // still long enough to join it.
  ground.shadow.casters.push_back({3, 103, 0, {}, ground.frame + 1, false, 2});
  for (uint64_t i = 0; i < kGroundSettleFrames + 5; ++i) ground.Frame(draws, {0, 0, 0});
  ASSERT_TRUE(Moving(ground.shadow.casters[0], ground.frame));
  EXPECT_FALSE(draws[2].ground);
  EXPECT_TRUE(draws[0].ground && draws[1].ground);

  // With no ground at all there is no picture.
  std::vector<SceneDraw> none;
  ground.Frame(none, {});
  EXPECT_EQ(ground.step, PictureStep::None);
  EXPECT_TRUE(ground.records.lastFrame.empty());
}

TEST(ReshadeDecisions, AMovingCastersShadowIsShadedAgainWithinTheGroundItFallsOn) {
  ShadowRecords shadow;
  std::vector<SceneDraw> draws = {Sand(), Lounger(), Ball()};
  for (SceneDraw& d : draws) d.ground = d.instanceKey != 3;
  const uint64_t frame = 50;
  shadow.casters.push_back({2, 102, 0, {}, 0, true, 1});
  shadow.casters.push_back({3, 103, 0, {}, frame - 1, false, 2});
  const SunLight sun;  // straight down
  std::vector<ReshadeBox> boxes;

  ReshadeBoxes(shadow, draws, sun, TopView(), kWidth, kHeight, frame, boxes);
  // The ball's shadow falls on the sand only, under the ball.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].draw, 0);
  bool whole = false;
  ReshadeBox ball;
  ASSERT_TRUE(ScreenBox(TopView(), draws[2].worldBounds, kWidth, kHeight, whole, ball));
  EXPECT_LE(boxes[0].x0, ball.x0 + 1);
  EXPECT_GE(boxes[0].x1, ball.x1 - 1);
  EXPECT_LT(boxes[0].x1 - boxes[0].x0, kWidth / 4);

  // Settled, nothing is shaded again.
  ReshadeBoxes(shadow, draws, sun, TopView(), kWidth, kHeight, frame + kSettleFrames, boxes);
  EXPECT_TRUE(boxes.empty());

  // A sun at the horizon sends the shadow anywhere: every ground draw whole.
  SunLight low;
  low.direction = Vec3(1, 0, 0);
  ReshadeBoxes(shadow, draws, low, TopView(), kWidth, kHeight, frame, boxes);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].x1 - boxes[0].x0, kWidth);
  EXPECT_EQ(boxes[0].y1 - boxes[0].y0, kHeight);
}

TEST(ScreenBoxDecisions, BoxesOnTheScreenAndHowTheyMerge) {
  bool whole = false;
  ReshadeBox box;
  EXPECT_FALSE(ScreenBox(TopView(), {{20, 0, 20}, {21, 1, 21}}, kWidth, kHeight, whole, box))
      << "off screen";
  EXPECT_FALSE(whole);
  const Mat4 perspective = glm::perspectiveLH_NO(1.0f, 1.0f, 0.1f, 100.0f) *
                           glm::lookAtLH(Vec3(0, 10, 0), Vec3(0), Vec3(0, 0, 1));
  EXPECT_FALSE(ScreenBox(perspective, {{-1, 5, -1}, {1, 20, 1}}, kWidth, kHeight, whole, box))
      << "a corner behind the eye";
  EXPECT_TRUE(whole);
  whole = false;
  ASSERT_TRUE(ScreenBox(TopView(), Sand().worldBounds, kWidth, kHeight, whole, box));
  EXPECT_EQ(box.x0, 0);
  EXPECT_EQ(box.y0, 0);
  EXPECT_EQ(box.x1, kWidth) << "padded, within the screen";
  EXPECT_EQ(box.y1, kHeight);

  const struct {
    const char* what;
    std::vector<ReshadeBox> boxes;
    size_t merged;
  } cases[] = {
      {"one draw's boxes that overlap", {{0, 0, 0, 10, 10}, {0, 5, 5, 20, 20}}, 1},
      {"one draw's boxes that only touch", {{0, 0, 0, 10, 10}, {0, 10, 0, 20, 10}}, 2},
      {"two draws' boxes that overlap", {{0, 0, 0, 10, 10}, {1, 5, 5, 20, 20}}, 2},
      {"a chain merged in turn", {{0, 0, 0, 10, 10}, {0, 30, 0, 40, 10}, {0, 8, 0, 32, 10}}, 1},
  };
  for (auto c : cases) {
    MergeBoxes(c.boxes);
    EXPECT_EQ(c.boxes.size(), c.merged) << c.what;
  }
}

}  // namespace
}  // namespace suntan::gl
