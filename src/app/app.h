#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/core/registry.h"
#include "platform/drivers/headless/headless_driver.h"

namespace suntan {

class Runtime;

inline constexpr int kExitOk = 0;
inline constexpr int kExitNoWindow = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitContent = 3;
inline constexpr int kExitTraceNotWritten = 4;       // --trace cannot be created or written
inline constexpr int kExitScreenshotNotWritten = 5;  // --screenshot cannot be written

// The window driver: plays until the player closes the window (or `frames`
// have run, when given), calling `afterFrame` after every frame and stopping
// when it answers false. Returns the exit status, or nullopt when no window
// can be opened (no display), and the game then runs headless.
// With --screenshot it runs the scripted frames in a hidden window instead.
using DesktopRunner = std::function<std::optional<int>(Runtime& runtime, const AppOptions& options,
                                                       const std::vector<PointerEvent>& script,
                                                       const std::function<bool()>& afterFrame)>;

struct AppHooks {
  // More component types, registered after those of the modules (tests).
  std::function<void(TypeRegistry&)> registerTypes;
  DesktopRunner desktop;
  std::ostream* out = nullptr;  // std::cout when not set
  std::ostream* err = nullptr;  // std::cerr when not set
};

// --content, else the first folder with game.json of $SUNTAN_CONTENT_DIR,
// ./content and the source tree's content folder.
std::optional<std::filesystem::path> FindContentFolder(const AppOptions& options,
                                                       std::string& error);

// The whole program: `args` are the arguments after the program's name.
int RunSuntan(const std::vector<std::string>& args, const AppHooks& hooks = {});

}  // namespace suntan
