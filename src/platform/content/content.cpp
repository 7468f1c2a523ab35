/*
 * Turns a folder of JSON into live scenes and templates for a runtime, collecting problems as a
 * list of errors. The constructor reads game.json, and scene and template files are parsed on
 * demand, with their includes put in place and the result kept by path. A session ties built
 * templates to one runtime, while the parsed documents are shared by all sessions. Scene and
 * template builds both judge success by comparing the length of errors_ before and after, so
 * whatever goes wrong on the way, however deep, must add an error or hand one back to be added.
 */
#include "platform/content/content.h"

#include <algorithm>
#include <system_error>

#include "platform/content/content_file_builder.h"
#include "platform/content/json_file.h"
#include "platform/content/json_read.h"
#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"

namespace suntan {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Whether the JSON pointer parser and lookup take `pointer` without a fault:
// it is empty or starts with '/', every '~' is "~0" or "~1", and no part is a
// number too long for a list index (no content names a list item or a key
// of 19 digits). Checked first, so that no build needs an exception for it.
bool IsReadablePointer(std::string_view pointer) {
  if (!pointer.empty() && pointer[0] != '/') return false;
  size_t digits = 0;
  for (size_t i = 0; i < pointer.size(); ++i) {
    const char c = pointer[i];
    if (c == '~' && (i + 1 == pointer.size() || (pointer[i + 1] != '0' && pointer[i + 1] != '1')))
      return false;
    // Counts the current run of digits and starts again at any other character, so "/a12/345"
    // counts 1, 2, 0, 1, 2, 3. A run of 18 digits still fits in 64 bits.
    digits = c >= '0' && c <= '9' ? digits + 1 : 0;
    if (digits > 18) return false;
  }
  return true;
}

// Walked without recursion: the tree may be as deep as content allows.
TemplateShape ShapeOf(const GameObject& root) {
  TemplateShape shape;
  // The root is level 0, so a root with one child that has one child gives 3 objects and height 2.
  std::vector<std::pair<const Transform*, int>> open{{&root.transform(), 0}};
  while (!open.empty()) {
    const auto [at, level] = open.back();
    open.pop_back();
    ++shape.objects;
    shape.height = std::max(shape.height, level);
    for (const Transform* child : at->children()) open.emplace_back(child, level + 1);
  }
  return shape;
}

// A folder that does not exist still gets a usable path here, as weakly_canonical resolves only
// the part that exists; ReadSettings then reports the folder as missing.
fs::path CanonicalFolder(const fs::path& folder) {
  std::error_code ec;
  const fs::path canonical = fs::weakly_canonical(fs::absolute(folder, ec), ec);
  return ec ? folder.lexically_normal() : canonical;
}

// A path that is a bare root or ends in a separator has no file name, so the whole path stands in
// for it.
std::string FolderName(const fs::path& folder) {
  const std::string name = folder.filename().string();
  return name.empty() ? folder.string() : name;
}

}  // namespace

// folder_ must be declared before the other members set here: members initialize in declaration
// order, and each of these reads it. Without a store passed in, the content makes one of its own
// on the same folder.
Content::Content(const fs::path& folder, std::shared_ptr<AssetStore> assets)
    : folder_(CanonicalFolder(folder)),
      displayRoot_(FolderName(folder_)),
      paths_(folder_),
      assets_(assets ? std::move(assets) : std::make_shared<AssetStore>(folder_)) {
  ReadSettings();
}

Content::~Content() = default;

std::string Content::DisplayName(std::string_view relative) const {
  return displayRoot_ + "/" + std::string(relative);
}

// Takes the path relative to the content folder and adds the display root itself; passing a
// display name would put the root in twice.
void Content::AddFileError(std::string_view file, std::string message) {
  LoadError error;
  error.file = DisplayName(file);
  error.message = std::move(message);
  AddError(std::move(error));
}

// Leaves errors_ empty, so it must not run in the middle of a build: the builds compare its size
// with the one they noted at the start.
std::vector<LoadError> Content::TakeErrors() {
  std::vector<LoadError> taken;
  taken.swap(errors_);
  return taken;
}

