#pragma once

#include <string>
#include <vector>

#include "flow/level_data.h"
#include "platform/core/registry.h"

namespace suntan::game {

// What is wrong with one level record, at a field path below the record
// ("stencils[1].stencilPref"; empty for the record as a whole).
struct LevelFinding {
  std::string field;
  std::string message;
};

// Everything a level record must hold to be played and won: stencils on the
// strip, each with a stencil template, within reach of the strip's slide; as
// many correct stencils as it asks for, one reference picture each; a
// character type and a sex that agree. For records read from content and for
// records built in code alike; none found: the level can be played.
std::vector<LevelFinding> CheckLevel(const Level& level);

// On every load of a scene with a LevelCreater: each of its levels (as
// CheckLevel), the character templates they name, and the material sets of
// each sex they use.
void AddLevelContentChecks(TypeRegistry& registry);

}  // namespace suntan::game
