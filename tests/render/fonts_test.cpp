// The font metric tables against the glyphs they describe: the sheet drawn from the designs,
// and the demo data's graphic 290 written by the sheet writer from the same designs.
#include "render/fonts.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/image.h"

namespace {

TEST(FontSheet, EveryInkPixelLiesInsideItsGlyphsBox) {
  // The mask holds one byte per sheet pixel, with nonzero meaning ink.
  const std::vector<uint8_t> mask = draw_font_sheet();
  ASSERT_EQ(mask.size(), static_cast<size_t>(font_sheet_width) * font_sheet_height);
  // Marks every pixel that lies inside some glyph's box, so ink outside all boxes can be counted
  // at the end.
  std::vector<uint8_t> covered(mask.size(), 0);
  for (int f = 0; f < font_count; ++f) {
    const font_metric_table& m = font_metrics[f];
    EXPECT_EQ(m.spacing, 1);
    EXPECT_EQ(m.height, font_sizes[f]);
    // Glyphs on one sheet row must run left to right with gaps. previous_right restarts at 0 on
    // each new row, so a row's first glyph also needs left > 0.
    int previous_right = 0, row = 0;
    for (int g = 0; g < font_glyph_count; ++g) {
      const glyph_metric& gm = m.glyphs[g];
      EXPECT_EQ(gm.kerning, 0);
      EXPECT_EQ(gm.kerning_flag, 0);
      if (glyph_row(g) != row) {
        row = glyph_row(g);
        previous_right = 0;
      }
      // A strict comparison: a glyph starting at its neighbour's right edge would share a column
      // with it.
      EXPECT_GT(gm.left, previous_right) << "font " << f << " glyph " << g << " overlaps its neighbour";
      EXPECT_GT(gm.right, gm.left);
      EXPECT_LE(gm.right, font_sheet_width);
      previous_right = gm.right;
      // Fonts are stacked in blocks of font_block_height, with the glyph rows inside each block;
      // the box spans this row's m.top to m.bottom.
      const int top = f * font_block_height + row * font_row_height;
      int ink = 0;
      for (int y = top + m.top; y < top + m.bottom; ++y)
        for (int x = gm.left; x < gm.right; ++x) {
          covered[static_cast<size_t>(y) * font_sheet_width + x] = 1;
          ink += mask[static_cast<size_t>(y) * font_sheet_width + x];
        }
      // Every glyph a byte can reach shows something, but the blank ones.
      if (g == no_glyph || g == 90) {
        EXPECT_EQ(ink, 0) << "font " << f << " glyph " << g;
      } else {
        EXPECT_GT(ink, 0) << "font " << f << " glyph " << g;
      }
    }
  }
  int stray = 0;
  // Counts ink pixels that no glyph box covered.
  for (size_t i = 0; i < mask.size(); ++i) stray += mask[i] && !covered[i];
  EXPECT_EQ(stray, 0) << "ink outside every glyph box would never be drawn";
}

TEST(FontSheet, CharactersMapToTheirGlyphs) {
  struct map_case {
    unsigned char c;
    int glyph;
  };
  // Bytes with no printable glyph, such as space, 0, 127, 200 and 255, map to glyph 94. 210 and
  // 211 share glyph 87 with '"', and no case reaches glyph 90.
  const map_case cases[] = {
      {'A', 0},  {'Z', 25}, {'a', 26}, {'z', 51},  {'0', 52}, {'9', 61}, {'!', 62}, {'@', 63}, {'#', 64},
      {'$', 65}, {'%', 66}, {'^', 67}, {'&', 68},  {'*', 69}, {'(', 70}, {')', 71}, {'`', 72}, {'~', 73},
      {'.', 74}, {'-', 75}, {'_', 76}, {'+', 77},  {'[', 78}, {'{', 79}, {']', 80}, {'}', 81}, {'\\', 82},
      {'|', 83}, {';', 84}, {':', 85}, {'\'', 86}, {'"', 87}, {',', 88}, {'<', 89}, {'>', 91}, {'/', 92},
      {'?', 93}, {'=', 95}, {210, 87}, {211, 87},  {' ', 94}, {0, 94},   {127, 94}, {200, 94}, {255, 94},
  };
  for (const map_case& c : cases) EXPECT_EQ(char_glyphs[c.c], c.glyph) << static_cast<int>(c.c);
}

TEST(FontSheet, TheDemoGraphicIsTheSheetTheTablesDescribe) {
  // The picture is read from the build folder, so this test needs the demo data built first.
  const std::string path = std::string(DRUVEL_BINARY_DIR) + "/demo/Druvel 2 Files/Graphics Core/G290.bmp";
  kit::image_rgba image;
  std::string error;
  ASSERT_TRUE(kit::decode_image_file(path, image, error)) << error;
  ASSERT_EQ(image.width, font_sheet_width);
  ASSERT_EQ(image.height, font_sheet_height);
  const std::vector<uint8_t> mask = draw_font_sheet();
  int differing = 0;
  for (size_t i = 0; i < mask.size(); ++i) {
    const uint8_t* p = image.pixels.data() + i * 4;
    // Anti-aliased or off-white ink is accepted as ink when all three channels exceed 128, but
    // background must be exact black.
    const bool white = p[0] > 128 && p[1] > 128 && p[2] > 128;
    const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
    // Ink in the mask needs a white pixel, and no ink needs a black one; any other pairing counts
    // as a difference.
    differing += mask[i] ? !white : !black;
  }
  EXPECT_EQ(differing, 0);
}

}  // namespace
