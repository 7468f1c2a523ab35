/*
 * Writes floats and doubles as text and reads them back, reporting through the result types of
 * std::to_chars and std::from_chars. Shortest output goes through a decimal of digits and
 * exponent: lengths are tried from one digit up until strtof returns the same float, then the
 * fixed and scientific spellings compete on length. Reading goes the other way round: the grammar
 * is scanned by hand first, and strtod sees just the accepted slice. The preprocessor test near
 * the end decides whether the outer functions forward to the standard library or to the portable
 * ones. Nothing is shared between calls.
 */
#include "platform/core/float_chars.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

namespace suntan {
namespace portable {
namespace {

constexpr int kMaxFloatDigits = 9;  // enough for any float to read back

// All or nothing: text that does not fit leaves the buffer untouched, and text that fits gets no
// terminating zero.
std::to_chars_result Put(char* first, char* last, const std::string_view text) {
  if (static_cast<size_t>(last - first) < text.size()) {
    return {last, std::errc::value_too_large};
  }
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc()};
}

std::string_view NonFiniteText(const double value) {
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // NaN compares false with everything, so its sign has to come from the sign bit.
  return std::signbit(value) ? "-nan" : "nan";
}

// A positive number as d.ddd x 10^exponent.
struct Significand {
  std::string digits;
  int exponent = 0;

