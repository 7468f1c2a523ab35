// The pause menu and the settings of the authored game scene, pressed as a
// player presses them.

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>

#include "flow/authored_game.h"
#include "flow/pause_controller.h"
#include "flow/services.h"
#include "hud/sound_settings.h"
#include "platform/services/haptics.h"
#include "platform/services/preference_file_backend.h"
#include "stencils/interaction_controller.h"
#include "stencils/stencil_controller.h"
#include "stencils/target_stencil_container_controller.h"

namespace suntan::game::testing {
namespace {

const char* const kPauseButton = "Canvas/GamePanel/PauseButton";
const char* const kMenu = "Canvas/PausePanel/Dim/PauseMenu";
const char* const kSettings = "Canvas/SettingsPanel";

// Reads the instance on every call, since a restart loads the scene again and a reference kept
// from before would belong to the old one.
PauseController& Pause() {
  return *PauseController::instance;
}

// Something of the level that waits on the game's clock: once, and a frame
// at a time by waits of 0 seconds, as the tan's reveal goes row by row.
struct Waiter : Component {
  bool done = false;
  int ticks = 0;
  // Two separate routines, so the endless ticking does not hold up the single wait.
  void Start() override {
    StartRoutine(Wait());
    StartRoutine(Tick());
  }
  Routine Wait() {
    co_await Seconds{0.5f};
    done = true;
  }
  Routine Tick() {
    // Has no end of its own; a standing count therefore means that the wait of 0 seconds is not
    // being resumed.
    for (;;) {
      co_await Seconds{0};
      ++ticks;
    }
  }
};

// Counts the calls and ignores the duration. A test keeps its own shared pointer to read the count
// after handing the object to the runtime.
struct CountingHaptics : Haptics {
  int buzzes = 0;
  void Vibrate(int) override { ++buzzes; }
};

// Asks for the state in the hierarchy, so an object under a hidden parent is not shown even if it
// is active itself. A path that finds nothing counts as not shown.
bool Shown(Runtime& runtime, const char* path) {
  const GameObject* object = runtime.Find(path);
  return object && object->activeInHierarchy();
}

TEST_F(AuthoredGame, PauseHoldsTimeWaitsSoundAndInputUntilResume) {
  StartLevel(4);
  Waiter* waiter = runtime.CreateObject("Waiter").AddComponent<Waiter>();
  // Gives the waiter a frame to start, so its routines are already waiting when the pause comes.
  driver.RunFrame();
  ASSERT_FALSE(Shown(runtime, kMenu));

  Click(kPauseButton);
  EXPECT_TRUE(Pause().isPaused);
  EXPECT_TRUE(Shown(runtime, kMenu));
  EXPECT_FALSE(Shown(runtime, kSettings));
  EXPECT_EQ(runtime.time().timeScale(), 0);
  EXPECT_TRUE(mixer->paused());
  EXPECT_FALSE(InteractionController::instance->enabled()) << "the strip is deaf under the menu";
  // Both values are taken after the click, because the clock may still have moved while the button
  // was being pressed.
  const float pausedAt = runtime.time().time();
  const int ticksAt = waiter->ticks;
  // Three times the 40 frames that finish the half-second wait after resuming, so a clock that
  // still ran would be noticed.
  driver.Run(120);
  EXPECT_FALSE(waiter->done) << "a scaled wait does not run out while paused";
  EXPECT_EQ(waiter->ticks, ticksAt) << "nor does a wait of 0 seconds";
  EXPECT_EQ(runtime.time().time(), pausedAt);

  Click(kMenu + std::string("/ResumeButton"));
  EXPECT_FALSE(Pause().isPaused);
  EXPECT_FALSE(Shown(runtime, kMenu));
  EXPECT_EQ(runtime.time().timeScale(), 1);
  EXPECT_FALSE(mixer->paused());
  EXPECT_TRUE(InteractionController::instance->enabled());
  driver.Run(40);
  EXPECT_TRUE(waiter->done);
  EXPECT_GT(waiter->ticks, ticksAt);
}

TEST_F(AuthoredGame, RestartFromThePauseMenuPlaysTheLevelAgainFromItsStart) {
  StartLevel(4);
  Click(kPauseButton);
  // A Ref turns false once its object is destroyed, which shows that the scene was really replaced
  // and not just reset.
  const Ref<EventManager> before = EventManager::instance;
  Click(kMenu + std::string("/RestartButton"));
  driver.RunFrame();
  EXPECT_FALSE(before) << "the game scene was loaded again";
  // The same number twice: a restart does not count as moving on to another level.
  EXPECT_EQ(events, (std::vector<std::string>{"Start 2", "Start 2"}));
  EXPECT_EQ(runtime.time().timeScale(), 1) << "the new level does not start frozen";
  EXPECT_FALSE(mixer->paused());
  EXPECT_FALSE(Pause().isPaused);
  EXPECT_EQ(Canvas().level, 4);
}

TEST_F(AuthoredGame, EscGoesBackThroughThePauseAndAHiddenPageOnlyPauses) {
  StartLevel(4);
  PauseRequests& requests = *runtime.service<PauseRequests>();
  // Each request gets a frame of its own before anything is checked, so two in a row are handled
  // one after the other.
  const auto step = [this](auto request) {
    request();
    driver.RunFrame();
  };
  step([&] { requests.RequestBack(); });
  EXPECT_TRUE(Pause().isPaused);
  Click(kMenu + std::string("/SettingsButton"));
  EXPECT_TRUE(Shown(runtime, kSettings));
  EXPECT_FALSE(Shown(runtime, kMenu));
  step([&] { requests.RequestBack(); });
  EXPECT_TRUE(Pause().isPaused) << "Esc on the settings goes back to the menu";
  EXPECT_TRUE(Shown(runtime, kMenu));
  EXPECT_FALSE(Shown(runtime, kSettings));
  // Back depends on where the player is: it pauses a running level, leaves the settings for the
  // menu, and resumes from the menu.
  step([&] { requests.RequestBack(); });
  EXPECT_FALSE(Pause().isPaused);
  EXPECT_EQ(runtime.time().timeScale(), 1);

  // RequestPause is no toggle, unlike Back, so the second one must not resume.
  step([&] { requests.RequestPause(); });
  step([&] { requests.RequestPause(); });
  EXPECT_TRUE(Pause().isPaused) << "a page hidden twice stays paused";
  // Resumed first, so that a Back which still worked on the finish page would show up as a pause.
  Pause().Resume();

  Events().FinishLevel(true);
  step([&] { requests.RequestBack(); });
  EXPECT_FALSE(Pause().isPaused) << "the finish page has its own controls";
}

TEST_F(AuthoredGame, SettingsAreStoredAppliedAtOnceAndReadAgainAtTheNextStart) {
  auto haptics = std::make_shared<CountingHaptics>();
  // Set before the level starts, so the game finds the counting service from its first frame.
  runtime.SetService<Haptics>(haptics);
  StartLevel(4);
  Click(kPauseButton);
  Click(kMenu + std::string("/SettingsButton"));
  const std::string settings = kSettings;
  Click(settings + "/Music/Down");
  Click(settings + "/Music/Down");
  // Each press moves the volume by 0.2, so two bring it from 1 to 0.6. The default of -1 would
  // reveal a value that was never stored.
  EXPECT_FLOAT_EQ(store().GetFloat("MusicVolume", -1), 0.6f);
  EXPECT_FLOAT_EQ(mixer->groupVolume(AudioGroup::Music), 0.6f);
  EXPECT_FLOAT_EQ(runtime.Find(settings + "/Music/Fill")->GetComponent<Image>()->fillAmount, 0.6f);
  // Five presses reach 0 and the other two must change nothing. The single Up then gives 0.2,
  // which shows that the surplus presses were not saved up below zero.
  for (int i = 0; i < 7; ++i) Click(settings + "/Effects/Down");
  EXPECT_FLOAT_EQ(store().GetFloat("EffectsVolume", -1), 0) << "held at silence";
  Click(settings + "/Effects/Up");
  EXPECT_FLOAT_EQ(store().GetFloat("EffectsVolume", -1), 0.2f);
  EXPECT_FLOAT_EQ(mixer->groupVolume(AudioGroup::Effects), 0.2f);
  EXPECT_FLOAT_EQ(mixer->groupVolume(AudioGroup::Music), 0.6f);

  const TextLabel* vibration =
      runtime.Find(settings + "/VibrationButton/Label")->GetComponent<TextLabel>();
  EXPECT_EQ(vibration->text, "Vibration: On");
  Vibrate(runtime, 30);
  EXPECT_EQ(haptics->buzzes, 1);
  Click(settings + "/VibrationButton");
  EXPECT_EQ(store().GetInt("Vibration", -1), 0);
  EXPECT_EQ(vibration->text, "Vibration: Off");
  Vibrate(runtime, 30);
  EXPECT_EQ(haptics->buzzes, 1) << "no buzz once it is off";

  Click(settings + "/BackButton");
  EXPECT_TRUE(Shown(runtime, kMenu));
  Click(kMenu + std::string("/RestartButton"));
  // Comes after the restart is pressed but before the frame that loads the scene. Music can return
  // to 0.6 only if the new scene reads the stored value and applies it.
  mixer->SetGroupVolume(AudioGroup::Music, 1);  // what a fresh program would start with
  driver.RunFrame();
  EXPECT_FLOAT_EQ(mixer->groupVolume(AudioGroup::Music), 0.6f);
  driver.RunFrame();
  Click(kPauseButton);
  Click(kMenu + std::string("/SettingsButton"));
  EXPECT_FLOAT_EQ(runtime.Find(settings + "/Music/Fill")->GetComponent<Image>()->fillAmount, 0.6f);
  EXPECT_EQ(runtime.Find(settings + "/VibrationButton/Label")->GetComponent<TextLabel>()->text,
            "Vibration: Off");
}

TEST_F(AuthoredGame, SkipOnTheFailPageMovesOnAfterOneFailEvent) {
  StartLevel(4);
  Canvas().set_AccuracyRate(0);
  Events().FinishLevel(false);
  Click("Canvas/FinishPanel/FailPanel/SkipButton");
  driver.RunFrame();
  // The full list is compared, so a second Fail event, from the skip itself for instance, would
  // break it.
  EXPECT_EQ(events, (std::vector<std::string>{"Start 2", "Fail 2", "Start 3"}));
  EXPECT_EQ(Canvas().level, 5);
  EXPECT_EQ(Canvas().currentLevel, 2);
}

// A won level's stars join the stored total, once, whether the player waits
// for the bar or presses Next while it fills; a new program reads the total.
TEST(StarTotal, IsCountedOncePerWinAndSurvivesARestartOfTheProgram) {
  // The process id keeps test runs going on side by side out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("suntan-star-total-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  // Every call makes a new store over the same folder, so the second game knows only what the
  // first one wrote to disk.
  const auto saved = [&] {
    return std::make_shared<PreferenceStore>(std::make_unique<FilePreferenceBackend>(folder));
  };
  // The number of frames decides how far the bar gets before Next is pressed; the percentage
  // decides the stars.
  const auto win = [](AuthoredGameRun& game, const float percent, const int frames) {
    game.driver.RunFrame();  // the level has started
    Canvas().set_AccuracyRate(percent);
    Events().FinishLevel(true);
    game.driver.Run(frames);
    game.Click("Canvas/FinishPanel/WinPanel/NextButton");
    game.driver.RunFrame();
  };
  {
    // The inner block ends this game before the next one opens the folder, as closing the program
    // would.
    AuthoredGameRun game(saved());
    game.StartLevel(4);
    EXPECT_EQ(game.runtime.Find("Canvas/Currency/CurrencyText")->GetComponent<TextLabel>()->text,
              "0");
    win(game, 100, 240);  // the bar has filled and popped all three
    EXPECT_EQ(game.store().GetInt("Stars", -1), 3);
    // Half accuracy earns two stars on top of the three, giving 5. Counting again when the bar is
    // cut short would give more.
    win(game, 50, 70);  // Next just after the page opens: two stars, counted at once
    EXPECT_EQ(game.store().GetInt("Stars", -1), 5);
  }
  AuthoredGameRun next(saved());
  next.StartLevel(6);
  EXPECT_EQ(Canvas().starTotal, 5);
  EXPECT_EQ(next.runtime.Find("Canvas/Currency/CurrencyText")->GetComponent<TextLabel>()->text,
            "5");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace suntan::game::testing

namespace suntan::game::testing {
namespace {

// The fail page's words come from what lies on the body when the level ends;
// a level fails only when no right stencil took cream (any cream on one wins).
TEST_F(AuthoredGame, TheFailPageSaysWhyFromWhatWasLaid) {
  struct Laid {
    bool correct;
    // Set against a paintable count of 100 below, so the number reads as a percentage.
    float painted;  // of 100 paintable vertices
  };
  struct Case {
    const char* name;
    std::vector<Laid> laid;
    const char* says;
  };
  // A wrong stencil decides the words even when a right one lies beside it; the missing cream is
  // named only when no wrong one was laid.
  const std::vector<Case> cases = {
      {"a wrong stencil", {{false, 100}}, "not the one"},
      {"a wrong one beside a right one without cream", {{true, 0}, {false, 100}}, "not the one"},
      {"a right one without cream", {{true, 0}}, "No cream"},
      {"nothing laid", {}, "did not come out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts the level anew, and the container is fetched after that so the stencils
    // land in the current level.
    StartLevel(4);
    Transform& container = TargetStencilContainerController::instance->transform();
    for (const Laid& laid : c.laid) {
      auto* stencil = runtime.CreateObject("Laid", &container).AddComponent<StencilController>();
      stencil->currentStencil.isCorrectStencil = laid.correct;
      stencil->currentStencil.paintableUVCount = 100;
      stencil->currentStencil.paintedUVCount = laid.painted;
    }
    Canvas().set_AccuracyRate(0);
    Events().FinishLevel(false);
    EXPECT_NE(Canvas().failReasonText->text.find(c.says), std::string::npos)
        << Canvas().failReasonText->text;
  }
}

}  // namespace
}  // namespace suntan::game::testing
