#include "app/app.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <system_error>

#include "app/game_runtime.h"
#include "app/input_script.h"
#include "app/stencil_bake.h"
#include "app/trace.h"
#include "app/type_registration.h"
#include "platform/content/content.h"
#include "platform/core/runtime.h"
#include "platform/drivers/headless/headless_driver.h"
#include "platform/services/analytics.h"
#include "platform/services/preference_file_backend.h"
#include "platform/services/preference_store.h"
#include "platform/services/save_dir.h"
#include "platform/services/social_sdk.h"

#ifndef SUNTAN_DEFAULT_CONTENT_DIR
#define SUNTAN_DEFAULT_CONTENT_DIR "content"
#endif

namespace suntan {

namespace fs = std::filesystem;

namespace {

constexpr int64_t kDefaultHeadlessFrames = 600;

bool HasGameFile(const fs::path& folder) {
  std::error_code ec;
  return fs::is_regular_file(folder / std::string(Content::kGameFile), ec);
}

void PrintErrors(std::ostream& err, const std::vector<LoadError>& errors, size_t from) {
  std::set<std::string> printed;
  for (size_t i = from; i < errors.size(); ++i) {
    const std::string line = errors[i].ToString();
    if (printed.insert(line).second) err << line << '\n';
  }
}

std::string Plural(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.2f s", seconds);
  return text;
}

int Validate(Content& content, TypeRegistry& registry, std::ostream& out, std::ostream& err) {
  ValidationReport report = content.Validate(registry);
  if (report.errors.empty()) {
    // Counts that art changes have left behind would make a stencil unwinnable.
    const std::vector<BakedStencil> baked = BakeStencils(content, registry, report.errors);
    const std::vector<LoadError> stale = StaleCounts(content, baked);
    report.errors.insert(report.errors.end(), stale.begin(), stale.end());
  }
  if (!report.errors.empty()) {
    PrintErrors(err, report.errors, 0);
    err << "suntan: " << Plural(report.errors.size(), "content error", "content errors") << " in "
        << content.folder().string() << '\n';
    return kExitContent;
  }
  out << "suntan: content OK: " << Plural(static_cast<size_t>(report.scenes), "scene", "scenes")
      << ", " << Plural(static_cast<size_t>(report.templates), "template", "templates") << ", "
      << Plural(report.assets, "asset", "assets") << " (" << content.folder().string() << ")\n";
  return kExitOk;
}

int BakeStencilCounts(Content& content, TypeRegistry& registry, std::ostream& out,
                      std::ostream& err) {
  ValidationReport report = content.Validate(registry);
  std::vector<BakedStencil> baked;
  if (report.errors.empty()) baked = BakeStencils(content, registry, report.errors);
  if (report.errors.empty()) WriteBakedCounts(content, baked, report.errors);
  if (!report.errors.empty()) {
    PrintErrors(err, report.errors, 0);
    err << "suntan: the bake stopped on "
        << Plural(report.errors.size(), "content error", "content errors") << '\n';
    return kExitContent;
  }
  for (const BakedStencil& stencil : baked) {
    out << "suntan: " << stencil.templatePath << ": characterUVCounts [";
    for (size_t i = 0; i < stencil.counts.size(); ++i) out << (i ? ", " : "") << stencil.counts[i];
    out << "]\n";
  }
  return kExitOk;
}

// One run of the game: the runtime with its services, the content installed,
// and what happens between frames.
class GameSession {
 public:
  GameSession(TypeRegistry& registry, Content& content, const AppOptions& options,
              std::ostream* trace, std::vector<Watch> watches, std::ostream& err)
      : content_(content), err_(err) {
    const fs::path saveDir = ResolveSaveDir(options.saveDir);
    services_.preferences = std::make_shared<PreferenceStore>(
        std::make_unique<FilePreferenceBackend>(saveDir), PreferenceWriteMode::OnFlush);
    services_.analytics = std::make_shared<Analytics>(saveDir);
    services_.social = std::make_shared<SocialSdk>();
    // Silent until a visible window opens the sound card: headless runs and
    // screenshots never depend on the machine's sound.
    services_.mixer = std::make_shared<Mixer>(std::make_unique<SilentAudioDevice>());
    const GameSettings& settings = content.settings();
    runtime_.set_screenSize(options.screenWidth ? Vec2(static_cast<float>(*options.screenWidth),
                                                       static_cast<float>(*options.screenHeight))
                                                : settings.referenceScreen);
    runtime_.time().set_targetFrameRate(settings.frameRate);
    WireGameRuntime(runtime_, registry, content, services_);
    if (trace) {
      trace_ = std::make_unique<TraceRecorder>(*trace, runtime_, registry, content.assets(),
                                               std::move(watches));
      trace_->Observe(services_.preferences.get(), services_.analytics.get());
    }
    content.AddSceneObserver([this](int index, bool built) {
      if (!trace_) return;
      const auto& scenes = content_.settings().scenes;
      const bool listed = index >= 0 && static_cast<size_t>(index) < scenes.size();
      trace_->SceneLoaded(index, listed ? scenes[static_cast<size_t>(index)] : std::string(),
                          built);
    });
    reported_ = content.errors().size();
  }

  Runtime& runtime() { return runtime_; }
  bool failed() const { return failed_; }

  bool Boot() {
    runtime_.LoadSceneNow(0);
    return CheckContent();
  }

  // Between frames: saves, the trace line, and a stop on a content error.
  bool AfterFrame() {
    services_.preferences->Flush();
    if (trace_) trace_->WriteFrame();
    return CheckContent();
  }

  std::string SceneName() const {
    const int scene = runtime_.activeScene();
    const auto& scenes = content_.settings().scenes;
    if (scene < 0 || static_cast<size_t>(scene) >= scenes.size())
      return "scene " + std::to_string(scene);
    return "scene " + std::to_string(scene) + " (" + scenes[static_cast<size_t>(scene)] + ")";
  }

