#include "app/stencil_bake.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "flow/level_creater.h"
#include "flow/level_data.h"
#include "platform/content/content.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"
#include "platform/paint/opening_spray.h"
#include "platform/paint/paint_mask.h"
#include "platform/paint/paintable_texture.h"
#include "platform/render/mesh_renderer.h"
#include "stencils/interaction_controller.h"
#include "stencils/stencil_controller.h"
#include "suncream/uv_handler.h"

namespace suntan {

using json = nlohmann::json;

namespace {

const json* FindComponent(const json& object, const std::string& type) {
  if (!object.is_object()) return nullptr;
  if (const auto components = object.find("components");
      components != object.end() && components->is_array())
    for (const json& component : *components)
      if (component.is_object() && component.value("type", "") == type) return &component;
  if (const auto children = object.find("children");
      children != object.end() && children->is_array())
    for (const json& child : *children)
      if (const json* found = FindComponent(child, type)) return found;
  return nullptr;
}

}  // namespace

const json* FindComponentInScene(const json& scene, const std::string& type) {
  if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array())
    return nullptr;
  for (const json& object : scene["objects"])
    if (const json* found = FindComponent(object, type)) return found;
  return nullptr;
}

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

using game::InteractionController;
using game::Level;
using game::LevelCreater;
using game::Stencil;
using game::StencilController;

// The scene and template fields the bakes read, by their registered names, so
// that renaming one stops the build here rather than feeding the bake nothing.
const std::string kCountsField = std::string(SUNTAN_FIELD_NAME(StencilController, currentStencil)) +
                                 "." + SUNTAN_FIELD_NAME(Stencil, characterUVCounts);
// A hard brush: the opening decides the edge, not the brush.
const Brush kBakeBrush{0.02f, Color::White(), 0.0f};

struct Placements {
  std::vector<std::string> characterTemplates;  // by character type
  std::string characterParent;                  // object paths in the game scene
  std::string targetPoint;
  std::string targetContainer;
  std::string sceneFile;
  json scene;
};

std::optional<json> ReadJson(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  json document = json::parse(in, nullptr, false);
  if (document.is_discarded()) return std::nullopt;
  return document;
}

// An object path a component's field names; empty when it names none, which
// the bake then reports as a point it cannot find.
std::string FieldString(const json* component, const std::string& field) {
  if (!component || !component->contains("fields")) return "";
  const json& fields = (*component)["fields"];
  const auto value = fields.find(field);
  return value != fields.end() && value->is_string() ? value->get<std::string>() : "";
}

// The scene that sets up levels, and where it puts the character and the
// laid stencils.
std::optional<Placements> ReadPlacements(Content& content, std::vector<LoadError>& errors) {
  for (const std::string& sceneFile : content.settings().scenes) {
    const json* scene = content.ReadDocument(sceneFile);
    if (!scene) continue;
    const json* creater = FindComponentInScene(*scene, SUNTAN_TYPE_NAME(LevelCreater));
    if (!creater) continue;
    Placements placements;
    placements.sceneFile = sceneFile;
    const json fields = creater->value("fields", json::object());
    for (const json& prefab :
         fields.value(SUNTAN_FIELD_NAME(LevelCreater, characterPrefabs), json::array()))
      if (prefab.is_object() && prefab.contains("template") && prefab["template"].is_string())
        placements.characterTemplates.push_back(prefab["template"].get<std::string>());
    placements.characterParent =
        FieldString(creater, SUNTAN_FIELD_NAME(LevelCreater, characterParent));
    const json* interaction = FindComponentInScene(*scene, SUNTAN_TYPE_NAME(InteractionController));
    placements.targetPoint =
        FieldString(interaction, SUNTAN_FIELD_NAME(InteractionController, targetStencilPoint));
    placements.targetContainer =
        FieldString(interaction, SUNTAN_FIELD_NAME(InteractionController, targetStencilContainer));
    placements.scene = *scene;
    return placements;
  }
  errors.push_back(
      {content.DisplayName("game.json"), 0, 0, "", "", "scenes",
       "the bake needs a scene with a LevelCreater that names the character templates"});
  return std::nullopt;
}

