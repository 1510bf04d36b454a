// The inventory, forge and sell screen (see ui/inventory_screen.h).
#include "ui/inventory_screen.h"
#include "world/notices.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kit/picture.h"
#include "render/effect_drawing.h"
#include "rules/item_descriptions.h"
#include "world/attached_effects.h"
#include "render/draw.h"
#include "render/object_drawing.h"
#include "render/sfx.h"
#include "world/sound.h"
#include "render/sprite_cache.h"
#include "render/text.h"
#include "rules/ability_effects.h"
#include "rules/attacks.h"
#include "world/char_slots.h"
#include "rules/combat.h"
#include "rules/groups.h"
#include "rules/main_loop.h"
#include "rules/medals.h"
#include "rules/selling.h"
#include "rules/shop_stock.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/hints.h"
#include "world/hint_state.h"
#include "world/message_log.h"
#include "world/mouseover.h"
#include "rules/selection.h"
#include "ui/screen_layout.h"
#include "world/settings.h"
#include "ui/talk_screen.h"
#include "ui/screen_buttons.h"
#include "ui/widgets.h"
#include "ui/windows.h"
#include "world/combat_turn.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/equipment.h"
#include "world/map_objects.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/window_slots.h"

// The item held on the mouse cursor, shared by every click handler and by drawing. Type -1 marks
// an empty cursor, because has() accepts only types from 0 up to item_type_count - 1.
item_record cursor_item = [] {
  item_record item{};
  item.type = -1;
  return item;
}();

// Screen state set by open_inventory_screen and read by the clicks and the drawing below: which
// grid is shown (ground, container or forge), the point that finds the container, whether the junk
// bag replaces that grid, sell mode and its shop, and the creature whose slots are shown.
int16_t inventory_mode = inventory_ground;
point inventory_ground_point{0, 0};
int16_t inventory_container_object = -1;
int16_t inventory_junk_bag_shown = 0;
int16_t inventory_sell_mode = 0;
int16_t inventory_sell_shop = -1;
// -1 when no creature is shown. shown() turns any out-of-range value into nullptr, and the click
// and draw entry points then return at once.
int16_t inventory_shown_char = -1;
// Where grid drops land in ground mode. Opening sets it to the shown creature's position when that
// creature is active, else the first PC's, else the opening point.
point inventory_drop_point{0, 0};
// Nonzero replaces the whole screen with a help page; forge_help_page is the only page drawn here.
// OK or Escape sets it back to 0 before it can close the screen.
int16_t inventory_help_page = 0;
// Rows scrolled, ten entries to a row: grid cell i shows entry scroll * 10 + i. With 15 cells,
// scroll 1 shows entries 10 to 24, so neighbouring scroll positions share five entries.
int16_t inventory_scroll = 0;
// The ui_mode in force when the screen opened; close_inventory_screen puts it back.
int16_t inventory_saved_mode = 0;
// Indices into floor_items, packed from the front and ended by the first -1. Only
// list_inventory_ground_items fills it, and remove_ground_list_entry keeps it packed.
int16_t inventory_ground_list[inventory_ground_list_size];
// The background is loaded on opening when not already held, and freed on close. The portrait is
// freed on opening and loaded lazily by the drawing, so a new member's picture replaces the old
// one.
picture_slot inventory_background_picture;
picture_slot inventory_portrait_picture;

// Window-relative, like every rectangle below; draw_screen_ok_button draws into the same place
// that the click handler tests.
const short_rect screen_ok_button_rect = corners(622, 533, 668, 579);

