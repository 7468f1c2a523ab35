#include "platform/content/content_path.h"

#include <algorithm>
#include <system_error>

namespace suntan {

namespace fs = std::filesystem;

// Whether the content folder may hold symlinks, which a path must follow to
// be checked. The page's files are the packed content alone, with none, and
// each step of a canonical walk is a call into the script's file system, a
// good part of a millisecond each on a phone. The build says which
// (src/platform/content/CMakeLists.txt).
constexpr bool kContentMayLink = SUNTAN_CONTENT_MAY_LINK;

// Compares whole path components, so "/content2/a" is not inside "/content". The folder itself
// does not count as inside.
bool IsInsideFolder(const fs::path& folder, const fs::path& path) {
  const auto [folderEnd, pathAt] =
      std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return folderEnd == folder.end() && pathAt != path.end();
}

fs::path FollowedPath(const fs::path& spelled, std::error_code& ec) {
  if constexpr (!kContentMayLink) {
    ec.clear();
    return spelled.lexically_normal();
  }
  return fs::weakly_canonical(spelled, ec);
}

std::optional<ContentFile> ResolveContentPath(const fs::path& root, std::string_view path,
                                              std::string_view what, std::string& error) {
  const std::string quoted = "'" + std::string(path) + "'";
  const std::string kind(what);
  if (path.empty()) {
    error = "empty " + kind + " path";
    return std::nullopt;
  }
  const fs::path written(path);
  if (written.is_absolute() || written.has_root_directory() || written.has_root_name()) {
    error = kind + " path " + quoted + " is absolute; write it relative to the content folder";
    return std::nullopt;
  }
  std::error_code ec;
  const fs::path resolved = FollowedPath(root / written, ec);
  if (ec) {
    error = "cannot resolve " + kind + " path " + quoted + ": " + ec.message();
    return std::nullopt;
  }
  if (!IsInsideFolder(root, resolved)) {
    error = kind + " path " + quoted + " leaves the content folder";
    return std::nullopt;
  }
  const fs::file_status status = fs::status(resolved, ec);
  if (!fs::exists(status)) {
    error = "missing " + kind + " " + quoted;
    return std::nullopt;
  }
  if (fs::is_directory(status)) {
    error = kind + " path " + quoted + " is a folder, not a file";
    return std::nullopt;
  }
  return ContentFile{resolved, resolved.lexically_relative(root).generic_string()};
}

std::optional<ContentFile> ContentPathResolver::Resolve(std::string_view path,
                                                        std::string_view what, std::string& error) {
  const std::string key(path);
  if (auto it = found_.find(key); it != found_.end()) return it->second;
  std::optional<ContentFile> file = ResolveContentPath(root_, path, what, error);
  // Failures are not kept: a file added later is found on the next call.
  if (file) found_.emplace(key, *file);
  return file;
}

}  // namespace suntan
