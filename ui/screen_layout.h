#pragma once
// The fixed rectangles of the screens' controls, computed once at start-up. Every rectangle
// is relative to its screen's window.
#include <cstdint>

#include "world/geometry.h"

// Inventory, forge and sell screen: ground and junk-bag cells, the 55 item places (0-19
// equipped, 20-54 pack) and the small corner box of each place.
extern short_rect ground_cell_rects[15];
extern short_rect item_place_rects[55];
extern short_rect item_corner_rects[55];
// Character creation and training: statistic rows with their value and the + and - buttons,
// the small cells, the skill squares and each square's box.
extern short_rect stat_row_rects[4];
extern short_rect stat_value_rects[4];
extern short_rect stat_plus_rects[4];   // the button at x 173
extern short_rect stat_minus_rects[4];  // the button at x 153
extern short_rect small_cell_rects[8];
extern short_rect skill_square_rects[13];
extern short_rect skill_box_rects[13];
// Talk screen.
extern short_rect talk_portrait_rect;
// Dialogs: the game menu's buttons, the choice lines and icons.
extern short_rect game_menu_button_rects[10];
extern short_rect choice_line_rects[14];
extern short_rect choice_icon_rects[24];
// Text lines shared by the dialogs, the save screen and the journal.
extern short_rect text_line_rects[24];
// Save and load screen.
extern short_rect save_row_rects[6];
extern short_rect save_slot_rects[20];
extern short_rect save_slot_text_rects[20];
// Shop rows.
extern short_rect shop_icon_rects[12];
extern short_rect shop_name_rects[12];
extern short_rect shop_second_line_rects[12];
extern short_rect shop_row_rects[12];
extern short_rect shop_price_rects[12];
// Settings screen.
extern short_rect settings_line_rects[54];
extern short_rect settings_row_rects[26];
// Medals screen.
extern short_rect medal_cell_rects[30];

// Computes every set above and empties the dialogue-node table.
void layout_play_screen();
