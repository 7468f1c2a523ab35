/*
 * Works out, from the game scene itself, what each stencil exposes on each character, and draws
 * the levels' reference pictures. Each job sets up a BakeStage, lays a copy of a stencil at the
 * drop target, clears a body and sprays it through the stencil's mask. The vertex counts go from
 * BakeStencils either to WriteBakedCounts, which edits the template files, or to StaleCounts,
 * which only compares. The pictures are written by BakeReferences and compared with the game's own
 * drawing by MatchDrawnReferences. Problems are collected in error lists, those of the content
 * after the bake's own.
 */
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
#include "suncream/reference_picture.h"
#include "suncream/uv_handler.h"

namespace suntan {

using json = nlohmann::json;

namespace {

// Searches depth first: an object's own components, then each child's whole subtree, so the first
// match in document order wins. The result points into the given JSON and is good only while that
// document lives unchanged.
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

// The key is checked before it is read, because operator[] on a const JSON object must not be
// given a key that is absent.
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

// The template field the counts are written into, by its registered names,
// so that renaming it stops the build here.
const std::string kCountsField = std::string(SUNTAN_FIELD_NAME(StencilController, currentStencil)) +
                                 "." + SUNTAN_FIELD_NAME(Stencil, characterUVCounts);
// A hard brush: the opening decides the edge, not the brush.
const Brush kBakeBrush{0.02f, Color::White(), 0.0f};

// What the bakes stand on: the game scene built as the game builds it, but
// detached in a runtime of the bake's own so that nothing of it runs, and a
// copy of every character type's body where the game puts the character.
struct BakeStage {
  // Only the address is kept, so the registry has to outlive the stage.
  explicit BakeStage(TypeRegistry& registry) { runtime.set_registry(&registry); }

