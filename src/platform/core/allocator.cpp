#include "platform/core/allocator.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace suntan {

void SetUpAllocator() {
#ifdef __GLIBC__
  // Textures and meshes of a few megabytes come and go with every level. By
  // default glibc raises its mmap threshold past the largest block freed, so
  // later big blocks come from the heap and their pages stay resident after
  // they are freed; a fixed threshold hands them back to the system on free.
  // The blocks a frame of play needs are kept by their owners instead (see
  // PaintableTexture::ReadableCopy), so none is mapped afresh in a frame.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

}  // namespace suntan