// A bad value is reported and its key skipped, so one pass finds the problems of all keys and the
// settings keep what they held for that key.
void Content::ReadSettings() {
  const std::string file(kGameFile);
  std::error_code ec;
  if (!fs::is_directory(folder_, ec)) {
    AddError({folder_.string(), 0, 0, {}, {}, {}, "the content folder does not exist"});
    return;
  }
  if (!fs::is_regular_file(folder_ / file, ec)) {
    AddFileError(file, "missing: a content folder starts with game.json");
    return;
  }
  const std::optional<json> game = ReadJson(folder_ / file, file);
  if (!game) return;
  const auto fail = [&](const std::string& field, const std::string& message) {
    AddError({DisplayName(file), 0, 0, {}, {}, field, message});
  };
  if (!game->is_object()) return fail({}, "expected an object, got " + JsonTypeName(*game));
  for (const auto& [key, value] : game->items()) {
    if (key == "scenes") {
      if (!value.is_array() || value.empty()) {
        fail(key, "expected a list of scene paths, scene 0 first");
        continue;
      }
      for (size_t i = 0; i < value.size(); ++i) {
        if (value[i].is_string()) {
          settings_.scenes.push_back(value[i].get<std::string>());
        } else {
          fail(key + "[" + std::to_string(i) + "]",
               "expected a scene path, got " + JsonTypeName(value[i]));
        }
      }
    } else if (key == "referenceScreen") {
      const json& size = value;  // clang 14 cannot capture a structured binding
      // Gives nothing unless the value is a list of exactly two, so a wrong shape, a wrong length
      // and a bad number all end in the one message below.
      const auto side = [&size](size_t i) {
        return size.is_array() && size.size() == 2 ? FiniteFloat(size[i]) : std::nullopt;
      };
      const std::optional<float> width = side(0), height = side(1);
      if (!width || !height || *width <= 0 || *height <= 0) {
        fail(key, "expected [width, height] in pixels");
        continue;
      }
      settings_.referenceScreen = {*width, *height};
    } else if (key == "frameRate") {
      // 60.0 is refused as it is not stored as an integer. An unsigned number too large for
      // int64_t turns negative in the conversion and fails the lower bound; what passes fits an
      // int.
      if (!value.is_number_integer() || value.get<int64_t>() <= 0 || value.get<int64_t>() > 1000) {
        fail(key, "expected frames per second, a whole number from 1 to 1000");
        continue;
      }
      settings_.frameRate = value.get<int>();
    } else {
      fail({}, "unknown key '" + key + "' (game.json takes scenes, referenceScreen, frameRate)");
    }
  }
  if (!game->contains("scenes")) fail("scenes", "missing: the list of scene paths, scene 0 first");
}

std::optional<json> Content::ReadJson(const fs::path& path, const std::string& relative) {
  std::string text, error;
  if (!ReadFileBytes(path, text, error, kMaxJsonFileBytes)) {
    AddFileError(relative, error);
    return std::nullopt;
  }
  // The min keeps the unsigned subtraction from wrapping. With a limit of 100 and 70 used, a text
  // of 30 still passes and one of 31 is refused.
  if (text.size() > kMaxJsonBytes - std::min(jsonBytes_, kMaxJsonBytes)) {
    AddFileError(relative, "the content's JSON files hold more than " +
                               std::to_string(kMaxJsonBytes) + " bytes in all");
    return std::nullopt;
  }
  // Counted before the parse, so a text that fails to parse uses up its share too.
  jsonBytes_ += text.size();
  LoadError problem;
  std::optional<json> parsed = ParseJsonText(text, DisplayName(relative), problem);
  if (!parsed) AddError(problem);
  return parsed;
}

// Only success is remembered: a file that failed is read again, and its errors reported again, on
// the next call.
const json* Content::Document(const ContentFile& file) {
  const std::string key = file.path.string();
  if (auto it = documents_.find(key); it != documents_.end()) return &it->second;
  std::optional<json> parsed = ReadJson(file.path, file.relative);
  if (!parsed) return nullptr;
  // In the map before its includes are put in place, so that the nodes they
  // fill keep their addresses for IncludeOf.
  json& document = documents_.emplace(key, std::move(*parsed)).first->second;
  if (!ExpandIncludes(document, file)) {
    documents_.erase(key);
    return nullptr;
  }
  return &document;
}