  // The pointers below lead to objects built in this runtime, so none of them may be kept once the
  // stage is gone.
  Runtime runtime;
  std::string sceneName;  // as errors name it
  // Null until FindGameScene has found the scene; CopyBodies relies on it.
  const LevelCreater* creater = nullptr;
  const Transform* target = nullptr;      // the drop target
  Transform* container = nullptr;         // the laid stencils' container
  // The position in the list is the character type, so the list may have no gaps.
  std::vector<PaintableTexture*> bodies;  // by character type
};

// The errors the content found while the bake loaded from it, handed on with
// the bake's own.
void MoveContentErrors(Content& content, std::vector<LoadError>& errors) {
  std::vector<LoadError> found = content.TakeErrors();
  errors.insert(errors.end(), std::make_move_iterator(found.begin()),
                std::make_move_iterator(found.end()));
}

std::string FieldPath(const char* type, const char* field) {
  return std::string(type) + "." + field;
}

// The roots are searched in order and the first hit is returned; null means that no root holds a
// T.
template <class T>
T* FindIn(const std::vector<GameObject*>& roots) {
  for (const GameObject* root : roots)
    if (T* found = root->GetComponentInChildren<T>(true)) return found;
  return nullptr;
}

// Builds the scenes in order up to the one whose LevelCreater sets up levels.
bool FindGameScene(BakeStage& stage, Content& content, std::vector<LoadError>& errors) {
  for (int index = 0; index < content.sceneCount(); ++index) {
    const std::vector<GameObject*> roots = content.BuildDetachedScene(stage.runtime, index);
    // An error standing in the content ends the search without an entry in `errors`; it stays with
    // the content until MoveContentErrors hands it on.
    if (!content.errors().empty()) return false;
    stage.creater = FindIn<LevelCreater>(roots);
    // A scene without a LevelCreater is passed over, so a menu scene may come before the game
    // scene.
    if (!stage.creater) continue;
    stage.sceneName = content.DisplayName(content.settings().scenes[static_cast<size_t>(index)]);
    const InteractionController* interaction = FindIn<InteractionController>(roots);
    stage.target = interaction ? interaction->targetStencilPoint.get() : nullptr;
    stage.container = interaction ? interaction->targetStencilContainer.get() : nullptr;
    // The first scene with a LevelCreater decides: if one of the three references is unset, the
    // search ends with an error and later scenes are not tried.
    if (stage.target && stage.container && stage.creater->characterParent) return true;
    errors.push_back(
        {stage.sceneName, 0, 0, "", "", "",
         "the bake needs " + FieldPath(SUNTAN_FIELD_OF(LevelCreater, characterParent)) + ", " +
             FieldPath(SUNTAN_FIELD_OF(InteractionController, targetStencilPoint)) + " and " +
             FieldPath(SUNTAN_FIELD_OF(InteractionController, targetStencilContainer))});
    return false;
  }
  // Reached only when every listed scene was built and none held a LevelCreater.
  errors.push_back(
      {content.DisplayName("game.json"), 0, 0, "", "", "scenes",
       "the bake needs a scene with a LevelCreater that names the character templates"});
  return false;
}

// The bodies of every character type copied where the game puts the
// character, ready for painting; empty (with the reason in `errors`) when one
// has none.
std::vector<PaintableTexture*> CopyBodies(BakeStage& stage, std::vector<LoadError>& errors) {
  std::vector<PaintableTexture*> bodies;
  const std::vector<Ref<GameObject>>& prefabs = stage.creater->characterPrefabs;
  for (size_t type = 0; type < prefabs.size(); ++type) {
    const GameObject* prefab = prefabs[type].get();
    // The copy hangs under the same parent the game uses, so that it meets the laid stencil in the
    // same place and the counts hold for the game.
    GameObject* copy =
        prefab ? stage.runtime.CopyTemplate(*prefab, stage.creater->characterParent.get())
               : nullptr;
    PaintableTexture* body = copy ? copy->GetComponentInChildren<PaintableTexture>(true) : nullptr;
    if (body) body->PrepareForPainting();
    // The texture is asked for after PrepareForPainting, since what matters is whether the body
    // has one once it is prepared.
    if (!body || !body->texture()) {
      errors.push_back({stage.sceneName, 0, 0, "", SUNTAN_TYPE_NAME(LevelCreater),
                        std::string(SUNTAN_FIELD_NAME(LevelCreater, characterPrefabs)) + "[" +
                            std::to_string(type) + "]",
                        "the bake needs a character with a paintable texture"});
      // One bad type gives up the whole list: leaving out type 1 of three would move type 2 to
      // index 1, and its counts would be filed under the wrong character.
      return {};
    }
    bodies.push_back(body);
  }
  return bodies;
}

// False, with what is wrong in `errors`, when the stage cannot be set up.
bool SetUpBakeStage(BakeStage& stage, Content& content, std::vector<LoadError>& errors) {
  // The scene has to be found first, because CopyBodies reads the prefabs and the parent from its
  // LevelCreater.
  if (!FindGameScene(stage, content, errors)) return false;
  stage.bodies = CopyBodies(stage, errors);
  return !stage.bodies.empty();
}

// Every template file that makes a stencil (a StencilController and a paint
// mask), by its path, loaded in the stage's runtime, so that the levels'
// stencil references point at these same roots.
std::map<std::string, const GameObject*> StencilTemplates(Content& content, Runtime& runtime) {
  std::map<std::string, const GameObject*> stencils;
  const fs::path root = content.folder() / std::string(Content::kTemplateFolder);
  std::vector<std::string> paths;
  // With an error code, a folder that cannot be opened ends the loop at once and leaves the map
  // empty, instead of throwing.
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".json")
      paths.push_back(fs::relative(it->path(), content.folder()).generic_string());
  // Directory order is not specified; sorting makes the templates load, and their errors appear,
  // in the same order on every machine.
  std::sort(paths.begin(), paths.end());
  for (const std::string& path : paths) {
    const GameObject* loaded = content.LoadTemplate(runtime, path);
    // Both parts are required here, so the bakes can dereference the lookups of StencilController
    // and PaintMask without a check of their own.
    if (loaded && loaded->GetComponentInChildren<StencilController>(true) &&
        loaded->GetComponentInChildren<PaintMask>(true))
      stencils.emplace(path, loaded);
  }
  return stencils;
}

// A copy of a stencil template laid at the drop target as the game lays it.
GameObject& LayStencil(BakeStage& stage, const GameObject& stencil) {
  // Each call adds another copy to the container and takes none away; a caller that wants earlier
  // sheets out of play has to switch them off itself.
  GameObject& copy = *stage.runtime.CopyTemplate(stencil, stage.container);
  // The resting position comes from the game's own function, so a change to how stencils are laid
  // reaches the bakes too.
  InteractionController::RestOnTarget(copy.transform(), *stage.target);
  return copy;
}

std::vector<BakedStencil> BakeStencilsFrom(Content& content, TypeRegistry& registry,
                                           std::vector<LoadError>& errors) {
  BakeStage stage(registry);
  const std::map<std::string, const GameObject*> stencils =
      StencilTemplates(content, stage.runtime);
  // With no stencil there is nothing to count, so the scene is not even built.
  if (stencils.empty() || !SetUpBakeStage(stage, content, errors)) return {};
  std::vector<BakedStencil> baked;
  // The map is ordered by path, and so is the result.
  for (const auto& [path, stencil] : stencils) {
    GameObject& laid = LayStencil(stage, *stencil);
    const PaintMask& mask = *laid.GetComponentInChildren<PaintMask>(true);
    BakedStencil result{path, laid.name(), {}, {}};
    // The old counts are read from the template, not from the laid copy, for StaleCounts to hold
    // against the new ones.
    const std::vector<float>& authored =
        stencil->GetComponentInChildren<StencilController>(true)->currentStencil.characterUVCounts;
    result.authored.assign(authored.begin(), authored.end());
    for (PaintableTexture* body : stage.bodies) {
      // Without the clearing, the paint of the stencil before would still be on the body and be
      // counted again.
      body->Clear();
      SprayWholeOpening(*body, mask, kBakeBrush);
      // The bodies are walked in the order of their types, so counts[i] belongs to character type
      // i.
      result.counts.push_back(CountPaintedVertices(*body));
    }
    baked.push_back(std::move(result));
  }
  return baked;
}

}  // namespace

