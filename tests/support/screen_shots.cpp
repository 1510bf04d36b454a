// Screens drawn on both back ends (see support/screen_shots.h).
#include "support/screen_shots.h"

#include <cstdlib>

#include "kit/window.h"
#include "support/image_files.h"
#include "support/map_canvas.h"
#include "support/renderer_kinds.h"

namespace test_support {

int count_back_end_mismatches(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width, int height,
                              int tolerance, const short_rect& skip, std::vector<uint8_t>* diff) {
  auto close = [&](size_t i, size_t j) {
    for (int c = 0; c < 3; ++c)
      if (std::abs(int{a[i * 4 + c]} - int{b[j * 4 + c]}) > tolerance) return false;
    return true;
  };
  int mismatches = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t i = static_cast<size_t>(y) * width + x;
      if (close(i, i) || point_in_rect(x, y, skip)) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx >= 0 && ny >= 0 && nx < width && ny < height) near = close(i, static_cast<size_t>(ny) * width + nx);
        }
      if (!near) {
        ++mismatches;
        if (diff) (*diff)[i * 3] = 255;
      }
    }
  return mismatches;
}

double screen_shots::inked_fraction(int k, int left, int top, int right, int bottom, int r, int g, int b) const {
  int inked = 0, all = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const size_t i = (static_cast<size_t>(y) * width + x) * 4;
      ++all;
      inked += std::abs(rgba[k][i] - r) > 24 || std::abs(rgba[k][i + 1] - g) > 24 || std::abs(rgba[k][i + 2] - b) > 24;
    }
  return all == 0 ? 0.0 : static_cast<double>(inked) / all;
}

screen_shots shoot_both_back_ends(const std::string& name, int width, int height, const std::function<void()>& draw,
                                  int tolerance) {
  screen_shots shots;
  shots.width = width;
  shots.height = height;
  for (int k = 0; k < 2; ++k) {
    const int kind = both_renderers[k];
    map_canvas canvas(width, height, kind);
    if (!canvas.ready() || !canvas.use_demo_data()) {
      shots.error = std::string(renderer_name(kind)) + ": " + (canvas.ready() ? "no demo data" : canvas.error());
      return shots;
    }
    draw();
    shots.rgba[k] = canvas.read_all();
    const std::string path = std::string(DRUVEL_BINARY_DIR) + "/" + name + "_" +
                             (kind == kit::renderer_opengl ? "opengl" : "2d") + ".png";
    if (!canvas.save_png(path)) shots.error = "could not write " + path;
  }
  if (shots.rgba[0].size() != shots.rgba[1].size() || shots.rgba[0].empty()) {
    shots.error = "the pictures could not be read back";
    return shots;
  }
  png_spec diff;
  diff.width = width;
  diff.height = height;
  diff.color_type = 2;
  diff.rows.resize(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i)
    for (int c = 0; c < 3; ++c) diff.rows[i * 3 + c] = static_cast<uint8_t>(shots.rgba[0][i * 4 + c] / 3);
  shots.mismatches = count_back_end_mismatches(shots.rgba[0], shots.rgba[1], width, height, tolerance, short_rect{-1, -1, -1, -1}, &diff.rows);
  write_bytes(std::string(DRUVEL_BINARY_DIR) + "/" + name + "_diff.png", png_file(diff));
  return shots;
}

}  // namespace test_support
