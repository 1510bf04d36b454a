// dv2_sheets: draws the game's graphic files from a short description: sprite sheets of simple
// shapes on the cell grid the drawing code reads, and interface pictures (the framed-box art of
// graphic 133, plain panels). Every picture is our own, made here.
//
//   dv2_sheets write SOURCE.json DATA_FOLDER
//   dv2_sheets icon FILE.ico
//
// The first writes DATA_FOLDER/Graphics Core|A|B/G<n>.bmp (24-bit); the second the Windows
// programs' icon, every size of it in one file (drawn from no source: see icon_pixels). Pure
// white is the transparent colour key, pure black for graphics 135 (the light pools) and 290
// (the font): each picture's background is its key and no drawn pixel equals it. The source is
// one JSON document (comments allowed):
//
// {
//   "templates": [ {
//     "template": 60,                // 0-399: sheet s is graphic 1000 + template * 10 + s
//     "cell": [46, 64],              // tmp_icon_width, tmp_icon_height
//     "frames": [4, 8, 8, 0, ...],   // tmp_num_icons: frames on sheets 0-9; 0 writes no sheet
//     "layout": "facings",           // "strip" (default): one row of frames;
//                                    // "facings": one row per facing (8, or 5 when
//                                    //   "invertible" is 1); the two-sided sheets 1-4, 7 and 8
//                                    //   hold four facings on two rows each, frames from
//                                    //   J/2 (rounded down) on the second row;
//                                    // "grid8": rows of eight frames (templates 47 and 59);
//                                    // "grid4": rows of four (the ground's nine variants);
//                                    // "directions": eight rows, row r the flight direction
//                                    //   (r + 1) mod 8, as the missile drawer reads them
//     "invertible": 0,
//     "all_in_one_sheet": 0,         // 1: one file (sheet 0) with sheet s on row s
//     "shape": "figure",             // "figure", "beast", "spider", "disc", "box", "diamond",
//                                    // "ring", "bolt", "stain" (a flat blot on the ground)
//     "colour": [170, 120, 60],
//     "detail": "sword",             // what a figure carries or wears: sword, bow, staff, orb,
//                                    // hammer, hood, cap, apron, lantern or chain
//     "pictures": [["oak", "birch"], ...]  // in place of "frames" and "shape": a named picture
//                                    // per cell, one list per sheet (terrain and walls standing
//                                    // on the tile's diamond at the cell's bottom, ground and
//                                    // floor tiles, item icons; see draw_named_cell)
//   } ],
//   "pictures": [
//     { "number": 133, "art": "border", "labels": [[0, "Pois", 3, [r, g, b]], ...] },
//                                           // the framed-box pieces, grid cells, bars, arrows,
//                                           // the small marks and the status icons (labels:
//                                           // status, short name, symbol, face colour)
//     { "number": 128, "art": "window", "size": [1024, 1024], "colour": [..] },  // window art,
//                                           // bars, button bar panel, the map's fog edges
//     { "number": 132, "art": "icons", "labels": [[21, "OK", -1, [r, g, b]], ...],  // the
//       "pictures": [[31, 0, [r, g, b]], ...] },  // button icons: labelled cells, cells with a
//                                           // picture (symbol, face colour), else a symbol
//     { "number": 137, "art": "portraits", "colours": [five classes] },
//     { "number": 131, "art": "class_buttons", "emblems": [0, 16, ..], "colours": [..] },
//     { "number": 420, "art": "bust", "size": [184, 274], "colour": [..], "woman": 0,
//       "doll": 1 },                        // "doll": the figure alone on a clear ground, 26
//                                           // pixels in from each side and 2 from the top
//     { "number": 128, "art": "panel", "size": [1024, 1024], "colour": [60, 52, 44],
//       "notch": [599, 493],                // "notch": the corner from (x, y) left clear
//       "words": [[41, 266, "Resistances", 16], [41, 293, "Fire"]] },  // labels painted on it
//     { "number": 170, "art": "backdrop", "size": [640, 720], "colour": [..], "half": 0 },  // a
//                                           // background's left (0) or right (1) half, seamless
//     { "number": 600, "art": "shape", "size": [64, 64], "shape": "disc", "colour": [..] },
//     { "number": 135, "art": "light_pools", "colour": [..] },  // glows where the pools are read
//     { "number": 158, "art": "title_buttons" },  // the title screen's six labelled buttons
//     { "number": 203, "art": "menu_buttons" },   // the game menu's ten button faces
//     { "number": 153, "art": "logo", "size": [325, 84] },  // the title's banner with the name
//     { "number": 198, "art": "plank", "size": [270, 72] },  // the intro's nailed board
//     { "number": 165, "art": "instruction_moving", "size": [240, 90] },  // an instruction
//                                    // topic's picture; "instruction_combat" likewise
//     { "number": 136, "art": "cursors" },  // the ten mouse cursors
//     { "number": 134, "art": "sparks", "colour": [..] },  // small effect cells, 12 x 12
//     { "number": 301, "art": "glows", "colour": [..] },   // large effect cells and the plate
//     { "number": 300, "art": "rings", "colour": [..] }    // ground rings, destination ring
//   ]
// }
//
// A sheet's cells are framed by one-pixel white lines: cell (column c, row r) of a w x h
// template starts at (1 + c * (w + 1), 1 + r * (h + 1)), and the sheet is
// 1 + columns * (w + 1) wide and 1 + rows * (h + 1) high. Each cell's own outermost ring of
// pixels is left transparent too, so that linear filtering never pulls in a neighbour; the
// frame shows in the shape (it bobs, turns or grows) and the row's facing as a marker dot.
// Unknown keys are errors, so a typo never passes unnoticed.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "kit/folders.h"
#include "kit/process.h"
#include "world/attached_effects.h"
#include "render/fonts.h"
#include "ui/widgets.h"
#include "world/scroll_bar.h"

using json = nlohmann::json;

namespace {

struct source_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct colour {
  int r = 0, g = 0, b = 0;
};

// No drawn pixel may be pure white: that is the transparent key.
colour drawable(colour c) {
  auto clamp = [](int v) { return std::clamp(v, 0, 254); };
  return {clamp(c.r), clamp(c.g), clamp(c.b)};
}

colour scaled(colour c, double f) {
  return drawable({static_cast<int>(c.r * f), static_cast<int>(c.g * f), static_cast<int>(c.b * f)});
}

constexpr colour white{255, 255, 255};
constexpr colour black{0, 0, 0};

bool same(colour a, colour b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// The transparent colour of graphic n, as the loader keys it.
colour key_of(int number) { return number == 135 || number == 290 ? black : white; }

// The light ink of a symbol on a face: the face's colour most of the way to white.
colour ink_on(colour face) {
  auto up = [](int v) { return v + (254 - v) * 7 / 10; };
  return drawable({up(face.r), up(face.g), up(face.b)});
}

// ---- canvas ----------------------------------------------------------------------------------

class canvas {
 public:
  // A canvas of the transparent key colour; nothing drawn on it takes that colour.
  canvas(int width, int height, colour key = white)
      : width_(width), height_(height), key_(key), pixels_(static_cast<size_t>(width) * height, key) {}
  int width() const { return width_; }
  int height() const { return height_; }

  void set(int x, int y, colour c) {
    if (same(c, key_)) c = same(key_, white) ? colour{254, 254, 254} : colour{1, 1, 1};
    if (x >= clip_left_ && x < clip_right_ && y >= clip_top_ && y < clip_bottom_ && x >= 0 && y >= 0 && x < width_ &&
        y < height_)
      pixels_[static_cast<size_t>(y) * width_ + x] = c;
  }
  colour at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  // Back to the transparent key.
  void erase(int left, int top, int right, int bottom) {
    for (int y = std::max(top, 0); y < std::min(bottom, height_); ++y)
      for (int x = std::max(left, 0); x < std::min(right, width_); ++x)
        pixels_[static_cast<size_t>(y) * width_ + x] = key_;
  }
  // Drawing is kept inside this rectangle (a cell's inside) until cleared.
  void clip(int left, int top, int right, int bottom) {
    clip_left_ = left;
    clip_top_ = top;
    clip_right_ = right;
    clip_bottom_ = bottom;
  }
  void unclip() { clip(0, 0, width_, height_); }

  void box(int left, int top, int right, int bottom, colour c) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) set(x, y, c);
  }
  void ellipse(double cx, double cy, double rx, double ry, colour c) {
    if (rx <= 0 || ry <= 0) return;
    for (int y = static_cast<int>(cy - ry); y <= static_cast<int>(cy + ry) + 1; ++y)
      for (int x = static_cast<int>(cx - rx); x <= static_cast<int>(cx + rx) + 1; ++x) {
        double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
        if (dx * dx + dy * dy <= 1.0) set(x, y, c);
      }
  }
  void ring(double cx, double cy, double r, double thickness, colour c) {
    for (int y = static_cast<int>(cy - r) - 1; y <= static_cast<int>(cy + r) + 1; ++y)
      for (int x = static_cast<int>(cx - r) - 1; x <= static_cast<int>(cx + r) + 1; ++x) {
        double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        if (d <= r && d >= r - thickness) set(x, y, c);
      }
  }
  // A diamond touching the middles of the rectangle's sides.
  void diamond(double left, double top, double right, double bottom, colour c) {
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    const double hw = (right - left) / 2, hh = (bottom - top) / 2;
    if (hw <= 0 || hh <= 0) return;
    for (int y = static_cast<int>(top); y < static_cast<int>(bottom) + 1; ++y)
      for (int x = static_cast<int>(left); x < static_cast<int>(right) + 1; ++x)
        if (std::abs(x + 0.5 - cx) / hw + std::abs(y + 0.5 - cy) / hh <= 1.0) set(x, y, c);
  }
  // A filled polygon (even-odd rule, pixel centres), for the faces of isometric blocks.
  void polygon(std::initializer_list<std::pair<double, double>> corners, colour c) {
    polygon(std::vector<std::pair<double, double>>(corners), c);
  }
  void polygon(const std::vector<std::pair<double, double>>& p, colour c) {
    double top = 1e9, bottom = -1e9;
    for (const auto& q : p) top = std::min(top, q.second), bottom = std::max(bottom, q.second);
    for (int y = static_cast<int>(std::floor(top)); y <= static_cast<int>(std::ceil(bottom)); ++y) {
      const double sy = y + 0.5;
      std::vector<double> xs;
      for (size_t i = 0; i < p.size(); ++i) {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % p.size()];
        if ((a.second <= sy) != (b.second <= sy))
          xs.push_back(a.first + (sy - a.second) * (b.first - a.first) / (b.second - a.second));
      }
      std::sort(xs.begin(), xs.end());
      for (size_t i = 0; i + 1 < xs.size(); i += 2)
        for (int x = static_cast<int>(std::ceil(xs[i] - 0.5)); x + 0.5 <= xs[i + 1]; ++x) set(x, y, c);
    }
  }
  void line(double x1, double y1, double x2, double y2, double thickness, colour c) {
    const double length = std::hypot(x2 - x1, y2 - y1);
    const int steps = std::max(1, static_cast<int>(length * 2));
    for (int i = 0; i <= steps; ++i) {
      const double t = static_cast<double>(i) / steps;
      ellipse(x1 + (x2 - x1) * t, y1 + (y2 - y1) * t, thickness / 2, thickness / 2, c);
    }
  }
  // A triangle pointing from the rectangle's centre toward angle degrees (0 up, then clockwise).
  void arrow(int left, int top, int w, int h, double degrees, colour c) {
    const double cx = left + w / 2.0, cy = top + h / 2.0, r = std::min(w, h) / 2.0 - 1;
    const double a = degrees * 3.14159265358979 / 180.0;
    const double tipx = cx + std::sin(a) * r, tipy = cy - std::cos(a) * r;
    const double bx = cx - std::sin(a) * r * 0.4, by = cy + std::cos(a) * r * 0.4;
    for (int k = 0; k <= 8; ++k) {
      const double side = (k - 4) / 4.0 * r * 0.6;
      line(tipx, tipy, bx + std::cos(a) * side, by + std::sin(a) * side, 2, c);
    }
  }

  std::vector<uint8_t> bmp() const {
    const int row_bytes = (width_ * 3 + 3) & ~3;
    const uint32_t image_bytes = static_cast<uint32_t>(row_bytes) * height_;
    std::vector<uint8_t> out(54 + image_bytes, 0);
    auto put32 = [&](size_t at, uint32_t v) {
      for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, static_cast<uint32_t>(out.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width_));
    put32(22, static_cast<uint32_t>(height_));  // positive: rows bottom-up
    out[26] = 1;
    out[28] = 24;
    put32(34, image_bytes);
    for (int y = 0; y < height_; ++y) {
      uint8_t* row = out.data() + 54 + static_cast<size_t>(height_ - 1 - y) * row_bytes;
      for (int x = 0; x < width_; ++x) {
        const colour& c = pixels_[static_cast<size_t>(y) * width_ + x];
        row[x * 3] = static_cast<uint8_t>(c.b);
        row[x * 3 + 1] = static_cast<uint8_t>(c.g);
        row[x * 3 + 2] = static_cast<uint8_t>(c.r);
      }
    }
    return out;
  }

 private:
  int width_, height_;
  colour key_;
  std::vector<colour> pixels_;
  int clip_left_ = 0, clip_top_ = 0, clip_right_ = 1 << 30, clip_bottom_ = 1 << 30;
};

// ---- reading the source ---------------------------------------------------------------------

void check_keys(const json& object, std::initializer_list<const char*> allowed, const std::string& where) {
  if (!object.is_object()) throw source_error(where + ": expected an object");
  std::set<std::string> names(allowed.begin(), allowed.end());
  for (auto it = object.begin(); it != object.end(); ++it)
    if (!names.count(it.key())) throw source_error(where + ": unknown key \"" + it.key() + "\"");
}

int int_in(const json& object, const char* key, int low, int high, int fallback, const std::string& where) {
  if (!object.contains(key)) return fallback;
  const json& v = object.at(key);
  if (!v.is_number_integer()) throw source_error(where + ": \"" + key + "\" must be a whole number");
  const long long n = v.get<long long>();
  if (n < low || n > high)
    throw source_error(where + ": \"" + key + "\" must be " + std::to_string(low) + " to " + std::to_string(high));
  return static_cast<int>(n);
}

colour colour_in(const json& object, const std::string& where, colour fallback) {
  if (!object.contains("colour")) return fallback;
  const json& v = object.at("colour");
  if (!v.is_array() || v.size() != 3) throw source_error(where + ": \"colour\" must be [red, green, blue]");
  int c[3];
  for (int i = 0; i < 3; ++i) {
    if (!v[i].is_number_integer() || v[i].get<int>() < 0 || v[i].get<int>() > 255)
      throw source_error(where + ": colour channels run 0 to 255");
    c[i] = v[i].get<int>();
  }
  return drawable({c[0], c[1], c[2]});
}

std::pair<int, int> pair_in(const json& object, const char* key, int low, int high, const std::string& where) {
  if (!object.contains(key)) throw source_error(where + ": \"" + key + "\" is missing");
  const json& v = object.at(key);
  if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer())
    throw source_error(where + ": \"" + key + "\" must be [width, height]");
  const int a = v[0].get<int>(), b = v[1].get<int>();
  if (a < low || a > high || b < low || b > high)
    throw source_error(where + ": \"" + key + "\" values must be " + std::to_string(low) + " to " +
                       std::to_string(high));
  return {a, b};
}

const std::set<std::string> shapes = {"figure", "beast", "spider", "disc", "box", "diamond", "ring", "bolt", "stain"};

std::string shape_in(const json& object, const std::string& where) {
  if (!object.contains("shape")) return "disc";
  const json& v = object.at("shape");
  if (!v.is_string() || !shapes.count(v.get<std::string>()))
    throw source_error(where + ": \"shape\" must be figure, beast, spider, disc, box, diamond, ring, bolt or stain");
  return v.get<std::string>();
}

// ---- textures and named pictures -------------------------------------------------------------

// A fixed hash noise: textures vary from pixel to pixel and from variant to variant, yet come
// out the same on every build.
double noise01(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xffff) / 65535.0;
}

