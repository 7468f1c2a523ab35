#pragma once

#include <functional>

#include "platform/core/math.h"
#include "platform/render/draw_list.h"

namespace suntan {

class Runtime;

// What another module adds to the frame's draw list after the scene part
// (the UI fills DrawList::ui this way), in the order installed.
using DrawListExtension =
    std::function<void(Runtime& runtime, Vec2 framebufferSize, DrawList& list)>;
void AddDrawListExtension(Runtime& runtime, DrawListExtension extension);

// The frame as the renderer takes it: the main camera, the sun and ambient
// light of the first enabled Light, every enabled renderer on an active
// object (one draw per material), then the extensions. Without a camera no
// mesh is listed. The meshes are borrowed from the renderers: draw the list
// before the scene changes.
DrawList BuildDrawList(Runtime& runtime, Vec2 framebufferSize);
// The same into an existing list, reusing its storage.
void BuildDrawList(Runtime& runtime, Vec2 framebufferSize, DrawList& list);

}  // namespace suntan