// Detached objects that stand for the scene objects along `path`, with their
// authored placements, so a detached copy under the last one sits where the
// game would put it. nullptr when the path names nothing in the scene.
GameObject* PlaceAlong(Runtime& runtime, const json& scene, const std::string& path) {
  Transform* parent = nullptr;
  const json* level = &scene["objects"];
  std::stringstream parts(path);
  std::string name;
  while (std::getline(parts, name, '/')) {
    const json* found = nullptr;
    for (const json& object : *level)
      if (object.is_object() && object.value("name", "GameObject") == name) {
        found = &object;
        break;
      }
    if (!found) return nullptr;
    GameObject& standIn = runtime.CreateTemplateObject(name, parent);
    const auto vec3 = [&](const char* key, Vec3 fallback) {
      const json v = found->value(key, json());
      if (!v.is_array() || v.size() != 3) return fallback;
      return Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
    };
    standIn.transform().SetLocalPosition(vec3("position", Vec3(0)));
    standIn.transform().SetLocalEulerAngles(vec3("rotation", Vec3(0)));
    standIn.transform().SetLocalScale(vec3("scale", Vec3(1)));
    parent = &standIn.transform();
    static const json kNoChildren = json::array();
    level = found->contains("children") ? &(*found)["children"] : &kNoChildren;
  }
  return parent ? &parent->gameObject() : nullptr;
}

