#include "flow/level_maker.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "platform/paint/paint_mask.h"
#include "platform/render/texture.h"
#include "stencils/stencil_controller.h"

namespace suntan::game {
namespace {

// SplitMix64: the same numbers on every machine, compiler and library, so a
// level is the same for every player.
class Random {
 public:
  explicit Random(uint64_t state) : state_(state) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 <= result < 1, from 53 bits: exact in a double on every platform.
  double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
  int Below(int n) { return n <= 1 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n)); }

 private:
  uint64_t state_;
};

uint64_t Mix(uint64_t a, uint64_t b) {
  Random r(a * 0xD1B54A32D192ED03ull ^ b);
  return r.Next();
}

template <typename T>
void Shuffle(std::vector<T>& items, Random& random) {
  for (int i = static_cast<int>(items.size()) - 1; i > 0; --i)
    std::swap(items[static_cast<size_t>(i)], items[static_cast<size_t>(random.Below(i + 1))]);
}

// Takes one of `pool` with chances in proportion to `weights`, and removes it.
int TakeWeighted(std::vector<int>& pool, std::vector<double>& weights, Random& random) {
  const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
  double pick = random.Unit() * total;
  size_t chosen = pool.size() - 1;
  for (size_t i = 0; i < pool.size(); ++i) {
    if (pick < weights[i]) {
      chosen = i;
      break;
    }
    pick -= weights[i];
  }
  const int taken = pool[chosen];
  pool.erase(pool.begin() + static_cast<long>(chosen));
  weights.erase(weights.begin() + static_cast<long>(chosen));
  return taken;
}

// A growing weight like e^x, from multiplications alone: the same bits on
// every platform's floating point, where library exponentials may differ in
// their last place and tip a pick the other way.
double Pull(const double x) {
  double w = 1.0 + std::max(x, -7.9) / 8.0;
  w *= w;
  w *= w;
  w *= w;
  return w;
}

}  // namespace

std::vector<float> StripPositions(const int count, const float distance) {
  const bool odd = count % 2 != 0;
  std::vector<float> candidates;
  candidates.reserve(count > 0 ? count : 0);
  float s = odd ? 0.0f : distance * 0.5f;
  for (int a = 0; a < count; ++a) {
    candidates.push_back(s);
    if (odd) {
      s = a % 2 != 0 ? -s : s + distance + distance * static_cast<float>(a);
    } else {
      s = a % 2 == 0 ? -s : s + static_cast<float>(a + 1) * distance;
    }
  }
  // Equal positions keep their list order.
  std::stable_sort(candidates.begin(), candidates.end());
  return candidates;
}

float StripSlideMax(const int count, const float distance) {
  if (count == 3) return 0.15f;
  if (count <= 4) return 0.23f;
  return std::max(0.23f, static_cast<float>(count - 1) * 0.5f * distance);
}

int MadeChoice::correctCount() const {
  return static_cast<int>(std::count(correct.begin(), correct.end(), true));
}

MakerDesign DesignOf(const GameObject& stencilTemplate) {
  MakerDesign design;
  if (const auto* controller = stencilTemplate.GetComponentInChildren<StencilController>(true)) {
    const std::vector<float>& counts = controller->currentStencil.characterUVCounts;
    for (size_t i = 0; i < design.counts.size() && i < counts.size(); ++i)
      design.counts[i] = counts[i];
  }
  const auto* mask = stencilTemplate.GetComponentInChildren<PaintMask>(true);
  const Texture* opening = mask ? mask->opening.get() : nullptr;
  if (!opening || opening->width() <= 0 || opening->height() <= 0) return design;
  constexpr int n = MakerDesign::kGrid;
  design.open.assign(n * n, 0);
  // Each cell is open when most of the texels it covers are: the grid is
  // about the size a strip stencil's opening shows on a phone.
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const int x0 = x * opening->width() / n, x1 = (x + 1) * opening->width() / n;
      const int y0 = y * opening->height() / n, y1 = (y + 1) * opening->height() / n;
      int open = 0, all = 0;
      for (int ty = y0; ty < std::max(y1, y0 + 1); ++ty)
        for (int tx = x0; tx < std::max(x1, x0 + 1); ++tx, ++all)
          open += (opening->GetPixel(tx, ty).a > 0.5f) != mask->openWhereClear ? 1 : 0;
      design.open[static_cast<size_t>(y * n + x)] = 2 * open > all ? 1 : 0;
    }
  }
  return design;
}

