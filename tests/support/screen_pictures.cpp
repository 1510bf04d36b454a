#include "support/screen_pictures.h"

#include "ui/windows.h"

#include <cstdlib>
#include <filesystem>

#include "kit/window.h"
#include "support/image_files.h"
#include "support/map_canvas.h"
#include "support/renderer_kinds.h"

namespace test_support {

int count_picture_mismatches(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width,
                             int height, int tolerance, std::vector<uint8_t>* diff, const short_rect* skip) {
  if (a.size() != b.size() || a.size() < static_cast<size_t>(width) * height * 4) return width * height;
  auto close = [&](size_t i, size_t j) {
    for (int c = 0; c < 3; ++c)
      if (std::abs(int{a[i * 4 + c]} - int{b[j * 4 + c]}) > tolerance) return false;
    return true;
  };
  int mismatches = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t i = static_cast<size_t>(y) * width + x;
      if (close(i, i) || (skip && point_in_rect(x, y, *skip))) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
          near = close(i, static_cast<size_t>(ny) * width + nx);
        }
      if (!near) {
        ++mismatches;
        if (diff) (*diff)[i * 3] = 255;
      }
    }
  return mismatches;
}

namespace {

screen_pictures draw_both(const std::string& name, int width, int height, const std::function<void()>& prepare,
                          const std::function<void()>& draw, int tolerance) {
  screen_pictures out;
  const std::string folder = std::string(DRUVEL_BINARY_DIR) + "/test_pictures";
  std::filesystem::create_directories(folder);
  for (int k = 0; k < 2; ++k) {
    const int kind = both_renderers[k];
    map_canvas canvas(width, height, kind);
    if (!canvas.ready() || !canvas.use_demo_data()) {
      out.error = std::string(renderer_name(kind)) + ": " + canvas.error();
      return out;
    }
    if (prepare) {
      init_window_slots();
      prepare();
    }
    canvas.clear();
    draw();
    out.shots[k] = canvas.read_all();
    canvas.save_png(folder + "/" + name + (kind == kit::renderer_opengl ? "_opengl.png" : "_2d.png"));
  }
  // The differences in red over the 2D picture, darkened.
  png_spec diff;
  diff.width = width;
  diff.height = height;
  diff.color_type = 2;
  diff.rows.resize(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0; i < static_cast<size_t>(width) * height && i * 4 < out.shots[0].size(); ++i)
    for (int c = 0; c < 3; ++c) diff.rows[i * 3 + c] = static_cast<uint8_t>(out.shots[0][i * 4 + c] / 3);
  out.mismatches = count_picture_mismatches(out.shots[0], out.shots[1], width, height, tolerance, &diff.rows);
  write_bytes(folder + "/" + name + "_diff.png", png_file(diff));
  return out;
}

}  // namespace

screen_pictures draw_on_both_back_ends(const std::string& name, int width, int height,
                                       const std::function<void()>& draw, int tolerance) {
  return draw_both(name, width, height, nullptr, draw, tolerance);
}

screen_pictures draw_on_both_back_ends(int width, int height, const std::string& name,
                                       const std::function<void()>& prepare, const std::function<void()>& draw) {
  return draw_both(name, width, height, prepare, draw, 8);
}

int inked_pixels(const std::vector<uint8_t>& rgba, int width, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const size_t i = (static_cast<size_t>(y) * width + x) * 4;
      if (i + 2 < rgba.size()) n += rgba[i] + rgba[i + 1] + rgba[i + 2] > 40;
    }
  return n;
}

double inked_fraction(const std::vector<uint8_t>& rgba, int width, int left, int top, int right, int bottom, int r,
                      int g, int b) {
  int inked = 0, all = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const size_t i = (static_cast<size_t>(y) * width + x) * 4;
      if (i + 2 >= rgba.size()) continue;
      ++all;
      inked += std::abs(rgba[i] - r) > 24 || std::abs(rgba[i + 1] - g) > 24 || std::abs(rgba[i + 2] - b) > 24;
    }
  return all == 0 ? 0.0 : static_cast<double>(inked) / all;
}

}  // namespace test_support