namespace {

// Runestone item types form one continuous range. The forge needs one of them before it opens, and
// combine_forge_items turns a stone's place in this range into the enhancement number.
constexpr int16_t first_runestone = 525;
constexpr int16_t last_runestone = 534;
constexpr int16_t starter_item_type = 20;  // the item hint 0 teaches the player to equip
// Values returned by get_item_variety. Shields and two-handed weapons exclude each other on the
// picture, coins go to the purse instead of the pack, and scarabs fit only the scarab slots.
constexpr int16_t variety_shield = 4;
constexpr int16_t variety_coins = 14;
constexpr int16_t variety_two_handed = 18;
constexpr int16_t variety_scarab = 21;
// AP charged for taking an item from the grid in combat; also the least AP an active fighter needs
// to equip something.
constexpr int32_t take_ap = 1000;
// theft_is_seen skips any creature whose box lies farther than this from the item's box.
// list_inventory_ground_items skips floor items farther than ground_reach from the party on the
// larger axis.
constexpr int32_t theft_sight_gap = 1536;
constexpr int32_t ground_reach = 1024;
constexpr int16_t forge_help_page = 4;
constexpr int16_t background_graphic = 130;
constexpr int16_t first_portrait_graphic = 420;
constexpr int16_t forge_help_picture = 194;
constexpr int16_t grid_cells = 15;
// The colour of the screen's plain text, passed as red, green and blue.
constexpr int16_t text_red = 31, text_green = 29, text_blue = 29;

// Window-relative places of the controls. The click handler hit-tests them and the drawing uses
// the same rectangles, so moving one moves both.
const short_rect title_rect = corners(21, 3, 678, 27);
const short_rect portrait_rect = corners(32, 60, 412, 383);
const short_rect scroll_up_rect = corners(433, 386, 452, 404);
const short_rect scroll_down_rect = corners(433, 497, 452, 515);
const short_rect junk_button_rect = corners(484, 514, 617, 536);
const short_rect combine_button_rect = corners(585, 366, 635, 384);
const short_rect help_line_rect = corners(33, 504, 433, 550);
const short_rect status_line_rect = corners(33, 556, 600, 572);

// Shown when Control-click moves an item from the pack or the ground into the bag. A drop onto the
// shown bag grid uses its own shorter text.
const char* const junk_bag_hint_pack =
    "You put an item in your junk bag. (You can also Control-click an item in your pack or on the "
    "ground to put it here.)";

// Party members take creature slots 0 to party_slots - 1, and the other creatures follow them.
bool slot_in_party(int16_t c) { return c >= 0 && c < party_slots; }

creature_record* shown() {
  if (inventory_shown_char < 0 || inventory_shown_char >= creature_slots) return nullptr;
  return &creatures[inventory_shown_char];
}

// True only for a real item type; the cursor's -1 and other out-of-range values read as an empty
// item.
bool has(const item_record& item) { return item.type >= 0 && item.type < item_type_count; }

void empty_item(item_record& item) { construct_item_record(item); }

// True when any filled party slot wears the starter item in an equipped place. The drawing asks
// for hint 0 while this is false, and closing the screen marks hint 0 done once it is true.
bool party_wears_starter_item() {
  for (int16_t c = 0; c < party_slots; ++c)
    for (int s = 0; s < equipped_slot_count; ++s)
      if (creatures[c].type >= 0 && creatures[c].items[s].type == starter_item_type) return true;
  return false;
}

// The active combatant when it is the party member whose turn it is; -1 otherwise.
int16_t active_party_combatant() {
  // Outside combat, or when a non-party creature is acting, the screen charges no AP.
  if (!is_combat() || !slot_in_party(active_combatant)) return -1;
  return active_combatant;
}

// Reads grid entry n. It returns false when n is outside the list, the entry is -1, or the floor
// item it names is empty, so callers index floor_items with floor_index only after a true result.
bool ground_list_entry(int16_t n, int16_t& floor_index) {
  if (n < 0 || n >= inventory_ground_list_size) return false;
  floor_index = inventory_ground_list[n];
  return floor_index >= 0 && floor_index < floor_item_count && has(floor_items[floor_index]);
}

// Counting stops at the first -1, which relies on the list staying packed.
int16_t ground_list_count() {
  int16_t n = 0;
  while (n < inventory_ground_list_size && inventory_ground_list[n] >= 0) ++n;
  return n;
}

// Shifts the later entries down one place and puts -1 in the last place, so the list stays packed.
// With ten or fewer entries left, scroll returns to the top: removing one of 11 entries leaves 10,
// and scroll becomes 0.
void remove_ground_list_entry(int16_t n) {
  for (int16_t i = n; i + 1 < inventory_ground_list_size; ++i) inventory_ground_list[i] = inventory_ground_list[i + 1];
  inventory_ground_list[inventory_ground_list_size - 1] = -1;
  if (ground_list_count() <= 10) inventory_scroll = 0;
}

// The arrows are live while the junk bag is shown (the bag's size is not counted here), with 16 or
// more ground entries (more than the 15 cells), or while scrolled, so the player can always scroll
// back up.
bool arrows_active() { return inventory_junk_bag_shown != 0 || ground_list_count() >= 16 || inventory_scroll > 0; }

// Help after an item is lifted onto the cursor. The clamp keeps the index inside the three texts,
// which speak of the ground, container and forge areas in that order.
void pick_up_help_line() {
  static const char* const texts[3] = {
      "Select On Ground area to drop item. Select character picture to equip item. Select Pack area "
      "to put item away.",
      "Select Container area to drop item. Select character picture to equip item. Select Pack area "
      "to put item away.",
      "Select Forge area to put item in forge. Select character picture to equip item. Select Pack "
      "area to put item away."};
  set_inventory_help_line(texts[std::clamp<int16_t>(inventory_mode, 0, 2)]);
}

// The cursor item goes into pack or Quick Use slot s: into an empty slot, onto a stack it may
// join, or swapped with what is there. A stack never grows past the largest amount: what does
// not fit stays on the cursor.
void put_cursor_item_in(creature_record& c, int16_t s) {
  // The sound plays before anything moves, so it is always the cursor item's sound.
  play_item_sound(cursor_item);
  item_record& slot = c.items[s];
  // An empty slot takes the whole cursor item, which leaves the cursor empty.
  if (!has(slot)) {
    slot = cursor_item;
    empty_item(cursor_item);
  } else if (slot.type == cursor_item.type && item_can_merge(cursor_item)) {
    // room never drops below zero, so an already full slot takes nothing. If the largest amount
    // were 50, a slot of 45 and a cursor of 8 would move 5 and keep 3 on the cursor.
    const int32_t room = std::max<int32_t>(0, max_stack_amount - slot.amount);
    const int32_t moved = std::min<int32_t>(room, cursor_item.amount);
    slot.amount = static_cast<int16_t>(slot.amount + moved);
    cursor_item.amount = static_cast<int16_t>(cursor_item.amount - moved);
    if (cursor_item.amount <= 0) empty_item(cursor_item);
  } else {
    // A different type, or an item that cannot merge, swaps places: the cursor then holds what the
    // slot held before.
    std::swap(slot, cursor_item);
  }
  // The overload without arguments restores the current mode's default help text.
  set_inventory_help_line();
  clear_hints();
}

// Control-click: an item into the junk bag, leaving its old place only when the bag took it.
bool move_to_junk_bag(item_record& item) {
  // Only when add_to_junk_bag succeeds is the source emptied, so a full bag loses nothing.
  if (!add_to_junk_bag(item)) {
    set_inventory_help_line("Your junk bag is full.");
    return false;
  }
  empty_item(item);
  set_inventory_help_line(junk_bag_hint_pack);
  return true;
}

// Someone's property may be taken only when no neutral, unsummoned creature nearby sees it.
bool theft_is_seen(const item_record& item) {
  // Only non-party creatures are checked, so party members never count as witnesses.
  for (int16_t n = party_slots; n < creature_slots; ++n) {
    const creature_record& c = creatures[n];
    // Skips creatures that are invalid, on another layer, hostile or worse (attitude at or above
    // attitude_hostile_group), or summoned.
    if (!char_ok(c) || !char_on_current_layer(c) || c.attitude >= attitude_hostile_group || c.summon_level > 0)
      continue;
    // The cheap distance gate runs before the sight test.
    if (int_rect_gap(item.body.box, c.body.box) > theft_sight_gap) continue;
    if (char_can_see_rect(c, item.body.box)) return true;
  }
  return false;
}

// Two sprays over the cell whose direction arguments mirror each other (15, -10 and -15, 10); all
// other arguments are the same.
void burst_from_cell(const short_rect& window, const short_rect& cell) {
  spawn_particles_in_rect_in_window(window, cell, 1024, 15, -10, 32, 15, 12, 5);
  spawn_particles_in_rect_in_window(window, cell, 1024, -15, 10, 32, 15, 12, 5);
}

// The inventory window's current rectangle, which the window-relative particle bursts need.
short_rect inventory_window() { return get_window_rect(inventory_window_kind); }

// ---- the grid ----------------------------------------------------------------------------------

// A click on grid cell i with an item on the cursor: into the bag, the container or forge, or
// onto the ground at the drop point.
void put_cursor_item_in_grid() {
  // While the bag is shown the grid is the bag, so the drop goes there. A full bag leaves the item
  // on the cursor.
  if (inventory_junk_bag_shown) {
    if (add_to_junk_bag(cursor_item)) {
      empty_item(cursor_item);
      set_inventory_help_line(
          "You put an item in your junk bag. (You can also Control-click an item in your pack to put "
          "it here.)");
    } else {
      set_inventory_help_line("Your junk bag is full.");
    }
    return;
  }
  // Container and forge drops need the container that list_inventory_ground_items found; when none
  // was found, it is -1 and the drop is refused.
  if (inventory_mode != inventory_ground) {
    if (inventory_container_object < 0 || inventory_container_object >= map_object_slots) {
      set_inventory_help_line("Can't put any more items in here. (Store some items in a different area.)");
      return;
    }
    const map_object_record& o = map_objects[inventory_container_object];
    // The put-away mark is set before placing, because container listing takes only put-away items
    // inside the container's box. The mark is cleared again on failure so the cursor item does not
    // keep it.
    set_item_put_away(cursor_item, 1);
    if (place_floor_item(cursor_item, o.body.position.x, o.body.position.y, nullptr, party.current_layer, false)) {
      play_sound(200);
      empty_item(cursor_item);
      // Relisting gives the new floor item its place in the grid.
      list_inventory_ground_items();
      set_inventory_help_line(inventory_mode == inventory_forge ? "You put the item on the forge."
                                                                : "You put the item away.");
    } else {
      set_item_put_away(cursor_item, 0);
      set_inventory_help_line("Can't put any more items in here. (Store some items in a different area.)");
    }
    return;
  }
  // Ground mode drops at inventory_drop_point on the party's layer.
  if (place_floor_item(cursor_item, inventory_drop_point.x, inventory_drop_point.y, nullptr, party.current_layer,
                       false)) {
    play_sound(200);
    empty_item(cursor_item);
    list_inventory_ground_items();
    set_inventory_help_line("You put the item on the ground.");
  } else {
    set_inventory_help_line("Can't drop any more items here. (Store some items in a different area.)");
  }
}

// Junk-bag entry n taken out: to the shown creature in sell mode, else onto the cursor. An empty
// entry is left alone.
void take_from_junk_bag(int16_t n) {
  // A copy of the entry. The bag entry itself is removed only on the paths that succeed.
  item_record item = get_junk_bag_item(n);
  if (!has(item)) return;
  creature_record* c = shown();
  // In sell mode the entry goes straight into the shown creature's pack and leaves the bag only if
  // that succeeds; no AP are charged.
  if (inventory_sell_mode) {
    if (c && add_item_to_char(*c, item)) {
      play_item_sound(item);
      remove_from_junk_bag(n);
    }
    return;
  }
  // Outside sell mode, during a party member's combat turn, that member is charged take_ap; then
  // the entry moves onto the cursor.
  const int16_t active = active_party_combatant();
  if (active >= 0) deduct_char_ap(creatures[active], take_ap);
  play_item_sound(item);
  remove_from_junk_bag(n);
  cursor_item = item;
}

// Ground (or container) entry n picked up: into the pack, onto the cursor when the pack is full,
// into the junk bag with Control, coins into the purse. The floor item goes only once it has
// somewhere to be.
void take_from_ground(int16_t n) {
  int16_t index = -1;
  if (!ground_list_entry(n, index)) return;
  item_record& floor = floor_items[index];
  creature_record* c = shown();
  if (!c) return;
  // In combat, AP are checked and charged for the active member before the property and pack steps
  // below.
  const int16_t active = active_party_combatant();
  if (active >= 0) {
    if (creatures[active].ap < take_ap) {
      set_inventory_help_line("Get Item: You don't have enough action points.");
      return;
    }
    deduct_char_ap(creatures[active], take_ap);
  }
  // Someone else's item is refused when seen. Otherwise it is taken, and the help line says it was
  // stolen unseen.
  if (item_is_property(floor)) {
    if (theft_is_seen(floor)) {
      set_inventory_help_line("Get Item: You can't take this item. It isn't yours, and its owner would see you.");
      return;
    }
    set_inventory_help_line("Get Item: You stole the item without anyone seeing you.");
  }
  item_record item = floor;
  // Coins become party money: their value is added to the coins and no item object moves.
  if (get_item_variety(item) == variety_coins) {
    alter_party_coins(get_item_value(item));
    play_sound(5);
  } else if (ctrl_key_down()) {
    set_item_property(item, 0);
    play_item_sound(item);
    set_item_put_away(item, 0);
    if (!move_to_junk_bag(item)) return;  // the bag is full: the item stays on the ground
  } else {
    set_item_property(item, 0);
    play_item_sound(item);
    set_item_put_away(item, 0);
    // A full pack leaves the item on the cursor, so the floor item can still be removed below.
    if (!add_item_to_char(*c, item)) cursor_item = item;
  }
  // The floor item and its grid entry go only after the item has a home. Removing the entry shifts
  // the later entries down.
  remove_item(floor);
  remove_ground_list_entry(n);
}

// Codes 100 to 114 are keyboard choices of cells 0 to 14; for example, code 103 gives cell 3. Code
// -1 is a mouse click, tested against ground_cell_rects. Any other code leaves cell at -1 and
// returns false, so the caller tries the remaining controls.
bool click_grid(int16_t x, int16_t y, int16_t code) {
  int16_t cell = -1;
  if (code >= 100 && code < 100 + grid_cells) cell = static_cast<int16_t>(code - 100);
  for (int16_t i = 0; i < grid_cells && cell < 0 && code == -1; ++i)
    if (point_in_rect(x, y, ground_cell_rects[i])) cell = i;
  if (cell < 0) return false;
  if (has(cursor_item)) {
    if (code == -1) put_cursor_item_in_grid();
    return true;  // the keyboard never drops what the mouse holds
  }
  // The cell's list entry: with scroll 2 and cell 4, this is entry 24.
  const int16_t n = static_cast<int16_t>(inventory_scroll * 10 + cell);
  if (inventory_junk_bag_shown)
    take_from_junk_bag(n);
  else
    take_from_ground(n);
  return true;
}

// ---- the item slots ----------------------------------------------------------------------------

void click_sell_slot(creature_record& c, int16_t s) {
  // Sell-mode click on a filled slot. An item priced below 1 is refused; a marked item is
  // unmarked; a single item or unstackable item is marked; a stack of two or more opens amount
  // dialog 4 for slot s.
  item_record& item = c.items[s];
  if (get_item_sell_price(item) < 1) {
    set_inventory_help_line("You can't sell this item.");
    return;
  }
  // A refusal of the item clicked before is no word about this one, which the shop will buy.
  set_inventory_help_line();
  if (item_is_marked_for_sale(item)) {
    mark_item_for_sale(item, 0);
  } else if (item.amount < 2 || !item_is_stackable(item)) {
    mark_item_for_sale(item, 1);
    play_sound(5);
  } else {
    open_text_entry_dialog(ui_mode_inventory, 4, s);
  }
}

void click_use_star(creature_record& c, int16_t s) {
  // Only items with a usable ability react to a star click. In combat the owner must be the active
  // creature, and the owner must be present.
  item_record& item = c.items[s];
  if (!item_has_usable_ability(item)) return;
  if (is_combat() && active_combatant != c.slot) {
    set_inventory_help_line("Use Item: To use an item in combat, your character must be active.");
  } else if (!char_is_present(c.slot)) {
    set_inventory_help_line("Use Item: To use an item, the character needs to be present.");
  } else {
    const int16_t ability = get_item_ability(item);
    // The screen closes before the target prompt opens; the slot s tells the prompt which item to
    // use.
    close_inventory_screen();
    prompt_ability_target(c.slot, -1, ability, s);
  }
}

void click_character_picture(creature_record& c) {
  // Checks run in order: two-handed against a filled slot 3, shield against a two-handed item in
  // slot 0, scarabs, then AP in combat. The first check that fails sets the help line.
  set_inventory_help_line();
  set_item_put_away(cursor_item, 0);
  const int16_t variety = get_item_variety(cursor_item);
  if (variety == variety_two_handed && has(c.items[3])) {
    set_inventory_help_line("You can't equip a two-handed weapon when you are using a shield.");
  } else if (variety == variety_shield && get_item_variety(c.items[0]) == variety_two_handed) {
    set_inventory_help_line("You can't equip a shield when you are using a two-handed weapon.");
  } else if (variety == variety_scarab) {
    set_inventory_help_line("Place scarabs into the scarab slots to equip them.");
  } else if (is_combat() && c.ap < take_ap) {
    set_inventory_help_line("You can't equip this item. Not enough action points.");
  } else {
    // back starts empty and becomes the new cursor item, so whatever equip_char_item hands back
    // through it ends up on the cursor. Slot -1 leaves the choice of place to that call.
    item_record back;
    empty_item(back);
    const item_record held = cursor_item;
    if (equip_char_item(c, held, back, -1)) {
      play_item_sound(held);
      cursor_item = back;
      // Equipping anything here completes hint 0.
      mark_hint_done(0);
      clear_hints();
    } else {
      set_inventory_help_line("You can't equip this item. Put it into your pack.");
    }
  }
}

// Scarabs can be equipped or removed only in zone 0, layer 0.
bool on_main_floor() { return party.current_zone == 0 && party.current_layer == 0; }

void click_scarab_slot(creature_record& c, int16_t s) {
  if (has(cursor_item)) {
    if (get_item_variety(cursor_item) != variety_scarab) {
      set_inventory_help_line("Only scarabs can be placed into this slot.");
    } else if (count_scarab_slots(c) < s - 11) {
      set_inventory_help_line("You are't high enough level to use this scarab slot.");
    } else if (!on_main_floor()) {
      set_inventory_help_line("You can only equip scarabs when on the main floor of Druvel.");
    } else {
      item_record back;
      empty_item(back);
      const item_record held = cursor_item;
      if (equip_char_item(c, held, back, s)) {
        play_item_sound(held);
        cursor_item = back;
      }
    }
  } else if (has(c.items[s])) {
    if (!on_main_floor()) {
      set_inventory_help_line("You can only remove scarabs when on the main floor of Druvel.");
    } else {
      play_item_sound(c.items[s]);
      cursor_item = c.items[s];
      empty_item(c.items[s]);
    }
  }
}

// A filled Quick Use or pack slot clicked with nothing on the cursor.
void pick_from_slot(creature_record& c, int16_t s, bool pack) {
  item_record& item = c.items[s];
  // The sound plays even when the junk bag then refuses the item.
  play_item_sound(item);
  // Control works only from pack slots; Control on a Quick Use slot falls through to the other
  // cases.
  if (pack && ctrl_key_down()) {
    move_to_junk_bag(item);
  } else if (shift_key_down() && item_is_stackable(item) && item.amount > 1) {
    // Shift on a stack of two or more opens split dialog 3 for slot s instead of lifting the
    // stack.
    open_text_entry_dialog(ui_mode_inventory, 3, s);
  } else {
    cursor_item = item;
    empty_item(item);
    pick_up_help_line();
  }
}

// Order matters: stars (or whole places in sell mode), then the picture while the cursor holds an
// item, then equipped places, scarabs, and finally the Quick Use and pack slots. A negative x,
// which keyboard codes produce, skips the star loop.
void click_slots(creature_record& c, int16_t x, int16_t y) {
  // Use stars (the whole place in sell mode).
  for (int16_t s = 0; s < char_item_slots && x >= 0; ++s) {
    // In sell mode the whole place is live; otherwise only its corner star is. Both are ignored
    // while the cursor holds an item.
    const short_rect& r = inventory_sell_mode ? item_place_rects[s] : item_corner_rects[s];
    if (!point_in_rect(x, y, r) || !has(c.items[s]) || has(cursor_item)) continue;
    if (inventory_sell_mode)
      click_sell_slot(c, s);
    else
      click_use_star(c, s);
    return;
  }
  // With an item on the cursor the whole picture, equipped places included, equips it.
  if (has(cursor_item) && point_in_rect(x, y, portrait_rect)) {
    click_character_picture(c);
    return;
  }
  // Equipped places, below first_scarab_slot, are lifted straight onto the cursor with no AP
  // check.
  for (int16_t s = 0; s < first_scarab_slot; ++s)
    if (point_in_rect(x, y, item_place_rects[s]) && has(c.items[s]) && !has(cursor_item)) {
      play_item_sound(c.items[s]);
      cursor_item = c.items[s];
      empty_item(c.items[s]);
      pick_up_help_line();
      return;
    }
  for (int16_t s = first_scarab_slot; s < first_quick_use_slot; ++s)
    if (point_in_rect(x, y, item_place_rects[s])) {
      click_scarab_slot(c, s);
      return;
    }
  for (int16_t s = first_quick_use_slot; s < char_item_slots; ++s) {
    if (!point_in_rect(x, y, item_place_rects[s])) continue;
    // Quick Use and pack slots share this loop; pack slots start at first_pack_slot. Quick Use
    // slots accept only items with usable abilities or swap weapons.
    const bool pack = s >= first_pack_slot;
    if (has(cursor_item)) {
      if (pack || item_has_usable_ability(cursor_item) || item_is_swap_weapon(cursor_item))
        put_cursor_item_in(c, s);
      else
        set_inventory_help_line("Only weapons or items with usable abilites can go into Quick Use slots.");
    } else if (has(c.items[s])) {
      pick_from_slot(c, s, pack);
    }
    // merge_char_item_stacks runs after every click that lands in one of these slots, whichever
    // branch ran.
    merge_char_item_stacks(c);
    return;
  }
}

void clear_sale_marks() {
  // Unmarks every item of every party slot. It runs when sell mode opens and again after the
  // marked items are sold.
  for (int16_t c = 0; c < party_slots; ++c)
    for (item_record& item : creatures[c].items) mark_item_for_sale(item, 0);
}

}  // namespace

