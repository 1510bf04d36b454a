/*
 * Prepares the demo's first zone for frame benchmarks in two steps, a window and then the data,
 * that open_demo_zone runs in that order; close_demo_zone undoes both. The steps share global
 * state (the world tables, data_folder and the window and game-area rectangles), and any failure
 * skips the benchmark with its reason.
 */
#include "bench/demo_zone.h"

#include <cstring>
#include <string>

#include "render/draw.h"
#include "render/map_drawing.h"
#include "render/sprite_cache.h"
#include "script/definition_files.h"
#include "world/game_window.h"
#include "world/files.h"
#include "script/global_tables.h"
#include "world/party_record.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"

namespace bench_support {

std::unique_ptr<kit::window> open_demo_window(benchmark::State& state, int renderer, int16_t width, int16_t height) {
  construct_global_tables();
  data_folder = std::string(DRUVEL_BINARY_DIR) + "/demo/Druvel 2 Files/";
  auto window = std::make_unique<kit::window>(renderer);
  if (!window->create(width, height, 32, true, "bench")) {
    state.SkipWithError(window->last_error().c_str());
    return nullptr;
  }
  // The game area covers the whole window.
  set_rect(window_rect, 0, 0, width, height);
  game_area_rect = window_rect;
  return window;
}

bool load_demo_zone(benchmark::State& state) {
  make_blank_picture();
  game_mode = game_mode_exploring;
  load_scen_data();
  if (!load_interface_graphics() || !load_campaign_header() || !load_campaign_zone(0)) {
    state.SkipWithError("the demo data did not load");
    return false;
  }
  party.current_layer = 0;
  std::memset(explored_tiles, 1, sizeof explored_tiles);
  std::memset(visible_tiles, 2, sizeof visible_tiles);
  rebuild_light_map();
  set_view_center(64 * 256, 64 * 256);
  return true;
}

std::unique_ptr<kit::window> open_demo_zone(benchmark::State& state, int renderer, int16_t width, int16_t height) {
  auto window = open_demo_window(state, renderer, width, height);
  // If the window fails, the data is never loaded; if the data fails, the window is destroyed here
  // as its pointer goes out of scope, and null comes back.
  if (!window || !load_demo_zone(state)) return nullptr;
  return window;
}

void close_demo_zone(std::unique_ptr<kit::window>& window) {
  // The tables are rebuilt, as open_demo_window does, so the next benchmark starts from the same
  // world.
  construct_global_tables();
  free_blank_picture();
  window.reset();
  window_rect = game_area_rect = short_rect{};
  data_folder.clear();
}

}  // namespace bench_support
