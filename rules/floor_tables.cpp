/*
 * Runs the start-of-run construction of each floor's tables, in the three groups the header lists:
 * the rules' own state, the live world's large tables and the drawing seams that the rules answer.
 * Each function calls the floors' own construct or fill routines in a fixed sequence. The one
 * other step hands the main loop its timer repair.
 */
#include "rules/floor_tables.h"

#include "render/draw_list.h"
#include "render/map_drawing.h"
#include "render/markers.h"
#include "render/missiles.h"
#include "render/sfx.h"
#include "rules/ability_effects.h"
#include "rules/ability_engine.h"
#include "rules/ability_targeting.h"
#include "rules/combat.h"
#include "rules/item_descriptions.h"
#include "rules/main_loop.h"
#include "rules/periodic.h"
#include "rules/summoning.h"
#include "world/blockage.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/items.h"
#include "world/map_objects.h"
#include "world/party_record.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"

void construct_rules_tables() {
  construct_ability_engine_tables();
  construct_ability_effects_tables();
  construct_combat_tables();
  construct_main_loop_tables();
  // The main loop's timer-repair hook is pointed at the clock's resync_timers here, after the main
  // loop's own tables are constructed and before the periodic runs' tables are.
  resync_broken_timers = resync_timers;
  construct_periodic_tables();
}

void construct_world_tables() {
  construct_party_record_tables();
  construct_creature_tables();
  construct_map_object_tables();
  construct_item_tables();
  construct_zone_tables();
  construct_coordinates_tables();
  construct_blockage_tables();
  construct_tile_maps_tables();
  construct_map_drawing_tables();
  construct_draw_list_tables();
  construct_missile_tables();
  construct_sfx_tables();
  construct_marker_tables();
}

void fill_drawing_seams() {
  fill_nearby_effect_seam();
  fill_area_aim_seam();
  fill_item_description_seam();
}