// ---- opening and closing -----------------------------------------------------------------------

void set_inventory_help_line() {
  // The default help text for each state, tested in this order: sell mode, forge, a group of fewer
  // than two, and otherwise the text about other members' portraits.
  if (inventory_sell_mode)
    set_inventory_help_line(
        "Select the items you want to sell. Click an item again to cancel the sale. Press the 'OK' button "
        "to sell all marked items.");
  else if (inventory_mode == inventory_forge)
    set_inventory_help_line(
        "To enchant it, place it into the Forge with a Runestone. Then press the 'Combine' button.");
  else if (num_chars_in_group(0) < 2)
    set_inventory_help_line("Click the star by an item to use it. Shift-click a stack of items to split it up.");
  else
    set_inventory_help_line(
        "To see another character's inventory, select his or her portrait. Click the star by an item to "
        "use it. Shift-click a stack of items to split it up.");
}

void list_inventory_ground_items() {
  // Rebuilt from scratch on every call: the list is wiped to -1 first.
  std::fill(std::begin(inventory_ground_list), std::end(inventory_ground_list), int16_t{-1});
  int16_t n = 0;
  // Container and forge mode: the first object on the party's layer whose box holds the ground
  // point (left and top edges inside, right and bottom outside) becomes the container. Only
  // put-away items lying wholly inside its box are listed.
  if (inventory_mode != inventory_ground) {
    inventory_container_object = -1;
    for (int16_t o = 0; o < map_object_slots; ++o) {
      const map_object_record& obj = map_objects[o];
      if (obj.type < 0 || obj.body.layer != party.current_layer) continue;
      const int_rect& b = obj.body.box;
      if (inventory_ground_point.x >= b.left && inventory_ground_point.x < b.right &&
          inventory_ground_point.y >= b.top && inventory_ground_point.y < b.bottom) {
        inventory_container_object = o;
        break;
      }
    }
    // With no object at the point, the list stays empty and the container stays -1, so drops here
    // are refused.
    if (inventory_container_object < 0) return;
    const int_rect& box = map_objects[inventory_container_object].body.box;
    for (int16_t i = 0; i < floor_item_count; ++i) {
      item_record& item = floor_items[i];
      if (!item_exists(item) || !item_on_current_layer(item) || !item_is_put_away(item)) continue;
      if (int_rect_in_int_rect(item.body.box, box)) inventory_ground_list[n++] = i;
    }
    return;
  }
  // Ground mode lists items that are not put away, lie within ground_reach of the party on the
  // larger axis, and can be seen by the party.
  for (int16_t i = 0; i < floor_item_count; ++i) {
    item_record& item = floor_items[i];
    if (!item_exists(item) || !item_on_current_layer(item) || item_is_put_away(item)) continue;
    if (party_dist_max_axis(item.body.position.x, item.body.position.y) > ground_reach) continue;
    if (party_can_see_rect(item.body.box, true)) inventory_ground_list[n++] = i;
  }
}

