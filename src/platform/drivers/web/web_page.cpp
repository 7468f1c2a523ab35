// What the page's tests ask the running game. Reads only.
#include <emscripten.h>

#include <string>

#include "platform/drivers/screen_texts.h"
#include "platform/drivers/web/web_driver.h"

namespace suntan {
namespace {

struct PageAnswers {
  const WebDriver* driver = nullptr;
  PageFieldReader read;
  std::string last;  // what the page was last answered, kept for it to copy
};

PageAnswers& Answers() {
  static PageAnswers* const answers = new PageAnswers();  // as long as the page
  return *answers;
}

}  // namespace

void AnswerThePage(const WebDriver& driver, PageFieldReader read) {
  Answers().driver = &driver;
  Answers().read = std::move(read);
}

}  // namespace suntan

// The value of "Type.field" on the running game, as JSON the way the trace
// writes it; null when the game or the field is not there.
extern "C" EMSCRIPTEN_KEEPALIVE const char* suntan_read(const char* field) {
  suntan::PageAnswers& answers = suntan::Answers();
  if (!answers.read) return nullptr;
  std::optional<std::string> value = answers.read(field);
  if (!value) return nullptr;
  answers.last = std::move(*value);
  return answers.last.c_str();
}

// The texts the last frame drew, as the screenshot's texts file lists them.
extern "C" EMSCRIPTEN_KEEPALIVE const char* suntan_texts() {
  suntan::PageAnswers& answers = suntan::Answers();
  if (!answers.driver) return nullptr;
  answers.last = suntan::ScreenTextsJson(answers.driver->drawList().ui);
  return answers.last.c_str();
}
