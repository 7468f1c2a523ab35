/*
 * Tests the maker that chooses levels past the authored list, first alone and then in the game.
 * The first tests build a LevelMaker from synthetic disc-shaped openings and check its choices:
 * repeatable by number, within the rules, harder with time. The MadeLevels tests turn the same
 * discs into stencil templates, in the same order and with the same seed, so an index in a
 * choice's strip names the same stencil in both. They then check when the game switches to made
 * levels and how a choice becomes a level record.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "flow/game_world.h"
#include "flow/level_maker.h"
#include "platform/paint/paint_mask.h"
#include "platform/paint/paint_types.h"

namespace suntan::game::testing {
namespace {

constexpr int kFirst = 25;  // the first made level after an authored list of 24

// A disc of open cells, `radius` cells across the middle, centred at (cx, cy).
MakerDesign Disc(const float cx, const float cy, const float radius, const float count = 300) {
  // A cell is open when its middle lies nearer to the centre than the radius. Disc(10, 16, 6)
  // opens x 4 to 15 on the rows next to the centre. Radius 0 opens nothing, as no distance is
  // below 0.
  MakerDesign design;
  design.counts = {count, count};
  constexpr int n = MakerDesign::kGrid;
  design.open.assign(n * n, 0);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      design.open[static_cast<size_t>(y * n + x)] =
          std::hypot(x + 0.5f - cx, y + 0.5f - cy) < radius ? 1 : 0;
  return design;
}

// Thirteen openings, some alike (discs a little apart), some not.
std::vector<MakerDesign> Designs() {
  // Position and size come from the index alone, so each call returns the same list. Design 5 has
  // its centre at (14.5, 20) and radius 6. Neighbours overlap strongly, which gives the maker
  // similar decoys to pick from.
  std::vector<MakerDesign> designs;
  for (int i = 0; i < 13; ++i)
    designs.push_back(Disc(8.0f + 1.3f * static_cast<float>(i), 16.0f + (i % 3) * 2.0f,
                           5.0f + static_cast<float>(i % 4)));
  return designs;
}

// Only the seed varies between makers; openings, first level and spacing stay the same, so a
// difference in choices comes from the seed.
LevelMaker Maker(const int seed = 33) {
  return LevelMaker(seed, kFirst, 0.22f, Designs());
}

// Drops the order along the strip, so the same stencils in another arrangement count as the same
// set.
std::multiset<int> StripSet(const MadeChoice& choice) {
  return {choice.strip.begin(), choice.strip.end()};
}

TEST(OpeningSimilarity, IsTheOverlapOverTheUnion) {
  struct Case {
    MakerDesign a, b;
    float similarity;
  };
  // All three start as full-size grids with no open cell; empty stays so, while left and right are
  // filled below.
  MakerDesign left = Disc(0, 0, 0), right = left, empty = left;
  constexpr int n = MakerDesign::kGrid;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Left opens the first half of the columns, right all but the first quarter. They share one
      // quarter and together cover the whole grid, so the similarity is 0.25 / 1 = 0.25.
      left.open[static_cast<size_t>(y * n + x)] = x < n / 2 ? 1 : 0;
      right.open[static_cast<size_t>(y * n + x)] = x >= n / 4 ? 1 : 0;
    }
  // Two empty openings have a union of zero cells; the answer has to be 0, not the result of a
  // division by zero.
  for (const Case& c : {Case{left, left, 1.0f}, Case{left, right, 0.25f}, Case{left, empty, 0.0f},
                        Case{empty, empty, 0.0f}}) {
    EXPECT_NEAR(OpeningSimilarity(c.a, c.b), c.similarity, 1e-6f);
    EXPECT_NEAR(OpeningSimilarity(c.b, c.a), c.similarity, 1e-6f) << "either way round";
  }
}

TEST(LevelMaker, TheSameNumberMakesTheSameLevelForEveryMaker) {
  // Two makers built separately from equal input, so equal choices show that a level depends on
  // its number and the seed, not on earlier calls or on the object.
  const LevelMaker one = Maker(), other = Maker(), reseeded = Maker(34);
  int differ = 0;
  for (int number = kFirst; number < kFirst + 300; ++number) {
    const MadeChoice a = one.Choose(number), b = other.Choose(number);
    EXPECT_EQ(a.strip, b.strip) << number;
    EXPECT_EQ(a.correct, b.correct) << number;
    EXPECT_EQ(a.body, b.body) << number;
    differ += reseeded.Choose(number).strip != a.strip ? 1 : 0;
  }
  // Not all 300 need to differ, since two seeds may pick the same strip by chance.
  EXPECT_GT(differ, 250) << "another seed makes other levels";
}

TEST(LevelMaker, EveryMadeLevelKeepsTheRulesAndNoTwoInARowShareTheirStencils) {
  const LevelMaker maker = Maker();
  // The level before the first made one serves as the first neighbour, so the loop can compare
  // from its first step.
  MadeChoice previous = maker.Choose(kFirst - 1);
  std::set<CharacterType> bodies;
  for (int number = kFirst; number < kFirst + 3000; ++number) {
    std::string problem;
    // Choose reports through problem when it could not keep the rules; the string has to stay
    // empty, and Check then judges the choice independently.
    const MadeChoice choice = maker.Choose(number, &problem);
    ASSERT_EQ(problem, "") << number;
    ASSERT_EQ(maker.Check(choice), "") << number;
    const int n = static_cast<int>(choice.strip.size());
    ASSERT_GE(n, 2);
    ASSERT_LE(n, 6);
    ASSERT_GE(choice.correctCount(), 1);
    // With two stencils one may be correct, with three two, and from four on the limit is 3.
    ASSERT_LE(choice.correctCount(), std::min(3, n - 1)) << "a wrong stencil is always on offer";
    ASSERT_NE(StripSet(choice), StripSet(previous)) << number;
    bodies.insert(choice.body);
    previous = choice;
  }
  EXPECT_EQ(bodies.size(), 2u) << "both bodies";
}

TEST(LevelMaker, LaterLevelsHoldMoreStencilsMoreAnswersAndDecoysMoreAlike) {
  const LevelMaker maker = Maker();
  struct Span {
    double stencils = 0, correct = 0, alike = 0;
    int decoys = 0;
  };
  // Averages over 50 levels in a row, so that the chance in a single level does not decide the
  // comparison.
  const auto measure = [&](const int from) {
    Span span;
    for (int number = from; number < from + 50; ++number) {
      const MadeChoice c = maker.Choose(number);
      span.stencils += static_cast<double>(c.strip.size()) / 50;
      span.correct += c.correctCount() / 50.0;
      for (size_t i = 0; i < c.strip.size(); ++i) {
        // A decoy's likeness is its highest similarity to a correct stencil of the same strip, as
        // that is the one it can be mistaken for.
        if (c.correct[i]) continue;
        float alike = 0;
        for (size_t j = 0; j < c.strip.size(); ++j)
          if (c.correct[j]) alike = std::max(alike, maker.Similarity(c.strip[i], c.strip[j]));
        span.alike += alike;
        ++span.decoys;
      }
    }
    // Averaged over decoys and not over levels, as later levels have more of them. The divisor is
    // not zero: a made level holds at least one wrong stencil.
    span.alike /= span.decoys;
    return span;
  };
  const Span early = measure(kFirst), late = measure(kFirst + LevelMaker::kRampLevels);
  EXPECT_LT(early.stencils, 3.2);
  EXPECT_GT(late.stencils, 5.2);
  EXPECT_LT(early.correct, 1.3);
  EXPECT_GT(late.correct, 2.2);
  EXPECT_GT(late.alike, early.alike + 0.1) << early.alike << " then " << late.alike;
  EXPECT_EQ(maker.Difficulty(kFirst), 0.0f);
  // Far beyond the ramp the difficulty is still 1, so it stops there instead of growing with the
  // number.
  EXPECT_EQ(maker.Difficulty(kFirst + 10 * LevelMaker::kRampLevels), 1.0f);
}

TEST(LevelMaker, CheckTurnsDownALevelThatCouldNotBeProved) {
  std::vector<MakerDesign> designs = Designs();
  // One below the limit, so the case tests the boundary. The damaged designs are 3, 4 and 6, and
  // the cases that expect no problem avoid them, apart from 3 as a decoy.
  designs[3] = Disc(10, 16, 6, LevelMaker::kMinCount - 1);  // too few vertices to cream
  designs[4] = designs[5];                                  // two that look the same
  designs[6].open.clear();                                  // no opening at all
  const LevelMaker maker(33, kFirst, 0.22f, designs);
  struct Case {
    std::vector<int> strip;
    std::vector<bool> correct;
    std::string problem;  // part of it; empty: keeps the rules
  };
  for (const Case& c : {
           Case{{0, 1}, {true, false}, ""},
           Case{{0, 1, 2, 7, 8, 9}, {true, true, true, false, false, false}, ""},
           Case{{0}, {true}, "holds 1 stencils"},
           Case{
               {0, 1, 2, 7, 8, 9, 10}, {true, false, false, false, false, false, false}, "holds 7"},
           Case{{0, 1}, {true, true}, "2 correct stencils among 2"},
           Case{{0, 1, 2, 7, 8}, {true, true, true, true, false}, "4 correct"},
           Case{{0, 0}, {true, false}, "twice"},
           Case{{4, 5}, {true, false}, "look the same"},
           Case{{3, 1}, {true, false}, "too few to cream"},
           Case{{1, 3}, {true, false}, ""},  // a decoy is never creamed
           Case{{6, 1}, {true, false}, "no opening"},
       }) {
    // Body and spacing keep their defaults. Six stencils pass with them, as the second case shows,
    // so a reported problem comes from the strip or the marks.
    MadeChoice choice;
    choice.strip = c.strip;
    choice.correct = c.correct;
    const std::string problem = maker.Check(choice);
    if (c.problem.empty())
      EXPECT_EQ(problem, "") << c.strip.size();
    else
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
  }
  // The strip passes every other rule; with a spacing of 0 its six stencils lie on one spot and
  // cannot be brought to the active place one by one.
  MadeChoice tight;
  tight.strip = {0, 1, 2, 7, 8, 9};
  tight.correct = {true, false, false, false, false, false};
  tight.stencilDistance = 0;
  EXPECT_NE(maker.Check(tight).find("cannot bring"), std::string::npos);
}

TEST(LevelMaker, EveryStencilOfAStripReachesTheActivePlace) {
  for (int n = 1; n <= 6; ++n) {
    EXPECT_TRUE(EveryStencilReachable(n, 0.22f, 0.011f)) << n << " stencils";
    // Without spacing a lone stencil is still reachable, as it has no neighbour to get past.
    EXPECT_EQ(EveryStencilReachable(n, 0.0f, 0.011f), n == 1) << n << " stencils on one spot";
  }
}

// --- the made levels in play --------------------------------------------------

// Stencil templates with openings and counts, for the maker of the test scene.
std::vector<Ref<GameObject>> MakerTemplates(GameWorld& world) {
  RegisterPaintTypes(world.registry);
  std::vector<Ref<GameObject>> templates;
  const std::vector<MakerDesign> designs = Designs();
  for (size_t i = 0; i < designs.size(); ++i) {
    GameObject& stencil = world.runtime.CreateTemplateObject("Made" + std::to_string(i));
    stencil.set_tag("Stencil");
    auto* controller = stencil.AddComponent<StencilController>();
    // The same count that Disc gives by default, so the templates agree with the designs they are
    // made from.
    controller->currentStencil.characterUVCounts = {300, 300};
    GameObject& mesh = world.runtime.CreateTemplateObject("Mesh", &stencil.transform());
    mesh.AddComponent<MeshRenderer>();
    controller->stencilMeshObj = &mesh;
    auto* mask = stencil.AddComponent<PaintMask>();
    constexpr int n = MakerDesign::kGrid;
    // Starts as white with zero alpha. The open cells are then set to opaque white, so the opening
    // is told apart by alpha and not by colour.
    auto opening = std::make_shared<Texture>(n, n, Color(1, 1, 1, 0));
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x)
        if (designs[i].open[static_cast<size_t>(y * n + x)])
          opening->SetPixel(x, y, Color::White());
    mask->opening = opening;
    templates.push_back(&stencil);
  }
  return templates;
}

TEST(MadeLevels, PastTheListTheGamePlaysMadeLevelsWhenContentSaysSo) {
  struct Case {
    bool makeLevels;
    int stored;        // "level" in the store
    int playedAtLoad;  // the content index played
    int afterNext;     // "level" after the next control
    bool madeAtLoad;
  };
  // The authored list ends at index 14. With making on, 15 is the first made level and the number
  // keeps rising; with making off, 14 is followed by 3, and a stored 15 is played as 3.
  for (const Case& c : {Case{true, 13, 13, 14, false}, Case{true, 14, 14, 15, false},
                        Case{true, 15, 15, 16, true}, Case{true, 56, 56, 57, true},
                        Case{false, 14, 14, 3, false}, Case{false, 15, 3, 4, false}}) {
    GameWorld world;
    // Set before StartGame, because the scene build copies these settings into the level creator.
    world.levelMaker.makeLevels = c.makeLevels;
    world.levelMaker.seed = 33;
    world.levelMaker.stencils = MakerTemplates(world);
    world.store().SetInt("level", c.stored);
    // Kept apart from "level": it goes from 60 to 61 in every case, even where the level index
    // loops back.
    world.store().SetInt("currentLevel", 60);
    world.StartGame();
    LevelCreater& creater = Creater();
    SCOPED_TRACE("make " + std::to_string(c.makeLevels) + " stored " + std::to_string(c.stored));
    EXPECT_EQ(Canvas().level, c.playedAtLoad);
    EXPECT_EQ(creater.MakesLevels(), c.makeLevels);
    const Level* level = creater.CurrentLevel();
    ASSERT_NE(level, nullptr);
    // An authored level is a record inside the creator's own list, so its address falls in that
    // array; a made level's record lies elsewhere.
    EXPECT_EQ(level != nullptr && level >= creater.levels.data() &&
                  level < creater.levels.data() + creater.levels.size(),
              !c.madeAtLoad);
    EXPECT_EQ(creater.stencilContainer->childCount(), static_cast<int>(level->stencils.size()));
    EXPECT_EQ(Canvas().StageText(), "1/" + std::to_string(level->correctStencilCount));

    Canvas().NextLevel();
    EXPECT_EQ(Canvas().level, c.afterNext);
    EXPECT_EQ(world.store().GetInt("level"), c.afterNext);
    EXPECT_EQ(Canvas().currentLevel, 61);
  }
}

TEST(MadeLevels, AMadeLevelIsTheMakersChoiceAsALevelRecord) {
  GameWorld world;
  LevelMakerSettings settings;
  settings.makeLevels = true;
  settings.seed = 33;
  settings.stencils = MakerTemplates(world);
  // Two or three correct stencils lie on the spots of their body.
  const std::vector<Vec3> femaleTwo{{-0.08f, 0, 0}, {0.08f, 0, 0}};
  const std::vector<Vec3> maleThree{{-0.09f, 0, 0.05f}, {0.05f, 0, 0.05f}, {0, 0, -0.1f}};
  // Each body has spots for one number of correct stencils: the female for two, the male for
  // three. The other combinations are left empty.
  settings.dropSpots = {{CharacterType::female_01, femaleTwo, {}},
                        {CharacterType::male_01, {}, maleThree}};
  const LevelMaker maker = Maker();
  for (int number = kFirst; number < kFirst + 200; ++number) {
    const MadeChoice choice = maker.Choose(number);
    const Level level = MadeLevelRecord(choice, settings, {});
    const bool male = choice.body == CharacterType::male_01;
    const int correct = choice.correctCount();
    // The expected spots: a female level with three correct stencils, or a male one with two,
    // finds an empty list and gets no spots.
    const std::vector<Vec3> spots = !male && correct == 2  ? femaleTwo
                                    : male && correct == 3 ? maleThree
                                                           : std::vector<Vec3>{};
    EXPECT_EQ(level.dropSpots, spots) << "level " << number;
    ASSERT_EQ(level.stencils.size(), choice.strip.size());
    EXPECT_EQ(level.correctStencilCount, choice.correctCount());
    EXPECT_EQ(level.isMale, choice.body == CharacterType::male_01);
    EXPECT_EQ(level.characterType, choice.body);
    EXPECT_FLOAT_EQ(level.stencilDistance, 0.22f);
    for (size_t i = 0; i < choice.strip.size(); ++i) {
      EXPECT_EQ(level.stencils[i].isCorrectStencil, choice.correct[i]);
      // The strip holds indexes into settings.stencils, so the record has to refer to the very
      // same template object.
      EXPECT_EQ(level.stencils[i].stencilPref.get(),
                settings.stencils[static_cast<size_t>(choice.strip[i])].get());
    }
  }
}

}  // namespace
}  // namespace suntan::game::testing
