#include "app/app.h"
#include "app/content_tools.h"
#include "platform/core/text_out.h"

namespace suntan {

// The page only plays: checking and baking content is the desktop build's,
// and leaving them out keeps the page small.
std::optional<int> RunContentTool(const AppOptions& options, Content&, TypeRegistry&,
                                  const PictureRenderer&, TextOut&, TextOut& err) {
  if (!options.validate && !options.bakeStencils && !options.bakeReferences) return std::nullopt;
  err << "suntan: --validate and the bakes are not in the browser build\n";
  return kExitUsage;
}

}  // namespace suntan