const json* Content::ReadDocument(const std::string_view path) {
  std::string error;
  const std::optional<ContentFile> file = Resolve(path, "content file", error);
  if (!file) {
    // No file was found to blame, so the error goes under the content root.
    AddError({displayRoot_, 0, 0, {}, {}, {}, error});
    return nullptr;
  }
  return Document(*file);
}

// Looks up by the node's address, so it answers only for a node inside a kept document, never for
// a copy of it, and only for the very node an include filled, not for the members below it.
const IncludeSite* Content::IncludeOf(const json* value) const {
  const auto it = includeSites_.find(value);
  return it == includeSites_.end() ? nullptr : &it->second;
}

const json* Content::IncludedDocument(const ContentFile& file) {
  const std::string key = file.path.string();
  // An entry without a value marks a file that failed before. The error is added again so that
  // each document naming it has a reason for its own failure.
  if (auto it = included_.find(key); it != included_.end()) {
    if (it->second) return &*it->second;
    AddFileError(file.relative, "cannot be included: it has errors");
    return nullptr;
  }
  // The entry is made before the read, so that a failure leaves it empty as the mark tested above.
  std::optional<json>& slot = included_[key];
  slot = ReadJson(file.path, file.relative);
  if (!slot) return nullptr;
  // It includes nothing itself: its parts go in as they are.
  std::vector<const json*> open{&*slot};
  while (!open.empty()) {
    const json* at = open.back();
    open.pop_back();
    if (at->is_object() && at->contains("$include")) {
      AddFileError(file.relative, "an included file includes nothing itself");
      slot.reset();
      return nullptr;
    }
    if (at->is_structured())
      for (const json& member : *at) open.push_back(&member);
  }
  return &*slot;
}

// Data that a script writes whole (the level list) lives in a file of its own,
// and the hand-edited file takes it in with {"$include": "levels/levels.json#/levels"}:
// the part after '#' points into the included file, which includes nothing itself.
// The included file is parsed once however often it is named, and only the
// part named is copied in; the walk keeps its own stack, as deep as the
// document is.
bool Content::ExpandIncludes(json& document, const ContentFile& file) {
  const auto fail = [&](const std::string& message) {
    AddFileError(file.relative, message);
    return false;
  };
  std::vector<json*> open{&document};
  while (!open.empty()) {
    json& value = *open.back();
    open.pop_back();
    const auto include = value.is_object() ? value.find("$include") : value.end();
    if (include == value.end()) {
      if (value.is_structured())
        for (json& member : value) open.push_back(&member);
      continue;
    }
    if (value.size() != 1 || !include->is_string())
      return fail("an include is {\"$include\": \"path#/pointer\"} and nothing else");
    const std::string target = include->get<std::string>();
    const size_t hash = target.find('#');
    const std::string path = target.substr(0, hash);
    // "levels/levels.json#/levels" splits into the path and "/levels". Without a '#', substr takes
    // the whole target as the path, and the empty pointer names the whole document.
    const std::string pointer = hash == std::string::npos ? "" : target.substr(hash + 1);
    std::string error;
    const std::optional<ContentFile> included = Resolve(path, "included file", error);
    if (!included) return fail(error);
    const json* source = IncludedDocument(*included);
    if (!source) return false;
    const json* part = nullptr;
    if (IsReadablePointer(pointer)) {
      const json::json_pointer at(pointer);
      if (source->contains(at)) part = &source->at(at);
    }
    if (!part)
      return fail("'" + target + "': " + DisplayName(included->relative) + " has nothing at '" +
                  pointer + "'");
    // Overwrites the include object in its own node, so &value stays a valid key, but `include` is
    // dead from here on. The new content is not put on the stack: IncludedDocument has already
    // refused any include within it.
    value = *part;
    includeSites_[&value] = {DisplayName(included->relative), pointer};
  }
  return true;
}

