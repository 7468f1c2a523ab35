#include <gtest/gtest.h>

#include "flow/game_world.h"

namespace suntan::game::testing {
namespace {

TEST(GameEvents, FinishLevelEndsTheLevelWhetherWonOrLost) {
  for (const bool isWin : {false, true}) {
    GameWorld world;
    world.StartGame();
    ASSERT_EQ(State().currentGameState, GameStates::TakingOfShirt);
    Events().FinishLevel(isWin);
    EXPECT_EQ(State().currentGameState, GameStates::Finish) << "isWin " << isWin;
  }
}

TEST(GameEvents, StartLevelRaisedAgainPutsTheFirstPlayingStateBack) {
  for (const bool isMale : {false, true}) {
    GameWorld world;
    world.levels[0] = MakeLevel({.isMale = isMale}, world.stencilTemplate);
    world.StartGame();
    State().currentGameState = GameStates::SunCreamPaint;
    Canvas().gamePanel->SetActive(false);
    Canvas().finishPanel->SetActive(true);

    Events().StartLevel();

    EXPECT_EQ(State().currentGameState,
              isMale ? GameStates::StencilPuzzle : GameStates::TakingOfShirt);
    EXPECT_TRUE(Canvas().gamePanel->activeSelf());
    EXPECT_FALSE(Canvas().finishPanel->activeSelf());
  }
}

struct Move {
  GameStates from;
  GameStates to;
  bool legal;
};

// The transitions the game, the autoplay's check and this test all read from
// one table; a debug build refuses and logs the rest.
TEST(GameState, ChangesOnlyAlongTheLevelsTransitions) {
  using S = GameStates;
  const Move moves[] = {
      {S::TakingOfShirt, S::StencilPuzzle, true},  {S::StencilPuzzle, S::SunCreamPaint, true},
      {S::SunCreamPaint, S::StencilPuzzle, true},  {S::SunCreamPaint, S::Finish, true},
      {S::TakingOfShirt, S::Finish, true},         {S::StencilPuzzle, S::StencilPuzzle, true},
      {S::TakingOfShirt, S::SunCreamPaint, false},  // cream before a stencil is laid
      {S::StencilPuzzle, S::TakingOfShirt, false},  // the swimsuit back on
      {S::Finish, S::StencilPuzzle, false},         // playing on after the end
      {S::Finish, S::SunCreamPaint, false},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(std::string(EnumName(m.from)) + " to " + std::string(EnumName(m.to)));
    EXPECT_EQ(CanChangeGameState(m.from, m.to), m.legal);
    GameWorld world;
    world.StartGame();
    State().currentGameState = m.from;
    State().ChangeGameState(m.to);
#ifdef NDEBUG
    const bool refused = false;
#else
    const bool refused = !m.legal;
#endif
    EXPECT_EQ(State().currentGameState, refused ? m.from : m.to);
    EXPECT_EQ(world.LoggedContaining("the game state cannot go from"), refused);
  }
}

TEST(GameEvents, StartTutorialAlwaysSetsTheTutorialStateToStart) {
  GameWorld world;
  world.StartGame();
  for (int i = 0; i < 2; ++i) {
    State().currentTutorialState = TutorialStates::End;
    Events().StartTutorial(TutorialTypes::DragStencil);
    EXPECT_EQ(State().currentTutorialState, TutorialStates::Start);
  }
  Events().EndTutorial();
  EXPECT_EQ(State().currentTutorialState, TutorialStates::End);
}

// Both controllers subscribe through EventManager.instance in their creation
// step, so the hub's must come first wherever the scene places it.
TEST(GameEvents, HubAuthoredLastIsStillCreatedFirst) {
  GameWorld world;
  world.eventManagerLast = true;
  world.StartGame();
  EXPECT_EQ(Events().OnStartLevel.size(), 2u);
  EXPECT_EQ(Events().OnClickRestartButton.size(), 2u);
  EXPECT_EQ(State().currentGameState, GameStates::TakingOfShirt);
  EXPECT_FALSE(Canvas().finishPanel->activeSelf()) << "the canvas heard OnStartLevel too";
}

// Presses a button event from inside a frame, as a button does, and notes
// whether the scene it was pressed in still stands later in that frame.
struct Presser : Component {
  void (EventManager::*raise)() = nullptr;
  bool* sceneStoodAfterPress = nullptr;
  Ref<EventManager> pressedIn;

