#pragma once

namespace suntan {

// Whether this build may start threads: the page's has none, so work meant
// for a worker runs inline there. The build says which
// (src/platform/core/CMakeLists.txt).
inline constexpr bool kHasThreads = SUNTAN_HAS_THREADS;

}  // namespace suntan
