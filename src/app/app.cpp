/*
 * Runs the game from a list of arguments to an exit status. RunSuntan parses them through
 * SetUpSession, whose Session checks the content, opens its files, wires the services and loads
 * the first scenes. The session's own window then drives the frames, or a headless driver does
 * when there is none. After a frame the driver hands control to Session::AfterFrame, which saves,
 * traces, reports and decides whether to go on. Failures met on the way are kept as flags in the
 * session, and Finish turns them into the exit status, so it must run after the last frame.
 */
#include "app/app.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <set>
#include <system_error>

#include "app/content_tools.h"
#include "app/game_checks.h"
#include "app/game_runtime.h"
#include "app/input_script.h"
#include "app/picture_share_file.h"
#include "app/report_text.h"
#include "app/trace.h"
#include "app/type_registration.h"
#include "platform/audio/mixer.h"
#include "platform/content/content.h"
#include "platform/core/runtime.h"
#include "platform/core/text_out.h"
#include "platform/drivers/headless/headless_driver.h"
#include "platform/services/analytics.h"
#include "platform/services/preference_file_backend.h"
#include "platform/services/preference_store.h"
#include "platform/services/save_dir.h"
#include "platform/services/social_sdk.h"

#ifndef SUNTAN_DEFAULT_CONTENT_DIR
// The last place FindContentFolder looks. Unless the build defines a path, it is the same relative
// folder as the candidate before it.
#define SUNTAN_DEFAULT_CONTENT_DIR "content"
#endif

namespace suntan {

namespace fs = std::filesystem;

namespace {

// Applies when neither --frames nor the autoplay bounds a headless run. At 60 frames a second it
// is ten seconds of game time.
constexpr int64_t kDefaultHeadlessFrames = 600;

// The error_code overload keeps a folder that cannot be read from throwing; it just counts as one
// without the game file.
bool HasGameFile(const fs::path& folder) {
  std::error_code ec;
  return fs::is_regular_file(folder / std::string(Content::kGameFile), ec);
}

std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.2f s", seconds);
  return text;
}

// Takes seconds, as the timers here give them: 0.0166667 prints as "16.67 ms".
std::string Milliseconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.2f ms", seconds * 1000);
  return text;
}

// Plays without a window, stepping the game by the session's fixed step rather than by the wall
// clock. The status covers content errors alone; Finish adds the autoplay, recording and trace
// failures to it.
int RunHeadless(Session& session, TextOut& out) {
  HeadlessDriver driver(session.runtime(), session.fixedStep());
  StartDriver(session, driver);
  // The autoplay ends the run itself, once its levels are played.
  const AppOptions& options = session.options();
  // With the autoplay on, an absent --frames stays absent instead of becoming 600, so a long level
  // is not cut off by the default.
  driver.set_frameLimit(options.autoplay ? options.frames
                                         : options.frames.value_or(kDefaultHeadlessFrames));
  const auto start = std::chrono::steady_clock::now();
  const int64_t ran = RunFrames(session, driver);
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
  out << "suntan: ran " << Plural(static_cast<size_t>(ran), "frame", "frames") << " ("
      << Seconds(session.runtime().time().timeAsDouble()) << " of game time) in "
      << static_cast<int64_t>(wall.count() * 1000) << " ms; now in " << session.SceneName() << '\n';
  return session.failed() ? kExitContent : kExitOk;
}

}  // namespace

Session::Session(const AppOptions& options, const fs::path& folder, TextOut& err)
    : options_(options), err_(err), content_(std::make_unique<Content>(folder)) {
  // The option is in megabytes and the budget in bytes: 64 << 20 is 67108864. The cast comes
  // before the shift so that the shift is done in size_t.
  if (options.contentBudgetMb)
    content_->assets().set_budget(static_cast<size_t>(*options.contentBudgetMb) << 20);
}

Session::~Session() = default;