std::vector<BakedStencil> BakeStencils(Content& content, TypeRegistry& registry,
                                       std::vector<LoadError>& errors) {
  // The work sits in a function of its own so that each of its early returns still passes the line
  // below, which hands on the content's errors.
  std::vector<BakedStencil> baked = BakeStencilsFrom(content, registry, errors);
  MoveContentErrors(content, errors);
  return baked;
}

void WriteBakedCounts(Content& content, const std::vector<BakedStencil>& baked,
                      std::vector<LoadError>& errors) {
  const std::string countsKey = SUNTAN_FIELD_NAME(Stencil, characterUVCounts);
  // Matches the quoted key, a colon and everything up to the first closing bracket, line breaks
  // included. That suits a flat list of numbers; a list within the list would be cut short.
  const std::regex kCounts("\"" + countsKey + R"("\s*:\s*\[[^\]]*\])");
  for (const BakedStencil& stencil : baked) {
    const fs::path file = content.folder() / stencil.templatePath;
    // Binary mode here and at the writing keeps the file's line endings as they are; only the
    // matched list is replaced, so the author's layout stays too.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string list;
    // Counts of 120 and 85 become "120, 85": the separator goes in only once the list holds
    // something.
    for (const int count : stencil.counts)
      list += (list.empty() ? "" : ", ") + std::to_string(count);
    const std::string before = text.str();
    // A file that cannot be read gives an empty text and so ends here as well. The other stencils
    // are still written.
    if (!std::regex_search(before, kCounts)) {
      errors.push_back({content.DisplayName(stencil.templatePath), 0, 0, stencil.objectName,
                        SUNTAN_TYPE_NAME(StencilController), kCountsField,
                        "missing: the bake writes the counts into an existing list"});
      continue;
    }
    // Only the first list is replaced, the same one the search above found.
    const std::string after =
        std::regex_replace(before, kCounts, "\"" + countsKey + "\": [" + list + "]",
                           std::regex_constants::format_first_only);
    // A file whose text already fits is not touched, so a second bake with the same counts
    // rewrites nothing.
    if (after == before) continue;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << after;
    if (!out)
      errors.push_back({content.DisplayName(stencil.templatePath), 0, 0, stencil.objectName,
                        SUNTAN_TYPE_NAME(StencilController), kCountsField,
                        "cannot write the file"});
  }
}

