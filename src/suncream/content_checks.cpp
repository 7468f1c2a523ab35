/*
 * Checks authored objects for what the cream code needs and adds a finding for each gap. Both
 * checks are handed to the registry and return at once for objects without the component they look
 * after. One covers the UVHandler's paint texture, renderer and mesh, the other the bottle's
 * stream object.
 */
#include "suncream/content_checks.h"

#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/paint/paintable_texture.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "suncream/drag_handler.h"
#include "suncream/uv_handler.h"

namespace suntan::game {
namespace {

// A skinned renderer is also a MeshRenderer, so the cast tells the two apart and a plain request
// does not pick up a skinned one.
const MeshRenderer* MeasuredRenderer(const GameObject& object, const bool skinned) {
  for (const MeshRenderer* renderer : object.GetComponents<MeshRenderer>()) {
    if ((dynamic_cast<const SkinnedMeshRenderer*>(renderer) != nullptr) == skinned) return renderer;
  }
  return nullptr;
}

// The measurement reads the texel under the mesh's first texture coordinate
// at set-up, so a mesh without them cannot be measured at all.
void CheckMeasuredMesh(const GameObject& object, bool, std::vector<ContentFinding>& findings) {
  const UVHandler* uv = object.GetComponent<UVHandler>();
  if (!uv) return;
  // No return here, so a missing texture and a missing mesh are reported in the same pass.
  if (!object.GetComponent<PaintableTexture>())
    findings.push_back({"UVHandler", "", "needs a PaintableTexture on the same object"});
  const char* renderer = uv->isSkinnedMesh ? "SkinnedMeshRenderer" : "MeshRenderer";
  const MeshRenderer* measured = MeasuredRenderer(object, uv->isSkinnedMesh);
  if (!measured || !measured->mesh) {
    findings.push_back({SUNTAN_FIELD_OF(UVHandler, isSkinnedMesh),
                        std::string("needs a ") + renderer + " with a mesh on the same object"});
    // The next test reads through the mesh pointer, so it must not be reached without one.
    return;
  }
  if (measured->mesh->uvs.empty())
    findings.push_back({SUNTAN_FIELD_OF(UVHandler, isSkinnedMesh),
                        "the mesh '" + measured->mesh->name + "' has no texture coordinates"});
}

void CheckBottle(const GameObject& object, bool, std::vector<ContentFinding>& findings) {
  const DragHandler* bottle = object.GetComponent<DragHandler>();
  if (!bottle) return;
  // An unset particle passes; a finding needs a stream object that lacks the controller.
  if (bottle->particle && !bottle->particle->GetComponent<ParticleController>())
    findings.push_back(
        {SUNTAN_FIELD_OF(DragHandler, particle), "the stream object needs a ParticleController"});
}

}  // namespace

void AddSuncreamContentChecks(TypeRegistry& registry) {
  registry.AddContentCheck(CheckMeasuredMesh);
  registry.AddContentCheck(CheckBottle);
}

}  // namespace suntan::game
