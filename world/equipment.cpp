#include "world/equipment.h"

#include <algorithm>
#include <cstdint>

#include "world/sound.h"
#include "world/message_log.h"
#include "world/notices.h"
#include "world/definitions.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/utilities.h"

namespace {

// Equip slot by item variety; -1 cannot be equipped.
constexpr int16_t variety_equip_slots[25] = {-1, 1,  2,  0, 3, 7, 6,  5,  4,  -1, -1, -1, -1,
                                             -1, -1, -1, 9, 8, 0, 11, 10, 12, -1, -1, -1};

bool has_item(const item_record& item) { return item.type >= 0 && item.type < item_type_count; }

void empty_item(item_record& item) { item.type = -1; }

// After any change to what a party member carries: merge its pack and refresh its maxima.
void settle_after_change(creature_record& c) {
  if (char_is_pc(c)) merge_char_item_stacks(c);
  recalc_char_maxima(c);
}

}  // namespace

int16_t get_variety_equip_slot(int16_t variety) {
  // Varieties outside the table cannot be equipped.
  if (variety < 0 || variety >= 25) return -1;
  return variety_equip_slots[variety];
}

int16_t count_char_enhancement(const creature_record& c, int16_t enhancement, int16_t mode) {
  int16_t n = 0;
  for (int s = 0; s < equipped_slot_count; ++s) {
    const bool weapon_slot = s == 0 || s == 11;
    if (mode == 0 && weapon_slot) continue;
    if (mode == 1 && !weapon_slot) continue;
    if (has_item(c.items[s]) && c.items[s].enhancement == enhancement) ++n;
  }
  return n;
}

bool add_item_to_char(creature_record& c, item_record item) {
  set_item_property(item, 0);
  if (char_is_pc(c) && get_item_variety(item) == 14) {
    play_sound(5);
    alter_party_coins(get_item_value(item));
    return true;
  }
  if (item.amount > 0 && item_is_stackable(item)) {
    // A stack never passes the cap: an item that does not fit whole starts a new stack.
    for (item_record& held : c.items) {
      if (held.type != item.type) continue;
      if (static_cast<int32_t>(held.amount) + item.amount > max_stack_amount) continue;
      held.amount = static_cast<int16_t>(held.amount + item.amount);
      return true;
    }
  }
  for (int s = first_pack_slot; s < char_item_slots; ++s) {
    if (has_item(c.items[s])) continue;
    c.items[s] = item;
    set_item_put_away(c.items[s], 0);
    settle_after_change(c);
    return true;
  }
  return false;
}

bool take_char_item(creature_record& c, int16_t type, bool take, bool equipped_only) {
  const int last = equipped_only ? first_pack_slot : char_item_slots;
  for (int s = 0; s < last; ++s) {
    item_record& item = c.items[s];
    if (!has_item(item) || item.type != type) continue;
    if (take) {
      if (item.amount < 2 || get_item_variety(item) == 3)
        empty_item(item);
      else
        --item.amount;
    }
    settle_after_change(c);
    return true;
  }
  return false;
}

int16_t count_char_item(const creature_record& c, int16_t type) {
  int32_t n = 0;
  for (const item_record& item : c.items)
    if (has_item(item) && item.type == type) n += item.amount >= 2 ? item.amount : 1;
  return static_cast<int16_t>(std::min<int32_t>(n, 32767));
}

int32_t get_char_equipped_weight(const creature_record& c) {
  int32_t w = 0;
  for (int s = 0; s < equipped_slot_count; ++s) w += get_item_weight(c.items[s]);
  return w;
}

int32_t get_char_carry_capacity(const creature_record& c) { return 40 * static_cast<int32_t>(get_stat(c, 0)) + 300; }

int16_t get_char_encumbrance(const creature_record& c) {
  const int16_t d = static_cast<int16_t>(get_char_equipped_weight(c) - get_char_carry_capacity(c));
  if (d < 0) return 0;
  return static_cast<int16_t>(d / 50 + 1);
}

bool reward_give(creature_record& c, int16_t type) {
  if (type < 0 || type >= item_type_count) return false;
  item_record item;
  construct_item_record(item);
  init_item_of_type(item, type, 0, item_types[type].charges);
  return add_item_to_char(c, item);
}

bool equip_char_item(creature_record& c, item_record item, item_record& out, int16_t slot) {
  if (!has_item(item)) return false;
  if (is_combat() && c.ap < 1000) {
    add_log_line("Equip: Failed. Not enough action points.", 1);
    set_inventory_help_line("Equip item failed. You don't have enough action points.");
    return false;
  }
  if (!char_can_use_item(item, c.slot, true)) return false;
  int16_t target = get_variety_equip_slot(get_item_variety(item));
  if (slot >= 0) target = slot;
  // Only the 55 item slots exist: anything beyond is refused.
  if (target < 0 || target >= char_item_slots) return false;

  item_record& held = c.items[target];
  auto finish_equip = [&] {
    empty_item(out);
    if (is_combat()) deduct_char_ap(c, 1000);
    recalc_char_maxima(c);
    return true;
  };
  if (!has_item(held)) {
    held = item;
    return finish_equip();
  }

  if (held.type == item.type && item_can_merge(held) &&
      static_cast<int32_t>(held.amount) + item.amount <= max_stack_amount) {
    held.amount = static_cast<int16_t>(held.amount + item.amount);
    recalc_char_maxima(c);
    return true;
  }

  if (is_combat()) {
    // The new item takes the slot before the old one goes to the pack: when the slot is itself
    // a pack slot, the old item would otherwise be given back to the very slot it left and be
    // overwritten there.
    const item_record old = held;
    held = item;
    if (!add_item_to_char(c, old)) {
      add_log_line("Equip: Failed. No room in pack to replace equipped item.", 1);
      held = old;
      return false;
    }
    // The pack may have merged the new item into an earlier stack: the slot is not touched again.
    return finish_equip();
  }
  out = held;
  held = item;
  recalc_char_maxima(c);
  return true;
}

void merge_char_item_stacks(creature_record& c) {
  bool merged = true;
  while (merged) {
    merged = false;
    for (int i = first_pack_slot; i < char_item_slots - 1; ++i) {
      item_record& a = c.items[i];
      for (int j = i + 1; j < char_item_slots; ++j) {
        item_record& b = c.items[j];
        if (!has_item(a) || !has_item(b) || a.type != b.type || !item_can_merge(a)) continue;
        const int32_t sum = static_cast<int32_t>(a.amount) + b.amount;
        if (sum > max_stack_amount) continue;
        a.amount = static_cast<int16_t>(sum);
        empty_item(b);
        merged = true;
      }
    }
  }
}
