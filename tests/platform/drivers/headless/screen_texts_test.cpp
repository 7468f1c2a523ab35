/*
 * Checks the JSON list that ScreenTextsJson makes from a list of UI drawings. The tests build
 * texts and images with two small helpers, parse the output and compare values, so spacing and key
 * order do not matter. Whether a text counts as covered depends on drawing order as well as on
 * place and opacity.
 */
#include "platform/drivers/screen_texts.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace suntan {
namespace {

// The colour parts are exact binary fractions, so they compare equal after the trip through JSON.
UiText Text(std::string text, ScreenRect rect) {
  UiText draw;
  draw.text = std::move(text);
  draw.rect = rect;
  draw.color = Color(0.25f, 0.5f, 0.75f, 1.0f);
  return draw;
}

UiImage Image(ScreenRect rect, float alpha) {
  UiImage draw;
  draw.rect = rect;
  draw.color = Color(0, 0, 0, alpha);
  return draw;
}

TEST(ScreenTextsTest, ATrickyTextComesBackAsItWasDrawn) {
  // Quotes, a backslash, control characters and text beyond ASCII.
  const std::string tricky = "say \"hi\" \\ to\tthe\nsun\x01 — crème ☀";
  const std::string json = ScreenTextsJson({Text(tricky, {10, 20, 30, 40})});
  const nlohmann::json texts = nlohmann::json::parse(json);
  ASSERT_EQ(texts.size(), 1u) << json;
  EXPECT_EQ(texts[0]["text"], tricky);
  EXPECT_EQ(texts[0]["rect"], nlohmann::json({10.0, 20.0, 30.0, 40.0}));
  EXPECT_EQ(texts[0]["color"], nlohmann::json({0.25, 0.5, 0.75, 1.0}));
  EXPECT_EQ(texts[0]["covered"], false);
  // JSON strings may not hold raw control characters, so both must be escaped. The search spans
  // the whole output, which also rules out tabs as indentation.
  EXPECT_EQ(json.find('\t'), std::string::npos) << "a raw control character: " << json;
  EXPECT_EQ(json.find('\x01'), std::string::npos) << "a raw control character: " << json;
}

TEST(ScreenTextsTest, BytesThatAreNotUtf8DoNotLoseTheList) {
  const std::string json =
      ScreenTextsJson({Text("ok", {0, 0, 1, 1}), Text("bad \xff\xfe byte", {0, 0, 1, 1})});
  const nlohmann::json texts = nlohmann::json::parse(json);
  ASSERT_EQ(texts.size(), 2u) << json;
  EXPECT_EQ(texts[0]["text"], "ok");
  // Each invalid byte becomes its own U+FFFD, EF BF BD in UTF-8, and the text around it stays.
  EXPECT_EQ(texts[1]["text"], "bad \xEF\xBF\xBD\xEF\xBF\xBD byte");
}

TEST(ScreenTextsTest, ATextIsCoveredOnlyByAPictureDrawnAfterItOverItsMiddle) {
  const ScreenRect box{100, 100, 40, 20};  // middle at (120, 110)
  struct Case {
    const char* what;
    std::vector<UiDraw> ui;
    bool covered;
  };
  // The corner card starts at (130, 112), so it overlaps the box but misses (120, 110). The next
  // card has its own corner exactly there, which shows that the edge counts as inside.
  const std::vector<Case> cases = {
      {"nothing after it", {Text("t", box)}, false},
      {"a backdrop after it", {Text("t", box), Image({0, 0, 540, 960}, 0.6f)}, true},
      {"a backdrop before it", {Image({0, 0, 540, 960}, 0.6f), Text("t", box)}, false},
      {"a faint picture after it", {Text("t", box), Image({0, 0, 540, 960}, 0.1f)}, false},
      {"a card over its corner only", {Text("t", box), Image({130, 112, 50, 50}, 1.0f)}, false},
      {"a card just reaching its middle", {Text("t", box), Image({120, 110, 5, 5}, 1.0f)}, true},
      {"another text after it", {Text("t", box), Text("u", {0, 0, 540, 960})}, false},
  };
  for (const Case& c : cases) {
    const nlohmann::json texts = nlohmann::json::parse(ScreenTextsJson(c.ui));
    // The last case lists two texts, hence "at least". Index 0 is "t" in each case because images
    // add no entry.
    ASSERT_GE(texts.size(), 1u) << c.what;
    EXPECT_EQ(texts[0]["covered"], c.covered) << c.what;
  }
}

TEST(ScreenTextsTest, OnlyTextsAreListedInDrawingOrder) {
  const nlohmann::json texts = nlohmann::json::parse(ScreenTextsJson(
      {Image({0, 0, 1, 1}, 1), Text("a", {}), Image({0, 0, 1, 1}, 1), Text("b", {})}));
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0]["text"], "a");
  EXPECT_EQ(texts[1]["text"], "b");
  EXPECT_EQ(nlohmann::json::parse(ScreenTextsJson({})), nlohmann::json::array());
}

}  // namespace
}  // namespace suntan
