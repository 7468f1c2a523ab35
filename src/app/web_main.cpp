// The browser's entry point. main() sets the game up as every driver has it
// (the same session: content checks, services, trace) and returns; from then
// on the page's animation frames run it, one session frame each, so
// everything the game needs lives on the heap for as long as the page.
#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/game_runtime.h"
#include "app/trace.h"
#include "flow/level_creater.h"
#include "flow/level_now.h"
#include "hud/canvas_controller.h"
#include "platform/audio/mixer.h"
#include "platform/content/content.h"
#include "platform/content/json_file.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/drivers/web/console_log.h"
#include "platform/drivers/web/local_storage.h"
#include "platform/drivers/web/page_events.h"
#include "platform/drivers/web/web_driver.h"
#include "platform/render/mesh.h"
#include "platform/services/analytics.h"
#include "platform/services/preference_storage_backend.h"
#include "platform/services/preference_store.h"
#include "platform/services/social_sdk.h"
#include "platform/services/stored_analytics.h"

namespace suntan {
namespace {

// The page's game: the storage its services keep their data in, the session
// and the driver that plays it. Members go in the order they must outlive
// one another.
// The start after main(): the GL context, the renderer (its shader programs
// built by the browser over as many frames as that takes) and the sound, the
// first scenes' assets decoded a few at a time, the scenes; each a piece of
// its own animation frame, so the page answers between them.
enum class StartUp { Driver, Renderer, Decode, Scenes, Playing };

struct WebGame {
  LocalStorage storage;
  StoredAnalytics storedAnalytics{storage};
  std::unique_ptr<Session> session;
  std::unique_ptr<WebDriver> driver;
  StartUp startUp = StartUp::Driver;
  bool lateFilling = false;  // the late files are in; filled a few a frame
  bool drewFrame = false;    // the game's first frame is on the screen
};

// About what a piece of the start decodes: a phone several times slower
// than a desktop still answers within a frame or two.
constexpr double kStartUpPiece = 0.012;

constexpr const char* kCouldNotStart = "The game could not start; the browser's console says why.";
constexpr const char* kNoWebGL2 =
    "Suntan needs WebGL 2, which this browser does not offer. Try an up-to-date browser, or "
    "switch on hardware acceleration in its settings.";

bool StartUpPiece();

WebGame* webGame = nullptr;

// A user timing mark, "suntan: what", that a performance trace of the page
// shows inside the task it was made in (tests/web/start_tasks.mjs lists them);
// the page keeps every mark, so only the start's few are made.
// clang-format off
EM_JS(void, suntan_mark, (const char* what), {
  performance.mark("suntan: " + UTF8ToString(what));
});
// clang-format on

// The page offers the picture to the share sheet, or downloads it; the
// browser's own sheet or download bar is what the player sees.
class PagePictureShare final : public PictureShare {
 public:
  std::string Share(const std::vector<uint8_t>& rgba, const int width, const int height,
                    const std::string& fileName, const std::string& title) override {
    HandPictureToPage(rgba, width, height, fileName, title);
    return {};
  }
};

GameServices LocalStorageServices(WebGame& game) {
  GameServices services;
  services.preferences = std::make_shared<PreferenceStore>(
      std::make_unique<StoragePreferenceBackend>(game.storage), PreferenceWriteMode::OnFlush);
  services.analytics = std::make_shared<Analytics>();
  game.storedAnalytics.Observe(*services.analytics);
  services.analytics->AddEventObserver(
      [](const AnalyticsEvent& event) { HandEventToPage(ToString(event.status), event.text); });
  services.social = std::make_shared<SocialSdk>();
  services.share = std::make_shared<PagePictureShare>();
  // Silent until the driver opens the page's sound.
  services.mixer = std::make_shared<Mixer>(std::make_unique<SilentAudioDevice>());
  return services;
}

// Only the first level's files come before the first frame. Any other level
// reached before the rest are in (a save that resumes there, a slow network)
// waits between frames, showing the last one, rather than draw and paint an
// empty body or stencil.
bool WaitsForLateContent(Session& session) {
  const AssetStore* const assets = session.runtime().service<AssetStore>();
  if (!assets || assets->waiting_late() == 0) return false;
  game::LevelCreater* const creater = game::LevelCreater::instance.get();
  // The first level's body stands in as its lower-detail copy: drawn and
  // swiped on, but the stencils and the cream measure and paint the full
  // body, so they wait for it (it comes while the player swipes).
  if (assets->lower_copies_waiting() > 0 && (game::InState(game::GameStates::StencilPuzzle) ||
                                             game::InState(game::GameStates::SunCreamPaint)))
    return true;
  // A made level may lay out any design, and the designs only made levels
  // use come late too: it waits, and is made from the designs themselves.
  const game::CanvasController* const canvas = game::CanvasController::instance.get();
  if (creater && canvas && creater->MakesLevels() &&
      canvas->level >= static_cast<int>(creater->levels.size()))
    return true;
  const game::Level* const level = creater ? creater->CurrentLevel() : nullptr;
  return level && !creater->levels.empty() && level != &creater->levels.front();
}

// One animation frame: a frame of the session and its work after the frame,
// as RunFrames does it on the other drivers, or --frames-per-draw of them
// with the last one drawn. False: the game has stopped.
// The late files, once in, fill in what stood in for them a stretch a frame,
// before the frame: decoding the second body at once would hold the page
// while the player plays.
void FillLateContent(Session& session) {
  AssetStore* const assets = session.runtime().service<AssetStore>();
  if (!assets) return;
  bool through = false;
  for (const std::string& error : assets->ArriveLate(kStartUpPiece, through)) Log::Error(error);
  if (Mixer* const mixer = session.runtime().service<Mixer>()) mixer->StartArrivedClips();
  webGame->lateFilling = !through;
}

bool Frame() {
  if (webGame->startUp != StartUp::Playing) return StartUpPiece();
  Session& session = *webGame->session;
  WebDriver& driver = *webGame->driver;
  const bool filling = webGame->lateFilling;
  if (filling) {
    suntan_mark("late files");
    FillLateContent(session);
  }
  // What a level prepares ahead of need (the body's ray-cast tree, its
  // surface map), which the other builds make on a worker, is made here once
  // the first frame is on the screen, a time box of an animation frame of
  // its own (not one that also fills in late files): the page shows the
  // last frame meanwhile, and a ray cast looks at every triangle until the
  // tree is done. A surface map's user that comes first makes the rest.
  if (webGame->drewFrame && !filling &&
      MeshDerivedData::BuildOneHeldBack(std::chrono::milliseconds(8))) {
    suntan_mark("held back");  // marked after its time box: each mark is kept by the page
    return true;
  }
  if (WaitsForLateContent(session)) {
    AskThePageForLateContent();
    return true;
  }
  if (!webGame->drewFrame) suntan_mark("first frame");
  const int frames = session.options().framesPerDraw;
  bool running = true;
  for (int i = 1; running && i <= frames; ++i) {
    driver.SetDrawing(i == frames);
    running = driver.RunFrame() && session.AfterFrame();
  }
  driver.SetDrawing(true);
  webGame->drewFrame = true;
  if (running) return true;
  driver.Stop();
  const int status = session.Finish(session.failed() ? kExitContent : driver.exitStatus());
  if (status != kExitOk) ShowFailureOnPage("The game stopped on an error; the console says which.");
  return false;
}

// For the page's tests: the value of "Type.field" on the running game, as
// JSON the way the trace writes it.
std::optional<std::string> ReadField(const char* field) {
  const Runtime& runtime = webGame->session->runtime();
  if (!runtime.registry() || !runtime.service<AssetStore>()) return std::nullopt;
  std::string problem;
  const std::optional<Watch> watch = ParseWatch(*runtime.registry(), field, problem);
  if (!watch) return std::nullopt;
  const ContentWriteContext context(*runtime.registry(), *runtime.service<AssetStore>());
  nlohmann::json value = ReadWatch(runtime, *watch, context);
  ShortenFloats(value);
  return value.dump();
}

// The second character's meshes and pictures come after the first frame
// (tools/build-web.sh); until then the game holds empty ones in their place.
void ExpectLateContent(Session& session) {
  std::string list, error;
  ReadFileBytes("/late.txt", list, error);
  std::vector<std::string> files;
  for (size_t at = 0, end = 0; at < list.size(); at = end + 1) {
    end = std::min(list.find('\n', at), list.size());
    if (end > at) files.push_back(list.substr(at, end - at));
  }
  if (AssetStore* const assets = session.runtime().service<AssetStore>()) assets->ExpectLate(files);
}

int Start(const std::vector<std::string>& args) {
  suntan_mark("main");
  webGame = new WebGame();
  AppHooks hooks;
  hooks.services = [](const AppOptions&) { return LocalStorageServices(*webGame); };
  hooks.err = &ConsoleErrorStream();
  hooks.beforeScenes = ExpectLateContent;
  hooks.scenesLater = true;
  int status = kExitOk;
  webGame->session = SetUpSession(args, hooks, status);
  if (!webGame->session) return status == kExitOk ? kExitUsage : status;
  RunOnAnimationFrames(Frame);
  return kExitOk;
}

// The rest of the start, a piece an animation frame (see Frame).
bool StartUpPiece() {
  Session& session = *webGame->session;
  static constexpr const char* kPieces[] = {"context", "renderer", "decode", "scenes", "playing"};
  suntan_mark(kPieces[static_cast<int>(webGame->startUp)]);
  switch (webGame->startUp) {
    case StartUp::Driver:
      webGame->driver = std::make_unique<WebDriver>(session.runtime());
      if (session.options().dt) webGame->driver->SetFixedStep(*session.options().dt);
      if (StartDriver(session, *webGame->driver) != Driver::StartResult::Started) {
        ShowFailureOnPage(kNoWebGL2);
        return false;
      }
      webGame->startUp = StartUp::Renderer;
      return true;
    case StartUp::Renderer: {
      const std::optional<Driver::StartResult> started = webGame->driver->FinishStart();
      if (!started) return true;
      if (*started != Driver::StartResult::Started) return false;  // the page says why
      AnswerThePage(*webGame->driver, ReadField);
      // The page's sound costs little until the player's first gesture,
      // which makes its context.
      webGame->driver->OpenSound();
      webGame->startUp = StartUp::Decode;
      return true;
    }
    case StartUp::Decode:
      if (AssetStore* const assets = session.runtime().service<AssetStore>();
          !assets || assets->PrefetchStep(kStartUpPiece))
        webGame->startUp = StartUp::Scenes;
      return true;
    case StartUp::Scenes:
      if (session.BuildFirstScenes() != kExitOk) {
        ShowFailureOnPage(kCouldNotStart);
        return false;
      }
      webGame->startUp = StartUp::Playing;
      return true;
    case StartUp::Playing:
      break;
  }
  return true;
}

}  // namespace
}  // namespace suntan

// Called by the page once the late content is in the file system: what stood
// in for it is filled in over the next frames (FillLateContent).
extern "C" EMSCRIPTEN_KEEPALIVE void suntan_late_content_arrived() {
  if (suntan::webGame && suntan::webGame->session) suntan::webGame->lateFilling = true;
}

int main(int argc, char** argv) {
  suntan::SendLogToConsole();
  const int status = suntan::Start({argv + 1, argv + argc});
  if (status == suntan::kExitContent) {
    // What is wrong, on the page: whoever built the site sees it at once.
    suntan::ShowFailureOnPage("The game could not start: its content has errors.\n" +
                              suntan::ConsoleErrorLines());
  } else if (status == suntan::kExitUsage || status == suntan::kExitTraceNotWritten) {
    suntan::ShowFailureOnPage("The game could not start; the browser's console says why.");
  }
  return status;
}
