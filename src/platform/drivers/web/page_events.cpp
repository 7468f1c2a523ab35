#include "platform/drivers/web/page_events.h"

#include <emscripten.h>

// Names the page (web/index.html) gives or reads are quoted: the closure
// compiler renames every unquoted property of the script it compiles.
// clang-format off
EM_JS(void, suntan_hand_event_to_page, (const char* status, const char* text), {
  if (Module["onProgressionEvent"]) Module["onProgressionEvent"](UTF8ToString(status), UTF8ToString(text));
});

EM_JS(void, suntan_hand_picture_to_page, (const uint8_t* rgba, int width, int height,
                                          const char* name, const char* title), {
  if (!Module["onSharePicture"]) return;
  // A copy: the game's memory may move before the page has encoded it.
  const pixels = new Uint8ClampedArray(HEAPU8.subarray(rgba, rgba + width * height * 4));
  Module["onSharePicture"](new ImageData(pixels, width, height), UTF8ToString(name), UTF8ToString(title));
});
// clang-format on

namespace suntan {

void HandEventToPage(const std::string_view status, const std::string_view text) {
  const std::string s(status), t(text);
  suntan_hand_event_to_page(s.c_str(), t.c_str());
}

void HandPictureToPage(const std::vector<uint8_t>& rgba, const int width, const int height,
                       const std::string& fileName, const std::string& title) {
  if (rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) return;
  suntan_hand_picture_to_page(rgba.data(), width, height, fileName.c_str(), title.c_str());
}

}  // namespace suntan