  // Digits "125" with exponent -3 give "1.25e-03"; a single digit gets no point.
  std::string Scientific() const {
    std::string text(1, digits[0]);
    if (digits.size() > 1) text += "." + digits.substr(1);
    char power[16];
    std::snprintf(power, sizeof power, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return text + power;
  }

  // Parsed straight to float: going through double would round twice and could land on a
  // neighbouring float.
  float Read() const { return std::strtof(Scientific().c_str(), nullptr); }
};

// The nearest decimal of `digitCount` significant digits.
Significand Nearest(const double magnitude, const int digitCount) {
  char text[64];
  // One digit stands before the point, hence the minus one. 1234 at two digits prints "1.2e+03",
  // which becomes digits "12" and exponent 3.
  std::snprintf(text, sizeof text, "%.*e", digitCount - 1, magnitude);
  Significand result;
  const char* c = text;
  for (; *c != 'e'; ++c) {
    if (*c != '.') result.digits += *c;
  }
  result.exponent = std::atoi(c + 1);
  return result;
}

// The decimal one unit in the last digit above, then below.
Significand StepUp(Significand s) {
  int i = static_cast<int>(s.digits.size()) - 1;
  while (i >= 0 && s.digits[i] == '9') s.digits[i--] = '0';
  // The number of digits stays the same: 199 becomes 200, while 999 carries out of the front and
  // becomes 100 with the exponent one higher.
  if (i < 0) {
    s.digits.insert(s.digits.begin(), '1');
    s.digits.pop_back();
    ++s.exponent;
  } else {
    ++s.digits[i];
  }
  return s;
}

Significand StepDown(Significand s) {
  // A borrow from 100 would leave a leading zero, so a power of ten becomes 999 with the exponent
  // one lower. A lone "1" becomes "9" in the same way.
  if (s.digits.find_first_not_of('0', 1) == std::string::npos && s.digits[0] == '1') {
    s.digits.assign(s.digits.size(), '9');
    --s.exponent;
    return s;
  }
  // Borrow from the right, as in 200 to 199. The loop stops at the leading digit at the latest,
  // since that is not zero.
  int i = static_cast<int>(s.digits.size()) - 1;
  while (s.digits[i] == '0') s.digits[i--] = '9';
  --s.digits[i];
  return s;
}

// The fewest digits that read back as `magnitude`; of those, the nearest.
// When the nearest decimal of some length does not read back, its neighbour
// on the other side of the value still can: near a power of two the values
// that read back lie unevenly about it.
Significand Shortest(const float magnitude) {
  // Counting upwards makes the first match the shortest. The last length needs no check, because
  // nine digits identify any float.
  for (int count = 1; count < kMaxFloatDigits; ++count) {
    const Significand nearest = Nearest(magnitude, count);
    if (nearest.Read() == magnitude) return nearest;
    for (const Significand& neighbour : {StepUp(nearest), StepDown(nearest)}) {
      if (neighbour.Read() == magnitude) return neighbour;
    }
  }
  return Nearest(magnitude, kMaxFloatDigits);
}

// Whole numbers are written with every digit of their exact value, as the
// standard library does, not padded out with zeros.
std::string Fixed(const Significand& s, const float magnitude) {
  const int count = static_cast<int>(s.digits.size());
  // No digit falls behind the point. 2^30 has the shortest digits 10737418 and exponent 9, yet is
  // written 1073741824, not 1073741800.
  if (s.exponent >= count - 1) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", static_cast<double>(magnitude));
    return text;
  }
  if (s.exponent >= 0) {
    return s.digits.substr(0, s.exponent + 1) + "." + s.digits.substr(s.exponent + 1);
  }
  // Digits "25" with exponent -2 need one zero after the point: 0.025.
  return "0." + std::string(-s.exponent - 1, '0') + s.digits;
}

// The word must be given in lower case, as only the text is folded.
bool StartsWithNoCase(const char* first, const char* last, const std::string_view word) {
  if (static_cast<size_t>(last - first) < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    // tolower is undefined for negative values other than EOF, which a plain char may hold, hence
    // the cast.
    if (std::tolower(static_cast<unsigned char>(first[i])) != word[i]) return false;
  }
  return true;
}

bool IsDigit(const char c) {
  return c >= '0' && c <= '9';
}

const char* SkipDigits(const char* p, const char* last) {
  while (p < last && IsDigit(*p)) ++p;
  return p;
}

// The caller has already matched "inf" or "nan" at p, so whatever is not the first is the second.
std::from_chars_result ReadNonFinite(const char* p, const char* last, const bool negative,
                                     double& value) {
  if (StartsWithNoCase(p, last, "inf")) {
    p += StartsWithNoCase(p, last, "infinity") ? 8 : 3;
    value = negative ? -std::numeric_limits<double>::infinity()
                     : std::numeric_limits<double>::infinity();
    return {p, std::errc()};
  }
  p += 3;
  if (p < last && *p == '(') {
    const char* q = p + 1;
    while (q < last && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_')) ++q;
    // A parenthesised suffix counts only when it is closed: "nan(a1)" is consumed whole, "nan(a1"
    // only up to the bracket.
    if (q < last && *q == ')') p = q + 1;
  }
  value = std::copysign(std::numeric_limits<double>::quiet_NaN(), negative ? -1.0 : 1.0);
  return {p, std::errc()};
}

}  // namespace

std::to_chars_result ShortestChars(char* first, char* last, const float value) {
  if (!std::isfinite(value)) return Put(first, last, NonFiniteText(value));
  const std::string sign = std::signbit(value) ? "-" : "";
  const float magnitude = std::fabs(value);
  // Zero has no nonzero leading digit for the search to work with; its sign is kept, giving "-0".
  if (magnitude == 0) return Put(first, last, sign + "0");
  const Significand shortest = Shortest(magnitude);
  const std::string fixed = Fixed(shortest, magnitude);
  const std::string scientific = shortest.Scientific();
  // 10000 ties with 1e+04 at five characters and stays fixed; 100000 loses to 1e+05.
  return Put(first, last, sign + (fixed.size() <= scientific.size() ? fixed : scientific));
}

std::to_chars_result ScientificChars(char* first, char* last, const double value,
                                     const int precision) {
  if (!std::isfinite(value)) return Put(first, last, NonFiniteText(value));
  // The first call only measures. Its result leaves out the terminating zero, which the second
  // call still writes and pop_back then removes.
  const int size = std::snprintf(nullptr, 0, "%.*e", precision, value);
  std::string text(static_cast<size_t>(size) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.*e", precision, value);
  text.pop_back();
  return Put(first, last, text);
}

std::from_chars_result ReadDouble(const char* first, const char* last, double& value) {
  const char* p = first;
  const bool negative = p < last && *p == '-';
  if (negative) ++p;
  if (StartsWithNoCase(p, last, "inf") || StartsWithNoCase(p, last, "nan")) {
    return ReadNonFinite(p, last, negative, value);
  }
  const char* const wholeEnd = SkipDigits(p, last);
  const char* end = wholeEnd;
  if (end < last && *end == '.') end = SkipDigits(end + 1, last);
  // A lone "." ends exactly one past wholeEnd and is refused, while "5." and ".5" pass.
  const bool anyDigit = wholeEnd > p || end > wholeEnd + 1;
  if (!anyDigit) return {first, std::errc::invalid_argument};
  const std::string_view mantissa(p, static_cast<size_t>(end - p));
  if (end < last && (*end == 'e' || *end == 'E')) {
    const char* q = end + 1;
    if (q < last && (*q == '+' || *q == '-')) ++q;
    // An exponent without digits is not part of the number: "2e+" reads as 2 and stops before the
    // "e".
    if (q < last && IsDigit(*q)) end = SkipDigits(q, last);
  }
  // strtod needs a terminated string, and would also take forms the scan leaves out: from "0x10"
  // only "0" is passed on.
  const std::string text(first, end);
  const double parsed = std::strtod(text.c_str(), nullptr);
  const bool overflow = std::isinf(parsed);
  // A zero result is an underflow only if the mantissa has a nonzero digit, which tells "1e-999"
  // from "0e5".
  const bool underflow = parsed == 0 && mantissa.find_first_of("123456789") != std::string::npos;
  // The end still lies past the number, so a caller can skip it, but `value` keeps its old
  // content.
  if (overflow || underflow) return {end, std::errc::result_out_of_range};
  value = parsed;
  return {end, std::errc()};
}

}  // namespace portable

#if defined(__cpp_lib_to_chars)

std::to_chars_result ShortestChars(char* first, char* last, const float value) {
  return std::to_chars(first, last, value);
}

std::to_chars_result ScientificChars(char* first, char* last, const double value,
                                     const int precision) {
  // The precision has to be passed on: the overload without it writes the shortest text instead.
  return std::to_chars(first, last, value, std::chars_format::scientific, precision);
}

std::from_chars_result ReadDouble(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}

#else

std::to_chars_result ShortestChars(char* first, char* last, const float value) {
  return portable::ShortestChars(first, last, value);
}

std::to_chars_result ScientificChars(char* first, char* last, const double value,
                                     const int precision) {
  return portable::ScientificChars(first, last, value, precision);
}

std::from_chars_result ReadDouble(const char* first, const char* last, double& value) {
  return portable::ReadDouble(first, last, value);
}

#endif

}  // namespace suntan
