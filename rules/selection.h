#pragma once
// The player's selection: the creatures the orders go to, chosen by clicks, the drag box, keys
// and the rules (a creature that falls or leaves drops out).
#include <cstdint>

// The list itself (selection_slots), char_is_selected and get_selected_pc are the creature
// slots' (world/char_slots.h): the drawing below the rules reads them.
int16_t count_selection();
void clear_selection();
void select_char(int16_t slot);
void set_pc_inactive(int16_t slot, int16_t flag);
void prune_selection();
void remove_selection_entry(int16_t n);
bool selection_has_controllable();
// Selects every standing player-controlled creature; centre != 0 centres the view on the first.
void select_party(int16_t centre);
// 0 always; any other mode only while a controllable creature is selected.
void set_ui_mode(int16_t mode);
