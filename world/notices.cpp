/*
 * Holds the floating notice texts and their fade counters, with setters that cut every text to 511
 * characters and a NUL.
 */
#include "world/notices.h"

#include <cstdio>
#include <cstring>

char terrain_string[notice_size];
point terrain_string_point{0, 0};
int16_t terrain_string_range = 0;
int16_t terrain_string_fade = 0;
char top_string[notice_size];
int16_t top_string_fade = 0;
char aim_string[notice_size];
int16_t aim_string_fade = 0;

char inventory_help_line[notice_size] = "";

void set_inventory_help_line(const char* text) {
  std::snprintf(inventory_help_line, sizeof inventory_help_line, "%s", text ? text : "");
}

void copy_notice(char* to, const char* from) {
  const size_t n = strnlen(from, notice_size - 1);
  std::memcpy(to, from, n);
  to[n] = '\0';
}

void set_terrain_string_range(const char* text, int16_t tile_x, int16_t tile_y, int16_t range) {
  terrain_string_point = point{tile_x, tile_y};
  terrain_string_range = range;
  char cut[notice_size];
  copy_notice(cut, text != nullptr ? text : "");
  // The point and range are always taken, but the fade restarts only when the text changes, so
  // setting the same text every frame keeps it steady.
  if (std::strcmp(cut, terrain_string) == 0) return;
  std::memcpy(terrain_string, cut, sizeof cut);
  terrain_string_fade = 0;
}

void clear_top_string() { top_string[0] = '\0'; }

void set_aim_string(const char* text) {
  char cut[notice_size];
  copy_notice(cut, text != nullptr ? text : "");
  if (std::strcmp(cut, aim_string) == 0) return;
  std::memcpy(aim_string, cut, sizeof cut);
  aim_string_fade = 0;
}

int16_t dismiss_terrain_string() {
  // Only a message of range -1 is emptied; a string with a range is left as it is.
  if (terrain_string_range == -1) terrain_string[0] = '\0';
  return terrain_string_range;
}
