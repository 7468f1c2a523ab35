#pragma once

// Runs the suntan program from a test and reads the trace it wrote.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace suntan::testing {

// Runs `command` (its output sent to out.txt in `folder`), expects it to end
// well, and returns the lines of `folder`/trace.jsonl.
inline std::vector<nlohmann::json> RunForTrace(std::string command,
                                               const std::filesystem::path& folder) {
  command += " > '" + (folder / "out.txt").string() + "' 2>&1";
  const int raw = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << command;
  std::vector<nlohmann::json> frames;
  std::ifstream in(folder / "trace.jsonl");
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) frames.push_back(nlohmann::json::parse(line));
  return frames;
}

}  // namespace suntan::testing
