#include "platform/content/json_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace suntan {

namespace {

// nlohmann says "[json.exception.parse_error.101] parse error at line 3, column 7: <what>";
// the position is ours to give, so keep only the what.
std::string ParseProblem(const char* what) {
  const std::string text(what);
  const size_t at = text.find(": ", text.find("parse error"));
  return at == std::string::npos ? text : text.substr(at + 2);
}

void LineAndColumn(std::string_view text, size_t byte, int& line, int& column) {
  // `byte` counts from 1 and may run one past the end at an unexpected end.
  size_t at = std::min(byte > 0 ? byte - 1 : 0, text.size());
  // The parser stops at the end of the token it did not expect; a string
  // (the usual case: a missing comma) is better shown from its start.
  if (at < text.size() && text[at] == '"' && at > 0) {
    size_t open = at - 1;
    while (open > 0 && !(text[open] == '"' && text[open - 1] != '\\')) --open;
    if (text[open] == '"' && text.substr(open, at - open).find('\n') == std::string_view::npos)
      at = open;
  }
  const std::string_view before = text.substr(0, at);
  line = 1 + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
  const size_t lineStart = before.rfind('\n');
  column = static_cast<int>(at - (lineStart == std::string_view::npos ? 0 : lineStart + 1)) + 1;
}

// The parser names a number it cannot hold ("number overflow parsing '1e400'")
// but not where it was; the first place the same text stands is a fair guess.
size_t TokenByte(std::string_view text, const std::string& what) {
  const size_t open = what.find('\'');
  const size_t close = what.rfind('\'');
  if (open == std::string::npos || close <= open) return 0;
  const size_t at = text.find(std::string_view(what).substr(open + 1, close - open - 1));
  return at == std::string_view::npos ? 0 : at + 1;
}

}  // namespace

std::optional<nlohmann::json> ParseJsonText(std::string_view text, const std::string& file,
                                            LoadError& error) {
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& e) {
    error = LoadError{};
    error.file = file;
    LineAndColumn(text, e.byte, error.line, error.column);
    error.message = "malformed JSON: " + ParseProblem(e.what());
    return std::nullopt;
  } catch (const nlohmann::json::exception& e) {
    // A number too large for a double is reported this way, not as a parse error.
    error = LoadError{};
    error.file = file;
    std::string what = e.what();
    if (const size_t tag = what.find("] "); tag != std::string::npos) what.erase(0, tag + 2);
    const size_t byte = TokenByte(text, what);
    if (byte > 0) LineAndColumn(text, byte, error.line, error.column);
    error.message = "malformed JSON: " + what;
    return std::nullopt;
  }
}

bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes, std::string& error) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = "is a directory, not a file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) {
    error = "cannot read the file";
    return false;
  }
  bytes = std::move(buffer).str();
  return true;
}

std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& path,
                                           const std::string& file, LoadError& error) {
  std::string text, problem;
  if (!ReadFileBytes(path, text, problem)) {
    error = LoadError{};
    error.file = file;
    error.message = problem;
    return std::nullopt;
  }
  return ParseJsonText(text, file, error);
}

}  // namespace suntan