// Noise smoothed over a grid of `scale` pixels: patches rather than speckles.
double patch01(double x, double y, int seed, double scale) {
  const double gx = x / scale, gy = y / scale;
  const int x0 = static_cast<int>(std::floor(gx)), y0 = static_cast<int>(std::floor(gy));
  const double fx = gx - x0, fy = gy - y0;
  const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const double a = noise01(x0, y0, seed), b = noise01(x0 + 1, y0, seed);
  const double c = noise01(x0, y0 + 1, seed), d = noise01(x0 + 1, y0 + 1, seed);
  return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

using shader = std::function<colour(int x, int y)>;

// Every pixel of the diamond touching the middles of the rectangle's sides, coloured by the
// shader (a pure white answer leaves the pixel transparent).
void shaded_diamond(canvas& c, double left, double top, double right, double bottom, const shader& fn) {
  const double cx = (left + right) / 2, cy = (top + bottom) / 2, hw = (right - left) / 2, hh = (bottom - top) / 2;
  for (int y = static_cast<int>(top); y < static_cast<int>(bottom) + 1; ++y)
    for (int x = static_cast<int>(left); x < static_cast<int>(right) + 1; ++x)
      if (std::abs(x + 0.5 - cx) / hw + std::abs(y + 0.5 - cy) / hh <= 1.0) {
        const colour k = fn(x, y);
        if (!same(k, white)) c.set(x, y, k);
      }
}

// A rounded lump lit from the upper left: canopies, boulders, bales.
void lump(canvas& c, double cx, double cy, double rx, double ry, colour base, int seed, double grain = 0.25) {
  for (int y = static_cast<int>(cy - ry); y <= static_cast<int>(cy + ry) + 1; ++y)
    for (int x = static_cast<int>(cx - rx); x <= static_cast<int>(cx + rx) + 1; ++x) {
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      const double d2 = dx * dx + dy * dy;
      if (d2 > 1.0) continue;
      const double light = 0.75 - 0.45 * (dx + dy) / 1.4 + 0.25 * std::sqrt(1 - d2);
      c.set(x, y, scaled(base, light * (1 - grain / 2 + grain * noise01(x, y, seed))));
    }
}

// ---- drawing the cells ----------------------------------------------------------------------

// One frame of a shape inside the cell (left, top, w, h): `frame` of `frames`, facing marker
// for `facing` (-1 none) of 8 directions.
// What a person carries or wears, so that people of one shape are told apart: "sword", "bow",
// "staff", "orb", "hammer", "hood", "cap", "apron", "lantern" or "chain" (a figure's "detail").
void draw_detail(canvas& c, const std::string& detail, int left, int top, int w, int h, double bob, double swing) {
  const double cx = left + w / 2.0;
  const colour dark{30, 24, 20};
  auto held = [&](double x1, double y1, double x2, double y2, double width, colour tone) {
    c.line(x1, y1, x2, y2, width + 2, dark);
    c.line(x1, y1, x2, y2, width, tone);
  };
  const double hand_x = cx + w * 0.2 - swing * 0.6, hand_y = top + h * 0.64 + bob;
  if (detail == "sword") {
    held(hand_x, hand_y, hand_x + w * 0.18, hand_y - h * 0.3, 3, {210, 214, 224});
    held(hand_x - 5, hand_y - 2, hand_x + 5, hand_y + 2, 2, {220, 180, 60});
  } else if (detail == "bow") {
    const double bx = cx - w * 0.26;
    for (int k = 0; k < 8; ++k) {
      const double a0 = -1.1 + k * 0.275, a1 = a0 + 0.275;
      held(bx - std::cos(a0) * w * 0.08, top + h * 0.5 + bob + std::sin(a0) * h * 0.2, bx - std::cos(a1) * w * 0.08,
           top + h * 0.5 + bob + std::sin(a1) * h * 0.2, 2, {140, 96, 50});
    }
  } else if (detail == "staff") {
    held(hand_x + 2, top + h * 0.95, hand_x + 2, top + h * 0.15 + bob, 3, {130, 90, 50});
    c.ellipse(hand_x + 2, top + h * 0.14 + bob, 4, 4, {150, 230, 120});
  } else if (detail == "orb") {
    c.ellipse(hand_x + 2, hand_y - 4, 7, 7, dark);
    lump(c, hand_x + 2, hand_y - 4, 6, 6, {120, 180, 255}, 3, 0.1);
  } else if (detail == "hammer") {
    held(hand_x, hand_y, hand_x + w * 0.08, hand_y - h * 0.26, 3, {130, 90, 50});
    held(hand_x + w * 0.02, hand_y - h * 0.28, hand_x + w * 0.16, hand_y - h * 0.24, 6, {150, 150, 160});
  } else if (detail == "hood") {
    c.polygon({{cx - w * 0.15, top + h * 0.24 + bob},
               {cx, top + h * 0.06 + bob},
               {cx + w * 0.15, top + h * 0.24 + bob},
               {cx + w * 0.12, top + h * 0.14 + bob},
               {cx - w * 0.12, top + h * 0.14 + bob}},
              {46, 40, 38});
    c.box(static_cast<int>(cx - w * 0.08), static_cast<int>(top + h * 0.19 + bob), static_cast<int>(cx + w * 0.08),
          static_cast<int>(top + h * 0.23 + bob), {30, 26, 24});
  } else if (detail == "cap") {
    lump(c, cx, top + h * 0.13 + bob, w * 0.15, h * 0.05, {236, 232, 220}, 5, 0.1);
  } else if (detail == "lantern") {
    // A watchman's pole with a lit lantern hanging from it, and a flat cap.
    held(hand_x + 2, top + h * 0.95, hand_x + 2, top + h * 0.2 + bob, 3, {110, 80, 50});
    held(hand_x + 2, top + h * 0.2 + bob, hand_x + 10, top + h * 0.26 + bob, 2, {110, 80, 50});
    c.box(static_cast<int>(hand_x + 6), static_cast<int>(top + h * 0.27 + bob), static_cast<int>(hand_x + 15),
          static_cast<int>(top + h * 0.38 + bob), dark);
    c.box(static_cast<int>(hand_x + 7), static_cast<int>(top + h * 0.28 + bob), static_cast<int>(hand_x + 14),
          static_cast<int>(top + h * 0.37 + bob), {255, 210, 90});
    lump(c, cx, top + h * 0.12 + bob, w * 0.16, h * 0.04, {40, 52, 44}, 7, 0.1);
  } else if (detail == "chain") {
    // A councillor's long cloak and the silver chain of office across the chest.
    c.polygon({{cx - w * 0.17, top + h * 0.3 + bob},
               {cx + w * 0.17, top + h * 0.3 + bob},
               {cx + w * 0.2, top + h * 0.9},
               {cx - w * 0.2, top + h * 0.9}},
              {96, 98, 110});
    for (int k = 0; k <= 8; ++k) {
      const double t = k / 8.0, x = cx - w * 0.12 + t * w * 0.24,
                   y = top + h * 0.33 + bob + std::sin(t * 3.14159) * h * 0.08;
      c.ellipse(x, y, 2, 2, {235, 238, 245});
    }
    c.ellipse(cx, top + h * 0.43 + bob, 4, 4, {240, 210, 90});
  } else if (detail == "apron") {
  } else if (detail == "apron") {
    c.box(static_cast<int>(cx - w * 0.12), static_cast<int>(top + h * 0.45 + bob), static_cast<int>(cx + w * 0.12),
          static_cast<int>(top + h * 0.72 + bob), {226, 220, 200});
  }
}

void draw_cell(canvas& c, const std::string& shape, colour base, int left, int top, int w, int h, int frame, int frames,
               int facing, const std::string& detail = "") {
  // The outermost ring of the cell stays transparent.
  c.clip(left + 1, top + 1, left + w - 1, top + h - 1);
  const double phase = frames > 1 ? static_cast<double>(frame) / frames : 0.0;
  const colour light = scaled(base, 1.0 + 0.25 * std::sin(phase * 6.2832));
  const colour dark = scaled(base, 0.45);
  const double cx = left + w / 2.0, cy = top + h / 2.0;
  const double s = std::min(w, h) / 2.0 - 2;

  if (shape == "figure") {
    // A person: legs that swing with the frame, a shaded body with arms, a head; outlined so
    // that it stands out from the ground.
    const double bob = (frame % 2) * std::max(1.0, h / 40.0);
    const double swing = std::sin(phase * 6.2832) * w * 0.12;
    const colour outline = scaled(base, 0.25), skin{214, 172, 132};
    for (int pass = 0; pass < 2; ++pass) {
      const double grow = pass == 0 ? 1.5 : 0.0;
      const colour legs = pass == 0 ? outline : dark;
      c.line(cx - w * 0.07, top + h * 0.7, cx - w * 0.07 - swing, top + h * 0.95, 4 + grow, legs);
      c.line(cx + w * 0.07, top + h * 0.7, cx + w * 0.07 + swing, top + h * 0.95, 4 + grow, legs);
      c.line(cx - w * 0.17, top + h * 0.38 + bob, cx - w * 0.2 + swing * 0.6, top + h * 0.64 + bob, 3 + grow,
             pass == 0 ? outline : scaled(base, 0.8));
      c.line(cx + w * 0.17, top + h * 0.38 + bob, cx + w * 0.2 - swing * 0.6, top + h * 0.64 + bob, 3 + grow,
             pass == 0 ? outline : scaled(base, 0.8));
      if (pass == 0) {
        c.ellipse(cx, top + h * 0.5 + bob, w * 0.19 + 1.5, h * 0.23 + 1.5, outline);
        c.ellipse(cx, top + h * 0.2 + bob, w * 0.12 + 1.5, h * 0.09 + 1.5, outline);
      }
    }
    lump(c, cx, top + h * 0.5 + bob, w * 0.19, h * 0.23, light, frame, 0.1);
    lump(c, cx, top + h * 0.2 + bob, w * 0.12, h * 0.09, skin, frame, 0.05);
    c.box(static_cast<int>(cx - w * 0.17), static_cast<int>(top + h * 0.58 + bob), static_cast<int>(cx + w * 0.17),
          static_cast<int>(top + h * 0.61 + bob), scaled(base, 0.35));
    draw_detail(c, detail, left, top, w, h, bob, swing);
  } else if (shape == "beast") {
    // Four legs, a long body, a head and a tail, turned by the facing (right-facing rows are
    // mirrored by the drawer).
    const double side = facing >= 5 ? 1 : -1;
    const double swing = std::sin(phase * 6.2832) * w * 0.06;
    const colour outline = scaled(base, 0.3);
    for (int k = 0; k < 4; ++k) {
      const double lx = cx + (k < 2 ? -0.22 : 0.18) * w + (k % 2) * 0.05 * w;
      c.line(lx, cy + h * 0.05, lx + (k % 2 ? swing : -swing), top + h * 0.92, std::max(2.0, w / 24.0), dark);
    }
    c.line(cx - side * w * 0.3, cy - h * 0.05, cx - side * w * 0.46, cy - h * 0.22, std::max(2.0, w / 32.0), dark);
    c.ellipse(cx, cy, w * 0.32 + 1.5, h * 0.2 + 1.5, outline);
    lump(c, cx, cy, w * 0.32, h * 0.2, light, frame, 0.2);
    c.ellipse(cx + side * w * 0.32, cy - h * 0.14, w * 0.13 + 1.5, h * 0.14 + 1.5, outline);
    lump(c, cx + side * w * 0.32, cy - h * 0.14, w * 0.13, h * 0.14, scaled(base, 1.15), frame, 0.15);
    c.ellipse(cx + side * w * 0.38, cy - h * 0.18, 1.5, 1.5, {250, 220, 60});
    c.polygon({{cx + side * w * 0.26, cy - h * 0.26},
               {cx + side * w * 0.3, cy - h * 0.4},
               {cx + side * w * 0.34, cy - h * 0.25}},
              dark);
  } else if (shape == "spider") {
    // Eight bent legs round a round body and a smaller head, the legs twitching with the frame.
    const double twitch = std::sin(phase * 6.2832) * 3;
    for (int k = 0; k < 8; ++k) {
      const double sideways = k < 4 ? -1 : 1, spread = (k % 4 - 1.5) * 0.14 * h;
      const double kx = cx + sideways * w * 0.3, ky = cy + spread - h * 0.15 + (k % 2 ? twitch : -twitch);
      c.line(cx, cy + spread * 0.4, kx, ky, 2.5, dark);
      c.line(kx, ky, cx + sideways * w * 0.44, cy + spread * 1.3 + h * 0.2, 2.5, dark);
    }
    c.ellipse(cx, cy + h * 0.06, w * 0.2 + 1.5, h * 0.22 + 1.5, {10, 8, 10});
    lump(c, cx, cy + h * 0.06, w * 0.2, h * 0.22, light, frame, 0.2);
    lump(c, cx, cy - h * 0.2, w * 0.1, h * 0.1, scaled(base, 0.8), frame, 0.2);
    c.ellipse(cx - 3, cy - h * 0.22, 1.5, 1.5, {230, 40, 40});
    c.ellipse(cx + 3, cy - h * 0.22, 1.5, 1.5, {230, 40, 40});
  } else if (shape == "disc") {
    c.ellipse(cx, cy, s * (0.8 + 0.2 * phase), s * (0.8 + 0.2 * phase), light);
    c.ellipse(cx, cy, s * 0.35, s * 0.35, dark);
  } else if (shape == "box") {
    c.box(left + 3, top + 3, left + w - 3, top + h - 3, light);
    c.box(left + w / 3, top + h / 3, left + w - w / 3, top + h - h / 3, dark);
  } else if (shape == "diamond") {
    // A ground tile: the isometric diamond fills the cell's lower part.
    c.diamond(left + 1, top + h - w / 2.0 - 1, left + w - 1, top + h - 1, light);
    c.diamond(left + w * 0.3, top + h - w * 0.35 - 1, left + w * 0.7, top + h - w * 0.15 - 1, dark);
  } else if (shape == "ring") {
    const double r = s * (0.3 + 0.7 * (frames > 1 ? (frame + 1.0) / frames : 1.0));
    c.ring(cx, cy, r, std::max(2.0, s * 0.2), light);
  } else if (shape == "stain") {
    c.ellipse(cx, cy, w * 0.42, h * 0.38, dark);
    c.ellipse(cx - w * 0.08, cy - h * 0.05, w * 0.22, h * 0.2, base);
  } else if (shape == "bolt") {
    const double a = (facing >= 0 ? facing : 0) * 3.14159265358979 / 4.0;
    c.line(cx - std::sin(a) * s, cy + std::cos(a) * s, cx + std::sin(a) * s, cy - std::cos(a) * s, 3, light);
  }
  if (facing >= 0 && shape != "bolt" && shape != "beast") {
    // Facing 0 up the screen, then counter-clockwise, as the movement code counts them.
    const double a = facing * 3.14159265358979 / 4.0;
    c.ellipse(cx - std::sin(a) * s * 0.8, cy - std::cos(a) * s * 0.8, std::max(1.5, s * 0.12), std::max(1.5, s * 0.12),
              dark);
  }
  c.unclip();
}

// An isometric block standing on the diamond centred at (cx, by) (half sizes hw, hh), `height`
// pixels tall: the top lightest, the left face in half light, the right face in shade. The
// faces' shader (when given) lays a texture over the face colour.
void iso_block(canvas& c, double cx, double by, double hw, double hh, double height, colour base,
               const std::function<colour(colour face, int x, int y, bool left_face)>& texture = nullptr) {
  auto face = [&](colour tone, bool left_face, std::initializer_list<std::pair<double, double>> corners) {
    const std::vector<std::pair<double, double>> p(corners);
    double top = 1e9, bottom = -1e9, l = 1e9, r = -1e9;
    for (const auto& q : p)
      top = std::min(top, q.second), bottom = std::max(bottom, q.second), l = std::min(l, q.first),
      r = std::max(r, q.first);
    for (int y = static_cast<int>(std::floor(top)); y <= static_cast<int>(std::ceil(bottom)); ++y)
      for (int x = static_cast<int>(std::floor(l)); x <= static_cast<int>(std::ceil(r)); ++x) {
        // Inside the convex quadrilateral: on the same side of every edge.
        const double px = x + 0.5, py = y + 0.5;
        int sign = 0;
        bool inside = true;
        for (size_t i = 0; i < p.size() && inside; ++i) {
          const auto& a = p[i];
          const auto& b = p[(i + 1) % p.size()];
          const double cross = (b.first - a.first) * (py - a.second) - (b.second - a.second) * (px - a.first);
          const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
          if (s != 0 && sign != 0 && s != sign) inside = false;
          if (s != 0) sign = s;
        }
        if (inside) c.set(x, y, texture ? texture(tone, x, y, left_face) : tone);
      }
  };
  face(scaled(base, 0.78), true, {{cx - hw, by}, {cx, by + hh}, {cx, by + hh - height}, {cx - hw, by - height}});
  face(scaled(base, 0.55), false, {{cx, by + hh}, {cx + hw, by}, {cx + hw, by - height}, {cx, by + hh - height}});
  face(scaled(base, 1.15), false,
       {{cx - hw, by - height}, {cx, by - height - hh}, {cx + hw, by - height}, {cx, by - height + hh}});
  // A thin light rim along the top's near edges, so that the block's top reads as its own face.
  c.line(cx - hw, by - height, cx, by - height + hh, 1, scaled(base, 1.35));
  c.line(cx, by - height + hh, cx + hw, by - height, 1, scaled(base, 1.25));
}

// Stone courses on a block's faces: mortar lines parallel to the ground edge every 13 pixels,
// and joints that step along each course.
std::function<colour(colour, int, int, bool)> coursed_stone(double cx, double by, double hw, double hh) {
  return [=](colour face, int x, int y, bool left_face) {
    const double px = x + 0.5, py = y + 0.5;
    // Height above the face's ground edge at this column, and the distance along the face.
    const double ground = left_face ? by + hh * (px - (cx - hw)) / hw : by + hh - hh * (px - cx) / hw;
    const double up = ground - py, along = left_face ? px - (cx - hw) : px - cx;
    const int course = static_cast<int>(up / 13);
    const bool mortar = std::fmod(up, 13.0) < 1.6 || std::fmod(along + course * 11.0, 24.0) < 1.6;
    if (mortar) return scaled(face, 0.6);
    return scaled(face, 0.86 + 0.14 * noise01(x / 3, y / 3, course) + 0.08 * noise01(x, y, 7));
  };
}

// The ground diamond of a cell whose bottom the tile's diamond rests on.
struct footing {
  double cx, by;  // the diamond's centre
};
footing footing_of(int left, int top, int w, int h) { return {left + w / 2.0, top + h - 41.0}; }

void draw_tree(canvas& c, footing f, bool birch, int seed) {
  const colour bark = birch ? colour{214, 208, 190} : colour{104, 74, 46};
  const double trunk_height = birch ? 50 : 58;
  iso_block(c, f.cx, f.by, 8, 5, trunk_height, bark, [&](colour face, int x, int y, bool) {
    if (birch && noise01(x / 2, y / 3, seed) < 0.18) return colour{50, 44, 40};
    return scaled(face, 0.85 + 0.3 * noise01(x, y / 2, seed));
  });
  // A soft shadow on the ground, then the canopy's lumps from the back to the front.
  shaded_diamond(c, f.cx - 44, f.by - 16, f.cx + 44, f.by + 16, [&](int x, int y) {
    return noise01(x, y, 3) < 0.5 ? colour{34, 48, 24} : white;
  });
  const colour leaf = scaled(birch ? colour{150, 186, 70} : colour{58, 120, 44}, 0.94 + 0.06 * seed);
  const double top = f.by - trunk_height;
  struct blob {
    double dx, dy, rx, ry;
  };
  const blob oak[] = {{0, -42, 46, 40}, {-26, -20, 30, 26}, {24, -18, 30, 26}, {-8, -66, 30, 26}, {10, -4, 26, 20}};
  const blob birch_blobs[] = {{0, -56, 24, 40}, {-14, -28, 18, 22}, {14, -34, 18, 24}, {0, -88, 16, 18}};
  // Each variant is mirrored or grown a little, so that a wood is not one tree repeated.
  const double turn = seed % 2 ? -1 : 1, grow = 0.92 + 0.08 * (seed - 1);
  for (const blob& b : birch ? std::vector<blob>(std::begin(birch_blobs), std::end(birch_blobs))
                             : std::vector<blob>(std::begin(oak), std::end(oak)))
    lump(c, f.cx + b.dx * turn * grow, top + b.dy * grow, b.rx * grow, b.ry * grow, leaf, seed, 0.45);
}

void draw_lamp_post(canvas& c, footing f) {
  iso_block(c, f.cx, f.by, 10, 7, 8, {90, 90, 96});
  iso_block(c, f.cx, f.by - 6, 3, 2, 104, {50, 50, 58});
  iso_block(c, f.cx, f.by - 110, 9, 6, 18, {236, 200, 90});
  c.ellipse(f.cx, f.by - 124, 5, 4, {254, 240, 170});
  iso_block(c, f.cx, f.by - 128, 11, 7, 4, {40, 40, 46});
}

void draw_fence(canvas& c, footing f) {
  const colour wood{150, 108, 64};
  // Along the world x axis through the tile's middle: from its upper left to its lower right.
  const double x0 = f.cx - 30, y0 = f.by - 20, x1 = f.cx + 30, y1 = f.by + 20;
  for (double k : {0.0, 0.5, 1.0}) iso_block(c, x0 + (x1 - x0) * k, y0 + (y1 - y0) * k, 4, 3, 36, wood);
  for (double rail : {12.0, 26.0}) {
    c.line(x0, y0 - rail, x1, y1 - rail, 4, scaled(wood, 0.9));
    c.line(x0, y0 - rail - 2, x1, y1 - rail - 2, 1, scaled(wood, 1.3));
  }
}

// A piece of a building's wall, a whole tile high, so that a block of them stands as one house:
// the mill's whitewashed walls with dark timbers under a thatch, or the barn's red boards under
// dark shingles. The near edges of the roof overhang the walls a little.
void draw_building_wall(canvas& c, footing f, bool barn) {
  constexpr double hw = 59, hh = 40;
  const double height = barn ? 104 : 124;
  const colour wall = barn ? colour{150, 62, 42} : colour{226, 218, 196};
  const colour timber{70, 50, 34};
  iso_block(c, f.cx, f.by, hw, hh, height, wall, [&](colour face, int x, int y, bool left_face) {
    const double px = x + 0.5;
    // Across the face: 0 at its left end, 1 at its right.
    const double along = left_face ? (px - (f.cx - hw)) / hw : (px - f.cx) / hw;
    if (barn) {
      if (std::fmod(along * 9 + 9, 1.0) < 0.12) return scaled(face, 0.6);
      return scaled(face, 0.88 + 0.2 * noise01(static_cast<int>(along * 9), y / 6, 91));
    }
    if (along < 0.06 || along > 0.94 || std::fabs(along - 0.5) < 0.04) return timber;
    return scaled(face, 0.94 + 0.08 * noise01(x / 3, y / 3, 92));
  });
  // Beams along the mill's walls at a third and two thirds of their height.
  if (!barn)
    for (double k : {0.36, 0.7}) {
      c.line(f.cx - hw, f.by - height * k, f.cx, f.by + hh - height * k, 3, timber);
      c.line(f.cx, f.by + hh - height * k, f.cx + hw, f.by - height * k, 3, scaled(timber, 0.8));
    }
  // The roof over the block's top, overhanging its near edges.
  const double top = f.by - height;
  const colour roof = barn ? colour{78, 70, 66} : colour{168, 136, 76};
  c.polygon({{f.cx - hw - 4, top + 2}, {f.cx, top - hh}, {f.cx + hw + 4, top + 2}, {f.cx, top + hh + 4}}, roof);
  for (int k = 1; k < 6; ++k) {
    const double d = k / 6.0;
    c.line(f.cx - hw - 4 + (hw + 4) * d, top + 2 - (hh + 2) * d, f.cx + (hw + 4) * d, top + hh + 4 - (hh + 2) * d, 1,
           scaled(roof, 0.75));
  }
  c.line(f.cx - hw - 4, top + 2, f.cx, top + hh + 4, 2, scaled(roof, 0.6));
  c.line(f.cx, top + hh + 4, f.cx + hw + 4, top + 2, 2, scaled(roof, 0.5));
}

// The mill's water wheel, standing on edge along the world x axis: its rim, spokes and paddles,
// on a stone footing.
void draw_water_wheel(canvas& c, footing f) {
  const colour wood{118, 84, 52};
  iso_block(c, f.cx, f.by, 30, 20, 14, {120, 118, 112});
  const double wx = f.cx, wy = f.by - 70, r = 56;
  // The wheel turns in a plane along the tile's upper-left to lower-right diagonal: a circle
  // squeezed across that diagonal.
  auto at = [&](double a, double radius) {
    return std::pair<double, double>{wx + std::cos(a) * radius * 0.62,
                                     wy + std::sin(a) * radius + std::cos(a) * radius * 0.3};
  };
  constexpr double pi = 3.14159265358979;
  for (int k = 0; k < 8; ++k) {
    const auto [x, y] = at(k * pi / 4, r);
    c.line(wx, wy, x, y, 3, scaled(wood, 0.85));
  }
  for (int k = 0; k < 48; ++k) {
    const auto [x1, y1] = at(k * pi / 24, r);
    const auto [x2, y2] = at((k + 1) * pi / 24, r);
    c.line(x1, y1, x2, y2, 5, wood);
  }
  for (int k = 0; k < 12; ++k) {
    const auto [x1, y1] = at(k * pi / 6, r);
    const auto [x2, y2] = at(k * pi / 6, r + 12);
    c.line(x1, y1, x2, y2, 6, scaled(wood, 1.2));
  }
  c.ellipse(wx, wy, 7, 7, {60, 56, 54});
}

// Hedda's stall: a counter of boards with her draughts on it, under a striped awning on four
// posts.
void draw_stall(canvas& c, footing f) {
  const colour wood{140, 100, 62};
  const double hw = 50, hh = 34, posts = 96;
  iso_block(c, f.cx, f.by, 40, 27, 34, wood);
  for (int k = 0; k < 5; ++k) {
    const double x = f.cx - 24 + k * 12, y = f.by - 36 - 8 + k * 2;
    c.ellipse(x, y, 4, 6, k % 2 ? colour{60, 110, 220} : colour{210, 50, 60});
    c.ellipse(x - 1, y - 2, 1.5, 2, {250, 240, 240});
  }
  for (const auto& [dx, dy] : {std::pair{-hw, 0.0}, std::pair{0.0, hh}, std::pair{hw, 0.0}})
    iso_block(c, f.cx + dx * 0.9, f.by + dy * 0.9, 3, 2, posts, scaled(wood, 0.8));
  const double top = f.by - posts;
  for (int k = 0; k < 8; ++k) {
    const double a = k / 8.0, b = (k + 1) / 8.0;
    const colour stripe = k % 2 ? colour{240, 232, 214} : colour{186, 48, 44};
    c.polygon({{f.cx - hw - 6 + (hw + 6) * a, top - (hh + 4) * a},
               {f.cx - hw - 6 + (hw + 6) * b, top - (hh + 4) * b},
               {f.cx + (hw + 6) * b, top + hh + 4 - (hh + 4) * b},
               {f.cx + (hw + 6) * a, top + hh + 4 - (hh + 4) * a}},
              stripe);
  }
}

void draw_planks(canvas& c, int left, int top, int w, int h, colour wood, bool rails) {
  const footing f = footing_of(left, top, w, h);
  shaded_diamond(c, f.cx - 59, f.by - 40, f.cx + 59, f.by + 40, [&](int x, int y) {
    // Planks across the world y axis: lines parallel to the diamond's upper-left edge.
    const double u = (x - f.cx) / 59.0 + (y - f.by) / 40.0;
    const int plank = static_cast<int>(std::floor(u * 6));
    if (std::fmod(u * 6 + 60, 1.0) < 0.08) return scaled(wood, 0.5);
    return scaled(wood, 0.85 + 0.2 * noise01(plank, 0, 5) + 0.1 * noise01(x, y / 4, plank));
  });
  if (rails) {
    c.line(f.cx - 59, f.by - 16, f.cx, f.by - 56, 3, scaled(wood, 0.7));
    c.line(f.cx, f.by + 56 - 16, f.cx + 59, f.by - 16, 3, scaled(wood, 0.7));
  }
}

// Stone steps climbing across the tile toward its upper-right edge (the way up out of a cellar),
// with daylight in the doorway at their top, so a player sees at once where the way out lies.
void draw_steps(canvas& c, footing f) {
  // A point of the tile at (u, v), 0..1 along its two world axes, lifted by `up` pixels.
  auto at = [&](double u, double v, double up) {
    return std::pair<double, double>{f.cx + 59 * (u - v), f.by - 40 + 40 * (u + v) - up};
  };
  const colour stone{128, 118, 106};
  // The daylight beyond the top step: a lit opening standing on the tile's far edge.
  const auto d0 = at(0.15, 0, 64), d1 = at(0.85, 0, 64), d2 = at(0.85, 0, 118), d3 = at(0.15, 0, 118);
  c.polygon({d0, d1, d2, d3}, {60, 50, 40});
  const auto l0 = at(0.22, 0, 66), l1 = at(0.78, 0, 66), l2 = at(0.78, 0, 114), l3 = at(0.22, 0, 114);
  c.polygon({l0, l1, l2, l3}, {250, 236, 170});
  // The steps, far (highest) first so the nearer ones overlap them.
  for (int k = 3; k >= 0; --k) {
    const double v0 = 1 - (k + 1) / 4.0, v1 = 1 - k / 4.0, h = 16.0 * (k + 1);
    const colour tone = scaled(stone, 0.8 + 0.1 * k);
    c.polygon({at(1, v0, 0), at(1, v1, 0), at(1, v1, h), at(1, v0, h)}, scaled(tone, 0.6));            // side
    c.polygon({at(0, v1, h - 16), at(1, v1, h - 16), at(1, v1, h), at(0, v1, h)}, scaled(tone, 0.8));  // riser
    c.polygon({at(0, v0, h), at(1, v0, h), at(1, v1, h), at(0, v1, h)}, scaled(tone, 1.15));           // tread
    const auto e0 = at(0, v1, h), e1 = at(1, v1, h);
    c.line(e0.first, e0.second, e1.first, e1.second, 1, scaled(tone, 1.4));
  }
}

// The cellar door: an oak door of upright planks with iron straps and a ring, in a stone frame
// on a threshold, standing along the tile's upper-right edge direction. `open` runs 0 (shut) to 1
// (swung in, the dark doorway showing); `broken` leaves split planks hanging in the frame.
void draw_door(canvas& c, footing f, double open, bool broken) {
  // A point of the door's plane: u across (-1 left .. 1 right), `up` pixels above the ground.
  // It stands a little in front of the tile's middle, so its lintel stays inside the cell.
  const double base = f.by + 10;
  auto at = [&](double u, double up) { return std::pair<double, double>{f.cx + 30 * u, base - 20 * u - up}; };
  const colour stone{138, 128, 114}, oak{128, 84, 46}, iron{52, 50, 54};
  // Threshold and the frame's two posts and lintel, a little proud of the doorway.
  iso_block(c, f.cx, base + 2, 38, 24, 6, scaled(stone, 0.9));
  c.polygon({at(-1.25, 0), at(1.25, 0), at(1.25, 98), at(-1.25, 98)}, scaled(stone, 0.75));
  c.polygon({at(-1.25, 86), at(1.25, 86), at(1.25, 98), at(-1.25, 98)}, stone);
  for (double u : {-1.25, 1.0})
    c.polygon({at(u, 0), at(u + 0.25, 0), at(u + 0.25, 86), at(u, 86)}, scaled(stone, u < 0 ? 1.1 : 0.85));
  // The doorway's darkness behind the leaf.
  c.polygon({at(-1, 0), at(1, 0), at(1, 86), at(-1, 86)}, {22, 18, 16});
  // The leaf, hinged on the left: as it opens its free edge swings toward the hinge.
  const double right = broken ? 0.1 : 1 - 1.6 * open;
  const int planks = 5;
  for (int k = 0; k < planks; ++k) {
    const double u0 = -1 + (right + 1) * k / planks, u1 = -1 + (right + 1) * (k + 1) / planks;
    // A broken door keeps ragged stumps of its planks, each its own height.
    const double top = broken ? 20 + 40 * noise01(k, 1, 91) : 86;
    const colour tone = scaled(oak, 0.85 + 0.3 * noise01(k, 0, 92) - 0.25 * open);
    c.polygon({at(u0, 0), at(u1, 0), at(u1, top), at(u0, top)}, tone);
    const auto g0 = at(u1, 0), g1 = at(u1, top);
    c.line(g0.first, g0.second, g1.first, g1.second, 1.2, scaled(oak, 0.45));
  }
  if (broken) {
    // Split planks lying on the ground in front.
    c.line(f.cx - 30, base + 6, f.cx + 16, base + 14, 6, scaled(oak, 0.8));
    c.line(f.cx - 6, base, f.cx + 30, base + 4, 5, scaled(oak, 0.95));
    return;
  }
  // Two iron straps across the leaf and the ring handle near its free edge.
  for (double up : {20.0, 66.0}) {
    const auto s0 = at(-1, up), s1 = at(right, up);
    c.line(s0.first, s0.second, s1.first, s1.second, 5, iron);
    c.line(s0.first, s0.second - 2, s1.first, s1.second - 2, 1, {110, 106, 112});
  }
  if (open < 0.5) {
    const auto ring = at(right - 0.35, 42);
    c.ring(ring.first, ring.second + 5, 6, 2.2, {200, 170, 90});
    c.ellipse(ring.first, ring.second - 1, 2.5, 2.5, iron);
  }
}

// The grain chest: a low wooden box with a curved lid, iron corner bands and a brass lock plate.
// Open, its lid stands up behind and the sacks of grain inside show; broken, the lid is gone and
// its front is split.
void draw_chest(canvas& c, footing f, bool open, bool broken) {
  const colour wood{146, 96, 52}, iron{56, 54, 58}, brass{214, 176, 84};
  auto grain = [](colour face, int x, int y, bool) {
    return scaled(face, 0.85 + 0.25 * noise01(x / 6, y, 93) + 0.05 * noise01(x, y, 94));
  };
  const double hw = 40, hh = 26, height = 34;
  if (open) {
    // The raised lid behind the box, its inside darker.
    c.polygon({{f.cx - hw, f.by - height},
               {f.cx, f.by - hh - height},
               {f.cx, f.by - hh - height - 46},
               {f.cx - hw, f.by - height - 46}},
              scaled(wood, 0.7));
    c.polygon({{f.cx, f.by - hh - height},
               {f.cx + hw, f.by - height},
               {f.cx + hw, f.by - height - 46},
               {f.cx, f.by - hh - height - 46}},
              scaled(wood, 0.55));
  }
  iso_block(c, f.cx, f.by, hw, hh, height, wood, grain);
  const double top = f.by - height;
  if (open || broken) {
    // The box's inside: dark wood and, in an open chest, the sacks of grain.
    c.polygon({{f.cx - hw + 5, top}, {f.cx, top - hh + 4}, {f.cx + hw - 5, top}, {f.cx, top + hh - 4}}, {40, 28, 18});
    if (open) {
      lump(c, f.cx - 10, top - 2, 14, 9, {220, 200, 150}, 95, 0.15);
      lump(c, f.cx + 12, top + 2, 13, 8, {206, 186, 140}, 96, 0.15);
    }
  } else {
    // The lid: a lighter slab a little wider than the box.
    iso_block(c, f.cx, top + 2, hw + 3, hh + 2, 10, scaled(wood, 1.15), grain);
  }
  // Iron bands down the front corner and the two ends.
  c.line(f.cx, f.by + hh, f.cx, top + hh, 4, iron);
  c.line(f.cx - hw + 3, f.by - 2, f.cx - hw + 3, top - 2, 3, iron);
  c.line(f.cx + hw - 3, f.by - 2, f.cx + hw - 3, top - 2, 3, iron);
  if (broken) {
    c.line(f.cx - 24, f.by - 4, f.cx - 8, f.by - 24, 3, {30, 20, 14});
    c.line(f.cx + 14, f.by + 6, f.cx + 26, f.by - 16, 3, {30, 20, 14});
    return;
  }
  // The brass lock plate on the left face, below the lid's edge.
  c.box(static_cast<int>(f.cx - hw / 2 - 5), static_cast<int>(top + hh / 2 + 2), static_cast<int>(f.cx - hw / 2 + 5),
        static_cast<int>(top + hh / 2 + 14), brass);
  c.box(static_cast<int>(f.cx - hw / 2 - 1), static_cast<int>(top + hh / 2 + 6), static_cast<int>(f.cx - hw / 2 + 1),
        static_cast<int>(top + hh / 2 + 11), {40, 30, 20});
}

// The pen an item icon is drawn with: a 48 x 48 design scaled into its cell, strokes and spots
// with a dark outline, so that an icon reads on any floor and in the inventory's slots.
struct item_pen {
  canvas& c;
  int left, top;
  double s;
  static constexpr colour dark{30, 26, 22};
  double X(double v) const { return left + v * s; }
  double Y(double v) const { return top + v * s; }
  // A stroke with its outline, shaded on its lower right and lit on its upper left.
  void stroke(double x1, double y1, double x2, double y2, double width, colour tone) const {
    c.line(X(x1), Y(y1), X(x2), Y(y2), (width + 2) * s, dark);
    c.line(X(x1), Y(y1), X(x2), Y(y2), width * s, scaled(tone, 0.7));
    const double o = width * s * 0.2;
    c.line(X(x1) - o, Y(y1) - o, X(x2) - o, Y(y2) - o, width * s * 0.6, tone);
    c.line(X(x1) - 2 * o, Y(y1) - 2 * o, X(x2) - 2 * o, Y(y2) - 2 * o, std::max(1.0, width * s * 0.25),
           scaled(tone, 1.35));
  }
  void spot(double x, double y, double rx, double ry, colour tone) const {
    c.ellipse(X(x), Y(y), (rx + 1) * s, (ry + 1) * s, dark);
    lump(c, X(x), Y(y), rx * s, ry * s, tone, static_cast<int>(x * 7 + y), 0.15);
  }
};

const colour item_steel{196, 200, 210}, item_wood{130, 88, 48}, item_gold{226, 180, 60}, item_leather{140, 92, 52};

// A garment lying flat: a jerkin, a chain shirt, a shirt or a cloak, its cloth shaded stitch by
// stitch.
void draw_garment(const item_pen& pen, const std::string& name) {
  canvas& c = pen.c;
  const int left = pen.left, top = pen.top;
  const double s = pen.s;
  const colour dark = item_pen::dark, gold = item_gold, leather = item_leather, steel = item_steel;
  const colour tone = name == "jerkin"  ? leather
                      : name == "cloak" ? colour{60, 110, 70}
                      : name == "shirt" ? colour{222, 212, 186}
                                        : steel;
  if (name == "cloak")
    c.polygon({{pen.X(24), pen.Y(6)}, {pen.X(40), pen.Y(42)}, {pen.X(8), pen.Y(42)}}, dark);
  else
    c.polygon({{pen.X(10), pen.Y(10)},
               {pen.X(38), pen.Y(10)},
               {pen.X(42), pen.Y(22)},
               {pen.X(36), pen.Y(22)},
               {pen.X(36), pen.Y(42)},
               {pen.X(12), pen.Y(42)},
               {pen.X(12), pen.Y(22)},
               {pen.X(6), pen.Y(22)}},
              dark);
  shaded_diamond(c, pen.X(-40), pen.Y(-40), pen.X(88), pen.Y(88), [&](int x, int y) {
    const double lx = (x - left) / s, ly = (y - top) / s;
    const bool in_cloak = name == "cloak" && ly > 8 && std::abs(lx - 24) < (ly - 6) * 15.0 / 36.0;
    const bool in_body =
        name != "cloak" && ((ly > 12 && ly < 40 && lx > 14 && lx < 34) || (ly > 12 && ly < 20 && lx > 8 && lx < 40));
    if (!in_cloak && !in_body) return white;
    if (name == "chain_shirt") return scaled(tone, (x + y) % 3 == 0 ? 0.6 : (x - y) % 3 == 0 ? 1.15 : 0.9);
    return scaled(tone, 0.85 + 0.2 * noise01(x, y, 91));
  });
  if (name == "cloak") pen.spot(24, 9, 3, 3, gold);
}

// An item icon in a w x h cell: a silhouette of the thing itself with a dark outline, so that
// it reads on any floor and in the inventory's slots.
bool draw_item_picture(canvas& c, const std::string& name, int left, int top, int w, int h) {
  const item_pen pen{c, left, top, std::min(w, h) / 48.0};
  const double s = pen.s;
  const colour steel = item_steel, dark = item_pen::dark, wood = item_wood, gold = item_gold, leather = item_leather;
  // Every item lies on a soft shadow of its own.
  if (name != "spare") lump(c, pen.X(24), pen.Y(43), 17 * s, 3.5 * s, {84, 78, 70}, 17, 0.1);
  auto sword = [&](double length, double width) {
    pen.stroke(14, 34, 14 + length * 0.7, 34 - length * 0.7, width, steel);
    pen.stroke(9, 29, 19, 39, 3, gold);
    pen.stroke(14, 34, 8, 40, 3, leather);
  };
  if (name == "coins") {
    pen.spot(18, 30, 10, 6, gold);
    pen.spot(28, 26, 10, 6, scaled(gold, 1.1));
    pen.spot(22, 20, 10, 6, scaled(gold, 1.2));
  } else if (name == "short_sword") {
    sword(24, 3);
  } else if (name == "broadsword") {
    sword(34, 5);
  } else if (name == "axe") {
    pen.stroke(12, 42, 34, 8, 3, wood);
    c.polygon({{pen.X(28), pen.Y(6)}, {pen.X(44), pen.Y(10)}, {pen.X(40), pen.Y(24)}, {pen.X(30), pen.Y(18)}}, dark);
    c.polygon({{pen.X(29), pen.Y(8)}, {pen.X(42), pen.Y(11)}, {pen.X(39), pen.Y(22)}, {pen.X(31), pen.Y(17)}}, steel);
    c.polygon({{pen.X(31), pen.Y(10)}, {pen.X(41), pen.Y(12)}, {pen.X(40), pen.Y(15)}, {pen.X(32), pen.Y(13)}},
              scaled(steel, 1.25));
  } else if (name == "cudgel") {
    pen.stroke(12, 42, 32, 12, 4, wood);
    pen.spot(33, 11, 7, 6, scaled(wood, 1.2));
  } else if (name == "bow") {
    for (int k = 0; k < 12; ++k) {
      const double a0 = -1.2 + k * 0.2, a1 = a0 + 0.2;
      pen.stroke(10 + 26 * std::cos(a0), 24 + 20 * std::sin(a0), 10 + 26 * std::cos(a1), 24 + 20 * std::sin(a1), 3,
                 wood);
    }
    c.line(pen.X(10 + 26 * std::cos(-1.2)), pen.Y(24 + 20 * std::sin(-1.2)), pen.X(10 + 26 * std::cos(1.2)),
           pen.Y(24 + 20 * std::sin(1.2)), 1, {230, 226, 210});
  } else if (name == "arrows") {
    for (int k = 0; k < 3; ++k) {
      pen.stroke(10 + k * 6, 40, 30 + k * 6, 8, 2, wood);
      pen.stroke(28 + k * 6, 11, 31 + k * 6, 6, 3, steel);
      pen.stroke(10 + k * 6, 40, 12 + k * 6, 35, 3, {200, 60, 50});
    }
  } else if (name == "staff" || name == "walking_staff") {
    const bool magic = name == "staff";
    pen.stroke(12, 44, 34, 6, 3, magic ? scaled(wood, 1.2) : wood);
    if (magic)
      pen.spot(34, 7, 5, 5, {120, 200, 250});
    else
      pen.stroke(34, 6, 40, 8, 3, wood);
  } else if (name == "jerkin" || name == "chain_shirt" || name == "shirt" || name == "cloak") {
    draw_garment(pen, name);
  } else if (name == "shield") {
    pen.spot(24, 24, 17, 17, {150, 50, 40});
    c.ring(pen.X(24), pen.Y(24), 16 * s, 3 * s, steel);
    pen.spot(24, 24, 4, 4, steel);
  } else if (name == "draught" || name == "vitality") {
    const colour liquid = name == "draught" ? colour{210, 50, 60} : colour{60, 110, 220};
    pen.spot(24, 30, 12, 12, liquid);
    pen.stroke(24, 18, 24, 8, 6, {200, 220, 220});
    pen.stroke(24, 8, 24, 5, 7, wood);
  } else if (name == "grenade") {
    pen.spot(24, 28, 13, 13, {70, 70, 80});
    pen.stroke(30, 16, 36, 8, 2, {200, 180, 140});
    c.ellipse(pen.X(37), pen.Y(7), 3 * s, 3 * s, {254, 200, 60});
  } else if (name == "scarab" || name == "charm") {
    const colour tone = name == "scarab" ? colour{190, 110, 60} : colour{150, 150, 160};
    if (name == "scarab") {
      for (double a : {-1.0, 0.0, 1.0}) pen.stroke(24 + 6 * a, 24, 24 + 16 * a, 24 + 10 * std::abs(a) - 8, 2, dark);
      pen.spot(24, 28, 10, 13, tone);
      pen.spot(24, 13, 5, 4, scaled(tone, 0.8));
    } else {
      pen.spot(24, 26, 14, 14, tone);
      c.ellipse(pen.X(24), pen.Y(26), 4 * s, 4 * s, dark);
      pen.stroke(24, 12, 24, 4, 2, gold);
    }
  } else if (name == "key") {
    c.ring(pen.X(16), pen.Y(16), 9 * s, 4 * s, dark);
    c.ring(pen.X(16), pen.Y(16), 8 * s, 2.5 * s, gold);
    pen.stroke(22, 22, 40, 40, 3, gold);
    pen.stroke(34, 34, 30, 38, 3, gold);
    pen.stroke(38, 38, 34, 42, 3, gold);
  } else if (name == "helm") {
    c.polygon({{pen.X(8), pen.Y(30)},
               {pen.X(12), pen.Y(12)},
               {pen.X(24), pen.Y(6)},
               {pen.X(36), pen.Y(12)},
               {pen.X(40), pen.Y(30)}},
              dark);
    c.polygon({{pen.X(10), pen.Y(28)},
               {pen.X(14), pen.Y(13)},
               {pen.X(24), pen.Y(8)},
               {pen.X(34), pen.Y(13)},
               {pen.X(38), pen.Y(28)}},
              steel);
    pen.stroke(6, 31, 42, 31, 3, steel);
    pen.stroke(24, 20, 24, 36, 2, dark);
  } else if (name == "gloves") {
    pen.spot(22, 30, 11, 10, leather);
    for (int k = 0; k < 4; ++k) pen.stroke(14 + k * 5.5, 24, 14 + k * 5.5, 10, 3, leather);
    pen.stroke(31, 30, 40, 22, 3, leather);
  } else if (name == "boots") {
    pen.stroke(16, 8, 16, 34, 10, leather);
    pen.stroke(14, 36, 36, 36, 8, leather);
  } else if (name == "bracers") {
    for (int k = 0; k < 2; ++k) {
      pen.spot(16 + k * 16, 24, 6, 14, leather);
      pen.stroke(11 + k * 16, 18, 21 + k * 16, 18, 1, gold);
      pen.stroke(11 + k * 16, 30, 21 + k * 16, 30, 1, gold);
    }
  } else if (name == "amulet") {
    c.ring(pen.X(24), pen.Y(18), 13 * s, 2 * s, gold);
    pen.spot(24, 34, 6, 7, {90, 160, 220});
  } else if (name == "ring") {
    c.ring(pen.X(24), pen.Y(28), 11 * s, 5 * s, dark);
    c.ring(pen.X(24), pen.Y(28), 10 * s, 3 * s, gold);
    pen.spot(24, 15, 5, 5, {200, 40, 60});
  } else if (name == "breeches") {
    // Two legs under a waistband, so worn breeches read apart from the shirts above them.
    const colour cloth{92, 104, 150};
    c.polygon({{pen.X(12), pen.Y(8)},
               {pen.X(36), pen.Y(8)},
               {pen.X(40), pen.Y(42)},
               {pen.X(27), pen.Y(42)},
               {pen.X(24), pen.Y(22)},
               {pen.X(21), pen.Y(42)},
               {pen.X(8), pen.Y(42)}},
              dark);
    c.polygon({{pen.X(14), pen.Y(10)},
               {pen.X(34), pen.Y(10)},
               {pen.X(38), pen.Y(40)},
               {pen.X(29), pen.Y(40)},
               {pen.X(24), pen.Y(18)},
               {pen.X(19), pen.Y(40)},
               {pen.X(10), pen.Y(40)}},
              cloth);
    pen.stroke(13, 11, 35, 11, 3, leather);
  } else if (name == "belt") {
    pen.stroke(4, 26, 44, 22, 7, leather);
    c.box(static_cast<int>(pen.X(19)), static_cast<int>(pen.Y(17)), static_cast<int>(pen.X(29)),
          static_cast<int>(pen.Y(31)), dark);
    c.box(static_cast<int>(pen.X(21)), static_cast<int>(pen.Y(19)), static_cast<int>(pen.X(27)),
          static_cast<int>(pen.Y(29)), gold);
  } else if (name == "spare") {
    // A cell no item of the demo uses yet: a plain bundle, still its own picture.
    pen.spot(24, 28, 14, 10, {160, 140, 110});
    pen.stroke(16, 20, 32, 20, 2, leather);
  } else {
    return false;
  }
  return true;
}

// One cell of a template drawn as a named picture: the demo's terrain, ground, floors and items.
// Answers false for a name it does not know.
bool draw_named_cell(canvas& c, const std::string& name, int left, int top, int w, int h, int frame) {
  c.clip(left + 1, top + 1, left + w - 1, top + h - 1);
  const footing f = footing_of(left, top, w, h);
  const double cx = left + w / 2.0, cy = top + h / 2.0;
  bool known = true;
  // Ground tiles fill the whole cell's diamond, a pixel over its edges so that neighbouring
  // tiles meet without a seam.
  // They are drawn unscaled, so they may fill the cell to its edge: the tips of the diamond
  // reach the cell's outermost pixels.
  auto ground = [&](const shader& fn) {
    c.clip(left, top, left + w, top + h);
    shaded_diamond(c, left - 1.5, top - 1, left + w + 1.5, top + h + 1, fn);
    c.clip(left + 1, top + 1, left + w - 1, top + h - 1);
  };
  if (name == "oak" || name == "oak_b" || name == "oak_c" || name == "birch" || name == "birch_b" ||
      name == "birch_c") {
    const char variant = name.size() > 2 && name[name.size() - 2] == '_' ? name.back() : 'a';
    draw_tree(c, f, name.rfind("birch", 0) == 0, 1 + (variant - 'a'));
  } else if (name == "boulder") {
    lump(c, f.cx - 6, f.by - 18, 36, 28, {138, 134, 128}, 4, 0.3);
    lump(c, f.cx + 22, f.by - 4, 20, 14, {120, 118, 112}, 5, 0.3);
  } else if (name == "stone_wall") {
    iso_block(c, f.cx, f.by, 59, 40, 96, {150, 140, 124}, coursed_stone(f.cx, f.by, 59, 40));
  } else if (name == "lamp_post") {
    draw_lamp_post(c, f);
  } else if (name == "fence") {
    draw_fence(c, f);
  } else if (name == "footbridge") {
    draw_planks(c, left, top, w, h, {140, 100, 60}, true);
  } else if (name == "hay_bales" || name == "hay_bale") {
    auto bale = [&](double dx, double dy) {
      iso_block(c, f.cx + dx, f.by + dy, 30, 20, 30, {214, 180, 90},
                [](colour face, int x, int y, bool) { return scaled(face, 0.8 + 0.35 * noise01(x / 2, y, 9)); });
    };
    if (name == "hay_bales") bale(-20, -8);
    bale(18, 10);
  } else if (name == "cellar_steps") {
    draw_steps(c, f);
  } else if (name == "mill_wall" || name == "barn_wall") {
    draw_building_wall(c, f, name == "barn_wall");
  } else if (name == "water_wheel") {
    draw_water_wheel(c, f);
  } else if (name == "stall") {
    draw_stall(c, f);
  } else if (name == "door" || name == "door_ajar" || name == "door_half" || name == "door_open" ||
             name == "door_broken") {
    const double open = name == "door_ajar" ? 0.3 : name == "door_half" ? 0.6 : name == "door_open" ? 0.95 : 0.0;
    draw_door(c, f, open, name == "door_broken");
  } else if (name == "chest" || name == "chest_open" || name == "chest_broken") {
    draw_chest(c, f, name == "chest_open", name == "chest_broken");
  } else if (name == "earth" || name == "earth_patch") {
    // Bare soil; each variant has its own pebbles and darker patches.
    const int seed = 20 + frame;
    ground([&](int x, int y) {
      if (name == "earth_patch" && noise01(x / 4, y / 4, seed) > 0.15) return white;
      const double p = patch01(x, y, seed, 14);
      colour soil = scaled({124, 98, 66}, 0.8 + 0.3 * p + 0.1 * noise01(x, y, seed));
      if (noise01(x / 3, y / 2, seed + 1) > 0.985) soil = {168, 160, 146};
      return soil;
    });
  } else if (name == "grass" || name == "long_grass") {
    const bool tall = name == "long_grass";
    const colour green = tall ? colour{66, 122, 44} : colour{92, 150, 60};
    ground([&](int x, int y) {
      const double p = patch01(x, y, 31, 11);
      // Worn specks let the soil under the grass show, so the meadow is not one flat colour.
      if (!tall && patch01(x, y, 34, 5) < 0.1) return white;
      const double blade = noise01(x, y / (tall ? 4 : 2), 32);
      return scaled(green, 0.7 + 0.35 * p + 0.3 * blade);
    });
    for (int k = 0; k < (tall ? 40 : 14); ++k) {
      const double x = cx + (noise01(k, 1, 33) - 0.5) * 80, y = cy + (noise01(k, 2, 33) - 0.5) * 44;
      c.line(x, y, x + (noise01(k, 3, 33) - 0.5) * 6, y - (tall ? 10 : 5), 1, scaled(green, 1.35));
    }
  } else if (name == "road") {
    ground([&](int x, int y) {
      const double u = (x - cx) / 59.0 - (y - cy) / 40.0;  // across the road's ruts
      const bool rut = std::abs(std::abs(u) - 0.45) < 0.05;
      return scaled({170, 140, 96}, (rut ? 0.72 : 0.88) + 0.2 * patch01(x, y, 41, 9) + 0.08 * noise01(x, y, 42));
    });
  } else if (name == "cobbles") {
    ground([](int, int) { return colour{70, 66, 62}; });
    for (int k = 0; k < 60; ++k) {
      const double x = cx + (noise01(k, 1, 51) - 0.5) * 110, y = cy + (noise01(k, 2, 51) - 0.5) * 72;
      if (std::abs(x - cx) / 59 + std::abs(y - cy) / 40 > 0.92) continue;
      lump(c, x, y, 7, 4.5, {150, 144, 136}, k, 0.2);
    }
  } else if (name == "boards") {
    draw_planks(c, left, top, w, h, {150, 112, 70}, false);
  } else if (name == "flagstones") {
    ground([&](int x, int y) {
      const double u = ((x - cx) / 59.0 + (y - cy) / 40.0) * 3, v = ((x - cx) / 59.0 - (y - cy) / 40.0) * 3;
      if (std::fmod(u + 30, 1.0) < 0.06 || std::fmod(v + 30 + 0.5 * static_cast<int>(u + 30), 1.0) < 0.06)
        return colour{46, 42, 40};
      return scaled({112, 108, 104}, 0.85 + 0.25 * noise01(static_cast<int>(u + 30), static_cast<int>(v + 30), 61) +
                                         0.06 * noise01(x, y, 62));
    });
  } else if (name == "water") {
    ground([&](int x, int y) {
      const double wave = std::sin((x * 0.25 + y * 0.6) + frame * 1.2);
      return scaled({50, 96, 150}, 0.85 + 0.15 * wave + 0.1 * patch01(x, y, 71 + frame, 8));
    });
  } else if (name == "bank") {
    ground([&](int x, int y) { return scaled({108, 112, 70}, 0.8 + 0.3 * patch01(x, y, 81, 10)); });
  } else {
    known = draw_item_picture(c, name, left, top, w, h);
  }
  c.unclip();
  return known;
}

struct sheet_plan {
  int columns = 0, rows = 0;
};

bool two_sided(int sheet) { return sheet >= 1 && sheet <= 4 ? true : sheet == 7 || sheet == 8; }

void write_file(const std::string& data_folder, int number, const canvas& c) {
  const char* folder = number < 1000 ? "Graphics Core" : number < 2500 ? "Graphics A" : "Graphics B";
  const std::string dir = data_folder + "/" + folder;
  // A folder that cannot be made shows as the file that cannot be written in it.
  kit::make_directories(dir);
  const std::string path = dir + "/G" + std::to_string(number) + ".bmp";
  const std::vector<uint8_t> bytes = c.bmp();
  if (!kit::write_whole_file(path, bytes.data(), bytes.size())) throw source_error(path + ": cannot be written");
}

int write_template(const json& t, const std::string& data_folder, int index) {
  const std::string where = "templates[" + std::to_string(index) + "]";
  check_keys(t,
             {"template", "cell", "frames", "layout", "invertible", "all_in_one_sheet", "shape", "colour", "name",
              "pictures", "detail"},
             where);
  if (!t.contains("template")) throw source_error(where + ": \"template\" is missing");
  const int number = int_in(t, "template", 0, 399, 0, where);
  // Plain names, not a structured binding: the drawing lambda below captures them.
  const std::pair<int, int> cell = pair_in(t, "cell", 1, 1024, where);
  const int w = cell.first, h = cell.second;
  int frames[10] = {};
  // Named pictures, one list per sheet: each cell drawn as its own picture, the frame counts
  // the lists' lengths.
  std::vector<std::string> pictures[10];
  // Frame counts for the sheets drawn in the template's shape; a sheet with named pictures
  // takes its count from its list instead.
  if (t.contains("frames")) {
    if (!t.at("frames").is_array() || t.at("frames").size() > 10)
      throw source_error(where + ": \"frames\" must list up to ten frame counts");
    for (size_t s = 0; s < t.at("frames").size(); ++s) {
      const json& f = t.at("frames")[s];
      if (!f.is_number_integer() || f.get<int>() < 0 || f.get<int>() > 64)
        throw source_error(where + ": frame counts run 0 to 64");
      frames[s] = f.get<int>();
    }
  } else if (!t.contains("pictures")) {
    throw source_error(where + ": \"frames\" must list up to ten frame counts");
  }
  if (t.contains("pictures")) {
    const json& lists = t.at("pictures");
    if (!lists.is_array() || lists.size() > 10) throw source_error(where + ": \"pictures\" must list up to ten sheets");
    for (size_t s = 0; s < lists.size(); ++s) {
      if (!lists[s].is_array() || lists[s].size() > 64)
        throw source_error(where + ": each sheet's pictures must be a list of up to 64 names");
      for (const json& n : lists[s]) {
        if (!n.is_string()) throw source_error(where + ": picture names must be texts");
        pictures[s].push_back(n.get<std::string>());
      }
      if (!pictures[s].empty()) frames[s] = static_cast<int>(pictures[s].size());
    }
  }
  std::string layout = "strip";
  if (t.contains("layout")) {
    if (!t.at("layout").is_string()) throw source_error(where + ": \"layout\" must be a name");
    layout = t.at("layout").get<std::string>();
    if (layout != "strip" && layout != "facings" && layout != "grid8" && layout != "grid4" && layout != "directions")
      throw source_error(where + ": \"layout\" must be strip, facings, grid8, grid4 or directions");
  }
  const bool invertible = int_in(t, "invertible", 0, 1, 0, where) == 1;
  const bool all_in_one = int_in(t, "all_in_one_sheet", 0, 1, 0, where) == 1;
  const std::string shape = shape_in(t, where);
  std::string detail;
  if (t.contains("detail")) {
    if (!t.at("detail").is_string()) throw source_error(where + ": \"detail\" must be a name");
    detail = t.at("detail").get<std::string>();
    static const std::set<std::string> details = {"sword", "bow", "staff", "orb",     "hammer",
                                                  "hood",  "cap", "apron", "lantern", "chain"};
    if (!details.count(detail))
      throw source_error(where +
                         ": \"detail\" must be sword, bow, staff, orb, hammer, hood, cap, apron, lantern or chain");
  }
  const colour base = colour_in(t, where, {150, 110, 70});

  auto plan_of = [&](int sheet) {
    const int f = frames[sheet];
    sheet_plan p;
    if (layout == "grid8" || layout == "grid4") {
      const int across = layout == "grid8" ? 8 : 4;
      p.columns = std::min(f, across);
      p.rows = (f + across - 1) / across;
    } else if (layout == "directions") {
      p.columns = f;
      p.rows = 8;
    } else if (layout == "facings") {
      if (two_sided(sheet)) {
        // The drawer moves a column at or beyond J/2 to the second row, so the second row
        // holds the larger half of an odd count.
        p.columns = f - f / 2;
        p.rows = 8;
      } else {
        p.columns = f;
        p.rows = invertible ? 5 : 8;
      }
    } else {
      p.columns = f;
      p.rows = 1;
    }
    return p;
  };
  // A named picture where the template lists one, else the template's shape.
  auto draw_any_cell = [&](canvas& c, int sheet, int left, int top, int frame, int f, int facing) {
    if (!pictures[sheet].empty()) {
      const std::string& name = pictures[sheet][static_cast<size_t>(frame)];
      if (!draw_named_cell(c, name, left, top, w, h, frame))
        throw source_error(where + ": no picture is named \"" + name + "\"");
      return;
    }
    draw_cell(c, shape, base, left, top, w, h, frame, f, facing, detail);
  };
  // The frame and facing drawn in a cell of a sheet.
  auto draw_sheet_cells = [&](canvas& c, int sheet, int row_offset) {
    const sheet_plan p = plan_of(sheet);
    const int f = frames[sheet];
    for (int row = 0; row < p.rows; ++row)
      for (int col = 0; col < p.columns; ++col) {
        int frame = col, facing = -1;
        if (layout == "grid8" || layout == "grid4") {
          frame = row * (layout == "grid8" ? 8 : 4) + col;
          if (frame >= f) continue;
        } else if (layout == "directions") {
          facing = (row + 1) % 8;
        } else if (layout == "facings") {
          if (two_sided(sheet)) {
            facing = row / 2 + ((sheet == 2 || sheet == 4 || sheet == 8) ? 4 : 0);
            if (row % 2 == 0 && col >= f / 2) continue;
            frame = col + (row % 2) * (f / 2);
            if (frame >= f) continue;
          } else {
            facing = row;
          }
        }
        draw_any_cell(c, sheet, 1 + col * (w + 1), 1 + (row + row_offset) * (h + 1), frame, f, facing);
      }
  };

  int written = 0;
  if (all_in_one) {
    int columns = 0, rows = 0;
    for (int s = 0; s < 10; ++s)
      if (frames[s] > 0) {
        columns = std::max(columns, plan_of(s).columns);
        rows = s + 1;
      }
    if (rows == 0) return 0;
    canvas c(1 + columns * (w + 1), 1 + rows * (h + 1));
    for (int s = 0; s < 10; ++s) {
      if (frames[s] == 0) continue;
      const sheet_plan p = plan_of(s);
      for (int col = 0; col < p.columns; ++col)
        draw_any_cell(c, s, 1 + col * (w + 1), 1 + s * (h + 1), col, frames[s], -1);
    }
    write_file(data_folder, 1000 + number * 10, c);
    return 1;
  }
  for (int s = 0; s < 10; ++s) {
    if (frames[s] == 0) continue;
    const sheet_plan p = plan_of(s);
    canvas c(1 + p.columns * (w + 1), 1 + p.rows * (h + 1));
    draw_sheet_cells(c, s, 0);
    write_file(data_folder, 1000 + number * 10 + s, c);
    ++written;
  }
  return written;
}

// Graphic 133: the pieces of the framed interface box where the box drawer takes them, the
// combat grid cells, the health bars, the off-screen arrows and the fog corner tiles.
struct cell_label;
void draw_interface_marks(canvas& c, const std::vector<cell_label>& status_labels);

canvas border_art(const std::vector<cell_label>& status_labels) {
  // Wide and tall enough for the inventory's silhouettes (to x 518) and the status icons (to
  // y 608).
  canvas c(520, 610);
  const colour stone{128, 112, 92}, edge_light{196, 180, 150}, edge_dark{60, 50, 40};
  auto bevel = [&](int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) c.set(x, y, scaled(stone, 0.88 + 0.22 * noise01(x / 2, y / 2, 133)));
    c.box(left, top, right, top + 2, edge_light);
    c.box(left, top, left + 2, bottom, edge_light);
    c.box(left, bottom - 2, right, bottom, edge_dark);
    c.box(right - 2, top, right, bottom, edge_dark);
  };
  // The framed box's pieces where the box drawer takes them: corners 28 x 28 at (339, 1),
  // (437, 1), (339, 100) and (437, 100); edge strips left (339, 30)-(355, 98), right (449, 30)-
  // (465, 98), top (368, 1)-(436, 17) and bottom (368, 112)-(436, 128). The drawer lays them 6
  // pixels outside the framed rectangle, 16 deep; the stone is the outer 10 of them, so the frame
  // ends 4 pixels inside the rectangle, where the box's dark fill begins, and whatever a screen
  // places inside its rectangle clear of that edge never meets the frame. The rest is clear.
  // Each side is a raised band: lit on its outer edge and shaded on its inner lip when it faces
  // up or left, the other way round when it faces down or right.
  constexpr int band = 10;
  auto band_pixel = [&](int x, int y, int depth, bool faces_light) {
    colour p = scaled(stone, 0.88 + 0.22 * noise01(x / 2, y / 2, 133));
    if (depth < 2) p = faces_light ? edge_light : edge_dark;
    if (depth >= band - 2) p = faces_light ? edge_dark : edge_light;
    c.set(x, y, p);
  };
  // One side of a piece: its outer edge, and whether it faces the light.
  enum class side { top, bottom, left, right };
  auto depth_from = [](side s, int u, int v, int size_u, int size_v) {
    switch (s) {
      case side::top: return v;
      case side::bottom: return size_v - 1 - v;
      case side::left: return u;
      default: return size_u - 1 - u;
    }
  };
  auto piece = [&](int left, int top, int w, int h, std::initializer_list<side> sides) {
    for (int v = 0; v < h; ++v)
      for (int u = 0; u < w; ++u) {
        // The side whose band holds the pixel nearest its outer edge (a mitred corner).
        int best = band;
        side owner = side::top;
        for (side s : sides) {
          const int d = depth_from(s, u, v, w, h);
          if (d < best) best = d, owner = s;
        }
        if (best < band) band_pixel(left + u, top + v, best, owner == side::top || owner == side::left);
      }
  };
  piece(339, 1, 28, 28, {side::top, side::left});
  piece(437, 1, 28, 28, {side::top, side::right});
  piece(339, 100, 28, 28, {side::bottom, side::left});
  piece(437, 100, 28, 28, {side::bottom, side::right});
  piece(339, 30, 16, 68, {side::left});
  piece(449, 30, 16, 68, {side::right});
  piece(368, 1, 68, 16, {side::top});
  piece(368, 112, 68, 16, {side::bottom});
  // A rivet in each corner's square of the band.
  for (auto [x, y] : {std::pair{339 + 5, 1 + 5}, {437 + 22, 1 + 5}, {339 + 5, 100 + 22}, {437 + 22, 100 + 22}}) {
    c.ellipse(x, y, 2.5, 2.5, edge_dark);
    c.set(x - 1, y - 1, edge_light);
  }
  // Combat grid cells 58 x 40: plain and highlighted.
  // Light rims round a darker middle, so that a tinted cell still shows its edges.
  for (const auto& [left, tone] : {std::pair{1, colour{90, 90, 100}}, std::pair{60, colour{230, 210, 90}}}) {
    const double cx = left + 29, cy = 162;
    const colour base = tone;
    shaded_diamond(c, left, 142, left + 58, 182, [&](int x, int y) {
      const double d = std::abs(x + 0.5 - cx) / 29 + std::abs(y + 0.5 - cy) / 20;
      return scaled(base, d > 0.85 ? 1.3 : 0.7 + 0.3 * d);
    });
  }
  // Health bars 29 x 4: the frame, the friend's fill 5 lower, the foe's 10 lower.
  for (int row = 0; row < 4; ++row) {
    const double shade = 1.2 - 0.15 * row;
    c.box(1, 184 + row, 30, 185 + row, scaled({40, 40, 40}, shade));
    c.box(1, 189 + row, 30, 190 + row, scaled({40, 200, 60}, shade));
    c.box(1, 194 + row, 30, 195 + row, scaled({40, 40, 40}, shade));
    c.box(1, 199 + row, 30, 200 + row, scaled({210, 50, 40}, shade));
  }
  // Off-screen arrows 42 x 32, direction d at (1 + (d mod 4) * 43, 231 + (d / 4) * 33); d 0
  // points up, then counter-clockwise.
  for (int d = 0; d < 8; ++d) c.arrow(1 + (d % 4) * 43, 231 + (d / 4) * 33, 42, 32, -45.0 * d, {220, 60, 40});
  // Scroll-bar faces where the widgets take them: arrows, track and thumb, active and inactive.
  for (const bool active : {true, false}) {
    const scroll_bar_art& face = active ? scroll_art_active : scroll_art_inactive;
    const colour arrow_colour = active ? colour{230, 220, 190} : colour{110, 104, 96};
    bevel(face.up_left, face.top, face.up_left + scroll_bar_width, face.top + scroll_arrow_height);
    c.arrow(face.up_left, face.top, scroll_bar_width, scroll_arrow_height, 0, arrow_colour);
    bevel(face.down_left, face.top, face.down_left + scroll_bar_width, face.top + scroll_arrow_height);
    c.arrow(face.down_left, face.top, scroll_bar_width, scroll_arrow_height, 180, arrow_colour);
    // The track, a groove darker at its sides.
    for (int x = 0; x < scroll_bar_width; ++x)
      c.box(face.track_left + x, face.top, face.track_left + x + 1, face.top + scroll_art_track_height,
            scaled(active ? colour{60, 52, 44} : colour{80, 76, 72},
                   0.6 + 0.5 * std::sin(3.14159 * (x + 0.5) / scroll_bar_width) + 0.02 * x));
  }
  bevel(scroll_art_thumb_left, scroll_art_thumb_top, scroll_art_thumb_left + scroll_bar_width,
        scroll_art_thumb_top + scroll_thumb_height);
  // Travel-map entry arrows 42 x 42 at (188 + 43e, 201), each pointing into the location from
  // its side: entrance 0 from above, 1 from the left, 2 from below, 3 from the right.
  for (int e = 0; e < 4; ++e)
    c.arrow(188 + 43 * e, 201, 42, 42, std::array<double, 4>{180, 90, 0, -90}[e], {240, 200, 80});
  draw_interface_marks(c, status_labels);
  return c;
}

