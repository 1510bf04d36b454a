#include "render/fonts.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace {

// ---- glyph designs --------------------------------------------------------------------------
// Each glyph is a few strokes on a grid: x from 0 to the glyph's width, y from 0 (the top of a
// capital) through 2 (the top of a small letter) and 6 (the baseline) to 8 (the bottom of a
// descender). A stroke is a list of points "x,y" joined by '-'; strokes are separated by
// spaces; a stroke of one point is a dot. Round letters are drawn with cut corners, which
// stays crisp at every size.

struct glyph_design {
  int8_t width;         // grid units
  const char* strokes;  // empty: a blank glyph
};

constexpr glyph_design designs[font_glyph_count] = {
    // 0-25: A-Z
    {4, "0,6-0,2-2,0-4,2-4,6 0,4-4,4"},
    {4, "0,0-3,0-4,1-4,2-3,3-0,3 3,3-4,4-4,5-3,6-0,6-0,0"},
    {4, "4,1-3,0-1,0-0,1-0,5-1,6-3,6-4,5"},
    {4, "0,0-3,0-4,1-4,5-3,6-0,6-0,0"},
    {4, "4,0-0,0-0,6-4,6 0,3-3,3"},
    {4, "4,0-0,0-0,6 0,3-3,3"},
    {4, "4,1-3,0-1,0-0,1-0,5-1,6-3,6-4,5-4,3-2,3"},
    {4, "0,0-0,6 4,0-4,6 0,3-4,3"},
    {2, "0,0-2,0 1,0-1,6 0,6-2,6"},
    {4, "4,0-4,5-3,6-1,6-0,5"},
    {4, "0,0-0,6 4,0-1,3-0,3 1,3-4,6"},
    {4, "0,0-0,6-4,6"},
    {6, "0,6-0,0-3,3-6,0-6,6"},
    {4, "0,6-0,0-4,6-4,0"},
    {4, "1,0-3,0-4,1-4,5-3,6-1,6-0,5-0,1-1,0"},
    {4, "0,6-0,0-3,0-4,1-4,2-3,3-0,3"},
    {4, "1,0-3,0-4,1-4,5-3,6-1,6-0,5-0,1-1,0 2,4-4,7"},
    {4, "0,6-0,0-3,0-4,1-4,2-3,3-0,3 2,3-4,6"},
    {4, "4,1-3,0-1,0-0,1-0,2-1,3-3,3-4,4-4,5-3,6-1,6-0,5"},
    {4, "0,0-4,0 2,0-2,6"},
    {4, "0,0-0,5-1,6-3,6-4,5-4,0"},
    {4, "0,0-0,2-2,6-4,2-4,0"},
    {6, "0,0-0,6-3,3-6,6-6,0"},
    {4, "0,0-0,1-4,5-4,6 4,0-4,1-0,5-0,6"},
    {4, "0,0-0,1-2,3-4,1-4,0 2,3-2,6"},
    {4, "0,0-4,0-4,1-0,5-0,6-4,6"},
    // 26-51: a-z
    {4, "1,2-3,2-4,3-4,6 4,4-1,4-0,5-1,6-4,6"},
    {4, "0,0-0,6-3,6-4,5-4,3-3,2-0,2"},
    {4, "4,2-1,2-0,3-0,5-1,6-4,6"},
    {4, "4,0-4,6-1,6-0,5-0,3-1,2-4,2"},
    {4, "0,4-4,4-4,3-3,2-1,2-0,3-0,5-1,6-4,6"},
    {3, "3,0-2,0-1,1-1,6 0,2-3,2"},
    {4, "4,6-1,6-0,5-0,3-1,2-4,2-4,7-3,8-0,8"},
    {4, "0,0-0,6 0,2-3,2-4,3-4,6"},
    {1, "0,2-1,2-1,6 1,0"},
    {2, "2,0 1,2-2,2-2,7-1,8-0,8"},
    {3, "0,0-0,6 0,4-1,4-3,2 1,4-3,6"},
    {2, "0,0-1,0-1,5-2,6"},
    {6, "0,2-0,6 0,2-2,2-3,3-3,6 3,3-4,2-5,2-6,3-6,6"},
    {4, "0,2-0,6 0,2-3,2-4,3-4,6"},
    {4, "1,2-3,2-4,3-4,5-3,6-1,6-0,5-0,3-1,2"},
    {4, "0,2-0,8 0,2-3,2-4,3-4,5-3,6-0,6"},
    {4, "4,2-4,8 4,2-1,2-0,3-0,5-1,6-4,6"},
    {3, "0,2-0,6 0,3-1,2-3,2"},
    {4, "4,2-1,2-0,3-1,4-3,4-4,5-3,6-0,6"},
    {3, "1,0-1,5-2,6-3,6 0,2-3,2"},
    {4, "0,2-0,5-1,6-4,6 4,2-4,6"},
    {4, "0,2-0,3-2,6-4,3-4,2"},
    {6, "0,2-0,5-1,6-2,6-3,5-4,6-5,6-6,5-6,2 3,3-3,5"},
    {4, "0,2-4,6 4,2-0,6"},
    {4, "0,2-0,5-1,6-4,6 4,2-4,7-3,8-0,8"},
    {4, "0,2-4,2-0,6-4,6"},
    // 52-61: 0-9
    {4, "1,0-3,0-4,1-4,5-3,6-1,6-0,5-0,1-1,0 1,4-3,2"},
    {3, "1,1-2,0-2,6 1,6-3,6"},
    {4, "0,1-1,0-3,0-4,1-4,2-0,6-4,6"},
    {4, "0,0-4,0-2,2-3,2-4,3-4,5-3,6-1,6-0,5"},
    {4, "3,6-3,0-0,4-4,4"},
    {4, "4,0-0,0-0,2-3,2-4,3-4,5-3,6-0,6"},
    {4, "3,0-1,0-0,1-0,5-1,6-3,6-4,5-4,4-3,3-0,3"},
    {4, "0,0-4,0-4,1-2,4-2,6"},
    {4, "1,0-3,0-4,1-4,2-3,3-1,3-0,2-0,1-1,0 1,3-0,4-0,5-1,6-3,6-4,5-4,4-3,3"},
    {4, "4,3-1,3-0,2-0,1-1,0-3,0-4,1-4,5-3,6-1,6"},
    // 62-95: ! @ # $ % ^ & * ( ) ` ~ . - _ + [ { ] } \ | ; : ' " , < (unused) > / ? (space) =
    {0, "0,0-0,4 0,6"},
    {6, "4,2-2,2-2,4-4,4-4,2 4,4-6,4-6,1-5,0-1,0-0,1-0,5-1,6-5,6"},
    {5, "1,0-1,6 4,0-4,6 0,2-5,2 0,4-5,4"},
    {4, "4,1-1,1-0,2-1,3-3,3-4,4-3,5-0,5 2,0-2,6"},
    {4, "0,6-4,0 0,0-1,0-1,1-0,1-0,0 3,5-4,5-4,6-3,6-3,5"},
    {4, "0,2-2,0-4,2"},
    {5, "5,6-1,2-1,1-2,0-3,1-3,2-0,4-0,5-1,6-3,6-5,3"},
    {4, "2,0-2,4 0,1-4,3 4,1-0,3"},
    {2, "2,0-0,2-0,6-2,8"},
    {2, "0,0-2,2-2,6-0,8"},
    {1, "0,0-1,1"},
    {4, "0,3-1,2-3,4-4,3"},
    {1, "0,5-1,5-1,6-0,6"},
    {3, "0,3-3,3"},
    {4, "0,7-4,7"},
    {4, "0,3-4,3 2,1-2,5"},
    {2, "2,0-0,0-0,8-2,8"},
    {3, "3,0-2,0-1,1-1,3-0,4-1,5-1,7-2,8-3,8"},
    {2, "0,0-2,0-2,8-0,8"},
    {3, "0,0-1,0-2,1-2,3-3,4-2,5-2,7-1,8-0,8"},
    {4, "0,0-4,6"},
    {0, "0,0-0,8"},
    {1, "0,2-1,2-1,3-0,3-0,2 1,5-1,6-0,7"},
    {1, "0,2-1,2-1,3-0,3-0,2 0,5-1,5-1,6-0,6-0,5"},
    {0, "0,0-0,2"},
    {2, "0,0-0,2 2,0-2,2"},
    {1, "1,5-1,6-0,7"},
    {3, "3,1-0,3-3,5"},
    {2, ""},
    {3, "0,1-3,3-0,5"},
    {4, "4,0-0,6"},
    {4, "0,1-1,0-3,0-4,1-4,2-2,3-2,4 2,6"},
    {3, ""},
    {4, "0,2-4,2 0,4-4,4"},
};

