/*
 * Gives the fuzz harnesses their per-process state: one filled type registry and one scratch copy
 * of the content folder, both built on first use.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <fstream>

#include "app/type_registration.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

namespace suntan::fuzz {

namespace fs = std::filesystem;

TypeRegistry& GameRegistry() {
  static TypeRegistry registry = [] {
    TypeRegistry made;
    RegisterAllTypes(made);
    return made;
  }();
  return registry;
}

const fs::path& ScratchContent() {
  static const fs::path folder = [] {
    // The process id keeps parallel fuzz processes out of each other's folders.
    const fs::path made = fs::temp_directory_path() / ("suntan-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(made);
    fs::create_directories(made);
    fs::copy(fs::path(SUNTAN_SOURCE_DIR) / "content", made / "content",
             fs::copy_options::recursive);
    // atexit takes a plain function pointer, so the lambda cannot capture the path and builds it
    // again. The error code keeps a failed removal from throwing during exit.
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(fs::temp_directory_path() / ("suntan-fuzz-" + std::to_string(::getpid())),
                     ignored);
    });
    return made / "content";
  }();
  return folder;
}

void WriteFile(const fs::path& file, const std::string_view bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void QuietLog() {
  Log::SetEchoToStderr(false);
}

}  // namespace suntan::fuzz
