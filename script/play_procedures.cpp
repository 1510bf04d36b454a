// Procedures 82-163 of the table (see script/play_procedures.h).
#include "script/play_procedures.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "render/map_drawing.h"
#include "render/missiles.h"
#include "render/sfx.h"
#include "render/text.h"
#include "world/char_slots.h"
#include "rules/combat.h"
#include "rules/experience.h"
#include "rules/groups.h"
#include "rules/health.h"
#include "rules/medals.h"
#include "rules/movement.h"
#include "rules/pathfinding.h"
#include "rules/summoning.h"
#include "rules/targets.h"
#include "rules/zones.h"
#include "script/dialogue.h"
#include "world/dialogue_records.h"
#include "script/instances.h"
#include "script/object_script_seam.h"
#include "script/interpreter.h"
#include "script/script_errors.h"
#include "ui/dialog_seam.h"
#include "world/hint_state.h"
#include "world/text_libraries.h"
#include "ui/dialogs.h"
#include "world/utilities.h"
#include "ui/hints.h"
#include "ui/screen_seam.h"
#include "rules/selection.h"
#include "world/settings.h"
#include "ui/shop_screen.h"
#include "ui/talk_screen.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/equipment.h"
#include "world/items.h"
#include "world/map_objects.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/zone.h"
#include "ui/hint_seam.h"
#include "world/message_log.h"
#include "script/script_world.h"

namespace {

enum : int16_t {
  proc_print_big_str_color = 82,
  proc_run_sparkles_on_char = 83,
  proc_run_sparkles_on_object = 84,
  proc_activate_hidden_group = 85,
  proc_award_party_xp = 86,
  proc_change_crime_level = 87,
  proc_set_obj_act_at_dist = 88,
  proc_toggle_cutscene = 89,
  proc_add_string = 90,
  proc_remove_string = 91,
  proc_clear_strings = 92,
  proc_cs = 93,
  proc_place_particle = 94,
  proc_set_resistance = 95,
  proc_set_summon_level = 96,
  proc_set_char_unkillable = 97,
  proc_force_char_status = 98,
  proc_set_walk_speed = 99,
  proc_proj_on_zone_loc = 100,
  proc_inc_flag = 101,
  proc_make_zone_hostile = 102,
  proc_toggle_quest = 103,
  proc_change_coins = 104,
  proc_reward_give = 105,
  proc_take_item = 106,
  proc_put_object_on_navpoint = 107,
  proc_revive_party = 108,
  proc_begin_shop_mode = 109,
  proc_set_crime_tolerance = 110,
  proc_clear_zone = 112,
  proc_set_terrain = 113,
  proc_set_floor = 114,
  proc_set_act_at_dist = 115,
  proc_drop_item = 116,
  proc_print_named_str = 117,
  proc_set_items_not_property = 118,
  proc_heal_char = 119,
  proc_set_walk_damage = 120,
  proc_take_num_of_item = 121,
  proc_nav_point_damage_party = 122,
  proc_set_scaling = 123,
  proc_turret_heal = 124,
  proc_restore_vitality_char = 125,
  proc_set_obj_tool_difficulty = 126,
  proc_show_object_disarm_window = 127,
  proc_give_char_text_bubble = 128,
  proc_set_pc_presence = 129,
  proc_set_attack_bonus = 130,
  proc_set_new_abil = 131,
  proc_spray_missiles = 132,
  proc_set_boss_level = 133,
  proc_shoot_projectile = 134,
  proc_as = 135,
  proc_rs = 136,
  proc_particle_nearby = 137,
  proc_loc_do_damage = 138,
  proc_damage_char = 139,
  proc_strip_items_away = 140,
  proc_create_missile_spiral = 141,
  proc_set_forced_abil = 142,
  proc_talk_no_exit = 143,
  proc_clear_hints = 144,
  proc_pacify_nearby = 145,
  proc_relocate_char = 146,
  proc_telep_char_to_char = 147,
  proc_approach_zone_loc = 148,
  proc_mark_quest_dest = 149,
  proc_remove_quest_mark = 150,
  proc_change_tag = 151,
  proc_set_druvel_mode = 152,
  proc_assert_hint = 153,
  proc_change_layer = 154,
  proc_teleport_party = 155,
  proc_teach_codex = 156,
  proc_set_coloradj = 157,
  proc_set_top_string = 158,
  proc_toggle_quest_vis = 159,
  proc_run_text_on_char = 160,
  proc_set_port_source = 161,
  proc_set_port_dest = 162,
  proc_run_port = 163,
};

// The rectangles run_port moves between, as set_port_source and set_port_dest leave them:
// top, left, bottom, right in tiles.
int16_t port_source[4] = {};
int16_t port_dest[4] = {};

// Instances a procedure replaced while they were running (a creature bringing itself back in
// its own death state). The interpreter still reads them to the end of the statement, so they
// are kept here instead of being freed under it.
std::vector<std::unique_ptr<script_record>> replaced_running_scripts;

// One call: the record, the line, the checked arguments, and whether the run ends.
struct call {
  script_record& r;
  int32_t line;
  const procedure_args& a;
  bool ends = false;

