#pragma once
// Items: the item record (carried, on the floor, stored for another zone, on the cursor), the
// queries on an item's type, descriptions and the current zone's floor-item pool.
#include <cstddef>
#include <cstdint>

#include "world/map_body.h"

// One item wherever it is. Saved raw (floor items, the zone item store, inside creatures).
// A record declared without an initialiser is already an empty item, every byte set, so no
// field of one built in place (a shop's ware, a price probe) is ever read unset.
struct item_record {
  int16_t type = -1;  // item type 0-599; -1 no item
  uint8_t pad2[2] = {0, 0};
  map_body body{};          // position and boxes while on the floor
  int16_t amount = 0;       // count of a stack, or charges
  uint8_t item_flags = 0;   // bit 0 property, 1 put away, 2 marked for sale, 3-7 bounce counter
  uint8_t enhancement = 0;  // forge enhancement 0 none, 1-10
};
static_assert(sizeof(item_record) == 60);
static_assert(offsetof(item_record, body) == 4);
static_assert(offsetof(item_record, amount) == 56);
static_assert(offsetof(item_record, item_flags) == 58);
static_assert(offsetof(item_record, enhancement) == 59);

inline constexpr int item_type_count = 600;
inline constexpr int floor_item_count = 800;
// Stacks never grow past this by merging.
inline constexpr int max_stack_amount = 30000;

// The current zone's floor items, both layers.
extern item_record floor_items[floor_item_count];

// Construction: type -1, body constructed, amount 0, flags 0, enhancement 0.
void construct_item_record(item_record& item);
// Start-of-run construction of the floor-item pool.
void construct_item_tables();

struct creature_record;
struct ability_record;

// --- flag bits ---
inline constexpr uint8_t item_flag_property = 1;
inline constexpr uint8_t item_flag_put_away = 2;
inline constexpr uint8_t item_flag_for_sale = 4;

// --- queries on an item (an empty item has no type 0-599) ---
// A type of 600 or more is cleared to -1 on the way: later code relies on that clean-up.
struct item_type_record;
// The five class rules of an item type in class order (0 Duelist .. 4 Artificer).
int16_t class_rule(const item_type_record& t, int k);

bool item_exists(item_record& item);
bool item_on_current_layer(const item_record& item);
bool remove_item(item_record& item);
bool item_is_property(const item_record& item);
bool item_is_put_away(const item_record& item);
bool item_is_marked_for_sale(const item_record& item);
void set_item_property(item_record& item, int16_t flag);
void set_item_put_away(item_record& item, int16_t flag);
void mark_item_for_sale(item_record& item, int16_t flag);
int16_t get_item_bounce(const item_record& item);
void set_item_bounce(item_record& item, int16_t counter);
int16_t get_item_variety(const item_record& item);
// Copies the type's name into buf (size bytes, always NUL-terminated); empty for no item.
void get_item_name(const item_record& item, char* buf, int size);
int16_t get_item_ability(const item_record& item);
// Copies the ability record of the item's ability into out; for no item or no ability only
// out's ability type is set, to -1.
void get_item_ability_record(const item_record& item, ability_record& out);
int16_t get_item_level(const item_record& item);
int16_t get_item_value(const item_record& item);
int16_t get_item_sell_price(const item_record& item);
// Tenths of a pound.
int16_t get_item_weight(const item_record& item);
bool item_is_cheap_junk(const item_record& item);
int16_t get_item_stat_bonus(const item_record& item, int16_t code);
int16_t get_item_protection(const item_record& item);
bool item_has_usable_ability(const item_record& item);
bool item_is_stackable(const item_record& item);
bool item_can_merge(const item_record& item);
bool item_is_swap_weapon(const item_record& item);
void get_item_flavor_text(const item_record& item, char* buf, int size);
// Whether creature slot c may use (equip) the item: class rules and, with the check, the
// minimum statistics.
bool char_can_use_item(const item_record& item, int16_t c, bool check_stats);
void init_item_of_type(item_record& item, int16_t type, int16_t property, int16_t amount);
int16_t get_item_sound(const item_record& item);

// --- floor items ---
void update_item_screen_rect(item_record& item);
// Places a copy of item on the floor near (x, y); out receives its floor index when given.
bool place_floor_item(const item_record& item, int32_t x, int32_t y, int16_t* out, int16_t layer, bool bounce);
bool create_floor_item(int16_t type, int32_t x, int32_t y, int16_t property, int16_t amount, int16_t layer);
int16_t floor_item_at_loc(int32_t x, int32_t y);
