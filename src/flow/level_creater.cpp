#include "flow/level_creater.h"

#include <algorithm>
#include <string>

#include "character/character_controller.h"
#include "flow/event_manager.h"
#include "flow/level_controller.h"
#include "flow/services.h"
#include "hud/canvas_controller.h"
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

constexpr const char* kMaterialIndexKey = "MaterialIndex";
constexpr const char* kMaterialIndexMaleKey = "MaterialIndexMale";
constexpr TutorialTypes kShownOnceTutorials[] = {
    TutorialTypes::SwipeSwimSuit, TutorialTypes::DragStencil, TutorialTypes::DragSunCream,
    TutorialTypes::SwipeStencil};

void SetMaterial(MeshRenderer* renderer, std::shared_ptr<Material> material) {
  if (renderer) renderer->SetSharedMaterial(std::move(material));
}

}  // namespace

std::vector<float> StripPositions(const int count, const float distance) {
  const bool odd = count % 2 != 0;
  std::vector<float> candidates;
  candidates.reserve(count > 0 ? count : 0);
  float s = odd ? 0.0f : distance * 0.5f;
  for (int a = 0; a < count; ++a) {
    candidates.push_back(s);
    if (odd) {
      s = a % 2 != 0 ? -s : s + distance + distance * static_cast<float>(a);
    } else {
      s = a % 2 == 0 ? -s : s + static_cast<float>(a + 1) * distance;
    }
  }
  // Equal positions keep their list order.
  std::stable_sort(candidates.begin(), candidates.end());
  return candidates;
}

float StripSlideMax(const int count, const float distance) {
  if (count == 3) return 0.15f;
  if (count <= 4) return 0.23f;
  return std::max(0.23f, static_cast<float>(count - 1) * 0.5f * distance);
}

void LevelCreater::Awake() {
  instance = this;
}

void LevelCreater::OnDestroy() {
  if (instance == this) instance = nullptr;
}

Level* LevelCreater::LevelAt(const int index) {
  if (index < 0) return nullptr;
  if (index < static_cast<int>(levels.size())) return &levels[index];
  if (!MakesLevels()) return nullptr;
  if (made_ && madeIndex_ == index) return &*made_;
  const LevelMaker& maker = Maker();
  std::string problem;
  const MadeChoice choice = maker.Choose(index + 1, &problem);
  if (!problem.empty()) {
    Log::Error("LevelCreater: no attempt at level " + std::to_string(index + 1) +
               " keeps the rules (" + problem + ")");
    return nullptr;
  }
  made_ = MadeLevelRecord(choice, levelMaker, {});
  madeIndex_ = index;
  return &*made_;
}

const LevelMaker& LevelCreater::Maker() const {
  if (!maker_) {
    std::vector<MakerDesign> designs;
    for (const Ref<GameObject>& stencil : levelMaker.stencils)
      designs.push_back(stencil ? DesignOf(*stencil) : MakerDesign{});
    maker_ = std::make_unique<LevelMaker>(levelMaker.seed, static_cast<int>(levels.size()) + 1,
                                          levelMaker.stencilDistance, std::move(designs));
  }
  return *maker_;
}

const Level* LevelCreater::LevelAt(const int index) const {
  return const_cast<LevelCreater*>(this)->LevelAt(index);
}

Level* LevelCreater::CurrentLevel() {
  const CanvasController* canvas = CanvasController::instance.get();
  return canvas ? LevelAt(canvas->level) : nullptr;
}

void LevelCreater::Start() {
  PreferenceStore& store = Preferences(runtime());
  if (!store.HasKey(kMaterialIndexKey)) store.SetInt(kMaterialIndexKey, 0);
  if (!store.HasKey(kMaterialIndexMaleKey)) store.SetInt(kMaterialIndexMaleKey, 0);

  Level* level = CurrentLevel();
  if (!level) {
    Log::Error("LevelCreater: the current level is not in the level list; nothing is built");
    return;
  }
  CreateCharacter();
  CreateStencils(*level);
  if (made_ && level == &*made_ && level->refImages.empty()) DrawMadeReferences(*level);
  if (level->isMale) {
    LevelController::SetGameState(GameStates::StencilPuzzle);
    ChangeObjectMaterialsMale();
  } else {
    ChangeObjectMaterialsFemale();
  }

  CanvasController* canvas = CanvasController::instance.get();
  if (!canvas) {
    Log::Error("LevelCreater: no CanvasController in the scene");
    return;
  }
  canvas->set_StageText("1/" + std::to_string(level->correctStencilCount));
  canvas->ChangeRefImages();
  if (canvas->currentLevel == 0) StartFirstLevelTutorials();
}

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
      laid->transform().SetParent(nullptr);
      runtime().Destroy(laid);
    }
    level.refImages.push_back(
        picture ? std::make_shared<Sprite>(Sprite::Whole(picture, stencil.stencilPref->name()))
                : nullptr);
  }
}