canvas panel_art(int w, int h, colour base, colour key, int notch_x = -1, int notch_y = -1) {
  canvas c(w, h, key);
  // A grain of soft patches, like worn leather, so that no window is one flat colour.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) c.set(x, y, scaled(base, 0.9 + 0.2 * patch01(x, y, 140, 24)));
  const colour light = scaled(base, 1.5), dark = scaled(base, 0.5);
  c.box(0, 0, w, 2, light);
  c.box(0, 0, 2, h, light);
  c.box(0, h - 2, w, h, dark);
  c.box(w - 2, 0, w, h, dark);
  // A faint check so that scaling and tiling show.
  for (int y = 8; y < h - 2; y += 16)
    for (int x = 8; x < w - 2; x += 16) c.box(x, y, std::min(x + 8, w - 2), std::min(y + 8, h - 2), scaled(base, 1.06));
  // A notch: the lower right corner left clear, its rim following the step, so that a button
  // the screen sets there stands off the panel rather than astride its edge.
  if (notch_x >= 2 && notch_y >= 2 && notch_x < w && notch_y < h) {
    c.erase(notch_x, notch_y, w, h);
    c.box(notch_x, notch_y - 2, w, notch_y, dark);
    c.box(notch_x - 2, notch_y - 2, notch_x, h, dark);
  }
  return c;
}

