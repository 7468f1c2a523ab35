// The program with a few test-only component types, for end-to-end runs of
// sample content.
#include "app/app.h"
#include "app_test_types.h"

int main(int argc, char** argv) {
  suntan::AppHooks hooks;
  hooks.registerTypes = suntan::testing::RegisterAppTestTypes;
  return suntan::RunSuntan({argv + 1, argv + argc}, hooks);
}
