/*
 * Binds C's stdout and stderr to TextOut writers, each FILE travelling as the untyped context.
 */
#include "platform/core/text_out_streamless.h"

namespace suntan {
namespace {

void WriteTo(void* file, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), static_cast<std::FILE*>(file));
}

void FlushFile(void* file) {
  std::fflush(static_cast<std::FILE*>(file));
}

}  // namespace

TextOut& StandardOut() {
  // Made on the first call; later calls share it.
  static TextOut out(&WriteTo, stdout, &FlushFile);
  return out;
}

TextOut& StandardError() {
  static TextOut err(&WriteTo, stderr, &FlushFile);
  return err;
}

}  // namespace suntan