  void Update() override {
    if (!raise) return;
    pressedIn = EventManager::instance;
    (EventManager::instance.get()->*raise)();
    raise = nullptr;
  }
  void LateUpdate() override {
    if (pressedIn && sceneStoodAfterPress)
      *sceneStoodAfterPress = EventManager::instance == pressedIn;
  }
};

// Both subscribers of each button event run, and the reload waits for the
// end of the frame in which the button was pressed.
TEST(GameEvents, NextAndRestartReachBothSubscribersAndReloadAfterTheFrame) {
  struct Case {
    const char* line;
    void (EventManager::*raise)();
    int expectedLevel;
    int expectedCurrentLevel;
  };
  for (const Case& c : {Case{"ClickNextButton", &EventManager::ClickNextButton, 1, 1},
                        Case{"ClickRestartButton", &EventManager::ClickRestartButton, 0, 0}}) {
    GameWorld world;
    world.StartGame();
    const Ref<EventManager> before = EventManager::instance;
    bool sceneStoodAfterPress = false;
    auto* presser = world.runtime.CreateObject("Button").AddComponent<Presser>();
    presser->raise = c.raise;
    presser->sceneStoodAfterPress = &sceneStoodAfterPress;

    world.driver.RunFrame();

    EXPECT_TRUE(world.Logged(c.line)) << c.line;
    EXPECT_TRUE(sceneStoodAfterPress) << "the reload waits for the end of the frame";
    EXPECT_FALSE(before) << "the old scene is gone once the frame has ended";
    ASSERT_TRUE(EventManager::instance);
    EXPECT_EQ(world.store().GetInt("level"), c.expectedLevel);
    EXPECT_EQ(world.store().GetInt("currentLevel"), c.expectedCurrentLevel);
    EXPECT_EQ(Canvas().level, c.expectedLevel);
    EXPECT_EQ(Canvas().currentLevel, c.expectedCurrentLevel);
  }
}

TEST(GameEvents, NextRewritesTheLevelLabelJustBeforeTheReload) {
  GameWorld world;
  world.StartGame();
  const Ref<TextLabel> label = Canvas().levelInfo;
  Canvas().NextLevel();
  EXPECT_EQ(label->text, "Level 1");
}

TEST(GameEvents, RaisingWithoutSubscribersDoesNothing) {
  GameWorld world;
  world.log.clear();
  GameObject& hub = world.runtime.CreateObject("Hub");
  auto* events = hub.AddComponent<EventManager>();
  events->StartTutorial(TutorialTypes::None);
  events->EndTutorial();
  events->StartLevel();
  events->FinishLevel(true);
  events->ClickNextButton();
  events->ClickRestartButton();
  world.driver.RunFrame();
  EXPECT_TRUE(world.log.empty());
}

// A scene reload leaves no subscriber from the old scene behind and no
// class-wide reference pointing at it.
TEST(GameEvents, ReloadLeavesOnlyTheNewSceneSubscribed) {
  GameWorld world;
  world.StartGame();
  for (int i = 0; i < 3; ++i) {
    Canvas().RestartLevel();
    world.driver.RunFrame();
  }
  world.driver.RunFrame();
  EXPECT_EQ(Events().OnStartLevel.size(), 2u);
  EXPECT_EQ(Events().OnClickNextButton.size(), 2u);
  EXPECT_EQ(world.runtime.FindObjectsOfType<CanvasController>().size(), 1u);
}

}  // namespace
}  // namespace suntan::game::testing
