/*
 * Walks the table directory of one font in a byte buffer and reports the first problem as text.
 * Check proves each range against the buffer's size before Read touches it, so the order of its
 * tests matters: header, directory, each table's extent, minimum lengths, then the fields inside
 * the tables. Nothing is kept between calls.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The table directory of a TrueType font, checked before the font reader
// trusts it: the reader follows every offset without looking at the file's
// length.
namespace font_tables {

// Big-endian: bytes 01 02 give 258. The index is not checked here, so callers must have proved the
// range first, and size may be at most 4.
inline uint32_t Read(const std::vector<unsigned char>& bytes, uint64_t at, int size) {
  uint32_t value = 0;
  for (int i = 0; i < size; ++i) value = value << 8 | bytes[at + uint64_t(i)];
  return value;
}

// Empty when every table of the font at `fontOffset` lies inside the file,
// and the tables the glyphs are read from hold what they say; else what is
// wrong.
inline std::string Check(const std::vector<unsigned char>& bytes, uint64_t fontOffset) {
  const uint64_t size = bytes.size();
  // Comparing first keeps the unsigned subtraction from wrapping.
  if (fontOffset > size || size - fontOffset < 12) return "the font's header is cut short";
  const uint64_t count = Read(bytes, fontOffset + 4, 2);
  if (12 + 16 * count > size - fontOffset) return "the table directory runs past the end";
  struct Table {
    uint64_t offset = 0, length = 0;
    bool found = false;
  };
  Table head, maxp, loca, glyf, hhea, hmtx, cmap;
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t record = fontOffset + 12 + 16 * i;
    const std::string tag(bytes.begin() + long(record), bytes.begin() + long(record) + 4);
    const uint64_t offset = Read(bytes, record + 8, 4), length = Read(bytes, record + 12, 4);
    // Tables with unknown tags are held to this as well.
    if (offset > size || length > size - offset)
      return "table '" + tag + "' runs past the end of the file";
    Table* known = tag == "head"   ? &head
                   : tag == "maxp" ? &maxp
                   : tag == "loca" ? &loca
                   : tag == "glyf" ? &glyf
                   : tag == "hhea" ? &hhea
                   : tag == "hmtx" ? &hmtx
                   : tag == "cmap" ? &cmap
                                   : nullptr;
    // If a tag repeats, the last record wins.
    if (known) *known = {offset, length, true};
  }
  // The minimum lengths cover the fixed fields read below, such as two bytes at 50 in 'head'.
  for (const auto& [table, name, least] : {std::tuple{&head, "head", 54},
                                           {&maxp, "maxp", 6},
                                           {&hhea, "hhea", 36},
                                           {&cmap, "cmap", 4},
                                           {&loca, "loca", 0},
                                           {&glyf, "glyf", 0},
                                           {&hmtx, "hmtx", 0}})
    if (!table->found || table->length < uint64_t(least))
      return std::string("table '") + name + "' is missing or too short";
  const uint64_t glyphs = Read(bytes, maxp.offset + 4, 2);
  const int entry = Read(bytes, head.offset + 50, 2) == 0 ? 2 : 4;
  // One entry more than there are glyphs, since the last marks the end of the final glyph.
  if (loca.length < (glyphs + 1) * uint64_t(entry)) return "table 'loca' is too short";
  for (uint64_t g = 0; g <= glyphs; ++g) {
    // Two-byte entries store half the offset, so a stored 100 means byte 200.
    const uint64_t at =
        Read(bytes, loca.offset + g * uint64_t(entry), entry) * (entry == 2 ? 2 : 1);
    if (at > glyf.length) return "glyph " + std::to_string(g) + " lies past the end of 'glyf'";
  }
  const uint64_t metrics = Read(bytes, hhea.offset + 34, 2);
  // Full metrics take 4 bytes, the remaining glyphs 2 each: 10 glyphs with 4 metrics need 16 + 12
  // = 28. Testing metrics > glyphs first keeps the subtraction from wrapping.
  if (metrics == 0 || metrics > glyphs || hmtx.length < metrics * 4 + (glyphs - metrics) * 2)
    return "table 'hmtx' does not hold a metric for each glyph";
  return {};
}

}  // namespace font_tables
