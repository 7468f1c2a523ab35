/*
 * Checks what content validation reports for a skinned mesh whose cream is to be measured. Each
 * case writes a tiny game into a temporary folder, with a body template that has or lacks what
 * UVHandler needs, and searches the errors as one text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/type_registration.h"
#include "platform/content/content.h"
#include "platform/content/temp_content.h"

namespace suntan::game::testing {
namespace {

// A body template as the character templates write it, with the mesh given.
std::string Body(const std::string& mesh, const std::string& extra = "") {
  // The extra text goes between two components, so a non-empty one must end with a comma; an empty
  // one still leaves valid JSON.
  return R"({"name": "Character", "children": [{"name": "Body", "components": [
      {"type": "SkinnedMeshRenderer", "fields": {"mesh": ")" +
         mesh + R"(", "materials": ["materials/skin.json"]}},
      {"type": "MeshCollider"}, )" +
         extra + R"(
      {"type": "UVHandler", "fields": {"isSkinnedMesh": true}}]}]})";
}

std::string Validate(const suntan::testing::TempContent& temp) {
  TypeRegistry registry;
  RegisterAllTypes(registry);
  Content content(temp.folder());
  return ToString(content.Validate(registry).errors);
}

TEST(CreamContent, AMeasuredMeshNeedsTextureCoordinatesAndAPaintableTexture) {
  struct Case {
    std::string templateText;
    std::string error;  // empty: valid
  };
  // The two meshes are the same triangle and differ in uvs alone, so an error on the bare one
  // comes from the missing coordinates.
  const std::string withUvs =
      R"({"positions": [0,0,0, 1,0,0, 0,1,0], "uvs": [0,0, 1,0, 0,1], "triangles": [0,2,1]})";
  const std::string withoutUvs = R"({"positions": [0,0,0, 1,0,0, 0,1,0], "triangles": [0,2,1]})";
  const Case cases[] = {
      {Body("meshes/uvs.json", R"({"type": "PaintableTexture"},)"), ""},
      {Body("meshes/bare.json", R"({"type": "PaintableTexture"},)"),
       "templates/body.json: Character/Body: UVHandler.isSkinnedMesh: the mesh "},
      {Body("meshes/uvs.json"), "Character/Body: UVHandler: needs a PaintableTexture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templateText);
    suntan::testing::TempContent temp;
    temp.WriteGame(R"(["scenes/main.json"])");
    temp.Write("scenes/main.json", R"({"objects": []})");
    // Both meshes are written in each case, so the valid case also shows that a bare mesh no
    // template uses raises no error.
    temp.Write("meshes/uvs.json", withUvs);
    temp.Write("meshes/bare.json", withoutUvs);
    temp.Write("materials/skin.json", R"({"texture": "textures/white.png"})");
    // copy_file does not create folders, so this one must exist first.
    std::filesystem::create_directories(temp.folder() / "textures");
    std::filesystem::copy_file(std::string(SUNTAN_SOURCE_DIR) + "/content/textures/white.png",
                               temp.folder() / "textures/white.png");
    temp.Write("templates/body.json", c.templateText);
    const std::string errors = Validate(temp);
    // Searching for an empty text succeeds at position 0, so a valid case needs its own check that
    // nothing at all was reported.
    if (c.error.empty()) {
      EXPECT_EQ(errors, "");
    } else {
      EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
    }
  }
}

}  // namespace
}  // namespace suntan::game::testing
