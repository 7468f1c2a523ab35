/*
 * Checks authored level data and reports each problem as a finding with a field path and a
 * message. CheckLevel looks at one level by itself: its character, stencils, reference pictures
 * and strip spacing. CheckLevelCreater runs it over the levels of a LevelCreater, puts the level's
 * index in front of the paths, and then checks what the levels need together, such as character
 * templates and materials. Problems are collected rather than stopping at the first, so one pass
 * can report several.
 */
#include "flow/level_checks.h"

#include <cmath>
#include <cstdio>

#include "character/character_controller.h"
#include "flow/level_creater.h"
#include "platform/core/game_object.h"
#include "stencils/stencil_controller.h"

namespace suntan::game {
namespace {

// Counts the types from 0 up to male_01, so a type added after it is reported as unknown until
// this bound moves.
constexpr int kLevelCharacterTypes = static_cast<int>(CharacterType::male_01) + 1;
// The board under the strip, and a player's eye, hold six stencils at most.
constexpr size_t kMaxStripStencils = 6;

// %g drops trailing zeros, so 2.0 reads "2" and 1.5 reads "1.5"; its six significant digits fit
// the buffer at any magnitude.
std::string SpacingText(const double value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%g", value);
  return text;
}

std::string LevelIndexed(const char* field, const size_t i) {
  return std::string(field) + "[" + std::to_string(i) + "]";
}

// The strip makes the stencil closest to its middle the active one, and
// slides at most slideMax either way: the outermost of n stencils, at
// (n - 1) / 2 spacings, can be made active when the slide brings it nearer the
// middle than its neighbour, that is within half a spacing of it.
void CheckStripReach(const Level& level, std::vector<LevelFinding>& findings) {
  const int n = static_cast<int>(level.stencils.size());
  const float d = level.stencilDistance;
  const char* field = SUNTAN_FIELD_NAME(Level, stencilDistance);
  // Has to come first: NaN makes the comparisons below false, so it would pass as a good spacing.
  if (!std::isfinite(d)) {
    findings.push_back({field, "must be a finite spacing"});
    return;
  }
  if (n < 2) return;  // one stencil sits in the middle whatever the spacing
  if (d <= 0) {
    findings.push_back({field, "is " + SpacingText(d) +
                                   ": stencils on a strip must lie apart, so the spacing must be "
                                   "more than 0"});
    return;
  }
  const double slide = StripSlideMax(n, static_cast<float>(d));
  // Dividing by 2.0 keeps the half spacing: four stencils put the outermost 1.5 spacings from the
  // middle, where whole-number division would give 1.
  const double outermost = (n - 1) / 2.0 * d;
  // With four stencils 2 apart the outermost stands at 3 and its neighbour's midpoint at 2, so the
  // slide must exceed 2. For two stencils the first test compares 0 with the slide and says
  // little, so the second asks that the slide cover the half spacing between the middle and either
  // stencil.
  if (outermost - d / 2.0 >= slide || d / 2.0 > slide) {
    findings.push_back(
        {field, "the strip slides " + SpacingText(slide) + " either way, so " + std::to_string(n) +
                    " stencils " + SpacingText(d) +
                    " apart cannot all be brought to the middle (at most " +
                    SpacingText(std::min(2 * slide, 2 * slide / (n - 2 > 0 ? n - 2 : 1))) +
                    " apart for " + std::to_string(n) + ")"});
  }
}

}  // namespace

// An empty result means that none of these checks found a problem. The level is only read.
std::vector<LevelFinding> CheckLevel(const Level& level) {
  std::vector<LevelFinding> findings;
  const int type = static_cast<int>(level.characterType);
  // Guards the later uses of the type as an index and as an enum name; for an unknown type the
  // checks that depend on it are skipped, and the rest still run.
  const bool knownType = type >= 0 && type < kLevelCharacterTypes;
  if (!knownType)
    findings.push_back({SUNTAN_FIELD_NAME(Level, characterType),
                        "is " + std::to_string(type) + ", not a character model (0 to " +
                            std::to_string(kLevelCharacterTypes - 1) + ")"});
  const bool male = level.characterType == CharacterType::male_01;
  if (knownType && level.isMale != male)
    findings.push_back({SUNTAN_FIELD_NAME(Level, isMale),
                        std::string("is ") + (level.isMale ? "true" : "false") +
                            ", but characterType " + std::string(EnumName(level.characterType)) +
                            " is " + (male ? "male" : "female")});

  const char* stencils = SUNTAN_FIELD_NAME(Level, stencils);
  if (level.stencils.empty())
    findings.push_back({stencils, "is empty: the strip has nothing to offer"});
  if (level.stencils.size() > kMaxStripStencils)
    findings.push_back({stencils, "holds " + std::to_string(level.stencils.size()) +
                                      " stencils; a strip shows at most " +
                                      std::to_string(kMaxStripStencils)});
  // Counted before the prefab is examined, so a correct stencil with a missing or wrong prefab
  // still counts towards the laid stencils and the reference pictures.
  int correct = 0;
  for (size_t i = 0; i < level.stencils.size(); ++i) {
    const Stencil& stencil = level.stencils[i];
    const std::string at = LevelIndexed(stencils, i) + ".";
    if (stencil.isCorrectStencil) ++correct;
    const GameObject* prefab = stencil.stencilPref.get();
    if (!prefab) {
      findings.push_back({at + SUNTAN_FIELD_NAME(Stencil, stencilPref), "is not set"});
      continue;
    }
    const StencilController* controller = prefab->GetComponent<StencilController>();
    if (!controller) {
      findings.push_back(
          {at + SUNTAN_FIELD_NAME(Stencil, stencilPref),
           "'" + prefab->name() + "' is not a stencil: it has no StencilController"});
      continue;
    }
    const std::vector<float>& counts = controller->currentStencil.characterUVCounts;
    // A wrong stencil may have an opening that misses the character, so only correct ones go on to
    // the count test.
    if (!stencil.isCorrectStencil || !knownType) continue;
    // The counts are indexed by character type, so the size is tested before the element is read.
    // A list too short for this type is reported like a count of 0, and the negated comparison
    // also catches NaN.
    if (static_cast<size_t>(type) >= counts.size() || !(counts[type] > 0))
      findings.push_back({at + SUNTAN_FIELD_NAME(Stencil, stencilPref),
                          "'" + prefab->name() +
                              "' is a correct stencil whose opening holds no texture "
                              "coordinate of " +
                              std::string(EnumName(level.characterType)) +
                              ", so it can never be painted"});
  }

  const char* countField = SUNTAN_FIELD_NAME(Level, correctStencilCount);
  // When there are stencils but none is correct, this finding stands in for the count mismatch. An
  // empty list goes to the other branch, so a level with no stencils and a count of 2 is still
  // told that 0 are correct.
  if (!level.stencils.empty() && correct == 0) {
    findings.push_back({stencils, "has no correct stencil, so the level cannot be won"});
  } else if (level.correctStencilCount != correct) {
    findings.push_back({countField, "is " + std::to_string(level.correctStencilCount) + ", but " +
                                        std::to_string(correct) + " of the stencils are correct: " +
                                        "it is the number of stencils the player lays"});
  }

  const char* pictures = SUNTAN_FIELD_NAME(Level, refImages);
  const size_t wanted = static_cast<size_t>(std::max(correct, 0));
  // Skipped when no stencil is correct, since that is reported above. With three correct stencils
  // and two pictures the finding names both numbers.
  if (level.refImages.size() != wanted && correct > 0)
    findings.push_back({pictures, "holds " + std::to_string(level.refImages.size()) +
                                      " pictures for " + std::to_string(correct) +
                                      " correct stencils: one reference picture each"});
  for (size_t i = 0; i < level.refImages.size(); ++i)
    if (!level.refImages[i]) findings.push_back({LevelIndexed(pictures, i), "is not set"});

  CheckStripReach(level, findings);
  return findings;
}

namespace {

// Checks the references a character template must carry. The hair renderer is needed for both
// sexes, the two swimsuit renderers only for a female; without a CharacterController there is
// nothing further to read.
void CheckCharacterTemplate(const GameObject& prefab, const bool female, const std::string& at,
                            std::vector<ContentFinding>& findings) {
  const CharacterController* character = prefab.GetComponent<CharacterController>();
  if (!character) {
    findings.push_back({"LevelCreater", at, "'" + prefab.name() + "' has no CharacterController"});
    return;
  }
  const auto unset = [&](const char* field) {
    findings.push_back({"LevelCreater", at,
                        "'" + prefab.name() + "': CharacterController." + field + " is not set"});
  };
  if (!character->hairRender) unset(SUNTAN_FIELD_NAME(CharacterController, hairRender));
  if (female && !character->swimSuitMeshRenderer)
    unset(SUNTAN_FIELD_NAME(CharacterController, swimSuitMeshRenderer));
  if (female && !character->finishSwimSuitRender)
    unset(SUNTAN_FIELD_NAME(CharacterController, finishSwimSuitRender));
}

// Objects without a LevelCreater pass with no findings, so the check can be run on any object.
void CheckLevelCreater(const GameObject& object, bool, std::vector<ContentFinding>& findings) {
  const LevelCreater* creater = object.GetComponent<LevelCreater>();
  if (!creater) return;
  const char* component = "LevelCreater";
  const char* levels = SUNTAN_FIELD_NAME(LevelCreater, levels);
  // These follow each level's isMale flag, while typeUsed follows characterType. A level where the
  // two disagree is reported by CheckLevel and still counts here under both.
  bool usesFemale = false, usesMale = false;
  std::vector<bool> typeUsed(kLevelCharacterTypes, false);
  for (size_t i = 0; i < creater->levels.size(); ++i) {
    const Level& level = creater->levels[i];
    const std::string at = LevelIndexed(levels, i);
    // Joins the paths: a finding on "stencils[0].stencilPref" in the third level becomes
    // "levels[2].stencils[0].stencilPref".
    for (LevelFinding& f : CheckLevel(level))
      findings.push_back({component, f.field.empty() ? at : at + "." + f.field, f.message});
    (level.isMale ? usesMale : usesFemale) = true;
    const int type = static_cast<int>(level.characterType);
    if (type >= 0 && type < kLevelCharacterTypes) typeUsed[static_cast<size_t>(type)] = true;
  }
  // The first level a player meets opens with the swimsuit tutorial.
  if (!creater->levels.empty() && creater->levels[0].isMale)
    findings.push_back({component, LevelIndexed(levels, 0) + "." + SUNTAN_FIELD_NAME(Level, isMale),
                        "the first level is a female one: it opens with the swimsuit tutorial"});
  const char* prefabs = SUNTAN_FIELD_NAME(LevelCreater, characterPrefabs);
  for (int type = 0; type < kLevelCharacterTypes; ++type) {
    // A type that no level plays may lack a template.
    if (!typeUsed[static_cast<size_t>(type)]) continue;
    const std::string at = LevelIndexed(prefabs, static_cast<size_t>(type));
    // A list too short to hold this type and an unset entry both give null, and so the same
    // finding.
    const GameObject* prefab = static_cast<size_t>(type) < creater->characterPrefabs.size()
                                   ? creater->characterPrefabs[static_cast<size_t>(type)].get()
                                   : nullptr;
    if (!prefab) {
      findings.push_back({component, at,
                          "a level plays character type " +
                              std::string(EnumName(static_cast<CharacterType>(type))) +
                              ", and it has no template"});
      continue;
    }
    // The sex comes from the character type rather than from isMale, because a template belongs to
    // a type and several levels may share it.
    CheckCharacterTemplate(*prefab, type == static_cast<int>(CharacterType::female_01), at,
                           findings);
  }
  // Material lists are required only for a sex that some level uses, so a game with no male level
  // may leave the male list empty.
  if (usesFemale && creater->objectMaterialsFemale.empty())
    findings.push_back({component, SUNTAN_FIELD_NAME(LevelCreater, objectMaterialsFemale),
                        "is empty, and a female level dresses from it"});
  if (usesMale && creater->objectMaterialsMale.empty())
    findings.push_back({component, SUNTAN_FIELD_NAME(LevelCreater, objectMaterialsMale),
                        "is empty, and a male level dresses from it"});
}

}  // namespace

// CheckLevelCreater is local to this file, so content checking reaches it only through this
// registration.
void AddLevelContentChecks(TypeRegistry& registry) {
  registry.AddContentCheck(CheckLevelCreater);
}

}  // namespace suntan::game
