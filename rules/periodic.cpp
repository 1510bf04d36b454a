/*
 * Runs the world's per-step cosmetic and bookkeeping work: easing health bars, counting down
 * floor-item bounces (paying out coin items), shedding missile trails, spawning ambient effect
 * missiles from terrain traits, object effects and the zone ambience, plus the UI fade and
 * once-a-second quest notices. Ambient effects take the first missile record whose type is
 * negative, so they compete with real missiles and are dropped silently when no record is free.
 * screen_fade_level is shared state: tick_ui_step raises it and construct_periodic_tables resets
 * it to 100.
 */
#include "rules/periodic.h"

#include <algorithm>
#include <cstdio>

#include "render/map_drawing.h"
#include "render/missiles.h"
#include "render/sfx.h"
#include "world/sound.h"
#include "world/char_slots.h"
#include "rules/health.h"
#include "rules/dialog_seam.h"
#include "world/settings.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/items.h"
#include "world/map_objects.h"
#include "world/message_log.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"
#include "world/window_slots.h"

int16_t screen_fade_level = 100;

namespace {

// How each ambient kind 1-15 tries: one roll in 0..chance_range must be 4; the point may move
// back along one axis (chosen by a coin) or both by up to `shift` units.
struct ambient_kind {
  int16_t chance_range;
  int16_t projectile;
  int16_t axes;  // 0 none, 1 one axis, 2 both
  int16_t shift;
  int16_t height;
};
// Entry 0 is a placeholder that is never used, because spawn_ambient_effect rejects kinds below 1.
// Kinds 1 and 15 have no shift, so they launch exactly at the given point.
constexpr ambient_kind ambient_kinds[16] = {
    {0, -1, 0, 0, 0},     {5, 83, 0, 0, 41},     {32, 84, 1, 64, 25},   {32, 84, 1, 128, 25},
    {32, 87, 1, 64, 25},  {32, 87, 1, 128, 25},  {16, 81, 1, 64, 25},   {16, 81, 1, 128, 25},
    {32, 105, 1, 64, 25}, {32, 105, 1, 128, 25}, {8, 100, 1, 64, 25},   {8, 100, 1, 128, 25},
    {6, 103, 1, 64, 25},  {6, 103, 2, 128, 20},  {64, 103, 2, 256, 20}, {5, 83, 0, 0, 65},
};

// A graphics detail word of 0 is the only setting that lets ambient effects spawn.
bool draw_all_graphics() { return settings.words[sw_graphics_detail] == 0; }

// The ambient effects are missiles without a source, target or delay, in the first free record.
void launch_ambient_missile(int16_t type, int32_t x, int32_t y, int16_t height) {
  // No free record means the effect is simply not launched.
  for (missile_record& m : missile_table) {
    if (m.type >= 0) continue;
    launch_missile(m, type, x, y, nullptr, -1, height, 0);
    return;
  }
}

// Step 3 of tick_world_effects: real missiles shed their trails.
void shed_missile_trails() {
  for (int16_t s = 0; s < missile_slots; ++s) {
    const missile_record& m = missile_table[s];
    if (m.type < 0 || m.type >= num_projectile_types) continue;
    const projectile_type_record& p = projectile_types[m.type];
    // Projectiles without a shed particle, and missiles in their first two ticks, never shed.
    if (p.particle_shedded < 0 || m.tick <= 2) continue;
    // Sheds only when a roll in 0..100 falls below shed_chance, so a chance of 0 never sheds.
    if (get_ran(1, 0, 100) >= p.shed_chance) continue;
    for (missile_record& free : missile_table) {
      if (free.type >= 0) continue;
      // The trail is tied to the shedding missile's slot s and takes the first free record.
      spawn_missile_trail(free, s, p.particle_shedded);
      break;
    }
  }
}

int16_t terrain_trait_at(int32_t tx, int32_t ty) {
  // Out-of-range tiles and unknown terrain give trait 0, which spawn_ambient_effect ignores.
  if (!tile_in_range(tx, ty)) return 0;
  const int16_t t = current_zone_map().terrain[tx][ty];
  if (t < 0 || t >= num_terrain_types) return 0;
  return terrain_types[t].terrain_trait;
}

// A tile near the view for the zone ambience: the view tile moved on each axis by
// R - random(0..2R-4), tried twice; -1 when neither is fully visible.
bool pick_ambience_tile(point& tile) {
  const int16_t r = get_view_radius();
  for (int tries = 0; tries < 2; ++tries) {
    // The offset is lopsided: with r = 10 the roll spans 0..16, so the tile lands from 6 behind to
    // 10 ahead of the view centre.
    const int32_t x = view_center_tile.x + r - get_ran(1, 0, static_cast<int16_t>(2 * r - 4));
    const int32_t y = view_center_tile.y + r - get_ran(1, 0, static_cast<int16_t>(2 * r - 4));
    if (get_tile_visibility(x, y) == 2) {
      tile = point{x, y};
      return true;
    }
  }
  return false;
}

// The falling projectile of the ambience on the tile; -1 none.
int16_t ambience_projectile(int16_t ambience, const point& tile) {
  // On layer 1, ambiences other than 5-7 only fall on tiles with no floor layers 4-6, and then
  // only on a roll of 75 or more. They also need the zone's ground graphic 1.
  if (party.current_layer == 1) {
    if (ambience == 5) return 129;
    if (ambience == 6) return 185;
    if (ambience == 7) return 136;
    const bool open_floor = get_floor_layer(tile.x, tile.y, 4) == 0 && get_floor_layer(tile.x, tile.y, 5) == 0 &&
                            get_floor_layer(tile.x, tile.y, 6) == 0;
    if (!open_floor || get_ran(1, 0, 100) < 75) return -1;
    return current_zone_map().ground_graphic == 1 ? 130 : -1;
  }
  switch (ambience) {
    case 1: return 130;
    case 2: return tile_has_floor_layer_2_5_or_6(tile.x, tile.y) ? -1 : 130;
    case 3: return tile_has_floor_layer_2_5_or_6(tile.x, tile.y) ? -1 : 131;
    case 5: return 129;
    case 6: return 185;
    case 7: return 136;
    default: return -1;
  }
}

}  // namespace

