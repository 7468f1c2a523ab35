/*
 * Gives the service tests a private folder on disk, whole-file read and write helpers, and a
 * recorder for log lines. The folder and the recorder both work by scope: constructing one sets up
 * its state and destroying it cleans up. The recorder also switches the log's stderr echo off and
 * on again, so it affects logging beyond the test's own objects.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/log.h"

namespace suntan::testing_support {

// A fresh, empty folder per test, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite, test name and process id keep parallel test processes apart. Two folders alive in the
    // same test would share one path, and the second would empty the first.
    std::string name = std::string("suntan-") + test->test_suite_name() + "-" + test->name() + "-" +
                       std::to_string(::getpid());
    // Parameterized tests have slashes in their names, which would otherwise become nested
    // folders.
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    path_ = std::filesystem::path(::testing::TempDir()) / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    // The error_code overload does not throw on a file system error, which matters in a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::vector<std::string> FileNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives no fixed order, so tests can compare the names only once they are
  // sorted.
  std::sort(names.begin(), names.end());
  return names;
}

struct LoggedLine {
  LogLevel level;
  std::string text;
};

// Collects the log lines of its lifetime, with stderr kept quiet.
class LogCapture {
 public:
  LogCapture()
      : sink_([this](LogLevel level, std::string_view line) {
          lines_.push_back({level, std::string(line)});
        }) {
    Log::SetEchoToStderr(false);
  }
  ~LogCapture() { Log::SetEchoToStderr(true); }

  const std::vector<LoggedLine>& Lines() const { return lines_; }
  std::vector<std::string> Warnings() const { return At(LogLevel::Warning); }
  std::vector<std::string> Errors() const { return At(LogLevel::Error); }

 private:
  std::vector<std::string> At(LogLevel level) const {
    std::vector<std::string> found;
    for (const auto& line : lines_)
      if (line.level == level) found.push_back(line.text);
    return found;
  }

  // Must stay declared before sink_: the sink's lambda appends here, so the list has to be built
  // first and destroyed last.
  std::vector<LoggedLine> lines_;
  ScopedLogSink sink_;
};

}  // namespace suntan::testing_support
