#include "platform/render/render_types.h"

#include "platform/core/registry.h"
#include "platform/render/animator.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace suntan {
namespace {

void RegisterAnimation(TypeRegistry& registry) {
  registry.Enum<AnimatedProperty>("AnimatedProperty", {{"Position", AnimatedProperty::Position},
                                                       {"Rotation", AnimatedProperty::Rotation},
                                                       {"Scale", AnimatedProperty::Scale}});
  registry.Record<AnimationKey>("AnimationKey")
      .Field("time", &AnimationKey::time)
      .Field("value", &AnimationKey::value);
  registry.Record<AnimationTrack>("AnimationTrack")
      .Field("path", &AnimationTrack::path)
      .Field("property", &AnimationTrack::property)
      .Field("keys", &AnimationTrack::keys);
  registry.Record<AnimationClip>("AnimationClip")
      .Field("name", &AnimationClip::name)
      .Field("trigger", &AnimationClip::trigger)
      .Field("loop", &AnimationClip::loop)
      .Field("tracks", &AnimationClip::tracks);
  registry.Component<Animator>("Animator")
      .Field("clips", &Animator::clips)
      .Field("defaultClip", &Animator::defaultClip)
      .Field("speed", &Animator::speed)
      .Method("SetTrigger", &Animator::SetTrigger)
      .Method("ResetTrigger", &Animator::ResetTrigger)
      .Method("Play", &Animator::Play);
}

}  // namespace

void RegisterRenderTypes(TypeRegistry& registry) {
  registry.Component<MeshRenderer>("MeshRenderer")
      .Field("mesh", &MeshRenderer::mesh)
      .Field("materials", &MeshRenderer::materials)
      .Field("castShadows", &MeshRenderer::castShadows)
      .Field("receiveShadows", &MeshRenderer::receiveShadows);
  registry.Component<SkinnedMeshRenderer>("SkinnedMeshRenderer")
      .Extends<MeshRenderer>()
      .Field("blendShapeWeights", &SkinnedMeshRenderer::blendShapeWeights);
  registry.Component<Camera>("Camera")
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("orthographic", &Camera::orthographic)
      .Field("orthographicSize", &Camera::orthographicSize)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("clearColor", &Camera::clearColor);
  registry.Component<Light>("Light")
      .Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("ambientColor", &Light::ambientColor);
  RegisterAnimation(registry);
}

}  // namespace suntan
