#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace suntan {

// A file inside the content folder.
struct ContentFile {
  std::filesystem::path path;  // canonical: symlinks resolved
  std::string relative;        // from the content folder, '/'-separated: its name in content
};

// Resolves a path as authors write it (relative to the content folder `root`,
// which must be canonical). Refuses absolute paths, paths that lead out of
// the folder (with "..", or through a symlink), folders and missing files;
// `what` names the kind of file in the message ("asset", "template").
std::optional<ContentFile> ResolveContentPath(const std::filesystem::path& root,
                                              std::string_view path, std::string_view what,
                                              std::string& error);

// ResolveContentPath with the files found kept by how they were written, so
// a path named a thousand times is looked up on the disk once.
class ContentPathResolver {
 public:
  explicit ContentPathResolver(std::filesystem::path root) : root_(std::move(root)) {}

  const std::filesystem::path& root() const { return root_; }
  std::optional<ContentFile> Resolve(std::string_view path, std::string_view what,
                                     std::string& error);

 private:
  std::filesystem::path root_;
  std::unordered_map<std::string, ContentFile> found_;
};

bool IsInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& path);

// `spelled` with its symlinks followed as far as it exists (weakly
// canonical); in the browser, whose packed files have no symlinks, only
// made normal.
std::filesystem::path FollowedPath(const std::filesystem::path& spelled, std::error_code& ec);

}  // namespace suntan