constexpr int grid_bottom = 8;  // lowest grid line (descenders)

// A parsed design: at most 8 strokes of at most 16 points.
struct grid_point {
  int x = 0, y = 0;
};
struct stroke {
  int count = 0;
  grid_point points[16];
};
struct parsed_glyph {
  int count = 0;
  stroke strokes[8];
};

// Parses a design; a malformed one or a point outside the glyph's box stops the build (the
// tables below are made at compile time) or throws when called at run time.
constexpr parsed_glyph parse_design(const glyph_design& d) {
  parsed_glyph g;
  const char* s = d.strokes;
  auto number = [&s]() {
    if (*s < '0' || *s > '9') throw std::logic_error("glyph design: digit expected");
    int v = 0;
    while (*s >= '0' && *s <= '9') v = v * 10 + (*s++ - '0');
    return v;
  };
  while (*s != '\0') {
    if (g.count == 8) throw std::logic_error("glyph design: too many strokes");
    stroke& st = g.strokes[g.count++];
    for (;;) {
      if (st.count == 16) throw std::logic_error("glyph design: stroke too long");
      grid_point p;
      p.x = number();
      if (*s++ != ',') throw std::logic_error("glyph design: ',' expected");
      p.y = number();
      if (p.x > d.width || p.y > grid_bottom) throw std::logic_error("glyph design: point outside the glyph");
      st.points[st.count++] = p;
      if (*s == '-') {
        ++s;
        continue;
      }
      break;
    }
    if (*s == ' ')
      ++s;
    else if (*s != '\0')
      throw std::logic_error("glyph design: ' ' or end expected");
  }
  return g;
}

