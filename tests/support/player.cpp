#include "support/player.h"

#include <SDL.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "kit/keys.h"
#include "kit/window.h"
#include "render/sprite_cache.h"
#include "world/sound.h"
#include "rules/main_loop.h"
#include "ui/run_loop.h"
#include "script/instances.h"
#include "support/environment.h"
#include "support/image_files.h"
#include "support/xvfb.h"
#include "world/edition.h"
#include "ui/events.h"
#include "ui/program_entry.h"
#include "world/game_window.h"
#include "world/settings.h"
#include "ui/windows.h"
#include "world/files.h"
#include "script/global_tables.h"
#include "world/utilities.h"

namespace test_support {
namespace {

point player_mouse{0, 0};
point read_player_mouse() { return player_mouse; }

// One pass per frame of a 60 Hz display: the frames drawn are what the long playthroughs spend
// their time on.
constexpr int pass_ms = 16;

// The X display of the private server, started by the first player of the process and kept
// (deliberately never freed) until the process ends, which ends the server too. Empty when
// the window is offscreen: no Xvfb, or SDL's video already started on another driver.
const std::string& private_display() {
  static const std::string display = [] {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
      const char* driver = SDL_GetCurrentVideoDriver();
      const char* named = std::getenv("DISPLAY");
      return driver && std::strcmp(driver, "x11") == 0 && named ? std::string(named) : std::string();
    }
    static xvfb_server* server = new xvfb_server("1600x1000x24");
    if (server->display().empty()) return std::string();
    set_environment_variable("DISPLAY", server->display());
    set_environment_variable("SDL_VIDEODRIVER", "x11");
    return server->display();
  }();
  return display;
}

// The real X server's own input never reaches the game: the pointer resting somewhere on the
// screen would otherwise move the game's mouse. Only the player's events count; the rest of
// the window's messages (focus, close, exposure) go through as in the program.
bool without_server_input(const kit::window_event& event) {
  switch (event.type) {
    case 1:
    case 2:
    case 3:
    case 5:
    case 6:
    case 7:
    case 8:
    case 11:
    case 12: return true;
    default: return handle_window_event(event);
  }
}

}  // namespace

bool player::under_xvfb() { return !private_display().empty(); }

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
  const bool on_x = under_xvfb();
  // On a busy machine the private server has now and then refused a window it gives the next
  // moment; a few tries, as a player would start the game again, before the test gives up.
  for (int attempt = 0;; ++attempt) {
    create_main_window();
    if (!quit_flag && kit_window && kit_window->is_open()) break;
    if (!on_x || attempt == 4) return;
    close_main_window();
    quit_flag = 0;
    SDL_Delay(200);
  }
  if (on_x) kit_window->set_event_callback(without_server_input);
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
  const std::string edition = edition_renderer_kind() == kit::renderer_opengl ? "main_" : "dx_";
  if (!under_xvfb())
    return save_window_png(*kit_window, kit_window->width(), kit_window->height(),
                           folder + "/" + edition + name + ".png");
  // What the X server shows in the game's window, as a player would see it.
  const png_spec shot = capture_top_x_window(private_display());
  if (shot.rows.empty()) return false;
  write_bytes(folder + "/xvfb_" + edition + name + ".png", png_file(shot, true));
  return true;
}

}  // namespace test_support
