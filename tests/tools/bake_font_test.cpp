// The font baker on fonts damaged in their table directory: each is refused
// with its reason, never read past its end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
// which the size check in the test catches.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Highest byte first, as TrueType stores numbers. Overwrites four existing bytes and does not grow
// the string.
void PutBe32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(value >> (24 - 8 * i));
}

// The cast to unsigned char matters: a negative char would fill the upper bits with ones.
uint32_t GetBe(const std::string& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = 0; i < size; ++i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + size_t(i)]);
  return value;
}

// Where the record of table `tag` starts in the directory.
size_t Record(const std::string& font, const char* tag) {
  // The table count is at byte 4 and the 16-byte records start at 12. In a record the tag comes
  // first, the table's offset at +8 and its length at +12. The result 0 means not found, since no
  // record can start there.
  const uint32_t count = GetBe(font, 4, 2);
  for (uint32_t i = 0; i < count; ++i)
    if (font.compare(12 + 16 * i, 4, tag) == 0) return 12 + 16 * i;
  return 0;
}

TEST(BakeFont, AFontWhoseTablesPointPastItsEndIsRefused) {
  const std::string font =
      ReadFile(std::string(SUNTAN_SOURCE_DIR) + "/tools/fonts/DejaVuSans-Bold.ttf");
  ASSERT_GT(font.size(), 1000u);
  // The process id keeps test runs at the same time out of each other's folder.
  const fs::path folder =
      fs::temp_directory_path() / ("suntan-bake-font-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const struct {
    const char* name;
    std::function<void(std::string&)> damage;
    const char* reason;
  } cases[] = {
      {"a table far past the end",
       [](std::string& f) { PutBe32(f, Record(f, "glyf") + 8, 0xFFFFFF00u); },
       "table 'glyf' runs past the end"},
      {"a length that wraps",
       [](std::string& f) { PutBe32(f, Record(f, "cmap") + 12, 0xFFFFFFF0u); },
       "table 'cmap' runs past the end"},
      {"a directory of 65535 tables", [](std::string& f) { f[4] = f[5] = char(0xFF); },
       "the table directory runs past the end"},
      {"cut after the directory", [](std::string& f) { f.resize(12 + 16 * GetBe(f, 4, 2)); },
       "runs past the end of the file"},
      {"a glyph past its table",
       [](std::string& f) {
         // The table's offset comes from its directory record; the fourth entry is then replaced.
         const size_t loca = GetBe(f, Record(f, "loca") + 8, 4);
         PutBe32(f, loca + 4 * 3,
                 0x7FFFFFF0u);  // the long form: DejaVu's loca has 4 bytes an entry
       },
       "lies past the end of 'glyf'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string damaged = font;
    c.damage(damaged);
    const fs::path file = folder / "damaged.ttf";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // baker reads it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
    const fs::path err = folder / "err.txt";
    const std::string command = std::string("'") + BAKE_FONT + "' '" + file.string() + "' 40 '" +
                                (folder / "out").string() + "' fonts/x 2> '" + err.string() + "'";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << "ended by a signal";
    // The baker's own refusals exit with 1; a crash or a command the shell cannot find would give
    // another result.
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    EXPECT_THAT(ReadFile(err), HasSubstr(c.reason));
  }
  fs::remove_all(folder);
}

}  // namespace