void spawn_ambient_effect(int16_t kind, int32_t x, int32_t y) {
  if (kind < 1 || kind > 15) return;
  const ambient_kind& k = ambient_kinds[kind];
  // Any roll other than 4 ends the attempt before any shifting.
  if (get_ran(1, 0, k.chance_range) != 4) return;
  if (k.axes == 1) {
    if (get_ran(1, 0, 1) == 0)
      x -= get_ran(1, 0, k.shift);
    else
      y -= get_ran(1, 0, k.shift);
  } else if (k.axes == 2) {
    x -= get_ran(1, 0, k.shift);
    y -= get_ran(1, 0, k.shift);
  }
  launch_ambient_missile(k.projectile, x, y, k.height);
}

void spawn_ambient_effects() {
  if (!draw_all_graphics()) return;
  const int16_t r = get_view_radius();
  const point c = view_center_tile;
  for (int32_t x = c.x - r; x <= c.x + r; ++x)
    for (int32_t y = c.y - r; y <= c.y + r; ++y) {
      if (!tile_in_range(x, y) || get_tile_visibility(x, y) != 2) continue;
      // Each tile's point is 192 units into the tile. A 64 or 128 shift keeps it inside the tile,
      // but a 256 shift can move it back into the previous tile (192 - 256 = -64).
      spawn_ambient_effect(terrain_trait_at(x, y), x * 256 + 192, y * 256 + 192);
    }
  for (const map_object_record& o : map_objects) {
    if (!object_on_current_layer(o) || o.state != 0) continue;
    if (o.type < 0 || o.type >= num_object_types) continue;
    const int16_t kind = object_types[o.type].graphic_effect;
    // Only state-0 objects with a positive effect kind try, and only when a roll in 0..3 comes up
    // 0.
    if (kind <= 0 || get_ran(1, 0, 3) != 0) continue;
    // The object must be within r tiles of the view centre on both axes and its box must be in the
    // party's view.
    if (dist_max_axis(o.body.tile.x, o.body.tile.y, c.x, c.y) > r || !rect_in_party_view(o.body.box, true)) continue;
    spawn_ambient_effect(kind, (o.body.box.left + o.body.box.right) / 2, (o.body.box.top + o.body.box.bottom) / 2);
  }
}

