#include "app/picture_share_file.h"

namespace suntan {

// The page hands the picture to the browser through a share of its own
// (web_main.cpp), and leaving the PNG writer out keeps the page small.
std::shared_ptr<PictureShare> SaveFolderShare(std::filesystem::path) {
  return nullptr;
}

}  // namespace suntan