// Writes nothing: it compares the counts that BakeStencils read from the templates with those it
// has just measured. An empty result means that all of them agree.
std::vector<LoadError> StaleCounts(const Content& content, const std::vector<BakedStencil>& baked) {
  std::vector<LoadError> errors;
  for (const BakedStencil& stencil : baked) {
    const std::string file = content.DisplayName(stencil.templatePath);
    // With lists of different length the positions can't be paired, so the file gets one error in
    // place of one for each count: two authored counts against three bodies read "holds 2 counts
    // for 3 character types".
    if (stencil.authored.size() != stencil.counts.size()) {
      errors.push_back({file, 0, 0, stencil.objectName, SUNTAN_TYPE_NAME(StencilController),
                        kCountsField,
                        "holds " + std::to_string(stencil.authored.size()) + " counts for " +
                            std::to_string(stencil.counts.size()) +
                            " character types (run suntan --bake-stencils)"});
      continue;
    }
    for (size_t i = 0; i < stencil.counts.size(); ++i) {
      // There is no tolerance: 118 authored against 120 measured is stale, and the error names the
      // position in the list.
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
// Half of the visible extent: 0.3 units across 96 pixels make 320 pixels to a unit.
constexpr float kReferenceHalfWidth = 0.15f;
// The tan a level leaves when the reveal has run, by the reveal's own rule:
// the texels the cream reached keep the skin's colour where the measurement
// reads it, every other texel takes the tan.
std::shared_ptr<Texture> Revealed(const PaintableTexture& body, const Mesh& mesh,
                                  const Color& tan) {
  // Reads the paint that is on the body now, so it has to run after the spraying and before the
  // next Clear. The tan goes into a new texture; the body's own stays as it is.
  const Texture& unpainted = body.unpainted();
  const Color skin = game::SkinColor(unpainted, mesh);
  auto creamed = std::make_unique<game::WhiteGrid>();
  game::RecordCreamedTexels(*body.texture(), *creamed);
  // Starts as plain skin all over, in the size of the unpainted texture, for RevealTan to work on.
  auto revealed = std::make_shared<Texture>(unpainted.width(), unpainted.height(), skin);
  game::RevealTan(*revealed, *creamed, skin, tan);
  revealed->set_name(unpainted.name() + " (revealed)");
  return revealed;
}

DrawList ReferenceView(const PaintableTexture& body, std::shared_ptr<Texture> skin,
                       const Transform& target) {
  DrawList list;
  list.camera.orthographic = true;
  list.camera.orthographicSize = kReferenceHalfWidth;
  // The rotation is set before the position, because the next line takes the viewing direction
  // from it.
  list.camera.rotation = target.rotation();  // looks down the sheet, the head at the top
  // The camera stands one unit back from the target. With the clip planes below, it sees from 0.95
  // units before the target to 2 units behind it.
  list.camera.position = target.position() - list.camera.forward() * 1.0f;
  list.camera.nearClip = 0.05f;
  list.camera.farClip = 3.0f;
  list.camera.clearColor = Color(0.93f, 0.8f, 0.62f, 1.0f);
  list.sun.direction = glm::normalize(Vec3(0.3f, -1.0f, 0.4f));
  list.sun.color = Color(1.0f, 0.96f, 0.88f, 1.0f);
  list.sun.intensity = 1.0f;
  list.ambient = Color(0.5f, 0.5f, 0.52f, 1.0f);
  const auto* renderer = body.gameObject().GetComponent<MeshRenderer>();
  // A body without a renderer, mesh or material gives a view with no mesh in it, leaving only the
  // clear colour.
  if (!renderer || !renderer->mesh || renderer->materials.empty()) return list;
  MeshDraw draw;
  // A bare pointer: the view has to be drawn while the body's renderer still holds the mesh.
  draw.mesh = renderer->mesh.get();
  draw.instanceKey = renderer->instanceKey();
  draw.world = body.transform().localToWorldMatrix();
  // The material is copied, so the texture and the unlit flag set below don't reach the body's own
  // material.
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

namespace {

// What each picture shows, from the levels that name it, in the order first
// named; the levels' mistakes go to `errors`.
std::vector<BakedReference> WantedPictures(const BakeStage& stage, Content& content,
                                           const std::map<const GameObject*, std::string>& stencils,
                                           std::vector<LoadError>& errors) {
  std::vector<BakedReference> wanted;
  // Leads from a picture's path to its index in `wanted`, to notice a picture that several levels
  // name.
  std::map<std::string, size_t> byPath;
  const char* const kLevels = SUNTAN_FIELD_NAME(LevelCreater, levels);
  const char* const kCreater = SUNTAN_TYPE_NAME(LevelCreater);
  const char* const kRefImages = SUNTAN_FIELD_NAME(Level, refImages);
  const std::vector<Level>& levels = stage.creater->levels;
  for (size_t l = 0; l < levels.size(); ++l) {
    const Level& level = levels[l];
    const std::string where = std::string(kCreater) + "." + kLevels + "[" + std::to_string(l) + "]";
    const int type = static_cast<int>(level.characterType);
    // The sign is tested before the cast, as -1 would turn into a huge index. A level that fails
    // here is skipped, and the rest are still checked, so one run reports the mistakes of them
    // all.
    if (type < 0 || static_cast<size_t>(type) >= stage.bodies.size()) {
      errors.push_back({stage.sceneName, 0, 0, "", kCreater,
                        where + "." + SUNTAN_FIELD_NAME(Level, characterType),
                        std::string("names no character of ") +
                            SUNTAN_FIELD_NAME(LevelCreater, characterPrefabs)});
      continue;
    }
    // The templates of the correct stencils, in the level's order. Picture i belongs to the i-th
    // correct stencil, not to the i-th stencil: with wrong, right, right, the pictures 0 and 1 go
    // with the stencils 1 and 2.
    std::vector<std::string> correct;
    for (size_t i = 0; i < level.stencils.size(); ++i) {
      if (!level.stencils[i].isCorrectStencil) continue;
      // Looked up by address, which works only because the scene and the templates were loaded in
      // the same runtime.
      const auto found = stencils.find(level.stencils[i].stencilPref.get());
      if (found == stencils.end()) {
        errors.push_back({stage.sceneName, 0, 0, "", kCreater,
                          where + "." + SUNTAN_FIELD_NAME(Level, stencils) + "[" +
                              std::to_string(i) + "]." + SUNTAN_FIELD_NAME(Stencil, stencilPref),
                          "names no stencil template with a paint mask"});
        continue;
      }
      correct.push_back(found->second);
    }
    const std::vector<std::shared_ptr<Sprite>>& pictures = level.refImages;
    // The pairing goes by position, so with unequal numbers no picture of the level can be matched
    // to a stencil.
    if (pictures.size() != correct.size()) {
      errors.push_back({stage.sceneName, 0, 0, "", kCreater, where + "." + kRefImages,
                        "holds " + std::to_string(pictures.size()) + " pictures for " +
                            std::to_string(correct.size()) + " correct stencils"});
      continue;
    }
    for (size_t i = 0; i < pictures.size(); ++i) {
      const std::string field = where + "." + kRefImages + "[" + std::to_string(i) + "]";
      // A slot without a sprite and a sprite without a known path both come out as an empty path,
      // and get the same error.
      const std::string path = pictures[i] ? content.assets().PathOf(pictures[i].get()) : "";
      if (path.empty()) {
        errors.push_back({stage.sceneName, 0, 0, "", kCreater, field,
                          "names no picture file for the bake to draw"});
        continue;
      }
      BakedReference reference{path, correct[i], type};
      // wanted.size() is the index the reference gets if it is new; if the path is known, emplace
      // changes nothing and `found` leads to the earlier entry.
      const auto [found, added] = byPath.emplace(reference.picturePath, wanted.size());
      if (added) {
        // Levels may share a picture if stencil and character agree; it is then drawn once. If
        // they differ, one file would have to show two things, which is an error.
        wanted.push_back(reference);
      } else if (wanted[found->second].stencilTemplate != reference.stencilTemplate ||
                 wanted[found->second].characterType != reference.characterType) {
        errors.push_back({stage.sceneName, 0, 0, "", kCreater, field,
                          "'" + reference.picturePath +
                              "' shows another stencil or character "
                              "in an earlier level"});
      }
    }
  }
  // Only the pictures this bake draws may be missing.
  for (const std::string& missing : content.assets().waiting_late_paths())
    if (!byPath.count(missing))
      errors.push_back({stage.sceneName, 0, 0, "", "", "",
                        "missing sprite '" + missing +
                            "': the reference bake draws only the levels' reference pictures"});
  return wanted;
}

// While the bake runs, a missing sprite stands in for a reference picture yet
// to be drawn, so that the game scene builds whole.
struct MissingPicturesStandIn {
  // Holds the store by reference and works for as long as it is in scope, so the store has to
  // outlive it.
  explicit MissingPicturesStandIn(AssetStore& store) : store(store) {
    store.ExpectLate(typeid(Sprite), [] {
      return std::make_shared<Sprite>(
          Sprite::Whole(std::make_shared<Texture>(1, 1, Color::White())));
    });
  }
  ~MissingPicturesStandIn() { store.ExpectLate(typeid(Sprite), nullptr); }
  MissingPicturesStandIn(const MissingPicturesStandIn&) = delete;
  MissingPicturesStandIn& operator=(const MissingPicturesStandIn&) = delete;
  AssetStore& store;
};

std::vector<BakedReference> BakeReferencesFrom(Content& content, TypeRegistry& registry,
                                               const PictureRenderer& render,
                                               std::vector<LoadError>& errors) {
  BakeStage stage(registry);
  if (!SetUpBakeStage(stage, content, errors)) return {};
  // The templates by address, the other way round from `stencils`, because a level refers to the
  // object and not to its path.
  std::map<const GameObject*, std::string> stencilPaths;
  std::map<std::string, const GameObject*> stencils = StencilTemplates(content, stage.runtime);
  for (const auto& [path, stencil] : stencils) stencilPaths.emplace(stencil, path);
  std::vector<BakedReference> wanted = WantedPictures(stage, content, stencilPaths, errors);
  // Any mistake ends the bake before the first file is written. Errors already in the list when
  // the caller passed it in count as well.
  if (!errors.empty() || !content.errors().empty()) return {};

  std::vector<BakedReference> written;
  for (const BakedReference& reference : wanted) {
    // at() finds its key: the path was taken from `stencilPaths`, which was built from this same
    // map.
    GameObject& laid = LayStencil(stage, *stencils.at(reference.stencilTemplate));
    const PaintMask& mask = *laid.GetComponentInChildren<PaintMask>(true);
    PaintableTexture& body = *stage.bodies[static_cast<size_t>(reference.characterType)];
    const auto* tanner = body.gameObject().GetComponent<game::UVHandler>();
    const Mesh* mesh = tanner ? tanner->PaintedMesh() : nullptr;
    // The colours of the reveal are read by way of the mesh and its texture coordinates, so both
    // must be there before Revealed is called.
    if (!mesh || mesh->uvs.empty()) {
      errors.push_back({stage.sceneName, 0, 0, body.gameObject().path(),
                        SUNTAN_TYPE_NAME(game::UVHandler), "",
                        "the bake needs the body's UVHandler on a mesh with texture coordinates "
                        "for the colours of the reveal"});
      return {};
    }
    // The order matters: clear what the picture before left, spray through this stencil, then work
    // out the tan from that paint.
    body.Clear();
    SprayWholeOpening(body, mask, kBakeBrush);
    const std::shared_ptr<Texture> skin = Revealed(body, *mesh, tanner->targetColor);
    const fs::path file = content.folder() / reference.picturePath;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::string problem;
    if (!render(ReferenceView(body, skin, *stage.target), kReferenceSize, file.string(), problem)) {
      errors.push_back({content.DisplayName(reference.picturePath), 0, 0, "", "", "",
                        "cannot draw the reference picture: " + problem});
      // A picture that can't be drawn is left out of the result, and the others are still tried.
      continue;
    }
    written.push_back(reference);
  }
  for (PaintableTexture* body : stage.bodies) body->Clear();
  return written;
}

}  // namespace

std::vector<BakedReference> BakeReferences(Content& content, TypeRegistry& registry,
                                           const PictureRenderer& render,
                                           std::vector<LoadError>& errors) {
  std::vector<BakedReference> written;
  {
    const MissingPicturesStandIn standIn(content.assets());
    written = BakeReferencesFrom(content, registry, render, errors);
  }
  MoveContentErrors(content, errors);
  return written;
}

std::vector<ReferenceMatch> MatchDrawnReferences(Content& content, TypeRegistry& registry,
                                                 std::vector<LoadError>& errors) {
  std::vector<ReferenceMatch> matches;
  {
    BakeStage stage(registry);
    if (!SetUpBakeStage(stage, content, errors)) return {};
    std::map<const GameObject*, std::string> stencilPaths;
    std::map<std::string, const GameObject*> stencils = StencilTemplates(content, stage.runtime);
    for (const auto& [path, stencil] : stencils) stencilPaths.emplace(stencil, path);
    // Mistakes in the levels don't stop the comparison; the pictures that could be assigned are
    // still compared.
    const std::vector<BakedReference> wanted = WantedPictures(stage, content, stencilPaths, errors);
    for (const BakedReference& reference : wanted) {
      GameObject& laid = LayStencil(stage, *stencils.at(reference.stencilTemplate));
      const PaintMask& mask = *laid.GetComponentInChildren<PaintMask>(true);
      PaintableTexture& body = *stage.bodies[static_cast<size_t>(reference.characterType)];
      const auto* tanner = body.gameObject().GetComponent<game::UVHandler>();
      body.Clear();
      const std::shared_ptr<Texture> drawn =
          tanner ? game::DrawReferencePicture(body, mask, *stage.target, tanner->targetColor)
                 : nullptr;
      const std::shared_ptr<Sprite> baked = content.assets().Load<Sprite>(reference.picturePath);
      // Switched off before the next round lays its own sheet at the same spot, so that only one
      // is active at a time.
      laid.SetActive(false);
      // The loops below read both textures at the same x and y, so the sizes have to be equal.
      if (!drawn || !baked || !baked->texture || baked->texture->width() != drawn->width() ||
          baked->texture->height() != drawn->height()) {
        errors.push_back({content.DisplayName(reference.picturePath), 0, 0, "", "", "",
                          "the drawn picture and the baked one cannot be set side by side"});
        continue;
      }
      ReferenceMatch match{reference.picturePath, 0, 0};
      const Texture& a = *drawn;
      const Texture& b = *baked->texture;
      for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
          const Color p = a.GetPixel(x, y), q = b.GetPixel(x, y);
          // Red, green and blue are compared; alpha is not.
          for (const float d : {p.r - q.r, p.g - q.g, p.b - q.b}) {
            // In steps of an 8-bit channel: a difference of 0.02 is 5.1 and rounds to 5.
            const int levels = static_cast<int>(std::lround(std::abs(d) * 255));
            // Holds the plain sum until the loops are done; the division below makes it a mean.
            match.meanDifference += levels;
            match.largestDifference = std::max(match.largestDifference, levels);
          }
        }
      }
      // Three channels a pixel: at 96 by 96 that is 27648 samples, so a sum of 13824 gives a mean
      // of 0.5.
      match.meanDifference /= 3.0 * a.width() * a.height();
      matches.push_back(match);
    }
  }
  MoveContentErrors(content, errors);
  return matches;
}

}  // namespace suntan
