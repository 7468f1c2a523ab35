#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "flow/level_data.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace suntan::game {

// What content says about the levels past the authored list: whether the game
// makes them, the seed every player shares, and the designs it may lay out.
// Where a body's stencils lie on a made level of two or of three correct
// ones, as a level record's dropSpots: offsets from the drop target, in the
// order they are laid.
struct MadeDropSpots {
  CharacterType characterType = CharacterType::female_01;
  std::vector<Vec3> two;
  std::vector<Vec3> three;

  static void Bind(RecordBuilder<MadeDropSpots>& b) {
    SUNTAN_FIELD(b, characterType);
    SUNTAN_FIELD(b, two);
    SUNTAN_FIELD(b, three);
  }
};

struct LevelMakerSettings {
  bool makeLevels = false;
  int seed = 0;
  float stencilDistance = 0.22f;
  std::vector<Ref<GameObject>> stencils;  // templates, in a fixed order
  std::vector<MadeDropSpots> dropSpots;   // one a body; none: all on the drop target

  static void Bind(RecordBuilder<LevelMakerSettings>& b) {
    SUNTAN_FIELD(b, makeLevels);
    SUNTAN_FIELD(b, seed);
    SUNTAN_FIELD(b, stencilDistance);
    SUNTAN_FIELD(b, stencils);
    SUNTAN_FIELD(b, dropSpots);
  }
};

// One design as the maker sees it: how many vertices its opening exposes on
// each body and its opening as a small grid of open cells.
struct MakerDesign {
  static constexpr int kGrid = 32;
  static constexpr size_t kBodies = std::size(kCharacterTypeNames);
  std::array<float, kBodies> counts{};
  std::vector<uint8_t> open;  // kGrid x kGrid, row by row; 1 where the opening is
};

// The opening of a stencil template, read from its paint mask, with its
// baked counts; an empty grid when the template has no mask.
MakerDesign DesignOf(const GameObject& stencilTemplate);

// How alike two openings look: the share of open cells the two have in common
// (intersection over union), 0 for no overlap and 1 for the same opening.
float OpeningSimilarity(const MakerDesign& a, const MakerDesign& b);

// A made level before it becomes a record: the strip as indices into the
// maker's designs, which of them are correct, the body and the attempt
// (the seed's step) that passed the rules.
struct MadeChoice {
  int number = 0;
  int attempt = 0;
  std::vector<int> strip;  // design indices, strip order
  std::vector<bool> correct;
  CharacterType body = CharacterType::female_01;
  float stencilDistance = 0.22f;

  int correctCount() const;
};

// Makes the levels past the authored list. Level `number` (the level number a
// player sees on a fresh save, the content index + 1) depends only on the
// number, the seed and the designs, so every player meets the same level.
class LevelMaker {
 public:
  // A count below this leaves too few vertices for the bar to read.
  static constexpr float kMinCount = 100;
  // Two designs at least this alike could be mistaken for each other on the
  // strip.
  static constexpr float kTooAlike = 0.8f;
  // The levels over which the difficulty climbs from its start to its top.
  static constexpr int kRampLevels = 200;
  // Attempts of the seed before the maker gives up on a number.
  static constexpr int kAttempts = 64;

  LevelMaker() = default;
  LevelMaker(int seed, int firstNumber, float stencilDistance, std::vector<MakerDesign> designs);

  int firstNumber() const { return firstNumber_; }
  size_t designCount() const { return designs_.size(); }
  const MakerDesign& design(int index) const { return designs_[static_cast<size_t>(index)]; }
  float Similarity(int a, int b) const;

  // How far along the ramp level `number` is, 0..1.
  float Difficulty(int number) const;
  // The first attempt that keeps the rules; with none, the last attempt, and
  // `problem` says why it breaks them.
  MadeChoice Choose(int number, std::string* problem = nullptr) const;
  // Empty when the choice keeps every rule a made level must keep, else why not.
  std::string Check(const MadeChoice& choice) const;

  // The design every level's strip is built around; neighbours never share it.
  int Lead(int number) const;

 private:
  MadeChoice Draw(int number, int attempt) const;
  std::vector<int> BlockOrder(int block) const;

  uint64_t seed_ = 0;
  int firstNumber_ = 1;
  float stencilDistance_ = 0.22f;
  std::vector<MakerDesign> designs_;
  std::vector<float> similarity_;  // designs x designs
};

// The level record of a choice, as an authored one reads: the one place a
// made level's fields are filled in. `pictures` holds the correct stencils'
// reference pictures in strip order.
Level MadeLevelRecord(const MadeChoice& choice, const LevelMakerSettings& settings,
                      const std::vector<std::shared_ptr<Sprite>>& pictures);

// Whether every stencil of a strip of `count`, `distance` apart, can be slid to
// the active place within the strip's slide range and stay there against its
// neighbours by `margin` (strip units).
bool EveryStencilReachable(int count, float distance, float margin);

// Where the strip lays `count` stencils `distance` apart: a row centred on the
// strip's origin, in list order from left to right.
std::vector<float> StripPositions(int count, float distance);
// How far the strip slides each way: far enough on a long strip that its
// outermost stencils reach the active place.
float StripSlideMax(int count, float distance);

}  // namespace suntan::game