// Reads what the command line names, then wires the runtime and loads the
// first scene. Returns an exit status; kExitOk when the game can play.
int Session::Prepare(const AppHooks& hooks, TextOut& out) {
  // The registry must be filled before the content tools, the validation and ParseWatch below,
  // which all take it.
  RegisterAllTypes(registry_);
  if (hooks.registerTypes) hooks.registerTypes(registry_);
  Content& content = *content_;
  if (!content.errors().empty()) {
    PrintErrors(err_, content.errors(), 0);
    err_ << "suntan: " << Plural(content.errors().size(), "content error", "content errors")
         << " in " << content.folder().string() << '\n';
    return kExitContent;
  }
  // A tool that ran returns its status here, before any service is wired or scene loaded. That
  // status can be kExitOk, so SetUpSession must not take kExitOk alone to mean a session that can
  // play.
  if (const std::optional<int> status =
          RunContentTool(options_, content, registry_, hooks.renderPicture, out, err_))
    return *status;
  // What --validate refuses never plays: a level list the game cannot step
  // through stops every start here, the records themselves when the game
  // scene is built.
  std::vector<LoadError> flow = CheckGameFlow(content);
  if (!flow.empty() || !content.errors().empty()) {
    // Every error at once, the records' too: the scenes as validation builds
    // them, which also holds what the check could not read.
    const ValidationReport scenes = content.Validate(registry_, false);
    // The flow errors come first and the scenes' errors follow, so the count printed below covers
    // both lists.
    flow.insert(flow.end(), scenes.errors.begin(), scenes.errors.end());
    PrintErrors(err_, flow, 0);
    err_ << "suntan: " << Plural(flow.size(), "content error", "content errors") << " in "
         << content.folder().string() << '\n';
    return kExitContent;
  }
  // Pictures, meshes and sounds decode on a worker from here on, while the
  // window opens and the first scenes are built.
  content.assets().Prefetch(content.settings().scenes);
  // The input script and the watches are parsed before the trace file is opened, so a mistake in
  // either returns without truncating an earlier trace.
  if (options_.inputFile) {
    if (const std::string error = ReadInputScript(*options_.inputFile, script_); !error.empty()) {
      err_ << "suntan: --input " << options_.inputFile->string() << ": " << error << '\n';
      return kExitUsage;
    }
  }
  std::vector<Watch> watches;
  for (const std::string& text : options_.watches) {
    std::string problem;
    std::optional<Watch> watch = ParseWatch(registry_, text, problem);
    if (!watch) {
      err_ << "suntan: " << problem << '\n';
      return kExitUsage;
    }
    watches.push_back(std::move(*watch));
  }
  if (options_.traceFile) {
    traceFile_.open(*options_.traceFile, std::ios::trunc);
    if (!traceFile_) {
      err_ << "suntan: --trace " << options_.traceFile->string() << ": cannot write the file ("
           << std::strerror(errno) << ")\n";
      return kExitTraceNotWritten;
    }
  }
  // Wire must come before the autoplayer and the trace recorder: the trace observes the
  // preferences and analytics that it creates, and the autoplayer drives the runtime that it sets
  // up.
  Wire(hooks);
  if (options_.autoplay) {
    AutoplayOptions autoplay;
    autoplay.levels = options_.levels;
    autoplay.failEvery = options_.failEvery;
    autoplay.chaosSeed = options_.chaosSeed;
    // A proof needs two reports for a level, the failed play first and then the right one;
    // ReportProof pairs them in that order.
    autoplay.failFirst = options_.proveLevels.has_value();
    autoplayer_ = std::make_unique<Autoplayer>(runtime_, autoplay);
  }
  if (options_.recordFile) {
    if (const std::string error = recording_.Open(*options_.recordFile); !error.empty()) {
      err_ << "suntan: --record " << options_.recordFile->string() << ": cannot write the file ("
           << error << ")\n";
      return kExitRecordNotWritten;
    }
    // Made after the file has opened, and before the window starts: StartDriver asks for
    // PointerHook once, and that is empty while there is neither a recorder nor an autoplayer.
    recorder_ = std::make_unique<PointerRecorder>();
  }
  out_ = &out;
  if (options_.traceFile) {
    trace_ = std::make_unique<TraceRecorder>(traceFile_, runtime_, registry_, content.assets(),
                                             std::move(watches), options_.watchObjects);
    trace_->Observe(services_.preferences.get(), services_.analytics.get());
  }
  // Added before the first scenes are built, so that they reach the trace as well. The observer
  // stays registered after Finish drops the trace, hence the test of trace_ at its head. An index
  // outside the scene list is traced with an empty name.
  content.AddSceneObserver([this](int index, bool built) {
    if (!trace_) return;
    const auto& scenes = content_->settings().scenes;
    const bool listed = index >= 0 && static_cast<size_t>(index) < scenes.size();
    trace_->SceneLoaded(index, listed ? scenes[static_cast<size_t>(index)] : std::string(), built);
  });
  if (hooks.beforeScenes) hooks.beforeScenes(*this);
  // The window opens before the first scenes are built, while the worker
  // decodes what they need.
  if (hooks.desktop && (!options_.headless || options_.screenshot)) {
    // A screenshot asks for a window even with --headless. If the driver is unavailable the window
    // is dropped, and RunSuntan sees the null pointer and either plays headless or, for a
    // screenshot, gives up.
    window_ = hooks.desktop(*this);
    if (window_ && StartDriver(*this, *window_) == Driver::StartResult::Unavailable)
      window_.reset();
  }
  // The mark CheckContent compares against: errors beyond this count are new. With scenesLater
  // set, loading the first scenes is left to the caller, through BuildFirstScenes.
  reported_ = content.errors().size();
  return hooks.scenesLater ? kExitOk : BuildFirstScenes();
}