float OpeningSimilarity(const MakerDesign& a, const MakerDesign& b) {
  if (a.open.size() != b.open.size() || a.open.empty()) return 0;
  int both = 0, either = 0;
  for (size_t i = 0; i < a.open.size(); ++i) {
    both += a.open[i] & b.open[i];
    either += a.open[i] | b.open[i];
  }
  return either > 0 ? static_cast<float>(both) / static_cast<float>(either) : 0.0f;
}

bool EveryStencilReachable(const int count, const float distance, const float margin) {
  const std::vector<float> xs = StripPositions(count, distance);
  const float m = StripSlideMax(count, distance);
  constexpr int kSteps = 400;
  for (int i = 0; i < count; ++i) {
    bool reached = false;
    for (int s = 1; s < kSteps && !reached; ++s) {
      const float offset = -m + 2 * m * static_cast<float>(s) / kSteps;  // inside (-m, m)
      const float mine = std::abs(xs[static_cast<size_t>(i)] + offset);
      float others = std::numeric_limits<float>::infinity();
      for (int j = 0; j < count; ++j)
        if (j != i) others = std::min(others, std::abs(xs[static_cast<size_t>(j)] + offset));
      reached = mine + margin < others;
    }
    if (!reached) return false;
  }
  return true;
}

LevelMaker::LevelMaker(const int seed, const int firstNumber, const float stencilDistance,
                       std::vector<MakerDesign> designs)
    : seed_(static_cast<uint64_t>(static_cast<uint32_t>(seed))),
      firstNumber_(firstNumber),
      stencilDistance_(stencilDistance),
      designs_(std::move(designs)) {
  const size_t n = designs_.size();
  similarity_.assign(n * n, 0);
  for (size_t a = 0; a < n; ++a)
    for (size_t b = 0; b < n; ++b)
      similarity_[a * n + b] = a == b ? 1.0f : OpeningSimilarity(designs_[a], designs_[b]);
}

float LevelMaker::Similarity(const int a, const int b) const {
  return similarity_[static_cast<size_t>(a) * designs_.size() + static_cast<size_t>(b)];
}

float LevelMaker::Difficulty(const int number) const {
  const float along = static_cast<float>(number - firstNumber_) / kRampLevels;
  return std::clamp(along, 0.0f, 1.0f);
}

// The leads run through every design in a shuffled order, a new order each
// round; a round never starts with the design the last one ended on.
std::vector<int> LevelMaker::BlockOrder(const int block) const {
  const int n = static_cast<int>(designs_.size());
  const auto shuffled = [&](const int b) {
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    Random random(Mix(seed_ ^ 0x1EADull, static_cast<uint64_t>(b)));
    Shuffle(order, random);
    return order;
  };
  std::vector<int> order = shuffled(block);
  // Only the first two places move, so the round before ends as shuffled.
  if (block > 0 && n >= 3 && order.front() == shuffled(block - 1).back())
    std::swap(order[0], order[1]);
  return order;
}

int LevelMaker::Lead(const int number) const {
  const int n = static_cast<int>(designs_.size());
  if (n == 0) return -1;
  const int at = std::max(number, 0);
  return BlockOrder(at / n)[static_cast<size_t>(at % n)];
}

MadeChoice LevelMaker::Draw(const int number, const int attempt) const {
  MadeChoice choice;
  choice.number = number;
  choice.attempt = attempt;
  choice.stencilDistance = stencilDistance_;
  const int designs = static_cast<int>(designs_.size());
  if (designs < 2) return choice;
  Random random(Mix(Mix(seed_, static_cast<uint64_t>(number)), static_cast<uint64_t>(attempt)));
  const float t = Difficulty(number);

  // More stencils and more correct ones the further the player gets.
  const int most = std::min(6, designs - 2);
  const int stencils = std::clamp(static_cast<int>(std::floor(2.5 + 3.5 * t + random.Unit() - 0.5)),
                                  2, std::max(2, most));
  // Each stencil is laid once, so laying wrong fails a level only where it
  // has a decoy for every correct stencil: at most half the strip is correct.
  const int correct = std::clamp(static_cast<int>(std::floor(1.2 + 2.0 * t + random.Unit() - 0.5)),
                                 1, std::min(3, stencils / 2));
  choice.body = random.Below(2) == 0 ? CharacterType::female_01 : CharacterType::male_01;

  // The neighbours' leads stay off this strip, and this lead off theirs, so
  // no two levels in a row lay out the same stencils.
  const int lead = Lead(number);
  std::vector<int> pool;
  for (int d = 0; d < designs; ++d)
    if (d != lead && d != Lead(number - 1) && d != Lead(number + 1)) pool.push_back(d);

  std::vector<int> answer{lead};
  while (static_cast<int>(answer.size()) < correct && !pool.empty()) {
    std::vector<double> even(pool.size(), 1.0);
    answer.push_back(TakeWeighted(pool, even, random));
  }
  // Decoys: early on, unlike the answer; later, more and more like it.
  const double pull = -2.0 + 12.0 * t;
  std::vector<int> decoys;
  while (static_cast<int>(answer.size() + decoys.size()) < stencils && !pool.empty()) {
    std::vector<double> weights;
    for (const int d : pool) {
      float alike = 0;
      for (const int a : answer) alike = std::max(alike, Similarity(a, d));
      weights.push_back(Pull(pull * alike));
    }
    decoys.push_back(TakeWeighted(pool, weights, random));
  }

  std::vector<std::pair<int, bool>> strip;
  for (const int a : answer) strip.emplace_back(a, true);
  for (const int d : decoys) strip.emplace_back(d, false);
  Shuffle(strip, random);
  for (const auto& [design, right] : strip) {
    choice.strip.push_back(design);
    choice.correct.push_back(right);
  }
  return choice;
}

