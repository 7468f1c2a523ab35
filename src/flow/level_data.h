#pragma once

#include <memory>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/named_enum.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/sprite.h"

namespace suntan::game {

// Indexes LevelCreater.characterPrefabs and every Stencil.characterUVCounts.
#define SUNTAN_CHARACTER_TYPES(X) X(female_01) X(male_01)
SUNTAN_NAMED_ENUM(CharacterType, SUNTAN_CHARACTER_TYPES)

// One stencil. Authored in a level's list (isCorrectStencil, stencilPref),
// carried by every stencil object's StencilController (characterUVCounts from
// its template, the rest filled in during play), and used as the strip's
// working record, where only id matters.
struct Stencil {
  int id = 0;
  bool isCorrectStencil = false;
  Ref<GameObject> stencilPref;  // a template
  float paintableUVCount = 0;
  float paintedUVCount = 0;
  std::vector<float> characterUVCounts;

  static void Bind(RecordBuilder<Stencil>& b) {
    SUNTAN_FIELD(b, id);
    SUNTAN_FIELD(b, isCorrectStencil);
    SUNTAN_FIELD(b, stencilPref);
    SUNTAN_FIELD(b, paintableUVCount);
    SUNTAN_FIELD(b, paintedUVCount);
    SUNTAN_FIELD(b, characterUVCounts);
  }
};

struct Level {
  int correctStencilCount = 0;
  std::vector<Stencil> stencils;  // strip order, left to right
  std::vector<std::shared_ptr<Sprite>> refImages;
  float stencilDistance = 0;
  CharacterType characterType = CharacterType::female_01;
  bool isMale = false;
  // Optional: where the stencils of a level of more than one lie, one offset
  // from the scene's drop target (world units) per stencil in the order they
  // are laid, so that each tan keeps its own shape; a stencil past the list
  // lies on the drop target itself.
  std::vector<Vec3> dropSpots;

  // Every field but the drop spots is authored: a level that leaves one out
  // is a mistake.
  static void Bind(RecordBuilder<Level>& b) {
    b.RequireEveryField();
    SUNTAN_FIELD(b, correctStencilCount);
    SUNTAN_FIELD(b, stencils);
    SUNTAN_FIELD(b, refImages);
    SUNTAN_FIELD(b, stencilDistance);
    SUNTAN_FIELD(b, characterType);
    SUNTAN_FIELD(b, isMale);
    SUNTAN_OPTIONAL_FIELD(b, dropSpots);
  }
};

// One dressing of the character, its hair and the lounger.
struct ObjectMaterials {
  std::shared_ptr<Material> hairMat;
  std::shared_ptr<Mesh> hairStyleMesh;
  std::shared_ptr<Material> swimSuitMat;  // female sets only
  std::shared_ptr<Material> beachLoungerMat;

  static void Bind(RecordBuilder<ObjectMaterials>& b) {
    SUNTAN_FIELD(b, hairMat);
    SUNTAN_FIELD(b, hairStyleMesh);
    SUNTAN_FIELD(b, swimSuitMat);
    SUNTAN_FIELD(b, beachLoungerMat);
  }
};

}  // namespace suntan::game
