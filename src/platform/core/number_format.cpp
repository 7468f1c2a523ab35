/*
 * Formats numbers by a pattern of '0' and '#' placeholders, or in a general form when the pattern
 * is empty. Each value first becomes a Decimal, so rounding, padding and carrying happen on
 * characters and add no binary error. Floating-point values are cut to a fixed number of
 * significant digits on the way in, while whole numbers keep all of theirs. ApplyPattern then
 * rounds to the pattern's fraction length and fills the placeholders. NaN and the infinities have
 * no digits and are answered before any of this.
 */
#include "platform/core/number_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "platform/core/float_chars.h"

namespace suntan {
namespace {

// Digits kept before a pattern is applied; at 15, the double sum 0.1 + 0.2 shows as 0.3.
constexpr int kDoubleDigits = 15;
constexpr int kFloatDigits = 7;

// A number as 0.<digits> x 10^exponent; digits carry no leading or trailing
// zeros, and none at all for zero.
struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;

  bool IsZero() const { return digits.empty(); }
};

void StripTrailingZeros(std::string& digits) {
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
}

Decimal FromDouble(const double value, const int significantDigits) {
  Decimal result;
  result.negative = std::signbit(value);
  if (value == 0) return result;
  std::array<char, 64> buffer{};
  const auto [end, error] = ScientificChars(buffer.data(), buffer.data() + buffer.size(),
                                            std::fabs(value), significantDigits - 1);
  const std::string_view text(buffer.data(), end - buffer.data());
  const size_t e = text.find('e');
  for (const char c : text.substr(0, e)) {
    if (c != '.') result.digits += c;
  }
  int power = 0;
  const std::string_view exponentText = text.substr(e + 1);
  // std::from_chars accepts a minus sign but no plus, so the plus is skipped.
  const char* first = exponentText.data() + (exponentText.front() == '+' ? 1 : 0);
  std::from_chars(first, exponentText.data() + exponentText.size(), power);
  // The text has one digit before the point and a Decimal has none, hence the plus one: 1234.5
  // arrives as 1.2345e+03 and becomes digits "12345", exponent 4.
  result.exponent = power + 1;
  StripTrailingZeros(result.digits);
  return result;
}

Decimal FromWhole(const bool negative, const std::uint64_t magnitude) {
  Decimal result;
  result.negative = negative;
  if (magnitude == 0) return result;
  result.digits = std::to_string(magnitude);
  // Taken before the zeros are stripped, as it counts the whole digits: 1200 becomes "12" with
  // exponent 4.
  result.exponent = static_cast<int>(result.digits.size());
  StripTrailingZeros(result.digits);
  return result;
}

// Half away from zero: the digits are the magnitude, so rounding up the
// magnitude is rounding away from zero for both signs.
void RoundToFraction(Decimal& number, const int fractionDigits) {
  // The number of leading digits that survive. 1.25 to one place keeps two of "125", and the
  // dropped 5 rounds it up to 1.3.
  const long keep = static_cast<long>(number.exponent) + fractionDigits;
  if (keep >= static_cast<long>(number.digits.size())) return;
  // Even the first dropped place is a zero, so nothing can round up: 0.004 to one place is zero.
  if (keep < 0) {
    number.digits.clear();
    return;
  }
  const bool roundUp = number.digits[keep] >= '5';
  number.digits.resize(keep);
  if (roundUp) {
    long i = keep - 1;
    while (i >= 0 && number.digits[i] == '9') number.digits[i--] = '0';
    // All kept digits were nines, or none were kept: 9.99 to one place becomes 10, and 0.06
    // becomes 0.1.
    if (i < 0) {
      number.digits.insert(number.digits.begin(), '1');
      ++number.exponent;
    } else {
      ++number.digits[i];
    }
  }
  StripTrailingZeros(number.digits);
}

// Puts stripped zeros back, so "12" with exponent 4 gives "1200". Values below one give an empty
// string, which lets "#.#" show 0.5 as ".5".
std::string IntegerDigits(const Decimal& number) {
  if (number.exponent <= 0) return {};
  std::string digits = number.digits.substr(0, number.exponent);
  digits.resize(number.exponent, '0');
  return digits;
}

// Digit j stands at the place 10^-(j+1).
char FractionDigit(const Decimal& number, const int j) {
  const long k = static_cast<long>(number.exponent) + j;
  // Places outside the stored digits are zeros: for 0.05 place 0 falls before them and place 1
  // finds the 5.
  return (k >= 0 && k < static_cast<long>(number.digits.size())) ? number.digits[k] : '0';
}

std::string GeneralForm(const Decimal& number, const int precision) {
  if (number.IsZero()) return "0";
  std::string text = number.negative ? "-" : "";
  const std::string& d = number.digits;
  const int exponent = number.exponent - 1;
  // Fixed form runs from 0.0001 up to the precision: 0.00001 turns into "1E-05", and at seven
  // digits ten million turns into "1E+07".
  if (exponent > -5 && exponent < precision) {
    if (number.exponent <= 0) {
      text += "0.";
      text.append(-number.exponent, '0');
      text += d;
    } else {
      text += IntegerDigits(number);
      if (static_cast<int>(d.size()) > number.exponent) text += "." + d.substr(number.exponent);
    }
    return text;
  }
  text += d.front();
  if (d.size() > 1) text += "." + d.substr(1);
  const std::string power = std::to_string(std::abs(exponent));
  text += exponent < 0 ? "E-" : "E+";
  if (power.size() < 2) text += '0';
  return text + power;
}

bool IsPlaceholder(const char c) {
  return c == '0' || c == '#';
}

struct PatternShape {
  std::string_view integerPart;
  std::string_view fractionPart;
  bool hasPoint = false;
  int integerPlaceholders = 0;
  int minIntegerDigits = 0;
  int fractionPlaceholders = 0;
  int minFractionDigits = 0;
};

PatternShape ShapeOf(const std::string_view pattern) {
  PatternShape shape;
  const size_t point = pattern.find('.');
  shape.hasPoint = point != std::string_view::npos;
  shape.integerPart = pattern.substr(0, point);
  if (shape.hasPoint) shape.fractionPart = pattern.substr(point + 1);
  bool seenZero = false;
  for (const char c : shape.integerPart) {
    if (!IsPlaceholder(c)) continue;
    ++shape.integerPlaceholders;
    // From the first '0' on, every whole placeholder demands a digit, even a '#': "#0#" needs two.
    seenZero = seenZero || c == '0';
    if (seenZero) ++shape.minIntegerDigits;
  }
  for (const char c : shape.fractionPart) {
    if (!IsPlaceholder(c)) continue;
    ++shape.fractionPlaceholders;
    // In the fraction the last '0' decides: ".#0#" shows at least two digits.
    if (c == '0') shape.minFractionDigits = shape.fractionPlaceholders;
  }
  return shape;
}

std::string ApplyPattern(Decimal number, const std::string_view pattern, const int precision) {
  if (pattern.empty()) return GeneralForm(number, precision);
  const PatternShape shape = ShapeOf(pattern);
  // Must come before the whole digits are taken, since a carry can add one: 9.99 with "0.0" is
  // "10.0".
  RoundToFraction(number, shape.fractionPlaceholders);

  std::string integer = IntegerDigits(number);
  if (static_cast<int>(integer.size()) < shape.minIntegerDigits) {
    integer.insert(0, shape.minIntegerDigits - integer.size(), '0');
  }
  std::string fraction;
  for (int j = 0; j < shape.fractionPlaceholders; ++j) fraction += FractionDigit(number, j);
  // Only zeros beyond the required places go: 1.5 with "0.0##" keeps one of its three fraction
  // digits.
  while (static_cast<int>(fraction.size()) > shape.minFractionDigits && fraction.back() == '0') {
    fraction.pop_back();
  }

  // Judged after rounding, so -0.004 with "0.00" shows no minus sign.
  std::string text = (number.negative && !number.IsZero()) ? "-" : "";
  // Digits the placeholders cannot hold go to the first one: 12345 with "00-00" has a surplus of 1
  // and gives "123-45". A negative surplus leaves the first placeholders blank, as for 5 with
  // "##0".
  const int surplus = static_cast<int>(integer.size()) - shape.integerPlaceholders;
  int placeholder = 0;
  for (const char c : shape.integerPart) {
    if (!IsPlaceholder(c)) {
      text += c;
      continue;
    }
    if (placeholder == 0 && surplus > 0) {
      text += integer.substr(0, surplus + 1);
    } else if (placeholder + surplus >= 0) {
      text += integer[placeholder + surplus];
    }
    ++placeholder;
  }
  // ".00" still shows the whole part, in front of the point.
  if (shape.integerPlaceholders == 0 && shape.fractionPlaceholders > 0) text += integer;
  if (!shape.hasPoint) return text;
  // The point goes when no fraction is left: 3 with "0.##" is "3".
  if (!fraction.empty()) text += '.';
  size_t shown = 0;
  for (const char c : shape.fractionPart) {
    if (!IsPlaceholder(c)) {
      text += c;
    } else if (shown < fraction.size()) {
      text += fraction[shown++];
    }
  }
  return text;
}

std::optional<std::string> NonFinite(const double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  return std::nullopt;
}

}  // namespace

std::string FormatNumber(const double value, const std::string_view pattern) {
  if (auto text = NonFinite(value)) return *text;
  return ApplyPattern(FromDouble(value, kDoubleDigits), pattern, kDoubleDigits);
}

std::string FormatNumber(const float value, const std::string_view pattern) {
  if (auto text = NonFinite(value)) return *text;
  return ApplyPattern(FromDouble(value, kFloatDigits), pattern, kFloatDigits);
}

std::string FormatWholeNumber(const bool negative, const std::uint64_t magnitude,
                              const std::string_view pattern) {
  // The largest 64-bit magnitude has 20 digits, so an empty pattern never switches to the exponent
  // form.
  constexpr int kAllDigits = 20;
  return ApplyPattern(FromWhole(negative, magnitude), pattern, kAllDigits);
}

std::string FormatGeneral(const float value) {
  if (auto text = NonFinite(value)) return *text;
  return GeneralForm(FromDouble(value, kFloatDigits), kFloatDigits);
}

}  // namespace suntan
