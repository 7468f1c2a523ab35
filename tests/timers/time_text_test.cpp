/*
 * Checks unit conversion and clock text through tables of cases, with no scene or running timer.
 * Conversions and wrapped parts are compared as floats within a tolerance, finished texts
 * character by character. A trace names the failing row of a table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "timers/text_time.h"
#include "timers/time_conversion.h"

namespace Quillmarrow::DevTools::Tallyloom {
namespace {

TEST(TimeConversion_Xs, ConvertsBetweenUnits) {
  struct Case {
    float t;
    Time_Ts from, to;
    float expected;
  };
  for (const Case& c : std::vector<Case>{
           {1, Time_Ts::Days, Time_Ts::Seconds, 60 * 60 * 24},
           {2, Time_Ts::Hours, Time_Ts::Seconds, 2 * 60 * 60},
           {2, Time_Ts::Minutes, Time_Ts::Seconds, 120},
           {90, Time_Ts::Seconds, Time_Ts::Minutes, 1.5f},
           {3, Time_Ts::Days, Time_Ts::Hours, 72},
           {36, Time_Ts::Hours, Time_Ts::Days, 1.5f},
           {7200, Time_Ts::Seconds, Time_Ts::Hours, 2},
           {4.25f, Time_Ts::Minutes, Time_Ts::Minutes, 4.25f},
           // Units past Days count as Days; there is no week unit.
           {1, static_cast<Time_Ts>(9), Time_Ts::Hours, 24},
       }) {
    SCOPED_TRACE(testing::Message() << c.t << " from " << int(c.from) << " to " << int(c.to));
    EXPECT_FLOAT_EQ(TimeConversion_Xs::ConvertTime(c.t, c.from, c.to), c.expected);
  }
}

// The time is converted to the unit and the remainder by the next larger unit is kept: 125 s
// leaves 5 past two minutes, 30 h leaves 6 past a day, 8 days leave 1 past a week. Below the step
// the fraction stays, as in 125 / 60 minutes.
TEST(TextTime_Xs, PartOfAUnitWrapsAtItsStep) {
  EXPECT_FLOAT_EQ(TextTime_Xs::GetCorrectStyle(125, Time_Ts::Seconds), 5);
  EXPECT_NEAR(TextTime_Xs::GetCorrectStyle(125, Time_Ts::Minutes), 125.0f / 60, 1e-5);
  EXPECT_FLOAT_EQ(TextTime_Xs::GetCorrectStyle(30 * 3600, Time_Ts::Hours), 6);
  EXPECT_FLOAT_EQ(TextTime_Xs::GetCorrectStyle(8 * 86400, Time_Ts::Days), 1);
  // The remainder takes the sign of the time, so a negative time gives a negative part rather than
  // 55.
  EXPECT_FLOAT_EQ(TextTime_Xs::GetCorrectStyle(-65, Time_Ts::Seconds), -5);
}

// The format applies to each part by itself. Normal puts a colon between parts, while Names ends
// each part with its letter and a space, the last one included. Larger units are cut off, not
// rounded: 100 s is 1.67 minutes and must show 01, not 02. Seconds alone on top are wrapped before
// they are rounded, so 59.6 can show as 60.
TEST(TextTime_Xs, ClockText) {
  struct Case {
    float t;
    Time_Ts top;
    Clock_Ts style;
    const char* format;
    std::string expected;
  };
  for (const Case& c : std::vector<Case>{
           {125, Time_Ts::Minutes, Clock_Ts::Normal, "00", "02:05"},
           {3725, Time_Ts::Hours, Clock_Ts::Normal, "00", "01:02:05"},
           {125, Time_Ts::Minutes, Clock_Ts::Names, "0", "2m 5s "},
           {3725, Time_Ts::Hours, Clock_Ts::Names, "00", "01h 02m 05s "},
           {0, Time_Ts::Hours, Clock_Ts::Normal, "00", "00:00:00"},
           // The top unit wraps too: hours fall off a minutes clock, days at 7.
           {3725, Time_Ts::Minutes, Clock_Ts::Normal, "00", "02:05"},
           {8 * 86400, Time_Ts::Days, Clock_Ts::Normal, "0", "1:0:0:0"},
           {75, Time_Ts::Seconds, Clock_Ts::Normal, "00", "15"},
           // Parts count whole seconds of the rounded time.
           {100, Time_Ts::Minutes, Clock_Ts::Normal, "00", "01:40"},
           {59.6f, Time_Ts::Minutes, Clock_Ts::Normal, "00", "01:00"},
           {119.4f, Time_Ts::Minutes, Clock_Ts::Normal, "00", "01:59"},
           {2.5f, Time_Ts::Minutes, Clock_Ts::Normal, "00", "00:02"},
           {3.5f, Time_Ts::Minutes, Clock_Ts::Normal, "00", "00:04"},
           // Alone on top, seconds are rounded on their own, halves to even.
           {59.6f, Time_Ts::Seconds, Clock_Ts::Normal, "00", "60"},
           {2.5f, Time_Ts::Seconds, Clock_Ts::Normal, "0", "2"},
           {3.5f, Time_Ts::Seconds, Clock_Ts::Normal, "0", "4"},
           // A style without separators joins the parts.
           {125, Time_Ts::Minutes, static_cast<Clock_Ts>(5), "00", "0205"},
       }) {
    SCOPED_TRACE(testing::Message() << c.t << " s, top " << int(c.top));
    EXPECT_EQ(TextTime_Xs::ClockTimer(c.t, c.top, c.style, c.format), c.expected);
  }
}

TEST(TextTime_Xs, AppendIdentifier) {
  // One string collects the output of all four calls, so a call that should add nothing is caught
  // as well: Normal adds a colon after hours but nothing after seconds, and an unknown style adds
  // nothing.
  std::string text;
  TextTime_Xs::AppendIdentifier(Clock_Ts::Normal, text, Time_Ts::Hours);
  TextTime_Xs::AppendIdentifier(Clock_Ts::Normal, text, Time_Ts::Seconds);
  TextTime_Xs::AppendIdentifier(Clock_Ts::Names, text, Time_Ts::Days);
  TextTime_Xs::AppendIdentifier(static_cast<Clock_Ts>(3), text, Time_Ts::Minutes);
  EXPECT_EQ(text, ":d ");
}

}  // namespace
}  // namespace Quillmarrow::DevTools::Tallyloom
