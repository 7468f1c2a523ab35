#include "hud/fading_text.h"

#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"

namespace suntan::game {

void FadingText::Awake() {}
void FadingText::OnEnable() {}
void FadingText::OnDisable() {}
void FadingText::StartButtonAnimation() {}
void FadingText::StopButtonAnimation() {}

Routine FadingText::ButtonAnimation() {
  co_return;
}

Routine FadingText::MovePosition(Vec2, float) {
  co_return;
}

}  // namespace suntan::game
