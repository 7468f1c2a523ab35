#pragma once

#include "platform/core/named_enum.h"

namespace suntan::game {

#define SUNTAN_GAME_STATES(X) \
  X(Tutorial)                 \
  X(Start) X(TakingOfShirt) X(StencilPuzzle) X(SunCreamPaint) X(SunScreenClock) X(Finish)
SUNTAN_NAMED_ENUM(GameStates, SUNTAN_GAME_STATES)

// The order a level moves through: from its start to the swimsuit (a male
// level goes straight to the stencils), then between laying stencils and
// creaming them, and it may finish from anywhere. Staying is no change.
constexpr bool CanChangeGameState(const GameStates from, const GameStates to) {
  using S = GameStates;
  if (from == to || to == S::Finish) return true;
  switch (from) {
    case S::Tutorial:
      return to == S::TakingOfShirt || to == S::StencilPuzzle;
    case S::TakingOfShirt:
      return to == S::StencilPuzzle;
    case S::StencilPuzzle:
      return to == S::SunCreamPaint;
    case S::SunCreamPaint:
      return to == S::StencilPuzzle;
    default:
      return false;
  }
}

// The names double as the preference keys of the shown-once flags.
#define SUNTAN_TUTORIAL_TYPES(X) \
  X(Endless) X(Horizontal) X(SwipeSwimSuit) X(DragStencil) X(DragSunCream) X(SwipeStencil) X(None)
SUNTAN_NAMED_ENUM(TutorialTypes, SUNTAN_TUTORIAL_TYPES)

#define SUNTAN_TUTORIAL_STATES(X) X(Start) X(End)
SUNTAN_NAMED_ENUM(TutorialStates, SUNTAN_TUTORIAL_STATES)

#define SUNTAN_FINISH_TYPES(X) X(Win) X(Fail)
SUNTAN_NAMED_ENUM(FinishTypes, SUNTAN_FINISH_TYPES)

}  // namespace suntan::game
