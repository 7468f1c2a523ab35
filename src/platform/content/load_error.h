#pragma once

#include <string>
#include <vector>

namespace suntan {

// A mistake in the authored content, with where it was made: the file as the
// author knows it ("content/scenes/game.json"), the line and column for
// malformed JSON, the object path within the file, the component type and the
// field. Parts that do not apply are empty (or 0).
struct LoadError {
  std::string file;
  int line = 0;
  int column = 0;
  std::string objectPath;
  std::string component;
  std::string field;
  std::string message;

  // "content/scenes/game.json: Canvas/GamePanel: CanvasController.levelSlider: reference
  // 'Canvas/Nope' resolves to nothing"; "content/scenes/game.json:3:7: malformed JSON: ...".
  std::string ToString() const;
};

std::string ToString(const std::vector<LoadError>& errors);  // one a line

}  // namespace suntan
