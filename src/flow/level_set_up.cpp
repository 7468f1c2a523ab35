// LevelCreater's set-up of the level the scene was loaded for. Its list of
// levels (level_creater.cpp) is what the rest of the game reads, through the
// level now; this half calls down into what it builds and announces the level
// once it is built.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "character/character_controller.h"
#include "flow/event_manager.h"
#include "flow/level_creater.h"
#include "flow/level_now.h"
#include "flow/services.h"
#include "flow/stage_controller.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/paint/paint_mask.h"
#include "platform/paint/paintable_texture.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "stencils/interaction_controller.h"
#include "stencils/stencil_controller.h"
#include "suncream/reference_picture.h"
#include "suncream/uv_handler.h"

namespace suntan::game {
namespace {

// Saved indices into the female and male material sets, kept apart so that each list moves on
// independently.
constexpr const char* kMaterialIndexKey = "MaterialIndex";
constexpr const char* kMaterialIndexMaleKey = "MaterialIndexMale";
constexpr TutorialTypes kShownOnceTutorials[] = {
    TutorialTypes::SwipeSwimSuit, TutorialTypes::DragStencil, TutorialTypes::DragSunCream,
    TutorialTypes::SwipeStencil};

void SetMaterial(MeshRenderer* renderer, std::shared_ptr<Material> material) {
  if (renderer) renderer->SetSharedMaterial(std::move(material));
}

// The stages know neither the strip nor the sunbather: their hand-offs are
// given here, where both are made. The sunbather is asked for at each call,
// as the one of the level playing then.
void HandOffStages(StageController& stages) {
  // The reference to `stages` is held by a function stored in that same controller, so it is valid
  // as long as the function stays there. The strip is looked up at the call, not now, and a
  // missing one is skipped.
  stages.sendSwipedStencilOff = [&stages] {
    if (InteractionController* interaction = stages.interactionController.get())
      interaction->MoveStencilToEndPoint();
  };
  stages.startBodyChanging = [](Component& runner) {
    // The routine runs on `runner`, the component passed in by the caller, and not on the
    // sunbather it comes from.
    if (CharacterController* character = LevelCharacter<CharacterController>())
      runner.StartRoutine(character->StartBodyChanging());
  };
  stages.startEndActions = [](Component& runner) {
    if (CharacterController* character = LevelCharacter<CharacterController>())
      runner.StartRoutine(character->DoneEndActions());
  };
}

}  // namespace

void LevelCreater::Bind(TypeBuilder<LevelCreater>& b) {
  SUNTAN_FIELD(b, usedStencilCount);
  SUNTAN_FIELD(b, stencilContainer);
  SUNTAN_FIELD(b, levels);
  SUNTAN_FIELD(b, character);
  SUNTAN_FIELD(b, slideMax);
  SUNTAN_FIELD(b, characterPrefabs);
  SUNTAN_FIELD(b, objectMaterialsFemale);
  SUNTAN_FIELD(b, objectMaterialsMale);
  SUNTAN_FIELD(b, characterController);
  SUNTAN_FIELD(b, characterParent);
  SUNTAN_FIELD(b, beachLounger);
  SUNTAN_FIELD(b, levelMaker);
  SUNTAN_FIELD(b, stripBoard);
  SUNTAN_METHOD(b, CreateCharacter);
  SUNTAN_METHOD(b, ChangeObjectMaterialsFemale);
  SUNTAN_METHOD(b, ChangeObjectMaterialsMale);
}

Level* LevelCreater::CurrentLevel() {
  return LevelAt(LevelIndex());
}

// The order of the steps matters. The character comes first, because the reference pictures are
// painted from its body and the materials go onto its renderers. The pictures must be in the level
// before LevelBuilt is announced, because the HUD copies them into its slots on that event. The
// tutorials start last, over a finished scene.
void LevelCreater::Start() {
  PreferenceStore& store = Preferences(runtime());
  if (!store.HasKey(kMaterialIndexKey)) store.SetInt(kMaterialIndexKey, 0);
  if (!store.HasKey(kMaterialIndexMaleKey)) store.SetInt(kMaterialIndexMaleKey, 0);
  // Done before the level is looked up, so the stages get their hand-offs even when nothing is
  // built below.
  if (StageController* stages = StageController::instance.get()) HandOffStages(*stages);

  Level* level = CurrentLevel();
  if (!level) {
    Log::Error("LevelCreater: the current level is not in the level list; nothing is built");
    return;
  }
  CreateCharacter();
  CreateStencils(*level);
  // Comparing addresses tells the level held in `made_` from one in the authored list. A level
  // that already has pictures keeps them, so they are not appended twice.
  if (made_ && level == &*made_ && level->refImages.empty()) DrawMadeReferences(*level);
  if (level->isMale) {
    ChangeObjectMaterialsMale();
  } else {
    ChangeObjectMaterialsFemale();
  }
  // The HUD shows what was built: the first stage and the reference pictures.
  if (EventManager* events = EventManager::instance.get()) events->LevelBuilt(*level);
  if (OnFirstLevel()) StartFirstLevelTutorials();
}

// Renders one picture for each correct stencil. A temporary copy is put to rest on the drop
// target, its paint mask is combined with the sunbather's body and tan colour, and the copy is
// removed again. Without the target, the body or the tanner the list stays empty.
void LevelCreater::DrawMadeReferences(Level& level) {
  const InteractionController* interaction = InteractionController::instance.get();
  const Transform* target = interaction ? interaction->targetStencilPoint.get() : nullptr;
  Transform* laidContainer = interaction ? interaction->targetStencilContainer.get() : nullptr;
  const PaintableTexture* body =
      character ? character->GetComponentInChildren<PaintableTexture>(true) : nullptr;
  const UVHandler* tanner =
      character ? character->GetComponentInChildren<UVHandler>(true) : nullptr;
  if (!target || !body || !tanner) {
    Log::Error(
        "LevelCreater: a made level's reference pictures need the drop target and a "
        "character with a paintable texture and a UVHandler");
    return;
  }
  for (const Stencil& stencil : level.stencils) {
    // Skipped stencils add no entry, so an index into refImages counts the drawn stencils and not
    // the strip's places: with right, wrong, right the third stencil is picture 1.
    if (!stencil.isCorrectStencil || !stencil.stencilPref) continue;
    // A copy that never runs, laid where a laid stencil rests, then gone.
    GameObject* laid = runtime().CopyTemplate(*stencil.stencilPref, laidContainer);
    const PaintMask* mask = laid ? laid->GetComponentInChildren<PaintMask>(true) : nullptr;
    std::shared_ptr<Texture> picture;
    if (mask) {
      InteractionController::RestOnTarget(laid->transform(), *target);
      picture = DrawReferencePicture(*body, *mask, *target, tanner->targetColor);
    }
    if (laid) {
      // Detached first, so the container does not count the copy among its children, whenever the
      // destruction itself takes place.
      laid->transform().SetParent(nullptr);
      runtime().Destroy(laid);
    }
    // A stencil whose picture could not be drawn still takes its place as nullptr; leaving it out
    // would shift the later pictures onto the wrong cards.
    level.refImages.push_back(
        picture ? std::make_shared<Sprite>(Sprite::Whole(picture, stencil.stencilPref->name()))
                : nullptr);
  }
}

void LevelCreater::StartFirstLevelTutorials() {
  PreferenceStore& store = Preferences(runtime());
  // The entries are reset before the first tutorial starts, each stored under its enumerator's
  // name; renaming an enumerator therefore changes the key in the save.
  for (const TutorialTypes tutorial : kShownOnceTutorials) store.SetInt(EnumName(tutorial), 0);
  StartTutorial(TutorialTypes::SwipeSwimSuit);
}

void LevelCreater::CreateCharacter() {
  const Level* level = CurrentLevel();
  if (!level) return;
  const int type = static_cast<int>(level->characterType);
  // The character type is used as an index, so the order of characterPrefabs must follow the
  // enumeration. With two templates, types 0 and 1 are accepted and type 2 is logged and refused.
  const GameObject* prefab = type >= 0 && type < static_cast<int>(characterPrefabs.size())
                                 ? characterPrefabs[type].get()
                                 : nullptr;
  if (!prefab) {
    Log::Error("LevelCreater: no character template for character type " + std::to_string(type));
    return;
  }
  character = runtime().Instantiate(*prefab, characterParent.get());
  // Stays empty when the template lacks the component; the material steps check for that and still
  // dress the lounger.
  characterController = character ? character->GetComponent<CharacterController>() : nullptr;
  if (!characterController) {
    Log::Error("LevelCreater: the character template carries no CharacterController");
    return;
  }
  if (level->isMale) characterController->StartGameMale();
}

// Works in two passes: first it makes a copy of each stencil, then it places them. `copies` gets
// nullptr where a template is missing, so copies[i], positions[i] and stencils[i] go on meaning
// the same stencil and a missing one leaves a gap in the strip.
void LevelCreater::CreateStencils(Level& level) {
  const int count = static_cast<int>(level.stencils.size());
  slideMax = StripSlideMax(count, level.stencilDistance);
  std::vector<GameObject*> copies;
  for (int a = 0; a < count; ++a) {
    const GameObject* prefab = level.stencils[a].stencilPref.get();
    if (!prefab) Log::Error("LevelCreater: stencil " + std::to_string(a) + " has no template");
    copies.push_back(prefab ? runtime().Instantiate(*prefab, stencilContainer.get()) : nullptr);
    // The id is the stencil's index in the level, set even when it has no copy.
    level.stencils[a].id = a;
  }
  const std::vector<float> positions = StripPositions(count, level.stencilDistance);
  FitBoardTo(count, level.stencilDistance);
  for (int i = 0; i < count; ++i) {
    if (!copies[i]) continue;
    copies[i]->transform().SetLocalPosition(Vec3(positions[i], 0, 0));
    if (auto* stencil = copies[i]->GetComponent<StencilController>())
      stencil->SetActiveShadow(false);
  }
}

// Widens the board until it reaches behind the whole strip; a board that is already wide enough
// keeps its authored size, so a short strip does not shrink it. Only x changes.
void LevelCreater::FitBoardTo(const int count, const float distance) {
  Transform* board = stripBoard.get();
  const Transform* strip = stencilContainer.get();
  if (!board || !strip || count < 1) return;
  // The strip's width from the outer edge of one end stencil to the other's,
  // with a little board showing beyond them, in the board's parent's units.
  constexpr float kSheet = 0.18f, kRim = 0.05f;
  // There is one gap fewer than there are stencils: five stencils 0.2 apart need 4 * 0.2 + 0.18 +
  // 0.05 = 1.03, and a single one needs 0.23, each times the strip's own scale. The magnitude is
  // used because a negative distance spans the same width.
  const float wide =
      (static_cast<float>(count - 1) * std::abs(distance) + kSheet + kRim) * strip->localScale().x;
  const Vec3 scale = board->localScale();
  if (wide > scale.x) board->SetLocalScale(Vec3(wide, scale.y, scale.z));
}

// Returns the set the stored index points to and, on some levels, moves that index on for a later
// build. Since a call can change the save, call it once per build. The result points into `sets`,
// so it must not outlive that list or a change to it.
const ObjectMaterials* LevelCreater::TakeMaterialSet(const char* key,
                                                     const std::vector<ObjectMaterials>& sets) {
  if (sets.empty()) {
    Log::Error(std::string("LevelCreater: no material sets to apply for ") + key);
    return nullptr;
  }
  PreferenceStore& store = Preferences(runtime());
  const int last = static_cast<int>(sets.size()) - 1;
  int k = store.GetInt(key);
  if (k < 0 || k > last) {
    // A save from a version with more sets: keep the nearest one that exists.
    const int kept = std::clamp(k, 0, last);
    Log::Warning(std::string("stored ") + key + " " + std::to_string(k) + " is outside the " +
                 std::to_string(sets.size()) + " material sets; using " + std::to_string(kept));
    k = kept;
    // Written back, so the next build starts from a valid index: a stored 7 with four sets becomes
    // 3.
    store.SetInt(key, k);
  }
  // Without a HUD the set moves on as on the first level.
  const int level = std::max(LevelIndex(), 0);
  // Every third level moves on, at level index 2, 5, 8 and so forth. With k = 1 of four sets, this
  // level still uses set 1 and the store holds 2 for the next read. At the last set the index
  // stays where it is.
  if ((level + 1) % 3 == 0 && k < last) store.SetInt(key, k + 1);
  return &sets[k];
}

void LevelCreater::ChangeObjectMaterialsFemale() {
  const ObjectMaterials* set = TakeMaterialSet(kMaterialIndexKey, objectMaterialsFemale);
  if (!set) return;
  if (CharacterController* controller = characterController.get()) {
    // The suit worn in play and the one for the finish take the same material, so they match.
    SetMaterial(controller->swimSuitMeshRenderer.get(), set->swimSuitMat);
    SetMaterial(controller->finishSwimSuitRender.get(), set->swimSuitMat);
    SetMaterial(controller->hairRender.get(), set->hairMat);
    if (controller->hairRender) controller->hairRender->mesh = set->hairStyleMesh;
  }
  // Outside the controller check, so the lounger gets its material even when no character was
  // made.
  SetMaterial(beachLounger.get(), set->beachLoungerMat);
}

void LevelCreater::ChangeObjectMaterialsMale() {
  const ObjectMaterials* set = TakeMaterialSet(kMaterialIndexMaleKey, objectMaterialsMale);
  if (!set) return;
  // Only the hair is dressed here; the set's swimsuit material is not applied to a male character.
  if (CharacterController* controller = characterController.get()) {
    SetMaterial(controller->hairRender.get(), set->hairMat);
    if (controller->hairRender) controller->hairRender->mesh = set->hairStyleMesh;
  }
  SetMaterial(beachLounger.get(), set->beachLoungerMat);
}

}  // namespace suntan::game
