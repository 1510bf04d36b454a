/*
 * Maps a glyph's source rectangle in the font sheet back to its character and font, using a lookup
 * table built once from the font metrics.
 */
#include "support/drawn_text.h"

#include <map>
#include <utility>

#include "render/fonts.h"

namespace test_support {

char glyph_char(const short_rect& s, int16_t& font) {
  static std::map<std::pair<int, int>, std::pair<char, int16_t>> glyphs;
  // The table is filled on the first call only. Codes are walked from 255 down, so where two
  // characters share one glyph cell, the lowest code is written last and wins. Code 0 is never
  // entered.
  if (glyphs.empty())
    for (int c = 255; c > 0; --c) {
      const int g = char_glyphs[c];
      if (g == no_glyph) continue;
      for (int16_t f = 0; f < font_count; ++f) {
        const font_metric_table& m = font_metrics[f];
        const int top = f * font_block_height + glyph_row(g) * font_row_height + m.top;
        glyphs[{m.glyphs[g].left, top}] = {static_cast<char>(c), f};
      }
    }
  const auto found = glyphs.find({s.left, s.top});
  if (found == glyphs.end()) {
    font = -1;
    return '?';
  }
  font = found->second.second;
  return found->second.first;
}

}  // namespace test_support
