#pragma once

#include <string>
#include <vector>

#include "platform/content/load_error.h"

namespace suntan {

class Content;
class TypeRegistry;

// What each stencil template exposes of each character: the stencil laid on
// the character at the game scene's drop target, its whole opening sprayed,
// and the character mesh's vertices whose texel changed counted. The counts
// are the templates' `characterUVCounts`, indexed by character type.
struct BakedStencil {
  std::string templatePath;  // relative to the content folder
  std::string objectName;    // the template's root
  std::vector<int> counts;   // by character type
  std::vector<double> authored;
};

// Problems (a scene without the placement the bake needs, a template without
// a mask) go to `errors`.
std::vector<BakedStencil> BakeStencils(Content& content, TypeRegistry& registry,
                                       std::vector<LoadError>& errors);
// Writes the counts into the template files, leaving the rest of each file as
// it is. Problems go to `errors`.
void WriteBakedCounts(Content& content, const std::vector<BakedStencil>& baked,
                      std::vector<LoadError>& errors);
// A load error for every authored count the bake does not agree with.
std::vector<LoadError> StaleCounts(const Content& content, const std::vector<BakedStencil>& baked);

}  // namespace suntan
