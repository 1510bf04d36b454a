// Procedures 82-163 of the procedure table, each a row with its handler: combat and abilities,
// effects and sounds, interface and dialogs, quests, items, zones and travel.
//
// What a procedure refuses is named in its row (see script/world_procedures.cpp); these
// procedures tell a table index out of range as "Bad <what> <value>", naming the value.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "render/map_drawing.h"
#include "render/missiles.h"
#include "render/sfx.h"
#include "render/text.h"
#include "rules/combat.h"
#include "rules/experience.h"
#include "rules/groups.h"
#include "rules/health.h"
#include "rules/medals.h"
#include "rules/movement.h"
#include "rules/pathfinding.h"
#include "rules/selection.h"
#include "rules/summoning.h"
#include "rules/targets.h"
#include "rules/zones.h"
#include "script/dialogue.h"
#include "script/instances.h"
#include "script/interpreter.h"
#include "script/instances.h"
#include "script/procedure_call.h"
#include "script/procedures.h"
#include "script/script_errors.h"
#include "script/script_world.h"
#include "ui/dialogs.h"
#include "ui/hints.h"
#include "ui/shop_screen.h"
#include "ui/talk_screen.h"
#include "world/blockage.h"
#include "world/char_slots.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/dialogue_records.h"
#include "world/equipment.h"
#include "world/hint_state.h"
#include "world/items.h"
#include "world/map_objects.h"
#include "world/message_log.h"
#include "world/party_record.h"
#include "world/settings.h"
#include "world/text_libraries.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"