constexpr std::array<parsed_glyph, font_glyph_count> parse_all() {
  std::array<parsed_glyph, font_glyph_count> out{};
  for (int g = 0; g < font_glyph_count; ++g) out[g] = parse_design(designs[g]);
  return out;
}

constexpr std::array<parsed_glyph, font_glyph_count> parsed_glyphs = parse_all();

// ---- how each font draws the designs ----------------------------------------------------------

struct font_style {
  int16_t top, bottom;  // glyph lines within a 32-pixel row
  int16_t cap;          // pixels from a capital's top to the bottom of the baseline stroke
  int16_t pen;          // stroke thickness in pixels
  int16_t bearing;      // blank columns right of the ink, inside the glyph
  int16_t offset;       // blank lines above a capital, below `top`
  int16_t across;       // pixels a capital's stroke box spans across (its cap - pen for square glyphs)
};

constexpr font_style styles[font_count] = {
    {4, 18, 8, 1, 0, 1, 7},    // 12
    {0, 19, 11, 1, 1, 1, 10},  // 15
    {3, 21, 10, 1, 1, 1, 9},   // 14
    // The 16-point font is a little condensed: the help texts set in it must fit their fixed
    // boxes (the travel map's 350 x 90), and its heavy pen keeps the narrower letters clear.
    {1, 21, 12, 2, 1, 1, 8},   // 16
    {0, 28, 18, 2, 2, 1, 16},  // 24
};

constexpr int glyph_gap = 2;  // black columns between glyphs on the sheet

// Pixel offset of grid value u: u * (cap - pen) / 6, rounded half up.
constexpr int grid_to_pixels(const font_style& f, int u) { return (u * (f.cap - f.pen) * 2 + 6) / 12; }
// The same across the glyph: u * across / 6.
constexpr int grid_across(const font_style& f, int u) { return (u * f.across * 2 + 6) / 12; }

constexpr int ink_width(const font_style& f, int g) { return grid_across(f, designs[g].width) + f.pen; }

struct built_tables {
  font_metric_table fonts[font_count];
  int width = 0;
};

constexpr built_tables build_tables() {
  built_tables t{};
  for (int f = 0; f < font_count; ++f) {
    const font_style& s = styles[f];
    font_metric_table& m = t.fonts[f];
    m.top = s.top;
    m.bottom = s.bottom;
    m.height = font_sizes[f];
    m.spacing = 1;
    // Ink must stay inside the glyph lines, descenders included.
    if (s.offset + grid_to_pixels(s, grid_bottom) + s.pen > s.bottom - s.top)
      throw std::logic_error("font style: glyphs taller than their lines");
    int x = 1, row = 0;
    for (int g = 0; g < font_glyph_count; ++g) {
      if (glyph_row(g) != row) {
        row = glyph_row(g);
        x = 1;
      }
      m.glyphs[g].left = static_cast<int16_t>(x);
      m.glyphs[g].right = static_cast<int16_t>(x + ink_width(s, g) + s.bearing);
      x = m.glyphs[g].right + glyph_gap;
      t.width = std::max(t.width, x);
    }
  }
  return t;
}

