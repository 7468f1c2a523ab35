/*
 * Checks authored objects against the assumptions the stencil puzzle's runtime code makes and
 * reports each breach as a finding. The registering function at the end hands the registry four
 * independent checks with one shared signature. Each looks at a single object, returns early when
 * that object lacks the component it cares about, and otherwise appends to the caller's list
 * without clearing it. They share no mutable state and change nothing on the object, so one object
 * can collect findings from several of them.
 */
#include "stencils/content_checks.h"

#include <string>
#include <vector>

#include "flow/level_creater.h"
#include "platform/core/game_object.h"
#include "platform/physics/box_collider.h"
#include "platform/render/mesh_renderer.h"
#include "stencils/interaction_controller.h"
#include "stencils/referance_controller.h"
#include "stencils/stencil_controller.h"
#include "stencils/target_stencil_container_controller.h"

namespace suntan::game {
namespace {

// The finding text in CheckDropSpots spells this limit out as 0.5, so change both together.
constexpr float kFarthestDropSpot = 0.5f;
// Taken from the enumerator male_01 plus one, so it holds only while male_01 has the highest value
// in CharacterType.
constexpr int kCharacterModels = static_cast<int>(CharacterType::male_01) + 1;

// The tag decides which rules apply: an untagged object is only checked for a stray
// StencilController, a tagged one must meet everything below.
void CheckStencilObject(const GameObject& object, const bool templateRoot,
                        std::vector<ContentFinding>& findings) {
  const StencilController* stencil = object.GetComponent<StencilController>();
  const bool tagged = object.CompareTag(kStencilTag);
  if (!tagged) {
    if (stencil)
      findings.push_back({"StencilController", "",
                          "a stencil must be tagged \"Stencil\", or a press never reaches it"});
    return;
  }
  // A template's root gets its parent when the strip or a carry copies it.
  if (!templateRoot && !object.transform().parent())
    findings.push_back({"", "", "an object tagged \"Stencil\" needs a parent"});
  if (!object.GetComponent<BoxCollider>())
    findings.push_back({"", "", "an object tagged \"Stencil\" needs a BoxCollider to be pressed"});
  // Without the component there are no fields to inspect, so the check ends here; the findings
  // gathered so far stay in the list.
  if (!stencil) {
    findings.push_back({"", "", "an object tagged \"Stencil\" needs a StencilController"});
    return;
  }
  if (!stencil->stencilMeshObj) {
    findings.push_back({SUNTAN_FIELD_OF(StencilController, stencilMeshObj), "is not set"});
  } else if (!stencil->stencilMeshObj->GetComponent<MeshRenderer>()) {
    findings.push_back({SUNTAN_FIELD_OF(StencilController, stencilMeshObj),
                        "'" + stencil->stencilMeshObj->name() + "' has no MeshRenderer"});
  }
  if (!stencil->shadow)
    findings.push_back({SUNTAN_FIELD_OF(StencilController, shadow), "is not set"});
  // A carried copy picks its count by the level's character type and falls back to 0 when the list
  // is too short. Extra entries pass.
  const int counts = static_cast<int>(stencil->currentStencil.characterUVCounts.size());
  if (counts < kCharacterModels)
    findings.push_back({"StencilController",
                        std::string(SUNTAN_FIELD_NAME(StencilController, currentStencil)) + "." +
                            SUNTAN_FIELD_NAME(Stencil, characterUVCounts),
                        "needs one entry per character model (" + std::to_string(kCharacterModels) +
                            "), has " + std::to_string(counts)});
}

void CheckStencilContainers(const GameObject& object, bool, std::vector<ContentFinding>& findings) {
  const InteractionController* input = object.GetComponent<InteractionController>();
  if (!input) return;
  // Name and component are tested separately, so one container can yield both findings. The name
  // matters because InteractionController recognises a laid stencil by its parent's name, not
  // through this field.
  if (const Transform* laid = input->targetStencilContainer.get()) {
    if (laid->gameObject().name() != kLaidContainerName)
      findings.push_back({SUNTAN_FIELD_OF(InteractionController, targetStencilContainer),
                          "the laid-stencil container must be named \"TargetStencilContainer\", "
                          "not '" +
                              laid->gameObject().name() + "'"});
    if (!laid->gameObject().GetComponent<TargetStencilContainerController>())
      findings.push_back(
          {SUNTAN_FIELD_OF(InteractionController, targetStencilContainer),
           "'" + laid->gameObject().name() + "' has no TargetStencilContainerController"});
  } else {
    findings.push_back(
        {SUNTAN_FIELD_OF(InteractionController, targetStencilContainer), "is not set"});
  }
  // The reverse of the name rule above: InteractionController compares only the name of the
  // pressed stencil's parent, so the strip has to differ from the laid container in name.
  if (const Transform* strip = input->stencilContainer.get()) {
    if (strip->gameObject().name() == kLaidContainerName)
      findings.push_back({SUNTAN_FIELD_OF(InteractionController, stencilContainer),
                          "the strip must not be named \"TargetStencilContainer\": a press on a "
                          "strip stencil would count as a press on a laid one"});
  } else {
    findings.push_back({SUNTAN_FIELD_OF(InteractionController, stencilContainer), "is not set"});
  }
}

void CheckHighlight(const GameObject& object, bool, std::vector<ContentFinding>& findings) {
  const ReferanceController* highlight = object.GetComponent<ReferanceController>();
  if (!highlight) return;
  if (!object.GetComponent<MeshRenderer>())
    findings.push_back({"ReferanceController", "", "needs a MeshRenderer on its object to pulse"});
  // Written as a negation so that a NaN is reported along with zero and negative values.
  if (!(highlight->duration > 0))
    findings.push_back({SUNTAN_FIELD_OF(ReferanceController, duration), "must be above 0"});
  if (!(highlight->smoothness > 0))
    findings.push_back({SUNTAN_FIELD_OF(ReferanceController, smoothness), "must be above 0"});
}

// A level's drop spots: no more than the stencils it lays, each near
// enough to the drop target to lie on the body.
void CheckDropSpots(const GameObject& object, bool, std::vector<ContentFinding>& findings) {
  const LevelCreater* creater = object.GetComponent<LevelCreater>();
  if (!creater) return;
  for (size_t i = 0; i < creater->levels.size(); ++i) {
    const Level& level = creater->levels[i];
    // Builds a path with zero-based indices, in the form levels[1].dropSpots, which the inner loop
    // extends with the index of the spot.
    const std::string field = std::string(SUNTAN_FIELD_NAME(LevelCreater, levels)) + "[" +
                              std::to_string(i) + "]." + SUNTAN_FIELD_NAME(Level, dropSpots);
    // Fewer spots than stencils is fine, since InteractionController::DropSpot falls back to the
    // drop target itself: with 2 spots for 3 stencils, the third lies at the target. The cast
    // keeps the comparison signed.
    if (static_cast<int>(level.dropSpots.size()) > level.correctStencilCount)
      findings.push_back({"LevelCreater", field,
                          std::to_string(level.dropSpots.size()) + " drop spots for " +
                              std::to_string(level.correctStencilCount) + " stencils"});
    for (size_t k = 0; k < level.dropSpots.size(); ++k) {
      // A spot is an offset from the drop target, so its length is the distance, height included.
      // An offset of (0.3, 0, 0.3) is about 0.42 away and passes; (0.4, 0, 0.4) is about 0.57 away
      // and is reported.
      const float away = glm::length(level.dropSpots[k]);
      if (!(away <= kFarthestDropSpot))
        findings.push_back({"LevelCreater", field + "[" + std::to_string(k) + "]",
                            "lies " + std::to_string(away) +
                                " from the drop target; a spot stays within 0.5 of it, on the "
                                "body"});
    }
  }
}

}  // namespace

// A new check needs the same three parameters, even if it ignores the template flag as three of
// these do, and has to be added here to run.
void AddStencilContentChecks(TypeRegistry& registry) {
  registry.AddContentCheck(CheckDropSpots);
  registry.AddContentCheck(CheckStencilObject);
  registry.AddContentCheck(CheckStencilContainers);
  registry.AddContentCheck(CheckHighlight);
}

}  // namespace suntan::game
