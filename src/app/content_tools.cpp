/*
 * Runs the command-line jobs that check the content or rebuild the data derived from it, and turns
 * each outcome into text and an exit status. The entry point picks at most one job from the
 * options. Each job gathers its problems in one list of LoadErrors; if the list has entries they
 * go to `err` and the status is kExitContent, otherwise a report goes to `out` and the status is
 * kExitOk. Checking and baking share the stencil count: one compares it with the template files,
 * the other writes it into them.
 */
#include "app/content_tools.h"

#include "app/app.h"
#include "app/game_checks.h"
#include "app/report_text.h"
#include "app/stencil_bake.h"
#include "platform/content/content.h"

namespace suntan {
namespace {

int Validate(Content& content, TypeRegistry& registry, std::ostream& out, std::ostream& err) {
  ValidationReport report = content.Validate(registry);
  const std::vector<LoadError> flow = CheckGameFlow(content);
  report.errors.insert(report.errors.end(), flow.begin(), flow.end());
  // The bake builds the game scene and lays stencils in it, so it starts only on content that
  // passed both checks above. It can add errors of its own, which is why the list is tested again
  // below.
  if (report.errors.empty()) {
    // Counts that art changes have left behind would make a stencil unwinnable.
    const std::vector<BakedStencil> baked = BakeStencils(content, registry, report.errors);
    const std::vector<LoadError> stale = StaleCounts(content, baked);
    report.errors.insert(report.errors.end(), stale.begin(), stale.end());
  }
  if (!report.errors.empty()) {
    PrintErrors(err, report.errors, 0);
    err << "suntan: " << Plural(report.errors.size(), "content error", "content errors") << " in "
        << content.folder().string() << '\n';
    return kExitContent;
  }
  out << "suntan: content OK: " << Plural(static_cast<size_t>(report.scenes), "scene", "scenes")
      << ", " << Plural(static_cast<size_t>(report.templates), "template", "templates") << ", "
      << Plural(report.assets, "asset", "assets") << " (" << content.folder().string() << ")\n";
  return kExitOk;
}

int BakeStencilCounts(Content& content, TypeRegistry& registry, std::ostream& out,
                      std::ostream& err) {
  ValidationReport report = content.Validate(registry);
  std::vector<BakedStencil> baked;
  if (report.errors.empty()) baked = BakeStencils(content, registry, report.errors);
  // Each step runs only while the list is empty, so a failed bake never reaches the template
  // files. The writing goes file by file, so an error here can leave other templates already
  // updated.
  if (report.errors.empty()) WriteBakedCounts(content, baked, report.errors);
  if (!report.errors.empty()) {
    PrintErrors(err, report.errors, 0);
    err << "suntan: the bake stopped on "
        << Plural(report.errors.size(), "content error", "content errors") << '\n';
    return kExitContent;
  }
  for (const BakedStencil& stencil : baked) {
    out << "suntan: " << stencil.templatePath << ": characterUVCounts [";
    for (size_t i = 0; i < stencil.counts.size(); ++i) out << (i ? ", " : "") << stencil.counts[i];
    out << "]\n";
  }
  return kExitOk;
}

int BakeReferencePictures(Content& content, TypeRegistry& registry, const PictureRenderer& render,
                          std::ostream& out, std::ostream& err) {
  if (!render) {
    err << "suntan: --bake-references needs the game's renderer, and this build has none\n";
    return kExitNoWindow;
  }
  // Not validated first: the pictures it makes may be missing yet.
  std::vector<LoadError> errors;
  std::vector<BakedReference> baked = BakeReferences(content, registry, render, errors);
  // The content's errors stand ahead of the bake's; PrintErrors drops a line that occurs in both.
  errors.insert(errors.begin(), content.errors().begin(), content.errors().end());
  if (!errors.empty()) {
    PrintErrors(err, errors, 0);
    err << "suntan: the bake stopped on "
        << Plural(errors.size(), "content error", "content errors") << '\n';
    return kExitContent;
  }
  // Reached only when no picture failed. With an error only the errors are listed, though other
  // pictures may already be on disk.
  for (const BakedReference& reference : baked)
    out << "suntan: " << reference.picturePath << ": " << reference.stencilTemplate
        << " on character type " << reference.characterType << '\n';
  return kExitOk;
}
}  // namespace

std::optional<int> RunContentTool(const AppOptions& options, Content& content,
                                  TypeRegistry& registry, const PictureRenderer& render,
                                  std::ostream& out, std::ostream& err) {
  // The order decides when several options are set: the check goes before the bakes, and only the
  // first match runs.
  if (options.validate) return Validate(content, registry, out, err);
  if (options.bakeStencils) return BakeStencilCounts(content, registry, out, err);
  if (options.bakeReferences) return BakeReferencePictures(content, registry, render, out, err);
  return std::nullopt;
}

}  // namespace suntan
