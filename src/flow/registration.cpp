/*
 * Fills the type registry with the names under which scenes refer to the game's types, fields and
 * callable methods. RegisterGameTypes is the entry point: it runs the flow folder's registrations
 * and then those of the HUD, character, stencil and suncream folders. Within the flow folder,
 * enumerations and records are registered before the components whose fields use them. The strings
 * are the names scenes look up, so renaming a C++ member leaves them unchanged, while editing a
 * string breaks scenes that use the old one.
 */
#include "flow/registration.h"

#include "character/character_controller.h"
#include "character/registration.h"
#include "flow/boot.h"
#include "flow/camera_controller.h"
#include "flow/event_manager.h"
#include "flow/game_states.h"
#include "flow/level_controller.h"
#include "flow/level_creater.h"
#include "flow/level_data.h"
#include "flow/stage_controller.h"
#include "hud/canvas_controller.h"
#include "hud/registration.h"
#include "platform/physics/box_collider.h"
#include "platform/render/mesh_renderer.h"
#include "stencils/registration.h"
#include "suncream/registration.h"

namespace suntan::game {
namespace {

// Subscribers reach EventManager.instance in their own creation step.
constexpr int kEventManagerOrder = -100;

// Pairs each enumerator with its name by hand, so an enumerator added to one of these types has to
// be added here too before a scene can name it.
void RegisterEnums(TypeRegistry& registry) {
  // Other code depends on some of these states: StencilPuzzle is where LevelCreater starts male
  // levels, and Finish blocks pausing and lets CanvasController award the stars of a win that is
  // left early.
  registry.Enum<GameStates>("GameStates", {{"Tutorial", GameStates::Tutorial},
                                           {"Start", GameStates::Start},
                                           {"TakingOfShirt", GameStates::TakingOfShirt},
                                           {"StencilPuzzle", GameStates::StencilPuzzle},
                                           {"SunCreamPaint", GameStates::SunCreamPaint},
                                           {"SunScreenClock", GameStates::SunScreenClock},
                                           {"Finish", GameStates::Finish}});
  registry.Enum<TutorialTypes>("TutorialTypes", {{"Endless", TutorialTypes::Endless},
                                                 {"Horizontal", TutorialTypes::Horizontal},
                                                 {"SwipeSwimSuit", TutorialTypes::SwipeSwimSuit},
                                                 {"DragStencil", TutorialTypes::DragStencil},
                                                 {"DragSunCream", TutorialTypes::DragSunCream},
                                                 {"SwipeStencil", TutorialTypes::SwipeStencil},
                                                 {"None", TutorialTypes::None}});
  registry.Enum<TutorialStates>("TutorialStates",
                                {{"Start", TutorialStates::Start}, {"End", TutorialStates::End}});
  registry.Enum<FinishTypes>("FinishTypes",
                             {{"Win", FinishTypes::Win}, {"Fail", FinishTypes::Fail}});
  // These values also index LevelCreater.characterPrefabs, so a new character type needs a
  // template at the matching place in that list.
  registry.Enum<CharacterType>("CharacterType", {{"female_01", CharacterType::female_01},
                                                 {"male_01", CharacterType::male_01}});
}

// Each record's field list is also written out in its own Bind in level_data.h, so a field added
// to a record has to go into both places to keep them equal.
void RegisterRecords(TypeRegistry& registry) {
  // id is listed although it is not authored to last: LevelCreater::CreateStencils overwrites it
  // with the stencil's place in the list.
  registry.Record<Stencil>("Stencil")
      .Field("id", &Stencil::id)
      .Field("isCorrectStencil", &Stencil::isCorrectStencil)
      .Field("stencilPref", &Stencil::stencilPref)
      .Field("paintableUVCount", &Stencil::paintableUVCount)
      .Field("paintedUVCount", &Stencil::paintedUVCount)
      .Field("characterUVCounts", &Stencil::characterUVCounts);
  // stencils holds the Stencil record registered above, and its order matters because it becomes
  // the left-to-right order of the strip.
  registry.Record<Level>("Level")
      .Field("correctStencilCount", &Level::correctStencilCount)
      .Field("stencils", &Level::stencils)
      .Field("refImages", &Level::refImages)
      .Field("stencilDistance", &Level::stencilDistance)
      .Field("characterType", &Level::characterType)
      .Field("isMale", &Level::isMale);
  // swimSuitMat is read by ChangeObjectMaterialsFemale alone, so a value given to a male set has
  // no effect.
  registry.Record<ObjectMaterials>("ObjectMaterials")
      .Field("hairMat", &ObjectMaterials::hairMat)
      .Field("hairStyleMesh", &ObjectMaterials::hairStyleMesh)
      .Field("swimSuitMat", &ObjectMaterials::swimSuitMat)
      .Field("beachLoungerMat", &ObjectMaterials::beachLoungerMat);
}

// These components are registered by name alone, so a scene can place them but finds no field to
// configure or method to call through the registry.
void RegisterBoot(TypeRegistry& registry) {
  registry.Component<GameStarter>("GameStarter");
  registry.Component<GAInitializar>("GAInitializar");
  registry.Component<SocialStartup>("SocialStartup");
}

void RegisterEventsAndState(TypeRegistry& registry) {
  registry.Component<EventManager>("EventManager")
      .Order(kEventManagerOrder)
      .Method("StartTutorial", &EventManager::StartTutorial)
      .Method("EndTutorial", &EventManager::EndTutorial)
      .Method("StartLevel", &EventManager::StartLevel)
      .Method("FinishLevel", &EventManager::FinishLevel)
      .Method("ClickNextButton", &EventManager::ClickNextButton)
      .Method("ClickRestartButton", &EventManager::ClickRestartButton);
  // Offers the same operations as EventManager plus ChangeGameState. The shared names are separate
  // entries on separate components, so a control has to be wired to the intended one;
  // PauseController::RestartLevel, for example, goes through EventManager.
  registry.Component<LevelController>("LevelController")
      .Field("currentGameState", &LevelController::currentGameState)
      .Field("currentTutorialState", &LevelController::currentTutorialState)
      .Field("currentFinishType", &LevelController::currentFinishType)
      .Field("currentTutorialType", &LevelController::currentTutorialType)
      .Field("levelCreater", &LevelController::levelCreater)
      .Field("canvasController", &LevelController::canvasController)
      .Method("StartTutorial", &LevelController::StartTutorial)
      .Method("EndTutorial", &LevelController::EndTutorial)
      .Method("StartLevel", &LevelController::StartLevel)
      .Method("ChangeGameState", &LevelController::ChangeGameState)
      .Method("FinishLevel", &LevelController::FinishLevel)
      .Method("ClickNextButton", &LevelController::ClickNextButton)
      .Method("ClickRestartButton", &LevelController::ClickRestartButton);
}

// Some of the fields are results and not settings: building a level overwrites character,
// characterController and slideMax, so values authored for them do not last. CreateStencils is
// left out of the methods; it needs a Level reference, which Start passes to it. The list matches
// LevelCreater::Bind in the header and has to change along with it.
void RegisterLevelSetUp(TypeRegistry& registry) {
  registry.Component<LevelCreater>("LevelCreater")
      .Field("usedStencilCount", &LevelCreater::usedStencilCount)
      .Field("stencilContainer", &LevelCreater::stencilContainer)
      .Field("levels", &LevelCreater::levels)
      .Field("character", &LevelCreater::character)
      .Field("slideMax", &LevelCreater::slideMax)
      .Field("characterPrefabs", &LevelCreater::characterPrefabs)
      .Field("objectMaterialsFemale", &LevelCreater::objectMaterialsFemale)
      .Field("objectMaterialsMale", &LevelCreater::objectMaterialsMale)
      .Field("characterController", &LevelCreater::characterController)
      .Field("characterParent", &LevelCreater::characterParent)
      .Field("beachLounger", &LevelCreater::beachLounger)
      .Method("CreateCharacter", &LevelCreater::CreateCharacter)
      .Method("ChangeObjectMaterialsFemale", &LevelCreater::ChangeObjectMaterialsFemale)
      .Method("ChangeObjectMaterialsMale", &LevelCreater::ChangeObjectMaterialsMale);
}

// CameraController exposes fields only, so authored controls have no operation on it to call by
// name, and Rotate exposes neither fields nor methods.
void RegisterMoves(TypeRegistry& registry) {
  registry.Component<CameraController>("CameraController")
      .Field("zoomInRef", &CameraController::zoomInRef)
      .Field("zoomOutRef", &CameraController::zoomOutRef)
      .Field("zoomOutFinishRef", &CameraController::zoomOutFinishRef)
      .Field("sunCreamIn", &CameraController::sunCreamIn)
      .Field("sunCreamOut", &CameraController::sunCreamOut)
      .Field("stencilsBGIn", &CameraController::stencilsBGIn)
      .Field("stencilsBGOut", &CameraController::stencilsBGOut)
      .Field("camMoveTime", &CameraController::camMoveTime)
      .Field("stencilsBGMoveTime", &CameraController::stencilsBGMoveTime)
      .Field("sunCreamMoveTime", &CameraController::sunCreamMoveTime)
      .Field("camera", &CameraController::camera)
      .Field("stencilBG", &CameraController::stencilBG)
      .Field("sunCream", &CameraController::sunCream)
      .Field("sunCreamCollider", &CameraController::sunCreamCollider);
  registry.Component<Rotate>("Rotate");
}

void RegisterStages(TypeRegistry& registry) {
  // Bind takes the builder by non-const reference, which a temporary could not bind to, so the
  // builder gets a name first. StageController's field list lives in its own source file, and
  // changes to it belong there.
  auto stages = registry.Component<StageController>("StageController");
  StageController::Bind(stages);
}

}  // namespace

// Goes from the simple types to the ones built on them: Level has a CharacterType field and a list
// of Stencil, and LevelCreater in turn has a list of Level.
void RegisterFlowTypes(TypeRegistry& registry) {
  RegisterEnums(registry);
  RegisterRecords(registry);
  RegisterBoot(registry);
  RegisterEventsAndState(registry);
  RegisterLevelSetUp(registry);
  RegisterMoves(registry);
  RegisterStages(registry);
}

// A new folder of game types needs its own register function and a call here, or scenes cannot
// name its types.
void RegisterGameTypes(TypeRegistry& registry) {
  RegisterFlowTypes(registry);
  RegisterHudTypes(registry);
  RegisterCharacterTypes(registry);
  RegisterStencilTypes(registry);
  RegisterSuncreamTypes(registry);
}

}  // namespace suntan::game
