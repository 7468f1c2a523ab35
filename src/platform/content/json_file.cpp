#include "platform/content/json_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <type_traits>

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

// Builds the document as nlohmann's own parser does, and keeps the fault it
// stops on.
class FaultKeepingParser : public nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
 public:
  explicit FaultKeepingParser(nlohmann::json& document)
      : json_sax_dom_parser(document, /*allow_exceptions_=*/false) {}

  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& fault) {
    if constexpr (std::is_same_v<Exception, nlohmann::json::parse_error>) {
      parseError = true;
      byte = fault.byte;
    }
    what = fault.what();
    return false;
  }

  bool parseError = false;
  size_t byte = 0;
  std::string what;
};

}  // namespace

std::optional<size_t> JsonTooDeepAt(std::string_view text, const int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::nullopt;
}

std::optional<nlohmann::json> ParseJsonText(std::string_view text, const std::string& file,
                                            LoadError& error, const int maxDepth) {
  // Refused before the parser builds a tree no walk could take.
  if (const std::optional<size_t> deep = JsonTooDeepAt(text, maxDepth)) {
    error = LoadError{};
    error.file = file;
    LineAndColumn(text, *deep + 1, error.line, error.column);
    error.message = "JSON nested deeper than " + std::to_string(maxDepth) + " levels";
    return std::nullopt;
  }
  // Every parse goes through a string_view, so that the page holds one copy
  // of the parser; the fault is taken from the parser as it stops rather than
  // thrown, so that a build without exceptions reports it all the same.
  nlohmann::json document;
  FaultKeepingParser parser(document);
  if (nlohmann::json::sax_parse(std::string_view(text), &parser)) return document;
  error = LoadError{};
  error.file = file;
  if (parser.parseError) {
    LineAndColumn(text, parser.byte, error.line, error.column);
    error.message = "malformed JSON: " + ParseProblem(parser.what.c_str());
    return std::nullopt;
  }
  // A number too large for a double is reported this way, not as a parse error.
  std::string what = parser.what;
  if (const size_t tag = what.find("] "); tag != std::string::npos) what.erase(0, tag + 2);
  const size_t byte = TokenByte(text, what);
  if (byte > 0) LineAndColumn(text, byte, error.line, error.column);
  error.message = "malformed JSON: " + what;
  return std::nullopt;
}

bool ReadFileBytes(const std::filesystem::path& path, std::string& bytes, std::string& error,
                   const size_t maxBytes) {
  // Opened without blocking, so a FIFO without a writer cannot hang the
  // read, then asked what it is: only a regular file is content.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = errno == EISDIR ? "is a directory, not a file"
                            : std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  const auto fail = [&](std::string message) {
    ::close(fd);
    error = std::move(message);
    return false;
  };
  struct stat info {};
  if (::fstat(fd, &info) != 0) return fail(std::string("cannot read: ") + std::strerror(errno));
  if (S_ISDIR(info.st_mode)) return fail("is a directory, not a file");
  if (!S_ISREG(info.st_mode)) return fail("is not a regular file");
  if (static_cast<uint64_t>(info.st_size) > maxBytes)
    return fail("holds " + std::to_string(info.st_size) + " bytes, more than the " +
                std::to_string(maxBytes) + " a file of this kind may");
  std::string text(static_cast<size_t>(info.st_size), '\0');
  size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(std::string("cannot read: ") + std::strerror(errno));
    if (n == 0) break;  // shrunk while read: what is there is the file
    got += static_cast<size_t>(n);
  }
  text.resize(got);
  ::close(fd);
  bytes = std::move(text);
  return true;
}

std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& path,
                                           const std::string& file, LoadError& error,
                                           const size_t maxBytes) {
  std::string text, problem;
  if (!ReadFileBytes(path, text, problem, maxBytes)) {
    error = LoadError{};
    error.file = file;
    error.message = problem;
    return std::nullopt;
  }
  return ParseJsonText(text, file, error);
}

}  // namespace suntan
