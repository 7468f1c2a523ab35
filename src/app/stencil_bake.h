#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/content/load_error.h"
#include "platform/render/draw_list.h"

namespace suntan {

class Content;
class TypeRegistry;

// The first component of `type` in a scene file's objects, depth first.
const nlohmann::json* FindComponentInScene(const nlohmann::json& scene, const std::string& type);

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

// The game scene is built as the game builds it, detached so that nothing of
// it runs, and the stencils laid where the game lays them. Problems (a scene
// without the objects the bake needs, the content's load errors) go to
// `errors`.
std::vector<BakedStencil> BakeStencils(Content& content, TypeRegistry& registry,
                                       std::vector<LoadError>& errors);
// Writes the counts into the template files, leaving the rest of each file as
// it is. Problems go to `errors`.
void WriteBakedCounts(Content& content, const std::vector<BakedStencil>& baked,
                      std::vector<LoadError>& errors);
// A load error for every authored count the bake does not agree with.
std::vector<LoadError> StaleCounts(const Content& content, const std::vector<BakedStencil>& baked);

// Draws a draw list into a square picture `size` pixels wide and writes it as
// a PNG at `path`. False, with the reason in `error`, when it cannot.
using PictureRenderer = std::function<bool(const DrawList& list, int size, const std::string& path,
                                           std::string& error)>;

// One reference picture of a level: the tan that a perfect play of one of its
// correct stencils leaves on its character, drawn by the game's renderer.
struct BakedReference {
  std::string picturePath;      // relative to the content folder
  std::string stencilTemplate;  // the correct stencil it shows
  int characterType = 0;
};

// For every level of the game scene's LevelCreater, reference picture i shows
// the level's i-th correct stencil laid at the drop target on the level's
// character with its whole opening creamed, as the reveal leaves it (the
// creamed skin in its own colour, the rest tanned), seen from straight above
// the target. Each picture named by some level is drawn once
// and written to the path the levels give it. A level whose pictures do not
// match its correct stencils, or two levels that give one path two different
// tans, are errors. The scene is built with stand-ins for the pictures still
// to be drawn; any other missing sprite is an error.
std::vector<BakedReference> BakeReferences(Content& content, TypeRegistry& registry,
                                           const PictureRenderer& render,
                                           std::vector<LoadError>& errors);

// How near the reference picture the game draws at run time comes to the
// baked one of the same level picture: the mean and the largest difference of
// a channel (red, green, blue) over the pixels, in levels of 255.
struct ReferenceMatch {
  std::string picturePath;
  double meanDifference = 0;
  int largestDifference = 0;
};

// Every reference picture the levels name, drawn as a made level's are
// (DrawReferencePicture) and set against its baked PNG. Problems go to
// `errors`.
std::vector<ReferenceMatch> MatchDrawnReferences(Content& content, TypeRegistry& registry,
                                                 std::vector<LoadError>& errors);

}  // namespace suntan