 private:
  bool CheckContent() {
    const std::vector<LoadError>& errors = content_.errors();
    if (errors.size() == reported_) return true;
    PrintErrors(err_, errors, reported_);
    err_ << "suntan: stopped on "
         << Plural(errors.size() - reported_, "content error", "content errors") << " in "
         << content_.folder().string() << '\n';
    reported_ = errors.size();
    failed_ = true;
    return false;
  }

  Content& content_;
  std::ostream& err_;
  GameServices services_;
  Runtime runtime_;
  std::unique_ptr<TraceRecorder> trace_;
  size_t reported_ = 0;
  bool failed_ = false;
};

int RunHeadless(GameSession& session, const AppOptions& options, const Content& content,
                std::vector<PointerEvent> events, std::ostream& out) {
  const double dt = options.dt.value_or(1.0 / content.settings().frameRate);
  const int64_t frames = options.frames.value_or(kDefaultHeadlessFrames);
  HeadlessDriver driver(session.runtime(), dt);
  driver.SetScript(std::move(events));
  bool keepGoing = true;
  driver.SetAfterFrame([&](int64_t) { keepGoing = session.AfterFrame(); });
  const auto start = std::chrono::steady_clock::now();
  const int64_t ran = driver.RunUntil([&] { return !keepGoing; }, frames);
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
  out << "suntan: ran " << Plural(static_cast<size_t>(ran), "frame", "frames") << " ("
      << Seconds(session.runtime().time().timeAsDouble()) << " of game time) in "
      << static_cast<int64_t>(wall.count() * 1000) << " ms; now in " << session.SceneName() << '\n';
  return session.failed() ? kExitContent : kExitOk;
}

}  // namespace

std::optional<fs::path> FindContentFolder(const AppOptions& options, std::string& error) {
  if (options.contentDir) {
    if (HasGameFile(*options.contentDir)) return *options.contentDir;
    error = "content folder '" + options.contentDir->string() + "' has no game.json";
    return std::nullopt;
  }
  std::vector<fs::path> candidates;
  if (const char* env = std::getenv("SUNTAN_CONTENT_DIR"); env && *env)
    candidates.emplace_back(env);
  candidates.emplace_back("content");
  candidates.emplace_back(SUNTAN_DEFAULT_CONTENT_DIR);
  std::string tried;
  for (const fs::path& candidate : candidates) {
    if (HasGameFile(candidate)) return candidate;
    tried += (tried.empty() ? "" : ", ") + candidate.string();
  }
  error = "no content folder with game.json found (looked in " + tried +
          "); name one with --content DIR";
  return std::nullopt;
}

int RunSuntan(const std::vector<std::string>& args, const AppHooks& hooks) {
  std::ostream& out = hooks.out ? *hooks.out : std::cout;
  std::ostream& err = hooks.err ? *hooks.err : std::cerr;
  const CommandLine commandLine = ParseCommandLine(args);
  if (!commandLine.error.empty()) {
    err << "suntan: " << commandLine.error << "\nTry 'suntan --help'.\n";
    return kExitUsage;
  }
  const AppOptions& options = commandLine.options;
  if (options.help) {
    out << UsageText();
    return kExitOk;
  }

  std::string problem;
  const std::optional<fs::path> folder = FindContentFolder(options, problem);
  if (!folder) {
    err << "suntan: " << problem << '\n';
    return kExitContent;
  }
  TypeRegistry registry;
  RegisterAllTypes(registry);
  if (hooks.registerTypes) hooks.registerTypes(registry);
  Content content(*folder);
  if (!content.errors().empty()) {
    PrintErrors(err, content.errors(), 0);
    err << "suntan: " << Plural(content.errors().size(), "content error", "content errors")
        << " in " << content.folder().string() << '\n';
    return kExitContent;
  }
  if (options.validate) return Validate(content, registry, out, err);
  if (options.bakeStencils) return BakeStencilCounts(content, registry, out, err);

  std::vector<PointerEvent> events;
  if (options.inputFile) {
    if (const std::string error = ReadInputScript(*options.inputFile, events); !error.empty()) {
      err << "suntan: --input " << options.inputFile->string() << ": " << error << '\n';
      return kExitUsage;
    }
  }
  std::vector<Watch> watches;
  for (const std::string& text : options.watches) {
    std::optional<Watch> watch = ParseWatch(registry, text, problem);
    if (!watch) {
      err << "suntan: " << problem << '\n';
      return kExitUsage;
    }
    watches.push_back(std::move(*watch));
  }
  std::ofstream traceFile;
  if (options.traceFile) {
    traceFile.open(*options.traceFile, std::ios::trunc);
    if (!traceFile) {
      err << "suntan: --trace " << options.traceFile->string() << ": cannot write the file\n";
      return kExitUsage;
    }
  }

  GameSession session(registry, content, options, options.traceFile ? &traceFile : nullptr,
                      std::move(watches), err);
  if (!session.Boot()) return kExitContent;
  if (!options.headless || options.screenshot) {
    std::optional<int> status;
    if (hooks.desktop) {
      status = hooks.desktop(session.runtime(), options, events,
                             [&session] { return session.AfterFrame(); });
      if (status) return session.failed() ? kExitContent : *status;
    }
    if (options.screenshot) {
      err << "suntan: --screenshot needs a window, and none could be opened\n";
      return kExitNoWindow;
    }
    err << (hooks.desktop ? "suntan: no window could be opened; playing headless\n"
                          : "suntan: this build has no window; playing headless\n");
  }
  return RunHeadless(session, options, content, std::move(events), out);
}

}  // namespace suntan
