/*
 * Builds a whole game scene in code, so that flow tests run the real controllers. Constructing a
 * GameWorld prepares the runtime, the services, the template objects and fifteen default levels,
 * but no scene. Loading scene 1 calls back into BuildGameScene, which creates the controllers,
 * links them to each other and copies the world's authored fields into them. A test therefore
 * changes those fields and the store after construction and before LoadGame or StartGame; later
 * changes to the fields do not reach a scene already built. Events and log lines gather in the
 * world's vectors for the test to search.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/type_registration.h"
#include "character/character_controller.h"
#include "flow/camera_controller.h"
#include "flow/event_manager.h"
#include "flow/level_controller.h"
#include "flow/level_creater.h"
#include "hud/canvas_controller.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/drivers/headless/headless_driver.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_types.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/services/analytics.h"
#include "platform/services/preference_store.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_types.h"
#include "stencils/stencil_controller.h"
#include "suncream/uv_handler.h"
#include "support/game_runtime.h"

namespace suntan::game::testing {

// What a level of the test scene looks like.
struct LevelShape {
  bool isMale = false;
  int stencils = 3;
  float stencilDistance = 0.2f;
  int correctStencilCount = 2;
  int refImages = 2;
};

// Stencil 0 is the one marked correct. correctStencilCount is copied from the shape and not
// derived from the marks, so a test that needs other marks sets them on the returned record.
inline Level MakeLevel(const LevelShape& shape, const Ref<GameObject>& stencilTemplate) {
  Level level;
  level.isMale = shape.isMale;
  level.characterType = shape.isMale ? CharacterType::male_01 : CharacterType::female_01;
  level.stencilDistance = shape.stencilDistance;
  level.correctStencilCount = shape.correctStencilCount;
  for (int i = 0; i < shape.stencils; ++i) {
    Stencil stencil;
    stencil.isCorrectStencil = i == 0;
    stencil.stencilPref = stencilTemplate;
    level.stencils.push_back(stencil);
  }
  // Each picture is a sprite of its own, so the list has the asked length and no null entry.
  for (int i = 0; i < shape.refImages; ++i) level.refImages.push_back(std::make_shared<Sprite>());
  return level;
}

// A game scene built in code with the objects and references the game
// scene's content has, a fresh store, analytics that note their events and a
// log that notes its lines. Scene 1 is the game scene; LoadGame() builds it.
struct GameWorld {
  // The event observer and the scene builder capture this, so the world has to stay at the address
  // where it was constructed.
  GameWorld() : driver(runtime) {
    suntan::testing::SetUpGameRuntime(runtime, registry);
    auto analytics = std::make_shared<Analytics>();
    analytics->Initialize();
    analytics->AddEventObserver([this](const AnalyticsEvent& e) {
      events.push_back(std::string(ToString(e.status)) + " " + e.text);
    });
    runtime.SetService(analytics);
    // Templates come before the levels: MakeLevel stores stencilTemplate in the records, and it is
    // unset until BuildTemplates has run.
    BuildTemplates();
    for (int i = 0; i < 15; ++i) levels.push_back(MakeLevel({}, stencilTemplate));
    // Index 1 builds the scene and answers true; another index creates nothing and answers false.
    runtime.SetSceneBuilder(
        [this](Runtime&, int index) {
          if (index == 1) BuildGameScene();
          return index == 1;
        },
        2);
  }

  // The echo setting belongs to Log and not to this world, so it would outlast the test; it is put
  // to true here whatever the test chose.
  ~GameWorld() { Log::SetEchoToStderr(true); }

  // Dereferences the service without a check, so a PreferenceStore has to be registered with the
  // runtime.
  PreferenceStore& store() { return *runtime.service<PreferenceStore>(); }

  // Runs no frame, so a test can look at the built objects or change them before the level set-up.
  void LoadGame() { runtime.LoadSceneNow(1); }
  // Builds the game scene and runs its first frame (the level set-up).
  void StartGame() {
    LoadGame();
    driver.RunFrame();
  }

  // Matches a whole line exactly; use LoggedContaining when part of the line varies.
  bool Logged(const std::string& line) const {
    for (const auto& l : log)
      if (l == line) return true;
    return false;
  }
  // An empty part is found in any line, so it asks no more than whether something was logged.
  bool LoggedContaining(const std::string& part) const {
    for (const auto& l : log)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  // --- what the game scene is made of ---------------------------------------

  void BuildTemplates() {
    // The female gets hair, a game swimsuit and a finish swimsuit. The male below gets hair alone,
    // and its swimsuit fields stay as constructed.
    GameObject& female = runtime.CreateTemplateObject("Female");
    auto* femaleController = female.AddComponent<CharacterController>();
    GameObject& femaleHair = runtime.CreateTemplateObject("Hair", &female.transform());
    femaleController->hairRender = femaleHair.AddComponent<SkinnedMeshRenderer>();
    GameObject& swimSuit = runtime.CreateTemplateObject("SwimSuit", &female.transform());
    femaleController->gameSwimSuit = &swimSuit;
    femaleController->swimSuitMeshRenderer = swimSuit.AddComponent<SkinnedMeshRenderer>();
    GameObject& finishSwimSuit =
        runtime.CreateTemplateObject("FinishSwimSuit", &female.transform());
    femaleController->finishSwimSuit = &finishSwimSuit;
    femaleController->finishSwimSuitRender = finishSwimSuit.AddComponent<SkinnedMeshRenderer>();
    // The finish swimsuit starts inactive, unlike the game swimsuit, whose state is left alone.
    finishSwimSuit.SetActive(false);

    GameObject& male = runtime.CreateTemplateObject("Male");
    auto* maleController = male.AddComponent<CharacterController>();
    GameObject& maleHair = runtime.CreateTemplateObject("Hair", &male.transform());
    maleController->hairRender = maleHair.AddComponent<SkinnedMeshRenderer>();
    // The order counts: BuildGameScene hands entry 0 and entry 1 on as the character prefabs,
    // female first.
    characterTemplates = {&female, &male};

    GameObject& stencil = runtime.CreateTemplateObject("Stencil");
    stencil.set_tag("Stencil");
    auto* stencilController = stencil.AddComponent<StencilController>();
    GameObject& mesh = runtime.CreateTemplateObject("Mesh", &stencil.transform());
    mesh.AddComponent<MeshRenderer>();
    stencilController->stencilMeshObj = &mesh;
    stencilController->currentStencil.characterUVCounts = {100, 80};
    stencilTemplate = &stencil;

    // Three sets for each body, female0 to female2 and male0 to male2, so a material's name tells
    // which set was applied.
    for (int i = 0; i < 3; ++i) {
      femaleSets.push_back(MakeSet("female" + std::to_string(i), true));
      maleSets.push_back(MakeSet("male" + std::to_string(i), false));
    }
  }

  // Part names follow the set's name: MakeSet("female1", true) gives "female1/hair" and
  // "female1/swimSuit". A male set leaves swimSuitMat unset.
  static ObjectMaterials MakeSet(const std::string& name, const bool female) {
    auto material = [&](const std::string& part) {
      auto m = std::make_shared<Material>();
      m->name = name + "/" + part;
      return m;
    };
    ObjectMaterials set;
    set.hairMat = material("hair");
    set.hairStyleMesh = std::make_shared<Mesh>();
    set.hairStyleMesh->name = name + "/hairStyle";
    if (female) set.swimSuitMat = material("swimSuit");
    set.beachLoungerMat = material("lounger");
    return set;
  }

  GameObject& Child(GameObject& parent, const std::string& name) {
    return runtime.CreateObject(name, &parent.transform());
  }
  TextLabel* Label(GameObject& parent, const std::string& name) {
    GameObject& object = Child(parent, name);
    object.AddComponent<RectTransform>();
    return object.AddComponent<TextLabel>();
  }

  // Called by the runtime during the scene load. One EventManager is made, either before the
  // controllers or after everything else, as eventManagerLast chooses.
  void BuildGameScene() {
    if (!eventManagerLast) runtime.CreateObject("EventManager").AddComponent<EventManager>();
    GameObject& levelObject = runtime.CreateObject("LevelController");
    auto* level = levelObject.AddComponent<LevelController>();
    GameObject& canvasObject = runtime.CreateObject("Canvas");
    auto* canvas = canvasObject.AddComponent<CanvasController>();
    GameObject& creatorObject = runtime.CreateObject("LevelCreater");
    auto* creater = creatorObject.AddComponent<LevelCreater>();
    level->levelCreater = creater;
    level->canvasController = canvas;

    // The authored values go in before the first frame runs, so the level set-up already sees
    // them.
    canvas->maxLevel = maxLevel;
    canvas->loopStartLevel = loopStartLevel;
    canvas->isFixedLevel = isFixedLevel;
    canvas->fixedLevel = fixedLevel;
    canvas->levelSliderSpeed = levelSliderSpeed;
    canvas->hasLevelInfo = true;
    canvas->hasCurrency = true;
    GameObject& gamePanel = Child(canvasObject, "GamePanel");
    canvas->gamePanel = &gamePanel;
    canvas->levelInfo = Label(gamePanel, "LevelInfo");
    GameObject& slider = Child(gamePanel, "LevelSlider");
    slider.AddComponent<RectTransform>()->SetAnchoredPosition3D(Vec3(0, 150, 0));
    canvas->levelSlider = &slider;
    GameObject& fill = Child(slider, "Fill");
    fill.AddComponent<RectTransform>();
    canvas->sliderFillImage = fill.AddComponent<Image>();
    canvas->sliderFillImage->fillAmount = 0;
    canvas->sliderStageText = Label(slider, "StageText");
    GameObject& currency = Child(gamePanel, "Currency");
    canvas->currencyObj = &currency;
    canvas->currencyText = Label(currency, "CurrencyText");
    // Four slots, RefImage0 to RefImage3, all inactive at first. MakeLevel's default of two
    // pictures leaves two slots over.
    for (int i = 0; i < 4; ++i) {
      GameObject& slot = Child(gamePanel, "RefImage" + std::to_string(i));
      slot.AddComponent<RectTransform>();
      slot.AddComponent<Image>();
      slot.SetActive(false);
      canvas->refImages.push_back(&slot);
    }
    GameObject& finishPanel = Child(canvasObject, "FinishPanel");
    canvas->finishPanel = &finishPanel;
    canvas->winPanel = &Child(finishPanel, "WinPanel");
    canvas->failPanel = &Child(finishPanel, "FailPanel");

    GameObject& cameras = runtime.CreateObject("CameraController");
    auto* cameraController = cameras.AddComponent<CameraController>();
    cameraController->camMoveTime = 1;
    cameraController->stencilsBGMoveTime = 0.5f;
    cameraController->sunCreamMoveTime = 0.5f;
    cameraController->camera = &Child(cameras, "Camera");
    cameraController->stencilBG = &Child(cameras, "StencilBG");
    cameraController->sunCream = &Child(cameras, "SunCream");
    GameObject& refs = runtime.CreateObject("Refs");
    // Makes an empty marker object under Refs and returns its transform; the position is local to
    // Refs.
    auto reference = [&](const std::string& name, const Vec3& position) {
      GameObject& r = Child(refs, name);
      r.transform().SetLocalPosition(position);
      return Ref<Transform>(&r.transform());
    };
    // The in and out markers of a pair lie 2 units apart on one axis: the stencil background
    // between y -1 and 1, the sun cream between x 3 and 1.
    cameraController->zoomInRef = reference("ZoomIn", Vec3(0, 2, -1));
    cameraController->zoomOutFinishRef = reference("ZoomOutFinish", Vec3(0, 3, -4));
    cameraController->stencilsBGIn = reference("StencilsBGIn", Vec3(0, 1, 0));
    cameraController->stencilsBGOut = reference("StencilsBGOut", Vec3(0, -1, 0));
    cameraController->sunCreamIn = reference("SunCreamIn", Vec3(1, 1, 0));
    cameraController->sunCreamOut = reference("SunCreamOut", Vec3(3, 1, 0));

    creater->levels = levels;
    creater->levelMaker = levelMaker;
    creater->characterPrefabs = {characterTemplates[0], characterTemplates[1]};
    creater->objectMaterialsFemale = femaleSets;
    creater->objectMaterialsMale = maleSets;
    // The container and the character parent start empty; the level set-up fills them, and tests
    // count the container's children to see how many stencils were placed.
    creater->stencilContainer = &runtime.CreateObject("StencilContainer").transform();
    creater->characterParent = &runtime.CreateObject("CharacterParent").transform();
    creater->beachLounger = runtime.CreateObject("BeachLounger").AddComponent<MeshRenderer>();
    if (eventManagerLast) runtime.CreateObject("EventManager").AddComponent<EventManager>();
  }

  // Declaration order matters: the driver is constructed from the runtime, so the runtime has to
  // come first.
  Runtime runtime;
  TypeRegistry registry;
  HeadlessDriver driver;
  std::vector<std::string> events;  // "Start 1"
  std::vector<std::string> log;
  // Declared after log, so it is destroyed before it and no line is written to a dead vector. It
  // also exists before the constructor's body runs, so lines logged during set-up are noted.
  ScopedLogSink sink{[this](LogLevel, std::string_view line) { log.emplace_back(line); }};

  // Authored values of the next build of the game scene.
  std::vector<Level> levels;
  LevelMakerSettings levelMaker;  // off unless a test turns it on
  // The index of the last authored level, not a count: the fifteen default levels have indexes 0
  // to 14.
  int maxLevel = 14;
  // Where play goes on after maxLevel when no levels are made: after level 14 comes level 3.
  int loopStartLevel = 3;
  bool isFixedLevel = false;
  int fixedLevel = 0;
  float levelSliderSpeed = 2;
  bool eventManagerLast = false;  // authored after the objects that subscribe to it

  std::vector<Ref<GameObject>> characterTemplates;
  Ref<GameObject> stencilTemplate;
  std::vector<ObjectMaterials> femaleSets;
  std::vector<ObjectMaterials> maleSets;
};

// This accessor and those below dereference a static instance without a check, so call them once
// the scene is loaded.
inline EventManager& Events() {
  return *EventManager::instance;
}
inline LevelController& State() {
  return *LevelController::instance;
}
inline CanvasController& Canvas() {
  return *CanvasController::instance;
}
inline LevelCreater& Creater() {
  return *LevelCreater::instance;
}
inline CameraController& Cameras() {
  return *CameraController::instance;
}

}  // namespace suntan::game::testing
