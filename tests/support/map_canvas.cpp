/*
 * Builds the map tests' world. The constructor makes the scratch graphic folders, opens the
 * window, paints the three interface graphics and sizes the game area to the window before marking
 * the canvas ready. The destructor resets the global tables before the window goes. Graphics a
 * test paints are written as numbered PNG files, which load_interface or use_demo_data then load
 * into the interface slots. demo_file and sprite_graphic_number map between graphic numbers and
 * decoded pictures.
 */
#include "support/map_canvas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "kit/picture.h"
#include "render/draw.h"
#include "render/map_drawing.h"
#include "render/sprite_cache.h"
#include "render/text.h"
#include "script/definition_files.h"
#include "ui/screen_layout.h"
#include "ui/windows.h"
#include "support/image_files.h"
#include "world/game_window.h"
#include "world/coordinates.h"
#include "world/files.h"
#include "script/global_tables.h"
#include "world/tile_maps.h"
#include "world/zone.h"

namespace test_support {

namespace {

short_rect whole(int width, int height) {
  short_rect r;
  set_rect(r, 0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height));
  return r;
}

}  // namespace

void expect_pixel(const pixel& got, pixel want, const std::string& why) {
  constexpr int tolerance = 4;
  EXPECT_NEAR(got.r, want.r, tolerance) << why;
  EXPECT_NEAR(got.g, want.g, tolerance) << why;
  EXPECT_NEAR(got.b, want.b, tolerance) << why;
}

map_canvas::map_canvas(int width, int height, int renderer_kind) : width_(width), height_(height) {
  construct_global_tables();
  std::filesystem::create_directories(folder_.path() + "/Graphics Core");
  std::filesystem::create_directories(folder_.path() + "/Graphics A");
  std::filesystem::create_directories(folder_.path() + "/Graphics B");
  window_ = std::make_unique<kit::window>(renderer_kind);
  // On failure ready_ stays false and the window's error is kept; the rest of the set-up,
  // interface files included, is skipped.
  if (!window_->create(width, height, 32, true, "map test")) {
    error_ = window_->last_error();
    return;
  }
  window_->set_clear_colour(0, 0, 0);
  make_blank_picture();
  game_area_rect = whole(width, height);
  window_rect = game_area_rect;
  screen_center = point{width / 2, height / 2};
  current_zone_map().bounds = make_int_rect(0, 0, 127, 127);
  const paint_fn white = [](int, int) { return pixel{255, 255, 255}; };
  // 128 and 133 are painted white and 135 black, the colours the header gives as transparent, so
  // they draw nothing until a test paints them again.
  write_graphic(128, 960, 1000, white);
  write_graphic(133, 480, 520, white);
  write_graphic(135, 410, 570, [](int, int) { return pixel{0, 0, 0}; });  // keyed on black
  clear();
  ready_ = true;
}

map_canvas::~map_canvas() {
  construct_global_tables();  // frees every picture while the window still exists
  free_blank_picture();
  window_.reset();
  // The global rectangles are reset so that a later test does not start with this window's size.
  game_area_rect = short_rect{};
  window_rect = short_rect{};
}

void map_canvas::write_graphic(int16_t n, int width, int height, const paint_fn& paint) const {
  png_spec layout;
  layout.width = width;
  layout.height = height;
  layout.color_type = 2;
  // Colour type 2 is RGB without alpha: three bytes per pixel, row y = 0 first, with no padding
  // between rows.
  layout.rows.resize(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const pixel p = paint(x, y);
      uint8_t* out = &layout.rows[(static_cast<size_t>(y) * width + x) * 3];
      out[0] = static_cast<uint8_t>(p.r);
      out[1] = static_cast<uint8_t>(p.g);
      out[2] = static_cast<uint8_t>(p.b);
    }
  // The file goes in the folder graphic_folder_name picks for n, named G<n>.png, for example
  // G128.png for graphic 128.
  write_bytes(folder_.path() + "/" + graphic_folder_name(n) + "/G" + std::to_string(n) + ".png", png_file(layout));
}

void map_canvas::write_solid_sheet(int16_t template_num, int16_t sheet, pixel colour) const {
  // The graphic number is 1000 + template x 10 + sheet, the numbering sprite_graphic_number
  // reverses: template 3, sheet 2 is graphic 1032, 477 x 487 pixels.
  write_graphic(static_cast<int16_t>(1000 + template_num * 10 + sheet), 4 * 119 + 1, 6 * 81 + 1,
                [colour](int, int) { return colour; });
}

