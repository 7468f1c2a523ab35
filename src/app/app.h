#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/command_line.h"
#include "app/game_runtime.h"
#include "app/input_script.h"
#include "app/stencil_bake.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/core/text_out.h"
#include "platform/drivers/driver.h"
#include "platform/drivers/headless/headless_driver.h"

namespace suntan {

class Content;
class Session;
class TraceRecorder;

inline constexpr int kExitOk = 0;
inline constexpr int kExitNoWindow = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitContent = 3;
inline constexpr int kExitTraceNotWritten = 4;       // --trace cannot be created or written
inline constexpr int kExitScreenshotNotWritten = 5;  // --screenshot cannot be written
inline constexpr int kExitAutoplayFailed = 6;    // a broken invariant, a stuck or unexpected level
inline constexpr int kExitRecordNotWritten = 7;  // --record cannot be created or written

// The window driver for a session (a hidden one with --screenshot), not yet
// started; when it cannot start for want of a display the game runs headless.
using DesktopDriverFactory = std::function<std::unique_ptr<Driver>(Session& session)>;

struct AppHooks {
  // More component types, registered after those of the modules (tests).
  std::function<void(TypeRegistry&)> registerTypes;
  DesktopDriverFactory desktop;
  // Draws a reference picture for --bake-references; not set: no renderer.
  PictureRenderer renderPicture;
  // The services where the save folder is not where progress is kept (the
  // browser's local storage); the save folder's when not set.
  std::function<GameServices(const AppOptions&)> services;
  // Called once the session is wired, just before its first scene is built.
  std::function<void(Session&)> beforeScenes;
  // The caller builds the first scenes (Session::BuildFirstScenes), once it
  // has let the prefetch decode what they need: the page does both over
  // several animation frames, where no single stretch may hold the page.
  bool scenesLater = false;
  TextOut* out = nullptr;  // StandardOut() when not set
  TextOut* err = nullptr;  // StandardError() when not set
};

// One run of the game, with everything a frame needs: the registry, the
// content, the services, the runtime and the trace. It lives on the heap of
// whoever runs its frames (RunSuntan, a browser's main loop), never on a
// stack frame that returns while the game plays.
class Session {
 public:
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Runtime& runtime() { return runtime_; }
  const AppOptions& options() const { return options_; }
  const std::vector<PointerEvent>& script() const { return script_; }
  // The headless frame's time step: --dt, else one frame at game.json's rate.
  double fixedStep() const;
  bool failed() const { return failed_; }
  std::string SceneName() const;

  // What a driver calls before each frame with its pointer: the autoplay
  // sets it, the recording writes it down; nullptr when neither runs.
  suntan::PointerHook PointerHook();
  Autoplayer* autoplayer() { return autoplayer_.get(); }
  // The window the session plays in (AppHooks::desktop), opened before the
  // first scene is built so that the two overlap; nullptr: none.
  Driver* window() { return window_.get(); }

  // With AppHooks::scenesLater: the first scenes, as SetUpSession builds them
  // otherwise; the exit status to stop with when they have content errors.
  int BuildFirstScenes();

  // Between frames: saves, the trace line, and a stop on a content error or
  // on a trace that no longer goes in. False: run no more frames.
  bool AfterFrame();
  // The run's exit status once the trace is all on the disk: a trace that
  // could not be written is not a finished run, whatever else went well.
  int Finish(int status);

 private:
  friend std::unique_ptr<Session> SetUpSession(const std::vector<std::string>& args,
                                               const AppHooks& hooks, int& status);
  Session(const AppOptions& options, const std::filesystem::path& folder, TextOut& err);
  int Prepare(const AppHooks& hooks, TextOut& out);
  void Wire(const AppHooks& hooks);
  bool CheckContent();
  bool CheckTrace();
  void ReportTrace();
  void ReportAutoplay();
  // --prove-levels: pairs each level's wrong play with its right one.
  void ReportProof(const LevelReport& report);
  void RecordEvents();

  const AppOptions options_;
  TextOut& err_;
  TextOut* out_ = nullptr;
  TypeRegistry registry_;
  std::unique_ptr<Content> content_;
  std::vector<PointerEvent> script_;
  TextFile traceFile_;
  GameServices services_;
  Runtime runtime_;
  std::unique_ptr<TraceRecorder> trace_;
  std::unique_ptr<Autoplayer> autoplayer_;
  std::unique_ptr<PointerRecorder> recorder_;
  RecordingFile recording_;
  size_t recorded_ = 0;
  bool recordBroken_ = false;
  double frameStartCpu_ = 0;
  std::chrono::steady_clock::time_point frameStartWall_{};
  bool autoplayFailed_ = false;
  // --prove-levels.
  std::optional<LevelReport> wrongPlay_;
  std::vector<std::string> lastDesigns_;
  int lastProved_ = -1;
  int proved_ = 0;
  bool proofBroken_ = false;
  std::chrono::steady_clock::time_point proofStart_;
  size_t reported_ = 0;
  bool failed_ = false;
  bool traceBroken_ = false;
  bool traceReported_ = false;
  std::unique_ptr<Driver> window_;  // goes first: it draws the runtime
};

// Everything before the first frame: the command line, the content, the
// services, the first scene. Returns nullptr when there is nothing to play,
// with `status` the exit status (--help, --validate, usage and content errors).
std::unique_ptr<Session> SetUpSession(const std::vector<std::string>& args, const AppHooks& hooks,
                                      int& status);

// Gives the driver the session's script and pointer hook and starts it: how
// every driver is set up to play a session.
Driver::StartResult StartDriver(Session& session, Driver& driver);

// Runs frames until the driver stops or the session asks to; the frames run.
int64_t RunFrames(Session& session, Driver& driver);

// --content, else the first folder with game.json of $SUNTAN_CONTENT_DIR,
// ./content and the source tree's content folder.
std::optional<std::filesystem::path> FindContentFolder(const AppOptions& options,
                                                       std::string& error);

// The whole program: `args` are the arguments after the program's name.
int RunSuntan(const std::vector<std::string>& args, const AppHooks& hooks = {});

}  // namespace suntan
