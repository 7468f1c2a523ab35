#pragma once
// Included first in every file of the page, which is built without
// exceptions: where the JSON library would throw, it says what went wrong on
// the console and stops. The page's content is checked when it is packed,
// and the readers test what they take before they take it, so only a fault
// of the program itself gets here.
#ifdef __cplusplus
#include <cstdio>
#include <cstdlib>
#define JSON_NOEXCEPTION
#define JSON_THROW_USER(exception) \
  (std::fprintf(stderr, "suntan: %s\n", (exception).what()), std::abort())
#endif
