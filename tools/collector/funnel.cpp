/*
 * Works out how far players got, level by level, and shows it as a text table or a bar chart.
 * ComputeFunnel replays each player's events in order and gathers players and attempt times per
 * level into rows; PrintFunnel and DrawFunnel only read those rows. The chart is painted into a
 * plain RGB buffer, with glyphs from a TrueType font blended over it, and saved as PNG.
 */
#include "funnel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
// Static: the renderer, linked beside the funnel in some programs, has its own.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace suntan::collector {
namespace {

// The whole text must be a plain number: "12" gives 12, while "", " 3", "+3", "12a" and "0" give
// nothing. The upper limit also bounds the table, since ComputeFunnel makes a row for each level
// up to the highest.
std::optional<int> LevelOf(const std::string& text) {
  int level = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), level);
  if (error != std::errc() || end != text.data() + text.size() || level < 1 || level > 100000)
    return std::nullopt;
  return level;
}

// Takes a copy because it sorts. With an even count it averages the middle two: 9, 3, 8, 4 sorts
// to 3, 4, 8, 9 and gives 6.
std::optional<double> Median(std::vector<double> values) {
  if (values.empty()) return std::nullopt;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

Funnel ComputeFunnel(std::vector<Event> events) {
  // The grouping below needs each player's events side by side and in sequence. Sorting here makes
  // that independent of the caller; PostgreSQL, for one, orders text by the database's collation.
  std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return a.player != b.player ? a.player < b.player : a.seq < b.seq;
  });
  struct Level {
    // Sets of players, so that someone who fails a level five times counts once in `failed`.
    // `seconds` holds one value for each timed attempt, so one player can add several.
    std::set<std::string> started, completed, failed, stopped;
    std::vector<double> seconds;
  };
  std::map<int, Level> levels;
  Funnel funnel;
  funnel.events = events.size();
  for (size_t first = 0; first < events.size();) {
    size_t end = first;
    while (end < events.size() && events[end].player == events[first].player) ++end;
    const std::string& player = events[first].player;
    ++funnel.players;
    // The level and time of the last Start that no Complete or Fail has ended.
    int openLevel = 0;
    int64_t openTime = 0;
    std::optional<int> last;
    for (size_t i = first; i < end; ++i) {
      const Event& e = events[i];
      const std::optional<int> level = LevelOf(e.text);
      // An event without a level number changes nothing here, though it is in the event total and
      // its player is in the player total.
      if (!level) continue;
      last = *level;
      Level& row = levels[*level];
      if (e.status == "Start") {
        row.started.insert(player);
        // A second Start replaces the first, so an abandoned attempt adds no time. For Start 1 at
        // 1000 ms, Start 1 at 5000 ms and Complete 1 at 8000 ms, the level gets one time of 3.0
        // seconds.
        openLevel = *level;
        openTime = e.timeMs;
        continue;
      }
      (e.status == "Complete" ? row.completed : row.failed).insert(player);
      // Only an end on the level that was started is timed, and a clock that went back between the
      // two gives no time rather than a negative one.
      if (openLevel == *level && e.timeMs >= openTime)
        row.seconds.push_back(static_cast<double>(e.timeMs - openTime) / 1000.0);
      // Closes the attempt; 0 is never a level, so a second end without a new Start is not timed.
      openLevel = 0;
    }
    // A player counts as stopped at the level of the last readable event, even when that event is
    // a Complete.
    if (last) levels[*last].stopped.insert(player);
    first = end;
  }
  const int highest = levels.empty() ? 0 : levels.rbegin()->first;
  // Goes through every number from 1, and levels[level] makes an empty entry for one that nobody
  // played, so rows[i] is level i + 1 without gaps.
  for (int level = 1; level <= highest; ++level) {
    const Level& l = levels[level];
    funnel.rows.push_back({level, static_cast<int>(l.started.size()),
                           static_cast<int>(l.completed.size()), static_cast<int>(l.failed.size()),
                           static_cast<int>(l.stopped.size()), Median(l.seconds),
                           static_cast<int>(l.seconds.size())});
  }
  return funnel;
}

void PrintFunnel(const Funnel& funnel, std::ostream& out) {
  out << "level funnel of " << funnel.players << " players, " << funnel.events << " events\n";
  out << "level  started  completed  failed  stopped  median time\n";
  for (const FunnelRow& r : funnel.rows) {
    char line[128];
    // Stays "-" when no attempt at the level was timed.
    char median[32] = "-";
    if (r.medianSeconds) std::snprintf(median, sizeof(median), "%.1f s", *r.medianSeconds);
    std::snprintf(line, sizeof(line), "%5d  %7d  %9d  %6d  %7d  %11s\n", r.level, r.started,
                  r.completed, r.failed, r.stopped, median);
    out << line;
  }
}

