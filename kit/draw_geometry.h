#pragma once
// Kit-internal: the corners of a turned rectangle, shared by both drawing back ends so that
// they place every corner on the same pixel.
#include <cmath>

#include "kit/backend.h"

namespace kit::detail {

struct quad_corners {
  float x[4], y[4];  // top-left, top-right, bottom-right, bottom-left before the turn
};

// Sine and cosine of an angle in degrees, exact at the right angles so that a quarter turn
// lands on whole pixels.
inline void sin_cos_degrees(float degrees, float& s, float& c) {
  double turn = std::fmod(static_cast<double>(degrees), 360.0);
  if (turn < 0) turn += 360.0;
  if (turn == 0.0) {
    s = 0;
    c = 1;
    return;
  }
  if (turn == 90.0) {
    s = 1;
    c = 0;
    return;
  }
  if (turn == 180.0) {
    s = 0;
    c = -1;
    return;
  }
  if (turn == 270.0) {
    s = -1;
    c = 0;
    return;
  }
  double radians = turn * 3.14159265358979323846 / 180.0;
  s = static_cast<float>(std::sin(radians));
  c = static_cast<float>(std::cos(radians));
}

// Screen y runs down, so a counter-clockwise turn on the screen takes (1, 0) to (0, -1).
inline quad_corners corners_of(const placed_rect& r) {
  float s, c;
  sin_cos_degrees(r.angle, s, c);
  const float hw = r.width * 0.5f, hh = r.height * 0.5f;
  const float dx[4] = {-hw, hw, hw, -hw};
  const float dy[4] = {-hh, -hh, hh, hh};
  quad_corners q;
  for (int i = 0; i < 4; ++i) {
    q.x[i] = r.centre_x + dx[i] * c + dy[i] * s;
    q.y[i] = r.centre_y - dx[i] * s + dy[i] * c;
  }
  return q;
}

}  // namespace kit::detail

namespace kit::detail {

// The pixels of a one-pixel line from pixel (x1, y1) to pixel (x2, y2), both ends included,
// by Bresenham's walk. Both back ends draw lines through this, so they light the same pixels
// whatever their own line rules (OpenGL's leave out end pixels).
template <class Plot>
void for_each_line_pixel(int x1, int y1, int x2, int y2, Plot&& plot) {
  const int dx = x2 > x1 ? x2 - x1 : x1 - x2;
  const int dy = y2 > y1 ? y2 - y1 : y1 - y2;
  const int step_x = x1 <= x2 ? 1 : -1, step_y = y1 <= y2 ? 1 : -1;
  const bool wide = dx >= dy;
  const int count = (wide ? dx : dy) + 1;
  const int major = wide ? dx : dy, minor = wide ? dy : dx;
  int d = 2 * minor - major;
  int x = x1, y = y1;
  for (int i = 0; i < count; ++i) {
    plot(x, y);
    if (d < 0) {
      d += 2 * minor;
      if (wide)
        x += step_x;
      else
        y += step_y;
    } else {
      d += 2 * (minor - major);
      x += step_x;
      y += step_y;
    }
  }
}

// Lines longer than this (in either direction) are not drawn: no window is that large, and
// a wild position must not stall the frame.
constexpr float longest_line = 1 << 16;

}  // namespace kit::detail
