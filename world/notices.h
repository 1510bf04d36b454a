#pragma once
// The floating notices' texts: the terrain string, which also carries print_message's message
// box, and the top string. Any floor may set or dismiss them; the frame draws them
// (render/text.h).
#include <cstdint>

#include "world/geometry.h"

constexpr int notice_size = 512;
// The terrain string: shown while the acting party member stays within `range` tiles of its
// point; range -1 is a message of print_message, which stays until the next click or key.
extern char terrain_string[notice_size];
extern point terrain_string_point;  // tiles
extern int16_t terrain_string_range;
extern int16_t terrain_string_fade;  // 0-100
extern char top_string[notice_size];
extern int16_t top_string_fade;
// The aim line: while the game waits for the target of an ability or a draught, the line that
// names it and says that Escape cancels, shown every frame until the aim ends (empty for none).
extern char aim_string[notice_size];
extern int16_t aim_string_fade;

// The inventory screen's help line: the open mode's instruction, or the result of the last
// action there. The item rules set it too (equipping refused in combat), so it lives with the
// other notices; the inventory screen draws it.
extern char inventory_help_line[notice_size];
// Sets the help line to the text (empty for none).
void set_inventory_help_line(const char* text);

// Copies at most notice_size - 1 characters and the NUL.
void copy_notice(char* to, const char* from);
void set_terrain_string_range(const char* text, int16_t tile_x, int16_t tile_y, int16_t range);
void clear_top_string();
// The aim line for this frame; a new line fades in afresh.
void set_aim_string(const char* text);
// On a click or key: empties the terrain string when it is a message (range -1); answers the
// range.
int16_t dismiss_terrain_string();
