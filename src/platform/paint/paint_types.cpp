/*
 * Registers the paint components with their fields, and one content check that gathers the
 * findings of the types that have a Check function. GradualFade has none, so it is registered but
 * not checked.
 */
#include "platform/paint/paint_types.h"

#include "platform/core/registry.h"
#include "platform/paint/gradual_fade.h"
#include "platform/paint/paint_mask.h"
#include "platform/paint/paint_stream.h"
#include "platform/paint/paintable_texture.h"

namespace suntan {
namespace {

// T needs a static Check that takes a const T& and returns its findings. They are appended, so
// those already gathered from other components stay in the list.
template <class T>
void CheckEach(const GameObject& object, std::vector<ContentFinding>& findings) {
  for (const T* component : object.GetComponents<T>()) {
    std::vector<ContentFinding> found = T::Check(*component);
    findings.insert(findings.end(), found.begin(), found.end());
  }
}

void CheckPaintComponents(const GameObject& object, bool, std::vector<ContentFinding>& findings) {
  CheckEach<PaintableTexture>(object, findings);
  CheckEach<PaintStream>(object, findings);
  CheckEach<PaintMask>(object, findings);
}

}  // namespace

void RegisterPaintTypes(TypeRegistry& registry) {
  auto paintable = registry.Component<PaintableTexture>("PaintableTexture");
  PaintableTexture::Bind(paintable);
  auto stream = registry.Component<PaintStream>("PaintStream");
  PaintStream::Bind(stream);
  auto mask = registry.Component<PaintMask>("PaintMask");
  PaintMask::Bind(mask);
  auto fade = registry.Component<GradualFade>("GradualFade");
  GradualFade::Bind(fade);
  registry.AddContentCheck(CheckPaintComponents);
}

}  // namespace suntan
