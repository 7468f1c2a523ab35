/*
 * Turns the parsed JSON of one scene or template file into game objects, with their placement,
 * components and field values. BuildObject recurses through "children" and hands any object with a
 * "template" key to PlaceCopy, which copies a loaded template tree instead. Object references are
 * queued while fields are read and are bound once the tree stands, after which the registry's
 * content checks walk the result. The current object path, component and field path are kept as
 * the build moves, because errors take their location from them. Nesting and object counts live in
 * the session, so they carry across the template files a build pulls in. Most mistakes are
 * reported and passed over so that one run finds many, which means a returned tree may still have
 * errors.
 */
#include "platform/content/content_file_builder.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"

namespace suntan {

using json = nlohmann::json;

namespace {

// Levenshtein distance ignoring case, kept in a single row instead of a full table. "postion"
// against "Position" gives 1: one letter inserted, and the capital costs nothing.
size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  // Row zero: reaching the first j letters of `b` from an empty string takes j insertions.
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // This cell still holds the previous row's value and is about to be overwritten; the next
      // column needs it as its diagonal.
      const size_t above = row[j];
      const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                        std::tolower(static_cast<unsigned char>(b[j - 1]));
      // The three choices are dropping a letter of `a`, inserting one of `b`, or pairing the two
      // letters, which is free when they match.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The hint starts with a space so it can be appended straight to a message. Empty when no
// candidate is close, which lets callers list the valid names instead.
std::string DidYouMean(std::string_view name, const std::vector<std::string>& candidates) {
  const std::string closest = ClosestName(name, candidates);
  return closest.empty() ? std::string() : " (did you mean '" + closest + "'?)";
}

// "a, b, c", or "none".
std::string NamesOrNone(const std::vector<std::string>& names) {
  return names.empty() ? "none" : JoinNames(names);
}

std::vector<std::string> FieldNames(const TypeInfo& type) {
  std::vector<std::string> names;
  for (const FieldInfo& field : type.fields) names.push_back(field.name);
  return names;
}

std::vector<std::string> TypeNames(const TypeRegistry& registry) {
  std::vector<std::string> names;
  for (const TypeInfo* type : registry.types()) names.push_back(type->name);
  return names;
}

// Reads one value through its codec and hands it over only when it read
// without an error, so a bad value leaves the default in place.
template <class T>
bool ReadInto(ReadContext& ctx, const std::string& key, const json& j, T& out, size_t& errorCount,
              const std::vector<LoadError>& errors) {
  // The codec works on a copy of the current value, so a read that fails halfway never touches
  // `out`.
  T value = out;
  ctx.PushField(key);
  Codec<T>::Read(value, j, ctx);
  ctx.PopField();
  // A failed read is recognised only by the error list having grown. The caller's count is moved
  // up to match, or the next field read with it would be taken for bad as well.
  if (errors.size() != errorCount) {
    errorCount = errors.size();
    return false;
  }
  out = value;
  return true;
}

}  // namespace

std::string ClosestName(std::string_view name, const std::vector<std::string>& candidates) {
  std::string best;
  // One more than the largest distance accepted, since the test below is strict. Names of up to 11
  // letters may be 2 edits away; a 12-letter name gets 12 / 4 = 3. On a tie the earlier candidate
  // stays.
  size_t bestDistance = std::max<size_t>(2, name.size() / 4) + 1;
  for (const std::string& candidate : candidates) {
    const size_t distance = EditDistance(name, candidate);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = candidate;
    }
  }
  return best;
}

// One builder serves one file: the roots, the include sites and the template state are not reset
// between builds. Content, session and registry are held by reference and must outlive it.
ContentFileBuilder::ContentFileBuilder(Content& content, Content::Session& session,
                                       const TypeRegistry& registry, std::string file)
    : content_(content), session_(session), registry_(registry), file_(std::move(file)) {}

void ContentFileBuilder::Error(const std::string& message) {
  AddError({file_, 0, 0, objectPath_, component_, fieldPath(), message});
}

// Names the field directly instead of taking the path of the value being read, for mistakes found
// outside a codec. An empty field puts the error on the object or component as a whole.
void ContentFileBuilder::ErrorAt(const std::string& field, const std::string& message) {
  AddError({file_, 0, 0, objectPath_, component_, field, message});
}

