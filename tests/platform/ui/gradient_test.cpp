/*
 * Checks how a Gradient turns a time into a colour and how its Codec carries the keys to and from
 * JSON. Evaluate blends the colour keys and the alpha keys as two separate lists, and ExpectColor
 * compares the result channel by channel. The codec test reads, writes and reads again, then feeds
 * in broken JSON and looks at the errors gathered by the JsonOnly context.
 */
#include <gtest/gtest.h>

#include "support/json_only_context.h"

#include "platform/ui/gradient.h"

namespace suntan {
namespace {

void ExpectColor(const Color& actual, const Color& expected, const std::string& what) {
  EXPECT_NEAR(actual.r, expected.r, 1e-5f) << what << " r";
  EXPECT_NEAR(actual.g, expected.g, 1e-5f) << what << " g";
  EXPECT_NEAR(actual.b, expected.b, 1e-5f) << what << " b";
  EXPECT_NEAR(actual.a, expected.a, 1e-5f) << what << " a";
}

TEST(Gradients, BlendLinearlyBetweenKeysAndHoldOutside) {
  Gradient gradient;
  // Keys out of order on purpose.
  gradient.colorKeys = {{1, {0, 0, 1, 1}}, {0.5f, {0, 1, 0, 1}}, {0, {1, 0, 0, 1}}};
  // The alpha keys have their own times, so alpha follows its own ramp: at 0.25 it is 1 - 0.05 /
  // 0.4 = 0.875, while the colour is halfway from red to green.
  gradient.alphaKeys = {{0.2f, 1}, {0.6f, 0}};
  struct Case {
    float time;
    Color expected;
  };
  for (const Case c :
       {Case{-1, {1, 0, 0, 1}}, Case{0, {1, 0, 0, 1}}, Case{0.25f, {0.5f, 0.5f, 0, 0.875f}},
        Case{0.5f, {0, 1, 0, 0.25f}}, Case{0.75f, {0, 0.5f, 0.5f, 0}}, Case{1, {0, 0, 1, 0}},
        Case{3, {0, 0, 1, 0}}}) {
    ExpectColor(gradient.Evaluate(c.time), c.expected, "at " + std::to_string(c.time));
  }
}

TEST(Gradients, WithFewKeysGiveAFlatColour) {
  Gradient gradient;
  ExpectColor(gradient.Evaluate(0.3f), Color::White(), "default");
  // The 0.1 in this key's colour must not show up: with the alpha keys cleared, the result is
  // opaque.
  gradient.colorKeys = {{0.7f, {0.2f, 0.4f, 0.6f, 0.1f}}};
  gradient.alphaKeys.clear();
  ExpectColor(gradient.Evaluate(0), {0.2f, 0.4f, 0.6f, 1}, "one key; alpha only from alpha keys");
  ExpectColor(gradient.Evaluate(1), {0.2f, 0.4f, 0.6f, 1}, "one key, after it");
  gradient.colorKeys.clear();
  ExpectColor(gradient.Evaluate(0.5f), Color::White(), "no keys");
}

using testing::JsonOnly;

TEST(GradientContent, ReadsKeysAndReportsWhatIsWrongWhere) {
  TypeRegistry registry;
  JsonOnly ctx(registry);
  Gradient gradient;
  Codec<Gradient>::Read(gradient, json::parse(R"({
      "colorKeys": [{"time": 0, "color": [1, 0, 0]}, {"time": 1, "color": "#0000ff"}],
      "alphaKeys": [{"time": 0, "alpha": 0.5}]})"),
                        ctx);
  // gtest evaluates the streamed part on failure alone, so front() is not reached while the list
  // is empty.
  EXPECT_TRUE(ctx.errors.empty()) << ctx.errors.front();
  ExpectColor(gradient.Evaluate(0.5f), {0.5f, 0, 0.5f, 0.5f}, "read back");

  const Gradient before = gradient;
  const json written = Codec<Gradient>::Write(gradient, WriteContext(registry));
  Gradient again;
  Codec<Gradient>::Read(again, written, ctx);
  ExpectColor(again.Evaluate(0.25f), before.Evaluate(0.25f), "written and read again");

  struct Case {
    const char* json;
    const char* where;
  };
  for (const Case c : {Case{R"([1, 2])", ""}, Case{R"({"colourKeys": []})", "colourKeys"},
                       Case{R"({"alphaKeys": 3})", "alphaKeys"},
                       Case{R"({"colorKeys": [{"time": "soon"}]})", "colorKeys[0].time"},
                       Case{R"({"colorKeys": [{"time": 0, "color": true}]})", "colorKeys[0].color"},
                       Case{R"({"alphaKeys": [5]})", "alphaKeys[0]"}}) {
    // A new context per row keeps earlier errors out of the count of exactly one.
    JsonOnly fresh(registry);
    Gradient target;
    Codec<Gradient>::Read(target, json::parse(c.json), fresh);
    ASSERT_EQ(fresh.errors.size(), 1u) << c.json;
    // rfind with position 0 is a prefix test; the empty path of the first row matches whatever the
    // message says.
    EXPECT_EQ(fresh.errors[0].rfind(c.where, 0), 0u) << fresh.errors[0];
  }
}

}  // namespace
}  // namespace suntan
