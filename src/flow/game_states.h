#pragma once

namespace suntan::game {

enum class GameStates {
  Tutorial = 0,
  Start = 1,
  TakingOfShirt = 2,
  StencilPuzzle = 3,
  SunCreamPaint = 4,
  SunScreenClock = 5,
  Finish = 6,
};

// The names double as the preference keys of the shown-once flags.
enum class TutorialTypes {
  Endless = 0,
  Horizontal = 1,
  SwipeSwimSuit = 2,
  DragStencil = 3,
  DragSunCream = 4,
  SwipeStencil = 5,
  None = 6,
};

enum class TutorialStates {
  Start = 0,
  End = 1,
};

enum class FinishTypes {
  Win = 0,
  Fail = 1,
};

}  // namespace suntan::game
