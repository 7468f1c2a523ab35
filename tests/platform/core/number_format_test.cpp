#include "platform/core/number_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace suntan {
namespace {

struct PatternCase {
  double value;
  const char* pattern;
  const char* expected;
};

TEST(NumberFormat, PatternsOfDoubles) {
  const PatternCase cases[] = {
      // Clock digits as the timers use them.
      {5, "00", "05"},
      {0, "00", "00"},
      {125, "0", "125"},
      {1234, "00", "1234"},  // the whole part is never cut
      {12.345, "00.00", "12.35"},
      {3.5, "00.00", "03.50"},
      {0.004, "00.00", "00.00"},
      // Rounding half away from zero at the last placeholder.
      {2.5, "0", "3"},
      {-2.5, "0", "-3"},
      {0.5, "0", "1"},
      {0.49, "0", "0"},
      {9.995, "0.00", "10.00"},
      {99.96, "00.0", "100.0"},
      {2.675, "0.00", "2.68"},  // stored just below 2.675, meant as 2.675
      {1.005, "0.00", "1.01"},
      {0.125, "0.00", "0.13"},
      // '#' shows a digit only when it counts.
      {1.5, "#.##", "1.5"},
      {1, "#.##", "1"},
      {0.5, "#.##", ".5"},
      {0, "#", ""},
      {0, "#.##", ""},
      {42, "#", "42"},
      {1.5, "0.0#", "1.5"},
      {1.234, "0.0#", "1.23"},
      {1.5, "0.#0", "1.50"},  // the last '0' sets how many fraction digits always show
      {7, "#0", "7"},
      {0.2, "#0", "0"},
      // Negatives; one that rounds to zero loses its sign.
      {-5, "00", "-05"},
      {-12.345, "0.0", "-12.3"},
      {-0.001, "0.00", "0.00"},
      {-0.0, "0", "0"},
      // Literals are copied where they stand, digits fill the placeholders right to left.
      {12.5, "0.0 s", "12.5 s"},
      {3, "[00]", "[03]"},
      {1234, "0-0", "123-4"},
      {50, "0%", "50%"},         // no scaling
      {1234, "#,##0", "1,234"},  // ',' is a literal, not grouping
      {123456, "#,##0", "123,456"},
      {1.25, "0.0.0", "1.2.5"},  // only the first '.' is the point
      {12.5, ".00", "12.50"},
      {7, "x", "x"},
      // Large and small magnitudes: 15 significant digits, then zeros.
      {1e20, "0", "100000000000000000000"},
      {123456789012345678.0, "0", "123456789012346000"},
      {1e-20, "0.00", "0.00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatNumber(c.value, c.pattern), c.expected)
        << "value " << c.value << ", pattern \"" << c.pattern << "\"";
  }
}

TEST(NumberFormat, FloatsRoundAsTheDecimalTheyShow) {
  // 2.675f is stored as 2.67499995...; seven digits read it as 2.675.
  EXPECT_EQ(FormatNumber(2.675f, "0.00"), "2.68");
  EXPECT_EQ(FormatNumber(0.1f, "0.0000000000"), "0.1000000000");
  EXPECT_EQ(FormatNumber(59.999f, "00.00"), "60.00");
  EXPECT_EQ(FormatNumber(123456789.0f, "0"), "123456800");
  // The same value as a double keeps its 15 digits.
  EXPECT_EQ(FormatNumber(static_cast<double>(0.1f), "0.0000000000"), "0.1000000015");
}

TEST(NumberFormat, WholeNumbersAreExact) {
  EXPECT_EQ(FormatNumber(7, "00"), "07");
  EXPECT_EQ(FormatNumber(-7, "000"), "-007");
  EXPECT_EQ(FormatNumber(0, "#"), "");
  EXPECT_EQ(FormatNumber(12, "0.00"), "12.00");
  EXPECT_EQ(FormatNumber(std::numeric_limits<std::int64_t>::max(), "0"), "9223372036854775807");
  EXPECT_EQ(FormatNumber(std::numeric_limits<std::int64_t>::min(), "0"), "-9223372036854775808");
  EXPECT_EQ(FormatNumber(std::numeric_limits<std::uint64_t>::max(), "0"), "18446744073709551615");
  EXPECT_EQ(FormatNumber(1000000, ""), "1000000");
}

TEST(NumberFormat, NonFiniteAndEmptyPattern) {
  EXPECT_EQ(FormatNumber(std::numeric_limits<double>::quiet_NaN(), "00"), "NaN");
  EXPECT_EQ(FormatNumber(std::numeric_limits<float>::infinity(), "00"), "Infinity");
  EXPECT_EQ(FormatNumber(-std::numeric_limits<double>::infinity(), "0.0"), "-Infinity");
  EXPECT_EQ(FormatNumber(0.1 + 0.2, ""), "0.3");
  EXPECT_EQ(FormatNumber(2.5f, ""), "2.5");
}

TEST(NumberFormat, GeneralFormOfFloats) {
  const struct {
    float value;
    const char* expected;
  } cases[] = {
      {0, "0"},
      {-0.0f, "0"},
      {1, "1"},
      {0.5f, "0.5"},
      {-0.5f, "-0.5"},
      {0.1f, "0.1"},
      {12.34567f, "12.34567"},
      {12.345678f, "12.34568"},
      {100, "100"},
      {1234567, "1234567"},
      {9999999, "9999999"},  // whole numbers below ten million stay plain digits
      {10000000, "1E+07"},
      {12345678, "1.234568E+07"},
      {-25000000, "-2.5E+07"},
      {3.4028235e38f, "3.402823E+38"},
      {0.0001f, "0.0001"},
      {0.00001f, "1E-05"},
      {0.000123456f, "0.000123456"},
      {1.5e-7f, "1.5E-07"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {-std::numeric_limits<float>::infinity(), "-Infinity"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatGeneral(c.value), c.expected) << "value " << c.value;
  }
}

}  // namespace
}  // namespace suntan