int Session::BuildFirstScenes() {
  // Both loads take place before any frame runs. Content errors raised while building the scenes
  // are caught by the check at the end, which also marks the session as failed.
  runtime_.LoadSceneNow(0);
  // The boot scene hands over to the game at once: the first frame draws the game.
  runtime_.LoadRequestedSceneNow();
  if (window_) window_->DrawAhead();
  return CheckContent() ? kExitOk : kExitContent;
}

// Chooses the services from three sources: memory for a proof without a services hook, the hook
// when there is one, and otherwise the save folder. The runtime is wired last because it takes the
// finished set.
void Session::Wire(const AppHooks& hooks) {
  if (options_.proveLevels && !hooks.services) {
    // The proof starts at its first level with the tutorials behind it, in a
    // save of its own that it keeps in memory: it never touches a player's.
    const int first = options_.proveLevels->first - 1;
    // Levels count from 1 on the command line and from 0 in the save, so a proof from level 5
    // stores 4 under both keys.
    const std::string stored = "{\"level\": {\"int\": " + std::to_string(first) +
                               "}, \"currentLevel\": {\"int\": " + std::to_string(first) + "}}";
    services_.preferences = std::make_shared<PreferenceStore>(
        std::make_unique<MemoryPreferenceBackend>(stored), PreferenceWriteMode::OnFlush);
    services_.analytics = std::make_shared<Analytics>();
    services_.social = std::make_shared<SocialSdk>();
    services_.mixer = std::make_shared<Mixer>(std::make_unique<SilentAudioDevice>());
    proofStart_ = std::chrono::steady_clock::now();
  } else if (hooks.services) {
    services_ = hooks.services(options_);
  } else {
    const fs::path saveDir = ResolveSaveDir(options_.saveDir);
    auto backend = std::make_unique<FilePreferenceBackend>(saveDir);
    // A window's frames do not wait for the disk to flush a save; a headless
    // run saves in its frame, as it always did.
    if (hooks.desktop && !options_.headless && !options_.screenshot) backend->SaveInBackground();
    // OnFlush goes with the Flush in AfterFrame: a frame's changes are saved together at its end
    // rather than one by one.
    services_.preferences =
        std::make_shared<PreferenceStore>(std::move(backend), PreferenceWriteMode::OnFlush);
    services_.analytics = std::make_shared<Analytics>(saveDir);
    // An event's time is the run's start plus the game's own clock: the
    // wall clock in a window, and in a headless run the time the game
    // played, so that a level's length reads the same as a player's.
    const int64_t startMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
    // The start is read once and the game's unscaled clock is added to it: an event 2.5 s into the
    // run is stamped startMs + 2500. The callback holds this session and reads its runtime, so the
    // log must not ask for a time after the session is gone.
    services_.eventLog = std::make_shared<EventLog>(saveDir, [this, startMs] {
      return startMs + std::llround(runtime_.time().unscaledTimeAsDouble() * 1000);
    });
    services_.eventLog->Observe(*services_.analytics);
    services_.share = SaveFolderShare(saveDir);
    services_.social = std::make_shared<SocialSdk>();
    // Silent until a visible window opens the sound card: headless runs and
    // screenshots never depend on the machine's sound.
    services_.mixer = std::make_shared<Mixer>(std::make_unique<SilentAudioDevice>());
  }
  const GameSettings& settings = content_->settings();
  // The width decides for both: when it is set the height is read too, so the two options have to
  // come as a pair. Without them the content's reference screen is used.
  runtime_.set_screenSize(options_.screenWidth ? Vec2(static_cast<float>(*options_.screenWidth),
                                                      static_cast<float>(*options_.screenHeight))
                                               : settings.referenceScreen);
  runtime_.time().set_targetFrameRate(settings.frameRate);
  WireGameRuntime(runtime_, registry_, *content_, services_);
}