namespace {

struct Rgb {
  uint8_t r, g, b;
};

// Pixels are stored row by row from the top, three bytes each, with no padding between rows.
class Picture {
 public:
  Picture(int width, int height, Rgb background)
      : width_(width), height_(height), pixels_(static_cast<size_t>(width * height) * 3) {
    FillRect(0, 0, width, height, background);
  }

  void FillRect(int x, int y, int w, int h, Rgb c) {
    // The bounds are cut to the picture, so a rectangle partly outside is drawn in part and one
    // fully outside not at all.
    for (int py = std::max(0, y); py < std::min(height_, y + h); ++py)
      for (int px = std::max(0, x); px < std::min(width_, x + w); ++px) Blend(px, py, c, 255);
  }

  void Blend(int x, int y, Rgb c, int alpha) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || alpha <= 0) return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 3];
    // Adding 127 before the division rounds to the nearest value: white under black at alpha 128
    // gives (255 * 127 + 127) / 255 = 127. Alpha 255 gives exactly the new colour.
    const auto mix = [alpha](uint8_t under, uint8_t over) {
      return static_cast<uint8_t>((under * (255 - alpha) + over * alpha + 127) / 255);
    };
    p[0] = mix(p[0], c.r);
    p[1] = mix(p[1], c.g);
    p[2] = mix(p[2], c.b);
  }

  bool Write(const std::string& file) const {
    return stbi_write_png(file.c_str(), width_, height_, 3, pixels_.data(), width_ * 3) != 0;
  }

 private:
  int width_, height_;
  std::vector<uint8_t> pixels_;
};

class TextDrawer {
 public:
  bool Load(const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    // stb_truetype keeps a pointer to these bytes, so data_ must stay unchanged for as long as
    // font_ is used. A file that cannot be opened leaves it empty, which is tested before the font
    // code reads it.
    data_.assign(std::istreambuf_iterator<char>(in), {});
    if (data_.empty() ||
        !stbtt_InitFont(&font_, data_.data(), stbtt_GetFontOffsetForIndex(data_.data(), 0))) {
      error = "cannot read the font " + file;
      return false;
    }
    return true;
  }

  // Adds up the advances without kerning, just as Draw moves its pen, so that text aligned by this
  // width lands where it should.
  float Width(const std::string& text, float size) const {
    const float scale = stbtt_ScaleForPixelHeight(&font_, size);
    float width = 0;
    for (const char c : text) {
      int advance = 0, left = 0;
      stbtt_GetCodepointHMetrics(&font_, static_cast<unsigned char>(c), &advance, &left);
      width += static_cast<float>(advance) * scale;
    }
    return width;
  }

  // `x` is where the text starts (align 0), its middle (0.5) or its end (1);
  // `baseline` the y of its baseline.
  void Draw(Picture& picture, const std::string& text, float x, int baseline, float size, Rgb c,
            float align = 0) const {
    const float scale = stbtt_ScaleForPixelHeight(&font_, size);
    // Text 40 pixels wide at x = 100 starts at 100, 80 or 60 for align 0, 0.5 or 1.
    float pen = x - Width(text, size) * align;
    for (const char ch : text) {
      // One byte is one character, and the cast keeps bytes above 127 from becoming negative code
      // points.
      const int code = static_cast<unsigned char>(ch);
      int w = 0, h = 0, ox = 0, oy = 0;
      unsigned char* bitmap =
          stbtt_GetCodepointBitmap(&font_, scale, scale, code, &w, &h, &ox, &oy);
      // Only the drawing position is rounded; the pen keeps its fraction, so rounding errors do
      // not add up along the line.
      const int left = static_cast<int>(std::lround(pen));
      for (int y = 0; y < h; ++y)
        for (int gx = 0; gx < w; ++gx)
          picture.Blend(left + ox + gx, baseline + oy + y, c, bitmap[y * w + gx]);
      stbtt_FreeBitmap(bitmap, nullptr);
      int advance = 0, bearing = 0;
      stbtt_GetCodepointHMetrics(&font_, code, &advance, &bearing);
      pen += static_cast<float>(advance) * scale;
    }
  }

 private:
  std::vector<unsigned char> data_;
  stbtt_fontinfo font_{};
};

}  // namespace

