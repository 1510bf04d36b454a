#pragma once
// An off-screen window with the demo font sheet loaded, for tests of text drawing: it reads the
// drawn pixels back and says where a line of text should have put its ink, glyph by glyph from
// the font sheet's own coverage mask.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/window.h"
#include "world/geometry.h"

namespace test_support {

struct rgb {
  int r, g, b;
};

class text_canvas {
 public:
  // Resets the world, opens a width x height window of the renderer kind cleared to the
  // background colour (0-255), makes the whole window the game area and loads graphic 290
  // from the demo data folder.
  text_canvas(int renderer_kind, int width, int height, rgb background = {40, 40, 40});
  ~text_canvas();
  text_canvas(const text_canvas&) = delete;
  text_canvas& operator=(const text_canvas&) = delete;

  bool ready() const { return ready_; }
  const std::string& error() const { return error_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Clears to the background again.
  void clear();
  // Reads the whole window back.
  void read();
  rgb at(int x, int y) const;
  // Whether the pixel (as last read) differs from the background.
  bool inked(int x, int y) const;

  // Expected ink: marks where the line would put glyph ink with its pen at (x, y) in the
  // font (0-4), as draw_text_line places glyphs.
  void expect_line(const std::string& text, int16_t font, int x, int y);
  void expect_nothing() { expected_.assign(expected_.size(), 0); }
  // Compares every pixel (as last read) with the expected ink; answers the number of pixels
  // that differ, and describes the first in `first`.
  int mismatches(std::string& first) const;

  static short_rect rect(int left, int top, int right, int bottom);

 private:
  bool ready_ = false;
  std::string error_;
  int width_, height_;
  rgb background_;
  std::unique_ptr<kit::window> window_;
  std::vector<uint8_t> pixels_;
  std::vector<uint8_t> expected_;
  std::vector<uint8_t> sheet_;
};

}  // namespace test_support
