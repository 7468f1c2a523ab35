#pragma once

// The level funnel: for each level, how many players started it, completed
// it, failed it (at least once) and stopped there (their last event was on
// it), and the median time of an attempt (from a Start to the Complete or
// Fail of the same level that follows it).

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "event_batch.h"

namespace suntan::collector {

struct FunnelRow {
  int level = 0;
  int started = 0;
  int completed = 0;
  int failed = 0;
  int stopped = 0;
  std::optional<double> medianSeconds;  // none when no attempt ended
  int attempts = 0;                     // attempts the median is taken over
};

struct Funnel {
  int players = 0;
  size_t events = 0;
  std::vector<FunnelRow> rows;  // levels 1, 2, ... up to the highest seen
};

// Events in any order; those whose text is not a level number are left out.
Funnel ComputeFunnel(std::vector<Event> events);

void PrintFunnel(const Funnel& funnel, std::ostream& out);

// A bar chart of the funnel as a PNG, its text drawn with the TrueType font
// at `fontFile`. False with the reason when it cannot be written.
bool DrawFunnel(const Funnel& funnel, const std::string& fontFile, const std::string& pngFile,
                std::string& error);

}  // namespace suntan::collector
