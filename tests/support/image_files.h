#pragma once
// Writers of small image files for tests, so that every picture a test decodes is made by the
// test itself.
#include <cstdint>
#include <string>
#include <vector>

#include "kit/image.h"
#include "world/geometry.h"

namespace kit {
class window;
}

namespace test_support {

// A picture with a pattern of `colours` distinct opaque colours, alpha as given.
kit::image_rgba patterned_image(int width, int height, int colours, uint8_t alpha = 255);

// A BMP of 8 (palette of the image's colours, at most 256), 24 or 32 bits (BI_RGB, the fourth
// byte 0) per pixel, rows bottom-up as usual or top-down (negative height).
std::vector<uint8_t> bmp_file(const kit::image_rgba& image, int bits, bool top_down);

// A BMP written by SDL's own writer from a 32-bit surface with alpha.
std::vector<uint8_t> sdl_bmp_file(const kit::image_rgba& image);

// A PNG of any colour type and depth from rows already packed the way the type and depth
// store them (`row_bytes` each). `palette` holds RGB triples and `transparency` the tRNS
// chunk's bytes (palette alphas, or a 16-bit grey or RGB key), both optional.
struct png_spec {
  int width = 0, height = 0;
  int color_type = 0, bit_depth = 8;
  bool interlaced = false;
  std::vector<uint8_t> rows;  // height rows of row_bytes each
  std::vector<uint8_t> palette;
  std::vector<uint8_t> transparency;
};
// `quick` writes with zlib's fastest level and one cheap filter: the same pixels in a file a
// little larger, in a quarter of the time. The pictures the tests write for people to look at
// take it (the frames tests write hundreds of whole screens); the files the game is given to
// read keep the usual compression.
std::vector<uint8_t> png_file(const png_spec& layout, bool quick = false);

// How many pixels of an RGB picture are not black: one of their channels is above `floor`.
// The default leaves out the near-black of a dark picture's edges; a low floor counts a dark
// background too.
int lit_pixels(const png_spec& png, int floor = 24);

// A JPEG of the image's colours (alpha dropped); grey writes one channel from the red one.
// `many_scans` writes a grey progressive file of several hundred scans (each coefficient in its
// own band, refined bit by bit), as no ordinary encoder would.
std::vector<uint8_t> jpeg_file(const kit::image_rgba& image, int quality, bool grey = false, bool many_scans = false);

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);

// The window rectangle (0, 0, width, height) of the frame being drawn, as an RGB PNG file.
bool save_window_png(const kit::window& window, int width, int height, const std::string& path);

}  // namespace test_support