namespace {

// "levels[3].stencils[0].stencilPref" after the field: "/3/stencils/0/stencilPref".
std::string PointerOfRest(std::string_view rest) {
  std::string pointer;
  for (const char c : rest) {
    if (c == '[' || c == '.') {
      pointer += '/';
    } else if (c != ']') {
      pointer += c;
    }
  }
  return pointer;
}

}  // namespace

void ContentFileBuilder::AddError(LoadError error) {
  // Include sites are recorded per top-level field, so only the part before the first '.' or '['
  // is looked up. For "levels[3].name" that is "levels"; with a site pointer of "/levels" the
  // error ends up at "/levels/3/name" in the included file.
  const size_t end = error.field.find_first_of(".[");
  const std::string field = error.field.substr(0, end);
  const auto site = included_.find({error.objectPath, error.component, field});
  if (site != included_.end()) {
    error.file = site->second->file;
    error.field = site->second->pointer +
                  (end == std::string::npos ? "" : PointerOfRest(error.field.substr(end)));
    if (error.field.empty()) error.field = "/";
    // The location now points into the included file, so the object and component that used the
    // value move into the message before their own fields are cleared.
    error.message += " (" + error.component + " of '" + error.objectPath + "' in " + file_ + ")";
    error.objectPath.clear();
    error.component.clear();
  }
  content_.AddError(std::move(error));
}

// The location is copied now because the build will have moved on to other objects by the time
// ResolveReferences can report a problem.
void ContentFileBuilder::ResolveLater(const std::string& path,
                                      std::function<std::string(GameObject*)> bind) {
  pending_.push_back({path, std::move(bind), objectPath_, component_, fieldPath()});
}

std::shared_ptr<void> ContentFileBuilder::LoadAsset(std::type_index type, const std::string& path) {
  std::string error;
  std::shared_ptr<void> asset = content_.assets().Load(type, path, error);
  if (!asset) Error(error);
  return asset;
}

GameObject* ContentFileBuilder::LoadTemplate(const std::string& path) {
  std::string error;
  // Passing false means this is a reference to the template and not a copy of it, so naming a
  // template that is still being built does not count as a cycle.
  GameObject* root = content_.LoadTemplateIn(session_, path, false, error);
  // A null root with an empty message means the cause was already reported against the template
  // file itself.
  if (!root && !error.empty()) Error(error);
  return root;
}

bool ContentFileBuilder::CheckKeys(const json& j, std::initializer_list<const char*> known,
                                   const std::string& what) {
  const std::vector<std::string> names(known.begin(), known.end());
  bool ok = true;
  // Each unknown key gets its own error, with either the nearest known key or the whole list of
  // them. The callers here ignore the result and go on building with the keys they know.
  for (const std::string& key : UnknownKeys(j, known)) {
    std::string hint = DidYouMean(key, names);
    if (hint.empty()) hint = " (" + what + " takes " + NamesOrNone(names) + ")";
    ErrorAt({}, "unknown key '" + key + "'" + hint);
    ok = false;
  }
  return ok;
}

std::vector<GameObject*> ContentFileBuilder::BuildScene(const json& document) {
  if (!document.is_object()) {
    ErrorAt({}, "a scene file holds an object {\"objects\": [...]}, not " + JsonTypeName(document));
    return {};
  }
  CheckKeys(document, {"objects"}, "a scene");
  if (!document.contains("objects")) {
    ErrorAt("objects", "missing: a scene lists its objects, {\"objects\": [...]}");
  } else {
    const json& objects = document["objects"];
    if (!objects.is_array()) {
      ErrorAt("objects", "expected a list of objects, got " + JsonTypeName(objects));
    } else {
      for (const json& object : objects) {
        GameObject* root = BuildObject(object, nullptr, {});
        // An object that could not be built is left out, and its siblings are still built.
        if (root) roots_.push_back(root);
      }
    }
  }
  // References need every root in place, since an early object may name a later one. The checks
  // come last so that they see the references already bound.
  ResolveReferences();
  RunContentChecks();
  return roots_;
}

GameObject* ContentFileBuilder::BuildTemplate(const json& document,
                                              const std::function<void(GameObject&)>& onRoot) {
  // Set before anything is built: detached() reads it to choose template objects, and FindInFile
  // to resolve paths below the root.
  templateFile_ = true;
  templateRoot_ = BuildObject(document, nullptr, [&](GameObject& root) {
    templateRoot_ = &root;
    onRoot(root);
  });
  ResolveReferences();
  RunContentChecks();
  return templateRoot_;
}

