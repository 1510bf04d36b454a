#pragma once
// A screen drawn on both back ends: for each, a fresh off-screen window on the built demo data
// folder (its definitions, interface pictures and font), a setup and a draw by the test, the
// picture read back and written as a PNG under the build folder; then the two pictures compared.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "world/geometry.h"

namespace test_support {

// Pixels of two RGBA pictures that differ by more than the tolerance on some channel and have no
// neighbour within one pixel in the other picture that is close (blits with linear filtering and
// text may land a pixel apart along their edges); pixels in `skip` are left out. Each one is
// marked red in `diff` (RGB rows) when given.
int count_back_end_mismatches(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width, int height,
                              int tolerance, const short_rect& skip, std::vector<uint8_t>* diff);

struct screen_shots {
  std::string error;              // empty when both back ends drew
  std::vector<uint8_t> rgba[2];   // 2D, OpenGL; rows from the top
  int width = 0, height = 0;
  int mismatches = 0;             // pixels off by more than the tolerance with no close neighbour
  // The fraction of pixels in the rectangle (right and bottom excluded) of back end k whose
  // colour differs from (r, g, b) by more than 24 on some channel: how much was drawn there
  // over a flat background.
  double inked_fraction(int k, int left, int top, int right, int bottom, int r, int g, int b) const;
};

// Writes <name>_2d.png, <name>_opengl.png and <name>_diff.png (mismatches in red over the 2D
// picture, darkened) in the build folder. `draw` runs once per back end after the window and
// the demo data are ready; it sets up what it draws (the world is reset before each).
screen_shots shoot_both_back_ends(const std::string& name, int width, int height, const std::function<void()>& draw,
                                  int tolerance = 2);

}  // namespace test_support
