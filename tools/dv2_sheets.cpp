// dv2_sheets: draws the game's graphic files from a short description: sprite sheets of simple
// shapes on the cell grid the drawing code reads, and interface pictures (the framed-box art of
// graphic 133, plain panels). Every picture is our own, made here.
//
//   dv2_sheets write SOURCE.json DATA_FOLDER
//
// writes DATA_FOLDER/Graphics Core|A|B/G<n>.bmp (24-bit). Pure white is the transparent colour
// key, pure black for graphics 135 (the light pools) and 290 (the font): each picture's
// background is its key and no drawn pixel equals it. The source is one JSON document
// (comments allowed):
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
//                                    // "directions": eight rows, row r the flight direction
//                                    //   (r + 1) mod 8, as the missile drawer reads them
//     "invertible": 0,
//     "all_in_one_sheet": 0,         // 1: one file (sheet 0) with sheet s on row s
//     "shape": "figure",             // "figure", "disc", "box", "diamond", "ring", "bolt",
//                                    // "stain" (a flat blot on the ground)
//     "colour": [170, 120, 60]
//   } ],
//   "pictures": [
//     { "number": 133, "art": "border" },   // the framed-box pieces, grid cells, bars, arrows
//     { "number": 128, "art": "panel", "size": [1024, 1024], "colour": [60, 52, 44] },
//     { "number": 600, "art": "shape", "size": [64, 64], "shape": "disc", "colour": [..] },
//     { "number": 135, "art": "light_pools", "colour": [..] },  // glows where the pools are read
//     { "number": 158, "art": "title_buttons" },  // the title screen's six labelled buttons
//     { "number": 203, "art": "menu_buttons" },   // the game menu's ten button faces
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
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/attached_effects.h"
#include "render/fonts.h"
#include "ui/widgets.h"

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
    if (x >= clip_left_ && x < clip_right_ && y >= clip_top_ && y < clip_bottom_ && x >= 0 &&
        y >= 0 && x < width_ && y < height_)
      pixels_[static_cast<size_t>(y) * width_ + x] = c;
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

const std::set<std::string> shapes = {"figure", "disc", "box", "diamond", "ring", "bolt", "stain"};

std::string shape_in(const json& object, const std::string& where) {
  if (!object.contains("shape")) return "disc";
  const json& v = object.at("shape");
  if (!v.is_string() || !shapes.count(v.get<std::string>()))
    throw source_error(where + ": \"shape\" must be figure, disc, box, diamond, ring, bolt or stain");
  return v.get<std::string>();
}

// ---- drawing the cells ----------------------------------------------------------------------