// One half of a two-picture background (n the left, n + 1 the right): both halves take one
// colour, and the right half's grain goes on from the left half's edge, so the pair joins without
// a seam. The grain also wraps over the pair's width, since the title's strip repeats the pair
// side by side. Only the pair's outer edges get the light and dark rims.
canvas backdrop_art(int w, int h, colour base, colour key, int half) {
  canvas c(w, h, key);
  const int span = 2 * w;
  // Patches about a tenth of the height, a whole number of them across the pair.
  const int cells = std::max(2, static_cast<int>(std::lround(span / std::max(4.0, h / 10.0))));
  const double scale = static_cast<double>(span) / cells;
  auto wrapped_patch = [&](int gx, int y) {
    const double fx = gx / scale, fy = y / scale;
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const double tx = fx - x0, ty = fy - y0;
    const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const int xa = x0 % cells, xb = (x0 + 1) % cells;
    const double a = noise01(xa, y0, 140), b = noise01(xb, y0, 140);
    const double cc = noise01(xa, y0 + 1, 140), d = noise01(xb, y0 + 1, 140);
    return (a + (b - a) * sx) * (1 - sy) + (cc + (d - cc) * sx) * sy;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int gx = x + half * w;
      colour p = scaled(base, 0.9 + 0.2 * wrapped_patch(gx, y));
      // The same faint check as the windows, counted across the pair.
      if (gx % 16 >= 8 && y % 16 >= 8) p = scaled(p, 1.06);
      c.set(x, y, p);
    }
  const colour light = scaled(base, 1.5), dark = scaled(base, 0.5);
  c.box(0, 0, w, 2, light);
  c.box(0, h - 2, w, h, dark);
  if (half == 0)
    c.box(0, 0, 2, h, light);
  else
    c.box(w - 2, 0, w, h, dark);
  return c;
}

