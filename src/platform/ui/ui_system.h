#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/draw_list.h"
#include "platform/render/font.h"
#include "platform/ui/rect_transform.h"

namespace suntan {

class Button;
class Graphic;
class Runtime;

// Hooks the UI into a runtime, once: its images and labels join every draw
// list, and presses reach its buttons. Canvases and buttons call it when
// they are switched on.
void InstallUi(Runtime& runtime);

// Labels without a font of their own use this one.
void SetDefaultFont(Runtime& runtime, std::shared_ptr<Font> font);

// Every graphic that is drawn, in drawing order: root canvases by sorting
// order (then by their place in the hierarchy), each canvas depth first,
// parents before children. Places every element on the way.
void ForEachDrawnGraphic(Runtime& runtime,
                         const std::function<void(Graphic&, const UiFrame&)>& visit);

// The UI part of a draw list, in framebuffer pixels.
void AppendUiDraws(Runtime& runtime, Vec2 framebufferSize, std::vector<UiDraw>& out);

// The topmost ray cast target under a screen point; nullptr for none.
Graphic* GraphicAt(Runtime& runtime, const Vec2& screenPoint);
// The button that a press at a screen point goes to; nullptr for none.
Button* ButtonAt(Runtime& runtime, const Vec2& screenPoint);

}  // namespace suntan
