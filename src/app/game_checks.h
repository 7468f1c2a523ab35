#pragma once

#include <vector>

#include "platform/content/load_error.h"

namespace suntan {

class Content;

// What every start checks of this game beyond the content's own rules: the
// game scene is listed, it has levels, and the level after the last one
// (CanvasController's maxLevel and loopStartLevel) is one of them. Errors of
// values an include put in place name the included file.
std::vector<LoadError> CheckGameFlow(Content& content);

}  // namespace suntan