// One session is held at a time. A call with another runtime drops the earlier session with its
// templates, and references to it from earlier calls dangle.
Content::Session& Content::SessionFor(Runtime& runtime) {
  if (!session_ || session_->runtime != &runtime) {
    session_ = std::make_unique<Session>();
    session_->runtime = &runtime;
  }
  return *session_;
}

void Content::Install(Runtime& runtime) {
  // The builder captures this content, so the content must outlive the runtime's use of it.
  runtime.SetSceneBuilder([this](Runtime& rt, int index) { return BuildScene(rt, index); },
                          sceneCount());
}

std::vector<GameObject*> Content::BuildSceneFile(Session& session, int index) {
  if (index < 0 || index >= sceneCount()) {
    AddFileError(kGameFile, "there is no scene " + std::to_string(index) + " (" +
                                std::to_string(sceneCount()) + " listed)");
    return {};
  }
  const std::string& path = settings_.scenes[static_cast<size_t>(index)];
  std::string error;
  const std::optional<ContentFile> file = Resolve(path, "scene file", error);
  if (!file) {
    // The path itself is at fault, so the error points at its entry in game.json, such as
    // scenes[2], and not at the scene file.
    AddError(
        {DisplayName(kGameFile), 0, 0, {}, {}, "scenes[" + std::to_string(index) + "]", error});
    return {};
  }
  const json* document = Document(*file);
  if (!document) return {};
  const TypeRegistry* registry = session.runtime->registry();
  if (!registry) {
    AddFileError(file->relative, "the runtime has no type registry to build with");
    return {};
  }
  session.StartBuild();
  ContentFileBuilder builder(*this, session, *registry, DisplayName(file->relative));
  return builder.BuildScene(*document);
}

bool Content::BuildScene(Runtime& runtime, int index) {
  Session& session = SessionFor(runtime);
  // Errors from earlier loads may still be waiting in errors_, so only growth counts as failure.
  const size_t errorsBefore = errors_.size();
  runtime.BuildScene([&] {
    const std::vector<GameObject*> roots = BuildSceneFile(session, index);
    // Destroyed before the build ends, so no creation step of it ever runs.
    if (errors_.size() != errorsBefore)
      for (GameObject* root : roots) runtime.Destroy(root);
  });
  const bool built = errors_.size() == errorsBefore;
  // What the scene before held and this one does not use goes now.
  if (built) assets_->ReleaseUnused();
  // Observers hear of failed builds too, with `built` false.
  for (const SceneObserver& observer : sceneObservers_) observer(index, built);
  return built;
}

// Unlike BuildScene, this neither releases assets nor tells the observers. The roots are the
// caller's to deal with; on any error they are destroyed and the list is empty.
std::vector<GameObject*> Content::BuildDetachedScene(Runtime& runtime, const int index) {
  Session& session = SessionFor(runtime);
  const size_t errorsBefore = errors_.size();
  // Only for this build: the runtime's later builds and templates are its own.
  session.detached = true;
  std::vector<GameObject*> roots = BuildSceneFile(session, index);
  session.detached = false;
  if (errors_.size() == errorsBefore) return roots;
  for (GameObject* root : roots) runtime.Destroy(root);
  return {};
}

GameObject* Content::LoadTemplate(Runtime& runtime, std::string_view path) {
  std::string error;
  GameObject* root = LoadTemplateIn(SessionFor(runtime), path, false, error);
  // A null root with an empty message means the errors are already in errors_; only a message
  // handed back still needs adding.
  if (!root && !error.empty()) AddError({displayRoot_, 0, 0, {}, {}, {}, error});
  return root;
}

