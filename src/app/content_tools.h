#pragma once

#include <optional>
#include <ostream>

#include "app/command_line.h"
#include "app/stencil_bake.h"

namespace suntan {

class Content;
class TypeRegistry;

// --validate, --bake-stencils and --bake-references on the loaded content:
// the run's exit status, or none when the options ask for none of them. The
// browser build has none and answers every one with a usage error.
std::optional<int> RunContentTool(const AppOptions& options, Content& content,
                                  TypeRegistry& registry, const PictureRenderer& render,
                                  std::ostream& out, std::ostream& err);

}  // namespace suntan