void open_inventory_screen(int16_t creature, int32_t x, int32_t y, int16_t mode, int16_t sell, int16_t shop) {
  // The creature must be valid and usable, and the world must be idle or in a conversation, which
  // is how a shop sale opens from talk.
  if (creature < 0 || creature >= creature_slots || !char_is_usable(creature)) return;
  if (!is_world_ui_idle() && ui_mode != ui_mode_talking) return;
  if (mode < inventory_ground || mode > inventory_forge) mode = inventory_ground;
  // take_item is asked about each runestone type until one answers true. Flag 8 of the hint row
  // remembers that the forge was unlocked, so later visits need no stone.
  if (mode == inventory_forge) {
    bool has_runestone = false;
    for (int16_t t = first_runestone; t <= last_runestone && !has_runestone; ++t)
      has_runestone = take_item(t, false, false);
    if (has_runestone || get_flag(sdf_row_hints, 8) != 0) {
      set_flag(sdf_row_hints, 8, 1);
    } else {
      print_message(
          "You can't use this forge until you find a Runestone. When you have one, you can use it to "
          "improve your weapons and armor.",
          1);
      return;
    }
  }
  inventory_mode = mode;
  inventory_ground_point = point{x, y};
  inventory_sell_mode = sell;
  inventory_sell_shop = shop;
  inventory_container_object = -1;
  inventory_junk_bag_shown = 0;
  // Sell mode opens with the junk bag shown, all sale marks cleared and the shop stocks set up.
  if (sell) {
    inventory_junk_bag_shown = 1;
    clear_sale_marks();
    init_shop_stocks();
  }
  inventory_help_page = 0;
  open_window(inventory_window_kind, inventory_window_width, inventory_window_height, 0, 0);

  // In combat the active party member replaces the requested creature.
  inventory_shown_char = creature;
  const int16_t active = active_party_combatant();
  if (active >= 0) inventory_shown_char = active;
  // When the shown creature is not active, drops start at the first PC and the selection is
  // cleared, then that PC is selected.
  const bool shown_active = char_is_active(inventory_shown_char);
  const int16_t drop_from = shown_active ? inventory_shown_char : get_first_pc();
  inventory_drop_point = drop_from >= 0 ? creatures[drop_from].body.position : point{x, y};

  // The first forge visit opens on the forge help page, once per game through flag 11.
  if (mode == inventory_forge && get_flag(sdf_row_hints, 11) == 0) {
    set_flag(sdf_row_hints, 11, 1);
    inventory_help_page = forge_help_page;
  }
  list_inventory_ground_items();
  free_pict(inventory_portrait_picture);
  if (!inventory_background_picture) load_pict(inventory_background_picture, background_graphic);
  // Saved before ui_mode changes, so that closing restores the mode the screen was opened from.
  inventory_saved_mode = ui_mode;
  ui_mode = ui_mode_inventory;
  inventory_scroll = 0;
  set_inventory_help_line();
  if (!shown_active) clear_selection();
  select_char(shown_active ? inventory_shown_char : get_first_pc());
}