GameObject* Content::LoadTemplateIn(Session& session, std::string_view path, bool forCopy,
                                    std::string& error) {
  const std::optional<ContentFile> file = Resolve(path, "template", error);
  if (!file) return nullptr;
  const std::string key = file->path.string();
  // Tested before the lookup of finished templates, since a template under construction is already
  // in that map and a copy would otherwise be taken of a half-built object.
  const bool building =
      std::find(session.loading.begin(), session.loading.end(), key) != session.loading.end();
  if (building && forCopy) {
    error = "template '" + file->relative + "' would contain a copy of itself";
    return nullptr;
  }
  // A template that merely refers to itself, without copying, gets its own unfinished root here,
  // put in the map by the callback below.
  if (auto it = session.templates.find(key); it != session.templates.end() && it->second)
    return it->second.get();
  if (session.failed.count(key)) {
    // Its errors were reported where they were found; a live build that
    // wants it must still fail, where validation would only repeat itself.
    if (!session.detached) error = "template '" + file->relative + "' has errors";
    return nullptr;
  }
  const json* document = Document(*file);
  if (!document) {
    session.failed.insert(key);
    return nullptr;
  }
  const TypeRegistry* registry = session.runtime->registry();
  if (!registry) {
    error = "the runtime has no type registry to build templates with";
    return nullptr;
  }
  // The key is not marked as failed: the depth depends on who asks, and the same template may load
  // from a shallower place.
  if (session.nesting >= Session::kMaxNesting) {
    error = "templates nested deeper than " + std::to_string(Session::kMaxNesting) +
            " levels, counting the objects they nest";
    return nullptr;
  }
  const size_t errorsBefore = errors_.size();
  session.loading.push_back(key);
  ++session.nesting;
  ContentFileBuilder builder(*this, session, *registry, DisplayName(file->relative));
  GameObject* root =
      builder.BuildTemplate(*document, [&](GameObject& made) { session.templates[key] = &made; });
  --session.nesting;
  session.loading.pop_back();
  if (root) {
    // Reported as an error, which makes the test below throw the template away.
    if (const std::string problem = Runtime::FindUncopyable(*registry, *root); !problem.empty())
      AddFileError(file->relative, problem);
  }
  // Errors of templates loaded during this build count as well, so a template fails along with any
  // it pulls in. The map entry made during the build must go, or later calls would find the
  // destroyed root.
  if (!root || errors_.size() != errorsBefore) {
    if (root) session.runtime->Destroy(root);
    session.templates.erase(key);
    session.failed.insert(key);
    return nullptr;
  }
  session.shapes[root] = ShapeOf(*root);
  return root;
}

std::vector<std::string> Content::TemplateFiles() const {
  std::vector<std::string> files;
  std::error_code ec;
  const fs::path folder = folder_ / std::string(kTemplateFolder);
  if (!fs::is_directory(folder, ec)) return files;
  // An error while walking ends the loop, and the files found so far are returned.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().extension() == ".json")
      files.push_back(it->path().lexically_relative(folder_).generic_string());
  }
  // Directory order is unspecified; sorting makes validation visit the files, and report their
  // errors, in the same order each time.
  std::sort(files.begin(), files.end());
  return files;
}

ValidationReport Content::Validate(TypeRegistry& registry, const bool withTemplateFolder) {
  ValidationReport report;
  {
    // Declared before the session, so that the session is destroyed first, while its runtime still
    // exists. session_ is left alone, so validating does not disturb a runtime in play.
    Runtime scratch;
    scratch.set_registry(&registry);
    Session session;
    session.runtime = &scratch;
    session.detached = true;
    for (int i = 0; i < sceneCount(); ++i) BuildSceneFile(session, i);
    for (const std::string& path :
         withTemplateFolder ? TemplateFiles() : std::vector<std::string>()) {
      session.StartBuild();
      std::string error;
      if (!LoadTemplateIn(session, path, false, error) && !error.empty()) AddFileError(path, error);
    }
    report.scenes = sceneCount();
    // Built and failed keys do not overlap, as a failed build is erased from the map: 5 built and
    // 2 failed give 7.
    report.templates = static_cast<int>(session.templates.size() + session.failed.size());
    report.assets = assets_->size();
  }
  // Runs after the scratch runtime and session are gone, so what only they held counts as unused.
  // The asset count above had to be taken before this.
  assets_->ReleaseUnused();
  // A copy, which also holds errors from before this call, such as those of game.json; they stay
  // in place for TakeErrors.
  report.errors = errors_;
  return report;
}

}  // namespace suntan
