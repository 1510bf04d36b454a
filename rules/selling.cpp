/*
 * Sells a party member's item stack to a shop and keeps the junk bag, a row of the zone item
 * store. sell_item_to_shop prices only the units sold, hands whole shop units back to the shop's
 * stock in its (count - 1) x 1000 + type form, and then pays. The junk bag functions keep its
 * items packed from slot 0, and sell_junk_bag pays one 32-bit total.
 */
#include "rules/selling.h"

#include <algorithm>
#include <string>

#include "rules/movement.h"
#include "world/message_log.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/equipment.h"
#include "world/party_record.h"
#include "world/utilities.h"

namespace {

// Shop stock entries: (count - 1) x 1000 + type for 1 to 20 units, 20000 + type and above an
// unlimited supply.
constexpr int16_t unlimited_stock = 20000;
constexpr int16_t max_stocked_units = 20;

item_record* junk_bag() { return stored_zone_items.items[junk_bag_row]; }

// The coins rise by a total that may pass 16 bits; the purse holds at most its limit.
void add_party_coins(int32_t amount) {
  // Summed in 64 bits, passed through hold_int32, then held to 0..max_party_coins.
  party.coins = clamp_int(0, max_party_coins, hold_int32(int64_t{party.coins} + amount));
}

// The shop takes `units` units of the item type back into its stock.
void restock_shop(int16_t shop, int16_t type, int16_t units) {
  int16_t* stock = party.shop_stock[shop];
  bool found = false;
  // Every entry of the type is raised, not just the first.
  for (int i = 0; i < shop_stock_entries; ++i) {
    int16_t& entry = stock[i];
    if (entry < 0 || entry % 1000 != type) continue;
    found = true;
    // Example: entry 2014 with 5 units back gives held 2, and 2 + 5 < 20, so 7014, eight units;
    // entry 15014 with 5 reaches 20 and becomes unlimited (20014).
    const int16_t held = static_cast<int16_t>(entry / 1000);  // one less than the units held
    if (held >= max_stocked_units) continue;                  // already unlimited
    if (held + units < max_stocked_units)
      entry = static_cast<int16_t>(entry + units * 1000);
    else
      entry = static_cast<int16_t>(type + unlimited_stock);
  }
  if (found) return;
  // With no entry of the type, the first empty entry takes the units; with none empty, the stock
  // is left as it was.
  for (int i = 0; i < shop_stock_entries; ++i) {
    if (stock[i] >= 0) continue;
    stock[i] = units >= max_stocked_units ? static_cast<int16_t>(type + unlimited_stock)
                                          : static_cast<int16_t>(type + (units - 1) * 1000);
    return;
  }
}

}  // namespace

void sell_item_to_shop(int16_t c, int16_t item_slot, int16_t amount, int16_t shop, bool show) {
  if (c < 0 || c >= creature_slots || item_slot < 0 || item_slot >= char_item_slots) {
    add_log_line("Error: Item to sell out of range.", log_kind_red);
    return;
  }
  creature_record& who = creatures[c];
  item_record& item = who.items[item_slot];
  if (item.type < 0 || item.type >= num_item_types) return;
  const int16_t n = std::max<int16_t>(0, std::min(amount, item.amount));
  const int16_t rest = static_cast<int16_t>(item.amount - n);
  // The amount is cut to the units sold so the price covers only them, and it is put back whole
  // when nothing would be paid.
  item.amount = n;
  const int16_t price = get_item_sell_price(item);
  if (price < 1) {
    item.amount = static_cast<int16_t>(n + rest);
    return;
  }
  const int16_t type = item.type;
  if (shop >= 0 && shop < num_shops) {
    const int16_t stack = item_types[type].charges;
    int16_t units = 0;
    bool stocking = true;
    // Shop units are whole stacks of the type's charges: with charges 10, selling 25 gives 2 units
    // and selling 5 gives none; a type without charges gives 1 unit.
    if (stack < 1)
      units = 1;
    else if (stack <= n)
      units = static_cast<int16_t>(n / stack);
    else
      stocking = false;  // too few to make one shop unit
    if (stocking) restock_shop(shop, type, std::max<int16_t>(1, units));
  }
  if (show) {
    add_log_line_parts("You Sell: ", item_types[type].name, " for ", "", price, " coins.", 0);
  }
  if (rest == 0)
    construct_item_record(item);
  else
    item.amount = rest;
  merge_char_item_stacks(who);
  add_party_coins(price);
}

bool add_to_junk_bag(const item_record& item) {
  item_record* bag = junk_bag();
  for (int i = 0; i < junk_bag_size; ++i) {
    if (bag[i].type >= 0) continue;
    bag[i] = item;
    return true;
  }
  return false;
}

void remove_from_junk_bag(int16_t n) {
  if (n < 0 || n >= junk_bag_size) return;
  construct_item_record(junk_bag()[n]);
  compact_junk_bag();
}

void compact_junk_bag() {
  // One pass keeps the order: each item moves down to the next free slot.
  item_record* bag = junk_bag();
  int filled = 0;
  for (int i = 0; i < junk_bag_size; ++i) {
    if (bag[i].type < 0) continue;
    if (i != filled) {
      // Example: items at 0, 2 and 5 end at 0, 1 and 2; each slot moved from is emptied.
      bag[filled] = bag[i];
      construct_item_record(bag[i]);
    }
    ++filled;
  }
}

item_record get_junk_bag_item(int16_t n) {
  item_record item;
  construct_item_record(item);
  if (n >= 0 && n < junk_bag_size) item = junk_bag()[n];
  return item;
}

int32_t sell_junk_bag() {
  item_record* bag = junk_bag();
  int32_t total = 0;
  bool paid = false;
  for (int i = 0; i < junk_bag_size; ++i) {
    item_record& item = bag[i];
    // Items worth nothing stay in the bag; an item whose sell price is 0 is still taken out,
    // unpaid.
    if (item.type < 0 || get_item_value(item) <= 0) continue;
    const int16_t price = get_item_sell_price(item);
    if (price > 0) paid = true;
    total += price;
    construct_item_record(item);
  }
  compact_junk_bag();
  // No line and no coins unless some item paid more than 0; the total is returned all the same.
  if (paid) {
    add_party_coins(total);
    add_log_line("You sell everything in your junk bag.", log_kind_normal);
    add_log_line(("You receive: " + std::to_string(total) + " coins.").c_str(), log_kind_normal);
  }
  return total;
}
