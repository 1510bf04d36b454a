/*
 * Opens an off-screen window with the demo font sheet, keeps a mask of where text should put ink,
 * and compares it with the pixels read back. The constructor sets the global game area, window
 * rect and data folder and loads the font, and the destructor resets those globals. expect_line
 * fills expected_ from the sheet's coverage. read must run before at, inked or mismatches, because
 * they use pixels_.
 */
#include "support/text_canvas.h"

#include <cstdlib>

#include "render/draw.h"
#include "render/fonts.h"
#include "render/text.h"
#include "world/game_window.h"
#include "world/files.h"
#include "script/global_tables.h"

namespace test_support {

text_canvas::text_canvas(int renderer_kind, int width, int height, rgb background)
    : width_(width), height_(height), background_(background) {
  // The world reset comes first, so the font load below starts from empty tables.
  construct_global_tables();
  window_ = std::make_unique<kit::window>(renderer_kind);
  // On failure ready_ stays false and the font, sheet and expected mask are never set up.
  if (!window_->create(width, height, 32, true, "text test")) {
    error_ = window_->last_error();
    return;
  }
  window_->set_clear_colour(background.r / 255.0f, background.g / 255.0f, background.b / 255.0f);
  make_blank_picture();
  game_area_rect = rect(0, 0, width, height);
  window_rect = game_area_rect;
  data_folder = std::string(DRUVEL_BINARY_DIR) + "/demo/Druvel 2 Files/";
  load_font_sheet();
  if (!font_picture) {
    error_ = "graphic 290 did not load from the demo data";
    return;
  }
  sheet_ = draw_font_sheet();
  // One byte per pixel, set to 1 where ink is expected.
  expected_.assign(static_cast<size_t>(width) * height, 0);
  clear();
  ready_ = true;
}

text_canvas::~text_canvas() {
  construct_global_tables();  // frees the font sheet while the window still exists
  free_blank_picture();
  window_.reset();
  game_area_rect = short_rect{};
  window_rect = short_rect{};
  data_folder.clear();
}

// Clearing also forgets all expected ink, so the expectations match the blank window.
void text_canvas::clear() {
  window_->set_view(0, 0, 0, 1, true);
  expect_nothing();
}

void text_canvas::read() {
  // Four bytes per pixel, as RGBA; at and inked read this buffer, not the window.
  pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
  window_->read_pixels(0, 0, width_, height_, pixels_.data());
}

rgb text_canvas::at(int x, int y) const {
  // There is no bounds check: x and y must lie inside the window, and read must have run.
  const uint8_t* p = pixels_.data() + (static_cast<size_t>(y) * width_ + x) * 4;
  return {p[0], p[1], p[2]};
}

bool text_canvas::inked(int x, int y) const {
  const rgb c = at(x, y);
  // A channel more than 8 away from the background counts as ink.
  return std::abs(c.r - background_.r) > 8 || std::abs(c.g - background_.g) > 8 || std::abs(c.b - background_.b) > 8;
}

void text_canvas::expect_line(const std::string& text, int16_t font, int x, int y) {
  const font_metric_table& f = font_metrics[font];
  int pen = x;
  for (size_t i = 0; i < text.size(); ++i) {
    // Spacing goes between glyphs, not before the first one.
    if (i > 0) pen += f.spacing;
    const int g = char_glyphs[static_cast<uint8_t>(text[i])];
    const glyph_metric& m = f.glyphs[g];
    // The sheet row is the font's block, then the glyph's row, then the font's top offset.
    const int sheet_top = font * font_block_height + glyph_row(g) * font_row_height + f.top;
    // Characters mapped to no_glyph mark nothing but still advance the pen.
    if (g != no_glyph)
      for (int sy = 0; sy < f.bottom - f.top; ++sy)
        for (int sx = 0; sx < m.right - m.left; ++sx) {
          if (!sheet_[static_cast<size_t>(sheet_top + sy) * font_sheet_width + m.left + sx]) continue;
          const int dx = pen + sx, dy = y + sy;
          // Ink that would fall outside the window is dropped.
          if (dx >= 0 && dy >= 0 && dx < width_ && dy < height_) expected_[static_cast<size_t>(dy) * width_ + dx] = 1;
        }
    pen += m.right - m.left;
  }
}

int text_canvas::mismatches(std::string& first) const {
  int count = 0;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const bool want = expected_[static_cast<size_t>(y) * width_ + x] != 0;
      if (inked(x, y) == want) continue;
      // Only the first mismatch is described; the rest are only counted.
      if (count++ == 0)
        first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") " + (want ? "lacks ink" : "has stray ink");
    }
  return count;
}

short_rect text_canvas::rect(int left, int top, int right, int bottom) {
  short_rect r;
  // Each coordinate is narrowed to int16_t.
  set_rect(r, static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
           static_cast<int16_t>(bottom));
  return r;
}

}  // namespace test_support