std::vector<std::string> StencilTemplates(const Content& content) {
  std::vector<std::string> paths;
  const fs::path root = content.folder() / std::string(Content::kTemplateFolder);
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (!it->is_regular_file() || it->path().extension() != ".json") continue;
    const std::optional<json> document = ReadJson(it->path());
    if (document && FindComponent(*document, SUNTAN_TYPE_NAME(StencilController)) &&
        FindComponent(*document, SUNTAN_TYPE_NAME(PaintMask)))
      paths.push_back(fs::relative(it->path(), content.folder()).generic_string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::vector<double> AuthoredCounts(const json& stencilTemplate) {
  std::vector<double> counts;
  const json* controller = FindComponent(stencilTemplate, SUNTAN_TYPE_NAME(StencilController));
  if (!controller) return counts;
  const json list = controller->value("fields", json::object())
                        .value(SUNTAN_FIELD_NAME(StencilController, currentStencil), json::object())
                        .value(SUNTAN_FIELD_NAME(Stencil, characterUVCounts), json::array());
  for (const json& value : list)
    if (value.is_number()) counts.push_back(value.get<double>());
  return counts;
}

// The three objects of the game scene a bake stands on, placed in `runtime`
// along their paths; none when one of them is missing.
struct BakePoints {
  GameObject* parent;     // the character's parent
  GameObject* target;     // the drop target
  GameObject* container;  // the laid stencils' container
};

std::optional<BakePoints> PlaceBakePoints(Runtime& runtime, const Placements& placements,
                                          const std::string& sceneName,
                                          std::vector<LoadError>& errors) {
  const BakePoints points{PlaceAlong(runtime, placements.scene, placements.characterParent),
                          PlaceAlong(runtime, placements.scene, placements.targetPoint),
                          PlaceAlong(runtime, placements.scene, placements.targetContainer)};
  if (points.parent && points.target && points.container) return points;
  errors.push_back({sceneName, 0, 0, "", "", "",
                    "the bake cannot find the character's parent '" + placements.characterParent +
                        "', the drop target '" + placements.targetPoint + "' or its container '" +
                        placements.targetContainer + "' among the scene's plain objects"});
  return std::nullopt;
}

// The bodies of every character type copied under the character's parent,
// ready for painting; empty (with the reason in `errors`) when one has none.
std::vector<PaintableTexture*> CopyBodies(Content& content, Runtime& runtime,
                                          const Placements& placements, GameObject& parent,
                                          std::vector<LoadError>& errors) {
  std::vector<PaintableTexture*> bodies;
  for (const std::string& path : placements.characterTemplates) {
    GameObject* original = content.LoadTemplate(runtime, path);
    GameObject* copy = original ? runtime.CopyTemplate(*original, &parent.transform()) : nullptr;
    PaintableTexture* body = copy ? copy->GetComponentInChildren<PaintableTexture>(true) : nullptr;
    if (body) body->PrepareForPainting();
    if (!body || !body->texture()) {
      errors.push_back({content.DisplayName(path), 0, 0, "", "PaintableTexture", "",
                        "the bake needs a character with a paintable texture"});
      return {};
    }
    bodies.push_back(body);
  }
  return bodies;
}

// What both bakes stand on: the game scene's placements, a runtime holding
// the three scene points, and a copy of every character type's body there.
struct BakeStage {
  Placements placements;
  Runtime runtime;
  BakePoints points{};
  std::vector<PaintableTexture*> bodies;
};

// False, with what is wrong in `errors`, when the stage cannot be set up.
bool SetUpBakeStage(BakeStage& stage, Content& content, TypeRegistry& registry,
                    std::vector<LoadError>& errors) {
  std::optional<Placements> placements = ReadPlacements(content, errors);
  if (!placements) return false;
  stage.placements = std::move(*placements);
  stage.runtime.set_registry(&registry);
  const std::optional<BakePoints> points = PlaceBakePoints(
      stage.runtime, stage.placements, content.DisplayName(stage.placements.sceneFile), errors);
  if (!points) return false;
  stage.points = *points;
  stage.bodies = CopyBodies(content, stage.runtime, stage.placements, *points->parent, errors);
  return !stage.bodies.empty();
}

// A copy of the stencil template laid at the drop target as the game lays it;
// nullptr when the template cannot be copied (the loader reports why).
GameObject* LayStencil(Content& content, Runtime& runtime, const std::string& path,
                       GameObject& target, GameObject& container) {
  GameObject* original = content.LoadTemplate(runtime, path);
  GameObject* copy = original ? runtime.CopyTemplate(*original, &container.transform()) : nullptr;
  if (!copy) return nullptr;
  InteractionController::RestOnTarget(copy->transform(), target.transform());
  return copy;
}

}  // namespace

std::vector<BakedStencil> BakeStencils(Content& content, TypeRegistry& registry,
                                       std::vector<LoadError>& errors) {
  const std::vector<std::string> stencils = StencilTemplates(content);
  if (stencils.empty()) return {};
  BakeStage stage;
  if (!SetUpBakeStage(stage, content, registry, errors)) return {};
  Runtime& runtime = stage.runtime;
  GameObject* const target = stage.points.target;
  GameObject* const container = stage.points.container;
  const std::vector<PaintableTexture*>& bodies = stage.bodies;

  std::vector<BakedStencil> baked;
  for (const std::string& path : stencils) {
    GameObject* copy = LayStencil(content, runtime, path, *target, *container);
    if (!copy) continue;  // reported by the loader
    GameObject& laid = *copy;
    const PaintMask* mask = laid.GetComponentInChildren<PaintMask>(true);
    BakedStencil result{path, laid.name(), {}, {}};
    if (std::optional<json> document = ReadJson(content.folder() / path))
      result.authored = AuthoredCounts(*document);
    for (PaintableTexture* body : bodies) {
      body->Clear();
      SprayWholeOpening(*body, *mask, kBakeBrush);
      result.counts.push_back(CountPaintedVertices(*body));
    }
    baked.push_back(std::move(result));
  }
  return baked;
}

void WriteBakedCounts(Content& content, const std::vector<BakedStencil>& baked,
                      std::vector<LoadError>& errors) {
  const std::string countsKey = SUNTAN_FIELD_NAME(Stencil, characterUVCounts);
  const std::regex kCounts("\"" + countsKey + R"("\s*:\s*\[[^\]]*\])");
  for (const BakedStencil& stencil : baked) {
    const fs::path file = content.folder() / stencil.templatePath;
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string list;
    for (const int count : stencil.counts)
      list += (list.empty() ? "" : ", ") + std::to_string(count);
    const std::string before = text.str();
    if (!std::regex_search(before, kCounts)) {
      errors.push_back({content.DisplayName(stencil.templatePath), 0, 0, stencil.objectName,
                        SUNTAN_TYPE_NAME(StencilController), kCountsField,
                        "missing: the bake writes the counts into an existing list"});
      continue;
    }
    const std::string after =
        std::regex_replace(before, kCounts, "\"" + countsKey + "\": [" + list + "]",
                           std::regex_constants::format_first_only);
    if (after == before) continue;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << after;
    if (!out)
      errors.push_back({content.DisplayName(stencil.templatePath), 0, 0, stencil.objectName,
                        SUNTAN_TYPE_NAME(StencilController), kCountsField,
                        "cannot write the file"});
  }
}