// Graphic 135: a soft glow in each light pool's source rectangle (pool 1 has none), on the black
// key. The glow stays well above black to its rim, since the pools are blended, not added.
canvas light_pool_art(colour base) {
  struct pool {
    int left, top, right, bottom;
  };
  constexpr pool pools[] = {{1, 1, 80, 80},       {1, 81, 160, 240},    {161, 1, 400, 240},
                            {1, 241, 320, 560},   {113, 1, 160, 33},    {126, 34, 160, 57},
                            {321, 321, 368, 368}, {321, 241, 350, 270}, {144, 58, 160, 69}};
  canvas c(400, 560, black);
  for (const pool& p : pools) {
    const double cx = (p.left + p.right) / 2.0, cy = (p.top + p.bottom) / 2.0;
    const double rx = (p.right - p.left) / 2.0, ry = (p.bottom - p.top) / 2.0;
    for (int y = p.top; y < p.bottom; ++y)
      for (int x = p.left; x < p.right; ++x) {
        const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d <= 1.0) c.set(x, y, scaled(base, 1.0 - 0.5 * d));
      }
  }
  return c;
}

// Graphic 290: the font sheet, drawn from the same glyph designs the game's metric tables are
// computed from, in white on the black key.
canvas font_art() {
  canvas c(font_sheet_width, font_sheet_height, black);
  const std::vector<uint8_t> mask = draw_font_sheet();
  for (int y = 0; y < font_sheet_height; ++y)
    for (int x = 0; x < font_sheet_width; ++x)
      if (mask[static_cast<size_t>(y) * font_sheet_width + x]) c.set(x, y, white);
  return c;
}

// Graphic 136: the mouse cursors, ten 36 x 36 cells side by side (cell n at 37n + 1, 1), each
// with its hot spot at the top-left corner: 0 talk or use, 1 and 6 melee in and out of reach,
// 2 the pointer, 3 cannot go there, 4 the acting character, 7 and 8 missile in and out of
// range, 9 aiming at a spot.
canvas cursor_art() {
  canvas c(371, 38);
  const colour outline{20, 20, 20};
  auto pointer = [&](int left, colour fill) {
    // An arrow from the hot spot down and to the right, outlined.
    for (int y = 0; y < 24; ++y) {
      const int w = y < 17 ? y * 2 / 3 + 1 : (24 - y);
      c.box(left + 1, 1 + y, left + 1 + w + 2, 2 + y, outline);
      if (w > 1 && y > 1 && y < 22) c.box(left + 2, 1 + y, left + 1 + w, 2 + y, scaled(fill, 1.0 - 0.02 * y));
    }
  };
  for (int n = 0; n < 10; ++n) {
    const int left = 37 * n + 1;
    switch (n) {
      case 0: c.ellipse(left + 12, 13, 9, 8, {80, 190, 90}); break;
      case 1: c.diamond(left + 2, 2, left + 24, 24, {210, 60, 40}); break;
      case 2: pointer(left, {235, 230, 210}); break;
      case 3: c.ring(left + 13, 13, 10, 3, {200, 40, 30}); break;
      case 4: c.ring(left + 13, 13, 10, 3, {230, 200, 60}); break;
      case 6: c.diamond(left + 2, 2, left + 24, 24, {110, 40, 30}); break;
      case 7: c.arrow(left + 1, 1, 26, 26, -45, {220, 200, 120}); break;
      case 8: c.arrow(left + 1, 1, 26, 26, -45, {110, 100, 70}); break;
      case 9: c.ring(left + 13, 13, 10, 2, {80, 130, 230}); break;
      default: break;
    }
  }
  return c;
}

// A colour of the effect palette: the base turned round the colour wheel by step of 30.
colour hue_step(colour base, int step) {
  const int k = step % 6;
  const colour shifts[6] = {base,
                            {base.g, base.b, base.r},
                            {base.b, base.r, base.g},
                            {base.r, base.b, base.g},
                            {base.g, base.r, base.b},
                            {base.b, base.g, base.r}};
  return drawable(shifts[k]);
}

// Graphic 134: thirty rows of small sparkles in 12 x 12 cells on a 13-pixel grid, each row with
// its frame count, each frame a little bigger or smaller so that the sparkle twinkles.
canvas spark_art(colour base) {
  canvas c(256, 400);
  for (int row = 0; row < 30; ++row) {
    const int frames = small_effect_frame_count(static_cast<int16_t>(row));
    const colour tone = hue_step(base, row);
    for (int f = 0; f < frames; ++f) {
      const int left = 1 + f * 13, top = 1 + row * 13;
      c.clip(left, top, left + 12, top + 12);
      const double r = 2.5 + 3.0 * (0.5 + 0.5 * std::sin(6.2832 * f / frames));
      c.ellipse(left + 6, top + 6, r, r, tone);
      c.ellipse(left + 6, top + 6, r * 0.45, r * 0.45, scaled(tone, 1.6));
      c.unclip();
    }
  }
  return c;
}

// The font sheet's coverage mask, drawn once: every label is cut from it.
const std::vector<uint8_t>& font_mask() {
  static const std::vector<uint8_t> mask = draw_font_sheet();
  return mask;
}

// Width in pixels of a text in one of the game's fonts.
int label_width(int font, const char* label) {
  const font_metric_table& f = font_metrics[font];
  int width = 0;
  for (const char* t = label; *t; ++t) {
    const glyph_metric& m = f.glyphs[char_glyphs[static_cast<unsigned char>(*t)]];
    width += m.right - m.left + f.spacing;
  }
  return width > 0 ? width - f.spacing : 0;
}

int label_height(int font) { return font_metrics[font].bottom - font_metrics[font].top; }

// A text centred on x with its glyphs' top at y, in ink with a dark outline so that it reads
// on any face. Tight labels set their glyphs without the font's spacing, for a word that would
// not fit its face otherwise.
void draw_label(canvas& c, int font, double centre_x, int y, const char* label, colour ink, bool outline = true,
                bool tight = false) {
  const std::vector<uint8_t>& mask = font_mask();
  const font_metric_table& f = font_metrics[font];
  const int block = font * font_block_height;
  const int spacing = tight ? 0 : f.spacing;
  const int width = label_width(font, label) - (tight ? (static_cast<int>(std::strlen(label)) - 1) * f.spacing : 0);
  auto pass = [&](int ox, int oy, colour tone) {
    int x = static_cast<int>(centre_x - width / 2.0);
    for (const char* t = label; *t; ++t) {
      const int g = char_glyphs[static_cast<unsigned char>(*t)];
      const glyph_metric& m = f.glyphs[g];
      const int src_top = block + glyph_row(g) * font_row_height + f.top;
      if (g != no_glyph)
        for (int dy = 0; dy < f.bottom - f.top; ++dy)
          for (int dx = 0; dx < m.right - m.left; ++dx)
            if (mask[static_cast<size_t>(src_top + dy) * font_sheet_width + m.left + dx])
              c.set(x + dx + ox, y + dy + oy, tone);
      x += m.right - m.left + spacing;
    }
  };
  if (outline)
    for (int oy = -1; oy <= 1; ++oy)
      for (int ox = -1; ox <= 1; ++ox)
        if (ox || oy) pass(ox, oy, {24, 18, 12});
  pass(0, 0, ink);
}

// A raised face shaded from top to bottom, so that it reads as a button and no one colour
// covers it.
void raised_face(canvas& c, int left, int top, int width, int height, colour face) {
  const int right = left + width, bottom = top + height;
  for (int y = top; y < bottom; ++y)
    c.box(left, y, right, y + 1, scaled(face, 1.25 - 0.5 * (y - top) / std::max(1, height - 1)));
  c.box(left, top, right, top + 2, scaled(face, 1.8));
  c.box(left, top, left + 2, bottom, scaled(face, 1.6));
  c.box(left, bottom - 2, right, bottom, scaled(face, 0.4));
  c.box(right - 2, top, right, bottom, scaled(face, 0.45));
}

// A raised button face with its label centred in the 16-point font.
void labelled_face(canvas& c, int left, int top, int width, int height, const char* label) {
  raised_face(c, left, top, width, height, {92, 70, 46});
  draw_label(c, font_16, left + width / 2.0, top + (height - label_height(font_16)) / 2, label, {240, 226, 190}, false);
}

// Graphic 158: the title screen's six buttons, 300 x 38 faces at (8, 11), (8, 57), (8, 104),
// (8, 154), (8, 197) and (8, 247), each with its label in the 24-point font.
canvas title_button_art() {
  canvas c(316, 300);
  constexpr int tops[6] = {11, 57, 104, 154, 197, 247};
  constexpr const char* labels[6] = {"New Game", "Load Game", "Instructions", "Settings", "Medals", "Quit"};
  for (int i = 0; i < 6; ++i) labelled_face(c, 8, tops[i], 300, 38, labels[i]);
  return c;
}

// Graphic 203: the game menu's ten button faces, 288 x 23, row i from (1, 1 + 28i); rows 1, 4
// and 7 are the menu's blank spacers.
// The title's logo: the game's name in gold on a red banner with a gilt edge and swallow-tailed
// ends, the demo's story under it. Stored at half the size the title draws it.
canvas logo_art(int w, int h) {
  canvas c(w, h);
  const colour cloth{140, 34, 30}, gold{236, 196, 90};
  const double notch = h * 0.28;
  c.polygon({{0, 0}, {w, 0}, {w - notch, h / 2.0}, {w, h}, {0, h}, {notch, h / 2.0}}, scaled(gold, 0.55));
  c.polygon({{3, 3}, {w - 3.0, 3}, {w - notch - 2, h / 2.0}, {w - 3.0, h - 3.0}, {3, h - 3.0}, {notch + 2, h / 2.0}},
            gold);
  c.polygon({{6, 6}, {w - 6.0, 6}, {w - notch - 5, h / 2.0}, {w - 6.0, h - 6.0}, {6, h - 6.0}, {notch + 5, h / 2.0}},
            cloth);
  // Folds of the cloth: soft vertical light and shade.
  for (int x = static_cast<int>(notch) + 6; x < w - notch - 6; ++x) {
    const double fold = 0.85 + 0.25 * std::sin(x * 0.09) + 0.06 * noise01(x, 0, 41);
    c.box(x, 9, x + 1, h - 9, scaled(cloth, fold));
  }
  draw_label(c, font_24, w / 2.0, h / 2 - label_height(font_24) + 2, "DRUVEL 2", gold);
  draw_label(c, font_12, w / 2.0, h / 2 + 8, "Rats in the Mill", {250, 236, 200});
  return c;
}

