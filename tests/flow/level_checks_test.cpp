// CheckLevel on records built in code, as a level maker builds them.
#include "flow/level_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "platform/core/runtime.h"
#include "stencils/stencil_controller.h"

namespace suntan::game {
namespace {

// Provides a record that CheckLevel accepts, so a test can damage one thing and know that a
// finding comes from that damage.
struct LevelChecksTest : ::testing::Test {
  LevelChecksTest() {
    auto* controller = stencilTemplate.AddComponent<StencilController>();
    controller->currentStencil.characterUVCounts = {120, 90};
  }

  // A female level of three stencils, the first correct: one that plays.
  Level Playable() {
    Level level;
    level.correctStencilCount = 1;
    for (int i = 0; i < 3; ++i) level.stencils.push_back({i, i == 0, &stencilTemplate, 0, 0, {}});
    level.refImages = {std::make_shared<Sprite>()};
    // Three stencils pass at this spacing; the cases below show that at 0.4 they no longer do.
    level.stencilDistance = 0.22f;
    return level;
  }

  // The runtime is declared first because the two references below are bound to objects it
  // creates.
  Runtime runtime;
  GameObject& stencilTemplate = runtime.CreateTemplateObject("Stencil");
  GameObject& notAStencil = runtime.CreateTemplateObject("Confetti");
};

TEST_F(LevelChecksTest, APlayableRecordHasNoFinding) {
  EXPECT_TRUE(CheckLevel(Playable()).empty());
  // Type and flag change together; a flag that contradicts the type is a finding of its own.
  Level male = Playable();
  male.characterType = CharacterType::male_01;
  male.isMale = true;
  EXPECT_TRUE(CheckLevel(male).empty());
}

TEST_F(LevelChecksTest, EachBrokenRecordIsFoundAtItsField) {
  const float inf = std::numeric_limits<float>::infinity();
  // Each damage is meant to break a single rule. For seven stencils, resize repeats stencil 1, a
  // wrong one, so the count of correct stencils stays 1 and only the length is reported.
  const struct {
    const char* name;
    std::function<void(Level&)> damage;
    const char* field;
    const char* message;
  } cases[] = {
      {"count too high", [](Level& l) { l.correctStencilCount = 2; }, "correctStencilCount",
       "is 2, but 1 of the stencils are correct"},
      {"no correct stencil", [](Level& l) { l.stencils[0].isCorrectStencil = false; }, "stencils",
       "has no correct stencil"},
      {"no template", [](Level& l) { l.stencils[2].stencilPref = nullptr; },
       "stencils[2].stencilPref", "is not set"},
      {"not a stencil", [&](Level& l) { l.stencils[1].stencilPref = &notAStencil; },
       "stencils[1].stencilPref", "has no StencilController"},
      {"a picture missing", [](Level& l) { l.refImages[0] = nullptr; }, "refImages[0]",
       "is not set"},
      {"an infinite spacing", [=](Level& l) { l.stencilDistance = inf; }, "stencilDistance",
       "must be a finite spacing"},
      {"three out of reach", [](Level& l) { l.stencilDistance = 0.4f; }, "stencilDistance",
       "3 stencils 0.4 apart cannot all be brought to the middle"},
      {"seven on a strip", [&](Level& l) { l.stencils.resize(7, l.stencils[1]); }, "stencils",
       "holds 7 stencils; a strip shows at most 6"},
      {"male flag on a female", [](Level& l) { l.isMale = true; }, "isMale",
       "characterType female_01 is female"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh record for each case, so damage does not add up.
    Level level = Playable();
    c.damage(level);
    const std::vector<LevelFinding> findings = CheckLevel(level);
    std::string all;
    for (const LevelFinding& f : findings) all += f.field + ": " + f.message + "\n";
    // An assertion, because the lines below read findings[0]. It prints every finding, since a
    // second one is as much a failure as none.
    ASSERT_EQ(findings.size(), 1u) << all;
    EXPECT_EQ(findings[0].field, c.field);
    // The expected message is a part of the text, so the wording around it may change.
    EXPECT_NE(findings[0].message.find(c.message), std::string::npos) << findings[0].message;
  }
}

}  // namespace
}  // namespace suntan::game