constexpr built_tables tables = build_tables();

constexpr std::array<uint8_t, 256> build_char_map() {
  std::array<uint8_t, 256> map{};
  for (auto& g : map) g = no_glyph;
  for (int c = 'A'; c <= 'Z'; ++c) map[c] = static_cast<uint8_t>(c - 'A');
  for (int c = 'a'; c <= 'z'; ++c) map[c] = static_cast<uint8_t>(26 + c - 'a');
  for (int c = '0'; c <= '9'; ++c) map[c] = static_cast<uint8_t>(52 + c - '0');
  const char* punctuation = "!@#$%^&*()`~.-_+[{]}\\|;:'\",<";
  for (int i = 0; punctuation[i] != '\0'; ++i) map[static_cast<uint8_t>(punctuation[i])] = static_cast<uint8_t>(62 + i);
  map['>'] = 91;
  map['/'] = 92;
  map['?'] = 93;
  map['='] = 95;
  map[210] = 87;
  map[211] = 87;
  return map;
}

constexpr std::array<uint8_t, 256> char_map = build_char_map();
static_assert(char_map['<'] == 89 && char_map['"'] == 87 && char_map[','] == 88 && char_map['|'] == 83);
static_assert(char_map[' '] == no_glyph && char_map[200] == no_glyph);

// Stamps a pen x pen square with its top-left at (x, y).
void stamp(std::vector<uint8_t>& mask, int width, int x, int y, int pen) {
  for (int dy = 0; dy < pen; ++dy)
    for (int dx = 0; dx < pen; ++dx) mask[static_cast<size_t>(y + dy) * width + x + dx] = 1;
}

void draw_segment(std::vector<uint8_t>& mask, int width, int x0, int y0, int x1, int y1, int pen) {
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    stamp(mask, width, x0, y0, pen);
    if (x0 == x1 && y0 == y1) return;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

}  // namespace

const font_metric_table font_metrics[font_count] = {tables.fonts[0], tables.fonts[1], tables.fonts[2], tables.fonts[3],
                                                    tables.fonts[4]};
const uint8_t char_glyphs[256] = {
#define ROW(n)                                                                                                       \
  char_map[n], char_map[n + 1], char_map[n + 2], char_map[n + 3], char_map[n + 4], char_map[n + 5], char_map[n + 6], \
      char_map[n + 7]
    ROW(0),   ROW(8),   ROW(16),  ROW(24),  ROW(32),  ROW(40),  ROW(48),  ROW(56),  ROW(64),  ROW(72),  ROW(80),
    ROW(88),  ROW(96),  ROW(104), ROW(112), ROW(120), ROW(128), ROW(136), ROW(144), ROW(152), ROW(160), ROW(168),
    ROW(176), ROW(184), ROW(192), ROW(200), ROW(208), ROW(216), ROW(224), ROW(232), ROW(240), ROW(248),
#undef ROW
};

const int font_sheet_width = tables.width + 1;
const int font_sheet_height = font_count * font_block_height;

std::vector<uint8_t> draw_font_sheet() {
  std::vector<uint8_t> mask(static_cast<size_t>(font_sheet_width) * font_sheet_height, 0);
  for (int f = 0; f < font_count; ++f) {
    const font_style& s = styles[f];
    for (int g = 0; g < font_glyph_count; ++g) {
      const int left = font_metrics[f].glyphs[g].left;
      const int top = f * font_block_height + glyph_row(g) * font_row_height + s.top + s.offset;
      const parsed_glyph& p = parsed_glyphs[g];
      for (int k = 0; k < p.count; ++k) {
        const stroke& st = p.strokes[k];
        auto at = [&](int i, int& x, int& y) {
          x = left + grid_across(s, st.points[i].x);
          y = top + grid_to_pixels(s, st.points[i].y);
        };
        int x0, y0;
        at(0, x0, y0);
        if (st.count == 1) stamp(mask, font_sheet_width, x0, y0, s.pen);
        for (int i = 1; i < st.count; ++i) {
          int x1, y1;
          at(i, x1, y1);
          draw_segment(mask, font_sheet_width, x0, y0, x1, y1, s.pen);
          x0 = x1;
          y0 = y1;
        }
      }
    }
  }
  return mask;
}