// The intro's plank: a weathered board with its grain, two nails and the valley's name burnt in.
canvas plank_art(int w, int h) {
  canvas c(w, h);
  const colour wood{150, 106, 62};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double grain = std::sin(y * 0.55 + std::sin(x * 0.03) * 2.5 + noise01(x / 16, y / 3, 51) * 1.5);
      c.set(x, y, scaled(wood, 0.82 + 0.12 * grain + 0.08 * noise01(x / 3, y, 52)));
    }
  c.box(0, 0, w, 2, scaled(wood, 1.3));
  c.box(0, h - 3, w, h, scaled(wood, 0.45));
  c.box(0, 0, 2, h, scaled(wood, 1.1));
  c.box(w - 2, 0, w, h, scaled(wood, 0.5));
  c.box(0, h / 2 - 1, w, h / 2, scaled(wood, 0.55));  // the joint of two boards
  for (const double nx : {12.0, w - 12.0}) {
    c.ellipse(nx, h / 2.0, 4, 4, {40, 36, 34});
    c.ellipse(nx - 1, h / 2.0 - 1, 2, 2, {170, 170, 176});
  }
  draw_label(c, font_16, w / 2.0, h / 2 - label_height(font_16) / 2, "The Brook Valley", {70, 40, 18}, false);
  return c;
}

// The instruction topics' pictures. Moving around: a figure on the ground, the pointer clicking
// a spot, and the dotted way it walks there. Combat: two blades crossed over a shield.
canvas instruction_art(int w, int h, const std::string& topic) {
  canvas c = panel_art(w, h, {70, 84, 60}, white);
  if (topic == "moving") {
    for (int k = -2; k <= 2; ++k) {
      const double cx = w / 2.0 + k * 44, cy = h * 0.62 + (k % 2 ? 8 : 0);
      c.diamond(cx - 22, cy - 14, cx + 22, cy + 14, scaled({90, 140, 70}, 0.9 + 0.05 * (k + 2)));
    }
    draw_cell(c, "figure", {170, 60, 50}, 20, 8, 40, 62, 0, 1, -1);
    for (int k = 0; k < 7; ++k) c.ellipse(66 + k * 14, h * 0.7 - k * 2.0, 2, 2, {250, 240, 200});
    const double mx = w - 60.0, my = h * 0.58;
    c.ring(mx, my, 10, 2, {250, 220, 90});
    c.ring(mx, my, 5, 2, {250, 220, 90});
    // The pointer: an arrow touching the mark.
    c.polygon({{mx, my},
               {mx + 4, my + 18},
               {mx + 8, my + 13},
               {mx + 15, my + 22},
               {mx + 18, my + 19},
               {mx + 11, my + 10},
               {mx + 17, my + 7}},
              {250, 250, 250});
    draw_label(c, font_12, w / 2.0, 6, "Click the ground to walk", {250, 240, 210});
  } else {
    // Below the caption, so no blade strikes through its words.
    c.ellipse(w / 2.0, h / 2.0 + 10, 20, 25, {60, 40, 30});
    lump(c, w / 2.0, h / 2.0 + 10, 18, 23, {70, 90, 150}, 167, 0.1);
    c.line(w / 2.0 - 34, h - 8.0, w / 2.0 + 34, 27, 4, {210, 214, 224});
    c.line(w / 2.0 + 34, h - 8.0, w / 2.0 - 34, 27, 4, {210, 214, 224});
    c.line(w / 2.0 - 29, h - 20.0, w / 2.0 - 17, h - 13.0, 4, {200, 160, 60});
    c.line(w / 2.0 + 29, h - 20.0, w / 2.0 + 17, h - 13.0, 4, {200, 160, 60});
    draw_label(c, font_12, w / 2.0, 6, "Fight in turns", {250, 240, 210});
  }
  return c;
}

canvas menu_button_art() {
  canvas c(290, 283);
  constexpr const char* labels[10] = {"Resume Game",       "", "Save Game",     "Load Game", "", "Game Settings",
                                      "Keyboard Settings", "", "Quit to Title", "Quit Game"};
  for (int i = 0; i < 10; ++i)
    if (labels[i][0]) labelled_face(c, 1, 1 + 28 * i, 288, 23, labels[i]);
  return c;
}

// Graphic 301: forty large glows in 40 x 40 cells on a 41-pixel grid (ten to a row), and the
// selection plate under a creature at (1, 165)-(48, 199), drawn light so that tints colour it.
// A glow is a twinkle of light: four rays that taper from a bright core to fine points, and the
// key colour all round. Spinning, growing and fading as the bursts
// over the title's buttons draw them, they read as sparkles, never as splinters of the frames
// they fly over; and the same cells burst in dozens over buttons (the Combat/Peace button,
// Record), which must still show through them.
canvas glow_art(colour base) {
  canvas c(512, 512);
  for (int kind = 0; kind < 40; ++kind) {
    const int left = 1 + (kind % 10) * 41, top = 1 + (kind / 10) * 41;
    c.clip(left, top, left + 40, top + 40);
    const colour tone = hue_step(base, kind);
    const colour light = ink_on(tone);
    const double cx = left + 20, cy = top + 20;
    // A ray from the core to a point at (dx, dy), `half` wide at the core.
    auto ray = [&](double dx, double dy, double half, colour ink) {
      const double len = std::hypot(dx, dy), nx = -dy / len * half, ny = dx / len * half;
      c.polygon({{cx + nx, cy + ny}, {cx + dx, cy + dy}, {cx - nx, cy - ny}}, ink);
    };
    // Each long ray: a fine line to its point out of a broad base at the core.
    for (const auto& [dx, dy] :
         {std::pair{10.0, 0.0}, std::pair{-10.0, 0.0}, std::pair{0.0, 10.0}, std::pair{0.0, -10.0}})
      c.line(cx, cy, cx + dx, cy + dy, 1.0, tone), ray(dx * 0.5, dy * 0.5, 3.0, tone);
    c.ellipse(cx, cy, 2.0, 2.0, light);
    c.ellipse(cx, cy, 1.0, 1.0, {254, 254, 246});
    c.unclip();
  }
  c.clip(1, 165, 48, 199);
  for (int y = 165; y < 199; ++y)
    for (int x = 1; x < 48; ++x) {
      const double dx = (x + 0.5 - 24.5) / 23.0, dy = (y + 0.5 - 182) / 16.5;
      const double d = std::sqrt(dx * dx + dy * dy);
      if (d <= 1.0 && d >= 0.72) c.set(x, y, {215, 215, 215});
    }
  c.unclip();
  return c;
}

// Graphic 300: ground rings in 100 x 100 cells on a 101-pixel grid, five to a row (rows 0-2; a
// ring's far half in the cell's upper half, its near half in the lower), and the destination
// ring's four pulse pictures in row 3 (from top 304).
canvas ring_art(colour base) {
  canvas c(512, 512);
  auto flat_ring = [&](int left, int top, double r, double thickness, colour tone) {
    c.clip(left, top, left + 100, top + 100);
    for (int y = top; y < top + 100; ++y)
      for (int x = left; x < left + 100; ++x) {
        const double dx = (x + 0.5 - (left + 50)) / r, dy = (y + 0.5 - (top + 50)) / (r * 0.5);
        const double d = std::sqrt(dx * dx + dy * dy);
        if (d <= 1.0 && d >= 1.0 - thickness / r) c.set(x, y, tone);
      }
    c.unclip();
  };
  for (int k = 0; k < 15; ++k) flat_ring(1 + (k % 5) * 101, 1 + (k / 5) * 101, 46, 6, hue_step(base, k));
  for (int f = 0; f < 4; ++f) flat_ring(1 + f * 101, 304, 30 + f * 5, 5, scaled(base, 1.0 + 0.1 * f));
  return c;
}

// Thirty medal faces, 64 x 64 cells five to a row 65 px apart from (1, 1): discs and rings in
// shades of the colour, so that every medal looks a little different.
canvas medal_art(colour base, colour key) {
  canvas c(326, 391, key);
  for (int n = 0; n < 30; ++n)
    draw_cell(c,
              n % 3 == 1   ? "ring"
              : n % 3 == 2 ? "diamond"
                           : "disc",
              scaled(base, 0.7 + 0.02 * n), 65 * (n % 5) + 1, 65 * (n / 5) + 1, 64, 64, 0, 1, -1);
  return c;
}

// The travel map's icon sheet: location icons in 72 x 73 cells at ((k mod 4) * 73, (k div 4) *
// 74) and the name plate at (338, 588)-(620, 626).
canvas map_icon_art(colour base) {
  canvas c(640, 640);
  for (int k = 0; k < 12; ++k) {
    const int left = (k % 4) * 73, top = (k / 4) * 74;
    const colour tone = hue_step(base, k);
    c.ellipse(left + 36, top + 36, 30, 30, scaled(tone, 0.5));
    c.ellipse(left + 36, top + 36, 25, 25, tone);
    c.box(left + 30, top + 14, left + 42, top + 58, scaled(tone, 1.5));
  }
  c.box(338, 588, 620, 626, {60, 46, 30});
  c.box(340, 590, 618, 624, {120, 96, 64});
  return c;
}

// A panel that also holds the loading screen's progress bar: its frame at (1, 588) and its fill
// at (1, 624), each 336 x 35.
canvas icon_panel_art(int w, int h, colour base) {
  canvas c = panel_art(w, h, base, {255, 255, 255});
  c.box(1, 588, 337, 623, {30, 26, 22});
  c.box(3, 590, 335, 621, {70, 62, 54});
  c.box(1, 624, 337, 659, {200, 150, 50});
  c.box(1, 630, 337, 653, {240, 200, 90});
  return c;
}

// ---- interface pictures ------------------------------------------------------------------------

// Symbols 0-15 are the plain pictograms every icon cell and status icon may wear; from 16 on
// come the pictures drawn for the demo's own abilities and the class emblems.
constexpr int plain_symbols = 16;
constexpr int symbol_count = 27;

// One small pictogram in the square of radius r around (cx, cy): the symbols of the ability
// and status icons and the class emblems. A dark outline goes round every stroke.
void draw_symbol(canvas& c, int symbol, double cx, double cy, double r, colour ink) {
  const colour dark{24, 20, 16};
  // Stroke widths are for an icon cell's symbol (r 15); a larger symbol's strokes grow with it.
  const double thick = std::max(1.0, r / 15.0);
  auto stroke = [&](double x1, double y1, double x2, double y2, double width) {
    c.line(cx + x1 * r, cy + y1 * r, cx + x2 * r, cy + y2 * r, width * thick + 2, dark);
    c.line(cx + x1 * r, cy + y1 * r, cx + x2 * r, cy + y2 * r, width * thick, ink);
  };
  auto dot = [&](double x, double y, double radius) {
    c.ellipse(cx + x * r, cy + y * r, radius * r + 1, radius * r + 1, dark);
    c.ellipse(cx + x * r, cy + y * r, radius * r, radius * r, ink);
  };
  // A curve of short strokes through the points (x, y) of `at` for t from 0 to 1: its whole
  // outline first, then its ink, so the joints do not show.
  auto curve = [&](const std::function<std::pair<double, double>(double)>& at, double width) {
    constexpr int steps = 32;
    for (int pass = 0; pass < 2; ++pass)
      for (int k = 0; k < steps; ++k) {
        const auto [x1, y1] = at(static_cast<double>(k) / steps);
        const auto [x2, y2] = at(static_cast<double>(k + 1) / steps);
        c.line(cx + x1 * r, cy + y1 * r, cx + x2 * r, cy + y2 * r, pass == 0 ? width * thick + 2 : width * thick,
               pass == 0 ? dark : ink);
      }
  };
  // An arc round (x, y) of the given radius from angle a0 to a1 (degrees, 0 to the right, then
  // clockwise).
  auto arc = [&](double x, double y, double radius, double a0, double a1, double width) {
    constexpr double to_rad = 3.14159265358979 / 180.0;
    curve(
        [&](double t) {
          const double a = (a0 + (a1 - a0) * t) * to_rad;
          return std::pair<double, double>{x + std::cos(a) * radius, y + std::sin(a) * radius};
        },
        width);
  };
  auto triangle = [&](double x1, double y1, double x2, double y2, double x3, double y3) {
    c.polygon({{cx + x1 * r, cy + y1 * r}, {cx + x2 * r, cy + y2 * r}, {cx + x3 * r, cy + y3 * r}}, ink);
  };
  switch (((symbol % symbol_count) + symbol_count) % symbol_count) {
    case 0:  // a sword
      stroke(-0.7, 0.7, 0.7, -0.7, 3);
      stroke(-0.6, 0.2, -0.2, 0.6, 3);
      break;
    case 1: {  // a flame: a tongue of fire, rounded below, flickering to a point, with its core
      auto tongue = [&](double s, double dy, colour tone) {
        c.ellipse(cx, cy + (0.35 + dy) * r, 0.5 * s * r, 0.45 * s * r, tone);
        c.polygon({{cx + 0.05 * r, cy + (-0.95 * s + dy) * r},
                   {cx + 0.5 * s * r, cy + (0.3 + dy) * r},
                   {cx - 0.5 * s * r, cy + (0.3 + dy) * r},
                   {cx - 0.3 * s * r, cy + (-0.35 * s + dy) * r},
                   {cx - 0.1 * s * r, cy + (-0.1 * s + dy) * r}},
                  tone);
      };
      tongue(1.15, 0, dark);
      tongue(1.0, 0.02, ink);
      tongue(0.5, 0.2, scaled(ink, 0.75));
      break;
    }
    case 2:  // a star
      for (int k = 0; k < 4; ++k) {
        const double a = k * 3.14159265358979 / 4;
        stroke(-std::cos(a) * 0.8, -std::sin(a) * 0.8, std::cos(a) * 0.8, std::sin(a) * 0.8, 2);
      }
      break;
    case 3:  // a drop
      dot(0, 0.25, 0.5);
      c.polygon({{cx, cy - 0.85 * r}, {cx + 0.45 * r, cy + 0.1 * r}, {cx - 0.45 * r, cy + 0.1 * r}}, ink);
      break;
    case 4:  // a shield
      c.polygon({{cx - 0.7 * r, cy - 0.7 * r},
                 {cx + 0.7 * r, cy - 0.7 * r},
                 {cx + 0.6 * r, cy + 0.2 * r},
                 {cx, cy + 0.85 * r},
                 {cx - 0.6 * r, cy + 0.2 * r}},
                dark);
      c.polygon({{cx - 0.55 * r, cy - 0.58 * r},
                 {cx + 0.55 * r, cy - 0.58 * r},
                 {cx + 0.47 * r, cy + 0.15 * r},
                 {cx, cy + 0.68 * r},
                 {cx - 0.47 * r, cy + 0.15 * r}},
                ink);
      break;
    case 5:  // an eye
      c.ellipse(cx, cy, 0.85 * r + 1, 0.45 * r + 1, dark);
      c.ellipse(cx, cy, 0.85 * r, 0.45 * r, ink);
      c.ellipse(cx, cy, 0.28 * r, 0.28 * r, dark);
      break;
    case 6:  // a lightning bolt
      stroke(0.3, -0.85, -0.25, 0.05, 3);
      stroke(-0.25, 0.05, 0.25, 0.0, 3);
      stroke(0.25, 0.0, -0.3, 0.85, 3);
      break;
    case 7:  // a leaf
      c.ellipse(cx, cy, 0.45 * r + 1, 0.8 * r + 1, dark);
      c.ellipse(cx, cy, 0.45 * r, 0.8 * r, ink);
      c.line(cx, cy - 0.7 * r, cx, cy + 0.9 * r, 1, dark);
      break;
    case 8:  // a skull
      dot(0, -0.15, 0.6);
      c.ellipse(cx - 0.22 * r, cy - 0.2 * r, 0.14 * r, 0.16 * r, dark);
      c.ellipse(cx + 0.22 * r, cy - 0.2 * r, 0.14 * r, 0.16 * r, dark);
      stroke(-0.25, 0.6, 0.25, 0.6, 3);
      break;
    case 9:  // a hand raised
      c.box(static_cast<int>(cx - 0.45 * r), static_cast<int>(cy - 0.1 * r), static_cast<int>(cx + 0.45 * r),
            static_cast<int>(cy + 0.8 * r), dark);
      for (int k = 0; k < 4; ++k) stroke(-0.33 + k * 0.22, -0.05, -0.33 + k * 0.22, -0.75, 2);
      dot(0, 0.35, 0.38);
      break;
    case 10:  // a ring
      c.ring(cx, cy, 0.75 * r + 1, 0.3 * r + 2, dark);
      c.ring(cx, cy, 0.75 * r, 0.3 * r, ink);
      break;
    case 11:  // an arrow
      stroke(-0.7, 0.7, 0.6, -0.6, 2);
      stroke(0.6, -0.6, 0.15, -0.65, 2);
      stroke(0.6, -0.6, 0.65, -0.15, 2);
      break;
    case 12:  // a cross
      stroke(0, -0.8, 0, 0.8, 4);
      stroke(-0.6, -0.15, 0.6, -0.15, 4);
      break;
    case 13:  // a wave
      for (int k = 0; k < 8; ++k) {
        const double x0 = -0.8 + k * 0.2, x1 = x0 + 0.2;
        stroke(x0, std::sin(x0 * 6) * 0.3, x1, std::sin(x1 * 6) * 0.3, 3);
      }
      break;
    case 14:  // a hammer
      stroke(-0.5, 0.8, 0.3, -0.3, 3);
      c.polygon({{cx + 0.0 * r, cy - 0.75 * r},
                 {cx + 0.75 * r, cy - 0.05 * r},
                 {cx + 0.5 * r, cy + 0.2 * r},
                 {cx - 0.25 * r, cy - 0.5 * r}},
                ink);
      break;
    case 15:  // a moon
      dot(0, 0, 0.7);
      c.ellipse(cx + 0.3 * r, cy - 0.2 * r, 0.55 * r, 0.55 * r, dark);
      break;
    case 16:  // a bow: the bent stave and its string, an arrow laid across
      arc(0.55, 0, 0.95, 130, 230, 3);
      stroke(-0.06, -0.72, -0.06, 0.72, 1);
      stroke(-0.75, 0, 0.75, 0, 2);
      stroke(0.75, 0, 0.45, -0.25, 2);
      stroke(0.75, 0, 0.45, 0.25, 2);
      break;
    case 17:  // a staff with a knob
      stroke(-0.55, 0.85, 0.35, -0.45, 3);
      dot(0.42, -0.55, 0.25);
      break;
    case 18:  // a paw print
      dot(0, 0.3, 0.38);
      dot(-0.6, -0.15, 0.17);
      dot(-0.24, -0.55, 0.17);
      dot(0.24, -0.55, 0.17);
      dot(0.6, -0.15, 0.17);
      break;
    case 19:  // a shout: a mouth and three waves of sound
      dot(-0.6, 0, 0.22);
      arc(-0.6, 0, 0.55, -45, 45, 2);
      arc(-0.6, 0, 0.9, -40, 40, 2);
      arc(-0.6, 0, 1.25, -35, 35, 2);
      break;
    case 20:  // a whirlwind: a spiral
      curve(
          [](double t) {
            const double a = t * 4 * 3.14159265358979, radius = 0.08 + 0.8 * t;
            return std::pair<double, double>{std::cos(a) * radius, std::sin(a) * radius};
          },
          2);
      break;
    case 21:  // a spirit wisp: a glowing ball with a curling tail
      arc(-0.2, 0.35, 0.45, 90, 250, 2);
      stroke(-0.35, 0.78, -0.75, 0.55, 2);
      dot(0.3, -0.3, 0.36);
      c.ellipse(cx + 0.22 * r, cy - 0.38 * r, 0.12 * r, 0.12 * r, scaled(ink, 1.3));
      break;
    case 22:  // a venom arrow: an arrow and a drop falling from its head
      stroke(-0.8, 0.5, 0.45, -0.75, 2);
      stroke(0.45, -0.75, 0.05, -0.7, 2);
      stroke(0.45, -0.75, 0.4, -0.35, 2);
      dot(0.45, 0.45, 0.28);
      triangle(0.45, 0.0, 0.7, 0.4, 0.2, 0.4);
      break;
    case 23:  // a flask
      dot(0, 0.3, 0.5);
      c.box(static_cast<int>(cx - 0.2 * r) - 1, static_cast<int>(cy - 0.75 * r) - 1, static_cast<int>(cx + 0.2 * r) + 1,
            static_cast<int>(cy - 0.05 * r), dark);
      c.box(static_cast<int>(cx - 0.2 * r), static_cast<int>(cy - 0.75 * r), static_cast<int>(cx + 0.2 * r),
            static_cast<int>(cy - 0.05 * r), ink);
      c.box(static_cast<int>(cx - 0.28 * r), static_cast<int>(cy - 0.9 * r), static_cast<int>(cx + 0.28 * r),
            static_cast<int>(cy - 0.72 * r), dark);
      break;
    case 24:  // a sling stone in flight
      dot(0.25, -0.15, 0.42);
      stroke(-0.85, 0.55, -0.3, 0.25, 1);
      stroke(-0.75, 0.8, -0.2, 0.45, 1);
      c.ellipse(cx + 0.12 * r, cy - 0.28 * r, 0.12 * r, 0.1 * r, scaled(ink, 1.3));
      break;
    case 25:  // fangs
      stroke(-0.8, -0.5, 0.8, -0.5, 3);
      triangle(-0.6, -0.45, -0.1, -0.45, -0.35, 0.55);
      triangle(0.1, -0.45, 0.6, -0.45, 0.35, 0.55);
      break;
    default:  // a grenade: a round bomb, its fuse and a spark
      dot(-0.1, 0.2, 0.55);
      stroke(0.25, -0.2, 0.55, -0.6, 2);
      for (int k = 0; k < 4; ++k) {
        const double a = k * 3.14159265358979 / 4;
        stroke(0.62 - std::cos(a) * 0.25, -0.68 - std::sin(a) * 0.25, 0.62 + std::cos(a) * 0.25,
               -0.68 + std::sin(a) * 0.25, 1);
      }
      break;
  }
}

