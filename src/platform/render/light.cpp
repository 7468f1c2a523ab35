/*
 * Keeps enabled lights in the runtime's shared list, whose front is the sun; when that light is
 * disabled, the next in enabling order takes over.
 */
#include "platform/render/light.h"

#include "platform/core/transform.h"
#include "platform/render/enabled_components.h"

namespace suntan {

Vec3 Light::direction() const {
  return transform().forward();
}

Light* Light::sun(Runtime& runtime) {
  const std::vector<Light*>& lights = EnabledComponents<Light>::In(runtime);
  return lights.empty() ? nullptr : lights.front();
}

void Light::OnEnable() {
  EnabledComponents<Light>::Of(runtime()).Add(this);
}
void Light::OnDisable() {
  EnabledComponents<Light>::Of(runtime()).Remove(this);
}

}  // namespace suntan
