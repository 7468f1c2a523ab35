#include "platform/drivers/web/local_storage.h"

#include <emscripten.h>

#include <cstdlib>

namespace suntan {
namespace {

// clang-format off
// Texts cross between JavaScript and C++ with their length, so a NUL inside
// one is kept like any other character.
EM_JS(char*, suntan_storage_get, (const char* key, int* length), {
  let text = null;
  try {
    text = window.localStorage.getItem(UTF8ToString(key));
  } catch (e) {
  }
  if (text === null) return 0;
  const size = lengthBytesUTF8(text) + 1;
  const copy = _malloc(size);
  stringToUTF8(text, copy, size);
  HEAP32[length >> 2] = size - 1;
  return copy;
});

EM_JS(int, suntan_storage_set, (const char* key, const char* text, int length), {
  try {
    const value = new TextDecoder().decode(HEAPU8.subarray(text, text + length));
    window.localStorage.setItem(UTF8ToString(key), value);
    return 1;
  } catch (e) {
    return 0;
  }
});

EM_JS(void, suntan_storage_remove, (const char* key), {
  try {
    window.localStorage.removeItem(UTF8ToString(key));
  } catch (e) {
  }
});

EM_JS(int, suntan_storage_has, (const char* key), {
  try {
    return window.localStorage.getItem(UTF8ToString(key)) === null ? 0 : 1;
  } catch (e) {
    return 0;
  }
});

// The copy never leaves JavaScript: the text kept aside is the stored one to
// the last character, whatever it holds.
EM_JS(int, suntan_storage_copy, (const char* from, const char* to), {
  try {
    const text = window.localStorage.getItem(UTF8ToString(from));
    if (text === null) return 0;
    window.localStorage.setItem(UTF8ToString(to), text);
    return 1;
  } catch (e) {
    return 0;
  }
});
// clang-format on

}  // namespace

std::optional<std::string> LocalStorage::Get(const std::string_view key) const {
  int length = 0;
  char* const text = suntan_storage_get(std::string(key).c_str(), &length);
  if (text == nullptr) return std::nullopt;
  std::string copy(text, static_cast<size_t>(length));
  std::free(text);
  return copy;
}

bool LocalStorage::Set(const std::string_view key, const std::string& text) {
  return suntan_storage_set(std::string(key).c_str(), text.data(), static_cast<int>(text.size())) !=
         0;
}

bool LocalStorage::Has(const std::string_view key) const {
  return suntan_storage_has(std::string(key).c_str()) != 0;
}

bool LocalStorage::Copy(const std::string_view from, const std::string_view to) {
  return suntan_storage_copy(std::string(from).c_str(), std::string(to).c_str()) != 0;
}

void LocalStorage::Remove(const std::string_view key) {
  suntan_storage_remove(std::string(key).c_str());
}

}  // namespace suntan
