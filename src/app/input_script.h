#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drivers/headless/headless_driver.h"

namespace suntan {

// A pointer script for the headless driver: a JSON list of
//   {"frame": 12, "pointer": "down", "x": 270, "y": 480}
// with "down", "move" or "up", in screen pixels with the origin at the
// bottom-left. An event without "x" and "y" keeps the position of the one
// before. Returns an empty string on success, else what is wrong and where.
std::string ParseInputScript(std::string_view text, std::vector<PointerEvent>& events);
std::string ReadInputScript(const std::filesystem::path& file, std::vector<PointerEvent>& events);

// One event as a line of a pointer script.
std::string PointerEventJson(const PointerEvent& event);

// A pointer script written as the run goes: each event reaches the file when
// it is appended, and the file is a whole script after every append, so a
// run that is killed leaves every event up to its last.
class RecordingFile {
 public:
  RecordingFile() = default;
  ~RecordingFile();
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;

  // Empty on success, else why the file cannot be written.
  std::string Open(const std::filesystem::path& path);
  std::string Append(const PointerEvent& event);

 private:
  std::string Write(const std::string& text);

  int fd_ = -1;
  long long end_ = 0;  // where the closing bracket stands
  bool empty_ = true;
};

}  // namespace suntan