std::string LevelMaker::Check(const MadeChoice& choice) const {
  const int count = static_cast<int>(choice.strip.size());
  const int correct = choice.correctCount();
  if (count < 2 || count > 6) return "the strip holds " + std::to_string(count) + " stencils";
  if (correct < 1 || correct > 3 || correct > count - correct)
    return std::to_string(correct) + " correct stencils among " + std::to_string(count);
  const size_t body = static_cast<size_t>(choice.body);
  for (int i = 0; i < count; ++i) {
    const int a = choice.strip[static_cast<size_t>(i)];
    if (a < 0 || a >= static_cast<int>(designs_.size())) return "a design outside the list";
    const MakerDesign& design = designs_[static_cast<size_t>(a)];
    if (design.open.empty()) return "design " + std::to_string(a) + " has no opening";
    if (choice.correct[static_cast<size_t>(i)] && !(design.counts[body] >= kMinCount))
      return "design " + std::to_string(a) + " exposes " + std::to_string(design.counts[body]) +
             " vertices of the body, too few to cream";
    for (int j = 0; j < i; ++j) {
      const int b = choice.strip[static_cast<size_t>(j)];
      if (a == b) return "design " + std::to_string(a) + " twice on the strip";
      if (Similarity(a, b) >= kTooAlike)
        return "designs " + std::to_string(b) + " and " + std::to_string(a) +
               " look the same at the strip's size";
    }
  }
  // A twentieth of the spacing: the outermost of four, the longest strip
  // the slide range was first drawn for, has a tenth.
  if (!EveryStencilReachable(count, choice.stencilDistance, choice.stencilDistance * 0.05f))
    return "a stencil the slide cannot bring to the active place";
  return {};
}

MadeChoice LevelMaker::Choose(const int number, std::string* problem) const {
  MadeChoice choice;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    choice = Draw(number, attempt);
    const std::string why = Check(choice);
    if (why.empty()) {
      if (problem) problem->clear();
      return choice;
    }
    if (problem) *problem = why;
  }
  return choice;
}

Level MadeLevelRecord(const MadeChoice& choice, const LevelMakerSettings& settings,
                      const std::vector<std::shared_ptr<Sprite>>& pictures) {
  Level level;
  level.correctStencilCount = choice.correctCount();
  for (size_t i = 0; i < choice.strip.size(); ++i) {
    Stencil stencil;
    stencil.id = static_cast<int>(i);
    stencil.isCorrectStencil = choice.correct[i];
    const size_t design = static_cast<size_t>(choice.strip[i]);
    if (design < settings.stencils.size()) stencil.stencilPref = settings.stencils[design];
    level.stencils.push_back(std::move(stencil));
  }
  level.refImages = pictures;
  level.stencilDistance = choice.stencilDistance;
  level.characterType = choice.body;
  level.isMale = choice.body == CharacterType::male_01;
  // Two or three tans each on a spot of their own, as an authored level's.
  for (const MadeDropSpots& body : settings.dropSpots) {
    if (body.characterType != choice.body) continue;
    if (level.correctStencilCount == 2) level.dropSpots = body.two;
    if (level.correctStencilCount == 3) level.dropSpots = body.three;
  }
  return level;
}

}  // namespace suntan::game
