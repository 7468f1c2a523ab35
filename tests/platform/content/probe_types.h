/*
 * Supplies component types for content tests, together with the registration that ties their
 * members to text names. Call RegisterProbeTypes on a registry before looking the types up in it
 * by name. Probe covers many kinds of field, Plain and AbstractPart give contrasting cases, and
 * Step is a record that Probe holds in a list. Probes also write to one shared static list as they
 * awaken, which outlives the objects themselves.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/callback_list.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/render/font.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"

namespace suntan::testing {

enum class Mood { Calm, Busy };

struct Step {
  int count = 0;
  std::string label;
  Ref<GameObject> target;
};

// Every kind of configured field, and a record of its creation step.
class Probe : public Component {
 public:
  int number = 0;
  float speed = 1;
  std::string label;
  bool flag = false;
  Vec3 offset{0};
  Color tint = Color::White();
  Mood mood = Mood::Calm;
  Ref<GameObject> target;
  Ref<Transform> anchor;
  Ref<Probe> partner;
  Ref<GameObject> prefab;
  std::vector<Ref<GameObject>> targets;
  std::vector<Step> steps;
  std::shared_ptr<Texture> picture;
  std::shared_ptr<Mesh> mesh;
  std::shared_ptr<Material> material;
  std::shared_ptr<Sprite> sprite;
  std::shared_ptr<Font> font;
  CallbackList<> onPoke;
  // Left out of the registered fields, so it reflects calls to Poke and not configured data.
  int pokes = 0;

  void Poke() { ++pokes; }

  // What each creation step saw, in order, across the whole test.
  static std::vector<std::string>& awakened() {
    // One list serves the whole process, and nothing here empties it. A test that compares its
    // full contents has to clear it first, or names from an earlier test remain in front.
    static std::vector<std::string> names;
    return names;
  }
  void Awake() override {
    // The partner part appears only if that reference is already set when Awake runs, so the text
    // also shows whether references were bound by then: "A -> B" if bound, "A" if not.
    awakened().push_back(gameObject().path() +
                         (partner ? " -> " + partner->gameObject().path() : ""));
  }
};

// Has no fields of the Probe's kind: a reference to a Probe cannot land here.
class Plain : public Component {
 public:
  int value = 0;
};

class AbstractPart : public Component {
 public:
  virtual void Act() = 0;
};

inline void RegisterProbeTypes(TypeRegistry& registry) {
  registry.Enum<Mood>("Mood", {{"Calm", Mood::Calm}, {"Busy", Mood::Busy}});
  registry.Record<Step>("Step")
      .Field("count", &Step::count)
      .Field("label", &Step::label)
      .Field("target", &Step::target);
  registry.Component<Probe>("Probe")
      .Field("number", &Probe::number)
      .Field("speed", &Probe::speed)
      .Field("label", &Probe::label)
      .Field("flag", &Probe::flag)
      .Field("offset", &Probe::offset)
      .Field("tint", &Probe::tint)
      .Field("mood", &Probe::mood)
      .Field("target", &Probe::target)
      .Field("anchor", &Probe::anchor)
      .Field("partner", &Probe::partner)
      .Field("prefab", &Probe::prefab)
      .Field("targets", &Probe::targets)
      .Field("steps", &Probe::steps)
      .Field("picture", &Probe::picture)
      .Field("mesh", &Probe::mesh)
      .Field("material", &Probe::material)
      .Field("sprite", &Probe::sprite)
      .Field("font", &Probe::font)
      .Field("onPoke", &Probe::onPoke)
      .Method("Poke", &Probe::Poke);
  registry.Component<Plain>("Plain").Field("value", &Plain::value);
  // Act is pure, so this type can be registered but not constructed.
  registry.Component<AbstractPart>("AbstractPart");
}

}  // namespace suntan::testing