// An explicit --dt wins; otherwise the step is one frame of the content's rate, 1/60 s at 60
// frames a second.
double Session::fixedStep() const {
  return options_.dt.value_or(1.0 / content_->settings().frameRate);
}

// Called by the driver with the frame's pointer sample. The frame's clocks start here, which is
// why AfterFrame's times mean something only with a hook in place; the autoplayer, their one
// reader, guarantees that. The recorder comes after the autoplayer so that it records the sample
// as the autoplayer left it.
suntan::PointerHook Session::PointerHook() {
  if (!autoplayer_ && !recorder_) return nullptr;
  return [this](const int64_t frame, PointerSample& sample) {
    frameStartCpu_ = ThreadCpuSeconds();
    frameStartWall_ = std::chrono::steady_clock::now();
    if (autoplayer_) autoplayer_->Act(frame, sample);
    if (recorder_) {
      recorder_->Record(frame, sample);
      RecordEvents();
    }
  };
}

// Closes a frame and returns false when the run should end: on new content errors, a broken trace
// or recording, a failed proof, or an autoplay that has played its levels. The autoplay reports
// come before that test so that the last level's line is printed and its failures count at once.
bool Session::AfterFrame() {
  const double cpuSeconds = ThreadCpuSeconds() - frameStartCpu_;
  // From the frame's input to the end of its swap: the GL driver's threads
  // and the wait for the swap included, the window's wait for its turn not.
  const double wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStartWall_).count();
  services_.preferences->Flush();
  if (trace_) trace_->WriteFrame();
  if (autoplayer_) {
    autoplayer_->AfterFrame(cpuSeconds, wallSeconds);
    ReportAutoplay();
  }
  return CheckContent() && CheckTrace() && !recordBroken_ && !proofBroken_ &&
         !(autoplayer_ && autoplayer_->done());
}

// One line a level on stdout; broken invariants and stuck levels on stderr.
void Session::ReportAutoplay() {
  // out_ is set partway through Prepare; standard output stands in until then.
  TextOut& out = out_ ? *out_ : StandardOut();
  for (const LevelReport& r : autoplayer_->TakeReports()) {
    // In a proof, a failed level is half of what is wanted, so its reports skip the expected-win
    // test below and go to ReportProof instead.
    if (options_.proveLevels) {
      ReportProof(r);
      continue;
    }
    char accuracy[32];
    std::snprintf(accuracy, sizeof(accuracy), "%.1f %%", r.accuracy);
    out << "level " << r.number << " (content " << r.content << "): " << (r.won ? "won" : "failed")
        << ", accuracy " << accuracy << ", "
        << Plural(static_cast<size_t>(r.stars), "star", "stars") << ", "
        << Plural(static_cast<size_t>(r.frames), "frame", "frames") << ", worst frame "
        << Milliseconds(r.worstFrameSeconds) << " CPU, " << Milliseconds(r.worstFrameWallSeconds)
        << " wall, " << (r.male ? "male" : "female") << ": " << r.strip;
    // Random input can win or lose any level, so with a chaos seed an unexpected result is not a
    // failure; broken invariants still are.
    if (r.won != r.expectedWin && !options_.chaosSeed) {
      out << " (expected " << (r.expectedWin ? "a win" : "a fail") << ")";
      autoplayFailed_ = true;
    }
    out << '\n';
    const size_t played = autoplayer_->reports().size();
    // Level counts at which resident memory is printed, to compare early and late in a long run.
    // The MB figure is decimal: 123456789 bytes print as "123.5 MB".
    if (options_.reportMemory && (played == 1 || played == 100 || played == 200)) {
      char mb[32];
      std::snprintf(mb, sizeof(mb), "%.1f MB", static_cast<double>(ResidentBytes()) / 1e6);
      out << "memory at level " << played << ": resident " << mb << " (" << ResidentBytes()
          << " bytes)\n";
    }
    out.flush();
  }
  const int broken = autoplayer_->errorCount();
  for (const std::string& error : autoplayer_->TakeErrors())
    err_ << "suntan: autoplay: " << error << '\n';
  if (broken > 0) autoplayFailed_ = true;
}

