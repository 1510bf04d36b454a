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
int count_picture_mismatches(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width,
                             int height, int tolerance, std::vector<uint8_t>* diff,
                             const short_rect* skip = nullptr);

struct screen_pictures {
  std::vector<uint8_t> shots[2];  // RGBA rows from the top: 2D, then OpenGL
  int mismatches = -1;
  std::string error;              // why a back end could not draw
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

// How many pixels of the rectangle differ from black by more than a little.
int inked_pixels(const std::vector<uint8_t>& rgba, int width, int left, int top, int right, int bottom);
// The fraction of pixels in the rectangle (right and bottom excluded) whose colour differs from
// (r, g, b) by more than 24 on some channel: how much was drawn there over a flat background.
double inked_fraction(const std::vector<uint8_t>& rgba, int width, int left, int top, int right, int bottom, int r,
                      int g, int b);

}  // namespace test_support