void LevelCreater::StartFirstLevelTutorials() {
  PreferenceStore& store = Preferences(runtime());
  for (const TutorialTypes tutorial : kShownOnceTutorials) store.SetInt(EnumName(tutorial), 0);
  if (EventManager* events = EventManager::instance.get())
    events->StartTutorial(TutorialTypes::SwipeSwimSuit);
}

void LevelCreater::CreateCharacter() {
  const Level* level = CurrentLevel();
  if (!level) return;
  const int type = static_cast<int>(level->characterType);
  const GameObject* prefab = type >= 0 && type < static_cast<int>(characterPrefabs.size())
                                 ? characterPrefabs[type].get()
                                 : nullptr;
  if (!prefab) {
    Log::Error("LevelCreater: no character template for character type " + std::to_string(type));
    return;
  }
  character = runtime().Instantiate(*prefab, characterParent.get());
  characterController = character ? character->GetComponent<CharacterController>() : nullptr;
  if (!characterController) {
    Log::Error("LevelCreater: the character template carries no CharacterController");
    return;
  }
  if (level->isMale) {
    LevelController::SetGameState(GameStates::StencilPuzzle);
    characterController->StartGameMale();
  }
}

void LevelCreater::CreateStencils(Level& level) {
  const int count = static_cast<int>(level.stencils.size());
  slideMax = StripSlideMax(count, level.stencilDistance);
  std::vector<GameObject*> copies;
  for (int a = 0; a < count; ++a) {
    const GameObject* prefab = level.stencils[a].stencilPref.get();
    if (!prefab) Log::Error("LevelCreater: stencil " + std::to_string(a) + " has no template");
    copies.push_back(prefab ? runtime().Instantiate(*prefab, stencilContainer.get()) : nullptr);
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

void LevelCreater::FitBoardTo(const int count, const float distance) {
  Transform* board = stripBoard.get();
  const Transform* strip = stencilContainer.get();
  if (!board || !strip || count < 1) return;
  // The strip's width from the outer edge of one end stencil to the other's,
  // with a little board showing beyond them, in the board's parent's units.
  constexpr float kSheet = 0.18f, kRim = 0.05f;
  const float wide =
      (static_cast<float>(count - 1) * std::abs(distance) + kSheet + kRim) * strip->localScale().x;
  const Vec3 scale = board->localScale();
  if (wide > scale.x) board->SetLocalScale(Vec3(wide, scale.y, scale.z));
}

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
    store.SetInt(key, k);
  }
  const CanvasController* canvas = CanvasController::instance.get();
  const int level = canvas ? canvas->level : 0;
  if ((level + 1) % 3 == 0 && k < last) store.SetInt(key, k + 1);
  return &sets[k];
}

void LevelCreater::ChangeObjectMaterialsFemale() {
  const ObjectMaterials* set = TakeMaterialSet(kMaterialIndexKey, objectMaterialsFemale);
  if (!set) return;
  if (CharacterController* controller = characterController.get()) {
    SetMaterial(controller->swimSuitMeshRenderer.get(), set->swimSuitMat);
    SetMaterial(controller->finishSwimSuitRender.get(), set->swimSuitMat);
    SetMaterial(controller->hairRender.get(), set->hairMat);
    if (controller->hairRender) controller->hairRender->mesh = set->hairStyleMesh;
  }
  SetMaterial(beachLounger.get(), set->beachLoungerMat);
}

void LevelCreater::ChangeObjectMaterialsMale() {
  const ObjectMaterials* set = TakeMaterialSet(kMaterialIndexMaleKey, objectMaterialsMale);
  if (!set) return;
  if (CharacterController* controller = characterController.get()) {
    SetMaterial(controller->hairRender.get(), set->hairMat);
    if (controller->hairRender) controller->hairRender->mesh = set->hairStyleMesh;
  }
  SetMaterial(beachLounger.get(), set->beachLoungerMat);
}

}  // namespace suntan::game
