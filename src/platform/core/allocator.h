#pragma once

namespace suntan {

// The memory allocator's settings for the game. The program and every
// benchmark call this first, so the figures measure the allocator the game
// runs with.
void SetUpAllocator();

}  // namespace suntan
