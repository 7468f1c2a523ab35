#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace suntan {

// Reads one environment variable; nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

std::optional<std::string> ProcessEnvironment(const char* name);

// The folder that holds the player's saves: the explicit folder (--save-dir)
// when given, else $XDG_DATA_HOME/suntan when that is an absolute path, else
// $HOME/.local/share/suntan, else the home folder of the user's account, else
// ./suntan-save. The folder is not created here; whoever writes creates it.
std::filesystem::path ResolveSaveDir(const std::optional<std::filesystem::path>& explicitDir,
                                     const EnvironmentLookup& environment = ProcessEnvironment);

}  // namespace suntan
