#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace suntan {

// Where a picture the player shares goes: the system's share sheet in the
// browser (or a download), a PNG in the save folder on the desktop.
class PictureShare {
 public:
  virtual ~PictureShare() = default;
  // `rgba` holds the picture's pixels, the top row first. Gives a line to
  // tell the player (where the file went, or why it did not), or nothing
  // when the system says it itself.
  virtual std::string Share(const std::vector<uint8_t>& rgba, int width, int height,
                            const std::string& fileName, const std::string& title) = 0;
};

}  // namespace suntan
