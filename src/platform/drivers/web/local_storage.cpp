#include "platform/drivers/web/local_storage.h"

#include <emscripten.h>

#include <cstdlib>

namespace suntan {
namespace {

// clang-format off
EM_JS(char*, suntan_storage_get, (const char* key), {
  let text = null;
  try {
    text = window.localStorage.getItem(UTF8ToString(key));
  } catch (e) {
  }
  if (text === null) return 0;
  const size = lengthBytesUTF8(text) + 1;
  const copy = _malloc(size);
  stringToUTF8(text, copy, size);
  return copy;
});

EM_JS(int, suntan_storage_set, (const char* key, const char* text), {
  try {
    window.localStorage.setItem(UTF8ToString(key), UTF8ToString(text));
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
// clang-format on

}  // namespace

std::optional<std::string> LocalStorage::Get(const std::string_view key) const {
  char* const text = suntan_storage_get(std::string(key).c_str());
  if (text == nullptr) return std::nullopt;
  std::string copy(text);
  std::free(text);
  return copy;
}

bool LocalStorage::Set(const std::string_view key, const std::string& text) {
  return suntan_storage_set(std::string(key).c_str(), text.c_str()) != 0;
}

void LocalStorage::Remove(const std::string_view key) {
  suntan_storage_remove(std::string(key).c_str());
}

}  // namespace suntan
