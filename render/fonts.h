#pragma once
// The five bitmap fonts of the font sheet (graphic 290): their metric tables, the map from
// character bytes to glyphs, and the glyph designs the sheet is drawn from.
//
// The sheet holds one 96-pixel block per font (size 12 at y 0, 15 at 96, 14 at 192, 16 at 288,
// 24 at 384), each with three rows of 32 pixels: glyphs 0-25, 26-58 and 59-95. Glyph g of a
// font is the sheet rectangle (left x, block y + row * 32 + top) to (right x, block y +
// row * 32 + bottom) of its metric table.
//
// The glyphs are our own stroke designs on a small grid, drawn at each size by
// draw_font_sheet. The metric tables are computed at compile time from the same designs, so
// the tables and the sheet cannot disagree.
#include <cstdint>
#include <vector>

constexpr int font_count = 5;
constexpr int font_glyph_count = 96;
constexpr int font_block_height = 96;
constexpr int font_row_height = 32;
// The glyph of a byte that has none: it advances the pen by its own width and draws nothing.
constexpr int16_t no_glyph = 94;

// Font numbers are their places on the sheet.
constexpr int16_t font_12 = 0;
constexpr int16_t font_15 = 1;
constexpr int16_t font_14 = 2;
constexpr int16_t font_16 = 3;
constexpr int16_t font_24 = 4;
constexpr int16_t font_sizes[font_count] = {12, 15, 14, 16, 24};

struct glyph_metric {
  int16_t left;          // sheet x of the glyph's first column
  int16_t right;         // sheet x past its last column
  int16_t kerning;       // 0 for every glyph of our fonts
  int16_t kerning_flag;  // 0 likewise
};

struct font_metric_table {
  int16_t top;      // first pixel line of a glyph within its 32-pixel row
  int16_t height;   // nominal height: the font's size
  int16_t bottom;   // last pixel line, exclusive
  int16_t spacing;  // pixels between consecutive glyphs
  glyph_metric glyphs[font_glyph_count];
};

extern const font_metric_table font_metrics[font_count];
// Glyph of each byte (0-95; no_glyph for the space and anything without one).
extern const uint8_t char_glyphs[256];

// Width and height of the font sheet picture.
extern const int font_sheet_width;
extern const int font_sheet_height;

// The glyph row (0-2) of glyph g.
constexpr int glyph_row(int g) { return g < 26 ? 0 : g < 59 ? 1 : 2; }

// The font sheet as a coverage mask, width x height bytes from the top row: 1 where a glyph
// has ink, 0 elsewhere (the black, keyed background).
std::vector<uint8_t> draw_font_sheet();
