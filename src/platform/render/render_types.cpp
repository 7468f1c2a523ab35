/*
 * Registers the render components and the animation types under fixed names. RegisterRenderTypes
 * is the way in and calls the animation helper last.
 */
#include "platform/render/render_types.h"

#include "platform/core/registry.h"
#include "platform/render/animator.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace suntan {
namespace {

// The names are string literals, so renaming a C++ class leaves its registered name as it was
// until the string is changed too.
void RegisterAnimation(TypeRegistry& registry) {
  registry.Enum<AnimatedProperty>();
  registry.Add<AnimationKey>("AnimationKey");
  registry.Add<AnimationTrack>("AnimationTrack");
  registry.Add<AnimationClip>("AnimationClip");
  registry.Add<Animator>("Animator");
}

}  // namespace

void RegisterRenderTypes(TypeRegistry& registry) {
  registry.Add<MeshRenderer>("MeshRenderer");
  registry.Add<SkinnedMeshRenderer>("SkinnedMeshRenderer");
  registry.Add<Camera>("Camera");
  registry.Add<Light>("Light");
  RegisterAnimation(registry);
}

}  // namespace suntan