std::vector<LoadError> StaleCounts(const Content& content, const std::vector<BakedStencil>& baked) {
  std::vector<LoadError> errors;
  for (const BakedStencil& stencil : baked) {
    const std::string file = content.DisplayName(stencil.templatePath);
    if (stencil.authored.size() != stencil.counts.size()) {
      errors.push_back({file, 0, 0, stencil.objectName, SUNTAN_TYPE_NAME(StencilController),
                        kCountsField,
                        "holds " + std::to_string(stencil.authored.size()) + " counts for " +
                            std::to_string(stencil.counts.size()) +
                            " character types (run suntan --bake-stencils)"});
      continue;
    }
    for (size_t i = 0; i < stencil.counts.size(); ++i) {
      if (stencil.authored[i] == stencil.counts[i]) continue;
      std::ostringstream message;
      message << "stale count " << stencil.authored[i] << ": the opening exposes "
              << stencil.counts[i] << " vertices of character type " << i
              << " (run suntan --bake-stencils)";
      errors.push_back({file, 0, 0, stencil.objectName, SUNTAN_TYPE_NAME(StencilController),
                        std::string(kCountsField) + "[" + std::to_string(i) + "]", message.str()});
    }
  }
  return errors;
}

namespace {

// The reference pictures are square, seen straight down the laid sheet's
// axis, a little wider than the laid sheet.
constexpr int kReferenceSize = 96;
constexpr float kReferenceHalfWidth = 0.15f;
const Color kDefaultTan{0.72f, 0.455f, 0.29f, 1.0f};

int CharacterTypeOf(const json& value) {
  if (value.is_number_integer()) return value.get<int>();
  if (value.is_string()) {
    const auto names = game::EnumNames(game::CharacterType{});
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == value.get<std::string>()) return static_cast<int>(i);
  }
  return -1;
}

// The tan a level leaves when the reveal has run: the texels the cream
// reached keep the skin's own colour, every other texel takes the tan, as the
// reveal repaints them.
std::shared_ptr<Texture> Revealed(const PaintableTexture& body, const Color& tan) {
  const Texture& unpainted = body.unpainted();
  const Texture& painted = *body.texture();
  auto revealed = std::make_shared<Texture>(unpainted.width(), unpainted.height(), tan);
  const size_t size = std::min(unpainted.byte_size(), painted.byte_size());
  for (size_t i = 0; i + 3 < size; i += 4) {
    if (std::equal(painted.data() + i, painted.data() + i + 4, unpainted.data() + i)) continue;
    const int texel = static_cast<int>(i / 4);
    const int x = texel % unpainted.width();
    const int y = texel / unpainted.width();
    revealed->SetPixel(x, y, unpainted.GetPixel(x, y));
  }
  revealed->set_name(unpainted.name() + " (revealed)");
  return revealed;
}

DrawList ReferenceView(const PaintableTexture& body, std::shared_ptr<Texture> skin,
                       const Transform& target) {
  DrawList list;
  list.camera.orthographic = true;
  list.camera.orthographicSize = kReferenceHalfWidth;
  list.camera.rotation = target.rotation();  // looks down the sheet, the head at the top
  list.camera.position = target.position() - list.camera.forward() * 1.0f;
  list.camera.nearClip = 0.05f;
  list.camera.farClip = 3.0f;
  list.camera.clearColor = Color(0.93f, 0.8f, 0.62f, 1.0f);
  list.sun.direction = glm::normalize(Vec3(0.3f, -1.0f, 0.4f));
  list.sun.color = Color(1.0f, 0.96f, 0.88f, 1.0f);
  list.sun.intensity = 1.0f;
  list.ambient = Color(0.5f, 0.5f, 0.52f, 1.0f);
  const auto* renderer = body.gameObject().GetComponent<MeshRenderer>();
  if (!renderer || !renderer->mesh || renderer->materials.empty()) return list;
  MeshDraw draw;
  draw.mesh = renderer->mesh.get();
  draw.instanceKey = renderer->instanceKey();
  draw.world = body.transform().localToWorldMatrix();
  draw.material = *renderer->materials[0];
  draw.material.mainTexture = std::move(skin);
  // Flat colours, as the HUD's pictures are drawn: the tan reads at a glance
  // (and the pictures pack small).
  draw.material.unlit = true;
  draw.castShadows = false;
  list.meshes.push_back(std::move(draw));
  return list;
}

}  // namespace

