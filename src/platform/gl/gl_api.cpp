#include "platform/gl/gl_api.h"

#include <string>

#include "platform/core/log.h"

namespace suntan::gl {

bool Api::Load(const GlProcLoader loader) {
  if (loader == nullptr) {
    Log::Error("GL: no function loader given");
    return false;
  }
  bool complete = true;
  const auto load = [&](auto& slot, const char* name) {
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(loader(name));
    if (slot == nullptr && complete) {
      Log::Error(std::string("GL: the context has no ") + name);
      complete = false;
    }
  };
#define SUNTAN_GL_LOAD(type, name) load(name, "gl" #name);
  SUNTAN_GL_FUNCTIONS(SUNTAN_GL_LOAD)
#undef SUNTAN_GL_LOAD
  return complete;
}

}  // namespace suntan::gl
