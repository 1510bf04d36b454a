// Loading a saved game (see ui/save_load_screen.h).
#include "ui/mouse.h"
#include "ui/save_load_screen.h"

#include "render/map_drawing.h"
#include "render/sound.h"
#include "render/sprite_cache.h"
#include "render/text.h"
#include "rules/ability_engine.h"
#include "rules/char_slots.h"
#include "rules/main_loop.h"
#include "script/text_libraries.h"
#include "ui/message_log.h"
#include "world/blockage.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/items.h"
#include "world/party_record.h"
#include "world/save_games.h"
#include "world/stand_ins.h"
#include "world/tile_maps.h"
#include "world/utilities.h"

namespace {

// The tips of the loading screen are strings 0-34 of text library 9.
constexpr int16_t tip_library = 9;
constexpr int16_t last_tip = 34;
constexpr int32_t load_pause_ms = 2000;

// Companion roles that the first zone keeps at hand until the story moves on.
constexpr int16_t first_companion_role = 10;
constexpr int16_t last_companion_role = 14;

}  // namespace

void rebuild_loaded_game() {
  // Explored tiles of this visit come back from the automap bits of the current layer.
  clear_explored_tiles();
  if (const explored_map* map = current_explored_map()) restore_explored_tiles(*map);
  mark_blockage_dirty(zone_world_area);
  refresh_dirty_blockage();
  clear_visible_tiles();
  update_visible_tiles();
  rebuild_light_map();
  build_region_map();
  abil_set_lock(false);
  abil_reset();

  // The modes come from the header, which read_saved_game has checked: exploring, combat or the
  // travel map. The travel map is not saved with a game, so that save loads exploring.
  game_mode = current_save_header.game_mode == game_mode_travel_map ? game_mode_exploring
                                                                    : current_save_header.game_mode;
  if (party.current_zone == 0 && get_flag(sdf_row_campaign, 0) < 100)
    for (int16_t role = first_companion_role; role <= last_companion_role; ++role)
      if (char_in_party(role) >= 0) set_pc_presence(role, 0);
  // No screen, dialog or targeting mode comes back with a load: their windows and the ability
  // engine behind them start closed, so every saved sub-mode loads as idle.
  ui_mode = ui_mode_idle;
}

bool load_saved_game(int16_t slot) {
  char tip[256] = "";
  get_text_library_string(tip, sizeof tip, tip_library, get_ran(1, 0, last_tip));
  stop_background_sounds();

  if (!read_saved_game(slot)) return false;
  // What belonged to the game that was running goes only now that the new one is in.
  reset_sprite_cache(false);
  cursor_item.type = -1;
  add_log_line("Load: Game loaded.", log_kind_blue);

  rebuild_loaded_game();

  reset_sprite_cache(true);
  purge_unused_sounds();
  resync_timers();
  const int16_t first = get_first_pc();
  if (first >= 0) set_view_center(creatures[first].body.position.x, creatures[first].body.position.y);
  view_center_tile = world_to_tile(view_center.x, view_center.y);
  select_party(1);
  force_visibility_update = 1;
  wait_ms(load_pause_ms);
  clear_background_sound_wait();
  update_background_sounds();
  if (first >= 0)
    set_terrain_string_range(tip, static_cast<int16_t>(creatures[first].body.tile.x),
                             static_cast<int16_t>(creatures[first].body.tile.y), 1);
  return true;
}

bool save_load_screen_refuses(int16_t load_flag) {
  if (cursor_item.type >= 0) {
    print_message("Save Game: Drop your carried item first.", 1);
    return true;
  }
  if (load_flag == 0 && is_combat()) {
    print_message("Save Game: You can't save during combat.", 1);
    return true;
  }
  return false;
}

int16_t default_save_load_slot(int16_t load_flag) {
  for (int16_t slot = 0; slot < save_slot_count; ++slot)
    if (save_load_slot_choosable(slot, load_flag) && (load_flag != 0 || !save_slot_headers[slot])) return slot;
  return load_flag != 0 ? -1 : 0;
}

bool save_load_slot_choosable(int16_t slot, int16_t load_flag) {
  if (slot < 0 || slot >= save_slot_count) return false;
  if (load_flag != 0) return save_slot_headers[slot] != nullptr;
  return slot <= last_player_save_slot;
}
