#include "support/player.h"

#include <SDL.h>

#include <cctype>
#include <filesystem>
#include <optional>

#include "kit/keys.h"
#include "kit/window.h"
#include "render/sprite_cache.h"
#include "render/sound.h"
#include "rules/main_loop.h"
#include "script/instances.h"
#include "support/image_files.h"
#include "ui/edition.h"
#include "ui/events.h"
#include "ui/program_entry.h"
#include "ui/settings.h"
#include "ui/windows.h"
#include "world/files.h"
#include "world/global_tables.h"
#include "world/utilities.h"

namespace test_support {
namespace {

point player_mouse{0, 0};
point read_player_mouse() { return player_mouse; }

constexpr int pass_ms = 4;

}  // namespace

player::player(int width, int height) {
  // As the program starts (run_program), with a scratch home and a window of the given size
  // that never asks for the start-up dialog.
  construct_global_tables();
  sprite_colour_variants = edition_sprite_colour_variants() ? 1 : 0;
  use_minimum_rolls();
  clear_script_tables();
  init_window_slots();
  init_file_paths_from(std::string(DRUVEL_BINARY_DIR) + "/demo", home_.path(), std::nullopt);
  build_default_settings(settings, width + 100, height + 120);
  settings.words[sw_skip_start_dialog] = 1;
  settings.words[sw_windowed] = 1;
  settings.words[sw_window_width] = static_cast<int16_t>(width);
  settings.words[sw_window_height] = static_cast<int16_t>(height);
  player_mouse = point{width / 2, height / 2};
  set_mouse_point_source(read_player_mouse);
  create_main_window();
  if (quit_flag || !kit_window || !kit_window->is_open()) return;
  init_game();
  init_sounds();
  resync_timers();
  ready_ = !quit_flag;
}

player::~player() {
  shut_down_game();
  close_main_window();
  set_mouse_point_source(nullptr);
  data_folder.clear();
  construct_global_tables();
}

void player::play_ms(int ms) {
  for (int t = 0; t < ms && !quit_flag; t += pass_ms) {
    clock_.advance(pass_ms);
    // The program's loop starts a new run of passes after the loop returns (the ending slides).
    if (!run_main_loop_pass()) resync_timers();
  }
}

void player::send(const kit::window_event& event) { handle_window_event(event); }

void player::move_mouse(int x, int y) {
  player_mouse = point{x, y};
  kit::window_event e;
  e.type = 1;
  e.x = x;
  e.y = y;
  send(e);
  play_ms(40);
}

void player::click(int x, int y, bool right) {
  move_mouse(x, y);
  kit::window_event e;
  e.x = x;
  e.y = y;
  e.button = right ? 2 : 1;
  e.type = 3;
  send(e);
  play_ms(20);
  e.type = 2;
  send(e);
  play_ms(200);
}

void player::drag(int x1, int y1, int x2, int y2) {
  move_mouse(x1, y1);
  kit::window_event e;
  e.x = x1;
  e.y = y1;
  e.button = 1;
  e.type = 3;
  send(e);
  for (int i = 1; i <= 8; ++i) move_mouse(x1 + (x2 - x1) * i / 8, y1 + (y2 - y1) * i / 8);
  e.x = x2;
  e.y = y2;
  e.type = 2;
  send(e);
  play_ms(200);
}

void player::key(int32_t kit_code) {
  kit::window_event e;
  e.kit_key_code = kit_code;
  e.virtual_key = kit::virtual_key_from_kit_key(kit_code);
  e.type = 6;
  send(e);
  play_ms(20);
  e.type = 7;
  send(e);
  play_ms(100);
}

void player::type(const std::string& text) {
  const int32_t shift = kit::kit_key_from_sdl_key(SDLK_LSHIFT);
  for (const char c : text) {
    const bool upper = std::isupper(static_cast<unsigned char>(c)) != 0;
    const int32_t code = kit::kit_key_from_sdl_key(std::tolower(static_cast<unsigned char>(c)));
    if (code >= 100) continue;  // a character with no key of its own
    kit::window_event e;
    if (upper) {
      e.type = 6;
      e.kit_key_code = shift;
      send(e);
    }
    key(code);
    if (upper) {
      e.type = 7;
      e.kit_key_code = shift;
      send(e);
    }
  }
}

bool player::screenshot(const std::string& name) {
  if (!kit_window) return false;
  const std::string folder = std::string(DRUVEL_BINARY_DIR) + "/test_pictures";
  std::filesystem::create_directories(folder);
  return save_window_png(*kit_window, kit_window->width(), kit_window->height(), folder + "/" + name + ".png");
}

}  // namespace test_support