GameObject* ContentFileBuilder::BuildObject(const json& j, Transform* parent,
                                            const OnCreated& onCreated) {
  // CountObjects has already reported the overrun, so everything after it is skipped without a
  // further error.
  if (session_.overBudget) return nullptr;
  // Until the object exists, errors are placed on its parent; for a root the path is empty.
  objectPath_ = parent ? parent->gameObject().path() : std::string();
  component_.clear();
  if (!j.is_object()) {
    ErrorAt({}, "expected an object description ({\"name\": ...}), got " + JsonTypeName(j));
    return nullptr;
  }
  if (j.contains("template")) return PlaceCopy(j, parent, onCreated);

  std::string name = "GameObject";
  if (j.contains("name")) {
    if (j["name"].is_string()) {
      name = j["name"].get<std::string>();
    } else {
      ErrorAt("name", "expected a string, got " + JsonTypeName(j["name"]));
    }
  }
  // Counted before creation, so an object over the limit is never made.
  if (!CountObjects(1)) return nullptr;
  Runtime& runtime = *session_.runtime;
  GameObject& object =
      detached() ? runtime.CreateTemplateObject(name, parent) : runtime.CreateObject(name, parent);
  // Runs before components are read, so whoever waits for the object can already hand it out while
  // its fields are loading.
  if (onCreated) onCreated(object);
  objectPath_ = object.path();
  CheckKeys(
      j,
      {"name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"},
      "an object");
  ReadPlacement(object, j);
  if (j.contains("components")) ReadComponents(object, j["components"]);
  if (j.contains("children")) {
    const json& children = j["children"];
    if (!children.is_array()) {
      objectPath_ = object.path();
      component_.clear();
      // `nesting` is the depth of this object, counted across files. With a root at 0, objects may
      // exist down to level 200, and one at that level may not list children.
      ErrorAt("children", "expected a list of objects, got " + JsonTypeName(children));
    } else if (session_.nesting >= Content::Session::kMaxNesting) {
      ErrorAt("children", "objects nested deeper than " +
                              std::to_string(Content::Session::kMaxNesting) +
                              " levels, counting the templates they copy");
    } else {
      ++session_.nesting;
      for (const json& child : children) BuildObject(child, &object.transform(), {});
      --session_.nesting;
    }
  }
  return &object;
}

// Only the name, tag, layer, active state and transform can be overridden on a copy; "components"
// and "children" are reported as unknown keys. Keys left out keep the template's values.
GameObject* ContentFileBuilder::PlaceCopy(const json& j, Transform* parent,
                                          const OnCreated& onCreated) {
  CheckKeys(j, {"template", "name", "tag", "layer", "active", "position", "rotation", "scale"},
            "a template copy");
  if (!j["template"].is_string()) {
    ErrorAt("template", "expected a template path (string), got " + JsonTypeName(j["template"]));
    return nullptr;
  }
  const std::string path = j["template"].get<std::string>();
  std::string error;
  // Passing true makes a template that is still being built an error, since copying it into itself
  // would never end.
  GameObject* source = content_.LoadTemplateIn(session_, path, true, error);
  // Errors inside the template file were reported against that file.
  objectPath_ = parent ? parent->gameObject().path() : std::string();
  component_.clear();
  if (!source) {
    if (!error.empty()) ErrorAt("template", error);
    return nullptr;
  }
  const auto shape = session_.shapes.find(source);
  if (shape != session_.shapes.end()) {
    // The copy's deepest object lands at this depth plus the template's height. At depth 198 a
    // template of height 2 just fits, while height 3 would reach 201 and is refused.
    if (session_.nesting + shape->second.height > Content::Session::kMaxNesting) {
      ErrorAt("template", "a copy of '" + path + "' here nests objects deeper than " +
                              std::to_string(Content::Session::kMaxNesting) + " levels");
      return nullptr;
    }
    // The whole tree is charged at once, before the copy is made.
    if (!CountObjects(shape->second.objects)) return nullptr;
  }
  Runtime& runtime = *session_.runtime;
  GameObject* copy = detached() ? runtime.CopyTemplate(*source, parent)
                                : runtime.Instantiate(*source, parent, false);
  if (!copy) {
    ErrorAt("template", "template '" + path + "' could not be copied");
    return nullptr;
  }
  if (onCreated) onCreated(*copy);
  if (j.contains("name")) {
    if (j["name"].is_string()) {
      copy->set_name(j["name"].get<std::string>());
    } else {
      objectPath_ = copy->path();
      ErrorAt("name", "expected a string, got " + JsonTypeName(j["name"]));
    }
  }
  // Taken after the rename, so placement errors name the copy as the scene calls it.
  objectPath_ = copy->path();
  ReadPlacement(*copy, j);
  return copy;
}

