#pragma once
// Screens drawn on both back ends: each drawing is made once per renderer on an off-screen
// window of the demo data, written as a PNG under the build folder, and the two are compared
// within the drawing tolerance, the differences written as a third PNG.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "world/geometry.h"

namespace test_support {

// Pixels that differ by more than the tolerance in some channel and have no neighbour within
// one pixel in the other picture that matches (linearly filtered blits may differ along their
// edges). With diff given (width x height RGB), each such pixel is marked red there. Pixels in
// skip (when given) are left out.
int count_picture_mismatches(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width, int height,
                             int tolerance, std::vector<uint8_t>* diff, const short_rect* skip = nullptr);

// count_picture_mismatches of a 2D and an OpenGL picture, the mismatches marked red over the
// 2D picture darkened, written as a PNG at path.
int write_mismatch_picture(const std::string& path, const std::vector<uint8_t>& shot_2d,
                           const std::vector<uint8_t>& shot_opengl, int width, int height, int tolerance,
                           const short_rect* skip = nullptr);

struct screen_pictures {
  std::vector<uint8_t> shots[2];  // RGBA rows from the top: 2D, then OpenGL
  int mismatches = -1;
  std::string error;  // why a back end could not draw
};

// Opens a width x height window of each back end on the demo data, runs draw (which sets the
// world up and draws), reads it back and writes <build>/test_pictures/<name>_2d.png,
// _opengl.png and _diff.png.
screen_pictures draw_on_both_back_ends(const std::string& name, int width, int height,
                                       const std::function<void()>& draw, int tolerance = 8);

// The same with the world set up by `prepare` (after the window slots are emptied) before the
// canvas is cleared and `draw` runs.
screen_pictures draw_on_both_back_ends(int width, int height, const std::string& name,
                                       const std::function<void()>& prepare, const std::function<void()>& draw);

// The steps of a screen drawn on each back end, in the order they run; any may be empty.
struct screen_steps {
  // First, on the new window before the demo's pictures are loaded: a test fixture's SetUp,
  // whose world reset would free the pictures loaded before it.
  std::function<void()> set_up;
  // After the window slots are emptied: the world the screen shows.
  std::function<void()> prepare;
  // On the cleared canvas.
  std::function<void()> draw;
  // After the picture is read, while the window is still open: closing the screen.
  std::function<void()> finish;
};
screen_pictures draw_on_both_back_ends(const std::string& name, int width, int height, const screen_steps& steps,
                                       int tolerance = 8);

// How many pixels of the rectangle differ from black by more than a little.
int inked_pixels(const std::vector<uint8_t>& rgba, int width, int left, int top, int right, int bottom);
// The fraction of pixels in the rectangle (right and bottom excluded) whose colour differs from
// (r, g, b) by more than 24 on some channel: how much was drawn there over a flat background.
double inked_fraction(const std::vector<uint8_t>& rgba, int width, int left, int top, int right, int bottom, int r,
                      int g, int b);

}  // namespace test_support
