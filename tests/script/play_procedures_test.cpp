// The procedures of the second half of the table, one family at a time: each case runs a few
// script lines on a small world (a party of three on an empty zone, a hostile creature in slot 20
// and a map object in slot 5) and checks the world afterwards.
#include "script/procedures.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "render/missiles.h"
#include "render/sfx.h"
#include "render/text.h"
#include "rules/groups.h"
#include "rules/health.h"
#include "rules/main_loop.h"
#include "script/dialogue.h"
#include "world/dialogue_records.h"
#include "script/instances.h"
#include "script/interpreter.h"
#include "script/procedures.h"
#include "ui/dialogs.h"
#include "world/utilities.h"
#include "ui/shop_screen.h"
#include "ui/talk_screen.h"
#include "ui/windows.h"
#include "support/script_cases.h"
#include "support/fake_clock.h"
#include "support/log_lines.h"
#include "support/world_fixtures.h"
#include "world/message_log.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/blockage.h"
#include "world/definitions.h"
#include "script/global_tables.h"
#include "world/items.h"
#include "world/map_objects.h"
#include "world/notices.h"
#include "world/party_record.h"
#include "world/map_body.h"
#include "world/pass_clock.h"
#include "world/tile_maps.h"
#include "world/zone.h"

namespace {
using namespace test_support;

// Script statements below write this slot as the literal 20 (and -1 in creature scripts), so a
// change here means editing those statements too.
constexpr int16_t foe = 20;   // hostile creature at tile (14, 10)
// Object scripts run with this slot as their owner, and the statements write it as the literal 5
// or as -1.
constexpr int16_t chest = 5;  // map object at tile (12, 12)
// Statements pass this type as the literal 7 (reward_give, take_num_of_item, drop_item), and
// build_world names it so the reward message can be matched.
constexpr int16_t wand = 7;   // an item type with a name

// One row of a table test: run_case turns it into a script, runs state 0 on a freshly built world,
// and hands the record to check.
struct proc_case {
  const char* name;
  // Picks both the header line that script_text writes and the owner slot that run_case passes to
  // load_script.
  int16_t kind;  // script_kind_zone, _creature (owner: the foe), _object (owner: the chest)
  const char* statements;
  // Runs after build_world and before the statements, so it can override any value the world
  // starts with. Rows that need nothing pass nullptr.
  std::function<void()> setup;
  // Gets the script record after the run so it can read error_flag, which tells a refused argument
  // from a call error.
  std::function<void(const script_record&)> check;
  // Defaults to false, so only rows that halt the run pass a fifth initializer of true.
  bool ends_early = false;  // the last statement must not run: it prints "Debug Value: 99"
};

// The party in slots 0-2 at tiles (10, 10), (11, 10), (10, 11); the foe; the chest; exploring,
// with the console shown so short messages reach the log.
void build_world() {
  // Rows that need combat switch to it in setup, and run_case puts the title mode back afterwards.
  game_mode = game_mode_exploring;
  party.console_shown = 1;
  party.current_zone = 3;
  for (int16_t n = 0; n < 3; ++n) {
    // Positions are in 1/256 tile units. For n = 1 the x term is (10 + 1) * 256 = 2816, giving
    // tile (11, 10). For n = 2 the y term gives tile (10, 11).
    creature_record& c = place_creature(n, (10 + (n == 1)) * 256, (10 + (n == 2)) * 256, 0);
    std::snprintf(c.name, sizeof c.name, "Member %d", n);
    // Maximum and current values are set together, so heals are capped at 50 and checks can expect
    // an untouched member to read exactly 50.
    c.max_health = c.health = 50;
    c.max_vitality = c.vitality = 20;
    c.level = 5;
  }
  creature_record& f = place_creature(foe, 14 * 256, 10 * 256, 10);
  std::snprintf(f.name, sizeof f.name, "Bandit");
  f.max_health = f.health = 60;
  // Nonzero so pacify_nearby has a hostile to calm; that row expects the value to drop to 0.
  f.aggression = 3;
  // The turret_heal row depends on this value: 10 health plus level 4 x 4 gives the 26 it expects.
  f.level = 4;
  clear_group();
  map_object_record& o = map_objects[chest];
  o.type = 1;
  o.state = 0;
  // The 64 x 64 body starts at 12 * 256 = 3072 on each axis, which is tile (12, 12).
  place_map_body(o.body, 12 * 256, 12 * 256, 64, 64, 0, 0);
  // Put on the party's layer, the same layer the party is placed on.
  o.body.layer = party.current_layer;
  // The name makes reward_give log "You get an item: Wand", which the reward row matches exactly.
  std::snprintf(item_types[wand].name, sizeof item_types[wand].name, "Wand");
  sfx_types[3].graphic.template_num = 0;
  // The bounds span the whole zone, so the off-map tiles used below (x of 500 or 128) are refused
  // because they lie outside the zone, not because of a smaller rectangle.
  current_zone_map().bounds = int_rect{0, 0, zone_tiles - 1, zone_tiles - 1};
  // Each walker, the foe included, starts at 20, so the set_walk_speed row can see its value of 3
  // replace this one.
  for (int16_t n : {int16_t{0}, int16_t{1}, int16_t{2}, foe}) creatures[n].walk_speed = 20;
  loop_now = 100000;
  // The blockage is rebuilt after every creature and the object are placed, so that movement,
  // teleports and relocation see the world as built here.
  clear_blockage();
  rebuild_blockage(zone_world_area);
}

// The string variable s of every case: longer than a text bubble holds.
constexpr const char* long_text = "A very long speech that goes on well past the size of the bubble";

std::string script_text(int16_t kind, const char* statements) {
  std::string head = kind == script_kind_zone       ? "beginzonescript;"
                     : kind == script_kind_creature ? "begincreaturescript;"
                                                    : "beginobjectscript;";
  // The print_num(99) after the statements is the marker run_case looks for to know whether the
  // run reached its end.
  return head + "\nvariables; string s = \"" + std::string(long_text) + "\";\n\nbody; beginstate 0;\n" + statements +
         "\nprint_num(99);\nbreak;\n";
}

void run_case(const proc_case& c) {
  SCOPED_TRACE(c.name);
  script_record r;
  // A zone script's owner is 3, the zone that build_world makes current; creature and object
  // scripts are owned by the foe and the chest.
  const int16_t owner = c.kind == script_kind_creature ? foe : c.kind == script_kind_object ? chest : 3;
  // The script is loaded before build_world runs. If loading fails, the newest log line shows the
  // parser's message.
  ASSERT_TRUE(load_script(r, c.kind, script_text(c.kind, c.statements), owner)) << newest_log_line();
  build_world();
  if (c.setup) c.setup();
  // Runs state 0, the only state script_text writes, from its first statement.
  run_script_statements(r, find_script_state(r, 0));
  // Only a run that reached print_num(99) leaves this as the newest line. A halting call error or
  // a procedure that ends the run leaves some other line newest.
  const bool reached_end = newest_log_line() == "Debug Value: 99";
  EXPECT_EQ(reached_end, !c.ends_early) << newest_log_line();
  c.check(r);
  // Cases share global state, so the mode goes back to title before the next row or test.
  game_mode = game_mode_title;
}

// Counts effect slots that match both type and owner. Object-owned effects are matched with
// object_who(chest), creature-owned ones with the slot number.
int16_t sfx_in_use(int16_t type, int16_t owner) {
  int16_t n = 0;
  for (const sfx_record& s : sfx_table)
    if (s.type == type && s.owner == owner) ++n;
  return n;
}
// A missile slot counts as in flight when its type is zero or more, so a negative type marks an
// empty slot.
int16_t missiles_in_flight() {
  int16_t n = 0;
  for (const missile_record& m : missile_table)
    if (m.type >= 0) ++n;
  return n;
}
// Whether any of the last lines of the log is the text.
bool logged(const std::string& text, int lines = 8) {
  for (int back = 0; back < lines; ++back)
    if (newest_log_line(back) == text) return true;
  return false;
}

// A refused argument only logs a red line and leaves error_flag at 0. A call error sets it to 1
// and stops the run.
void expect_clean(const script_record& r) { EXPECT_EQ(r.error_flag, 0) << newest_log_line(); }

// ---- combat and abilities -----------------------------------------------------------------------

TEST(PlayProcedures, CombatAndAbilities) {
  const proc_case cases[] = {
      {"heal_char heals each standing member of a group, a negative amount silently", script_kind_zone,
       "heal_char(1000, 10); heal_char(20, -100);",
       [] {
         // Two starting values show both the plain gain and the cap: with 10 added, member 0 goes
         // from 20 to 30 and member 1 from 45 to 50, not 55.
         creatures[0].health = 20;
         creatures[1].health = 45;
         creatures[foe].health = 5;
       },
       [](const script_record& r) {
         expect_clean(r);
         EXPECT_EQ(creatures[0].health, 30);
         EXPECT_EQ(creatures[1].health, 50);
         EXPECT_EQ(creatures[foe].health, 60) << "up to the maximum";
       }},
      {"restore_vitality_char raises, a negative amount lowers directly", script_kind_zone,
       "restore_vitality_char(0, 5); restore_vitality_char(1, -30);", [] { creatures[0].vitality = 10; },
       [](const script_record&) {
         EXPECT_EQ(creatures[0].vitality, 15);
         // 20 - 30 would be -10, but the row expects 0, so lowering stops at zero.
         EXPECT_EQ(creatures[1].vitality, 0);
       }},
      {"damage_char(1003, ...) damages every standing member of group 3", script_kind_zone,
       "add_char_to_group(20, 3); add_char_to_group(1, 3); damage_char(1003, 10, 9);", nullptr,
       [](const script_record& r) {
         expect_clean(r);
         EXPECT_LT(creatures[foe].health, 60);
         EXPECT_LT(creatures[1].health, 50);
         // Member 0 was never added to group 3, so it keeps its full 50 while the foe and member 1
         // are hurt.
         EXPECT_EQ(creatures[0].health, 50);
       }},
      {"damage_char with a damage type outside 0-9 is a red line and the script goes on", script_kind_zone,
       "damage_char(0, 10, 12);", nullptr,
       [](const script_record& r) {
         expect_clean(r);
         EXPECT_EQ(creatures[0].health, 50);
         // The "test.txt" prefix is the file name that load_script gives the script, and the line
         // number comes from script_text.
         EXPECT_TRUE(logged("test.txt Error: Bad damage type 12 in line 5."));
       }},
      {"loc_do_damage hurts the creatures within the radius only", script_kind_zone, "loc_do_damage(10, 10, 1, 6, 9);",
       nullptr,
       [](const script_record&) {
         // All three members are within 1 tile of (10, 10). The foe at (14, 10) is four tiles off,
         // so it is untouched.
         for (int16_t n : {0, 1, 2}) EXPECT_LT(creatures[n].health, 50) << n;
         EXPECT_EQ(creatures[foe].health, 60);
       }},
      {"nav_point_damage_party takes the band of distances", script_kind_zone, "nav_point_damage_party(2, 1, 5, 1, 9);",
       [] {
         // Nav point 2 is put on member 1's own tile. With a band from 1 to 5, distance 0 is left
         // out and member 0, one tile away, is hit.
         current_zone_map().named_locs[2] = point{11, 10};
       },
       [](const script_record&) {
         EXPECT_LT(creatures[0].health, 50) << "one tile away";
         EXPECT_EQ(creatures[1].health, 50) << "on the nav point itself";
       }},
      {"nav_point_damage_party with nav point 8 is refused with the line number", script_kind_zone,
       "nav_point_damage_party(8, 0, 5, 1, 9);", nullptr,
       [](const script_record& r) {
         expect_clean(r);
         EXPECT_TRUE(logged("test.txt Error: Bad nav point 8 in line 5."));
       }},
      {"resistances are clamped, statuses forced, the boss level refills health", script_kind_creature,
       "set_resistance(-1, 2, 150); set_resistance(-1, 3, -5); force_char_status(-1, 4, 7); set_boss_level(-1, 2);",
       [] { creatures[foe].health = 1; },
       [](const script_record& r) {
         expect_clean(r);
         // A resistance of 150 is clamped to 100 and -5 is clamped to 0. The -1 names the owner
         // because this is a creature script.
         EXPECT_EQ(creatures[foe].resistances[2], 100);
         EXPECT_EQ(creatures[foe].resistances[3], 0);
         EXPECT_EQ(creatures[foe].statuses[4], 7);
         EXPECT_EQ(creatures[foe].boss_level, 2);
         // Setup drops the foe to 1 health, so this equality shows that set_boss_level refilled
         // it.
         EXPECT_EQ(creatures[foe].health, creatures[foe].max_health);
       }},
      {"a resistance or status outside its table is refused and the script goes on", script_kind_zone,
       "set_resistance(0, 10, 5); force_char_status(0, 30, 1);", nullptr,
       [](const script_record& r) {
         expect_clean(r);
         EXPECT_TRUE(logged("test.txt Error: Bad resistance 10 in line 5."));
         EXPECT_TRUE(logged("test.txt Error: Bad status 30 in line 5."));
       }},
      {"creature fields", script_kind_zone,
       "set_summon_level(20, 105); set_char_unkillable(20, 1); set_walk_speed(20, 3); set_attack_bonus(20, 4);"
       "set_new_abil(20, 12); set_forced_abil(20, 13); set_scaling(20, 90); set_act_at_dist(20, 1);",
       nullptr,
       [](const script_record& r) {
         expect_clean(r);
         const creature_record& f = creatures[foe];
         EXPECT_EQ(f.summon_level, 105);
         EXPECT_EQ(f.unkillable, 1);
         EXPECT_EQ(f.walk_speed, 3);
         EXPECT_EQ(f.attack_bonus, 4);
         EXPECT_EQ(f.new_abil, 12);
         EXPECT_EQ(f.forced_ability, 13);
         EXPECT_EQ(f.scaling, 90);
         EXPECT_EQ(f.act_at_distance, 1);
       }},
      {"an ability outside the table is refused", script_kind_zone, "set_forced_abil(20, 400);", nullptr,
       [](const script_record& r) {
         expect_clean(r);
         // The check only asserts that 400 was not stored, so the field keeps whatever value it
         // had.
         EXPECT_NE(creatures[foe].forced_ability, 400);
         EXPECT_TRUE(logged("test.txt Error: Bad ability 400 in line 5."));
       }},
      {"a character number that names nobody is a procedure call error", script_kind_zone, "set_scaling(230, 5);",
       nullptr,
       [](const script_record& r) {
         // Unlike a bad value, a creature number that names nobody halts the run. That is why this
         // row passes true, and print_num(99) never logs.
         EXPECT_EQ(r.error_flag, 1);
         EXPECT_TRUE(logged("test.txt Error: Procedure call error in line 5."));
       },
       true},
      {"strip_items_away empties every slot", script_kind_zone, "strip_items_away(0);",
       [] {
         // The items go in two distant slots, and the check walks every slot of the pack, so a
         // partial clear would show.
         creatures[0].items[3] = make_item(wand, 1);
         creatures[0].items[40] = make_item(wand, 1);
       },
       [](const script_record&) {
         for (const item_record& item : creatures[0].items) EXPECT_EQ(item.type, -1);
       }},
      {"revive_party heals and restores every party member", script_kind_zone, "revive_party();",
       [] {
         creatures[0].health = 1;
         creatures[2].vitality = 0;
       },
       [](const script_record&) {
         EXPECT_EQ(creatures[0].health, 50);
         EXPECT_EQ(creatures[2].vitality, 20);
       }},
      {"turret_heal heals a turret with no foe near at the end of its turn", script_kind_creature, "turret_heal();",
       [] {
         creatures[foe].attitude = 0;
         creatures[foe].health = 10;
         creatures[foe].ap = 9000;
       },
       [](const script_record& r) {
         expect_clean(r);
         // 10 + 4 x 4 = 26, with 4 being the level set in build_world.
         EXPECT_EQ(creatures[foe].health, 26) << "level 4 x 4";
       }},
      {"turret_heal belongs to creature scripts", script_kind_zone, "turret_heal();", nullptr,
       [](const script_record& r) { EXPECT_EQ(r.error_flag, 1); }, true},
      {"pacify_nearby calms the hostile creatures around the owner", script_kind_object, "pacify_nearby(5, 0);",
       nullptr,
       [](const script_record& r) {
         expect_clean(r);
         EXPECT_EQ(creatures[foe].aggression, 0);
         // The creature's name comes from build_world. The rest of the message is written by the
         // procedure.
         EXPECT_TRUE(logged("Pacification Pylon calms Bandit"));
       }},
      {"award_party_xp gives experience to the party", script_kind_zone, "award_party_xp(100, 5);",
       [] {
         // With xp starting at 0, any award at all shows as a nonzero value.
         creatures[0].role = 0;
         creatures[0].xp = 0;
       },
       [](const script_record&) { EXPECT_NE(creatures[0].xp, 0); }},
  };
  // run_case rebuilds the world for each row, but globals that build_world never sets carry over.
  // This is why some checks reset flags such as cutscene_running and party_only_mode themselves.
  for (const proc_case& c : cases) run_case(c);
}

// ---- effects and sounds -------------------------------------------------------------------------

TEST(PlayProcedures, EffectsAndSounds) {
  const proc_case cases[] = {
      {"sparkles on a creature and on the owner object", script_kind_object,
       "run_sparkles_on_char(20, 3, 2, 0); run_sparkles_on_object(-1, 3, 1, 0);", nullptr,
       [](const script_record& r) {
         expect_clean(r);
         // The count argument of 2 gives two effect slots on the foe, and the object call with 1
         // gives a single slot keyed by the chest's who-id.
         EXPECT_EQ(sfx_in_use(3, foe), 2);
         EXPECT_EQ(sfx_in_use(3, object_who(chest)), 1);
       }},
      {"-1 is the owner creature only in a creature script", script_kind_object, "run_sparkles_on_char(-1, 3, 2, 0);",
       nullptr, [](const script_record& r) { EXPECT_EQ(r.error_flag, 1); }, true},
      {"an effect type outside the table is refused with the line", script_kind_zone,
       "run_sparkles_on_char(20, 256, 1, 0);", nullptr,
       [](const script_record& r) {
         expect_clean(r);
         EXPECT_TRUE(logged("test.txt Error: Bad effect 256 in line 5."));
       }},
      {"a text bubble replaces the creature's bubble and is cut to the field", script_kind_zone,
       "give_char_text_bubble(20, \"Hello\"); give_char_text_bubble(20, s);", nullptr,
       [](const script_record&) {
         // Two bubbles were given, but only one slot holds type 1000, so the second replaced the
         // first.
         ASSERT_EQ(sfx_in_use(1000, foe), 1);
         for (const sfx_record& s : sfx_table)
           if (s.type == 1000) {
             // The string variable s is longer than the field, so only its first 39 characters are
             // kept.
             EXPECT_EQ(std::string(s.text), std::string(long_text).substr(0, 39));
             EXPECT_EQ(s.rise, 10);
           }
       }},
      {"no text bubbles in combat", script_kind_zone, "give_char_text_bubble(20, \"Hi\");",
       [] { game_mode = game_mode_combat; }, [](const script_record&) { EXPECT_EQ(sfx_in_use(1000, foe), 0); }},
      {"particles on a creature", script_kind_zone, "place_particle(20, 2, 1);", nullptr,
       [](const script_record&) {
         int used = 0;
         // An effect counts when its kind is zero or more and it still has lifetime left.
         for (const auto& e : creatures[foe].effects) used += e.kind >= 0 && e.lifetime > 0;
         EXPECT_GE(used, 1);
       }},
      {"missiles on a zone point: count times, at least once", script_kind_zone,
       "proj_on_zone_loc(2, 12, 12, 3); proj_on_zone_loc(2, 12, 12, 0);", nullptr,
       [](const script_record&) { EXPECT_EQ(missiles_in_flight(), 4); }},
      {"a missile type or a tile off the map is refused", script_kind_zone,
       "proj_on_zone_loc(300, 12, 12, 1); proj_on_zone_loc(2, 500, 12, 1);", nullptr,
       [](const script_record& r) {
         expect_clean(r);
         EXPECT_EQ(missiles_in_flight(), 0);
         // Both calls are refused, but only the bad missile type's message is matched; the off-map
         // tile shows only as no missile in flight.
         EXPECT_TRUE(logged("test.txt Error: Bad missile 300 in line 5."));
       }},
      {"shoot_projectile from the owner creature at a party member", script_kind_creature,
       "shoot_projectile(-1, 0, 2);", nullptr,
       [](const script_record& r) {
         expect_clean(r);
         EXPECT_EQ(missiles_in_flight(), 1);
       }},
      {"shoot_projectile from an object who-id", script_kind_zone, "shoot_projectile(1005, 20, 2);", nullptr,
       [](const script_record&) { EXPECT_EQ(missiles_in_flight(), 1); }},
      {"toggle_cutscene sets the flag and ends combat", script_kind_zone, "toggle_cutscene(1);",
       [] { game_mode = game_mode_combat; },
       [](const script_record&) {
         EXPECT_EQ(cutscene_running, 1);
         // build_world never clears this flag, so it is reset here before the next row runs.
         cutscene_running = 0;
       }},
      {"colour adjustment", script_kind_creature, "set_coloradj(-1, 6);", nullptr,
       [](const script_record&) { EXPECT_EQ(creatures[foe].appearadj_override, 6); }},
      {"effects around the owner are refused in a zone script", script_kind_zone, "create_missile_spiral(2, 1, 2, 0);",
       nullptr, [](const script_record& r) { EXPECT_EQ(r.error_flag, 1); }, true},
  };
  for (const proc_case& c : cases) run_case(c);
}

// ---- interface and dialogs ----------------------------------------------------------------------

TEST(PlayProcedures, InterfaceAndDialogs) {
  const proc_case cases[] = {
      {"print_big_str_color joins its parts", script_kind_zone, "print_big_str_color(\"You find \", 3, \" eggs.\", 2);",
       nullptr, [](const script_record&) { EXPECT_TRUE(logged("You find 3 eggs.")); }},
      {"print_named_str", script_kind_zone, "print_named_str(20, \"shouts.\");", nullptr,
       [](const script_record&) { EXPECT_TRUE(logged("Bandit shouts.")); }},
      {"change_coins both ways", script_kind_zone, "change_coins(-30); change_coins(50);", [] { party.coins = 100; },
       [](const script_record&) {
         EXPECT_TRUE(logged("You pay 30 coins."));
         EXPECT_TRUE(logged("You gain 50 coins."));
         // 100 - 30 + 50 = 120, and each change logs its own pay or gain line.
         EXPECT_EQ(party.coins, 120);
       }},
      {"reward_give puts the item in the selected member's pack", script_kind_zone, "reward_give(7);", nullptr,
       [](const script_record&) {
         EXPECT_TRUE(logged("You get an item: Wand"));
         int found = 0;
         for (const item_record& item : creatures[0].items) found += item.type == wand;
         EXPECT_EQ(found, 1);
       }},
      {"reward_give of an item type outside the table", script_kind_zone, "reward_give(600);", nullptr,
       [](const script_record& r) {
         expect_clean(r);
         EXPECT_TRUE(logged("test.txt Error: Bad item type 600 in line 5."));
       }},
      {"take_num_of_item takes that many", script_kind_zone, "take_num_of_item(7, 2);",
       [] {
         // Member 1 gets three wands, in slots 20 to 22. Taking two must leave exactly one,
         // wherever it sits.
         for (int s : {20, 21, 22}) creatures[1].items[s] = make_item(wand, 1);
       },
       [](const script_record&) {
         int left = 0;
         for (const item_record& item : creatures[1].items) left += item.type == wand;
         EXPECT_EQ(left, 1);
       }},
      {"begin_shop_mode opens the shop with its name and ends the run", script_kind_zone,
       "begin_shop_mode(\"Smithy\", \"Iron goods\", 4, 3, 0);", [] { init_window_slots(); },
       [](const script_record&) {
         EXPECT_EQ(shop_number, 4);
         EXPECT_EQ(shop_cost_adjustment, 3);
         EXPECT_TRUE(window_kind_open(shop_window_kind));
         EXPECT_STREQ(shop_name, "Smithy");
       },
       true},
      // Refused before the call, as a sell mode with a bad shop is: the run goes on.
      {"begin_shop_mode with a cost adjustment above 6 opens nothing", script_kind_zone,
       "begin_shop_mode(\"Smithy\", \"Iron goods\", 4, 10, 0);", [] { init_window_slots(); },
       [](const script_record&) {
         // This message carries no file prefix, and the run goes on to print_num(99).
         EXPECT_FALSE(window_kind_open(shop_window_kind));
         EXPECT_TRUE(logged("Shop Error: Shop cost adjustment out of range."));
       }},
      {"the disarm window keeps its text and offers the choice", script_kind_object,
       "show_object_disarm_window(-1, \"A tricky lock.\");", [] { init_window_slots(); },
       [](const script_record&) {
         EXPECT_STREQ(lockpick_text, "A tricky lock.");
         // The disarm window leaves the interface waiting for a choice, and the run ends there
         // (ends_early is true).
         EXPECT_EQ(ui_mode, ui_mode_choice);
       },
       true},
      {"talk_no_exit opens the talk screen at the tag", script_kind_creature, "talk_no_exit(12);",
       [] {
         init_window_slots();
         // An ASSERT in this lambda returns only from the lambda, so on failure the statements
         // still run and the checks report that as well.
         ASSERT_TRUE(test_support::make_test_dialogue({12}));
         // Reset so that start_tag and no_exit can only hold what talk_no_exit writes.
         talk_state = talk_state_record{};
       },
       [](const script_record&) {
         EXPECT_EQ(talk_state.start_tag, 12);
         EXPECT_EQ(talk_state.no_exit, 1);
       },
       true},
      {"the top string from a string variable", script_kind_zone, "set_top_string(s);", nullptr,
       [](const script_record&) { EXPECT_STREQ(top_string, long_text); }},
      {"quests, their visibility and their marks", script_kind_zone,
       "toggle_quest(4, 1); toggle_quest_vis(5, 1); mark_quest_dest(4, 30, 40, 7, 8); mark_quest_dest(4, 31, 41, 9, 0);"
       "remove_quest_mark(30, 40, 7);",
       nullptr,
       [](const script_record& r) {
         expect_clean(r);
         EXPECT_EQ(party.quest_states[4], 1);
         // This row only asserts that the visibility call leaves the state at 100 or above.
         EXPECT_GE(party.quest_states[5], 100);
         // The first mark, at (30, 40) with 7, fills slot 0 and the second fills slot 1. Removing
         // by (30, 40, 7) clears slot 0 alone.
         EXPECT_EQ(party.quest_places[0].x, 0) << "removed";
         EXPECT_EQ(party.quest_places[1].x, 31);
         EXPECT_EQ(party.quest_mark_a[1], 9);
         EXPECT_EQ(party.quest_mark_quests[1], 4);
       }},
      {"a quest outside the table", script_kind_zone, "toggle_quest(300, 1); mark_quest_dest(-1, 1, 1, 0, 0);", nullptr,
       [](const script_record& r) {
         expect_clean(r);
         EXPECT_TRUE(logged("test.txt Error: Bad quest 300 in line 5."));
         EXPECT_TRUE(logged("test.txt Error: Bad quest -1 in line 5."));
         // Neither mark in this row was stored, so slot 0 keeps the 0 that the refused call left.
         EXPECT_EQ(party.quest_places[0].x, 0);
       }},
      {"inc_flag and a flag outside the table", script_kind_zone, "inc_flag(3, 4, 2); inc_flag(400, 1, 1);", nullptr,
       [](const script_record& r) {
         expect_clean(r);
         EXPECT_EQ(get_flag(3, 4), 2);
         // Flag (400, 1) is reported as 400 * 1000 + 1 = 400001. Tiles are reported the same way
         // further down.
         EXPECT_TRUE(logged("test.txt Error: Bad flag 400001 in line 5."));
       }},
      {"teach_codex adds an entry once", script_kind_zone, "teach_codex(2); teach_codex(2);", nullptr,
       [](const script_record&) {
         EXPECT_EQ(get_flag(101, 2), 1);
         // The second call's message is one line back, because print_num(99) logs after it.
         EXPECT_NE(newest_log_line(1).find("This entry is already in your codex."), std::string::npos)
             << newest_log_line(1);
       }},
      {"set_druvel_mode, floor items no longer property", script_kind_zone,
       "set_druvel_mode(1); set_items_not_property();",
       [] {
         floor_items[3] = make_item(wand, 1);
         floor_items[3].item_flags = item_flag_property;
       },
       [](const script_record&) {
         EXPECT_EQ(party.party_only_mode, 1);
         EXPECT_EQ(floor_items[3].item_flags & item_flag_property, 0);
         // build_world never resets this mode, so the check clears it for the rows that follow.
         party.party_only_mode = 0;
       }},
      {"dialogue-only procedures elsewhere", script_kind_zone, "add_string(2);", nullptr,
       [](const script_record& r) {
         // add_string works only inside dialogue node code, so a zone script halts with this
         // error.
         EXPECT_EQ(r.error_flag, 1);
         EXPECT_TRUE(logged("test.txt Error: Dialogue-only procedure in line 5."));
       },
       true},
  };
  for (const proc_case& c : cases) run_case(c);
}

// Text blocks and the start tag from node code, as the talk screen runs it.
TEST(PlayProcedures, DialogueNodeCode) {
  // Node code runs with no script_record, so each row's check reads the global conversation
  // instead.
  struct row {
    const char* code;
    std::function<void()> check;
  };
  const row rows[] = {
      {"add_string(2); as(3); rs(3);",
       [] {
         // String 2 is kept in entry 1 of text_shown, so the entries are offset by one from the
         // string numbers.
         EXPECT_EQ(conversation.text_shown[1], 1);
         EXPECT_EQ(conversation.text_shown[2], 0);
       }},
      {"add_string(2); clear_strings();", [] { EXPECT_EQ(conversation.text_shown[1], 0); }},
      {"change_tag(7);", [] { EXPECT_EQ(conversation.start_tag, 7); }},
      {"add_string(9);",
       [] { EXPECT_TRUE(logged("testdlg.txt Error: Procedure call error in line 2.")) << newest_log_line(); }},
      // A conversation keeps no state of a zone, creature or object to set, whatever the value.
      {"set_state(1);",
       [] { EXPECT_TRUE(logged("testdlg.txt Error: Procedure call error in line 2.")) << newest_log_line(); }},
      {"set_state(3);",
       [] { EXPECT_TRUE(logged("testdlg.txt Error: Procedure call error in line 2.")) << newest_log_line(); }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.code);
    // Each row rebuilds the global tables and the log, and shows the console so that error lines
    // are recorded.
    construct_global_tables();
    clear_message_log();
    party.console_shown = 1;
    zone_dialogue_script = std::make_unique<script_record>();
    const std::string text = std::string("begintalkscript;\nbegintalknode; tag = 1; code = ") + r.code +
                             " break;; text1 = \"a\"; text2 = \"b\"; text3 = \"c\";\n";
    ASSERT_TRUE(tokenize_script_text(*zone_dialogue_script, script_kind_dialogue, "testdlg.txt", text));
    // This dialogue script has no owner, so the owner is set to -1.
    zone_dialogue_script->owner = -1;
    ASSERT_TRUE(parse_dialogue_script(*zone_dialogue_script));
    // A fresh conversation starts every text_shown entry at 0, so a check sees only what the node
    // code set.
    conversation = conversation_state{};
    // Entering the node runs its code at once, as the talk screen does.
    enter_dialogue_node(find_dialogue_node(1));
    r.check();
  }
  zone_dialogue_script.reset();
}

// ---- zones and travel ---------------------------------------------------------------------------

TEST(PlayProcedures, ZonesAndTravel) {
  const proc_case cases[] = {
      {"zone states, terrain and floor", script_kind_zone,
       "clear_zone(4); set_terrain(0, 20, 21, 5); set_floor(0, 22, 23, 6);", [] { party.zone_states[4] = 4; },
       [](const script_record& r) {
         expect_clean(r);
         // The zone's state is 4 before the call and the row expects 3 after it.
         EXPECT_EQ(party.zone_states[4], 3);
         // The first argument is the layer: 0 here, and 2 is refused below. The other two index
         // the map as [20][21].
         EXPECT_EQ(current_zone_map().terrain[20][21], 5);
         EXPECT_EQ(current_zone_map().floor[22][23], 6);
       }},
      {"a zone, a tile or a terrain outside its table", script_kind_zone,
       "clear_zone(100); set_terrain(0, 200, 1, 5); set_floor(0, 1, 1, 256); set_terrain(2, 1, 1, 1);", nullptr,
       [](const script_record& r) {
         expect_clean(r);
         EXPECT_TRUE(logged("test.txt Error: Bad zone 100 in line 5."));
         // 200001 is tile (200, 1) in the x * 1000 + y form.
         EXPECT_TRUE(logged("test.txt Error: Bad tile 200001 in line 5."));
         EXPECT_TRUE(logged("test.txt Error: Bad floor 256 in line 5."));
         EXPECT_TRUE(logged("test.txt Error: Bad layer 2 in line 5."));
       }},
      {"object fields", script_kind_object,
       "set_obj_act_at_dist(-4, 1); set_obj_tool_difficulty(5, 3); set_walk_damage(2);", nullptr,
       [](const script_record& r) {
         expect_clean(r);
         // In an object script, both -4 and the chest's own slot 5 reach the chest.
         EXPECT_EQ(map_objects[chest].act_at_distance, 1);
         EXPECT_EQ(map_objects[chest].tool_difficulty, 3);
         EXPECT_EQ(map_objects[chest].walk_damage, 2);
       }},
      // An object argument names the owner or a slot: anything else is the call error.
      {"an object slot outside the table", script_kind_zone, "set_obj_tool_difficulty(600, 3);", nullptr,
       [](const script_record& r) {
         EXPECT_EQ(r.error_flag, 1);
         EXPECT_TRUE(logged("test.txt Error: Procedure call error in line 5."));
       },
       true},
      {"set_walk_damage belongs to object scripts", script_kind_zone, "set_walk_damage(2);", nullptr,
       [](const script_record& r) { EXPECT_EQ(r.error_flag, 1); }, true},
      {"items dropped at the owner and on a nav point", script_kind_creature,
       "drop_item(7); put_object_on_navpoint(7, 1);",
       [] {
         current_zone_map().named_locs[1] = point{30, 30};
       },
       [](const script_record& r) {
         expect_clean(r);
         int near_foe = 0, on_nav = 0;
         for (const item_record& item : floor_items) {
           if (item.type != wand) continue;
           // Positions are in 1/256 tiles and a nav point's item lies near the tile centre (+128).
           // A 512 limit allows two tiles of scatter.
           if (dist_approx(item.body.position.x, item.body.position.y, 14 * 256, 10 * 256) < 512) ++near_foe;
           if (dist_approx(item.body.position.x, item.body.position.y, 30 * 256 + 128, 30 * 256 + 128) < 512) ++on_nav;
         }
         EXPECT_EQ(near_foe, 1);
         EXPECT_EQ(on_nav, 1);
       }},
      {"relocate_char moves a creature to the tile", script_kind_zone, "relocate_char(20, 30, 12, 0);", nullptr,
       [](const script_record&) {
         EXPECT_LE(dist_approx(creatures[foe].body.position.x, creatures[foe].body.position.y, 30 * 256 + 128,
                               12 * 256 + 128),
                   512);
       }},
      {"telep_char_to_char brings a creature beside another", script_kind_zone, "telep_char_to_char(20, 2, 0);",
       nullptr,
       [](const script_record&) {
         // "Beside" allows up to five tiles, because the landing spot depends on the blockage.
         EXPECT_LE(dist_approx(creatures[foe].body.position.x, creatures[foe].body.position.y,
                               creatures[2].body.position.x, creatures[2].body.position.y),
                   5 * 256);
       }},
      {"telep_char_to_char to a creature outside the table", script_kind_zone, "telep_char_to_char(20, 999, 0);",
       nullptr,
       [](const script_record& r) {
         expect_clean(r);
         EXPECT_TRUE(logged("test.txt Error: Bad creature 999 in line 5."));
       }},
      {"approach_zone_loc starts a walk only from farther away", script_kind_creature,
       "approach_zone_loc(-1, 20, 10, 2); approach_zone_loc(0, 11, 11, 3);", nullptr,
       [](const script_record&) {
         // The foe at (14, 10) is six tiles from (20, 10), beyond the 2 asked for, so it walks.
         // Member 0 at (10, 10) is already within 3 of (11, 11), so it stays put.
         EXPECT_TRUE(char_is_moving(creatures[foe])) << creatures[foe].action << " " << newest_log_line();
         EXPECT_FALSE(char_is_moving(creatures[0]));
       }},
      {"teleport_party moves the party to the tile", script_kind_zone, "teleport_party(30, 30, 0);", nullptr,
       [](const script_record& r) {
         expect_clean(r);
         // Each member has to land within three tiles of the centre of (30, 30).
         for (int16_t n = 0; n < 3; ++n)
           EXPECT_LE(
               dist_approx(creatures[n].body.position.x, creatures[n].body.position.y, 30 * 256 + 128, 30 * 256 + 128),
               3 * 256)
               << n;
       }},
      {"teleport_party off the map is refused", script_kind_zone, "teleport_party(128, 3, 0);", nullptr,
       [](const script_record& r) {
         expect_clean(r);
         // 128003 is (128, 3). The party stays at its starting tile x of 10.
         EXPECT_EQ(creatures[0].body.tile.x, 10);
         EXPECT_TRUE(logged("test.txt Error: Bad tile 128003 in line 5."));
       }},
      {"the port rectangles move what stands in the source", script_kind_zone,
       "set_port_source(10, 14, 10, 14); set_port_dest(40, 40, 42, 42); run_port();", nullptr,
       [](const script_record&) {
         EXPECT_GE(creatures[foe].body.tile.x, 40);
         EXPECT_LE(creatures[foe].body.tile.x, 42);
       }},
      {"set_pc_presence", script_kind_zone, "set_pc_presence(12, 1);", [] { creatures[2].role = 12; },
       [](const script_record& r) { expect_clean(r); }},
  };
  for (const proc_case& c : cases) run_case(c);
}

// A creature erased earlier in its own run (erase_char(-1)) that then calls up its own hidden
// group is brought back in its slot with a script of its own: the instance that ran the call
// stops and is never freed under the interpreter.
TEST(PlayProcedures, ACreatureBroughtBackInItsOwnSlotStopsItsOldScript) {
  script_record scratch;
  ASSERT_TRUE(load_script(scratch, script_kind_zone, script_text(script_kind_zone, "")));
  build_world();
  // Start records are indexed from the first slot after the party. Event code 5 is the group that
  // activate_hidden_group(5) calls up, and (20, 20) is where the foe returns.
  creature_start_record& s = current_zone_record.creatures[foe - party_slots];
  s.type = 0;
  s.x = 20 * 256;
  s.y = 20 * 256;
  s.event_code = 5;
  s.layer = party.current_layer;
  // Erasing a creature frees the script in its slot, so the run that outlives its owner is
  // put in the emptied slot afterwards.
  kill_char(foe, true);
  // Killing the foe with true must empty the slot and free its script before the new record is put
  // there.
  ASSERT_FALSE(char_ok(creatures[foe]));
  ASSERT_EQ(creature_scripts[foe], nullptr);
  // This record stands for the run of an owner that has already been erased. Nothing else points
  // to it, and it stays in the slot.
  creature_scripts[foe] = std::make_unique<script_record>();
  script_record* running = creature_scripts[foe].get();
  ASSERT_TRUE(tokenize_script_text(*running, script_kind_creature, "test.txt",
                                   script_text(script_kind_creature, "activate_hidden_group(5);")));
  running->owner = foe;
  run_script_statements(*running, find_script_state(*running, 0));
  // When the creature is brought back in the same slot, the running instance stops before
  // print_num(99).
  EXPECT_NE(newest_log_line(), "Debug Value: 99") << "the old run stopped";
  EXPECT_TRUE(char_ok(creatures[foe])) << "brought back";
  EXPECT_EQ(creatures[foe].body.tile.x, 20);
  // The slot now holds a new script of its own, not the record that made the call.
  EXPECT_NE(creature_scripts[foe].get(), running);
  creature_scripts[foe].reset();

  // An owner that is still there keeps its script: the group's other creatures come.
  current_zone_record.creatures[3] = s;
  creature_scripts[foe] = std::make_unique<script_record>();
  running = creature_scripts[foe].get();
  ASSERT_TRUE(tokenize_script_text(*running, script_kind_creature, "test.txt",
                                   script_text(script_kind_creature, "activate_hidden_group(5);")));
  running->owner = foe;
  run_script_statements(*running, find_script_state(*running, 0));
  EXPECT_EQ(newest_log_line(), "Debug Value: 99");
  EXPECT_TRUE(char_ok(creatures[party_slots + 3]));
  // When the owner is still alive, the call leaves its script in place, and the run reaches
  // print_num(99).
  EXPECT_EQ(creature_scripts[foe].get(), running);
  creature_scripts[foe].reset();
  // Mode goes back to title, as run_case does at the end of each case.
  game_mode = game_mode_title;
}

}  // namespace
