#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/routine.h"

namespace suntan {
class RectTransform;
class TextLabel;
}  // namespace suntan

namespace suntan::game {

// A label that drifts from its resting place by `changeAmount` while it fades
// in from `colorStartAlpha` to opaque, each time it is shown; hiding it puts
// it back.
class FadingText : public Component {
 public:
  bool isAnimationRunning = false;
  Vec2 changeAmount{0, 0};
  float seconds = 1;
  float colorStartAlpha = 0.5f;
  Ref<TextLabel> text;
  Vec2 startPos{0, 0};
  Ref<RectTransform> rectTransform;
  bool startOnEnable = true;
  Color startCol;
  Color endCol;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  void StartButtonAnimation();
  void StopButtonAnimation();
  Routine ButtonAnimation();
  Routine MovePosition(Vec2 endPosition, float seconds);

  static void Bind(TypeBuilder<FadingText>& b) {
    SUNTAN_FIELD(b, changeAmount);
    SUNTAN_FIELD(b, seconds);
    SUNTAN_FIELD(b, colorStartAlpha);
    SUNTAN_FIELD(b, startOnEnable);
    SUNTAN_FIELD(b, isAnimationRunning);
    SUNTAN_METHOD(b, StartButtonAnimation);
    SUNTAN_METHOD(b, StopButtonAnimation);
  }

 private:
  void Show(Vec2 position, Color color);
};

}  // namespace suntan::game