bool DrawFunnel(const Funnel& funnel, const std::string& fontFile, const std::string& pngFile,
                std::string& error) {
  TextDrawer text;
  if (!text.Load(fontFile, error)) return false;
  constexpr Rgb kPaper{255, 250, 238}, kInk{29, 42, 68}, kGrid{226, 218, 200};
  constexpr Rgb kColours[] = {{91, 141, 214}, {47, 191, 113}, {226, 87, 76}, {160, 160, 160}};
  const char* const kNames[] = {"started", "completed", "failed", "stopped there"};
  // At least one group's width, even for a funnel without rows.
  const int levels = std::max<int>(1, static_cast<int>(funnel.rows.size()));
  const int group = 112;
  const int left = 90, right = 40, top = 130, plot = 440, bottom = 110;
  // Up to 6 levels fit into the least width of 900; 7 need 90 + 40 + 7 * 112 = 914.
  const int width = std::max(900, left + right + levels * group);
  const int height = top + plot + bottom;
  Picture picture(width, height, kPaper);
  // Starts at 1 so that `ceiling`, which is divided by below, cannot be 0.
  int most = 1;
  for (const FunnelRow& r : funnel.rows) most = std::max({most, r.started, r.completed, r.failed});
  // Grid lines at round numbers of players.
  const int step = most > 50 ? 20 : most > 20 ? 10 : most > 10 ? 5 : 2;
  // Rounds up to a whole step, so the top grid line is at or above `most`: 37 players give step 10
  // and ceiling 40.
  const int ceiling = (most + step - 1) / step * step;
  const int base = top + plot;
  for (int v = 0; v <= ceiling; v += step) {
    // y grows downwards, so values are taken off the base line: with ceiling 40, 20 players lie at
    // 570 - 220 = 350.
    const int y = base - v * plot / ceiling;
    picture.FillRect(left, y, width - left - right, 1, kGrid);
    text.Draw(picture, std::to_string(v), left - 10.f, y + 6, 18, kInk, 1);
  }
  text.Draw(picture,
            "Level funnel: " + std::to_string(funnel.players) + " players, " +
                std::to_string(funnel.events) + " events",
            static_cast<float>(left), 44, 30, kInk);
  float legend = static_cast<float>(left);
  for (int i = 0; i < 4; ++i) {
    picture.FillRect(static_cast<int>(legend), 70, 22, 22, kColours[i]);
    text.Draw(picture, kNames[i], legend + 30, 89, 20, kInk);
    // Moves on by the measured width of the name, so the next colour square clears it in whatever
    // font was loaded.
    legend += 30 + text.Width(kNames[i], 20) + 34;
  }
  text.Draw(picture, "players", 12, top - 14, 18, kInk);
  const int bar = 22;
  for (size_t i = 0; i < funnel.rows.size(); ++i) {
    const FunnelRow& r = funnel.rows[i];
    // Four bars of 22 take 88 of a group's 112 pixels, leaving 12 on each side; the first level's
    // bars start at 102.
    const int x0 = left + static_cast<int>(i) * group + (group - 4 * bar) / 2;
    const int counts[] = {r.started, r.completed, r.failed, r.stopped};
    for (int k = 0; k < 4; ++k) {
      const int h = counts[k] * plot / ceiling;
      // Drawn 3 pixels narrower than its slot, which leaves a gap between neighbours.
      picture.FillRect(x0 + k * bar, base - h, bar - 3, h, kColours[k]);
      if (counts[k] > 0)
        text.Draw(picture, std::to_string(counts[k]), x0 + k * bar + (bar - 3) / 2.f, base - h - 5,
                  14, kInk, 0.5f);
    }
    const float middle = left + static_cast<float>(i) * group + group / 2.f;
    text.Draw(picture, "Level " + std::to_string(r.level), middle, base + 32, 20, kInk, 0.5f);
    char median[32] = "no time";
    // Whole seconds here, where the printed table gives tenths.
    if (r.medianSeconds) std::snprintf(median, sizeof(median), "%.0f s", *r.medianSeconds);
    text.Draw(picture, median, middle, base + 60, 18, kInk, 0.5f);
  }
  text.Draw(picture, "median time of an attempt, from its Start to its Complete or Fail",
            static_cast<float>(left), base + 96, 18, {90, 98, 120});
  if (!picture.Write(pngFile)) {
    error = "cannot write " + pngFile;
    return false;
  }
  return true;
}

}  // namespace suntan::collector
