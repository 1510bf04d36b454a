#pragma once
// Small updates the main loop runs on fixed cadences: tick_world_effects in every 32-ms
// movement step (health bars, floor items, missile trails, the ambient effects of terrain,
// objects and the zone), tick_ui_step in every 32-ms interface step and tick_second_step once
// a second.
#include <cstdint>

// The fade of the character and talk screens: 0-100, +10 per interface step while below 100.
extern int16_t screen_fade_level;

void tick_world_effects();
void tick_ui_step();
void tick_second_step();

// The ambient effects of the visible tiles and of the map objects near the view.
void spawn_ambient_effects();
// The falling effect of the zone's ambience (rain, snow, ash ...) near the view.
void spawn_zone_ambience_effect();
// One try of ambient kind 0-15 at world point (x, y); kinds outside do nothing.
void spawn_ambient_effect(int16_t kind, int32_t x, int32_t y);

// Start-of-run state: the screen fade full.
void construct_periodic_tables();

struct item_record;
// One bounce step of an item on the floor; coins that land near the party are picked up.
void update_floor_item(item_record& item);
