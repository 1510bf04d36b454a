/*
 * Keeps the fixed array of item records lying in the world and answers questions about any item
 * record by reading its type's entry in item_types. A record counts as present while its type
 * indexes that table, and -1 marks a free slot. Its flags byte holds bits for property, put away
 * and for sale beside a 0..31 bounce counter in bits 3-7. Dropping an item finds a slot, evicting
 * cheap junk if the floor is full, then picks the nearest usable spot around the snapped point,
 * places the body and finally works out where it is drawn.
 */
#include "world/items.h"
#include "world/mouseover.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "world/char_slots.h"
#include "world/settings.h"
#include "world/text_libraries.h"
#include "world/message_log.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/equipment.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/utilities.h"

item_record floor_items[floor_item_count]{};

namespace {

// An item exists only while its type indexes item_types; every getter below checks this before
// reading the type record.
bool type_ok(const item_record& item) { return item.type >= 0 && item.type < item_type_count; }

// No bound check here: callers test type_ok first.
const item_type_record& type_of(const item_record& item) { return item_types[item.type]; }

// Writes at most size - 1 characters plus the terminator; a size of 0 or less leaves buf
// untouched.
void copy_text(char* buf, int size, const char* text) {
  if (size <= 0) return;
  std::snprintf(buf, static_cast<size_t>(size), "%s", text);
}

// The 37 spots tried around a dropped item, in 64-unit steps, nearest first.
constexpr int8_t placement_spots[37][2] = {{0, 0},   {1, 0}, {0, 1},  {-1, 0}, {0, -1},  {1, 1}, {-1, -1}, {1, -1},
                                           {-1, 1},  {2, 0}, {-2, 0}, {0, 2},  {0, -2},  {2, 1}, {2, -1},  {-2, 1},
                                           {-2, -1}, {1, 2}, {-1, 2}, {1, -2}, {-1, -2}, {2, 2}, {2, -2},  {-2, 2},
                                           {-2, -2}, {0, 3}, {3, 0},  {0, -3}, {-3, 0},  {3, 1}, {3, -1},  {-3, 1},
                                           {-3, -1}, {1, 3}, {-1, 3}, {1, -3}, {-1, -3}};

// Screen nudges of an item lying on raised terrain, by its 64-unit quarter of the tile.
constexpr int8_t raised_item_shift[16][2] = {{0, 4},  {3, 2},  {3, 2},  {5, 0},  {-3, 2}, {0, 2},   {3, 0},   {3, -2},
                                             {-3, 2}, {-3, 0}, {0, -2}, {3, -2}, {-5, 0}, {-3, -2}, {-3, -2}, {0, -4}};

}  // namespace

// Gives the type's rule for class k, where any k outside 0..3 reads the artificer field;
// char_can_use_item treats 1 as barred for that class and 2 as that class only.
int16_t class_rule(const item_type_record& t, int k) {
  switch (k) {
    case 0: return t.duelist;
    case 1: return t.stalker;
    case 2: return t.shaman;
    case 3: return t.sorceress;
    default: return t.artificer;
  }
}

// The memset comes first so that init_map_body's setup is not wiped; type -1 then marks the slot
// empty.
void construct_item_record(item_record& item) {
  std::memset(static_cast<void*>(&item), 0, sizeof item);
  init_map_body(item.body);
  item.type = -1;
}

void construct_item_tables() {
  for (item_record& item : floor_items) construct_item_record(item);
}

// A type at or beyond the table's end is reset to -1, turning a bad record into an empty slot;
// other negative types stay as they are but still count as absent.
bool item_exists(item_record& item) {
  if (item.type >= item_type_count) item.type = -1;
  return type_ok(item);
}

// Tests only type >= 0, not the upper bound.
bool item_on_current_layer(const item_record& item) { return item.type >= 0 && item.body.layer == party.current_layer; }

// Only the type is cleared; the other fields stay until the slot is reused.
bool remove_item(item_record& item) {
  if (!item_exists(item)) return false;
  item.type = -1;
  return true;
}

bool item_is_property(const item_record& item) { return item.item_flags & item_flag_property; }
bool item_is_put_away(const item_record& item) { return item.item_flags & item_flag_put_away; }
bool item_is_marked_for_sale(const item_record& item) { return item.item_flags & item_flag_for_sale; }

namespace {
// Flag 1 sets the bit; any other value, 2 included, clears it.
void set_flag_bit(item_record& item, uint8_t bit, int16_t flag) {
  if (flag == 1)
    item.item_flags = static_cast<uint8_t>(item.item_flags | bit);
  else
    item.item_flags = static_cast<uint8_t>(item.item_flags & ~bit);
}
}  // namespace