void open_container_screen(int16_t slot, int16_t object, bool forge) {
  // The object's position becomes the ground point, which must lie inside the object's own box for
  // list_inventory_ground_items to find it as the container.
  if (object < 0 || object >= map_object_slots) return;
  const point at = map_objects[object].body.position;
  open_inventory_screen(slot, at.x, at.y, forge ? inventory_forge : inventory_container, 0, -1);
}

void close_inventory_screen() {
  // Sell mode: every marked item of every party member is sold whole, its full amount, to the
  // shop. Sound 5 starts only when it is not already playing.
  if (inventory_sell_mode) {
    for (int16_t c = 0; c < party_slots; ++c)
      for (int16_t s = 0; s < char_item_slots; ++s) {
        item_record& item = creatures[c].items[s];
        if (!has(item) || !item_is_marked_for_sale(item)) continue;
        if (!sound_is_playing(5)) play_sound(5);
        sell_item_to_shop(c, s, item.amount, inventory_sell_shop, true);
      }
    clear_sale_marks();
  }
  // Hint 0 is done once anyone wears the starter item, however it was equipped.
  if (party_wears_starter_item()) mark_hint_done(0);
  free_pict(inventory_background_picture);
  free_pict(inventory_portrait_picture);
  ui_mode = inventory_saved_mode;
  // A conversation that the inventory (a sale) was opened from ends in the idle world.
  if (ui_mode == ui_mode_talking) talk_state.return_mode = ui_mode_idle;
  resync_timers();
  close_windows_of_kind(inventory_window_kind);
  clear_particles();
  inventory_sell_mode = 0;
  // An encumbrance above 1 on the shown creature brings a floating word and a message as the
  // screen closes.
  if (creature_record* c = shown(); c && char_ok(*c) && get_char_encumbrance(*c) > 1) {
    run_text_on_char(c->slot, "Encumbered.", 0);
    print_message(
        "You are heavily encumbered. You won't be able to cast spells or function well in combat until "
        "you take off some bulky armor.",
        1);
  }
  clear_hints();
}

