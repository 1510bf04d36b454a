/*
 * Draws one screen with each back end and counts the pixels where the two pictures disagree.
 * draw_on_both_back_ends builds a map_canvas for each renderer, empties the window slots, runs
 * prepare and draw, reads the picture back, saves it and tallies its bright pixels.
 * count_mismatches then compares the two shots with a fixed tolerance and a one-pixel neighbour
 * search.
 */
#include "support/screen_shots.h"

#include <cstdlib>
#include <vector>

#include "support/map_canvas.h"
#include "support/renderer_kinds.h"
#include "ui/windows.h"
#include "world/geometry.h"

namespace test_support {

namespace {

int count_mismatches(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width, int height) {
  // The tolerance is fixed at 8, and unlike count_picture_mismatches there is no size check, skip
  // area or diff output here.
  constexpr int tolerance = 8;
  auto close = [&](size_t i, size_t j) {
    for (int c = 0; c < 3; ++c)
      if (std::abs(int{a[i * 4 + c]} - int{b[j * 4 + c]}) > tolerance) return false;
    return true;
  };
  int mismatches = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t i = static_cast<size_t>(y) * width + x;
      if (close(i, i)) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx >= 0 && ny >= 0 && nx < width && ny < height) near = close(i, static_cast<size_t>(ny) * width + nx);
        }
      mismatches += !near;
    }
  return mismatches;
}

}  // namespace

screen_shot_result draw_on_both_back_ends(int width, int height, const std::string& name,
                                          const std::function<void()>& prepare,
                                          const std::function<void()>& draw) {
  screen_shot_result result;
  std::vector<uint8_t> shots[2];
  for (int k = 0; k < 2; ++k) {
    const int kind = both_renderers[k];
    map_canvas canvas(width, height, kind);
    // Any failure returns at once with drawn still false, even after the first back end has drawn.
    if (!canvas.ready()) {
      result.error = canvas.error();
      return result;
    }
    if (!canvas.use_demo_data()) {
      result.error = "the demo data could not be loaded";
      return result;
    }
    init_window_slots();
    prepare();
    canvas.clear();
    draw();
    shots[k] = canvas.read_all();
    canvas.save_png(std::string(DRUVEL_BINARY_DIR) + "/" + name + (kind == kit::renderer_opengl ? "_opengl.png" : "_2d.png"));
    // Counts the pixels whose R+G+B exceeds 40, stepping four bytes per RGBA pixel.
    for (size_t i = 0; i < shots[k].size(); i += 4) result.inked[k] += shots[k][i] + shots[k][i + 1] + shots[k][i + 2] > 40;
  }
  // An empty or size-mismatched pair is an error, which also keeps count_mismatches from reading
  // past either buffer.
  if (shots[0].size() != shots[1].size() || shots[0].empty()) {
    result.error = "the pictures could not be read back";
    return result;
  }
  result.mismatches = count_mismatches(shots[0], shots[1], width, height);
  result.drawn = true;
  return result;
}

}  // namespace test_support
