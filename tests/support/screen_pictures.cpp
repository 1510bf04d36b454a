/*
 * Draws one screen on each back end in turn, saves each picture and compares the two pixel by
 * pixel. draw_on_both_back_ends runs the steps on a fresh map_canvas for each renderer kind in
 * both_renderers order, and keeps the read-back RGBA in shots[0] and shots[1]. It then hands both
 * shots to write_mismatch_picture, which builds a darkened copy of the first shot and lets
 * count_picture_mismatches mark the differing pixels red in it. inked_pixels and inked_fraction
 * measure how much ink lies in a rectangle of one shot.
 */
#include "support/screen_pictures.h"

#include "ui/windows.h"

#include <cstdlib>
#include <filesystem>

#include "kit/window.h"
#include "support/image_files.h"
#include "support/map_canvas.h"
#include "support/renderer_kinds.h"

namespace test_support {

int count_picture_mismatches(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width, int height,
                             int tolerance, std::vector<uint8_t>* diff, const short_rect* skip) {
  // Unequal or too short buffers count every pixel as a mismatch, so a 10x10 picture gives 100,
  // and nothing past either buffer's end is read.
  if (a.size() != b.size() || a.size() < static_cast<size_t>(width) * height * 4) return width * height;
  // Compares only the RGB channels of pixel i in a with pixel j in b and ignores alpha; with
  // tolerance 8, 100 against 108 is close but 100 against 109 is not.
  auto close = [&](size_t i, size_t j) {
    for (int c = 0; c < 3; ++c)
      if (std::abs(int{a[i * 4 + c]} - int{b[j * 4 + c]}) > tolerance) return false;
    return true;
  };
  int mismatches = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t i = static_cast<size_t>(y) * width + x;
      // The skip area is tested only after an exact match fails, so skipped pixels are never
      // counted or marked.
      if (close(i, i) || (skip && point_in_rect(x, y, *skip))) continue;
      bool near = false;
      // Searches the 3x3 neighbourhood in b, so a one-pixel shift along a filtered edge is not
      // counted; the centre pixel is simply tested again.
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) {
          const int nx = x + dx, ny = y + dy;
          // Neighbours outside the picture are passed over, so a corner pixel has only four
          // candidates, itself included.
          if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
          near = close(i, static_cast<size_t>(ny) * width + nx);
        }
      if (!near) {
        ++mismatches;
        // Sets only the red byte of the RGB diff pixel; because the background was divided by 3, a
        // marked pixel has red 255 over at most 85 in green and blue.
        if (diff) (*diff)[i * 3] = 255;
      }
    }
  return mismatches;
}

int write_mismatch_picture(const std::string& path, const std::vector<uint8_t>& shot_2d,
                           const std::vector<uint8_t>& shot_opengl, int width, int height, int tolerance,
                           const short_rect* skip) {
  png_spec diff;
  diff.width = width;
  diff.height = height;
  // PNG colour type 2 is RGB without alpha, three bytes per pixel, which matches the row buffer
  // size below.
  diff.color_type = 2;
  diff.rows.resize(static_cast<size_t>(width) * height * 3);
  // Copies the 2D shot at a third of its brightness so the red marks stand out; the size check
  // stops at a short shot and leaves the rest black.
  for (size_t i = 0; i < static_cast<size_t>(width) * height && i * 4 < shot_2d.size(); ++i)
    for (int c = 0; c < 3; ++c) diff.rows[i * 3 + c] = static_cast<uint8_t>(shot_2d[i * 4 + c] / 3);
  const int mismatches = count_picture_mismatches(shot_2d, shot_opengl, width, height, tolerance, &diff.rows, skip);
  write_bytes(path, png_file(diff));
  return mismatches;
}

screen_pictures draw_on_both_back_ends(const std::string& name, int width, int height, const screen_steps& steps,
                                       int tolerance) {
  screen_pictures out;
  // All three PNGs for a name go into this one folder, which is created if it is absent.
  const std::string folder = std::string(DRUVEL_BINARY_DIR) + "/test_pictures";
  std::filesystem::create_directories(folder);
  for (int k = 0; k < 2; ++k) {
    const int kind = both_renderers[k];
    map_canvas canvas(width, height, kind);
    // set_up runs only on a ready window, and before use_demo_data, because its world reset would
    // free pictures loaded earlier.
    if (canvas.ready() && steps.set_up) steps.set_up();
    // Either failure ends the whole run at once; if only the second back end fails, the first shot
    // is kept but mismatches stays -1.
    if (!canvas.ready() || !canvas.use_demo_data()) {
      out.error = std::string(renderer_name(kind)) + ": " + canvas.error();
      return out;
    }
    // Window slots are emptied only when prepare is given, so the world is built on empty slots.
    if (steps.prepare) {
      init_window_slots();
      steps.prepare();
    }
    // Clearing after prepare gives draw an empty canvas, whatever prepare drew.
    canvas.clear();
    if (steps.draw) steps.draw();
    out.shots[k] = canvas.read_all();
    canvas.save_png(folder + "/" + name + (kind == kit::renderer_opengl ? "_opengl.png" : "_2d.png"));
    // finish runs while the canvas is still alive; the canvas is destroyed at the end of this
    // iteration.
    if (steps.finish) steps.finish();
  }
  out.mismatches =
      write_mismatch_picture(folder + "/" + name + "_diff.png", out.shots[0], out.shots[1], width, height, tolerance);
  return out;
}

screen_pictures draw_on_both_back_ends(const std::string& name, int width, int height,
                                       const std::function<void()>& draw, int tolerance) {
  // Only draw is set, so the window slots are not emptied.
  return draw_on_both_back_ends(name, width, height, screen_steps{nullptr, nullptr, draw, nullptr}, tolerance);
}

screen_pictures draw_on_both_back_ends(int width, int height, const std::string& name,
                                       const std::function<void()>& prepare, const std::function<void()>& draw) {
  // Fixes the tolerance at 8 and empties the window slots before prepare runs.
  return draw_on_both_back_ends(name, width, height, screen_steps{nullptr, prepare, draw, nullptr}, 8);
}

int inked_pixels(const std::vector<uint8_t>& rgba, int width, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      // Offsets assume RGBA rows of the given width; pixels past the buffer end are left out.
      const size_t i = (static_cast<size_t>(y) * width + x) * 4;
      // A pixel counts when R+G+B exceeds 40, so (20,20,5) counts but (10,10,10) does not.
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
      // Each channel is compared with the background separately; a difference of 25 in any one
      // channel makes the pixel ink.
      inked += std::abs(rgba[i] - r) > 24 || std::abs(rgba[i + 1] - g) > 24 || std::abs(rgba[i + 2] - b) > 24;
    }
  // An empty or out-of-range rectangle yields 0 instead of dividing by zero.
  return all == 0 ? 0.0 : static_cast<double>(inked) / all;
}

}  // namespace test_support