// ---- the forge ---------------------------------------------------------------------------------

void combine_forge_items() {
  // Combining needs exactly two entries; zero, one and three or more each get their own text.
  int16_t on_anvil = ground_list_count();
  if (on_anvil == 0) return set_inventory_help_line("You need to put an item onto the anvil first.");
  if (on_anvil == 1) return set_inventory_help_line("You need to put two items onto the anvil.");
  if (on_anvil >= 3) return set_inventory_help_line("You can't fit all of these items on the anvil.");
  int16_t stone = -1;
  // Finds which of the two entries is a runestone; when both are, the first counts as the stone.
  for (int16_t n = 0; n < 2 && stone < 0; ++n) {
    const int16_t t = floor_items[inventory_ground_list[n]].type;
    if (t >= first_runestone && t <= last_runestone) stone = n;
  }
  if (stone < 0) return set_inventory_help_line("Combining these items doesn't make anything.");
  const int16_t other = static_cast<int16_t>(1 - stone);
  item_record& item = floor_items[inventory_ground_list[other]];
  item_record& runestone = floor_items[inventory_ground_list[stone]];
  if (item_types[item.type].can_augment == 0)
    return set_inventory_help_line("You can't use an enhancement on this item.");
  if (item.enhancement != 0) return set_inventory_help_line("This item has already been enhanced.");
  set_inventory_help_line("You enhance one of your items.");
  // The enhancement number is the stone's place in the range plus one: the first runestone (525)
  // gives 1 and the last (534) gives 10.
  item.enhancement = static_cast<uint8_t>(runestone.type - (first_runestone - 1));
  // The floor index is kept rather than the list position, because removing the stone and
  // relisting can move the item's place in the grid.
  const int16_t enhanced_index = inventory_ground_list[other];
  remove_item(runestone);
  list_inventory_ground_items();
  play_sound(105);
  // The campaign counter stops at 255. The medal goes only when the count reaches exactly 20, so
  // it is awarded once.
  const int16_t count = static_cast<int16_t>(std::min(255, get_flag(sdf_row_campaign, 20) + 1));
  set_flag(sdf_row_campaign, 20, count);
  if (count == 20) award_medal(18);
  // The burst rises from the enhanced item's cell when it is among the fifteen shown.
  for (int16_t i = 0; i < grid_cells; ++i) {
    const int16_t n = static_cast<int16_t>(inventory_scroll * 10 + i);
    if (n < inventory_ground_list_size && inventory_ground_list[n] == enhanced_index)
      burst_from_cell(inventory_window(), ground_cell_rects[i]);
  }
}

// Random sparkles on enhanced items, only on the main page while the inventory is the current
// mode. Both random tests must pass for a slot to burst on a given call.
void sparkle_enhanced_items() {
  creature_record* c = shown();
  if (!c || inventory_help_page != 0 || ui_mode != ui_mode_inventory) return;
  for (int16_t s = 0; s < char_item_slots; ++s) {
    const item_record& item = c->items[s];
    if (!has(item) || item.enhancement == 0) continue;
    const bool a = get_ran(1, 0, 64) == 16;
    const bool b = get_ran(1, 0, 1) == 0;
    if (a && b) burst_from_cell(inventory_window(), item_place_rects[s]);
  }
}

// ---- clicks ------------------------------------------------------------------------------------

void click_inventory_screen(int16_t x, int16_t y, int16_t code, bool from_key) {
  if (ui_mode != ui_mode_inventory) return;
  // Code -1 is a mouse click at x, y. Any other code comes from the keyboard and sets x and y to
  // -1, so position tests see no click.
  if (code != -1) {
    x = -1;
    y = -1;
  }
  // 1. OK, Escape or Enter.
  (void)from_key;  // keys and the mouse close alike
  // Code 1 acts like OK. The cursor must be empty before leaving; on a help page OK only returns
  // to the main page.
  if ((code == -1 && point_in_rect(x, y, screen_ok_button_rect)) || code == 1) {
    if (has(cursor_item)) {
      set_inventory_help_line("Put down the item before leaving the inventory screen.");
      return;
    }
    play_sound(11);
    if (inventory_help_page != 0)
      inventory_help_page = 0;
    else
      close_inventory_screen();
    return;
  }
  // 2. A help page takes nothing else.
  if (inventory_help_page != 0) return;
  creature_record* c = shown();
  if (!c) return;
  // 3. The grid's arrows.
  if (code == -1 && arrows_active()) {
    if (point_in_rect(x, y, scroll_up_rect)) {
      if (inventory_scroll > 0) --inventory_scroll;
      return;
    }
    if (point_in_rect(x, y, scroll_down_rect)) {
      if (inventory_scroll < inventory_max_scroll) ++inventory_scroll;
      return;
    }
  }
  // 4. Combine.
  if (code == -1 && inventory_mode == inventory_forge && point_in_rect(x, y, combine_button_rect)) {
    if (has(cursor_item)) {
      set_inventory_help_line("Put down the item on the cursor first.");
    } else {
      play_sound(13);
      combine_forge_items();
    }
    return;
  }
  // 5. The junk-bag button.
  if (code == -1 && inventory_mode != inventory_forge && point_in_rect(x, y, junk_button_rect)) {
    inventory_scroll = 0;
    if (inventory_sell_mode) {
      play_sound(5);
      const int32_t paid = sell_junk_bag();
      set_inventory_help_line(paid > 0 ? "You sell everything in your Junk Bag."
                                       : "Your Junk Bag is now empty. There was nothing in it of value.");
    } else {
      play_sound(11);
      inventory_junk_bag_shown = inventory_junk_bag_shown ? 0 : 1;
      if (inventory_junk_bag_shown)
        set_inventory_help_line(
            "You open your Junk Bag. If you don't want an item, put it here. Items in your Junk Bag can "
            "all be sold at once when you are selling items in a store.");
      else
        set_inventory_help_line();
    }
    return;
  }
  // 6. The grid.
  if (click_grid(x, y, code)) {
    // After any grid click the cursor item carries no put-away mark, whatever path the click took.
    set_item_put_away(cursor_item, 0);
    return;
  }
  // 7-12. The slots and the character picture (mouse only).
  if (code == -1) click_slots(*c, x, y);
  // 13.
  if (has(cursor_item)) set_item_put_away(cursor_item, 0);
}