// A level is proved when its wrong play failed and its right play was won
// at 99 % or more with three stars, and its strip is not the one before it.
void Session::ReportProof(const LevelReport& r) {
  TextOut& out = out_ ? *out_ : StandardOut();
  // After the first level that fails its proof, reports still in hand are dropped; AfterFrame then
  // ends the run.
  if (proofBroken_) return;
  // The first report of a pair is the wrong play: it is kept and nothing is printed until the
  // right play arrives.
  if (!wrongPlay_) {
    wrongPlay_ = r;
    return;
  }
  // Taking the wrong play also empties the slot, so the next report opens a new pair. The tests
  // below run in order and the first that applies gives the reason. The accuracy test is written
  // as a negated >= so that a NaN is refused too, and the designs are compared just when the level
  // directly before was the last one proved.
  const LevelReport wrong = *std::exchange(wrongPlay_, std::nullopt);
  char accuracy[32];
  std::snprintf(accuracy, sizeof(accuracy), "%.1f %%", r.accuracy);
  std::string problem;
  if (wrong.number != r.number || wrong.content != r.content)
    problem = "the wrong play and the right one were not the same level";
  else if (wrong.expectedWin)
    problem = "no wrong stencil to lay";
  else if (wrong.won)
    problem = "won with wrong stencils laid";
  else if (!r.won)
    problem = "not won";
  else if (!(r.accuracy >= 99.0f))
    problem = std::string("won at ") + accuracy + ", under 99 %";
  else if (r.stars != 3)
    problem = "won with " + Plural(static_cast<size_t>(r.stars), "star", "stars");
  else if (lastProved_ == r.number - 1 && lastDesigns_ == r.designs)
    problem = "the same stencils as the level before";
  out << "level " << r.number << " (content " << r.content << ", " << (r.male ? "male" : "female")
      << "): " << r.strip << ": " << (problem.empty() ? "proved" : "NOT PROVED: " + problem)
      << "; wrong stencils fail it, right ones win " << accuracy << ", "
      << Plural(static_cast<size_t>(r.stars), "star", "stars") << '\n';
  if (!problem.empty()) {
    proofBroken_ = true;
    autoplayFailed_ = true;
  } else {
    ++proved_;
    lastProved_ = r.number;
    lastDesigns_ = r.designs;
  }
  out.flush();
}

// Each event goes to the file in the frame it happens; the first write that
// fails stops the run at the end of that frame.
void Session::RecordEvents() {
  const std::vector<PointerEvent>& events = recorder_->events();
  for (; !recordBroken_ && recorded_ < events.size(); ++recorded_) {
    const std::string error = recording_.Append(events[recorded_]);
    if (error.empty()) continue;
    err_ << "suntan: --record " << options_.recordFile->string() << ": cannot write the file ("
         << error << ")\n";
    recordBroken_ = true;
  }
}

