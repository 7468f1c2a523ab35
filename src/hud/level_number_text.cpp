/*
 * Writes the label once at start, counting from one: a `currentLevel` of 0 reads "Level 1".
 * Without a label or canvas nothing changes.
 */
#include "hud/level_number_text.h"

#include <string>

#include "hud/canvas_controller.h"
#include "platform/core/game_object.h"

namespace suntan::game {

void LevelNumberText::Start() {
  TextLabel* const label = gameObject().GetComponent<TextLabel>();
  const CanvasController* const canvas = CanvasController::instance.get();
  if (label && canvas) label->text = "Level " + std::to_string(canvas->currentLevel + 1);
}

}  // namespace suntan::game
