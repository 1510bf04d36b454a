#pragma once
// Slot tests on the creature table by index, and finding the party's first and main members.
#include <cstdint>

// 0-229 and in use; a party member must also stand (health >= 0) and be in the party (2).
bool char_is_active(int16_t n);
// 0-229 and on the current layer; a party member must also have health >= 0.
bool char_is_present(int16_t n);
// 0-229 and in use.
bool char_slot_used(int16_t n);
// char_is_active, except in the script-set mode where only party slots in use with party
// state 0 or 2 count.
bool char_is_usable(int16_t n);
// The first party slot that is char_ok, or -1.
int16_t get_first_pc();
// The first char_ok party slot with role 0-9, or -1.
int16_t get_main_pc();
// The highest get_stat value above 0 among active party members (first wins ties), its slot in
// out_slot (the first standing party member when all are 0).
int16_t get_highest_stat(int16_t stat, int16_t* out_slot);