void spawn_zone_ambience_effect() {
  // A coin flip gates every ambience, and the checks below thin out ambiences 1, 3 and 5-7
  // further.
  if (!draw_all_graphics() || get_ran(1, 0, 1) == 0) return;
  const int16_t ambience = party.misc_words[misc_zone_ambience];
  if (ambience == 1 && get_ran(1, 0, 16) != 16) return;
  if (ambience == 3 && get_ran(1, 0, 4) < 3) return;
  if ((ambience == 5 || ambience == 6 || ambience == 7) && get_ran(1, 1, 10) != 8) return;
  point tile;
  if (!pick_ambience_tile(tile)) return;
  const int16_t type = ambience_projectile(ambience, tile);
  if (type < 0) return;
  // Falls from height 600 at one of the tile's 64-unit steps (0, 64, 128 or 192) on each axis.
  launch_ambient_missile(type, tile.x * 256 + get_ran(1, 0, 3) * 64, tile.y * 256 + get_ran(1, 0, 3) * 64, 600);
}

void tick_world_effects() {
  for (int16_t n = 0; n < party_slots; ++n)
    if (char_is_active(n)) ease_health_bars(n);
  for (item_record& item : floor_items)
    if (item.type >= 0) update_floor_item(item);
  shed_missile_trails();
  spawn_ambient_effects();
  spawn_zone_ambience_effect();
}

void tick_ui_step() {
  // Rises by 10 per step while below 100; from 95 it would reach 105.
  if (screen_fade_level < 100) screen_fade_level = static_cast<int16_t>(screen_fade_level + 10);
  tick_button_flash();
}

void tick_second_step() {
  for (int16_t n = 0; n < creature_slots; ++n)
    if (char_is_present(n)) update_char_status_visuals(creatures[n]);
  // Quest notices wait while any UI mode is open.
  if (ui_mode != ui_mode_idle) return;
  for (int16_t q = 0; q < num_quests; ++q) {
    if (party.quest_states[q] != 1) continue;
    party.quest_states[q] = 2;
    // Only the first quest in state 1 is announced each step. Marking it 2 first stops the same
    // quest from being announced twice.
    dialog_seam.open_choice(7, q);
    return;
  }
}

void construct_periodic_tables() { screen_fade_level = 100; }

void update_floor_item(item_record& item) {
  const int16_t b = get_item_bounce(item);
  if (b <= 0) return;
  set_item_bounce(item, static_cast<int16_t>(b - 1));
  // Only a variety-14 item whose bounce reaches exactly 0 in this step pays out; otherwise the
  // item just stays on the floor.
  if (b - 1 != 0 || get_item_variety(item) != 14) return;
  // When the party is more than 2048 units away on either axis, the coins stay on the floor with
  // bounce 0, and later ticks skip them.
  if (party_dist_max_axis(item.body.position.x, item.body.position.y) > 2048) return;
  const int16_t value = get_item_value(item);
  // The payout is the value plus roll_percent_of(value, 20), clamped by saturate16 so a large
  // value cannot overflow int16_t.
  const int16_t n = saturate16(static_cast<int32_t>(value) + roll_percent_of(value, 20));
  play_sound(5);
  char line[64];
  std::snprintf(line, sizeof line, "You get %d coins.", n);
  add_log_line(line, 0);
  alter_party_coins(n);
  // The item is removed after the coins are credited, and nothing later reads it.
  remove_item(item);
  const int16_t main_pc = get_main_pc();
  // The floating coin text needs a main character. The log line and the coins are given either
  // way.
  if (main_pc >= 0) {
    std::snprintf(line, sizeof line, "%d coins", n);
    run_text_on_char(main_pc, line, 4);
  }
}
