/*
 * Writes a small game to a temporary folder, validates it and compares the reported errors with an
 * exact list. One object carries a working paint set-up, and each of the others lacks one thing
 * that its paint component needs. The files must be on disk and the render, physics and paint
 * types registered before validation, since the scene mixes components of all three.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/content/content.h"
#include "platform/content/temp_content.h"
#include "platform/paint/paint_types.h"
#include "platform/physics/physics_types.h"
#include "platform/render/render_types.h"

namespace suntan {
namespace {

using ::testing::ElementsAre;

// The closing brace is left off on purpose, so that a test can append more keys, such as uvs, or
// just "}" for a mesh without them.
constexpr const char* kFlatMesh = R"({"positions": [0,0,0, 1,0,0, 0,0,1], "triangles": [0,2,1])";

std::vector<std::string> Messages(const std::vector<LoadError>& errors) {
  std::vector<std::string> messages;
  for (const LoadError& error : errors) messages.push_back(error.ToString());
  return messages;
}

// The mask on Sheet and the stream on Nozzle are disabled and still have to be reported, since a
// disabled component may be switched on during play. Good has a disabled mask too, but with an
// opening picture, so it must add no message.
TEST(PaintContent, ValidationNamesEveryPaintComponentThatCannotWork) {
  testing::TempContent files;
  files.WriteGame();
  std::filesystem::create_directories(files.folder() / "textures");
  // The picture serves twice: as the texture of the skin material and as the opening of the mask
  // on Good.
  std::filesystem::copy_file(std::string(SUNTAN_SOURCE_DIR) + "/content/textures/white.png",
                             files.folder() / "textures/white.png");
  files.Write("meshes/uv.json", std::string(kFlatMesh) + R"(, "uvs": [0,0, 1,0, 0,1]})");
  files.Write("meshes/bare.json", std::string(kFlatMesh) + "}");
  files.Write("materials/skin.json", R"({"texture": "textures/white.png"})");
  files.Write("materials/plain.json", R"({"color": [1, 0, 0]})");
  files.Write("scenes/main.json", R"({"objects": [
    {"name": "Good", "components": [
      {"type": "MeshRenderer", "fields": {"mesh": "meshes/uv.json", "materials": ["materials/skin.json"]}},
      {"type": "MeshCollider"}, {"type": "PaintableTexture"}, {"type": "GradualFade", "enabled": false},
      {"type": "PaintMask", "enabled": false, "fields": {"opening": "textures/white.png"}},
      {"type": "PaintStream", "fields": {"radius": 0.02}}]},
    {"name": "NoCollider", "components": [
      {"type": "MeshRenderer", "fields": {"mesh": "meshes/uv.json", "materials": ["materials/skin.json"]}},
      {"type": "PaintableTexture"}]},
    {"name": "NoUvs", "components": [
      {"type": "MeshRenderer", "fields": {"mesh": "meshes/bare.json", "materials": ["materials/skin.json"]}},
      {"type": "MeshCollider"}, {"type": "PaintableTexture"}]},
    {"name": "NoTexture", "components": [
      {"type": "MeshRenderer", "fields": {"mesh": "meshes/uv.json", "materials": ["materials/plain.json"]}},
      {"type": "MeshCollider"}, {"type": "PaintableTexture"}]},
    {"name": "Sheet", "components": [{"type": "PaintMask", "enabled": false}]},
    {"name": "Nozzle", "components": [{"type": "PaintStream", "enabled": false}]}
  ]})");
  TypeRegistry registry;
  RegisterRenderTypes(registry);
  RegisterPhysicsTypes(registry);
  RegisterPaintTypes(registry);
  Content content(files.folder());
  const ValidationReport report = content.Validate(registry);
  // ElementsAre fixes both the number and the order of the messages, which is the order of the
  // objects in the scene. An extra error from Good would therefore fail the test, as would a
  // second message for one of the faulty objects.
  EXPECT_THAT(
      Messages(report.errors),
      ElementsAre(
          "content/scenes/main.json: NoCollider: PaintableTexture: needs a mesh renderer and a "
          "mesh collider on the same object",
          "content/scenes/main.json: NoUvs: PaintableTexture: mesh 'meshes/bare.json' has no "
          "texture coordinates to paint by",
          "content/scenes/main.json: NoTexture: PaintableTexture: the renderer's first material "
          "has no texture to paint",
          "content/scenes/main.json: Sheet: PaintMask.opening: a mask needs an opening picture "
          "(alpha above 0.5 is open)",
          "content/scenes/main.json: Nozzle: PaintStream.radius: a stream needs a brush radius "
          "above 0 (world units)"));
}

}  // namespace
}  // namespace suntan
