#pragma once

#include <optional>

#include "app/command_line.h"
#include "app/stencil_bake.h"
#include "platform/core/text_out.h"

namespace suntan {

class Content;
class TypeRegistry;

// --validate, --bake-stencils and --bake-references on the loaded content:
// the run's exit status, or none when the options ask for none of them. The
// browser build has none and answers every one with a usage error.
std::optional<int> RunContentTool(const AppOptions& options, Content& content,
                                  TypeRegistry& registry, const PictureRenderer& render,
                                  TextOut& out, TextOut& err);

}  // namespace suntan