void set_item_property(item_record& item, int16_t flag) { set_flag_bit(item, item_flag_property, flag); }
void set_item_put_away(item_record& item, int16_t flag) { set_flag_bit(item, item_flag_put_away, flag); }
void mark_item_for_sale(item_record& item, int16_t flag) { set_flag_bit(item, item_flag_for_sale, flag); }

// The bounce counter is the top five bits of the flags byte, 0..31.
int16_t get_item_bounce(const item_record& item) { return item.item_flags >> 3; }

// Clamps to 0..31 and keeps the low three flag bits, so 40 is stored as 31, that is 248 in the
// byte.
void set_item_bounce(item_record& item, int16_t counter) {
  const int c = std::clamp<int>(counter, 0, 31);
  item.item_flags = static_cast<uint8_t>((item.item_flags & 7) | (c << 3));
}

int16_t get_item_variety(const item_record& item) { return type_ok(item) ? type_of(item).variety : -1; }

void get_item_name(const item_record& item, char* buf, int size) {
  copy_text(buf, size, type_ok(item) ? type_of(item).name : "");
}

int16_t get_item_ability(const item_record& item) { return type_ok(item) ? type_of(item).ability : -1; }

// For an ability index outside the table only abil_type is set to -1; the rest of out keeps its
// old contents.
void get_item_ability_record(const item_record& item, ability_record& out) {
  const int16_t a = get_item_ability(item);
  if (a < 0 || a >= num_abilities) {
    out.abil_type = -1;
    return;
  }
  out = abilities[a];
}

int16_t get_item_level(const item_record& item) { return type_ok(item) ? type_of(item).level : 0; }

// Below amount 1 the base value is returned alone; otherwise base times amount, with the base
// halved first for types with an ability, passed through saturate16. Value 15 with an ability at
// amount 4 gives 7 * 4 = 28.
int16_t get_item_value(const item_record& item) {
  if (!type_ok(item)) return 0;
  const item_type_record& t = type_of(item);
  if (item.amount < 1) return t.value;
  if (t.ability > 0) return saturate16(static_cast<int32_t>(t.value / 2) * item.amount);
  return saturate16(static_cast<int32_t>(t.value) * item.amount);
}

// Variety 14 sells for its amount; types worth 30 or more sell for a fifth of get_item_value, so
// value 45 without an ability at amount 2 gives 90 / 5 = 18; cheaper types sell for 0.
int16_t get_item_sell_price(const item_record& item) {
  if (!type_ok(item)) return 0;
  const item_type_record& t = type_of(item);
  if (t.variety == 14) return item.amount;
  if (t.value >= 30) return static_cast<int16_t>(get_item_value(item) / 5);
  return 0;
}

// Stackable items weigh the type's weight times their amount; others weigh it once.
int16_t get_item_weight(const item_record& item) {
  if (!type_ok(item)) return 0;
  const item_type_record& t = type_of(item);
  if (t.variety == 3) return t.weight;
  if (item_is_stackable(item)) return saturate16(static_cast<int32_t>(t.weight) * item.amount);
  return t.weight;
}

// Cheap junk is types 402 to 490 valued under 20; place_floor_item evicts the first such item when
// the floor is full.
bool item_is_cheap_junk(const item_record& item) {
  return type_ok(item) && get_item_value(item) < 20 && item.type >= 402 && item.type <= 490;
}

// Adds the addition of every one of the four stat slots whose code matches, so a type naming a
// stat twice counts both.
int16_t get_item_stat_bonus(const item_record& item, int16_t code) {
  if (!type_ok(item)) return 0;
  const item_type_record& t = type_of(item);
  int32_t sum = 0;
  for (int k = 0; k < 4; ++k)
    if (t.stats_to_affect[k] == code) sum += t.stats_addition[k];
  return saturate16(sum);
}

int16_t get_item_protection(const item_record& item) { return type_ok(item) ? type_of(item).protection : 0; }

// Variety 15 is usable with no ability; any other needs an ability in the table with a
// non-negative type, a variety other than 3, 10 or 12, and at least one charge left.
bool item_has_usable_ability(const item_record& item) {
  if (!type_ok(item)) return false;
  const item_type_record& t = type_of(item);
  if (t.variety == 15) return true;
  if (t.ability < 0 || t.ability >= num_abilities) return false;
  if (abilities[t.ability].abil_type < 0) return false;
  return t.variety != 3 && t.variety != 10 && t.variety != 12 && item.amount > 0;
}

// Varieties 9, 10, 12 and 13 always stack; variety 11 only while its amount is above 0.
bool item_is_stackable(const item_record& item) {
  if (!type_ok(item)) return false;
  const int16_t v = type_of(item).variety;
  return v == 9 || v == 10 || v == 12 || v == 13 || (v == 11 && item.amount > 0);
}

