/*
 * Compares the portable number conversions with std::to_chars and std::from_chars, using the
 * standard library as the reference instead of stored expected text. Shortest float output is
 * tried on chosen edge values and then on a repeatable random sample. Scientific output and
 * reading use fixed tables of doubles and strings. Results are compared as exact text or exact
 * bits, along with error codes and end positions where these matter, so a near match fails.
 */
#include "platform/core/float_chars.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace suntan {
namespace {

// The browser build writes its traces with the portable versions; they must
// give the native standard library's text exactly.

std::string StandardShortest(const float value) {
  char text[64];
  // Given no format or precision, to_chars writes the fewest digits that read back as the same
  // float.
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end);
}

std::string PortableShortest(const float value) {
  char text[64];
  const auto [end, ec] = portable::ShortestChars(text, text + sizeof text, value);
  EXPECT_EQ(ec, std::errc());
  return std::string(text, end);
}

// Gathers values where shortest output is easiest to get wrong: signed zeros, the limits of the
// type, infinities, and the places where spacing or digit count changes.
std::vector<float> EdgeFloats() {
  using limits = std::numeric_limits<float>;
  std::vector<float> values = {0.0f,
                               -0.0f,
                               1.0f,
                               0.1f,
                               0.3f,
                               1e7f,
                               1e-5f,
                               1e-4f,
                               100000.0f,
                               1234567.0f,
                               12345678.0f,
                               123456792.0f,
                               16777216.0f,
                               1.5e10f,
                               1e15f,
                               1.2345e13f,
                               2.5f,
                               -3.75f,
                               0.016666668f,
                               9.999999e-5f,
                               limits::max(),
                               limits::min(),
                               limits::denorm_min(),
                               limits::lowest(),
                               limits::epsilon(),
                               limits::infinity(),
                               -limits::infinity()};
  // Powers of two and their neighbours, where the values that read back lie
  // unevenly on the two sides.
  for (int power = -149; power <= 127; ++power) {
    // The range runs from the smallest subnormal, 2^-149, to the largest power of two a float
    // holds, 2^127. Below a power of two the floats lie half as far apart as above it, except
    // among the subnormals.
    const float p = std::ldexp(1.0f, power);
    values.push_back(p);
    values.push_back(std::nextafter(p, 0.0f));
    values.push_back(std::nextafter(p, limits::infinity()));
  }
  // Powers of ten and their neighbours, where the digit count changes.
  for (int power = -45; power <= 38; ++power) {
    const float p = std::pow(10.0f, static_cast<float>(power));
    values.push_back(p);
    values.push_back(std::nextafter(p, 0.0f));
    values.push_back(std::nextafter(p, limits::infinity()));
  }
  return values;
}

TEST(FloatChars, ShortestTextMatchesTheStandardLibrary) {
  for (const float value : EdgeFloats()) {
    // The failure message prints the float's bits as an integer, which identifies the exact value
    // even when its decimal text is the thing in doubt.
    EXPECT_EQ(PortableShortest(value), StandardShortest(value)) << std::bit_cast<uint32_t>(value);
  }
  // A fixed seed repeats the same sequence on each run, so a failure can be reproduced.
  std::mt19937 random(17);
  for (int i = 0; i < 40000; ++i) {
    // Turning random bits into a float spreads the sample over all exponents, subnormals included.
    // Drawing evenly from a numeric range would give mostly large values.
    const float value = std::bit_cast<float>(static_cast<uint32_t>(random()));
    if (std::isnan(value)) continue;
    // Stops at the first mismatch, where the edge loop above carries on, so a broken conversion
    // does not print thousands of failures.
    ASSERT_EQ(PortableShortest(value), StandardShortest(value)) << std::bit_cast<uint32_t>(value);
  }
}

