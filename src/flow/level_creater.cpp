#include "flow/level_creater.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"

namespace suntan::game {

void LevelCreater::Awake() {
  instance = this;
}

void LevelCreater::OnDestroy() {
  if (instance == this) instance = nullptr;
}

// Serves authored levels from the list and makes later ones on demand, keeping one made level at a
// time. The returned pointer aims into `levels` or `made_`, so asking for another made index
// overwrites the record behind an earlier pointer.
Level* LevelCreater::LevelAt(const int index) {
  if (index < 0) return nullptr;
  if (index < static_cast<int>(levels.size())) return &levels[index];
  if (!MakesLevels()) return nullptr;
  if (made_ && madeIndex_ == index) return &*made_;
  const LevelMaker& maker = Maker();
  std::string problem;
  // Level numbers start at 1: after 10 authored levels, index 10 is number 11, the maker's
  // firstNumber, where difficulty is 0.
  const MadeChoice choice = maker.Choose(index + 1, &problem);
  if (!problem.empty()) {
    Log::Error("LevelCreater: no attempt at level " + std::to_string(index + 1) +
               " keeps the rules (" + problem + ")");
    return nullptr;
  }
  made_ = MadeLevelRecord(choice, levelMaker, {});
  madeIndex_ = index;
  return &*made_;
}

const LevelMaker& LevelCreater::Maker() const {
  if (!maker_) {
    std::vector<MakerDesign> designs;
    // An empty reference still takes a place, because MadeLevelRecord uses design indices to look
    // up levelMaker.stencils.
    for (const Ref<GameObject>& stencil : levelMaker.stencils)
      designs.push_back(stencil ? DesignOf(*stencil) : MakerDesign{});
    maker_ = std::make_unique<LevelMaker>(levelMaker.seed, static_cast<int>(levels.size()) + 1,
                                          levelMaker.stencilDistance, std::move(designs));
  }
  return *maker_;
}

const Level* LevelCreater::LevelAt(const int index) const {
  return const_cast<LevelCreater*>(this)->LevelAt(index);
}

}  // namespace suntan::game
