#pragma once
// A small world for tests of the map drawing and the draw list: a scratch data folder whose
// graphic files the test paints itself, an off-screen window of the 2D back end that is the
// game area, the interface pictures the map drawing uses (fog edges 128, corners and grid 133,
// light pools 135; all transparent (white, black for 135) unless a test paints them), and a zone
// whose layer 0 is fully lit, without floors, terrain or styles. Tests that draw the demo
// data's own sheets point the data folder at the built demo folder (use_demo_data).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/image.h"
#include "kit/window.h"
#include "support/data_folder.h"
#include "world/geometry.h"

namespace kit {
class picture;
}

namespace test_support {

struct pixel {
  int r, g, b;
};
using paint_fn = std::function<pixel(int x, int y)>;

// A drawn pixel is the wanted colour within 4 of each channel (the back end's rounding of
// tints and blends).
void expect_pixel(const pixel& got, pixel want, const std::string& why);

class map_canvas {
 public:
  // The window draws with the renderer kind (the 2D back end unless asked).
  map_canvas(int width, int height, int renderer_kind = kit::renderer_2d);
  ~map_canvas();
  map_canvas(const map_canvas&) = delete;
  map_canvas& operator=(const map_canvas&) = delete;

  bool ready() const { return ready_; }
  const std::string& error() const { return error_; }

  // Writes graphic file n (a PNG in its folder) painted by the function.
  void write_graphic(int16_t n, int width, int height, const paint_fn& paint) const;
  // A sheet of template t (sheet s) in one colour, wide and tall enough for 4 x 6 tile cells.
  void write_solid_sheet(int16_t template_num, int16_t sheet, pixel colour) const;
  // Loads the interface pictures 128, 133 and 135 from the folder (after painting them).
  bool load_interface();
  // The built demo data folder becomes the data folder: its definition files are read and its
  // interface pictures and font loaded. False when any of that fails.
  bool use_demo_data();
  // The demo data in use, its campaign header read and the play screen laid out over the whole
  // window, its window slots ready, as a game of the demo starts. False when any of that fails.
  bool use_demo_play_screen();

  // The view centred on the middle of tile (x, y); every tile explored and visible when asked.
  void centre_on_tile(int32_t x, int32_t y);
  void explore_all(bool visible);

  void clear();
  pixel at(int x, int y) const;
  // The whole window read back, RGBA rows from the top.
  std::vector<uint8_t> read_all() const;
  // The centre of a tile's screen rectangle.
  point tile_centre(int32_t x, int32_t y) const;
  // Writes the window's pixels to a PNG file.
  bool save_png(const std::string& path) const;
  kit::window* window() { return window_.get(); }

 private:
  bool ready_ = false;
  std::string error_;
  int width_, height_;
  scratch_data_folder folder_;
  std::unique_ptr<kit::window> window_;
};

// The demo's picture file of graphic n as decoded, read once and kept; empty (0 x 0) when the
// data folder has no such file or it cannot be read.
const kit::image_rgba& demo_file(int16_t n);

// A picture of the sprite cache named as a graphic number: 1000 + its template x 10 + its sheet;
// -1 when the cache holds no such picture.
int16_t sprite_graphic_number(const kit::picture* pict);

}  // namespace test_support
