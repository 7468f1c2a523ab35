/*
 * Loads a boot scene whose three objects prepare analytics and the social SDK, and checks what is
 * left once the game scene has taken its place. Each test builds a BootWorld, loads scene 0 by
 * hand and then steps frames. The load itself runs the creation steps, while the SDK's answer and
 * the change to scene 1 need a frame to pass. Tests therefore look at the state right after the
 * load or after the first frame, depending on which step they are about.
 */
#include <gtest/gtest.h>

#include "flow/boot.h"
#include "flow/game_world.h"
#include "platform/services/social_sdk.h"

namespace suntan::game::testing {
namespace {

// The game scene behind a boot scene of the three start-up objects.
struct BootWorld : GameWorld {
  // The GameWorld constructor has run by now, so the analytics service and the scene builder set
  // here take the place of the ones it installed.
  BootWorld() {
    auto sdk = std::make_shared<SocialSdk>();
    social = sdk.get();
    runtime.SetService(sdk);
    // Left uninitialised on purpose, so that IsInitialized() after the load shows the boot scene
    // did it. The observer writes to the same events list as the base's.
    auto uninitialised = std::make_shared<Analytics>();
    uninitialised->AddEventObserver([this](const AnalyticsEvent& e) {
      events.push_back(std::string(ToString(e.status)) + " " + e.text);
    });
    analytics = uninitialised.get();
    runtime.SetService(uninitialised);
    runtime.SetSceneBuilder(
        [this](Runtime&, const int index) {
          if (index == 0) {
            runtime.CreateObject("GameStarter").AddComponent<GameStarter>();
            runtime.CreateObject("GAInitializar").AddComponent<GAInitializar>();
            runtime.CreateObject("SocialStartup").AddComponent<SocialStartup>();
          }
          if (index == 1) BuildGameScene();
          return true;
        },
        2);
    // The SDK answers inside Poll, which the driver runs once a frame.
    runtime.AddFrameHook([this] { social->Poll(); }, nullptr);
  }
  SocialSdk* social = nullptr;
  Analytics* analytics = nullptr;
};

TEST(Boot, BootSceneGoesOnToTheGameSceneAfterItsFirstFrame) {
  BootWorld world;
  world.runtime.LoadSceneNow(0);
  EXPECT_EQ(world.runtime.activeScene(), 0);
  EXPECT_TRUE(world.analytics->IsInitialized());
  world.driver.RunFrame();
  EXPECT_EQ(world.runtime.activeScene(), 1);
  EXPECT_TRUE(EventManager::instance);
  EXPECT_FALSE(world.runtime.Find("GameStarter"));
  EXPECT_TRUE(world.runtime.Find("GAInitializar")) << "survives the load";
  EXPECT_TRUE(world.runtime.Find("SocialStartup")) << "survives the load";
}

TEST(Boot, AnalyticsAreInitialisedOncePerRun) {
  BootWorld world;
  world.runtime.LoadSceneNow(0);
  world.driver.Run(2);
  // Restarting reloads scene 1 only. The boot objects are not built a second time, yet the level
  // set-up runs again, which is why "Start 1" is expected twice.
  Canvas().RestartLevel();
  world.driver.Run(2);
  EXPECT_FALSE(world.LoggedContaining("analytics: already initialized"));
  EXPECT_FALSE(world.LoggedContaining("sent before Initialize"));
  EXPECT_EQ(world.runtime.FindObjectsOfType<GAInitializar>().size(), 1u);
  EXPECT_EQ(world.events, (std::vector<std::string>{"Start 1", "Start 1"}));
}

TEST(Boot, SocialSdkIsInitialisedThenTheAppActivated) {
  BootWorld world;
  world.runtime.LoadSceneNow(0);
  EXPECT_FALSE(world.social->IsInitialized());
  world.driver.RunFrame();
  EXPECT_TRUE(world.social->IsInitialized());
  EXPECT_EQ(world.social->ActivationCount(), 1);
}

TEST(Boot, SocialSdkAlreadyUpIsOnlyToldOfTheActivation) {
  BootWorld world;
  // Init followed by one Poll brings the SDK up before the scene exists, so the start-up object
  // finds it ready and needs no frame to report the activation.
  world.social->Init([] {}, [](bool) {});
  world.social->Poll();
  ASSERT_TRUE(world.social->IsInitialized());
  world.runtime.LoadSceneNow(0);
  EXPECT_EQ(world.social->ActivationCount(), 1) << "at once, in the creation step";
}

TEST(Boot, FailedSocialInitialisationIsLogged) {
  BootWorld world;
  world.social->SetInitSucceeds(false);
  world.runtime.LoadSceneNow(0);
  world.driver.RunFrame();
  EXPECT_TRUE(world.Logged("Failed to initialize the social SDK"));
  EXPECT_EQ(world.social->ActivationCount(), 0);
}

TEST(Boot, SocialOverlayPausesTheGameWhileItHidesIt) {
  BootWorld world;
  world.runtime.LoadSceneNow(0);
  world.driver.RunFrame();
  world.social->SimulateOverlay(false);
  world.driver.RunFrame();
  EXPECT_EQ(world.runtime.time().timeScale(), 0);
  // With a time scale of 0 the frames still run but game time must not advance, so ten more frames
  // leave this value unchanged.
  const float paused = world.runtime.time().time();
  world.driver.Run(10);
  EXPECT_EQ(world.runtime.time().time(), paused);
  world.social->SimulateOverlay(true);
  world.driver.RunFrame();
  EXPECT_EQ(world.runtime.time().timeScale(), 1);
}

TEST(Boot, SdkAnsweringAfterTheStartUpObjectIsGoneIsIgnored) {
  BootWorld world;
  world.runtime.LoadSceneNow(0);
  world.runtime.Destroy(world.runtime.Find("SocialStartup"));
  world.driver.RunFrame();  // the SDK answers in this frame's Poll, after the destruction
  world.driver.RunFrame();
  world.social->SimulateOverlay(false);
  world.driver.RunFrame();
  EXPECT_EQ(world.runtime.time().timeScale(), 1);
}

}  // namespace
}  // namespace suntan::game::testing
