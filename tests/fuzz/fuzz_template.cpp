// A template file, placed by a scene and built detached.
#include "fuzz_support.h"
#include "platform/content/content.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  suntan::fuzz::QuietLog();
  suntan::TypeRegistry& registry = suntan::fuzz::GameRegistry();
  // The game file and the scene are the same for each input, so they are written once.
  static const std::filesystem::path folder = [] {
    const auto& content = suntan::fuzz::ScratchContent();
    suntan::fuzz::WriteFile(content / "game.json", R"({"scenes": ["scenes/fuzz.json"]})");
    // The template is placed twice, the second time under another name, so one input is built as
    // two objects.
    suntan::fuzz::WriteFile(content / "scenes/fuzz.json",
                            R"({"objects": [{"template": "templates/fuzz.json"},
                                {"template": "templates/fuzz.json", "name": "Second"}]})");
    return content;
  }();
  suntan::fuzz::WriteFile(folder / "templates/fuzz.json", suntan::fuzz::Text(data, size));
  // Made anew after the write, so each input starts from its own template.
  suntan::Content content(folder);
  content.Validate(registry, false);
  return 0;
}