bool item_can_merge(const item_record& item) { return item_is_stackable(item); }

bool item_is_swap_weapon(const item_record& item) {
  const int16_t v = get_item_variety(item);
  return v == 3 || v == 12;
}

// Fixed text chosen by type number; any type not listed gets an empty string.
void get_item_flavor_text(const item_record& item, char* buf, int size) {
  const char* text = "";
  const int16_t t = item.type;
  switch (t) {
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 400:
    case 401:
    case 433:
    case 434: text = "Can be sold in a store."; break;
    case 9: text = "A very high-quality skin. Someone might be able to make something very nice from it."; break;
    case 35: text = "Like pants for your chest!"; break;
    case 197: text = "No adventurer should ever be without a nice, freshly-laundered pair of pants."; break;
    case 438: text = "Very lucky, except maybe for the horse."; break;
    case 442: text = "It's still damp. And twitching slightly. Ewww."; break;
    case 470: text = "Never send to know for whom the bell tolls; it tolls for thee."; break;
    case 482: text = "You should always know where this is."; break;
    case 497: text = "Obscure, incomprehensible magical writings. Might be of value to someone."; break;
    case 580:
    case 581:
    case 582:
    case 593:
    case 594:
    case 595:
    case 596:
    case 598: text = "It bears the mark of Master Hedric Vane, whose forge in Druvel has no equal."; break;
    case 586:
    case 587:
    case 588:
    case 589:
    case 590:
    case 591:
    case 592:
    case 597: text = "A rare, valuable item. Someone in Druvel might be able to craft something out of it."; break;
    default: break;
  }
  copy_text(buf, size, text);
}

// Checks stats 0, 1 and 2 against the type's minimums, then every class rule with the class as
// role % 5; a negative role gives -1, which fails any rule 2 and matches no rule 1.
bool char_can_use_item(const item_record& item, int16_t c, bool check_stats) {
  if (!char_is_active(c) && !char_is_usable(c)) return false;
  if (!type_ok(item)) return false;
  const item_type_record& t = type_of(item);
  const creature_record& cr = creatures[c];
  if (check_stats && (get_stat(cr, 0) < t.min_str || get_stat(cr, 1) < t.min_dex || get_stat(cr, 2) < t.min_int))
    return false;
  const int cls = cr.role >= 0 ? cr.role % 5 : -1;
  for (int k = 0; k < 5; ++k) {
    const int16_t rule = class_rule(t, k);
    if (rule == 1 && cls == k) return false;
    if (rule == 2 && cls != k) return false;
  }
  return true;
}

// A negative type leaves the flags and amount untouched. An amount of 0 or less takes the type's
// charges, or 0 when the type is out of range.
void init_item_of_type(item_record& item, int16_t type, int16_t property, int16_t amount) {
  item.type = type;
  if (type < 0) return;
  item.item_flags = 0;
  set_item_property(item, property);
  if (amount > 0)
    item.amount = amount;
  else
    item.amount = type_ok(item) ? type_of(item).charges : 0;
}

// Type ranges are tried before the variety, so type 352 sounds 221 whatever its variety. Within
// variety 2, type 60 gives 204 (over 54, not over 66). A missing type has variety -1 and falls
// through to 200.
int16_t get_item_sound(const item_record& item) {
  const int16_t t = item.type;
  if (t >= 351 && t <= 363) return 221;
  if (t >= 157 && t <= 160) return 222;
  if (t >= 385 && t <= 392) return 223;
  if ((t >= 367 && t <= 374) || (t >= 110 && t <= 124)) return 224;
  const int16_t v = get_item_variety(item);
  if (v == 2) {
    if (t > 66) return 205;
    if (t > 54) return 204;
    if (t > 44) return 203;
  }
  if (v == 3) {
    if (t > 129) return 208;
    if (t > 94) return 207;
  }
  if (v == 17 && type_ok(item) && type_of(item).protection > 6) return 217;
  static constexpr int16_t by_variety[22] = {200, 201, 202, 206, 209, 210, 211, 212, 213, 200, 200,
                                             200, 200, 200, 5,   200, 215, 216, 206, 218, 219, 220};
  if (v >= 0 && v < 22) return by_variety[v];
  return 200;
}