// ---- drawing -----------------------------------------------------------------------------------

void draw_screen_ok_button(const short_rect& window) {
  short_rect src;
  // The OK face's place on interface picture 132.
  set_rect(src, 48, 95, 94, 141);
  draw_graphic_in_window(window, interface_picture(132), src, screen_ok_button_rect, 0, 0, 0);
}

void draw_four_line_text_box(const short_rect& window, const char* text1, const char* text2, const char* text3,
                             const char* text4, int16_t picture, int16_t dx, int16_t dy) {
  // The picture sits 15 + dx, 40 + dy from the window corner. The texts start at y 210, and each
  // next one starts 12 pixels below the height of the last, so their spacing follows their wrapped
  // length.
  draw_pict_at(picture, static_cast<int16_t>(window.left + 15 + dx), static_cast<int16_t>(window.top + 40 + dy), 0,
               1.0f);
  draw_screen_ok_button(window);
  int16_t top = 210;
  for (const char* text : {text1, text2, text3, text4}) {
    // Null or empty texts are skipped and take no space.
    if (!text || !text[0]) continue;
    const short_rect r = corners(20, top, rect_width(window) - 26, top + 200);
    draw_text_in_window(window, r, text, text_wrapped, 12, text_red, text_green, text_blue);
    top = static_cast<int16_t>(top + get_last_text_height() + 12);
  }
}

// The first item type that is coins, for the coin mark of the sell screen; -1 none.
int16_t coin_item_type() {
  // A linear scan for the first type whose variety is coins.
  for (int16_t t = 0; t < num_item_types; ++t)
    if (item_types[t].variety == variety_coins) return t;
  return -1;
}

// What the sell screen says over an item in a place: the coin mark and the price it sells for at
// the place's top left, in gold, or, once it is marked for sale, "Sell" on a green plate there
// and a green frame round the place. At the use star below, the price ran into the item's count
// ("180" against "30") and "Sell" hid the picture's foot.
void draw_sale_marks(const short_rect& window, const short_rect& place, const item_record& item) {
  const int16_t price = get_item_sell_price(item);
  // The mark line starts one pixel left of and 3 above the place's top left and is 15 pixels tall.
  const short_rect at = corners(place.left - 1, place.top - 3, place.right, place.top + 12);
  if (item_is_marked_for_sale(item)) {
    // The frame covers the 37-pixel place. The plate is the extent of the word "Sell" grown by 2
    // and 1 pixels, filled before the word is drawn over it.
    short_rect frame = corners(place.left, place.top, place.left + 37, place.top + 37);
    offset_rect(frame, window.left, window.top);
    frame_rect(frame, 8, 28, 8, 1.0f);
    short_rect plate = get_text_line_rect(at, "Sell", text_top_left, 10);
    offset_rect(plate, window.left, window.top);
    inset_rect(plate, -2, -1);
    fill_rect(plate, 2, 12, 2, reading_box_alpha);
    draw_outlined_text_in_window(window, at, "Sell", text_top_left, 10, 0);
    return;
  }
  if (price <= 0) return;
  const int16_t coins = coin_item_type();
  short_rect words = at;
  if (coins >= 0) {
    item_record coin;
    construct_item_record(coin);
    init_item_of_type(coin, coins, 0, -1);
    short_rect mark = corners(place.left, place.top, place.left + 11, place.top + 11);
    offset_rect(mark, window.left, window.top);
    draw_item_icon(coin, mark);
    // The price starts 10 pixels to the right, beside the 11-pixel coin mark.
    words.left = static_cast<int16_t>(words.left + 10);
  }
  char text[16];
  std::snprintf(text, sizeof text, "%d", price);
  short_rect shown = words;
  offset_rect(shown, window.left, window.top);
  draw_outlined_text_colour(shown, text, text_top_left, 10, 31, 26, 8);
}

void draw_inventory_item(const short_rect& window, int16_t s) {
  creature_record* c = shown();
  if (!c || s < 0 || s >= char_item_slots) return;
  item_record& item = c->items[s];
  if (!item_exists(item)) return;
  const item_type_record& t = item_types[item.type];
  short_rect place = item_place_rects[s];
  // Pack pictures are nudged 2 pixels right and down within their places.
  if (s >= first_pack_slot) offset_rect(place, 2, 2);
  graphic_spec g = t.graphic;
  // The lookup uses sheet 0, while the item's own sheet, never below 0, picks the cell within it.
  g.sheet = 0;
  const int16_t index = get_sprite(g);
  if (index >= 0) {
    const sprite_entry& e = sprite_cache[index];
    const short_rect src = sprite_cell_rect(e, t.which_icon_inven, std::max<int16_t>(0, t.graphic.sheet));
    short_rect dest = corners(0, 0, 36, 36);
    offset_rect(dest, place.left, place.top);
    draw_graphic_with_effects_in_window(window, e.picture.get(), src, dest, 1, 0, 0, t.graphic.appearadj);
  }
  char text[32];
  // Only types with charges show an amount, and an amount below 1 shows X. The text moves left
  // with its length: amount 5 starts at place.left + 24, 42 at + 18, and 150 at + 6.
  if (t.charges > 0) {
    if (item.amount < 1)
      std::snprintf(text, sizeof text, "X");
    else
      std::snprintf(text, sizeof text, "%d", item.amount);
    {
      const short_rect at = corners(place.left + 36 - 12 - (item.amount > 9 ? 6 : 0) - (item.amount >= 100 ? 12 : 0),
                                    place.top + 24, place.left + 40, place.top + 40);
      draw_outlined_text_in_window(window, at, text, text_top_left, 10, 0);
    }
  }
  const short_rect& corner = item_corner_rects[s];
  // In sell mode the price and sale marks replace the use star.
  if (inventory_sell_mode) {
    draw_sale_marks(window, place, item);
  } else if (item_has_usable_ability(item)) {
    draw_outlined_text_in_window(window, corner, "*", text_top_left, 14, 2);
  }
  // On the sell screen the gold number is said in words as well.
  char price[32] = "";
  // On the sell screen the price also goes into the hover description as an extra line; otherwise
  // null is passed.
  if (inventory_sell_mode && get_item_sell_price(item) > 0)
    std::snprintf(price, sizeof price, "Sells for %d.", get_item_sell_price(item));
  describe_item_hover(item, point{window.left, window.top}, item_place_rects[s], true, c->slot, 0,
                      price[0] != '\0' ? price : nullptr);
}

