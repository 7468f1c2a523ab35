#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace suntan {

// Numbers as text, the same on every machine: the decimal point is always '.',
// whatever the C locale says.
//
// Numeric patterns:
//   '0'  a digit that is always shown (leading and trailing zeros included);
//   '#'  a digit shown only when significant;
//   '.'  the first one is the decimal point, printed only when a fraction
//        digit follows it;
//   anything else, later '.' included, is a literal copied as is ('%' and ','
//   too: no scaling, no grouping).
// The integer part is never cut: digits beyond the placeholders go where the
// leftmost placeholder stands ("00" gives "1234" for 1234). The number is
// rounded half away from zero at the last fraction placeholder. A negative
// number gets a leading '-', unless it rounds to zero. An empty pattern gives
// the general form. NaN and infinities print as "NaN", "Infinity",
// "-Infinity".
//
// Before rounding, a double is taken to 15 significant digits and a float to
// 7, the decimal the value was meant to be: 2.675 and 2.675f both give "2.68"
// with "0.00", although neither is stored as exactly 2.675.
std::string FormatNumber(double value, std::string_view pattern);
std::string FormatNumber(float value, std::string_view pattern);

// Whole numbers are formatted exactly, every digit of them.
std::string FormatWholeNumber(bool negative, std::uint64_t magnitude, std::string_view pattern);

template <std::integral T>
std::string FormatNumber(T value, std::string_view pattern) {
  const auto bits = static_cast<std::uint64_t>(value);
  if constexpr (std::is_signed_v<T>) {
    if (value < 0) return FormatWholeNumber(true, 0 - bits, pattern);
  }
  return FormatWholeNumber(false, bits, pattern);
}

// The general decimal form of a float: at most 7 significant digits, no
// trailing zeros, fixed notation while the decimal exponent lies in -4..6
// ("1", "0.5", "12.34567", "1234567", "0.0001"), else scientific with a signed
// two-digit exponent ("1E+07", "1.234568E+07", "1E-05"). Negative zero prints
// as "0".
std::string FormatGeneral(float value);

}  // namespace suntan