// The ten hues of the icon faces: a cell's column picks its hue, its row its symbol, so no two
// cells of a sheet look alike.
colour icon_hue(int k) {
  constexpr colour hues[10] = {{150, 60, 50},  {60, 120, 60},  {60, 80, 150}, {150, 120, 40}, {110, 60, 140},
                               {50, 120, 130}, {140, 80, 100}, {90, 100, 50}, {130, 90, 60},  {80, 80, 90}};
  return hues[((k % 10) + 10) % 10];
}

// A labelled face: the words of the label stacked on lines in the 12-point font, at the foot of
// the face under a symbol (or under the item the button bar draws there), or alone in the middle.
// A word that would reach the face's bevelled rim is set tight.
void word_face(canvas& c, int left, int top, int w, int h, const std::string& label, colour face, int symbol) {
  raised_face(c, left, top, w, h, face);
  if (symbol >= 0) draw_symbol(c, symbol, left + w / 2.0, top + h * 0.36, std::min(w, h) * 0.24, scaled(face, 2.2));
  std::vector<std::string> words;
  std::istringstream in(label);
  for (std::string word; in >> word;) words.push_back(word);
  const int line = label_height(font_12) + 1;
  int y = symbol == -1 ? top + (h - line * static_cast<int>(words.size())) / 2
                       : top + h - 3 - line * static_cast<int>(words.size());
  for (const std::string& word : words) {
    // The outline takes a pixel each side, the rim two more and two are left clear. A word that
    // would reach the rim so ("Cancel") is set tight and without its outline, its dark shadow
    // only under and right of it, so that it stands clear of the face's edges.
    if (label_width(font_12, word.c_str()) + 2 > w - 8) {
      draw_label(c, font_12, left + w / 2.0 + 1, y + 1, word.c_str(), {24, 18, 12}, false, true);
      draw_label(c, font_12, left + w / 2.0, y, word.c_str(), {250, 240, 210}, false, true);
    } else {
      draw_label(c, font_12, left + w / 2.0, y, word.c_str(), {250, 240, 210}, true);
    }
    y += line;
  }
}

struct cell_label {
  int cell;
  std::string text;
  int symbol;  // -1: the words alone, -2: the words alone at the foot (the bar draws an item above)
  colour face;
};

std::vector<cell_label> labels_in(const json& p, const std::string& where) {
  std::vector<cell_label> out;
  if (!p.contains("labels")) return out;
  const json& list = p.at("labels");
  if (!list.is_array()) throw source_error(where + ": \"labels\" must be a list");
  for (const json& l : list) {
    if (!l.is_array() || l.size() < 2 || l.size() > 4 || !l[0].is_number_integer() || !l[1].is_string())
      throw source_error(where + ": a label is [cell, \"text\", symbol, [r, g, b]]");
    cell_label label{l[0].get<int>(), l[1].get<std::string>(), -1, icon_hue(l[0].get<int>())};
    if (l.size() > 2) {
      if (!l[2].is_number_integer()) throw source_error(where + ": a label's symbol is a number");
      label.symbol = l[2].get<int>();
    }
    if (l.size() > 3) label.face = colour_in(json{{"colour", l[3]}}, where, label.face);
    out.push_back(label);
  }
  return out;
}

// A cell drawn for one ability: its own picture (a symbol of 16 and up, or a plain one) on a
// face of its own colour.
struct cell_picture {
  int cell;
  int symbol;
  colour face;
};

std::vector<cell_picture> pictures_in(const json& p, const std::string& where) {
  std::vector<cell_picture> out;
  if (!p.contains("pictures")) return out;
  const json& list = p.at("pictures");
  if (!list.is_array()) throw source_error(where + ": \"pictures\" must be a list");
  for (const json& l : list) {
    if (!l.is_array() || l.size() != 3 || !l[0].is_number_integer() || !l[1].is_number_integer())
      throw source_error(where + ": a picture is [cell, symbol, [r, g, b]]");
    const int symbol = l[1].get<int>();
    if (symbol < 0 || symbol >= symbol_count)
      throw source_error(where + ": a picture's symbol is 0 to " + std::to_string(symbol_count - 1));
    out.push_back(cell_picture{l[0].get<int>(), symbol, colour_in(json{{"colour", l[2]}}, where, {})});
  }
  return out;
}

// Graphic 132: the button icons, 46 x 46 cells ten to a row on a 47-pixel grid (cell k at
// ((k mod 10) x 47 + 1, (k / 10) x 47 + 1)), and the loading screen's progress bar below them.
// Labelled cells show their words (OK, Cancel, the bar's buttons); the cells of the demo's
// abilities their own pictures; every other cell a symbol (its row) on a face of its own hue (its
// column).
canvas icon_sheet_art(const std::vector<cell_label>& labels, const std::vector<cell_picture>& pictures) {
  canvas c(512, 664);
  for (int k = 0; k < 120; ++k) {
    const int left = (k % 10) * 47 + 1, top = (k / 10) * 47 + 1;
    const auto l = std::find_if(labels.begin(), labels.end(), [&](const cell_label& x) { return x.cell == k; });
    const auto p = std::find_if(pictures.begin(), pictures.end(), [&](const cell_picture& x) { return x.cell == k; });
    if (l != labels.end()) {
      word_face(c, left, top, 46, 46, l->text, l->face, l->symbol);
    } else if (p != pictures.end()) {
      raised_face(c, left, top, 46, 46, p->face);
      draw_symbol(c, p->symbol, left + 23, top + 23, 15, ink_on(p->face));
    } else {
      raised_face(c, left, top, 46, 46, icon_hue(k));
      draw_symbol(c, (k / 10 + (k % 10 >= 5 ? 12 : 0)) % plain_symbols, left + 23, top + 23, 15,
                  scaled(icon_hue(k), 2.4));
    }
  }
  c.box(1, 588, 337, 623, {30, 26, 22});
  c.box(3, 590, 335, 621, {70, 62, 54});
  for (int y = 624; y < 659; ++y) c.box(1, y, 337, y + 1, scaled({230, 180, 70}, 1.2 - 0.5 * (y - 624) / 35.0));
  return c;
}

// A head and shoulders in a w x h frame: the class's colour for the clothes; women wear their
// hair long.
void draw_bust(canvas& c, int left, int top, int w, int h, colour clothes, bool woman, int seed, bool ground = true) {
  const double cx = left + w / 2.0;
  if (ground)
    for (int y = top; y < top + h; ++y)
      c.box(left, y, left + w, y + 1, scaled({70, 84, 110}, 0.6 + 0.6 * (y - top) / h));
  const colour skin = seed % 2 ? colour{222, 180, 140} : colour{180, 130, 96};
  const colour hair = seed % 3 == 0 ? colour{60, 40, 26} : seed % 3 == 1 ? colour{170, 120, 60} : colour{40, 36, 34};
  if (woman) lump(c, cx, top + h * 0.5, w * 0.26, h * 0.34, hair, seed, 0.2);
  lump(c, cx, top + h * 1.02, w * 0.46, h * 0.34, clothes, seed, 0.2);
  lump(c, cx, top + h * 0.44, w * 0.2, h * 0.25, skin, seed, 0.08);
  lump(c, cx, top + h * 0.26, w * 0.21, h * 0.1, hair, seed, 0.2);
  c.ellipse(cx - w * 0.07, top + h * 0.43, 2, 2, {30, 30, 40});
  c.ellipse(cx + w * 0.07, top + h * 0.43, 2, 2, {30, 30, 40});
  c.line(cx - w * 0.06, top + h * 0.55, cx + w * 0.06, top + h * 0.55, 1.5, scaled(skin, 0.6));
}

// Graphic 137: the roster's portraits, 88 x 88 cells from (1, 90) 89 pixels apart, column role
// mod 5 and row role / 5 (the men above, the women below).
canvas portrait_art(const std::vector<colour>& classes) {
  canvas c(512, 512);
  for (int role = 0; role < 10; ++role)
    draw_bust(c, 1 + (role % 5) * 89, 90 + (role / 5) * 89, 88, 88, classes[static_cast<size_t>(role % 5)], role >= 5,
              role);
  return c;
}

// Graphic 131: the five class buttons of character creation, 89 x 89 cells side by side, each the
// class's emblem on a face of its colour; the sixth cell is the talk screen's ornament, a bronze
// knot. The buttons stand for a class whichever sex is chosen, so they show no one's face, and
// the screen writes each class's name under its button, so the button carries none.
canvas class_button_art(const std::vector<int>& emblems, const std::vector<colour>& classes) {
  canvas c(534, 89);
  // The knot stands on the window's own background (no face or frame of its own): the talk
  // screen draws a speaker's framed figure over the left one, which must show one frame only.
  c.diamond(445 + 4, 4, 445 + 85, 85, {60, 44, 26});
  c.diamond(445 + 8, 8, 445 + 81, 81, {176, 138, 72});
  c.diamond(445 + 16, 16, 445 + 73, 73, {60, 44, 26});
  for (int y = 19; y <= 70; ++y)  // the knot's open middle, where the window shows through
    for (int x = 445 + 19; x <= 445 + 70; ++x)
      if (std::abs(x + 0.5 - (445 + 44.5)) + std::abs(y + 0.5 - 44.5) <= 25.5) c.erase(x, y, x + 1, y + 1);
  c.ring(445 + 44.5, 44.5, 6, 3, {226, 196, 120});
  for (int k = 0; k < 5; ++k) {
    const colour face = scaled(classes[static_cast<size_t>(k)], 0.8);
    raised_face(c, 89 * k, 0, 89, 89, face);
    draw_symbol(c, emblems[static_cast<size_t>(k)], 89 * k + 44.5, 44.5, 30, ink_on(face));
  }
  return c;
}

// The fog at a tile's edge: dark pixels that thin out toward the tile's middle, dithered (the
// pictures have no alpha), within the 118 x 80 diamond at (left, top). `toward` is the distance
// from the unexplored side, 0 there and 1 at the far side.
void fog_piece(canvas& c, int left, int top, const std::function<double(double u, double v)>& toward) {
  shaded_diamond(c, left, top, left + 118, top + 80, [&](int x, int y) {
    // u, v: the tile's world axes, 0..1 from its upper-left and upper-right edges.
    const double dx = (x + 0.5 - (left + 59)) / 59.0, dy = (y + 0.5 - (top + 40)) / 40.0;
    const double u = (dx + dy + 1) / 2, v = (dy - dx + 1) / 2;
    const double t = toward(u, v);
    const double density = std::clamp(1.0 - t * 2.2, 0.0, 1.0);
    if (noise01(x, y, 111) >= density * density) return white;
    return scaled({16, 16, 24}, 0.8 + 0.4 * noise01(x / 3, y / 3, 112));
  });
}

// Graphic 128: the window art. The window backgrounds, the roster box (a frame with its portrait
// window open), the roster's and map's title bars, the health and vitality bars, the button
// bar's panel and the fog edges of the map in the strip at top 910.
canvas window_art(int w, int h, colour base) {
  canvas c = panel_art(w, h, base, white);
  raised_face(c, 699, 1, 279, 25, {96, 78, 56});
  raised_face(c, 747, 498, 134, 25, {96, 78, 56});
  // The roster box: a stone frame, open where the portrait shows through.
  raised_face(c, 747, 524, 134, 101, {84, 72, 60});
  c.box(747 + 23, 524 + 5, 747 + 115, 524 + 97, {40, 32, 26});
  c.erase(747 + 25, 524 + 7, 747 + 113, 524 + 95);
  c.box(747 + 103, 524 + 3, 747 + 127, 524 + 98, {30, 26, 22});
  // Its two buttons over the frame's left edge, where the box takes their clicks: the Info
  // button (6, 12)-(39, 45), which opens the character screen (to train once a level is gained,
  // as the level-up tip says), and the pack (6, 62)-(40, 95), which opens the inventory.
  auto roster_button = [&c](int left, int top, int width, int height, colour face, const char* label) {
    c.box(747 + left - 1, 524 + top - 1, 747 + left + width + 1, 524 + top + height + 1, {30, 26, 22});
    raised_face(c, 747 + left, 524 + top, width, height, face);
    draw_label(c, font_12, 747 + left + width / 2.0, 524 + top + height - 13, label, {255, 250, 220});
  };
  const colour outline{24, 20, 16}, ink{250, 244, 226};
  roster_button(6, 12, 33, 33, {70, 96, 150}, "Info");
  const double info_x = 747 + 6 + 16.5;
  for (const auto& [grow, tone] : {std::pair{1.0, outline}, std::pair{0.0, ink}}) {
    c.ellipse(info_x, 524 + 12 + 6, 2.2 + grow, 2.2 + grow, tone);
    c.line(info_x, 524 + 12 + 11, info_x, 524 + 12 + 19, 3 + 2 * grow, tone);
  }
  roster_button(6, 62, 34, 33, {118, 86, 52}, "Pack");
  const double pack_x = 747 + 6 + 17;
  c.ellipse(pack_x, 524 + 62 + 12, 9, 7, outline);
  c.ellipse(pack_x, 524 + 62 + 12, 8, 6, {196, 160, 104});
  c.box(static_cast<int>(pack_x) - 3, 524 + 62 + 2, static_cast<int>(pack_x) + 4, 524 + 62 + 7, {196, 160, 104});
  c.line(pack_x - 4, 524 + 62 + 6, pack_x + 4, 524 + 62 + 6, 1, outline);
  // The health and vitality bars, 11 x 93 at (985, 1) and (997, 1), right of the map's header
  // and clear of the window backgrounds' parts: a red and a blue glass rod, lit down its left.
  for (const auto& [left, tone] : {std::pair{985, colour{200, 40, 36}}, std::pair{997, colour{48, 80, 210}}})
    for (int y = 1; y < 94; ++y)
      for (int x = left; x < left + 11; ++x) {
        const double across = (x - left + 0.5) / 11.0;
        const double light = 0.75 + 0.5 * std::exp(-std::pow((across - 0.3) / 0.22, 2)) - 0.3 * across;
        c.set(x, y, scaled(tone, light * (0.95 + 0.1 * noise01(x, y / 3, 128))));
      }
  // The button bar: a carved panel with a groove along it.
  raised_face(c, 1, 722, 914, 83, {78, 66, 54});
  c.box(8, 728, 908, 730, {50, 42, 34});
  c.box(8, 797, 908, 799, {50, 42, 34});
  // The fog edges, each 118 x 80 at left 1 + offset: the unexplored side of each piece.
  const int strip = 910;
  auto piece = [&](int offset, const std::function<double(double, double)>& toward) {
    c.erase(1 + offset, strip, 1 + offset + 118, strip + 80);
    fog_piece(c, 1 + offset, strip, toward);
  };
  piece(0, [](double u, double) { return u; });                                   // (x - 1, y): upper left
  piece(119, [](double, double v) { return v; });                                 // (x, y - 1): upper right
  piece(238, [](double, double v) { return 1 - v; });                             // (x, y + 1): lower left
  piece(357, [](double u, double) { return 1 - u; });                             // (x + 1, y): lower right
  piece(476, [](double u, double v) { return std::hypot(u, 1 - v) * 1.0; });      // (x - 1, y + 1): left corner
  piece(595, [](double u, double v) { return std::hypot(1 - u, v) * 1.0; });      // (x + 1, y - 1): right corner
  piece(714, [](double u, double v) { return std::hypot(u, v) * 1.0; });          // (x - 1, y - 1): top corner
  piece(833, [](double u, double v) { return std::hypot(1 - u, 1 - v) * 1.0; });  // bottom corner
  return c;
}

