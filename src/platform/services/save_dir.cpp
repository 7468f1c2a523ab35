/*
 * Picks a save folder by trying sources in turn and returning the first usable one. Variables come
 * through the lookup argument, while the account's home is asked of the system's user database,
 * and only when HOME is unset or empty. The last resort is a relative path, so it depends on the
 * working directory.
 */
#include "platform/services/save_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace suntan {
namespace {

std::optional<std::filesystem::path> AccountHome() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when there is no fixed limit.
  if (size <= 0) size = 16384;
  std::vector<char> buffer(static_cast<size_t>(size));
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
      !found->pw_dir || found->pw_dir[0] == '\0') {
    return std::nullopt;
  }
  // Copies the text, because pw_dir points into buffer, which ends with this call.
  return std::filesystem::path(found->pw_dir);
}

}  // namespace

std::optional<std::string> ProcessEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::filesystem::path ResolveSaveDir(const std::optional<std::filesystem::path>& explicitDir,
                                     const EnvironmentLookup& environment) {
  if (explicitDir && !explicitDir->empty()) return *explicitDir;
  // A relative XDG_DATA_HOME is invalid and is to be ignored.
  if (const auto xdg = environment("XDG_DATA_HOME"); xdg && !xdg->empty() && xdg->front() == '/') {
    return std::filesystem::path(*xdg) / "suntan";
  }
  if (const auto home = environment("HOME"); home && !home->empty()) {
    return std::filesystem::path(*home) / ".local" / "share" / "suntan";
  }
  if (const auto home = AccountHome()) return *home / ".local" / "share" / "suntan";
  return std::filesystem::path("suntan-save");
}

}  // namespace suntan