void draw_inventory_screen(int16_t x, int16_t y) {
  creature_record* c = shown();
  if (!c) return;
  const short_rect window = corners(x, y, x + inventory_window_width, y + inventory_window_height);
  draw_window_background(x, y, 2);
  char text[128];
  std::snprintf(text, sizeof text, "%s Inventory:", c->name);
  draw_text_in_window(window, title_rect, text, text_centred, 24, text_red, text_green, text_blue);
  // The forge help page replaces the whole screen, and the frame ends there.
  if (inventory_help_page == forge_help_page) {
    draw_four_line_text_box(
        window,
        "When you have a Runestone, you can combine it with one of your weapons or pieces of armor to make a "
        "stronger item.",
        "To combine a Runestone and an item, drop them in the Forge area (to the lower right) and press the "
        "Combine button. If the items in the forge can be combined, you will receive a new item.",
        "You can only enhance any weapon or piece of armor once.", "", forge_help_picture, 0, 0);
    return;
  }
  // Asked every frame while nobody wears the starter item; only a hint that was enabled actually
  // shows.
  if (!party_wears_starter_item()) assert_hint(0);
  if (inventory_background_picture)
    draw_graphic_in_window(window, inventory_background_picture.get(), corners(0, 0, 654, 523),
                           corners(21, 32, 675, 555), 0, 0, 0);
  draw_text_in_window(window, corners(54, 40, 390, 57), "Equipped:", text_centred, 14, text_red, text_green, text_blue);
  draw_text_in_window(window, corners(475, 40, 641, 57), "Your Pack:", text_centred, 14, text_red, text_green,
                      text_blue);
  const char* grid_label = nullptr;
  // The bag's grid is labelled in sell mode too: with no label its scroll arrow and its items
  // read as strays beside the help line.
  if (inventory_junk_bag_shown)
    grid_label = "In Junk Bag:";
  else if (!inventory_sell_mode)
    grid_label = inventory_mode == inventory_ground      ? "On Ground:"
                 : inventory_mode == inventory_container ? "You Find:"
                                                         : "On Forge:            ";
  if (grid_label)
    draw_text_in_window(window, corners(475, 366, 641, 383), grid_label, text_centred, 14, text_red, text_green,
                        text_blue);
  draw_text_in_window(window, corners(55, 427, 173, 446), "Quick Use Items:", text_centred, 12, text_red, text_green,
                      text_blue);
  draw_text_in_window(window, corners(264, 427, 382, 446), "Scarabs:", text_centred, 12, text_red, text_green,
                      text_blue);

  // The grid.
  for (int16_t i = 0; i < grid_cells; ++i) {
    const int16_t n = static_cast<int16_t>(inventory_scroll * 10 + i);
    const short_rect& cell = ground_cell_rects[i];
    if (inventory_junk_bag_shown) {
      item_record item = get_junk_bag_item(n);
      if (has(item)) draw_item_in_cell(window, item, cell, 0, c->slot);
      continue;
    }
    int16_t index = -1;
    if (!ground_list_entry(n, index)) continue;
    item_record& item = floor_items[index];
    draw_item_in_cell(window, item, cell, 0, c->slot);
    const char letter[2] = {static_cast<char>('a' + i), 0};
    draw_outlined_text_in_window(window, corners(cell.left + 3, cell.top + 1, cell.right, cell.bottom), letter,
                                 text_top_left, 10, 0);
    if (item_is_property(item))
      draw_outlined_text_in_window(window, corners(cell.left + 20, cell.top + 1, cell.right, cell.bottom), "NY",
                                   text_top_left, 10, 2);
  }
  // Each arrow face is centred in its click place. Up shows only while scrolled; down only below
  // inventory_max_scroll.
  if (arrows_active()) {
    // The scroll bars' arrow faces, centred in the arrows' places: pictures, so that nobody
    // takes them for a letter beside the help line.
    auto arrow = [&](const short_rect& place, int16_t face_left) {
      short_rect face = sized(0, 0, scroll_bar_width, scroll_arrow_height);
      center_rect_in(face, place);
      draw_graphic_in_window(window, interface_picture(133),
                             sized(face_left, scroll_art_active.top, scroll_bar_width, scroll_arrow_height), face, 0, 0,
                             0);
    };
    if (inventory_scroll > 0) arrow(scroll_up_rect, scroll_art_active.up_left);
    if (inventory_scroll < inventory_max_scroll) arrow(scroll_down_rect, scroll_art_active.down_left);
  }
  // Weights are divided by 10 for display, with any remainder dropped.
  std::snprintf(text, sizeof text, "Coins: %d    Wearing %d lbs.   Encumbered at %d lbs.", party.coins,
                static_cast<int>(get_char_equipped_weight(*c) / 10),
                static_cast<int>(get_char_carry_capacity(*c) / 10));
  draw_text_in_window(window, status_line_rect, text, text_top_left, 10, text_red, text_green, text_blue);

  // The portrait, loaded on first use after opening or after another member was picked.
  if (!inventory_portrait_picture && c->role >= 0)
    load_pict(inventory_portrait_picture, static_cast<int16_t>(first_portrait_graphic + c->role));
  if (inventory_portrait_picture)
    draw_graphic_in_window(window, inventory_portrait_picture.get(), corners(0, 0, 184, 274),
                           corners(130, 111, 314, 385), 0, 0, 0);

  // Empty places show their silhouette; then every item.
  kit::picture* sheet = interface_picture(133);
  // Empty equipped, scarab and Quick Use places show a faint silhouette. Equipped sources step 37
  // pixels per slot, and scarab silhouettes appear only for the slots the creature's count opens.
  for (int16_t s = 0; s < first_pack_slot; ++s) {
    if (has(c->items[s])) continue;
    short_rect src;
    if (s < first_scarab_slot)
      src = corners(1 + 37 * s, 384, 37 + 37 * s, 420);
    else if (s < first_quick_use_slot)
      src = count_scarab_slots(*c) > s - first_scarab_slot ? corners(445, 384, 481, 420) : short_rect{};
    else
      src = corners(482, 384, 518, 420);
    if (rect_is_empty(src)) continue;
    set_draw_alpha(0.3f);
    draw_graphic_in_window(window, sheet, src,
                           corners(item_place_rects[s].left, item_place_rects[s].top, item_place_rects[s].left + 36,
                                   item_place_rects[s].top + 36),
                           0, 0, 0);
    // Alpha is reset so the items and buttons drawn after this are opaque.
    set_draw_alpha(1.0f);
  }
  for (int16_t s = 0; s < char_item_slots; ++s) draw_inventory_item(window, s);

  draw_screen_ok_button(window);
  // The forge shows Combine. Elsewhere the junk button's label follows sell mode and whether the
  // bag is shown, matching what its click does.
  if (inventory_mode == inventory_forge) {
    draw_text_button(window, combine_button_rect, "Combine");
  } else {
    draw_text_button(window, junk_button_rect,
                     inventory_sell_mode        ? "Sell All In Bag"
                     : inventory_junk_bag_shown ? "Close Junk Bag"
                                                : "Open Junk Bag");
  }
  // The help line is drawn last, from the text that set_inventory_help_line stored.
  draw_text_in_window(window, help_line_rect, inventory_help_line, text_wrapped, 12, text_red, text_green, text_blue);
}
