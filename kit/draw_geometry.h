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
  if (turn == 0.0) { s = 0; c = 1; return; }
  if (turn == 90.0) { s = 1; c = 0; return; }
  if (turn == 180.0) { s = 0; c = -1; return; }
  if (turn == 270.0) { s = -1; c = 0; return; }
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
