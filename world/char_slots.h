#pragma once
// Slot tests on the creature table by index, finding the party's first and main members, and
// the player's selection list. Exchanging two slots, which every rule's references follow, is
// rules/slot_swap.h; choosing and pruning the selection is rules/selection.h.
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
// A usable party member (slots 0-7, char_ok) drawn at random; -1 when there is none.
int16_t random_party_member();
// The highest get_stat value above 0 among active party members (first wins ties), its slot in
// out_slot (the first standing party member when all are 0).
int16_t get_highest_stat(int16_t stat, int16_t* out_slot);
// The sum of get_stat over active party members.
int16_t get_stat_total(int16_t stat);
// The first active party member holding an item of the type (with equipped_only, in slots 0-19)
// answers true; with take it loses one.
bool take_item(int16_t type, bool equipped_only, bool take);
// How many items of the type active party members carry in all.
int16_t num_of_item(int16_t type);
// Usable party members among slots 0 to n - 1.
int16_t count_usable_pcs(int16_t n);
// The first party slot in use with that role; -1 none.
int16_t get_pc_by_role(int16_t role);
// The first party slot in the party (party state 2) with that role; -1 none.
int16_t char_in_party(int16_t role);
// The party member with the role gets the party state (1 absent: health -1; 0 and 2 bring
// health and vitality back to their maxima).
void set_pc_presence(int16_t role, int16_t state);

// ---- creature groups and control ----
// The number of slots of the group holding a char_ok creature; 0 for a group outside 0-39.
int16_t num_chars_in_group(int16_t group);
// The creature of the first used slot, even when it has died since; -1 for a bad group or one
// without a char_ok member.
int16_t first_group_member(int16_t group);
// The player gives this creature its orders: a party slot, or a creature a present party member
// summoned, not of species 1 or 2; never one fading in, terrified or charmed.
bool char_is_player_controlled(int16_t slot);

// ---- the player's selection ----
// Selection: 20 creature slots, -1 empty, used entries packed at the front.
constexpr int16_t selection_size = 20;
extern int16_t selection_slots[selection_size];
bool char_is_selected(int16_t who);
// The first active selected party member, else the first standing one.
int16_t get_selected_pc();