namespace {

// The shop screen's cost adjustments run from 0 to this.
constexpr int16_t highest_cost_adjustment = 6;

// ---- the values rows refuse ---------------------------------------------------------------------

constexpr argument_check bad_unless(int arg, int low, int high, const char* what) {
  // Every row check built here refuses with the bad_value style, whose message names `what` and
  // the value, and it accepts the closed range low to high. For a table of 10 entries the upper
  // bound is 9, so 9 passes and 10 is refused.
  return in_range(arg, low, high, refusal_style::bad_value, what);
}
// Each of these binds one argument position to a table: the upper bound is the table's count minus
// one, so any index from 0 up to that count minus one reaches the handler, which then indexes the
// table without checking again.
constexpr argument_check item_type(int arg) { return bad_unless(arg, 0, num_item_types - 1, "item type"); }
constexpr argument_check quest(int arg) { return bad_unless(arg, 0, num_quests - 1, "quest"); }
constexpr argument_check missile(int arg) { return bad_unless(arg, 0, num_projectile_types - 1, "missile"); }
constexpr argument_check damage_type(int arg) { return bad_unless(arg, 0, damage_type_count - 1, "damage type"); }
constexpr argument_check nav_point(int arg) { return bad_unless(arg, 0, zone_named_locs - 1, "nav point"); }
constexpr argument_check sfx_type(int arg) { return bad_unless(arg, 0, num_sfx_types - 1, "effect"); }
// -1 clears an ability; anything else names one of the ability table.
constexpr argument_check ability(int arg) { return bad_unless(arg, -1, num_abilities - 1, "ability"); }
// Unlike the range checks above, a tile is judged by value_test::tile rather than by bounds
// written in this file. The rows give it the position of the first coordinate of a pair: 1 for
// set_terrain and relocate_char, 0 for change_layer and teleport_party.
constexpr argument_check tile(int arg) { return holds(value_test::tile, arg, refusal_style::bad_value, "tile"); }
// The text blocks of a conversation, 1 to 8.
constexpr argument_check text_block(int arg) { return in_range(arg, 1, 8, refusal_style::call_error); }

// The rectangles run_port moves between, as set_port_source and set_port_dest leave them:
// top, left, bottom, right in tiles.
int16_t port_source[4] = {};
// Both rectangles start as zeros and keep whatever the last set_port_source or set_port_dest call
// wrote. run_port never clears them, so a second run_port without new calls repeats the same move.
int16_t port_dest[4] = {};

// Instances a procedure replaced while they were running (a creature bringing itself back in
// its own death state). The interpreter still reads them to the end of the statement, so they
// are kept here instead of being freed under it.
std::vector<std::unique_ptr<script_record>> replaced_running_scripts;

// Narrows without any check, so values outside 16 bits wrap: 40000 becomes -25536. turret_heal
// passes level * 4 through it, and teach_codex passes n * 10.
int16_t to16(int v) { return static_cast<int16_t>(v); }
// Cutscene starts and text bubbles both look at this: a cutscene ends combat first, and bubbles
// are skipped during combat.
bool in_combat() { return game_mode == game_mode_combat; }
// Tile distance as the scripts measure it.
int32_t tile_dist(point a, point b) { return dist_approx(a.x, a.y, b.x, b.y); }

// ---- interface and dialogs -------------------------------------------------------------------------

void proc_print_big_str_color(procedure_call& c) {
  // The first text, the number and the second text are joined with no spaces added between them.
  // For example, "You have ", 5 and " keys." gives "You have 5 keys.". The fourth argument is
  // passed to print_message as its second.
  const std::string t = c.text(0) + std::to_string(c.n(1)) + c.text(2);
  print_message(t.c_str(), c.n(3));
}
// Scripts number text blocks 1 to 8, which the text_block row check enforces, while the show and
// hide calls count from 0, so block 1 is index 0. The as and rs rows reuse these two handlers.
void proc_add_string(procedure_call& c) { show_text_block(c.n(0) - 1); }
void proc_remove_string(procedure_call& c) { hide_text_block(c.n(0) - 1); }
void proc_clear_strings(procedure_call&) { clear_text_block_flags(); }
// Only the conversation's start tag changes here; nothing else in the conversation is touched.
void proc_change_tag(procedure_call& c) { conversation.start_tag = c.n(0); }
void proc_begin_shop_mode(procedure_call& c) {
  // The texts are copied into locals first, so that the c_str pointers handed to begin_shop_mode
  // point at strings that live for the whole call.
  const std::string name = c.text(0), description = c.text(1);
  begin_shop_mode(ui_mode, c.n(2), c.n(3), c.n(4), name.c_str(), description.c_str());
  // Opening the shop ends the script run; the statements after this call do not execute in the
  // same run.
  c.ends = true;
}
void proc_print_named_str(procedure_call& c) {
  // A negative answer means no creature was found, and the call then does nothing. The row has
  // already applied creature_or_owner to this argument.
  const int who = c.creature(0);
  if (who < 0) return;
  // The logged line is the creature's name, one space, then the script's text.
  const std::string t = std::string(creatures[who].name) + " " + c.text(1);
  add_log_line(t.c_str(), log_blue);
}
void proc_show_object_disarm_window(procedure_call& c) {
  const int obj = c.object(0);
  if (obj < 0) return;
  // The dialog text is set before the dialog opens. The dialog is of kind 2 and carries the object
  // slot, and the run ends once it is open.
  set_lockpick_dialog_text(c.text(1).c_str());
  open_choice_dialog(2, to16(obj));
  c.ends = true;
}
void proc_talk_no_exit(procedure_call& c) { open_talk_from_script(c, c.n(0), 1); }
void proc_clear_hints(procedure_call&) { clear_hints(); }
void proc_assert_hint(procedure_call& c) { assert_hint(c.n(0)); }
void proc_set_top_string(procedure_call& c) { set_top_string(c.text(0).c_str()); }
void proc_toggle_cutscene(procedure_call& c) {
  // Only a positive argument starts a cutscene, so it ends combat first. The flag keeps just the
  // low byte, so 1 sets it, 0 clears it, and 256 also clears it.
  if (c.n(0) > 0 && in_combat()) end_combat(true);
  cutscene_running = static_cast<uint8_t>(c.n(0) & 0xFF);
}
void proc_teach_codex(procedure_call& c) {
  // One flag per entry in row 101, one string every ten in the codex library (the row has
  // checked both).
  const int16_t n = c.n(0);
  char subject[256];
  // Entry n reads string n * 10 of the codex library, so entry 3 uses string 30. The row's
  // codex_entry test has already vetted n.
  get_text_library_string(subject, sizeof subject, text_library_codex, to16(n * 10));
  // Flag row 101 records which entries are known. An entry that is already known only gets the
  // message: it earns no experience and adds nothing to the medal count.
  if (get_flag(101, n) != 0) {
    print_message_parts("This book is about ", subject, ". This entry is already in your codex.", "", -1, "", 0);
    return;
  }
  print_message_parts("This book is about ", subject,
                      ". This entry has been added to your codex (which can be read in the Journal).", "", -1, "", 0);
  set_flag(101, n, 1);
  const int16_t main_pc = get_main_pc();
  // The award of 50 uses the main party member's level, or level 1 when get_main_pc answers
  // negative.
  award_party_xp(50, main_pc >= 0 ? creatures[main_pc].level : int16_t{1}, true);
  // The count covers entries 0 to 79 and includes the one just set. Reaching 30 known entries,
  // meaning a count above 29, awards medal 26, and it is awarded again on every later new entry.
  int known = 0;
  for (int i = 0; i < 80; ++i)
    if (get_flag(101, i) != 0) ++known;
  if (known > 29) award_medal(26);
}

// ---- flags, quests, coins, the party ----------------------------------------------------------------

// activate_hidden_group may bring back the very creature whose script is running (its death
// state calling for its own group), which replaces that script instance. The running instance
// is taken out of its slot for the call and, when a new one took the slot, kept aside.
void proc_activate_hidden_group(procedure_call& c) {
  // The code argument is read before the slot juggling below, so it does not depend on the record
  // staying in its slot.
  const int16_t code = c.n(0);
  std::unique_ptr<script_record>* slot = nullptr;
  // Only a creature script that is still the exact instance in its owner's slot needs protecting.
  // Zone, object and dialogue scripts, and any record no longer in its slot, take the plain call.
  if (c.r.kind == script_kind_creature && creature_slot_in_range(c.r.owner) &&
      creature_scripts[c.r.owner].get() == &c.r)
    slot = &creature_scripts[c.r.owner];
  if (slot == nullptr) {
    activate_hidden_group(code);
    return;
  }
  // Only an owner that is gone can be brought back in its slot.
  const bool owner_was_there = char_ok(creatures[c.r.owner]);
  // The running instance leaves the slot for the call. If activate_hidden_group creates a script
  // for this slot, that script then takes an empty slot instead of destroying the record the
  // interpreter is still reading.
  std::unique_ptr<script_record> running = std::move(*slot);
  activate_hidden_group(code);
  // The owner was gone before the call and is present after it, so the slot now belongs to a new
  // creature, and whatever activate_hidden_group left in the slot stays there.
  if (!owner_was_there && char_ok(creatures[c.r.owner])) {
    // The slot holds a new creature with a script of its own (or none); this run belonged to
    // the old one and ends here.
    replaced_running_scripts.push_back(std::move(running));
    c.ends = true;
  } else {
    *slot = std::move(running);
  }
}
void proc_award_party_xp(procedure_call& c) { award_party_xp(c.n(0), c.n(1), true); }
void proc_change_crime_level(procedure_call& c) { change_crime_level(c.n(0)); }
// Serves set_crime_tolerance: the call is accepted and its argument is checked as the row asks,
// but nothing in the game changes.
void proc_nothing(procedure_call&) {}
void proc_inc_flag(procedure_call& c) { inc_flag(c.n(0), c.n(1), c.n(2)); }
void proc_make_zone_hostile(procedure_call&) { make_zone_hostile(); }
void proc_toggle_quest(procedure_call& c) { toggle_quest(c.n(0), c.n(1)); }
// The visibility value is passed as its low byte only, so 257 arrives as 1.
void proc_toggle_quest_vis(procedure_call& c) { toggle_quest_vis(c.n(0), c.n(1) & 0xFF); }
void proc_change_coins(procedure_call& c) {
  char t[64];
  // The sign picks the wording. For example, -15 logs "You pay 15 coins." and then alters the
  // party's coins by -15, while 0 logs "You gain 0 coins.".
  if (c.n(0) < 0)
    std::snprintf(t, sizeof t, "You pay %d coins.", -c.n(0));
  else
    std::snprintf(t, sizeof t, "You gain %d coins.", c.n(0));
  add_log_line(t, log_blue);
  alter_party_coins(c.n(0));
}
void proc_set_pc_presence(procedure_call& c) { set_pc_presence(c.n(0), c.n(1)); }
// Sets party_only_mode in the party record to the argument as given.
void proc_set_druvel_mode(procedure_call& c) { party.party_only_mode = c.n(0); }
// The zone state set is 0. The row allows -1 as well as every real zone number.
void proc_clear_zone(procedure_call& c) { change_zone_state(c.n(0), 0); }
void proc_add_range_to_group(procedure_call& c) { add_range_to_group(c.n(0), c.n(1), c.n(2)); }
void proc_mark_quest_dest(procedure_call& c) {
  // A mark whose x is 0 counts as free. The first free mark takes the place given in arguments 1
  // and 2, two stored values and the quest from argument 0. When every mark is taken, the call
  // changes nothing.
  for (int m = 0; m < num_quest_marks; ++m) {
    if (party.quest_places[m].x != 0) continue;
    party.quest_places[m] = point{c.n(1), c.n(2)};
    party.quest_mark_a[m] = c.n(3);
    party.quest_mark_b[m] = c.n(4);
    party.quest_mark_quests[m] = c.n(0);
    return;
  }
}
void proc_remove_quest_mark(procedure_call& c) {
  // Every mark with the same x, y and first stored value is removed, not only the first one. A
  // removed mark returns to x 0, which mark_quest_dest then treats as free, and its quest becomes
  // -1.
  for (int m = 0; m < num_quest_marks; ++m) {
    if (party.quest_places[m].x != c.n(0) || party.quest_places[m].y != c.n(1) || party.quest_mark_a[m] != c.n(2))
      continue;
    party.quest_places[m] = point{0, 0};
    party.quest_mark_a[m] = 0;
    party.quest_mark_b[m] = 0;
    party.quest_mark_quests[m] = -1;
  }
}

// ---- items ---------------------------------------------------------------------------------------

void proc_reward_give(procedure_call& c) {
  const int16_t type = c.n(0);
  char line[96];
  // The log line is written first and names the item type, which item_type(0) has already
  // range-checked. It is written even when the checks below end the call without giving anything.
  std::snprintf(line, sizeof line, "You get an item: %s", item_types[type].name);
  add_log_line(line, log_blue);
  const int16_t pc = get_selected_pc();
  // Only a selected creature in a party slot receives the item. With no selection, or a selection
  // outside the party, the call ends here.
  if (pc < 0 || pc >= party_slots) return;
  creature_record& who = creatures[pc];
  if (reward_give(who, type)) return;
  // When reward_give answers false, the message is shown and the item is created on the floor at
  // the creature's position, on the party's current layer.
  print_message("You don't have room to carry this item. It falls to the floor.", 1);
  create_floor_item(type, who.body.position.x, who.body.position.y, 0, 0, party.current_layer);
}
void proc_take_item(procedure_call& c) { take_item(c.n(0), false, true); }
void proc_take_num_of_item(procedure_call& c) {
  // Argument 1 is a repeat count for take_item, so a count of 0 or below takes nothing.
  for (int i = 0; i < c.n(1); ++i) take_item(c.n(0), false, true);
}
void proc_put_object_on_navpoint(procedure_call& c) {
  // The row's nav_point(1) check bounds this index. The named location is in tiles, and
  // get_tile_center turns it into the point where the item is placed.
  const point t = current_zone_map().named_locs[c.n(1)];
  const point p = get_tile_center(t.x, t.y);
  create_floor_item(c.n(0), p.x, p.y, 0, 0, party.current_layer);
}
void proc_drop_item(procedure_call& c) {
  const map_body* b = c.owner_body();
  // The row serves only owners on the map, yet an owner without a body is still reported as a call
  // error rather than dropping the item anywhere.
  if (b == nullptr) return c.call_error();
  create_floor_item(c.n(0), b->position.x, b->position.y, 0, 0, party.current_layer);
}
void proc_set_items_not_property(procedure_call&) {
  // Only the property bit is cleared on each floor item; all other item flags keep their values.
  for (item_record& item : floor_items) item.item_flags = static_cast<uint8_t>(item.item_flags & ~item_flag_property);
}

// ---- the map -----------------------------------------------------------------------------------

void proc_set_terrain(procedure_call& c) { set_terrain(c.n(0), c.n(1), c.n(2), c.n(3)); }
void proc_set_floor(procedure_call& c) { set_floor(c.n(0), c.n(1), c.n(2), c.n(3)); }

// ---- objects -------------------------------------------------------------------------------------

void proc_set_obj_act_at_dist(procedure_call& c) {
  // The look-up here passes true, while set_obj_tool_difficulty does not, and this row alone
  // admits a negative owner through object_or_negative_owner.
  const int obj = c.object(0, true);
  if (obj >= 0) map_objects[obj].act_at_distance = c.n(1);
}
void proc_set_obj_tool_difficulty(procedure_call& c) {
  const int obj = c.object(0);
  if (obj >= 0) map_objects[obj].tool_difficulty = c.n(1);
}
void proc_set_walk_damage(procedure_call& c) {
  const int16_t obj = c.owner_object();
  // The row serves object scripts only, but when no owning object is found the result is still a
  // call error. The stored damage keeps just the low byte of the argument.
  if (obj < 0) return c.call_error();
  map_objects[obj].walk_damage = static_cast<uint8_t>(c.n(0));
}

// ---- creatures: fields set by the character argument ------------------------------------------------

void proc_set_resistance(procedure_call& c) {
  // The value is clamped once, before the loop, to the range 0 to 100: 150 stores 100 and -5
  // stores 0. The resistance index is bounded by the row's damage-type range.
  const int16_t v = to16(std::clamp<int>(c.n(2), 0, 100));
  c.for_each_char([&](int16_t, creature_record& cr) { cr.resistances[c.n(1)] = v; });
}
void proc_force_char_status(procedure_call& c) {
  c.for_each_char([&](int16_t, creature_record& cr) {
    // The status is written unclamped for each creature, and that creature's maxima are
    // recalculated right away.
    cr.statuses[c.n(1)] = c.n(2);
    recalc_char_maxima(cr);
  });
}
void proc_strip_items_away(procedure_call& c) {
  c.for_each_char([&](int16_t, creature_record& cr) {
    // Setting every item slot's type to -1 empties the creature's items.
    for (item_record& item : cr.items) item.type = -1;
  });
}

// ---- combat and abilities ---------------------------------------------------------------------------

void proc_heal_char(procedure_call& c) {
  c.for_each_char([&](int16_t slot, creature_record& cr) {
    // A non-negative amount goes through heal_char. A negative amount raises health directly by
    // its magnitude, capped at max_health: at health 20 and maximum 30, -15 gives min(30, 35),
    // which is 30.
    if (c.n(1) >= 0)
      heal_char(slot, c.n(1), true);
    else
      cr.health = to16(std::min<int>(cr.max_health, cr.health - c.n(1)));
  });
}
void proc_restore_vitality_char(procedure_call& c) {
  c.for_each_char([&](int16_t slot, creature_record& cr) {
    // A non-negative amount goes through restore_vitality_char, whose last argument is true for
    // party slots only. A negative amount drains vitality directly, with 0 as the floor: at 5, -8
    // leaves 0.
    if (c.n(1) >= 0)
      restore_vitality_char(slot, c.n(1), slot < party_slots);
    else
      cr.vitality = to16(std::max<int>(0, cr.vitality + c.n(1)));
  });
}
void proc_revive_party(procedure_call&) {
  // Every existing party slot gets 800 to both health and vitality, passing false where the
  // single-creature calls pass true.
  for (int16_t s = 0; s < party_slots; ++s) {
    if (!char_exists(creatures[s])) continue;
    heal_char(s, 800, false);
    restore_vitality_char(s, 800, false);
  }
}
void proc_damage_char(procedure_call& c) {
  c.for_each_char([&](int16_t slot, creature_record&) { damage_char(slot, c.n(1), c.n(2), false, true); });
}
void proc_loc_do_damage(procedure_call& c) {
  const point at{c.n(0), c.n(1)};
  for (int16_t s = 0; s < creature_slot_count; ++s) {
    // Each present, ok creature within argument 2 tiles of the point given in arguments 0 and 1 is
    // hit. The bonus is drawn again for each creature.
    if (!char_is_present(s) || !char_ok(creatures[s])) continue;
    if (tile_dist(creatures[s].body.tile, at) > c.n(2)) continue;
    // The bonus comes from get_ran with n(3) / 6 as its top. For 30 damage that is get_ran(1, 1,
    // 5), while damage below 6 gets no bonus at all.
    const int16_t extra = c.n(3) / 6 >= 1 ? get_ran(1, 1, to16(c.n(3) / 6)) : int16_t{0};
    damage_char(s, to16(c.n(3) + extra), c.n(4), false, true);
  }
}
void proc_nav_point_damage_party(procedure_call& c) {
  const point nav = current_zone_map().named_locs[c.n(0)];
  // A nav point with a negative x is taken as unset, and the call does nothing.
  if (nav.x < 0) return;
  for (int16_t s = 0; s < party_slots; ++s) {
    if (!char_is_usable(s)) continue;
    const int32_t d = tile_dist(creatures[s].body.tile, nav);
    // The distance band runs from argument 1 to argument 2, both inclusive. Each usable party
    // member within the band takes a fresh get_ran(n(3), 1, 6) of damage type n(4).
    if (d >= c.n(1) && d <= c.n(2)) damage_char(s, get_ran(c.n(3), 1, 6), c.n(4), false, true);
  }
}
void proc_turret_heal(procedure_call& c) {
  const int16_t owner_slot = c.owner_creature();
  if (owner_slot < 0) return c.call_error();
  creature_record& owner = creatures[owner_slot];
  // The heal happens only when the owner's ap is at least 9000 and get_foe_target finds no foe
  // with 8 as its range argument. Otherwise the owner's turn is left alone.
  if (owner.ap < 9000 || get_foe_target(owner_slot, 8, true, 0, nullptr) >= 0) return;
  // The heal is four times the owner's level, so a level 10 turret heals 40, and its turn ends
  // straight after.
  heal_char(owner_slot, to16(owner.level * 4), true);
  end_char_turn(owner);
}
void proc_pacify_nearby(procedure_call& c) {
  const map_body* b = c.owner_body();
  if (b == nullptr) return c.call_error();
  for (int16_t s = 0; s < creature_slot_count; ++s) {
    creature_record& cr = creatures[s];
    // Only creatures with an attitude above 9 whose aggression differs from the target value are
    // changed, so a second call logs nothing for creatures it already calmed.
    if (!char_is_present(s) || !char_ok(cr) || cr.attitude <= 9 || cr.aggression == c.n(1)) continue;
    // Distance is measured in tiles from the script owner's tile, and argument 0 is the radius,
    // inclusive.
    if (tile_dist(cr.body.tile, b->tile) > c.n(0)) continue;
    const std::string t = std::string("Pacification Pylon calms ") + cr.name;
    add_log_line(t.c_str(), log_blue);
    cr.aggression = c.n(1);
  }
}

// ---- effects and missiles ------------------------------------------------------------------------

void launch_at(int16_t type, int32_t x, int32_t y, const map_body* source, int16_t height) {
  // With no free missile slot, the launch is skipped and nothing is reported.
  missile_record* m = first_free_missile();
  if (m != nullptr) launch_missile(*m, type, x, y, source, -1, height, 0);
}
void proc_run_sparkles_on_char(procedure_call& c) {
  const int who = c.creature(0);
  if (who >= 0) run_sfx_on_who(to16(who), c.n(1), c.n(2), c.n(3));
}
void proc_run_sparkles_on_object(procedure_call& c) {
  const int obj = c.object(0);
  // The object slot is converted with object_who into the who number that run_sfx_on_who takes,
  // the same kind of number the creature variant passes directly.
  if (obj >= 0) run_sfx_on_who(to16(object_who(obj)), c.n(1), c.n(2), c.n(3));
}
void proc_place_particle(procedure_call& c) {
  c.for_each_char([&](int16_t, creature_record& cr) { place_particle(cr, c.n(1), c.n(2), 1, 0); });
}
void proc_particle_nearby(procedure_call& c) {
  const map_body* b = c.owner_body();
  if (b == nullptr) return;
  // Argument 4 is a repeat count, and each repeat calls particle_nearby at the owner's position.
  // Without an owner body the call quietly does nothing.
  for (int i = 0; i < c.n(4); ++i) particle_nearby(b->position.x, b->position.y, c.n(0), c.n(1), c.n(2), c.n(3));
}
void proc_give_char_text_bubble(procedure_call& c) {
  // The text is read once and shared by every creature the character argument names.
  const std::string t = c.text(1);
  c.for_each_char([&](int16_t slot, creature_record& cr) {
    if (in_combat() || !char_is_present(slot)) return;
    sfx_record* s = first_free_sfx();
    if (s == nullptr) return;
    // Any existing effect of kind 1000 on the creature is removed before the new one is made, so
    // bubbles replace each other rather than stack. Nothing happens during combat, for an absent
    // creature, or when no effect slot is free.
    remove_who_sfx(slot, 1000);
    make_sfx(*s, 1000, slot, cr.body.position.x, cr.body.position.y, 0, t.c_str(), 10, 0);
  });
}
void proc_run_text_on_char(procedure_call& c) {
  const std::string t = c.text(1);
  c.for_each_char([&](int16_t slot, creature_record&) { run_text_on_char(slot, t.c_str(), c.n(2)); });
}
void proc_proj_on_zone_loc(procedure_call& c) {
  const point centre = get_tile_center(c.n(1), c.n(2));
  // A count of 0 or below still fires one missile. A single missile lands exactly on the tile
  // centre, while two or more are each offset by get_ran(1, -128, 128) on both axes.
  const int count = std::max<int>(1, c.n(3));
  for (int i = 0; i < count; ++i) {
    point p = centre;
    if (count > 1) {
      p.x += get_ran(1, -128, 128);
      p.y += get_ran(1, -128, 128);
    }
    // Missiles fired here have no source body and a height of 200.
    launch_at(c.n(0), p.x, p.y, nullptr, 200);
  }
}
void proc_spray_missiles(procedure_call& c) {
  // Without an owner body the call quietly does nothing, unlike the spiral below, which reports a
  // call error.
  if (const map_body* b = c.owner_body()) spray_missiles(b->position, c.n(0), c.n(1), c.n(2), nullptr);
}
void proc_shoot_projectile(procedure_call& c) {
  // The row has refused a source that names nothing, and a negative one without an owner.
  const int16_t from_who = c.n(0);
  // A negative source means the script's owner. A creature who number uses that creature's body;
  // any other who number is taken as an object through who_object_slot.
  const map_body* from = from_who < 0            ? c.owner_body()
                         : who_is_char(from_who) ? &creatures[from_who].body
                                                 : &map_objects[who_object_slot(from_who)].body;
  // The target is argument 1. The call stops silently when no source body is found or when the
  // target is not on the current layer.
  if (from == nullptr || !who_on_current_layer(c.n(1))) return;
  const int_rect box = get_who_box(c.n(1));
  // The aim point is the centre of the target's box, computed with integer halving.
  launch_at(c.n(2), (box.left + box.right) / 2, (box.top + box.bottom) / 2, from, 0);
}
void proc_create_missile_spiral(procedure_call& c) {
  const map_body* b = c.owner_body();
  if (b == nullptr) return c.call_error();
  // Argument 1 sets how many spiral missiles start from the owner's position. An owner without a
  // body is reported as a call error.
  for (int i = 0; i < c.n(1); ++i) launch_spiral_missile(b->position.x, b->position.y, c.n(0), -1, c.n(2), c.n(3));
}

// ---- zones and travel: creatures moved, the party moved ---------------------------------------------

void proc_relocate_char(procedure_call& c) {
  // The tile centre is computed once. Each creature named by the character argument is put on the
  // party's current layer before relocate_char moves it there.
  const point p = get_tile_center(c.n(1), c.n(2));
  c.for_each_char([&](int16_t slot, creature_record& cr) {
    cr.body.layer = party.current_layer;
    relocate_char(slot, p.x, p.y);
  });
}
void proc_telep_char_to_char(procedure_call& c) {
  c.for_each_char([&](int16_t slot, creature_record&) { telep_char_to_char(slot, c.n(1)); });
}
void proc_approach_zone_loc(procedure_call& c) {
  const point t{c.n(1), c.n(2)};
  const point p = get_tile_center(t.x, t.y);
  c.for_each_char([&](int16_t slot, creature_record& cr) {
    // Only creatures farther than argument 3 tiles that are not already moving start walking, so
    // calling this again does not restart a walk already under way.
    if (tile_dist(cr.body.tile, t) > c.n(3) && !char_is_moving(cr)) start_move_to_loc(slot, p.x, p.y, 1, 1, 1, -1);
  });
}
void proc_change_layer(procedure_call& c) { change_layer(c.n(0), c.n(1), c.n(2)); }
void proc_teleport_party(procedure_call& c) { teleport_party(c.n(0), c.n(1), c.n(2)); }
void proc_set_port_source(procedure_call& c) {
  // Takes the four arguments in order: top, left, bottom, right, in tiles.
  for (int i = 0; i < 4; ++i) port_source[i] = c.n(i);
}
void proc_set_port_dest(procedure_call& c) {
  for (int i = 0; i < 4; ++i) port_dest[i] = c.n(i);
}
void proc_run_port(procedure_call&) {
  // All eight stored values go to run_port, the source rectangle first and then the destination,
  // exactly as the last set_port_source and set_port_dest calls left them.
  run_port(port_source[0], port_source[1], port_source[2], port_source[3], port_dest[0], port_dest[1], port_dest[2],
           port_dest[3]);
}

}  // namespace