// Gives the run its exit status. A status that is already a failure is kept; over kExitOk, a
// broken recording comes first, then a failed autoplay, then a broken trace.
int Session::Finish(int status) {
  if (recordBroken_ && status == kExitOk) status = kExitRecordNotWritten;
  if (autoplayer_) {
    TextOut& out = out_ ? *out_ : StandardOut();
    const size_t played = autoplayer_->reports().size();
    if (options_.proveLevels) {
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - proofStart_;
      char seconds[32];
      std::snprintf(seconds, sizeof(seconds), "%.1f s", took.count());
      // Both ends count: levels 5 to 8 are four.
      const int asked = options_.proveLevels->second - options_.proveLevels->first + 1;
      out << "proved " << proved_ << " of " << Plural(static_cast<size_t>(asked), "level", "levels")
          << " (" << options_.proveLevels->first << " to " << options_.proveLevels->second
          << ") in " << seconds << ", "
          << Plural(static_cast<size_t>(runtime_.frame()), "frame", "frames") << " at "
          << Milliseconds(fixedStep()) << " a frame\n";
      // Unlike the count of played levels below, this holds for a run cut short by --frames too: a
      // range not wholly proved has failed.
      if (proved_ < asked) autoplayFailed_ = true;
    }
    // A run cut short by --frames has not failed for playing fewer levels.
    if (played < static_cast<size_t>(options_.levels) && !options_.frames && !proofBroken_) {
      err_ << "suntan: autoplay: " << Plural(played, "level", "levels") << " of " << options_.levels
           << " played\n";
      autoplayFailed_ = true;
    }
    if (options_.chaosSeed)
      out << "chaos: " << Plural(static_cast<size_t>(runtime_.frame()), "frame", "frames") << ", "
          << autoplayer_->chaosFrames() << " of them random, "
          << Plural(static_cast<size_t>(autoplayer_->errorCount()), "broken invariant",
                    "broken invariants")
          << ", " << Plural(autoplayer_->reports().size(), "level", "levels") << " finished, "
          << autoplayer_->stuckLevels() << " stuck\n";
    if (autoplayFailed_ && status == kExitOk) status = kExitAutoplayFailed;
  }
  // The recorder writes to traceFile_, so it goes before the file is closed. Closing flushes what
  // is still buffered, and a full disk may show up only then, hence the test after it.
  trace_.reset();
  if (traceFile_.is_open()) {
    traceFile_.close();
    if (traceFile_.fail()) traceBroken_ = true;
  }
  if (!traceBroken_) return status;
  // CheckTrace may have reported the failure during the run already; the flag keeps it to one
  // message.
  if (!traceReported_) ReportTrace();
  return status == kExitOk ? kExitTraceNotWritten : status;
}

// True without a trace file as well. A stream that has gone bad stops the run at the end of the
// frame instead of playing on with a trace that has a hole in it.
bool Session::CheckTrace() {
  if (!traceFile_.is_open() || traceFile_.good()) return true;
  traceBroken_ = true;
  ReportTrace();
  return false;
}

void Session::ReportTrace() {
  // Read first, as building and writing the message can change errno. Zero means no cause is
  // known, and the brackets are left out.
  const int code = errno;
  err_ << "suntan: --trace " << (options_.traceFile ? options_.traceFile->string() : std::string())
       << ": cannot write the file"
       << (code ? std::string(" (") + std::strerror(code) + ")" : std::string()) << '\n';
  traceReported_ = true;
}

std::string Session::SceneName() const {
  const int scene = runtime_.activeScene();
  const auto& scenes = content_->settings().scenes;
  // Guards the lookup below: an index outside the list is named by its number alone.
  if (scene < 0 || static_cast<size_t>(scene) >= scenes.size())
    return "scene " + std::to_string(scene);
  return "scene " + std::to_string(scene) + " (" + scenes[static_cast<size_t>(scene)] + ")";
}

// Compares the number of errors with the number already printed. With reported_ at 1 and three
// errors now, it prints from index 1 and says two. Moving the mark forward keeps a later call from
// printing them again, while failed_ keeps the failure for the exit status.
bool Session::CheckContent() {
  const std::vector<LoadError>& errors = content_->errors();
  if (errors.size() == reported_) return true;
  PrintErrors(err_, errors, reported_);
  err_ << "suntan: stopped on "
       << Plural(errors.size() - reported_, "content error", "content errors") << " in "
       << content_->folder().string() << '\n';
  reported_ = errors.size();
  failed_ = true;
  return false;
}