// Must be called before the objects are made. Exactly 100000 is allowed; with 99990 counted, a
// copy of 20 objects brings 100010 and is refused. The flag then stays set until StartBuild(), so
// the error appears once and later requests fail quietly, even small ones.
bool ContentFileBuilder::CountObjects(const size_t count) {
  if (session_.overBudget) return false;
  session_.objects += count;
  if (session_.objects <= Content::Session::kMaxObjects) return true;
  session_.overBudget = true;
  ErrorAt({}, "more than " + std::to_string(Content::Session::kMaxObjects) +
                  " objects in one scene, counting template copies; the rest are not built");
  return false;
}

// Applies only the keys that are present and read without error, so the rest keep what the object
// already has. For a new object this runs before its components are attached; a template copy
// already has its own.
void ContentFileBuilder::ReadPlacement(GameObject& object, const json& j) {
  const std::vector<LoadError>& errors = content_.errors();
  size_t errorCount = errors.size();
  Transform& transform = object.transform();
  if (j.contains("tag")) {
    std::string tag;
    if (ReadInto(*this, "tag", j["tag"], tag, errorCount, errors)) object.set_tag(tag);
  }
  if (j.contains("layer")) {
    int layer = 0;
    if (ReadInto(*this, "layer", j["layer"], layer, errorCount, errors)) object.set_layer(layer);
  }
  if (j.contains("position")) {
    Vec3 position = transform.localPosition();
    if (ReadInto(*this, "position", j["position"], position, errorCount, errors))
      transform.SetLocalPosition(position);
  }
  if (j.contains("rotation")) {
    Quat rotation = transform.localRotation();
    if (ReadInto(*this, "rotation", j["rotation"], rotation, errorCount, errors))
      transform.SetLocalRotation(rotation);
  }
  if (j.contains("scale")) {
    Vec3 scale = transform.localScale();
    if (ReadInto(*this, "scale", j["scale"], scale, errorCount, errors))
      transform.SetLocalScale(scale);
  }
  if (j.contains("active")) {
    bool active = true;
    if (ReadInto(*this, "active", j["active"], active, errorCount, errors))
      object.SetActive(active);
  }
}

void ContentFileBuilder::ReadComponents(GameObject& object, const json& list) {
  if (!list.is_array()) {
    ErrorAt("components", "expected a list of components, got " + JsonTypeName(list));
    return;
  }
  for (const json& entry : list) {
    // Reset for each entry, because ReadComponent leaves component_ at the previous type and an
    // error in this entry's "type" would be blamed on that component.
    objectPath_ = object.path();
    component_.clear();
    ReadComponent(object, entry);
  }
  component_.clear();
}

void ContentFileBuilder::ReadComponent(GameObject& object, const json& j) {
  if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
    ErrorAt("components", "a component is an object with a \"type\" name, got " +
                              (j.is_object() ? std::string("one without") : JsonTypeName(j)));
    return;
  }
  const std::string typeName = j["type"].get<std::string>();
  const TypeInfo* type = registry_.FindType(typeName);
  if (!type) {
    ErrorAt({}, "unknown component type '" + typeName + "'" +
                    DidYouMean(typeName, TypeNames(registry_)));
    return;
  }
  // A type without a create function is known to the registry but cannot be made on its own.
  if (!type->create) {
    ErrorAt({}, "component type '" + typeName + "' cannot be placed: it is abstract");
    return;
  }
  // Set only once the type is known to be usable, so the errors above name just the object.
  component_ = typeName;
  CheckKeys(j, {"type", "enabled", "fields"}, "a component");
  // Attached before its settings are read, so the component stays on the object even when some of
  // its fields are wrong.
  Component* component = object.AttachComponent(registry_.Create(typeName));
  if (j.contains("enabled")) {
    const std::vector<LoadError>& errors = content_.errors();
    size_t errorCount = errors.size();
    bool enabled = true;
    if (ReadInto(*this, "enabled", j["enabled"], enabled, errorCount, errors))
      component->set_enabled(enabled);
  }
  if (j.contains("fields")) ReadFields(*component, *type, j["fields"]);
}

