#pragma once

#include <string>
#include <vector>

#include "platform/render/draw_list.h"

namespace suntan {

// The texts a frame drew, as the JSON list the screenshot's texts file and
// the page's tests read: each {"text", "rect": [x, y, width, height] in
// framebuffer pixels from the bottom-left, "color": [r, g, b, a], "covered":
// whether a picture drawn after it (a menu's dimmed backdrop, a card) lies
// over its middle}. Bytes that are not UTF-8 come out as U+FFFD rather than
// losing the whole list.
std::string ScreenTextsJson(const std::vector<UiDraw>& ui);

}  // namespace suntan