// A zero move first refreshes the body's screen box, then the box is shifted: 6 pixels down by
// default, and for an item not put away on an impassable square, up by the terrain height plus a
// nudge chosen by its 64-unit quarter of the tile.
void update_item_screen_rect(item_record& item) {
  if (!type_ok(item)) return;
  move_map_body_by(item.body, 0, 0);
  short_rect& s = item.body.screen_box;
  int dy = 6;
  int dx = 0;
  if (!item_is_put_away(item) && !rect_is_passable(item.body.box, nullptr, false)) {
    const int32_t x = item.body.box.left;
    const int32_t y = item.body.box.top;
    dy -= get_terrain_vertical_offset_at(x, y);
    // Column quarter times 4 plus row quarter: x 200 and y 70 within the tile give 3 * 4 + 1 = 13.
    const int i = ((x & 255) / 64) * 4 + (y & 255) / 64;
    dx += raised_item_shift[i][0];
    dy += raised_item_shift[i][1];
  }
  // Each count lifts the item 2 pixels, but from 20 up 4 per count minus 80 comes back, so the
  // lift peaks at 20: 19 gives 38 up, 20 gives 40, 31 only 18.
  const int b = get_item_bounce(item);
  dy -= 2 * b;
  if (b >= 20) dy += 4 * b - 80;
  s.left = static_cast<int16_t>(s.left + dx);
  s.right = static_cast<int16_t>(s.right + dx);
  s.top = static_cast<int16_t>(s.top + dy);
  s.bottom = static_cast<int16_t>(s.bottom + dy);
}

// The first slot on the current layer whose position matches exactly, or -1.
int16_t floor_item_at_loc(int32_t x, int32_t y) {
  for (int k = 0; k < floor_item_count; ++k) {
    const item_record& f = floor_items[k];
    if (item_on_current_layer(f) && f.body.position.x == x && f.body.position.y == y) return static_cast<int16_t>(k);
  }
  return -1;
}

// Snaps the drop point to the 64-unit grid before anything else, so the spots and the item search
// all work on grid corners.
bool place_floor_item(const item_record& item, int32_t x, int32_t y, int16_t* out, int16_t layer, bool bounce) {
  if (!type_ok(item)) return false;
  x &= ~63;
  y &= ~63;
  if (!loc_in_map_bounds(x, y)) return false;
  // Takes the lowest free slot.
  int k = -1;
  for (int i = 0; i < floor_item_count && k < 0; ++i)
    if (floor_items[i].type < 0) k = i;
  // A full floor makes room by dropping the first piece of cheap junk; it comes back when the
  // new item finds no spot after all, so a refused drop loses nothing.
  item_record junk;
  bool junk_removed = false;
  if (k < 0) {
    for (int i = 0; i < floor_item_count; ++i) {
      if (item_is_cheap_junk(floor_items[i])) {
        junk = floor_items[i];
        junk_removed = true;
        remove_item(floor_items[i]);
        k = i;
        break;
      }
    }
  }
  if (k < 0) return false;

  const bool put_away = item_is_put_away(item);
  bool found = false;
  int32_t sx = 0, sy = 0;
  // A bounced item starts at spot 1 and so never lands on the drop square itself.
  for (int i = bounce ? 1 : 0; i < 37 && !found; ++i) {
    sx = x + 64 * placement_spots[i][0];
    sy = y + 64 * placement_spots[i][1];
    // A spot beyond the map's edge would put the item where no one can reach it.
    if (!loc_in_map_bounds(sx, sy)) continue;
    // A put-away item takes the first in-bounds spot with no passability or crowding test.
    if (put_away) {
      found = true;
      break;
    }
    const int_rect square = make_int_rect(sy, sx, sy + 64, sx + 64);
    // Items may lie under creatures: only terrain and objects refuse a spot.
    if (!rect_is_passable(square, nullptr, false)) continue;
    // The last spot accepts a square that already holds an item, so a crowded floor still takes
    // the drop when that square is passable.
    if (i == 36 || floor_item_at_loc(sx, sy) < 0) found = true;
  }
  if (!found) {
    if (junk_removed) floor_items[k] = junk;
    return false;
  }

  item_record& f = floor_items[k];
  f = item;
  place_map_body(f.body, sx, sy, 64, 64, 36, 36);
  f.body.layer = layer;
  set_item_bounce(f, bounce ? static_cast<int16_t>(31 - get_ran(1, 0, 4)) : 0);
  // The screen box depends on the bounce set just above, so it is worked out last.
  update_item_screen_rect(f);
  // out is written only on success.
  if (out) *out = static_cast<int16_t>(k);
  return true;
}

// Builds the record on the stack and places it without bounce; a negative or unknown type, no free
// slot or no usable spot all give false.
bool create_floor_item(int16_t type, int32_t x, int32_t y, int16_t property, int16_t amount, int16_t layer) {
  item_record item;
  construct_item_record(item);
  init_item_of_type(item, type, property, amount);
  return place_floor_item(item, x, y, nullptr, layer, false);
}
