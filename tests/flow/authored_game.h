#pragma once

// The game scene as authored in content/, run headless with a store kept in
// memory and analytics that note their events.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/type_registration.h"
#include "flow/game_world.h"
#include "platform/audio/mixer.h"
#include "platform/content/content.h"
#include "platform/services/pause_requests.h"

namespace suntan::game::testing {

// One run of the program: a store of its own unless it is handed one (a store
// on a save folder stands for what a restarted program reads).
struct AuthoredGameRun {
  explicit AuthoredGameRun(std::shared_ptr<PreferenceStore> prefs = nullptr)
      : content(std::string(SUNTAN_SOURCE_DIR) + "/content"), driver(runtime) {
    Log::SetEchoToStderr(false);
    RegisterAllTypes(registry);
    runtime.set_registry(&registry);
    runtime.SetService(
        prefs ? std::move(prefs)
              : std::make_shared<PreferenceStore>(std::make_unique<MemoryPreferenceBackend>()));
    runtime.SetService(mixer);
    runtime.SetService(std::make_shared<PauseRequests>());
    auto analytics = std::make_shared<Analytics>();
    analytics->Initialize();
    analytics->AddEventObserver([this](const AnalyticsEvent& e) {
      events.push_back(std::string(ToString(e.status)) + " " + e.text);
    });
    runtime.SetService(analytics);
    content.Install(runtime);
  }
  ~AuthoredGameRun() { Log::SetEchoToStderr(true); }

  void StartLevel(const int level, const int currentLevel = 1) {
    runtime.service<PreferenceStore>()->SetInt("level", level);
    runtime.service<PreferenceStore>()->SetInt("currentLevel", currentLevel);
    ASSERT_TRUE(runtime.LoadSceneNow(1));
    ASSERT_TRUE(content.errors().empty()) << content.errors().front().message;
    driver.RunFrame();
  }

  PreferenceStore& store() { return *runtime.service<PreferenceStore>(); }

  // Presses an authored button as the player's tap does: its configured calls run.
  void Click(const std::string& path) {
    GameObject* object = runtime.Find(path);
    ASSERT_NE(object, nullptr) << path;
    ASSERT_TRUE(object->activeInHierarchy()) << path << " is not on screen";
    object->GetComponent<Button>()->onClick.Invoke();
  }

  TypeRegistry registry;
  Runtime runtime;
  Content content;
  HeadlessDriver driver;
  std::shared_ptr<Mixer> mixer = std::make_shared<Mixer>(std::make_unique<SilentAudioDevice>());
  std::vector<std::string> events;
};

struct AuthoredGame : ::testing::Test, AuthoredGameRun {};

}  // namespace suntan::game::testing
