/*
 * Exercises the social SDK's deferred callbacks. Init and a simulated overlay change take effect
 * only when Poll runs, so the tests look at the state on both sides of each Poll. Captured log
 * lines confirm activations and failures.
 */
#include "platform/services/social_sdk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "service_test_support.h"

namespace suntan {
namespace {

using ::testing::ElementsAre;
using testing_support::LogCapture;

TEST(SocialSdk, InitCompletesInTheNextPoll) {
  const LogCapture log;
  SocialSdk sdk;
  int completions = 0;
  bool initializedInCallback = false;
  sdk.Init(
      [&] {
        ++completions;
        initializedInCallback = sdk.IsInitialized();
        // Activating from inside the completion callback counts, because the SDK already reports
        // itself initialized by the time it calls back.
        sdk.ActivateApp();
      },
      [](bool) {});
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(sdk.IsInitialized());

  sdk.Poll();
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(initializedInCallback);
  EXPECT_EQ(sdk.ActivationCount(), 1);
  sdk.Poll();
  EXPECT_EQ(completions, 1);  // once per Init

  // Later activations, as a start-up component finds the SDK ready on reload.
  sdk.ActivateApp();
  EXPECT_EQ(sdk.ActivationCount(), 2);
  std::vector<std::string> lines;
  for (const auto& line : log.Lines()) lines.push_back(line.text);
  EXPECT_THAT(lines,
              ElementsAre("social: initialized", "social: app activated", "social: app activated"));
}

TEST(SocialSdk, AFailedInitStillReportsBack) {
  const LogCapture log;
  SocialSdk sdk;
  sdk.SetInitSucceeds(false);
  bool reported = false;
  sdk.Init([&] { reported = true; }, [](bool) {});
  // This comes before the Poll, so the SDK is not initialized yet: the call logs a warning, and
  // the later Poll does not make up for it.
  sdk.ActivateApp();
  sdk.Poll();
  EXPECT_TRUE(reported);
  EXPECT_FALSE(sdk.IsInitialized());
  EXPECT_EQ(sdk.ActivationCount(), 0);
  EXPECT_EQ(log.Warnings().size(), 2u);  // the early activation and the failure

  // A new attempt may work.
  sdk.SetInitSucceeds(true);
  sdk.Init([] {}, [](bool) {});
  sdk.Poll();
  EXPECT_TRUE(sdk.IsInitialized());
}

TEST(SocialSdk, OverlayHidesAndShowsTheGameThroughTheLatestCallback) {
  const LogCapture log;
  SocialSdk sdk;
  std::vector<std::string> heard;
  sdk.Init([] {}, [&](bool shown) { heard.push_back(shown ? "old shown" : "old hidden"); });
  sdk.Poll();
  sdk.SimulateOverlay(false);
  EXPECT_TRUE(heard.empty());
  EXPECT_TRUE(sdk.IsGameShown());
  sdk.Poll();
  EXPECT_FALSE(sdk.IsGameShown());

  // An Init from inside a callback completes in the next Poll; its hide-game
  // callback takes over at once.
  int completions = 0;
  sdk.Init(
      [&] {
        sdk.Init([&] { ++completions; },
                 [&](bool shown) { heard.push_back(shown ? "new shown" : "new hidden"); });
      },
      [&](bool shown) { heard.push_back(shown ? "mid shown" : "mid hidden"); });
  sdk.SimulateOverlay(true);
  // This Poll completes the outer Init, whose callback installs the "new" hide-game callback
  // before the overlay change is delivered. The change is therefore heard as "new shown", and
  // "mid" is never heard. The inner Init's own completion waits for the Poll after this one, so
  // completions is still 0.
  sdk.Poll();
  EXPECT_EQ(completions, 0);
  sdk.SimulateOverlay(false);
  sdk.Poll();
  EXPECT_EQ(completions, 1);
  EXPECT_THAT(heard, ElementsAre("old hidden", "new shown", "new hidden"));
}

}  // namespace
}  // namespace suntan