// One row per procedure, in number order.
constexpr procedure_row play_procedure_rows[procedure_count - first_play_procedure] = {
    procedure("print_big_str_color", 82, "SNSN", serves_all, proc_print_big_str_color),
    procedure("run_sparkles_on_char", 83, "NNNN", serves_all, proc_run_sparkles_on_char,
              {holds(value_test::creature_or_owner, 0), sfx_type(1)}),
    procedure("run_sparkles_on_object", 84, "ONNN", serves_all, proc_run_sparkles_on_object, {sfx_type(1)}),
    procedure("activate_hidden_group", 85, "N", serves_all, proc_activate_hidden_group),
    procedure("award_party_xp", 86, "NN", serves_all, proc_award_party_xp),
    procedure("change_crime_level", 87, "N", serves_all, proc_change_crime_level),
    procedure("set_obj_act_at_dist", 88, "NN", serves_all, proc_set_obj_act_at_dist,
              {holds(value_test::object_or_negative_owner, 0)}),
    procedure("toggle_cutscene", 89, "N", serves_all, proc_toggle_cutscene),
    procedure("add_string", 90, "N", serves_dialogue, proc_add_string, {text_block(0)}),
    procedure("remove_string", 91, "N", serves_dialogue, proc_remove_string, {text_block(0)}),
    procedure("clear_strings", 92, "", serves_dialogue, proc_clear_strings),
    procedure("cs", 93, "", serves_dialogue, proc_clear_strings),
    procedure("place_particle", 94, "CNN", serves_all, proc_place_particle),
    procedure("set_resistance", 95, "CNN", serves_all, proc_set_resistance,
              {bad_unless(1, 0, damage_type_count - 1, "resistance")}),
    procedure("set_summon_level", 96, "CN", serves_all, set_creature_value<&creature_record::summon_level>),
    procedure("set_char_unkillable", 97, "CN", serves_all, set_creature_value<&creature_record::unkillable>),
    procedure("force_char_status", 98, "CNN", serves_all, proc_force_char_status,
              {bad_unless(1, 0, status_count - 1, "status")}),
    procedure("set_walk_speed", 99, "CN", serves_all, set_creature_value<&creature_record::walk_speed>),
    procedure("proj_on_zone_loc", 100, "NNNN", serves_all, proc_proj_on_zone_loc, {missile(0), tile(1)}),
    procedure("inc_flag", 101, "NNN", serves_all, proc_inc_flag,
              {holds(value_test::flag, 0, refusal_style::bad_value, "flag")}),
    procedure("make_zone_hostile", 102, "", serves_all, proc_make_zone_hostile),
    // A state is kept in one byte, and 100 and above mean hidden: toggling the quest refuses them.
    procedure(
        "toggle_quest", 103, "NN", serves_all, proc_toggle_quest,
        {quest(0), in_range(1, 0, quest_hidden_offset - 1, refusal_style::logged, "Error: Quest state out of range.")}),
    procedure("change_coins", 104, "N", serves_all, proc_change_coins),
    procedure("reward_give", 105, "N", serves_all, proc_reward_give, {item_type(0)}),
    procedure("take_item", 106, "N", serves_all, proc_take_item, {item_type(0)}),
    procedure("put_object_on_navpoint", 107, "NN", serves_all, proc_put_object_on_navpoint,
              {item_type(0), nav_point(1)}),
    procedure("revive_party", 108, "", serves_all, proc_revive_party),
    // The shop screen's own refusals, told as it tells them.
    procedure("begin_shop_mode", 109, "SSNNN", serves_all, proc_begin_shop_mode,
              {in_range(2, 0, num_shops - 1, refusal_style::shown, "Shop Error: Shop out of range called."),
               in_range(3, 0, highest_cost_adjustment, refusal_style::shown,
                        "Shop Error: Shop cost adjustment out of range.")}),
    procedure("set_crime_tolerance", 110, "N", serves_all, proc_nothing),
    procedure(
        "add_range_to_group", 111, "NNN", serves_all, proc_add_range_to_group,
        {in_range(2, 0, num_creature_groups - 1, refusal_style::shown, "Creature assigned to group out of range.")}),
    procedure("clear_zone", 112, "N", serves_all, proc_clear_zone, {bad_unless(0, -1, num_zones - 1, "zone")}),
    procedure(
        "set_terrain", 113, "NNNN", serves_all, proc_set_terrain,
        {bad_unless(0, 0, zone_layers - 1, "layer"), tile(1), bad_unless(3, 0, num_terrain_types - 1, "terrain")}),
    procedure("set_floor", 114, "NNNN", serves_all, proc_set_floor,
              {bad_unless(0, 0, zone_layers - 1, "layer"), tile(1), bad_unless(3, 0, num_floor_types - 1, "floor")}),
    procedure("set_act_at_dist", 115, "CN", serves_all, set_creature_value<&creature_record::act_at_distance>),
    procedure("drop_item", 116, "N", serves_owner_on_map, proc_drop_item, {item_type(0)}),
    procedure("print_named_str", 117, "NS", serves_all, proc_print_named_str,
              {holds(value_test::creature_or_owner, 0)}),
    procedure("set_items_not_property", 118, "", serves_all, proc_set_items_not_property),
    procedure("heal_char", 119, "CN", serves_all, proc_heal_char),
    procedure("set_walk_damage", 120, "N", serves_object, proc_set_walk_damage),
    procedure("take_num_of_item", 121, "NN", serves_all, proc_take_num_of_item, {item_type(0)}),
    procedure("nav_point_damage_party", 122, "NNNNN", serves_all, proc_nav_point_damage_party,
              {nav_point(0), damage_type(4)}),
    procedure("set_scaling", 123, "CN", serves_all, set_creature_value<&creature_record::scaling>),
    procedure("turret_heal", 124, "", serves_creature, proc_turret_heal),
    procedure("restore_vitality_char", 125, "CN", serves_all, proc_restore_vitality_char),
    procedure("set_obj_tool_difficulty", 126, "ON", serves_all, proc_set_obj_tool_difficulty),
    procedure("show_object_disarm_window", 127, "OS", serves_all, proc_show_object_disarm_window),
    procedure("give_char_text_bubble", 128, "CS", serves_all, proc_give_char_text_bubble),
    procedure("set_pc_presence", 129, "NN", serves_all, proc_set_pc_presence),
    procedure("set_attack_bonus", 130, "CN", serves_all, set_creature_value<&creature_record::attack_bonus>),
    procedure("set_new_abil", 131, "CN", serves_all, set_creature_value<&creature_record::new_abil>, {ability(1)}),
    procedure("spray_missiles", 132, "NNN", serves_all, proc_spray_missiles, {missile(0)}),
    procedure("set_boss_level", 133, "CN", serves_all, set_creature_value_and_heal<&creature_record::boss_level>),
    procedure("shoot_projectile", 134, "NNN", serves_all, proc_shoot_projectile,
              {holds(value_test::negative_needs_owner, 0),
               holds(value_test::who_or_negative, 0, refusal_style::bad_value, "creature or object"), missile(2)}),
    procedure("as", 135, "N", serves_dialogue, proc_add_string, {text_block(0)}),
    procedure("rs", 136, "N", serves_dialogue, proc_remove_string, {text_block(0)}),
    procedure("particle_nearby", 137, "NNNNN", serves_all, proc_particle_nearby),
    procedure("loc_do_damage", 138, "NNNNN", serves_all, proc_loc_do_damage, {damage_type(4)}),
    procedure("damage_char", 139, "CNN", serves_all, proc_damage_char, {damage_type(2)}),
    procedure("strip_items_away", 140, "C", serves_all, proc_strip_items_away),
    procedure("create_missile_spiral", 141, "NNNN", serves_owner_on_map, proc_create_missile_spiral, {missile(0)}),
    procedure("set_forced_abil", 142, "CN", serves_all, set_creature_value<&creature_record::forced_ability>,
              {ability(1)}),
    procedure("talk_no_exit", 143, "N", serves_all, proc_talk_no_exit),
    procedure("clear_hints", 144, "", serves_all, proc_clear_hints),
    procedure("pacify_nearby", 145, "NN", serves_owner_on_map, proc_pacify_nearby),
    procedure("relocate_char", 146, "CNNN", serves_all, proc_relocate_char, {tile(1)}),
    procedure("telep_char_to_char", 147, "CNN", serves_all, proc_telep_char_to_char,
              {bad_unless(1, 0, creature_slot_count - 1, "creature")}),
    procedure("approach_zone_loc", 148, "CNNN", serves_all, proc_approach_zone_loc, {tile(1)}),
    procedure("mark_quest_dest", 149, "NNNNN", serves_all, proc_mark_quest_dest, {quest(0)}),
    procedure("remove_quest_mark", 150, "NNN", serves_all, proc_remove_quest_mark),
    procedure("change_tag", 151, "N", serves_dialogue, proc_change_tag),
    procedure("set_druvel_mode", 152, "N", serves_all, proc_set_druvel_mode),
    procedure("assert_hint", 153, "N", serves_all, proc_assert_hint),
    procedure("change_layer", 154, "NNN", serves_all, proc_change_layer, {tile(0)}),
    procedure("teleport_party", 155, "NNN", serves_all, proc_teleport_party, {tile(0)}),
    procedure("teach_codex", 156, "N", serves_all, proc_teach_codex,
              {holds(value_test::codex_entry, 0, refusal_style::bad_value, "codex entry")}),
    procedure("set_coloradj", 157, "CN", serves_all, set_creature_value<&creature_record::appearadj_override>),
    procedure("set_top_string", 158, "S", serves_all, proc_set_top_string),
    procedure("toggle_quest_vis", 159, "NN", serves_all, proc_toggle_quest_vis, {quest(0)}),
    procedure("run_text_on_char", 160, "CSN", serves_all, proc_run_text_on_char),
    procedure("set_port_source", 161, "NNNN", serves_all, proc_set_port_source),
    procedure("set_port_dest", 162, "NNNN", serves_all, proc_set_port_dest),
    procedure("run_port", 163, "", serves_all, proc_run_port),
};

// Every row stands at its own number.
constexpr bool rows_in_order() {
  // Runs at compile time over every row. Each row must carry first_play_procedure plus its index
  // and must have a handler, so a missing, extra or swapped row stops the build.
  for (int i = 0; i < procedure_count - first_play_procedure; ++i)
    if (play_procedure_rows[i].number != first_play_procedure + i || play_procedure_rows[i].run == nullptr)
      return false;
  return true;
}
static_assert(rows_in_order(), "a row of procedures 82-163 stands out of its number");
