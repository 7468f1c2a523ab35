#pragma once

// Where the program's own reports go: its summaries, its errors, the trace.
// On the desktop a std::ostream (tests hand in a std::ostringstream). The
// page links no iostreams at all: any stream brings in every C++ locale
// facet, about a tenth of the page's code, so there TextOut is a small
// writer with the same << for the few kinds of values the reports print,
// spelt as a stream spells them.

// The build says which (src/platform/core/CMakeLists.txt).
#ifndef SUNTAN_IOSTREAMS
#error "SUNTAN_IOSTREAMS comes with suntan_core: link it"
#endif

#if SUNTAN_IOSTREAMS

#include <fstream>
#include <iostream>
#include <ostream>

namespace suntan {

using TextOut = std::ostream;
using TextFile = std::ofstream;
inline TextOut& StandardOut() {
  return std::cout;
}
inline TextOut& StandardError() {
  return std::cerr;
}

}  // namespace suntan

#else
#include "platform/core/text_out_streamless.h"
#endif