TEST(FloatChars, ShortestTextReportsAShortBuffer) {
  // "0.125" needs five characters, one more than fits. As with std::to_chars, the end pointer must
  // then equal the end of the buffer, and the text in it is not to be used.
  char text[4];
  const auto [end, ec] = portable::ShortestChars(text, text + sizeof text, 0.125f);
  EXPECT_EQ(ec, std::errc::value_too_large);
  EXPECT_EQ(end, text + sizeof text);
}

TEST(FloatChars, ScientificTextMatchesTheStandardLibrary) {
  // Includes rounding cases. 0.125 is exactly 1.25e-01, so precision 1 is a true tie and goes to
  // the even digit, 1.2e-01. 2.675 has no exact binary form, so its stored value decides. 9.995 at
  // precision 0 carries into a new digit and becomes 1e+01.
  const double values[] = {0.0,
                           -0.0,
                           1.0,
                           2.675,
                           1.005,
                           0.125,
                           9.995,
                           123456789.0,
                           1e-300,
                           1e300,
                           5e-324,
                           -42.5,
                           std::numeric_limits<double>::infinity()};
  for (const double value : values) {
    for (const int precision : {0, 1, 6, 14, 16}) {
      // Far more than needed: at precision 16 the longest text has a sign, 17 digits, a point and
      // a five-character exponent, 24 in all.
      char a[400], b[400];
      const auto standard =
          std::to_chars(a, a + sizeof a, value, std::chars_format::scientific, precision);
      const auto ours = portable::ScientificChars(b, b + sizeof b, value, precision);
      EXPECT_EQ(std::string(b, ours.ptr), std::string(a, standard.ptr))
          << value << " at " << precision;
    }
  }
}

TEST(FloatChars, ReadingMatchesTheStandardLibrary) {
  // Mixes complete numbers, numbers followed by other text, input that is rejected, and values
  // beyond the range of a double. A leading plus or space is rejected, and "0x10" reads as 0 and
  // stops at the x.
  const char* texts[] = {"0",
                         "-0",
                         "2.5",
                         "1e3",
                         "1E-3",
                         ".5",
                         "5.",
                         "-.5e2",
                         "1e",
                         "1e+",
                         "1e+5x",
                         "12abc",
                         "",
                         "-",
                         ".",
                         "+1",
                         " 1",
                         "0x10",
                         "inf",
                         "-Infinity",
                         "infx",
                         "nan",
                         "NaN(abc)",
                         "nan(",
                         "1e400",
                         "-1e400",
                         "1e-400",
                         "4.9e-324",
                         "2.2250738585072011e-308",
                         "0.016666666666666666",
                         "1.7976931348623157e308",
                         "00012",
                         "1..2",
                         "e5"};
  for (const char* text : texts) {
    const std::string s = text;
    // Both start at 7, so when the standard call fails and leaves its output alone, the portable
    // one must leave its own alone too.
    double standardValue = 7, ourValue = 7;
    const auto standard = std::from_chars(s.data(), s.data() + s.size(), standardValue);
    const auto ours = portable::ReadDouble(s.data(), s.data() + s.size(), ourValue);
    EXPECT_EQ(ours.ec, standard.ec) << '"' << text << '"';
    // Compares how much was consumed. An unfinished exponent is given back, so "1e+" stops after 1
    // character, while "1e+5x" stops after 4.
    EXPECT_EQ(ours.ptr - s.data(), standard.ptr - s.data()) << '"' << text << '"';
    // NaN has many bit patterns, so only its being NaN and its sign are compared.
    if (std::isnan(standardValue)) {
      EXPECT_TRUE(std::isnan(ourValue)) << '"' << text << '"';
      EXPECT_EQ(std::signbit(ourValue), std::signbit(standardValue)) << '"' << text << '"';
    } else {
      // Comparing bits tells -0 from 0, which == treats as equal, and allows no rounding
      // difference.
      EXPECT_EQ(std::bit_cast<uint64_t>(ourValue), std::bit_cast<uint64_t>(standardValue))
          << '"' << text << '"';
    }
  }
}

}  // namespace
}  // namespace suntan
