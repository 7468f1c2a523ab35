#pragma once

#include <charconv>

namespace suntan {

// Floating-point std::to_chars and std::from_chars, also where the standard
// library has only the integer ones (the browser build's libc++). The text is
// the same either way, so a trace from the browser matches the native one
// byte for byte.

// The shortest text that reads back as `value`, in fixed or scientific form,
// whichever is shorter (fixed on a tie): std::to_chars(first, last, value).
std::to_chars_result ShortestChars(char* first, char* last, float value);

// `value` in scientific form with `precision` digits after the point:
// std::to_chars(first, last, value, std::chars_format::scientific, precision).
std::to_chars_result ScientificChars(char* first, char* last, double value, int precision);

// A decimal number, "inf" or "nan", with no leading space or '+':
// std::from_chars(first, last, value).
std::from_chars_result ReadDouble(const char* first, const char* last, double& value);

// The versions built on the C library, used when the standard library lacks
// the floating-point ones; always built, so that they are tested against it.
namespace portable {
std::to_chars_result ShortestChars(char* first, char* last, float value);
std::to_chars_result ScientificChars(char* first, char* last, double value, int precision);
std::from_chars_result ReadDouble(const char* first, const char* last, double& value);
}  // namespace portable

}  // namespace suntan
