#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace suntan {

// Hands a progression event to the page, whose outbox stamps it with the
// player's id, sequence number and time, keeps it in local storage and sends
// it to the collector, when the page names one (web/index.html).
void HandEventToPage(std::string_view status, std::string_view text);

// Hands a picture (RGBA, the top row first) to the page, which offers it to
// the system's share sheet where the browser can share files, and else
// downloads it as `fileName`.
void HandPictureToPage(const std::vector<uint8_t>& rgba, int width, int height,
                       const std::string& fileName, const std::string& title);

}  // namespace suntan
