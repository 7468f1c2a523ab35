#pragma once

#include <filesystem>
#include <memory>

#include "platform/services/picture_share.h"

namespace suntan {

// The desktop's share: the picture as a PNG in the save folder, written to a
// temporary name and renamed, so a file of that name is always whole.
class SaveFolderPictureShare final : public PictureShare {
 public:
  explicit SaveFolderPictureShare(std::filesystem::path saveDir) : saveDir_(std::move(saveDir)) {}
  std::string Share(const std::vector<uint8_t>& rgba, int width, int height,
                    const std::string& fileName, const std::string& title) override;

 private:
  std::filesystem::path saveDir_;
};

// The share of a run that keeps its files in a save folder: the one above on
// the desktop; none in the page's build, which brings a share of its own
// (web_main.cpp).
std::shared_ptr<PictureShare> SaveFolderShare(std::filesystem::path saveDir);

}  // namespace suntan
