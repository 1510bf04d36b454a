#pragma once
// A creature's 55 item slots: what each is for, where an item goes when equipped, and giving,
// taking, counting, merging and equipping items, with weight and encumbrance.
#include <cstdint>

#include "world/creatures.h"
#include "world/items.h"

// Item slots 0-11 are equipped, 12-15 scarab slots, 16-19 Quick Use slots, 20-54 the pack.
inline constexpr int first_scarab_slot = 12;
inline constexpr int first_quick_use_slot = 16;
inline constexpr int first_pack_slot = 20;
inline constexpr int equipped_slot_count = 16;  // 0-15 count as equipped

// Equip slot of an item variety 0-24; -1 when the variety cannot be equipped or is unknown.
int16_t get_variety_equip_slot(int16_t variety);

// Items in slots 0-15 with that enhancement: mode 0 all but the weapons (0 and 11), mode 1
// only the weapons, mode 2 all sixteen.
int16_t count_char_enhancement(const creature_record& c, int16_t enhancement, int16_t mode);
bool add_item_to_char(creature_record& c, item_record item);
bool take_char_item(creature_record& c, int16_t type, bool take, bool equipped_only);
int16_t count_char_item(const creature_record& c, int16_t type);
// Tenths of a pound over slots 0-15.
int32_t get_char_equipped_weight(const creature_record& c);
int32_t get_char_carry_capacity(const creature_record& c);
int16_t get_char_encumbrance(const creature_record& c);
bool reward_give(creature_record& c, int16_t type);
// slot -1 equips by variety; out receives an item handed back, or is emptied.
bool equip_char_item(creature_record& c, item_record item, item_record& out, int16_t slot);
void merge_char_item_stacks(creature_record& c);
