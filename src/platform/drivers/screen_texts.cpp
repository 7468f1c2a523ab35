/*
 * Turns a frame's draw list into a JSON array of its texts, in list order, scanning the entries
 * after each text for a picture that covers it.
 */
#include "platform/drivers/screen_texts.h"

#include <cstddef>
#include <nlohmann/json.hpp>
#include <variant>

namespace suntan {
namespace {

// Faint pictures (a fade on its way in or out) do not hide what lies below.
constexpr float kCoveringAlpha = 0.3f;

// The entry at `index` must hold a UiText, or std::get throws std::bad_variant_access.
bool CoveredLater(const std::vector<UiDraw>& ui, const size_t index) {
  const ScreenRect& r = std::get<UiText>(ui[index]).rect;
  const float x = r.x + r.width / 2;
  const float y = r.y + r.height / 2;
  for (size_t j = index + 1; j < ui.size(); ++j) {
    const UiImage* image = std::get_if<UiImage>(&ui[j]);
    if (!image || image->color.a < kCoveringAlpha) continue;
    const ScreenRect& over = image->rect;
    // Edges count: a text at x 10 and 20 wide has its middle at 20, so a picture starting at x 20
    // still covers it horizontally.
    if (x >= over.x && x <= over.x + over.width && y >= over.y && y <= over.y + over.height)
      return true;
  }
  return false;
}

}  // namespace

std::string ScreenTextsJson(const std::vector<UiDraw>& ui) {
  nlohmann::json texts = nlohmann::json::array();
  for (size_t i = 0; i < ui.size(); ++i) {
    const UiText* text = std::get_if<UiText>(&ui[i]);
    if (!text) continue;
    const ScreenRect& r = text->rect;
    const Color& c = text->color;
    texts.push_back({{"text", text->text},
                     {"rect", {r.x, r.y, r.width, r.height}},
                     {"color", {c.r, c.g, c.b, c.a}},
                     {"covered", CoveredLater(ui, i)}});
  }
  return texts.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace suntan
