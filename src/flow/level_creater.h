#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "flow/level_data.h"
#include "flow/level_maker.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/render/mesh_renderer.h"

namespace suntan::game {

class CharacterController;

// Builds the level the game scene was loaded for (level_set_up.cpp): the
// character, the stencil strip and the material set, then announces it
// (EventManager.LevelBuilt, which the HUD draws) and, on the player's first
// level, starts the swimsuit tutorial. Keeps the list of levels the rest of
// the game reads through the level now (level_creater.cpp).
class LevelCreater : public Component {
 public:
  static inline Ref<LevelCreater> instance;

  int usedStencilCount = 0;
  Ref<Transform> stencilContainer;
  std::vector<Level> levels;
  Ref<GameObject> character;
  float slideMax = 0.15f;
  std::vector<Ref<GameObject>> characterPrefabs;  // templates, by CharacterType
  std::vector<ObjectMaterials> objectMaterialsFemale;
  std::vector<ObjectMaterials> objectMaterialsMale;
  Ref<CharacterController> characterController;
  Ref<Transform> characterParent;
  Ref<MeshRenderer> beachLounger;
  // The levels past the authored list.
  LevelMakerSettings levelMaker;
  // The board under the strip, a quad one unit wide beside the strip's
  // container: widened for a strip longer than it was authored for.
  Ref<Transform> stripBoard;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void CreateCharacter();
  void CreateStencils(Level& level);
  void ChangeObjectMaterialsFemale();
  void ChangeObjectMaterialsMale();

  static void Bind(TypeBuilder<LevelCreater>& b);

  // The level at a content index: an authored one, or past the list a made
  // one when content makes levels; nullptr otherwise.
  Level* LevelAt(int index);
  const Level* LevelAt(int index) const;
  // The level CanvasController.level names.
  Level* CurrentLevel();
  // Whether content indices past the authored list are made levels.
  bool MakesLevels() const { return levelMaker.makeLevels && !levels.empty(); }
  // The maker of those levels, built from levelMaker on first use.
  const LevelMaker& Maker() const;

 private:
  void StartFirstLevelTutorials();
  void FitBoardTo(int count, float distance);
  // A made level ships no pictures: each correct stencil's is drawn on the
  // character just created, as the reveal would leave it.
  void DrawMadeReferences(Level& level);
  // The set stored under `key`, which moves on after every third content index.
  const ObjectMaterials* TakeMaterialSet(const char* key, const std::vector<ObjectMaterials>& sets);

  mutable std::unique_ptr<LevelMaker> maker_;
  mutable std::optional<Level> made_;
  mutable int madeIndex_ = -1;
};

}  // namespace suntan::game