void ContentFileBuilder::ReadFields(Component& component, const TypeInfo& type,
                                    const json& fields) {
  if (!fields.is_object()) {
    ErrorAt("fields", "expected an object of field values, got " + JsonTypeName(fields));
    return;
  }
  for (const auto& [name, value] : fields.items()) {
    const FieldInfo* field = type.FindField(name);
    if (!field) {
      std::string hint = DidYouMean(name, FieldNames(type));
      if (hint.empty()) hint = " (" + type.name + " has " + NamesOrNone(FieldNames(type)) + ")";
      ErrorAt(name, "unknown field" + hint);
      continue;
    }
    // Include sites are found by the address of the JSON node, so `value` has to be the document's
    // own node and not a copy. The site is recorded before the read so that AddError can already
    // redirect errors from it.
    if (const IncludeSite* site = content_.IncludeOf(&value))
      included_[{objectPath_, component_, name}] = site;
    PushField(name);
    ReadFieldValue(*field, static_cast<void*>(&component), value, *this);
    PopField();
  }
}

// A template path starts below the root, so "./Icon" and "Icon" are the same and "." is the root.
// A scene path starts with the name of a root object. An empty path finds nothing in either.
GameObject* ContentFileBuilder::FindInFile(std::string_view path) const {
  if (templateFile_) {
    if (!templateRoot_) return nullptr;
    if (path == ".") return templateRoot_;
    if (path.starts_with("./")) path.remove_prefix(2);
    if (path.empty()) return nullptr;
    Transform* found = templateRoot_->transform().Find(path);
    return found ? &found->gameObject() : nullptr;
  }
  if (path.empty()) return nullptr;
  const size_t slash = path.find('/');
  const auto named = rootsByName_.find(path.substr(0, slash));
  if (named == rootsByName_.end()) return nullptr;
  // Roots may share a name, so they are tried in file order. For "Panel/Title" with two roots
  // called "Panel", the first that has a "Title" wins; a bare "Panel" gives the first one.
  for (GameObject* root : named->second) {
    if (slash == std::string_view::npos) return root;
    if (Transform* found = root->transform().Find(path.substr(slash + 1)))
      return &found->gameObject();
  }
  return nullptr;
}

void ContentFileBuilder::ResolveReferences() {
  std::vector<Pending> pending;
  // Takes the list out of the member, so the loop is not disturbed if a bind adds to pending_.
  pending.swap(pending_);
  rootsByName_.clear();
  // Indexed only now, when every root has its final name.
  for (GameObject* root : roots_) rootsByName_[root->name()].push_back(root);
  for (Pending& p : pending) {
    GameObject* target = FindInFile(p.path);
    std::string problem;
    if (!target) {
      problem = "reference '" + p.path + "' resolves to nothing";
      // Catches a path that spells out the root: with a root named "Card", "Card/Icon" fails and
      // should be written "Icon".
      if (templateFile_ && !p.path.empty() && templateRoot_ &&
          p.path.starts_with(templateRoot_->name() + "/"))
        problem += " (paths in a template start below its root; '.' is the root)";
    } else if (std::string refused = p.bind(target); !refused.empty()) {
      // The target was found but bind returned a reason for refusing it; an empty string would
      // have meant it was accepted.
      problem = "reference '" + p.path + "': " + refused;
    }
    // Goes through AddError with the location saved by ResolveLater, so a reference that came from
    // an include is still reported in the included file.
    if (!problem.empty()) AddError({file_, 0, 0, p.objectPath, p.component, p.field, problem});
  }
}

void ContentFileBuilder::RunContentChecks() {
  const std::vector<ContentCheck>& checks = registry_.contentChecks();
  if (checks.empty()) return;
  // Visits an object before its children, including those inside template copies. It is a
  // std::function so that the lambda can call itself by name.
  const std::function<void(const GameObject&)> visit = [&](const GameObject& object) {
    const bool templateRoot = templateFile_ && &object == templateRoot_;
    for (const ContentCheck& check : checks) {
      std::vector<ContentFinding> findings;
      check(object, templateRoot, findings);
      for (ContentFinding& f : findings)
        AddError({file_, 0, 0, object.path(), std::move(f.component), std::move(f.field),
                  std::move(f.message)});
    }
    for (const Transform* child : object.transform().children()) visit(child->gameObject());
  };
  if (templateFile_) {
    // There is no root when the build failed, and then nothing is checked.
    if (templateRoot_) visit(*templateRoot_);
  } else {
    for (const GameObject* root : roots_) visit(*root);
  }
}

}  // namespace suntan