// Returns a session ready for its frames, or null with the exit status in status. Null is not
// always a failure: the help texts and the content tools end here with kExitOk.
std::unique_ptr<Session> SetUpSession(const std::vector<std::string>& args, const AppHooks& hooks,
                                      int& status) {
  TextOut& out = hooks.out ? *hooks.out : StandardOut();
  TextOut& err = hooks.err ? *hooks.err : StandardError();
  const CommandLine commandLine = ParseCommandLine(args);
  if (!commandLine.errors.empty()) {
    for (const std::string& error : commandLine.errors) err << "suntan: " << error << '\n';
    err << "Try 'suntan --help'.\n";
    status = kExitUsage;
    return nullptr;
  }
  const AppOptions& options = commandLine.options;
  if (options.help) {
    out << UsageText();
    status = kExitOk;
    return nullptr;
  }
  if (options.helpMarkdown) {
    out << OptionsMarkdown();
    status = kExitOk;
    return nullptr;
  }
  std::string problem;
  const std::optional<fs::path> folder = FindContentFolder(options, problem);
  if (!folder) {
    err << "suntan: " << problem << '\n';
    status = kExitContent;
    return nullptr;
  }
  std::unique_ptr<Session> session(new Session(options, *folder, err));
  status = session->Prepare(hooks, out);
  // A content tool leaves Prepare early with kExitOk and nothing wired, so these options are
  // tested as well; without that, a session with no scene would go on to play.
  if (status != kExitOk || options.validate || options.bakeStencils || options.bakeReferences)
    return nullptr;
  return session;
}

// Shared by the window and the headless driver. The script and hook are handed over before Start,
// so the session's input script, autoplayer and recorder must exist by now.
Driver::StartResult StartDriver(Session& session, Driver& driver) {
  driver.SetScript(session.script());
  driver.SetPointerHook(session.PointerHook());
  return driver.Start();
}

// Counts the frame after which AfterFrame asks to stop, since it was run, but not a RunFrame that
// returned false.
int64_t RunFrames(Session& session, Driver& driver) {
  int64_t ran = 0;
  while (driver.RunFrame()) {
    ++ran;
    if (!session.AfterFrame()) break;
  }
  return ran;
}

std::optional<fs::path> FindContentFolder(const AppOptions& options, std::string& error) {
  // A folder named on the command line is taken or refused; there is no falling back to another,
  // so a mistyped path cannot quietly play different content.
  if (options.contentDir) {
    if (HasGameFile(*options.contentDir)) return *options.contentDir;
    error = "content folder '" + options.contentDir->string() + "' has no game.json";
    return std::nullopt;
  }
  std::vector<fs::path> candidates;
  // An environment variable that is set but empty counts as unset. The first candidate holding the
  // game file wins, so the variable goes before the working directory's folder and the build's
  // own.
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
  TextOut& out = hooks.out ? *hooks.out : StandardOut();
  TextOut& err = hooks.err ? *hooks.err : StandardError();
  int status = kExitOk;
  const std::unique_ptr<Session> session = SetUpSession(args, hooks, status);
  if (!session) return status;
  const AppOptions& options = session->options();
  if (!options.headless || options.screenshot) {
    // The window was opened and started in Prepare, so the frames can run at once. A content
    // failure outranks the window's own exit status.
    if (Driver* const window = session->window()) {
      RunFrames(*session, *window);
      return session->Finish(session->failed() ? kExitContent : window->exitStatus());
    }
    if (options.screenshot) {
      err << "suntan: --screenshot needs a window, and none could be opened\n";
      return kExitNoWindow;
    }
    // A missing window is no error for ordinary play: the run goes on headless, with that mode's
    // frame limit. With --headless given, this whole block is skipped.
    err << (hooks.desktop ? "suntan: no window could be opened; playing headless\n"
                          : "suntan: this build has no window; playing headless\n");
  }
  return session->Finish(RunHeadless(*session, out));
}

}  // namespace suntan