  int16_t n(int i) const { return a.values[i]; }

  // The text of string argument i: a literal, or a string variable (empty when it has none).
  std::string text(int i) const {
    const int16_t v = a.values[i];
    if (a.kinds[i] == arg_literal) {
      if (v >= 0 && static_cast<size_t>(v) < r.literals.size()) return r.literals[v];
      return {};
    }
    if (v >= 0 && v < string_variable_count && r.string_texts[v]) return *r.string_texts[v];
    return {};
  }

  // A refused script kind or a value outside the range the procedure names: the error line,
  // the flag, and the run ends.
  void call_error() {
    script_error(r, " Error: Procedure call error in line ", line, log_normal);
    ends = true;
  }
  void dialogue_only_error() {
    script_error(r, " Error: Dialogue-only procedure in line ", line, log_normal);
    ends = true;
  }
  // A number that would index a table (an item type, a quest, a nav point...) out of its range:
  // a red line naming the script, the value and the line; the call does nothing and the script
  // goes on, as a scripting slip should not stop a whole zone.
  void bad_number(const char* what, int value) {
    char text[160];
    std::snprintf(text, sizeof text, "%s Error: Bad %s %d in line %d.", r.name, what, value, static_cast<int>(line));
    add_log_line(text, log_red);
  }
  // Checks value against 0..count-1; false (with the red line) when out.
  bool in_table(const char* what, int value, int count) {
    if (value >= 0 && value < count) return true;
    bad_number(what, value);
    return false;
  }

  bool creature_script() const { return r.kind == script_kind_creature && creature_slot_in_range(r.owner); }
  bool object_script() const { return r.kind == script_kind_object && object_slot_in_range(r.owner); }
  bool dialogue_script() const { return r.kind == script_kind_dialogue; }

  // The owner creature's or object's body; null for other scripts.
  const map_body* owner_body() const {
    if (creature_script()) return &creatures[r.owner].body;
    if (object_script()) return &map_objects[r.owner].body;
    return nullptr;
  }
  // Procedures that act around the owner serve creature and object scripts only.
  const map_body* owner_body_or_error() {
    const map_body* b = owner_body();
    if (b == nullptr) call_error();
    return b;
  }

  // An object argument: -1 (or, with any_negative, any negative number) is the owner object of
  // an object script; else a slot 0-599. -1 when it names none (the error already reported).
  int object_arg(int i, bool any_negative = false) {
    const int v = n(i);
    if (v == -1 || (any_negative && v < 0)) {
      if (object_script()) return r.owner;
      call_error();
      return -1;
    }
    return in_table("object", v, map_object_slot_count) ? v : -1;
  }

  // A creature argument of -1 to 229 (-1 the owner of a creature script); -1 when it names none.
  int creature_arg(int i) {
    int v = n(i);
    if (v == -1) {
      if (creature_script()) return r.owner;
      call_error();
      return -1;
    }
    if (v >= 0 && v < creature_slot_count) return v;
    bad_number("creature", v);
    return -1;
  }