// The small marks of graphic 133 beside the framed-box art: the roster's selection overlay, lock
// and training marks, the combat button, the minimap's marks and dots, the label plate, the
// inventory's empty-slot silhouettes, the status icons and the dark corner tiles of walls.
void draw_interface_marks(canvas& c, const std::vector<cell_label>& status_labels) {
  // The selection overlay over a portrait (42, 1), 88 x 88: a gold frame, open in the middle.
  for (int k = 0; k < 8; ++k) {
    const colour gold = scaled({240, 200, 80}, 1.1 - 0.08 * k);
    c.box(42 + k, 1 + k, 130 - k, 2 + k, gold);
    c.box(42 + k, 88 - k, 130 - k, 89 - k, gold);
    c.box(42 + k, 1 + k, 43 + k, 89 - k, gold);
    c.box(129 - k, 1 + k, 130 - k, 89 - k, gold);
  }
  // The panels' lock box (131, 100), 15 x 14: a padlock.
  raised_face(c, 131, 100, 15, 14, {90, 80, 70});
  c.ring(138.5, 105, 3.5, 1.5, {230, 210, 140});
  c.box(134, 106, 143, 112, {230, 190, 70});
  // The label plate (52, 109), 37 x 20.
  raised_face(c, 52, 109, 37, 20, {150, 120, 70});
  c.box(56, 118, 85, 120, scaled({150, 120, 70}, 0.6));
  // The unspent training points mark (84, 183), 34 x 34, which the roster box lays over its pack
  // button: a small gold badge with a plus in the upper right corner, the rest clear, so that the
  // pack button under it still reads as the pack. Training is the Info button's, above it.
  c.erase(84, 183, 118, 217);
  c.ellipse(84 + 26, 183 + 8, 8, 8, {60, 40, 10});
  lump(c, 84 + 26, 183 + 8, 7, 7, {240, 190, 60}, 183, 0.1);
  draw_symbol(c, 12, 84 + 26, 183 + 9, 4.5, {255, 250, 220});
  // The Combat/Peace button, 64 x 64: crossed swords at (209, 66) to start a fight, red at (209,
  // 131) in combat, where it makes peace (the log and the hints name it "the Peace button").
  for (int k = 0; k < 2; ++k) {
    const int top = k == 0 ? 66 : 131;
    const colour face = k == 0 ? colour{90, 96, 110} : colour{170, 50, 40};
    raised_face(c, 209, top, 64, 64, face);
    c.ellipse(241, top + 32, 26, 26, scaled(face, 0.7));
    draw_symbol(c, 0, 241, top + 30, 18, {225, 228, 235});
    c.line(226, top + 15, 256, top + 45, 3, {225, 228, 235});
    draw_label(c, font_12, 241, top + 49, k == 0 ? "Combat" : "Peace", {250, 240, 210});
  }
  // The minimap's 12 x 12 marks at (124, 215) (the party's) and (137, 215) (a place to go).
  c.diamond(124, 215, 136, 227, {20, 60, 20});
  c.diamond(125, 216, 135, 226, {90, 230, 90});
  c.diamond(127, 218, 133, 224, {40, 150, 40});
  c.diamond(129, 220, 131, 222, {200, 255, 200});
  // The quest mark: a gold ring round a dark centre, lit from the upper left.
  c.ellipse(143, 221, 6, 6, {60, 30, 0});
  c.ellipse(143, 221, 4.5, 4.5, {250, 200, 40});
  c.ellipse(143, 221, 3, 3, {200, 140, 20});
  c.ellipse(143, 221, 1.5, 1.5, {120, 60, 0});
  c.ellipse(141, 219, 1.2, 1.2, {254, 244, 170});
  // The minimap's creature dots, 3 x 3: the party (31, 200), foes (35, 200), friends (39, 200).
  constexpr std::pair<int, colour> dots[] = {{31, {80, 240, 90}}, {35, {240, 60, 50}}, {39, {80, 140, 250}}};
  for (const auto& [left, tone] : dots) {
    c.box(left, 200, left + 3, 203, tone);
    c.box(left + 1, 201, left + 2, 202, scaled(tone, 1.5));
  }
  // The inventory's empty-slot silhouettes, 36 x 36 at (1 + 37s, 384) for equipment slots 0-11,
  // the scarab slot at (445, 384) and the Quick Use slot at (482, 384): what goes there, in grey.
  constexpr const char* slot_items[14] = {"broadsword", "helm", "jerkin", "shield", "gloves", "boots",  "bracers",
                                          "amulet",     "ring", "charm",  "belt",   "bow",    "scarab", "draught"};
  for (int s = 0; s < 14; ++s) {
    const int left = s < 12 ? 1 + 37 * s : s == 12 ? 445 : 482;
    c.clip(left, 384, left + 36, 420);
    for (int y = 384; y < 420; ++y)
      c.box(left, y, left + 36, y + 1, scaled({70, 66, 62}, 0.8 + 0.4 * (y - 384) / 36.0));
    canvas icon(36, 36);
    draw_item_picture(icon, slot_items[s], 0, 0, 36, 36);
    for (int y = 0; y < 36; ++y)
      for (int x = 0; x < 36; ++x) {
        const colour k = icon.at(x, y);
        if (same(k, white)) continue;
        const int grey = (k.r + k.g + k.b) / 3;
        c.set(left + x, 384 + y, {grey / 2 + 70, grey / 2 + 70, grey / 2 + 76});
      }
    c.unclip();
  }
  // The status icons, 32 x 32 at (1 + (s mod 10) x 33, 509 + (s / 10) x 33): a symbol on a face
  // of its own, and the status's short name.
  for (int s = 0; s < 30; ++s) {
    const int left = 1 + (s % 10) * 33, top = 509 + (s / 10) * 33;
    const auto l =
        std::find_if(status_labels.begin(), status_labels.end(), [&](const cell_label& x) { return x.cell == s; });
    const colour face = l != status_labels.end() ? l->face : icon_hue(s);
    raised_face(c, left, top, 32, 32, face);
    draw_symbol(c, (l != status_labels.end() && l->symbol >= 0 ? l->symbol : s) % plain_symbols, left + 16, top + 12, 9,
                scaled(face, 2.3));
    if (l != status_labels.end()) draw_label(c, font_12, left + 16, top + 20, l->text.c_str(), {250, 240, 210});
  }
  // Dark corner tiles 118 x 80 at top 428 for walls at the edge of the unknown: A (left 1) the
  // tile's left corner, C (120) its top, D (239) its right, B (358) its bottom.
  fog_piece(c, 1, 428, [](double u, double v) { return std::hypot(u, 1 - v) * 0.8; });
  fog_piece(c, 120, 428, [](double u, double v) { return std::hypot(u, v) * 0.8; });
  fog_piece(c, 239, 428, [](double u, double v) { return std::hypot(1 - u, v) * 0.8; });
  fog_piece(c, 358, 428, [](double u, double v) { return std::hypot(1 - u, 1 - v) * 0.8; });
}

int write_picture(const json& p, const std::string& data_folder, int index) {
  const std::string where = "pictures[" + std::to_string(index) + "]";
  check_keys(p,
             {"number", "art", "size", "shape", "colour", "name", "labels", "pictures", "emblems", "colours", "woman",
              "half", "doll", "notch", "words"},
             where);
  if (!p.contains("number")) throw source_error(where + ": \"number\" is missing");
  const int number = int_in(p, "number", 0, 32767, 0, where);
  if (!p.contains("art") || !p.at("art").is_string()) throw source_error(where + ": \"art\" is missing");
  const std::string art = p.at("art").get<std::string>();
  // The classes' colours, for the portraits and the class buttons.
  std::vector<colour> classes;
  if (p.contains("colours")) {
    if (!p.at("colours").is_array() || p.at("colours").size() != 5)
      throw source_error(where + ": \"colours\" must list the five classes' colours");
    for (const json& k : p.at("colours")) classes.push_back(colour_in(json{{"colour", k}}, where, {}));
  }
  auto need_classes = [&] {
    if (classes.empty()) throw source_error(where + ": \"colours\" is missing");
  };
  if (art == "border") {
    write_file(data_folder, number, border_art(labels_in(p, where)));
  } else if (art == "icons") {
    write_file(data_folder, number, icon_sheet_art(labels_in(p, where), pictures_in(p, where)));
  } else if (art == "window") {
    const auto [w, h] = pair_in(p, "size", 1024, 4096, where);
    write_file(data_folder, number, window_art(w, h, colour_in(p, where, {62, 54, 46})));
  } else if (art == "portraits") {
    need_classes();
    write_file(data_folder, number, portrait_art(classes));
  } else if (art == "class_buttons") {
    need_classes();
    std::vector<int> emblems;
    if (!p.contains("emblems") || !p.at("emblems").is_array() || p.at("emblems").size() != 5)
      throw source_error(where + ": \"emblems\" must list the five classes' symbols");
    for (const json& e : p.at("emblems")) {
      if (!e.is_number_integer() || e.get<int>() < 0 || e.get<int>() >= symbol_count)
        throw source_error(where + ": an emblem is a symbol 0 to " + std::to_string(symbol_count - 1));
      emblems.push_back(e.get<int>());
    }
    write_file(data_folder, number, class_button_art(emblems, classes));
  } else if (art == "panel") {
    const auto [w, h] = pair_in(p, "size", 4, 4096, where);
    int notch_x = -1, notch_y = -1;
    if (p.contains("notch")) std::tie(notch_x, notch_y) = pair_in(p, "notch", 2, 4096, where);
    canvas c = panel_art(w, h, colour_in(p, where, {70, 60, 50}), key_of(number), notch_x, notch_y);
    // Words painted on the panel, the labels of what a screen draws over it: [x, y, "text"]
    // with the glyphs' top left at (x, y), in the 12-point font, or the 16-point with a fourth
    // element 16.
    if (p.contains("words")) {
      const json& list = p.at("words");
      if (!list.is_array()) throw source_error(where + ": \"words\" must be a list");
      for (const json& word : list) {
        if (!word.is_array() || word.size() < 3 || word.size() > 4 || !word[0].is_number_integer() ||
            !word[1].is_number_integer() || !word[2].is_string() || (word.size() == 4 && !word[3].is_number_integer()))
          throw source_error(where + ": a word is [x, y, \"text\"] or [x, y, \"text\", size]");
        const int font = word.size() == 4 && word[3].get<int>() == 16 ? font_16 : font_12;
        const std::string text = word[2].get<std::string>();
        draw_label(c, font, word[0].get<int>() + label_width(font, text.c_str()) / 2.0, word[1].get<int>(),
                   text.c_str(), {214, 200, 170});
      }
    }
    write_file(data_folder, number, c);
  } else if (art == "backdrop") {
    const auto [w, h] = pair_in(p, "size", 4, 4096, where);
    write_file(
        data_folder, number,
        backdrop_art(w, h, colour_in(p, where, {70, 60, 50}), key_of(number), int_in(p, "half", 0, 1, 0, where)));
  } else if (art == "logo") {
    const auto [w, h] = pair_in(p, "size", 64, 4096, where);
    write_file(data_folder, number, logo_art(w, h));
  } else if (art == "plank") {
    const auto [w, h] = pair_in(p, "size", 32, 4096, where);
    write_file(data_folder, number, plank_art(w, h));
  } else if (art == "instruction_moving" || art == "instruction_combat") {
    const auto [w, h] = pair_in(p, "size", 64, 4096, where);
    write_file(data_folder, number, instruction_art(w, h, art == "instruction_moving" ? "moving" : "combat"));
  } else if (art == "light_pools") {
    write_file(data_folder, number, light_pool_art(colour_in(p, where, {250, 225, 160})));
  } else if (art == "font") {
    write_file(data_folder, number, font_art());
  } else if (art == "cursors") {
    write_file(data_folder, number, cursor_art());
  } else if (art == "title_buttons") {
    write_file(data_folder, number, title_button_art());
  } else if (art == "menu_buttons") {
    write_file(data_folder, number, menu_button_art());
  } else if (art == "sparks") {
    write_file(data_folder, number, spark_art(colour_in(p, where, {250, 220, 120})));
  } else if (art == "glows") {
    write_file(data_folder, number, glow_art(colour_in(p, where, {120, 200, 250})));
  } else if (art == "rings") {
    write_file(data_folder, number, ring_art(colour_in(p, where, {90, 220, 120})));
  } else if (art == "medals") {
    write_file(data_folder, number, medal_art(colour_in(p, where, {220, 180, 60}), key_of(number)));
  } else if (art == "map_icons") {
    write_file(data_folder, number, map_icon_art(colour_in(p, where, {90, 160, 90})));
  } else if (art == "icon_panel") {
    const auto [w, h] = pair_in(p, "size", 4, 4096, where);
    write_file(data_folder, number, icon_panel_art(w, h, colour_in(p, where, {54, 48, 60})));
  } else if (art == "bust") {
    const auto [w, h] = pair_in(p, "size", 16, 4096, where);
    canvas c(w, h, key_of(number));
    const colour clothes = colour_in(p, where, {150, 110, 70});
    const bool woman = int_in(p, "woman", 0, 1, 0, where) == 1;
    if (int_in(p, "doll", 0, 1, 0, where) == 1 && h > w) {
      // The character's own figure (the inventory's and character creation's picture): head,
      // shoulders and body on a clear ground, 26 pixels in from each side and 2 from the top, so
      // that the item places the inventory sets round the picture stand clear of it.
      const int side = 26, fw = w - 2 * side;
      draw_bust(c, side, 2, fw, fw, clothes, woman, number, false);
      const double cx = w / 2.0, chest = 2 + fw * 1.02;
      // The body narrows from the shoulders to the waist, a belt across it, then widens a little
      // to the legs at the picture's foot.
      for (int y = static_cast<int>(chest); y < h; ++y) {
        const double t = (y - chest) / (h - chest);
        const double half = t < 0.55 ? fw * 0.46 - 40 * t : fw * 0.46 - 22 + 16 * (t - 0.55);
        const bool belt = t >= 0.53 && t < 0.6;
        for (int x = static_cast<int>(cx - half); x < static_cast<int>(cx + half); ++x) {
          const double across = (x + 0.5 - cx) / half;
          const colour cloth = belt ? colour{60, 42, 30} : t >= 0.6 ? scaled(clothes, 0.55) : clothes;
          c.set(x, y, scaled(cloth, (0.95 - 0.25 * t) * (1 - 0.3 * across * across)));
        }
      }
    } else {
      // A portrait taller than wide keeps the bust square at its top over a plain ground.
      draw_bust(c, 0, 0, w, std::min(w, h), clothes, woman, number);
      if (h > w)
        for (int y = w; y < h; ++y) c.box(0, y, w, y + 1, scaled(clothes, 0.9 - 0.4 * (y - w) / (h - w)));
    }
    write_file(data_folder, number, c);
  } else if (art == "shape") {
    const auto [w, h] = pair_in(p, "size", 4, 4096, where);
    canvas c(w, h, key_of(number));
    draw_cell(c, shape_in(p, where), colour_in(p, where, {150, 110, 70}), 0, 0, w, h, 0, 1, -1);
    write_file(data_folder, number, c);
  } else {
    throw source_error(where +
                       ": \"art\" must be border, icons, window, portraits, class_buttons, panel, backdrop, shape, "
                       "medals, light_pools, font, cursors, title_buttons, menu_buttons, sparks, glows, rings, "
                       "map_icons, icon_panel, logo, plank, instruction_moving or instruction_combat");
  }
  return 1;
}

int write_all(const std::string& source_path, const std::string& data_folder) {
  std::string text;
  if (!kit::read_whole_file(source_path, text)) throw source_error(source_path + ": cannot be read");
  json source;
  try {
    source = json::parse(text, nullptr, true, true);
  } catch (const json::parse_error& e) {
    throw source_error(source_path + ": " + e.what());
  }
  check_keys(source, {"templates", "pictures"}, source_path);
  int written = 0;
  if (source.contains("templates")) {
    if (!source.at("templates").is_array()) throw source_error("\"templates\" must be a list");
    int i = 0;
    for (const json& t : source.at("templates")) written += write_template(t, data_folder, i++);
  }
  if (source.contains("pictures")) {
    if (!source.at("pictures").is_array()) throw source_error("\"pictures\" must be a list");
    int i = 0;
    for (const json& p : source.at("pictures")) written += write_picture(p, data_folder, i++);
  }
  return written;
}

// ---- the programs' icon ----------------------------------------------------------------------

// The Windows programs' icon: a gold isometric block, the ground the game is played on, on a red
// shield with a gilt rim, in the colours of the title's banner. Each size is drawn on its own at
// four times its size and averaged down, so that its edges are smooth and its rim is at least a
// whole pixel wide however small it is.
constexpr int icon_oversampling = 4;
constexpr int icon_sizes[] = {16, 20, 24, 32, 40, 48, 64, 256};

using outline = std::vector<std::pair<double, double>>;

// The shield's outline `inset` inside the outermost one, both as shares of the icon's size, in
// the pixels of a `size`-pixel square: straight sides down to the shoulders, then a curve on each
// side down to the point.
outline shield_outline(double size, double inset) {
  const double left = 0.12 + inset, right = 0.88 - inset, top = 0.05 + inset, shoulder = 0.52;
  const double point = 0.96 - inset * 1.6, bend = 0.82;
  outline right_side = {{right, top}, {right, shoulder}};
  constexpr int steps = 24;
  for (int i = 1; i < steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    right_side.push_back(
        {(1 - t * t) * right + t * t * 0.5, (1 - t) * (1 - t) * shoulder + 2 * (1 - t) * t * bend + t * t * point});
  }
  outline shape = right_side;
  shape.push_back({0.5, point});
  for (auto it = right_side.rbegin(); it != right_side.rend(); ++it)
    shape.push_back({left + right - it->first, it->second});
  for (auto& corner : shape) corner = {corner.first * size, corner.second * size};
  return shape;
}

// One size of the icon: 8-bit RGBA, rows from the top.
std::vector<uint8_t> icon_pixels(int size) {
  const int big = size * icon_oversampling;
  canvas c(big, big);
  const colour edge{64, 30, 18}, gold{236, 196, 90}, cloth{140, 34, 30};
  // A dark edge of a pixel sets the shield off from a light desktop; below 32 pixels the rim's
  // own shaded outer half does, and the field keeps the room.
  const double pixel = 1.0 / size, edge_width = size >= 32 ? pixel : 0, rim = std::max(pixel, 0.045);
  c.polygon(shield_outline(big, 0), edge);
  c.polygon(shield_outline(big, edge_width), scaled(gold, 0.7));
  c.polygon(shield_outline(big, edge_width + rim / 3), gold);
  c.polygon(shield_outline(big, edge_width + rim), cloth);
  // The cloth's folds: soft vertical light and shade, as on the banner.
  for (int y = 0; y < big; ++y)
    for (int x = 0; x < big; ++x)
      if (same(c.at(x, y), cloth)) c.set(x, y, scaled(cloth, 0.9 + 0.2 * std::sin(x * 6.2832 * 2.5 / big)));
  // The block, lit from the upper left: its top, its left side, its right side.
  const double cx = 0.5 * big, top = 0.36 * big, hw = 0.22 * big, hh = 0.11 * big, height = 0.2 * big;
  c.polygon({{cx, top - hh}, {cx + hw, top}, {cx, top + hh}, {cx - hw, top}}, scaled(gold, 1.12));
  c.polygon({{cx - hw, top}, {cx, top + hh}, {cx, top + hh + height}, {cx - hw, top + height}}, scaled(gold, 0.85));
  c.polygon({{cx, top + hh}, {cx + hw, top}, {cx + hw, top + height}, {cx, top + hh + height}}, scaled(gold, 0.58));

  std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4, 0);
  constexpr int samples = icon_oversampling * icon_oversampling;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      int r = 0, g = 0, b = 0, covered = 0;
      for (int sy = 0; sy < icon_oversampling; ++sy)
        for (int sx = 0; sx < icon_oversampling; ++sx) {
          const colour k = c.at(x * icon_oversampling + sx, y * icon_oversampling + sy);
          if (same(k, white)) continue;
          r += k.r, g += k.g, b += k.b, ++covered;
        }
      if (covered == 0) continue;
      uint8_t* p = rgba.data() + (static_cast<size_t>(y) * size + x) * 4;
      p[0] = static_cast<uint8_t>(r / covered);
      p[1] = static_cast<uint8_t>(g / covered);
      p[2] = static_cast<uint8_t>(b / covered);
      p[3] = static_cast<uint8_t>((255 * covered + samples / 2) / samples);
    }
  return rgba;
}

// A Windows icon file holding every size: each a 32-bit bitmap with its alpha, and the one-bit
// mask that older readers use (set where the picture is wholly transparent).
std::vector<uint8_t> icon_file() {
  std::vector<uint8_t> out;
  const auto put16 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 2; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  const auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  constexpr size_t count = std::size(icon_sizes), directory = 6, entry = 16, info = 40;
  out.resize(directory + count * entry);
  put16(2, 1);  // an icon, not a cursor
  put16(4, count);
  for (size_t i = 0; i < count; ++i) {
    const int size = icon_sizes[i];
    const std::vector<uint8_t> rgba = icon_pixels(size);
    const size_t mask_row = ((size + 31) / 32) * 4;
    const size_t image = info + static_cast<size_t>(size) * size * 4 + mask_row * size;
    const size_t at = out.size(), e = directory + i * entry;
    out[e] = out[e + 1] = static_cast<uint8_t>(size & 0xff);  // 0 stands for 256
    put16(e + 4, 1);                                          // planes
    put16(e + 6, 32);                                         // bits a pixel
    put32(e + 8, static_cast<uint32_t>(image));
    put32(e + 12, static_cast<uint32_t>(at));
    out.resize(at + image, 0);
    put32(at, info);
    put32(at + 4, static_cast<uint32_t>(size));
    put32(at + 8, static_cast<uint32_t>(2 * size));  // the picture and its mask
    put16(at + 12, 1);
    put16(at + 14, 32);
    put32(at + 20, static_cast<uint32_t>(image - info));
    // Rows from the bottom, blue, green, red, alpha; then the mask's rows, also from the bottom.
    uint8_t* pixels = out.data() + at + info;
    uint8_t* mask = pixels + static_cast<size_t>(size) * size * 4;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const uint8_t* from = rgba.data() + (static_cast<size_t>(y) * size + x) * 4;
        uint8_t* to = pixels + (static_cast<size_t>(size - 1 - y) * size + x) * 4;
        to[0] = from[2], to[1] = from[1], to[2] = from[0], to[3] = from[3];
        if (from[3] == 0) mask[(size - 1 - y) * mask_row + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
  }
  return out;
}

int usage() {
  std::fprintf(stderr, "usage: dv2_sheets write SOURCE.json DATA_FOLDER\n       dv2_sheets icon FILE.ico\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = kit::program_arguments(argc, argv);
  if (args.size() == 3 && args[1] == "icon") {
    const std::vector<uint8_t> bytes = icon_file();
    if (!kit::write_whole_file(args[2], bytes.data(), bytes.size())) {
      std::fprintf(stderr, "dv2_sheets: %s: cannot be written\n", args[2].c_str());
      return 1;
    }
    return 0;
  }
  if (args.size() != 4 || args[1] != "write") return usage();
  try {
    const int written = write_all(args[2], args[3]);
    std::printf("dv2_sheets: %d graphic files written\n", written);
    return 0;
  } catch (const source_error& e) {
    std::fprintf(stderr, "dv2_sheets: %s\n", e.what());
    return 1;
  }
}
