#pragma once
// Drawing one screen on both back ends with the demo data and comparing the two pictures: each
// is written as a PNG under the build folder, and the pixels that differ by more than the
// tolerance with no matching neighbour (filtered edges may shift by a pixel) are counted.
#include <functional>
#include <string>

namespace test_support {

struct screen_shot_result {
  bool drawn = false;      // both back ends were ready and drew
  std::string error;
  int mismatches = 0;      // pixels off by more than 8 with no close neighbour
  int inked[2] = {0, 0};   // pixels brighter than near-black, per back end (2D, OpenGL)
};

// Builds an off-screen window of each kind, makes the demo data the game's data, runs `prepare`
// (which sets the world up; called once per back end, after the world was reset) and `draw`,
// and writes <name>_2d.png and <name>_opengl.png under the build folder.
screen_shot_result draw_on_both_back_ends(int width, int height, const std::string& name,
                                          const std::function<void()>& prepare,
                                          const std::function<void()>& draw);

}  // namespace test_support