  // The character parameter: -1 the owner, 0-229 a slot, 1000 and above each standing member
  // of group n - 1000 in member order. Anything else names no creature and is a call error.
  template <class Fn>
  void for_each_char(Fn fn) {
    const int v = n(0);
    if (v >= 1000) {
      const int group = v - 1000;
      if (!in_table("group", group, num_creature_groups)) return;
      for (int16_t m = 0; m < creature_group_size; ++m) {
        const int16_t c = get_group_member(static_cast<int16_t>(group), m);
        if (c >= 0 && char_ok(creatures[c])) fn(c, creatures[c]);
      }
      return;
    }
    const int c = v == -1 && creature_script() ? r.owner : v;
    if (!creature_slot_in_range(c)) {
      call_error();
      return;
    }
    fn(static_cast<int16_t>(c), creatures[c]);
  }
};

int16_t to16(int v) { return static_cast<int16_t>(v); }

// A tile inside the zone map.
bool tile_in_zone(int x, int y) { return x >= 0 && y >= 0 && x < zone_tiles && y < zone_tiles; }

bool in_combat() { return game_mode == game_mode_combat; }

// Tile distance as the scripts measure it.
int32_t tile_dist(point a, point b) { return dist_approx(a.x, a.y, b.x, b.y); }

// begin_talk_mode's opening, here with the no-exit flag: in a creature script the owner
// speaks (its name, its slot, its spawn code as portrait and personality); elsewhere nobody,
// under the zone's name.
void open_talk_from_script(call& c, int16_t tag, int16_t no_exit) {
  if (c.creature_script()) {
    const creature_record& owner = creatures[c.r.owner];
    conversation.personality = owner.spawn_code;
    open_talk_screen(ui_mode, owner.name, c.r.owner, owner.spawn_code, tag, no_exit);
  } else {
    conversation.personality = -1;
    char zone_name[zone_name_chars + 1] = {};
    const int zone = party.current_zone;
    if (zone >= 0 && zone < max_zones) std::memcpy(zone_name, campaign_header.zones[zone].name, zone_name_chars);
    open_talk_screen(ui_mode, zone_name, -1, -1, tag, no_exit);
  }
  c.ends = true;
}

// activate_hidden_group may bring back the very creature whose script is running (its death
// state calling for its own group), which replaces that script instance. The running instance
// is taken out of its slot for the call and, when a new one took the slot, kept aside.
void activate_hidden_group_safely(call& c, int16_t code) {
  std::unique_ptr<script_record>* slot = nullptr;
  if (c.r.kind == script_kind_creature && creature_slot_in_range(c.r.owner) &&
      creature_scripts[c.r.owner].get() == &c.r)
    slot = &creature_scripts[c.r.owner];
  if (slot == nullptr) {
    activate_hidden_group(code);
    return;
  }
  // Only an owner that is gone can be brought back in its slot.
  const bool owner_was_there = char_ok(creatures[c.r.owner]);
  std::unique_ptr<script_record> running = std::move(*slot);
  activate_hidden_group(code);
  if (!owner_was_there && char_ok(creatures[c.r.owner])) {
    // The slot holds a new creature with a script of its own (or none); this run belonged to
    // the old one and ends here.
    replaced_running_scripts.push_back(std::move(running));
    c.ends = true;
  } else {
    *slot = std::move(running);
  }
}

void give_reward(call& c, int16_t type) {
  if (!c.in_table("item type", type, num_item_types)) return;
  char line[96];
  std::snprintf(line, sizeof line, "You get an item: %s", item_types[type].name);
  add_log_line(line, log_blue);
  const int16_t pc = get_selected_pc();
  if (pc < 0 || pc >= party_slots) return;
  creature_record& who = creatures[pc];
  if (reward_give(who, type)) return;
  print_message("You don't have room to carry this item. It falls to the floor.", 1);
  create_floor_item(type, who.body.position.x, who.body.position.y, 0, 0, party.current_layer);
}

void launch_at(int16_t type, int32_t x, int32_t y, const map_body* source, int16_t height) {
  missile_record* m = first_free_missile();
  if (m != nullptr) launch_missile(*m, type, x, y, source, -1, height, 0);
}

void teach_codex(call& c, int16_t n) {
  // One flag per entry in row 101, one string every ten in the codex library.
  if (!flag_in_range(101, n) || n * 10 >= text_library_string_count) {
    c.bad_number("codex entry", n);
    return;
  }
  char subject[256];
  get_text_library_string(subject, sizeof subject, text_library_codex, to16(n * 10));
  if (get_flag(101, n) != 0) {
    print_message_parts("This book is about ", subject, ". This entry is already in your codex.", "", -1, "", 0);
    return;
  }
  print_message_parts("This book is about ", subject,
                      ". This entry has been added to your codex (which can be read in the Journal).", "", -1, "",
                      0);
  set_flag(101, n, 1);
  const int16_t main_pc = get_main_pc();
  award_party_xp(50, main_pc >= 0 ? creatures[main_pc].level : int16_t{1}, true);
  int known = 0;
  for (int i = 0; i < 80; ++i)
    if (get_flag(101, i) != 0) ++known;
  if (known > 29) award_medal(26);
}

void run(call& c, int16_t index) {
  switch (index) {
    // ---- interface and dialogs ----
    case proc_print_big_str_color: {
      const std::string t = c.text(0) + std::to_string(c.n(1)) + c.text(2);
      print_message(t.c_str(), c.n(3));
      return;
    }
    case proc_add_string:
    case proc_as:
    case proc_remove_string:
    case proc_rs: {
      if (!c.dialogue_script()) return c.dialogue_only_error();
      if (c.n(0) < 1 || c.n(0) > 8) return c.call_error();
      if (index == proc_add_string || index == proc_as)
        show_text_block(c.n(0) - 1);
      else
        hide_text_block(c.n(0) - 1);
      return;
    }
    case proc_clear_strings:
    case proc_cs:
      if (!c.dialogue_script()) return c.dialogue_only_error();
      clear_text_block_flags();
      return;
    case proc_change_tag:
      if (!c.dialogue_script()) return c.dialogue_only_error();
      conversation.start_tag = c.n(0);
      return;
    case proc_begin_shop_mode: {
      const std::string name = c.text(0), description = c.text(1);
      begin_shop_mode(ui_mode, c.n(2), c.n(3), c.n(4), name.c_str(), description.c_str());
      c.ends = true;
      return;
    }
    case proc_print_named_str: {
      const int who = c.creature_arg(0);
      if (who < 0) return;
      const std::string t = std::string(creatures[who].name) + " " + c.text(1);
      add_log_line(t.c_str(), log_blue);
      return;
    }
    case proc_show_object_disarm_window: {
      const int obj = c.object_arg(0);
      if (obj < 0) return;
      set_lockpick_dialog_text(c.text(1).c_str());
      open_choice_dialog(2, to16(obj));
      c.ends = true;
      return;
    }
    case proc_talk_no_exit: return open_talk_from_script(c, c.n(0), 1);
    case proc_clear_hints: clear_hints(); return;
    case proc_assert_hint: assert_hint(c.n(0)); return;
    case proc_set_top_string: set_top_string(c.text(0).c_str()); return;
    case proc_toggle_cutscene:
      if (c.n(0) > 0 && in_combat()) end_combat(true);
      cutscene_running = static_cast<uint8_t>(c.n(0) & 0xFF);
      return;
    case proc_teach_codex: return teach_codex(c, c.n(0));

    // ---- world: flags, quests, coins, items, zones ----
    case proc_activate_hidden_group: return activate_hidden_group_safely(c, c.n(0));
    case proc_award_party_xp: award_party_xp(c.n(0), c.n(1), true); return;
    case proc_change_crime_level: change_crime_level(c.n(0)); return;
    case proc_set_crime_tolerance: return;
    case proc_inc_flag:
      if (!flag_in_range(c.n(0), c.n(1))) return c.bad_number("flag", c.n(0) * 1000 + c.n(1));
      inc_flag(c.n(0), c.n(1), c.n(2));
      return;
    case proc_make_zone_hostile: make_zone_hostile(); return;
    case proc_toggle_quest:
      if (c.in_table("quest", c.n(0), num_quests)) toggle_quest(c.n(0), c.n(1));
      return;
    case proc_toggle_quest_vis:
      if (c.in_table("quest", c.n(0), num_quests)) toggle_quest_vis(c.n(0), c.n(1) & 0xFF);
      return;
    case proc_change_coins: {
      char t[64];
      if (c.n(0) < 0)
        std::snprintf(t, sizeof t, "You pay %d coins.", -c.n(0));
      else
        std::snprintf(t, sizeof t, "You gain %d coins.", c.n(0));
      add_log_line(t, log_blue);
      alter_party_coins(c.n(0));
      return;
    }
    case proc_reward_give: return give_reward(c, c.n(0));
    case proc_take_item:
    case proc_take_num_of_item: {
      if (!c.in_table("item type", c.n(0), num_item_types)) return;
      const int times = index == proc_take_item ? 1 : c.n(1);
      for (int i = 0; i < times; ++i) take_item(c.n(0), false, true);
      return;
    }
    case proc_put_object_on_navpoint: {
      if (!c.in_table("item type", c.n(0), num_item_types) || !c.in_table("nav point", c.n(1), zone_named_locs))
        return;
      const point t = current_zone_map().named_locs[c.n(1)];
      const point p = get_tile_center(t.x, t.y);
      create_floor_item(c.n(0), p.x, p.y, 0, 0, party.current_layer);
      return;
    }
    case proc_drop_item: {
      const map_body* b = c.owner_body_or_error();
      if (b == nullptr || !c.in_table("item type", c.n(0), num_item_types)) return;
      create_floor_item(c.n(0), b->position.x, b->position.y, 0, 0, party.current_layer);
      return;
    }
    case proc_set_items_not_property:
      for (item_record& item : floor_items) item.item_flags = static_cast<uint8_t>(item.item_flags & ~item_flag_property);
      return;
    case proc_clear_zone:
      if (c.n(0) != -1 && !c.in_table("zone", c.n(0), num_zones)) return;
      change_zone_state(c.n(0), 0);
      return;
    case proc_set_terrain:
    case proc_set_floor: {
      const bool terrain = index == proc_set_terrain;
      if (!c.in_table("layer", c.n(0), 2)) return;
      if (!tile_in_zone(c.n(1), c.n(2))) return c.bad_number("tile", c.n(1) * 1000 + c.n(2));
      if (!c.in_table(terrain ? "terrain" : "floor", c.n(3), terrain ? num_terrain_types : num_floor_types)) return;
      if (terrain)
        set_terrain(c.n(0), c.n(1), c.n(2), c.n(3));
      else
        set_floor(c.n(0), c.n(1), c.n(2), c.n(3));
      return;
    }
    case proc_set_pc_presence: set_pc_presence(c.n(0), c.n(1)); return;
    case proc_mark_quest_dest: {
      if (!c.in_table("quest", c.n(0), num_quests)) return;
      for (int m = 0; m < num_quest_marks; ++m) {
        if (party.quest_places[m].x != 0) continue;
        party.quest_places[m] = point{c.n(1), c.n(2)};
        party.quest_mark_a[m] = c.n(3);
        party.quest_mark_b[m] = c.n(4);
        party.quest_mark_quests[m] = c.n(0);
        return;
      }
      return;
    }
    case proc_remove_quest_mark:
      for (int m = 0; m < num_quest_marks; ++m) {
        if (party.quest_places[m].x != c.n(0) || party.quest_places[m].y != c.n(1) || party.quest_mark_a[m] != c.n(2))
          continue;
        party.quest_places[m] = point{0, 0};
        party.quest_mark_a[m] = 0;
        party.quest_mark_b[m] = 0;
        party.quest_mark_quests[m] = -1;
      }
      return;
    case proc_set_druvel_mode: party.party_only_mode = c.n(0); return;

    // ---- objects ----
    case proc_set_obj_act_at_dist: {
      const int obj = c.object_arg(0, true);
      if (obj >= 0) map_objects[obj].act_at_distance = c.n(1);
      return;
    }
    case proc_set_obj_tool_difficulty: {
      const int obj = c.object_arg(0);
      if (obj >= 0) map_objects[obj].tool_difficulty = c.n(1);
      return;
    }
    case proc_set_walk_damage:
      if (!c.object_script()) return c.call_error();
      map_objects[c.r.owner].walk_damage = static_cast<uint8_t>(c.n(0));
      return;

    // ---- creatures: fields set by the character parameter ----
    case proc_set_summon_level: c.for_each_char([&](int16_t, creature_record& cr) { cr.summon_level = c.n(1); }); return;
    case proc_set_char_unkillable: c.for_each_char([&](int16_t, creature_record& cr) { cr.unkillable = c.n(1); }); return;
    case proc_set_walk_speed: c.for_each_char([&](int16_t, creature_record& cr) { cr.walk_speed = c.n(1); }); return;
    case proc_set_act_at_dist: c.for_each_char([&](int16_t, creature_record& cr) { cr.act_at_distance = c.n(1); }); return;
    case proc_set_scaling: c.for_each_char([&](int16_t, creature_record& cr) { cr.scaling = c.n(1); }); return;
    case proc_set_attack_bonus: c.for_each_char([&](int16_t, creature_record& cr) { cr.attack_bonus = c.n(1); }); return;
    case proc_set_coloradj: c.for_each_char([&](int16_t, creature_record& cr) { cr.appearadj_override = c.n(1); }); return;
    case proc_set_new_abil:
    case proc_set_forced_abil: {
      // -1 clears the ability; anything else names one of the ability table.
      if (c.n(1) != -1 && !c.in_table("ability", c.n(1), num_abilities)) return;
      const bool forced = index == proc_set_forced_abil;
      c.for_each_char([&](int16_t, creature_record& cr) { (forced ? cr.forced_ability : cr.new_abil) = c.n(1); });
      return;
    }
    case proc_set_boss_level:
      c.for_each_char([&](int16_t, creature_record& cr) {
        cr.boss_level = c.n(1);
        recalc_char_maxima(cr);
        cr.health = cr.max_health;
      });
      return;
    case proc_set_resistance: {
      if (!c.in_table("resistance", c.n(1), 10)) return;
      const int16_t v = to16(std::clamp<int>(c.n(2), 0, 100));
      c.for_each_char([&](int16_t, creature_record& cr) { cr.resistances[c.n(1)] = v; });
      return;
    }
    case proc_force_char_status:
      if (!c.in_table("status", c.n(1), status_count)) return;
      c.for_each_char([&](int16_t, creature_record& cr) {
        cr.statuses[c.n(1)] = c.n(2);
        recalc_char_maxima(cr);
      });
      return;
    case proc_strip_items_away:
      c.for_each_char([&](int16_t, creature_record& cr) {
        for (item_record& item : cr.items) item.type = -1;
      });
      return;

    // ---- combat and abilities ----
    case proc_heal_char:
      c.for_each_char([&](int16_t slot, creature_record& cr) {
        if (c.n(1) >= 0)
          heal_char(slot, c.n(1), true);
        else
          cr.health = to16(std::min<int>(cr.max_health, cr.health - c.n(1)));
      });
      return;
    case proc_restore_vitality_char:
      c.for_each_char([&](int16_t slot, creature_record& cr) {
        if (c.n(1) >= 0)
          restore_vitality_char(slot, c.n(1), slot < party_slots);
        else
          cr.vitality = to16(std::max<int>(0, cr.vitality + c.n(1)));
      });
      return;
    case proc_revive_party:
      for (int16_t s = 0; s < party_slots; ++s) {
        if (!char_exists(creatures[s])) continue;
        heal_char(s, 800, false);
        restore_vitality_char(s, 800, false);
      }
      return;
    case proc_damage_char:
      if (!c.in_table("damage type", c.n(2), 10)) return;
      c.for_each_char([&](int16_t slot, creature_record&) { damage_char(slot, c.n(1), c.n(2), false, true); });
      return;
    case proc_loc_do_damage: {
      if (!c.in_table("damage type", c.n(4), 10)) return;
      const point at{c.n(0), c.n(1)};
      for (int16_t s = 0; s < creature_slot_count; ++s) {
        if (!char_is_present(s) || !char_ok(creatures[s])) continue;
        if (tile_dist(creatures[s].body.tile, at) > c.n(2)) continue;
        const int16_t extra = c.n(3) / 6 >= 1 ? get_ran(1, 1, to16(c.n(3) / 6)) : int16_t{0};
        damage_char(s, to16(c.n(3) + extra), c.n(4), false, true);
      }
      return;
    }
    case proc_nav_point_damage_party: {
      if (!c.in_table("nav point", c.n(0), zone_named_locs) || !c.in_table("damage type", c.n(4), 10)) return;
      const point nav = current_zone_map().named_locs[c.n(0)];
      if (nav.x < 0) return;
      for (int16_t s = 0; s < party_slots; ++s) {
        if (!char_is_usable(s)) continue;
        const int32_t d = tile_dist(creatures[s].body.tile, nav);
        if (d >= c.n(1) && d <= c.n(2)) damage_char(s, get_ran(c.n(3), 1, 6), c.n(4), false, true);
      }
      return;
    }
    case proc_turret_heal: {
      if (!c.creature_script()) return c.call_error();
      creature_record& owner = creatures[c.r.owner];
      if (owner.ap < 9000 || get_foe_target(c.r.owner, 8, true, 0, nullptr) >= 0) return;
      heal_char(c.r.owner, to16(owner.level * 4), true);
      end_char_turn(owner);
      return;
    }
    case proc_pacify_nearby: {
      const map_body* b = c.owner_body_or_error();
      if (b == nullptr) return;
      for (int16_t s = 0; s < creature_slot_count; ++s) {
        creature_record& cr = creatures[s];
        if (!char_is_present(s) || !char_ok(cr) || cr.attitude <= 9 || cr.aggression == c.n(1)) continue;
        if (tile_dist(cr.body.tile, b->tile) > c.n(0)) continue;
        const std::string t = std::string("Pacification Pylon calms ") + cr.name;
        add_log_line(t.c_str(), log_blue);
        cr.aggression = c.n(1);
      }
      return;
    }

    // ---- effects and sounds ----
    case proc_run_sparkles_on_char: {
      const int who = c.creature_arg(0);
      if (who < 0 || !c.in_table("effect", c.n(1), num_sfx_types)) return;
      run_sfx_on_who(to16(who), c.n(1), c.n(2), c.n(3));
      return;
    }
    case proc_run_sparkles_on_object: {
      const int obj = c.object_arg(0);
      if (obj < 0 || !c.in_table("effect", c.n(1), num_sfx_types)) return;
      run_sfx_on_who(to16(object_who(obj)), c.n(1), c.n(2), c.n(3));
      return;
    }
    case proc_place_particle:
      c.for_each_char([&](int16_t, creature_record& cr) { place_particle(cr, c.n(1), c.n(2), 1, 0); });
      return;
    case proc_particle_nearby: {
      const map_body* b = c.owner_body();
      if (b == nullptr) return;
      for (int i = 0; i < c.n(4); ++i)
        particle_nearby(b->position.x, b->position.y, c.n(0), c.n(1), c.n(2), c.n(3));
      return;
    }
    case proc_give_char_text_bubble: {
      const std::string t = c.text(1);
      c.for_each_char([&](int16_t slot, creature_record&) {
        if (in_combat() || !char_is_present(slot)) return;
        sfx_record* s = first_free_sfx();
        if (s == nullptr) return;
        remove_who_sfx(slot, 1000);
        const point p = creatures[slot].body.position;
        make_sfx(*s, 1000, slot, p.x, p.y, 0, t.c_str(), 10, 0);
      });
      return;
    }
    case proc_run_text_on_char: {
      const std::string t = c.text(1);
      c.for_each_char([&](int16_t slot, creature_record&) { run_text_on_char(slot, t.c_str(), c.n(2)); });
      return;
    }
    case proc_proj_on_zone_loc: {
      if (!c.in_table("missile", c.n(0), num_projectile_types)) return;
      if (!tile_in_zone(c.n(1), c.n(2))) return c.bad_number("tile", c.n(1) * 1000 + c.n(2));
      const point centre = get_tile_center(c.n(1), c.n(2));
      const int count = std::max<int>(1, c.n(3));
      for (int i = 0; i < count; ++i) {
        point p = centre;
        if (count > 1) {
          p.x += get_ran(1, -128, 128);
          p.y += get_ran(1, -128, 128);
        }
        launch_at(c.n(0), p.x, p.y, nullptr, 200);
      }
      return;
    }
    case proc_spray_missiles: {
      const map_body* b = c.owner_body();
      if (b == nullptr || !c.in_table("missile", c.n(0), num_projectile_types)) return;
      spray_missiles(b->position, c.n(0), c.n(1), c.n(2), nullptr);
      return;
    }
    case proc_shoot_projectile: {
      if (!c.in_table("missile", c.n(2), num_projectile_types)) return;
      const map_body* from = nullptr;
      if (c.n(0) < 0) {
        from = c.owner_body_or_error();
        if (from == nullptr) return;
      } else if (who_is_char(c.n(0))) {
        from = &creatures[c.n(0)].body;
      } else if (who_is_object(c.n(0))) {
        from = &map_objects[who_object_slot(c.n(0))].body;
      } else {
        return c.bad_number("creature or object", c.n(0));
      }
      if (!who_on_current_layer(c.n(1))) return;
      const int_rect box = get_who_box(c.n(1));
      launch_at(c.n(2), (box.left + box.right) / 2, (box.top + box.bottom) / 2, from, 0);
      return;
    }
    case proc_create_missile_spiral: {
      const map_body* b = c.owner_body_or_error();
      if (b == nullptr || !c.in_table("missile", c.n(0), num_projectile_types)) return;
      for (int i = 0; i < c.n(1); ++i)
        launch_spiral_missile(b->position.x, b->position.y, c.n(0), -1, c.n(2), c.n(3));
      return;
    }

    // ---- zones and travel: creatures moved, the party moved ----
    case proc_relocate_char: {
      if (!tile_in_zone(c.n(1), c.n(2))) return c.bad_number("tile", c.n(1) * 1000 + c.n(2));
      const point p = get_tile_center(c.n(1), c.n(2));
      c.for_each_char([&](int16_t slot, creature_record& cr) {
        cr.body.layer = party.current_layer;
        relocate_char(slot, p.x, p.y);
      });
      return;
    }
    case proc_telep_char_to_char: {
      if (!c.in_table("creature", c.n(1), creature_slot_count)) return;
      c.for_each_char([&](int16_t slot, creature_record&) { telep_char_to_char(slot, c.n(1)); });
      return;
    }
    case proc_approach_zone_loc: {
      if (!tile_in_zone(c.n(1), c.n(2))) return c.bad_number("tile", c.n(1) * 1000 + c.n(2));
      const point t{c.n(1), c.n(2)};
      const point p = get_tile_center(t.x, t.y);
      c.for_each_char([&](int16_t slot, creature_record& cr) {
        if (tile_dist(cr.body.tile, t) > c.n(3) && !char_is_moving(cr)) start_move_to_loc(slot, p.x, p.y, 1, 1, 1, -1);
      });
      return;
    }
    case proc_change_layer:
    case proc_teleport_party:
      if (!tile_in_zone(c.n(0), c.n(1))) return c.bad_number("tile", c.n(0) * 1000 + c.n(1));
      if (index == proc_change_layer)
        change_layer(c.n(0), c.n(1), c.n(2));
      else
        teleport_party(c.n(0), c.n(1), c.n(2));
      return;
    case proc_set_port_source:
    case proc_set_port_dest: {
      int16_t* rect = index == proc_set_port_source ? port_source : port_dest;
      for (int i = 0; i < 4; ++i) rect[i] = c.n(i);
      return;
    }
    case proc_run_port:
      run_port(port_source[0], port_source[1], port_source[2], port_source[3], port_dest[0], port_dest[1],
               port_dest[2], port_dest[3]);
      return;
    default: return;
  }
}

}  // namespace

bool run_play_procedure(script_record& record, int16_t index, int32_t line, const procedure_args& args,
                        bool& ends_run) {
  // Procedure 111 (add_range_to_group) is run by the dispatcher itself.
  if (index < proc_print_big_str_color || index > proc_run_port || index == 111) return false;
  call c{record, line, args};
  run(c, index);
  ends_run = c.ends;
  return true;
}
