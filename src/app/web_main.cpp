// The browser's entry point. main() sets the game up and returns; from then
// on the browser's animation frames run it, so everything the game needs
// lives on the heap for as long as the page.
#include <emscripten.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/trace.h"
#include "app/type_registration.h"
#include "platform/content/content.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/drivers/web/console_log.h"
#include "platform/drivers/web/local_storage.h"
#include "platform/drivers/web/web_driver.h"
#include "platform/render/draw_list.h"
#include "platform/services/analytics.h"
#include "platform/services/preference_storage_backend.h"
#include "platform/services/preference_store.h"
#include "platform/services/social_sdk.h"
#include "platform/services/stored_analytics.h"

namespace suntan {
namespace {

struct WebGame {
  explicit WebGame(const std::filesystem::path& folder) : content(folder) {}

  TypeRegistry registry;
  Content content;
  LocalStorage storage;
  StoredAnalytics storedAnalytics{storage};
  std::shared_ptr<PreferenceStore> preferences;
  std::shared_ptr<Analytics> analytics;
  std::shared_ptr<SocialSdk> social;
  Runtime runtime;
  std::unique_ptr<WebDriver> driver;
  std::string lastRead;
};

WebGame* webGame = nullptr;

bool AfterFrame() {
  webGame->preferences->Flush();
  return webGame->content.errors().empty();
}

int Start(const std::vector<std::string>& args) {
  const CommandLine commandLine = ParseCommandLine(args);
  if (!commandLine.error.empty()) {
    Log::Error("suntan: " + commandLine.error);
    return kExitUsage;
  }
  std::string problem;
  const auto folder = FindContentFolder(commandLine.options, problem);
  if (!folder) {
    Log::Error("suntan: " + problem);
    return kExitContent;
  }
  webGame = new WebGame(*folder);
  RegisterAllTypes(webGame->registry);
  for (const LoadError& error : webGame->content.errors()) Log::Error(error.ToString());
  if (!webGame->content.errors().empty()) return kExitContent;

  webGame->preferences = std::make_shared<PreferenceStore>(
      std::make_unique<StoragePreferenceBackend>(webGame->storage), PreferenceWriteMode::OnFlush);
  webGame->analytics = std::make_shared<Analytics>();
  webGame->storedAnalytics.Observe(*webGame->analytics);
  webGame->social = std::make_shared<SocialSdk>();
  Runtime& runtime = webGame->runtime;
  runtime.set_registry(&webGame->registry);
  runtime.SetService(webGame->preferences);
  runtime.SetService(webGame->analytics);
  runtime.SetService(webGame->social);
  runtime.SetService(webGame->content.sharedAssets());
  runtime.set_screenSize(webGame->content.settings().referenceScreen);
  runtime.time().set_targetFrameRate(webGame->content.settings().frameRate);
  runtime.AddFrameHook([social = webGame->social.get()] { social->Poll(); }, nullptr);
  InstallRuntimeModules(runtime);
  webGame->content.Install(runtime);

  webGame->driver = std::make_unique<WebDriver>(runtime, AfterFrame);
  if (!webGame->driver->Start()) return kExitNoWindow;
  runtime.LoadSceneNow(0);
  for (const LoadError& error : webGame->content.errors()) Log::Error(error.ToString());
  if (!webGame->content.errors().empty()) return kExitContent;
  webGame->driver->Run();
  return kExitOk;
}

}  // namespace
}  // namespace suntan

// For the page's tests: the value of "Type.field" on the running game, as
// JSON the way the trace writes it; null when the game or the field is not
// there. Reads only.
extern "C" EMSCRIPTEN_KEEPALIVE const char* suntan_read(const char* field) {
  using namespace suntan;
  if (webGame == nullptr) return nullptr;
  std::string problem;
  const std::optional<Watch> watch = ParseWatch(webGame->registry, field, problem);
  if (!watch) return nullptr;
  const ContentWriteContext context(webGame->registry, webGame->content.assets());
  nlohmann::json value = ReadWatch(webGame->runtime, *watch, context);
  ShortenFloats(value);
  webGame->lastRead = value.dump();
  return webGame->lastRead.c_str();
}

// For the page's tests: the texts the last frame drew, as a JSON list of
// {"text", "rect": [x, y, width, height] in drawing-buffer pixels from the
// bottom-left, "color": [r, g, b, a]}.
extern "C" EMSCRIPTEN_KEEPALIVE const char* suntan_texts() {
  using namespace suntan;
  if (webGame == nullptr || !webGame->driver) return nullptr;
  nlohmann::json texts = nlohmann::json::array();
  for (const UiDraw& draw : webGame->driver->drawList().ui) {
    const UiText* text = std::get_if<UiText>(&draw);
    if (!text) continue;
    texts.push_back({{"text", text->text},
                     {"rect", {text->rect.x, text->rect.y, text->rect.width, text->rect.height}},
                     {"color", {text->color.r, text->color.g, text->color.b, text->color.a}}});
  }
  webGame->lastRead = texts.dump();
  return webGame->lastRead.c_str();
}

int main(int argc, char** argv) {
  suntan::SendLogToConsole();
  const int status = suntan::Start({argv + 1, argv + argc});
  if (status == suntan::kExitUsage || status == suntan::kExitContent) {
    suntan::ShowFailureOnPage("The game could not start; the browser's console says why.");
  }
  return status;
}
