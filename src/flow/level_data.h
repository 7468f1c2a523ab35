#pragma once

#include <memory>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/sprite.h"

namespace suntan::game {

// Indexes LevelCreater.characterPrefabs and every Stencil.characterUVCounts.
enum class CharacterType {
  female_01 = 0,
  male_01 = 1,
};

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
};

struct Level {
  int correctStencilCount = 0;
  std::vector<Stencil> stencils;  // strip order, left to right
  std::vector<std::shared_ptr<Sprite>> refImages;
  float stencilDistance = 0;
  CharacterType characterType = CharacterType::female_01;
  bool isMale = false;
};

// One dressing of the character, its hair and the lounger.
struct ObjectMaterials {
  std::shared_ptr<Material> hairMat;
  std::shared_ptr<Mesh> hairStyleMesh;
  std::shared_ptr<Material> swimSuitMat;  // female sets only
  std::shared_ptr<Material> beachLoungerMat;
};

}  // namespace suntan::game
