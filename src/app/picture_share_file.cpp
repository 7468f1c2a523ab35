/*
 * Saves a picture as a PNG in one folder and answers with a sentence either way: where the file
 * is, or why there is none.
 */
#include "app/picture_share_file.h"

#include <fstream>
#include <system_error>

#include "platform/core/log.h"
#include "platform/gl/png_writer.h"

namespace suntan {

namespace fs = std::filesystem;

std::string SaveFolderPictureShare::Share(const std::vector<uint8_t>& rgba, const int width,
                                          const int height, const std::string& fileName,
                                          const std::string&) {
  // Each pixel takes four bytes, so a 2 by 3 picture must bring 24; the factors are widened first
  // so that the product is not reckoned in int.
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    return "The picture could not be made.";
  std::string png;
  EncodePng(width, height, rgba, false, png);
  const fs::path file = saveDir_ / fileName;
  const fs::path temporary = file.string() + ".part";
  std::error_code error;
  fs::create_directories(saveDir_, error);
  bool written = false;
  if (!png.empty()) {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    // Closing before the check lets a failed last flush show in good(); only then may the rename
    // replace an older file.
    out.close();
    written = out.good();
  }
  if (written) fs::rename(temporary, file, error);
  if (!written || error) {
    fs::remove(temporary, error);
    Log::Warning("share: cannot write " + file.string());
    return "The picture could not be saved in " + saveDir_.string() + ".";
  }
  Log::Info("share: the picture is in " + file.string());
  return "Saved to " + file.string();
}

std::shared_ptr<PictureShare> SaveFolderShare(fs::path saveDir) {
  return std::make_shared<SaveFolderPictureShare>(std::move(saveDir));
}

}  // namespace suntan