std::vector<BakedReference> BakeReferences(Content& content, TypeRegistry& registry,
                                           const PictureRenderer& render,
                                           std::vector<LoadError>& errors) {
  BakeStage stage;
  if (!SetUpBakeStage(stage, content, registry, errors)) return {};
  Runtime& runtime = stage.runtime;
  GameObject* const target = stage.points.target;
  GameObject* const container = stage.points.container;
  const std::vector<PaintableTexture*>& bodies = stage.bodies;
  const std::string sceneName = content.DisplayName(stage.placements.sceneFile);

  // What each picture shows, from the levels that name it.
  std::vector<BakedReference> wanted;
  std::map<std::string, size_t> byPath;
  const char* const kLevels = SUNTAN_FIELD_NAME(LevelCreater, levels);
  const char* const kCreater = SUNTAN_TYPE_NAME(LevelCreater);
  const char* const kStencilPref = SUNTAN_FIELD_NAME(Stencil, stencilPref);
  const char* const kRefImages = SUNTAN_FIELD_NAME(Level, refImages);
  const char* const kCharacterType = SUNTAN_FIELD_NAME(Level, characterType);
  const json* creater = FindComponentInScene(stage.placements.scene, kCreater);
  const json levels = creater->value("fields", json::object()).value(kLevels, json::array());
  for (size_t l = 0; l < levels.size(); ++l) {
    const json& level = levels[l];
    const std::string where = std::string(kCreater) + "." + kLevels + "[" + std::to_string(l) + "]";
    const int type = CharacterTypeOf(level.value(kCharacterType, json(0)));
    if (type < 0 || static_cast<size_t>(type) >= bodies.size()) {
      errors.push_back({sceneName, 0, 0, "", kCreater, where + "." + kCharacterType,
                        std::string("names no character of ") +
                            SUNTAN_FIELD_NAME(LevelCreater, characterPrefabs)});
      continue;
    }
    std::vector<std::string> correct;
    for (const json& stencil : level.value(SUNTAN_FIELD_NAME(Level, stencils), json::array()))
      if (stencil.value(SUNTAN_FIELD_NAME(Stencil, isCorrectStencil), false) &&
          stencil.contains(kStencilPref) && stencil[kStencilPref].is_object())
        correct.push_back(stencil[kStencilPref].value("template", ""));
    const json pictures = level.value(kRefImages, json::array());
    if (pictures.size() != correct.size()) {
      errors.push_back({sceneName, 0, 0, "", kCreater, where + "." + kRefImages,
                        "holds " + std::to_string(pictures.size()) + " pictures for " +
                            std::to_string(correct.size()) + " correct stencils"});
      continue;
    }
    for (size_t i = 0; i < pictures.size(); ++i) {
      if (!pictures[i].is_string()) continue;  // reported by the loader
      BakedReference reference{pictures[i].get<std::string>(), correct[i], type};
      const auto [found, added] = byPath.emplace(reference.picturePath, wanted.size());
      if (added) {
        wanted.push_back(reference);
      } else if (wanted[found->second].stencilTemplate != reference.stencilTemplate ||
                 wanted[found->second].characterType != reference.characterType) {
        errors.push_back({sceneName, 0, 0, "", kCreater,
                          where + "." + kRefImages + "[" + std::to_string(i) + "]",
                          "'" + reference.picturePath +
                              "' shows another stencil or character "
                              "in an earlier level"});
      }
    }
  }
  if (!errors.empty()) return {};

  std::vector<BakedReference> written;
  for (const BakedReference& reference : wanted) {
    GameObject* laid = LayStencil(content, runtime, reference.stencilTemplate, *target, *container);
    const PaintMask* mask = laid ? laid->GetComponentInChildren<PaintMask>(true) : nullptr;
    if (!mask) {
      errors.push_back({content.DisplayName(reference.stencilTemplate), 0, 0, "", "PaintMask", "",
                        "a reference picture needs a stencil with a paint mask"});
      continue;
    }
    PaintableTexture& body = *bodies[static_cast<size_t>(reference.characterType)];
    const auto* tanner = body.gameObject().GetComponent<game::UVHandler>();
    body.Clear();
    SprayWholeOpening(body, *mask, kBakeBrush);
    const std::shared_ptr<Texture> skin =
        Revealed(body, tanner ? tanner->targetColor : kDefaultTan);
    const fs::path file = content.folder() / reference.picturePath;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::string problem;
    if (!render(ReferenceView(body, skin, target->transform()), kReferenceSize, file.string(),
                problem)) {
      errors.push_back({content.DisplayName(reference.picturePath), 0, 0, "", "", "",
                        "cannot draw the reference picture: " + problem});
      continue;
    }
    written.push_back(reference);
  }
  for (PaintableTexture* body : bodies) body->Clear();
  return written;
}

}  // namespace suntan
