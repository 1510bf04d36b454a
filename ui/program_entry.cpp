#include "ui/program_entry.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "kit/clock.h"
#include "kit/folders.h"
#include "kit/window.h"
#include "render/draw.h"
#include "world/error_routines.h"
#include "world/sound.h"
#include "render/sprite_cache.h"
#include "render/text.h"
#include "ui/run_loop.h"
#include "world/edition.h"
#include "ui/events.h"
#include "world/game_window.h"
#include "world/message_log.h"
#include "ui/panels.h"
#include "ui/screen_layout.h"
#include "world/settings.h"
#include "ui/startup_dialog.h"
#include "ui/title_screen.h"
#include "ui/windows.h"
#include "world/files.h"
#include "world/save_slots.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/utilities.h"

std::vector<kit::display_mode> display_mode_list;

namespace {

std::unique_ptr<kit::window> main_window;

// The start-up error texts end by saying where to find help. The game has no support address
// to give: they send the player to the README that comes with the game, named where it is when
// it stands beside the program.
std::string with_help_line(const std::string& text) {
  const std::string program = kit::program_folder();
  const std::string readme = program + "/README.txt";
  if (!program.empty() && kit::file_exists(readme)) return text + " For help, read \"" + shown_path(readme) + "\".";
  return text + " For help, read the README.txt that comes with the game.";
}

}  // namespace

bool list_display_modes(int16_t bits) {
  display_mode_list = kit::list_display_modes(bits);
  return !display_mode_list.empty();
}

void run_screen_size_dialog() {
  // With no display at all there is no mode to list either, but the player is told what really
  // failed rather than that the screen is too small.
  std::string no_display;
  if (!kit::display_answers(no_display)) {
    fatal_error_box("Druvel 2", ("The game window could not be opened. " + no_display).c_str(), 1);
    return;
  }
  if (!list_display_modes(32)) list_display_modes(16);
  if (display_mode_list.empty()) {
    fatal_error_box("Resolution Error",
                    with_help_line("Druvel 2 requires a resolution of at least 1024 x 600 at Millions "
                                   "of Colors to run. The game is unable to set the monitor to a "
                                   "proper resolution.")
                        .c_str(),
                    1);
    // A dialog with nothing to choose from after the player was told the game cannot run would
    // only keep a program that is already quitting waiting for an answer.
    return;
  }
  run_startup_dialog();
}

void main_window_size(int desktop_width, int desktop_height, int& width, int& height) {
  width = settings.words[sw_window_width];
  height = settings.words[sw_window_height];
  if (settings.words[sw_windowed] == 0) return;
  if (width > desktop_width - 100) width = desktop_width - 100;
  if (height > desktop_height - 120) height = desktop_height - 120;
  if (width < smallest_window_width) width = smallest_window_width;
  if (height < smallest_window_height) height = smallest_window_height;
}

void create_main_window() {
  if (settings.words[sw_skip_start_dialog] == 0) {
    run_screen_size_dialog();
    write_settings_file(settings);
  }
  if (quit_flag) return;
  int desktop_width = 0, desktop_height = 0;
  if (!kit::get_desktop_size(desktop_width, desktop_height)) {
    desktop_width = settings.words[sw_window_width] + 100;
    desktop_height = settings.words[sw_window_height] + 120;
  }
  main_window = std::make_unique<kit::window>(edition_renderer_kind(), 0);
  kit_window = main_window.get();
  int width = 0, height = 0;
  main_window_size(desktop_width, desktop_height, width, height);
  const bool windowed = settings.words[sw_windowed] != 0;
  if (!kit_window->create(width, height, 32, windowed, window_title)) {
    // The kit says why; the game cannot run without its window.
    fatal_error_box("Druvel 2", ("The game window could not be opened. " + kit_window->last_error()).c_str(), 1);
    return;
  }
  // A still screen costs no drawing: a frame the same as the one on the screen is not drawn
  // again, so that a game left alone leaves the machine alone.
  kit_window->skip_unchanged_frames(true);
  kit_window->set_default_view();
  kit_window->set_view(0, 0, 0, 1, true);
  kit_window->flip();
  kit_window->set_event_callback(handle_window_event);
  kit_window->show_pointer(false);
  set_window_rects(width, height);
  layout_game_area();
}

void init_game() {
  quit_flag = 0;
  loop_active = 1;
  init_geometry_tables();
  clear_message_log();
  init_button_bar();
  layout_play_screen();
  clear_sprite_cache();
  load_interface_graphics();
  load_quest_mark_table();
  init_title_screen();
  load_font_sheet();
  make_blank_picture();
  // A save that a crash or a power cut stopped halfway is put right before anything lists or
  // loads the slots, and its leftovers go: only now, so that what it cannot finish or clear is
  // named in the log just set up, and on the title.
  settle_save_slots();
}

std::string graphics_missing_text() {
  // The player is told where the game looked, so that a folder left out or put elsewhere can be
  // found.
  const std::vector<std::string> looked_in =
      data_folders_looked_in.empty() ? std::vector<std::string>{data_folder} : data_folders_looked_in;
  std::string places;
  for (size_t i = 0; i < looked_in.size(); ++i)
    places += std::string(i == 0 ? "" : " and in ") + "\"" + shown_path(looked_in[i]) + "\"";
  return with_help_line(
      "Druvel 2 was unable to load any of the graphics. The game is unable to locate the files on the hard drive. "
      "Throw away the Druvel 2 folder and download a fresh copy using the account you'll use to play the game. The "
      "game looked for its files in " +
      places + ".");
}

void shut_down_game() {
  if (kit_window) kit_window->show_pointer(true);
  shut_down_sounds();
  write_settings_file(settings);
}

void close_main_window() {
  if (kit_window) kit_window->set_event_callback(nullptr);
  kit_window = nullptr;
  main_window.reset();
}

int run_program() {
  sprite_colour_variants = edition_sprite_colour_variants() ? 1 : 0;
  seed_rolls(static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(kit::tick_ms()))));
  init_window_slots();
  init_file_paths();
  load_settings();
  if (!quit_flag) create_main_window();
  if (!quit_flag) {
    init_game();
    init_sounds();
    while (!quit_flag && !(kit_window && kit_window->quit_requested())) run_main_loop();
  }
  shut_down_game();
  const bool graphics_missing = graphics_failure_count >= 10;
  if (graphics_missing) fatal_error_box("DRUVEL 2 ERROR", graphics_missing_text().c_str(), 0);
  close_main_window();
  // A run that ended on a failure says so to whatever started it.
  return fatal_error_raised || graphics_missing ? 1 : 0;
}