// One frame of a shape inside the cell (left, top, w, h): `frame` of `frames`, facing marker
// for `facing` (-1 none) of 8 directions.
void draw_cell(canvas& c, const std::string& shape, colour base, int left, int top, int w, int h,
               int frame, int frames, int facing) {
  // The outermost ring of the cell stays transparent.
  c.clip(left + 1, top + 1, left + w - 1, top + h - 1);
  const double phase = frames > 1 ? static_cast<double>(frame) / frames : 0.0;
  const colour light = scaled(base, 1.0 + 0.25 * std::sin(phase * 6.2832));
  const colour dark = scaled(base, 0.45);
  const double cx = left + w / 2.0, cy = top + h / 2.0;
  const double s = std::min(w, h) / 2.0 - 2;

  if (shape == "figure") {
    const double bob = (frame % 2) * std::max(1.0, h / 40.0);
    c.ellipse(cx, top + h * 0.2 + bob, w * 0.14, h * 0.1, light);                         // head
    c.ellipse(cx, top + h * 0.52 + bob, w * 0.22, h * 0.24, base);                        // body
    const double swing = std::sin(phase * 6.2832) * w * 0.15;
    c.line(cx - w * 0.08, top + h * 0.72, cx - w * 0.08 - swing, top + h * 0.95, 3, dark);  // legs
    c.line(cx + w * 0.08, top + h * 0.72, cx + w * 0.08 + swing, top + h * 0.95, 3, dark);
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
  if (facing >= 0 && shape != "bolt") {
    // Facing 0 up the screen, then counter-clockwise, as the movement code counts them.
    const double a = facing * 3.14159265358979 / 4.0;
    c.ellipse(cx - std::sin(a) * s * 0.8, cy - std::cos(a) * s * 0.8, std::max(1.5, s * 0.12),
              std::max(1.5, s * 0.12), dark);
  }
  c.unclip();
}

struct sheet_plan {
  int columns = 0, rows = 0;
};

bool two_sided(int sheet) { return sheet >= 1 && sheet <= 4 ? true : sheet == 7 || sheet == 8; }

void write_file(const std::string& data_folder, int number, const canvas& c) {
  const char* folder = number < 1000 ? "Graphics Core" : number < 2500 ? "Graphics A" : "Graphics B";
  const std::filesystem::path dir = std::filesystem::path(data_folder) / folder;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::filesystem::path path = dir / ("G" + std::to_string(number) + ".bmp");
  const std::vector<uint8_t> bytes = c.bmp();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw source_error(path.string() + ": cannot be written");
}

int write_template(const json& t, const std::string& data_folder, int index) {
  const std::string where = "templates[" + std::to_string(index) + "]";
  check_keys(t, {"template", "cell", "frames", "layout", "invertible", "all_in_one_sheet", "shape", "colour", "name"},
             where);
  if (!t.contains("template")) throw source_error(where + ": \"template\" is missing");
  const int number = int_in(t, "template", 0, 399, 0, where);
  // Plain names, not a structured binding: the drawing lambda below captures them.
  const std::pair<int, int> cell = pair_in(t, "cell", 1, 1024, where);
  const int w = cell.first, h = cell.second;
  int frames[10] = {};
  if (!t.contains("frames") || !t.at("frames").is_array() || t.at("frames").size() > 10)
    throw source_error(where + ": \"frames\" must list up to ten frame counts");
  for (size_t s = 0; s < t.at("frames").size(); ++s) {
    const json& f = t.at("frames")[s];
    if (!f.is_number_integer() || f.get<int>() < 0 || f.get<int>() > 64)
      throw source_error(where + ": frame counts run 0 to 64");
    frames[s] = f.get<int>();
  }
  std::string layout = "strip";
  if (t.contains("layout")) {
    if (!t.at("layout").is_string()) throw source_error(where + ": \"layout\" must be a name");
    layout = t.at("layout").get<std::string>();
    if (layout != "strip" && layout != "facings" && layout != "grid8" && layout != "directions")
      throw source_error(where + ": \"layout\" must be strip, facings, grid8 or directions");
  }
  const bool invertible = int_in(t, "invertible", 0, 1, 0, where) == 1;
  const bool all_in_one = int_in(t, "all_in_one_sheet", 0, 1, 0, where) == 1;
  const std::string shape = shape_in(t, where);
  const colour base = colour_in(t, where, {150, 110, 70});

  auto plan_of = [&](int sheet) {
    const int f = frames[sheet];
    sheet_plan p;
    if (layout == "grid8") {
      p.columns = std::min(f, 8);
      p.rows = (f + 7) / 8;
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
  // The frame and facing drawn in a cell of a sheet.
  auto draw_sheet_cells = [&](canvas& c, int sheet, int row_offset) {
    const sheet_plan p = plan_of(sheet);
    const int f = frames[sheet];
    for (int row = 0; row < p.rows; ++row)
      for (int col = 0; col < p.columns; ++col) {
        int frame = col, facing = -1;
        if (layout == "grid8") {
          frame = row * 8 + col;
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
        draw_cell(c, shape, base, 1 + col * (w + 1), 1 + (row + row_offset) * (h + 1), w, h, frame, f, facing);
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
        draw_cell(c, shape, base, 1 + col * (w + 1), 1 + s * (h + 1), w, h, col, frames[s], -1);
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
canvas border_art() {
  canvas c(470, 512);
  const colour stone{128, 112, 92}, edge_light{196, 180, 150}, edge_dark{60, 50, 40};
  auto bevel = [&](int left, int top, int right, int bottom) {
    c.box(left, top, right, bottom, stone);
    c.box(left, top, right, top + 2, edge_light);
    c.box(left, top, left + 2, bottom, edge_light);
    c.box(left, bottom - 2, right, bottom, edge_dark);
    c.box(right - 2, top, right, bottom, edge_dark);
  };
  // Corners 28 x 28.
  for (auto [x, y] : {std::pair{339, 1}, {339, 100}, {437, 1}, {437, 100}}) {
    bevel(x, y, x + 28, y + 28);
    c.ellipse(x + 14, y + 14, 5, 5, edge_dark);
  }
  // Edge strips: left (339, 30)-(355, 98), right (449, 30)-(465, 98), top (368, 1)-(436, 17),
  // bottom (368, 112)-(436, 128).
  bevel(339, 30, 355, 98);
  bevel(449, 30, 465, 98);
  bevel(368, 1, 436, 17);
  bevel(368, 112, 436, 128);
  // Combat grid cells 58 x 40: plain and highlighted.
  c.diamond(1, 142, 59, 182, {90, 90, 100});
  c.diamond(60, 142, 118, 182, {230, 210, 90});
  // Health bars 29 x 4: the frame, the friend's fill 5 lower, the foe's 10 lower.
  c.box(1, 184, 30, 188, {30, 30, 30});
  c.box(1, 189, 30, 193, {40, 200, 60});
  c.box(1, 194, 30, 198, {30, 30, 30});
  c.box(1, 199, 30, 203, {210, 50, 40});
  // Off-screen arrows 42 x 32, direction d at (1 + (d mod 4) * 43, 231 + (d / 4) * 33); d 0
  // points up, then counter-clockwise.
  for (int d = 0; d < 8; ++d)
    c.arrow(1 + (d % 4) * 43, 231 + (d / 4) * 33, 42, 32, -45.0 * d, {220, 60, 40});
  // Scroll-bar faces where the widgets take them: arrows, track and thumb, active and inactive.
  for (const bool active : {true, false}) {
    const scroll_bar_art& face = active ? scroll_art_active : scroll_art_inactive;
    const colour arrow_colour = active ? colour{230, 220, 190} : colour{110, 104, 96};
    bevel(face.up_left, face.top, face.up_left + scroll_bar_width, face.top + scroll_arrow_height);
    c.arrow(face.up_left, face.top, scroll_bar_width, scroll_arrow_height, 0, arrow_colour);
    bevel(face.down_left, face.top, face.down_left + scroll_bar_width, face.top + scroll_arrow_height);
    c.arrow(face.down_left, face.top, scroll_bar_width, scroll_arrow_height, 180, arrow_colour);
    c.box(face.track_left, face.top, face.track_left + scroll_bar_width, face.top + scroll_art_track_height,
          active ? colour{44, 38, 32} : colour{70, 66, 62});
  }
  bevel(scroll_art_thumb_left, scroll_art_thumb_top, scroll_art_thumb_left + scroll_bar_width,
        scroll_art_thumb_top + scroll_thumb_height);
  // Travel-map entry arrows 42 x 42 at (188 + 43e, 201), each pointing into the location from
  // its side: entrance 0 from above, 1 from the left, 2 from below, 3 from the right.
  for (int e = 0; e < 4; ++e) c.arrow(188 + 43 * e, 201, 42, 42, std::array<double, 4>{180, 90, 0, -90}[e], {240, 200, 80});
  // Fog corner tiles 118 x 80 at top 428: A left 1, C 120, D 239, B 358.
  for (int left : {1, 120, 239, 358}) c.diamond(left, 428, left + 118, 508, {20, 20, 28});
  return c;
}

canvas panel_art(int w, int h, colour base, colour key) {
  canvas c(w, h, key);
  c.box(0, 0, w, h, base);
  const colour light = scaled(base, 1.5), dark = scaled(base, 0.5);
  c.box(0, 0, w, 2, light);
  c.box(0, 0, 2, h, light);
  c.box(0, h - 2, w, h, dark);
  c.box(w - 2, 0, w, h, dark);
  // A faint check so that scaling and tiling show.
  for (int y = 8; y < h - 2; y += 16)
    for (int x = 8; x < w - 2; x += 16) c.box(x, y, std::min(x + 8, w - 2), std::min(y + 8, h - 2), scaled(base, 1.1));
  return c;
}

// Graphic 135: a soft glow in each light pool's source rectangle (pool 1 has none), on the black
// key. The glow stays well above black to its rim, since the pools are blended, not added.
canvas light_pool_art(colour base) {
  struct pool {
    int left, top, right, bottom;
  };
  constexpr pool pools[] = {{1, 1, 80, 80},      {1, 81, 160, 240},    {161, 1, 400, 240},
                            {1, 241, 320, 560},  {113, 1, 160, 33},    {126, 34, 160, 57},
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
      if (w > 1 && y > 1 && y < 22) c.box(left + 2, 1 + y, left + 1 + w, 2 + y, fill);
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
  const colour shifts[6] = {base, {base.g, base.b, base.r}, {base.b, base.r, base.g},
                            {base.r, base.b, base.g}, {base.g, base.r, base.b}, {base.b, base.g, base.r}};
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

// A raised button face with its label centred in the 16-point font.
void labelled_face(canvas& c, const std::vector<uint8_t>& mask, int left, int top, int width, int height,
                   const char* label) {
  const colour face{92, 70, 46}, light{170, 140, 96}, dark{40, 30, 20}, ink{240, 226, 190};
  const int right = left + width, bottom = top + height;
  c.box(left, top, right, bottom, face);
  c.box(left, top, right, top + 2, light);
  c.box(left, top, left + 2, bottom, light);
  c.box(left, bottom - 2, right, bottom, dark);
  c.box(right - 2, top, right, bottom, dark);
  const font_metric_table& f = font_metrics[font_16];
  const int block = font_16 * font_block_height;
  int text_width = 0;
  for (const char* t = label; *t; ++t) {
    const glyph_metric& m = f.glyphs[char_glyphs[static_cast<unsigned char>(*t)]];
    text_width += m.right - m.left + f.spacing;
  }
  int x = left + width / 2 - text_width / 2;
  const int y = top + (height - (f.bottom - f.top)) / 2;
  for (const char* t = label; *t; ++t) {
    const int g = char_glyphs[static_cast<unsigned char>(*t)];
    const glyph_metric& m = f.glyphs[g];
    const int src_top = block + glyph_row(g) * font_row_height + f.top;
    if (g != no_glyph)
      for (int dy = 0; dy < f.bottom - f.top; ++dy)
        for (int dx = 0; dx < m.right - m.left; ++dx)
          if (mask[static_cast<size_t>(src_top + dy) * font_sheet_width + m.left + dx]) c.set(x + dx, y + dy, ink);
    x += m.right - m.left + f.spacing;
  }
}

// Graphic 158: the title screen's six buttons, 300 x 38 faces at (8, 11), (8, 57), (8, 104),
// (8, 154), (8, 197) and (8, 247), each with its label in the 24-point font.
canvas title_button_art() {
  canvas c(316, 300);
  constexpr int tops[6] = {11, 57, 104, 154, 197, 247};
  constexpr const char* labels[6] = {"New Game", "Load Game", "Instructions", "Settings", "Medals", "Quit"};
  const std::vector<uint8_t> mask = draw_font_sheet();
  for (int i = 0; i < 6; ++i) labelled_face(c, mask, 8, tops[i], 300, 38, labels[i]);
  return c;
}

// Graphic 203: the game menu's ten button faces, 288 x 23, row i from (1, 1 + 28i); rows 1, 4
// and 7 are the menu's blank spacers.
canvas menu_button_art() {
  canvas c(290, 283);
  constexpr const char* labels[10] = {"Resume Game", "", "Save Game", "Load Game", "",
                                      "Game Settings", "Keyboard Settings", "", "Quit to Title", "Quit Game"};
  const std::vector<uint8_t> mask = draw_font_sheet();
  for (int i = 0; i < 10; ++i)
    if (labels[i][0]) labelled_face(c, mask, 1, 1 + 28 * i, 288, 23, labels[i]);
  return c;
}

// Graphic 301: forty large glows in 40 x 40 cells on a 41-pixel grid (ten to a row), and the
// selection plate under a creature at (1, 165)-(48, 199), drawn light so that tints colour it.
canvas glow_art(colour base) {
  canvas c(512, 512);
  for (int kind = 0; kind < 40; ++kind) {
    const int left = 1 + (kind % 10) * 41, top = 1 + (kind / 10) * 41;
    c.clip(left, top, left + 40, top + 40);
    const colour tone = hue_step(base, kind);
    for (int ring = 0; ring < 6; ++ring)
      c.ellipse(left + 20, top + 20, 18 - ring * 3, 18 - ring * 3, scaled(tone, 0.5 + ring * 0.15));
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
    draw_cell(c, n % 3 == 1 ? "ring" : n % 3 == 2 ? "diamond" : "disc", scaled(base, 0.7 + 0.02 * n),
              65 * (n % 5) + 1, 65 * (n / 5) + 1, 64, 64, 0, 1, -1);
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

int write_picture(const json& p, const std::string& data_folder, int index) {
  const std::string where = "pictures[" + std::to_string(index) + "]";
  check_keys(p, {"number", "art", "size", "shape", "colour", "name"}, where);
  if (!p.contains("number")) throw source_error(where + ": \"number\" is missing");
  const int number = int_in(p, "number", 0, 32767, 0, where);
  if (!p.contains("art") || !p.at("art").is_string()) throw source_error(where + ": \"art\" is missing");
  const std::string art = p.at("art").get<std::string>();
  if (art == "border") {
    write_file(data_folder, number, border_art());
  } else if (art == "panel") {
    const auto [w, h] = pair_in(p, "size", 4, 4096, where);
    write_file(data_folder, number, panel_art(w, h, colour_in(p, where, {70, 60, 50}), key_of(number)));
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
  } else if (art == "shape") {
    const auto [w, h] = pair_in(p, "size", 4, 4096, where);
    canvas c(w, h, key_of(number));
    draw_cell(c, shape_in(p, where), colour_in(p, where, {150, 110, 70}), 0, 0, w, h, 0, 1, -1);
    write_file(data_folder, number, c);
  } else {
    throw source_error(where + ": \"art\" must be border, panel, shape, medals, light_pools, font, cursors, title_buttons, menu_buttons, sparks, glows, rings, map_icons or icon_panel");
  }
  return 1;
}

int write_all(const std::string& source_path, const std::string& data_folder) {
  std::ifstream in(source_path, std::ios::binary);
  if (!in) throw source_error(source_path + ": cannot be read");
  std::stringstream text;
  text << in.rdbuf();
  json source;
  try {
    source = json::parse(text.str(), nullptr, true, true);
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

int usage() {
  std::fprintf(stderr, "usage: dv2_sheets write SOURCE.json DATA_FOLDER\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || std::string(argv[1]) != "write") return usage();
  try {
    const int written = write_all(argv[2], argv[3]);
    std::printf("dv2_sheets: %d graphic files written\n", written);
    return 0;
  } catch (const source_error& e) {
    std::fprintf(stderr, "dv2_sheets: %s\n", e.what());
    return 1;
  }
}