bool map_canvas::load_interface() {
  for (int16_t n : {128, 133, 135}) {
    picture_slot* slot = interface_picture_slot(n);
    if (!slot) return false;
    // The slot is emptied first so load_pict reads the newly painted file; the first missing slot
    // or failed load ends the loop with false.
    slot->reset();
    if (!load_pict(*slot, n)) return false;
  }
  return true;
}

bool map_canvas::use_demo_data() {
  data_folder = std::string(DRUVEL_BINARY_DIR) + "/demo/Druvel 2 Files/";
  load_scen_data();
  // The interface slots are emptied so load_interface_graphics reads the demo's pictures in place
  // of any loaded before.
  for (int16_t n : {128, 133, 135}) {
    picture_slot* slot = interface_picture_slot(n);
    if (slot) slot->reset();
  }
  if (!load_interface_graphics()) return false;
  font_picture.reset();
  load_font_sheet();
  return font_picture != nullptr;
}

bool map_canvas::use_demo_play_screen() {
  if (!use_demo_data() || !load_campaign_header()) return false;
  set_rect(window_rect, 0, 0, static_cast<int16_t>(width_), static_cast<int16_t>(height_));
  game_area_rect = window_rect;
  layout_play_screen();
  init_window_slots();
  return true;
}

void map_canvas::centre_on_tile(int32_t x, int32_t y) {
  // A tile is 256 units wide, so tile (2, 3) centres the view at (640, 896).
  set_view_center(x * 256 + 128, y * 256 + 128);
  view_center_tile = point{x, y};
}

void map_canvas::explore_all(bool visible) {
  // Every byte of both tables is set: explored is 1 for all tiles, visible 2 or 0.
  std::memset(explored_tiles, 1, sizeof explored_tiles);
  std::memset(visible_tiles, visible ? 2 : 0, sizeof visible_tiles);
}

void map_canvas::clear() { window_->set_view(0, 0, 0, 1, true); }

pixel map_canvas::at(int x, int y) const {
  // The buffer starts zeroed; only red, green and blue are handed back.
  uint8_t p[4] = {};
  window_->read_pixels(x, y, 1, 1, p);
  return {p[0], p[1], p[2]};
}

point map_canvas::tile_centre(int32_t x, int32_t y) const { return rect_center(get_tile_screen_rect(x, y)); }

std::vector<uint8_t> map_canvas::read_all() const {
  std::vector<uint8_t> rgba(static_cast<size_t>(width_) * height_ * 4);
  // A failed read comes back as an empty vector rather than a buffer of zeros.
  if (!window_->read_pixels(0, 0, width_, height_, rgba.data())) rgba.clear();
  return rgba;
}

bool map_canvas::save_png(const std::string& path) const { return save_window_png(*window_, width_, height_, path); }

const kit::image_rgba& demo_file(int16_t n) {
  // Kept by number: the frames tests ask for a picture once for every screen pixel they check,
  // and this code is compiled unoptimised.
  static std::vector<std::unique_ptr<kit::image_rgba>> files(1 << 16);
  // The cast to uint16_t sends negative numbers to the upper half, so each int16_t has its own
  // entry of the 65536; an entry once made, even an empty one, is returned from then on.
  std::unique_ptr<kit::image_rgba>& file = files[static_cast<uint16_t>(n)];
  if (file) return *file;
  file = std::make_unique<kit::image_rgba>();
  std::string error;
  const std::string path = graphic_file_path(n);
  // With no path or a failed decode the image stays default-made, which the header gives as 0 x 0,
  // and the error text is dropped.
  if (!path.empty()) kit::decode_image_file(path, *file, error);
  return *file;
}

int16_t sprite_graphic_number(const kit::picture* pict) {
  // A linear search by pointer; the matching key's template and sheet are turned back into the
  // number that write_solid_sheet names files by.
  for (int16_t i = 0; i < sprite_count; ++i)
    if (sprite_cache[i].picture.get() == pict) {
      const graphic_spec& k = sprite_cache[i].key;
      return static_cast<int16_t>(1000 + k.template_num * 10 + k.sheet);
    }
  return -1;
}

}  // namespace test_support
