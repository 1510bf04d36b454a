// Procedures 0-81: each row runs a few script lines on a small fixture world (a zone, a party
// member, a creature or two, a map object) and checks the world afterwards.
#include "script/procedures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rules/groups.h"
#include "rules/main_loop.h"
#include "rules/movement.h"
#include "rules/zones.h"
#include "script/tokenizer.h"
#include "ui/inventory_screen.h"
#include "ui/story_screens.h"
#include "ui/talk_screen.h"
#include "ui/windows.h"
#include "support/demo_world.h"
#include "world/dialogue_records.h"
#include "script/instances.h"
#include "script/interpreter.h"
#include "support/fake_clock.h"
#include "support/log_lines.h"
#include "support/script_cases.h"
#include "support/world_fixtures.h"
#include "world/message_log.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/map_objects.h"
#include "world/notices.h"
#include "world/party_record.h"
#include "render/text.h"
#include "world/zone.h"
#include "rules/combat.h"

using test_support::count_log_lines;
using test_support::int_variable;
using test_support::load_script;
using test_support::newest_log_kind;
using test_support::newest_log_line;
using test_support::place_creature;

namespace {

// The fixture: party member 0 (the leader), creatures 20 and 21 hostile in group 3, map object
// 5 of type 0. Scripts name creature 20 or object 5 as their owner.
constexpr int16_t owner_creature = 20;
constexpr int16_t other_creature = 21;
constexpr int16_t owner_object = 5;

// Places every piece the rows rely on. Positions are in 256ths of a tile: 10 * 256 puts the leader
// on tile 10, 10, which the sell row reads back as the ground point 2560, 2560.
void build_fixture_world() {
  place_creature(0, 10 * 256, 10 * 256, 0);
  creatures[0].role = 0;
  place_creature(owner_creature, 14 * 256, 10 * 256, 12);
  place_creature(other_creature, 15 * 256, 10 * 256, 12);
  // Group 3 holds the owner and the other creature. A script names it as 1003, so one call reaches
  // both, and the leader stays out of it.
  party.creature_groups[3][0] = owner_creature;
  party.creature_groups[3][1] = other_creature;
  // The icons the container and graphic rows read back: close_container then
  // shift_destroyed_graphic(2) takes the destroyed icon from 6 to 8.
  object_types[0].base_icon_num = 4;
  object_types[0].which_icon_destroyed = 6;
  // The owner object sits on tile 12, 12 with type 0, whose icons were set just above, so it
  // starts from them.
  ASSERT_TRUE(init_object_of_type(map_objects[owner_object], 0, 12 * 256, 12 * 256, 0, "", 0));
  party.console_shown = 1;  // short messages go to the log, where the rows read them
  // The group choice, sell and talk screens the rows open need window slots; window_kind_open
  // reads the same slots.
  init_window_slots();
  // Scripts run while the party explores with no screen open: the screens they open refuse
  // to open over another one.
  game_mode = game_mode_exploring;
  // expect_group_choice looks for ui_mode_choose_group, so starting idle makes any change the
  // row's script's own doing.
  ui_mode = ui_mode_idle;
  // The talk row's begin_talk_mode(4) asks for tag 4, so the test dialogue holds it.
  ASSERT_TRUE(test_support::make_test_dialogue({4}));
  // Cleared each row, so start_tag and portrait_graphic show only what the current script set.
  talk_state = talk_state_record{};
  // A refused change_level must leave pending_zone at -1. Starting from -1 makes any other value
  // come from the row.
  pending_zone = -1;
}

// Any kind but creature and object gets the zone header, including the zone kind the tables use
// most.
const char* header_of(int16_t kind) {
  switch (kind) {
    case script_kind_creature: return "begincreaturescript;";
    case script_kind_object: return "beginobjectscript;";
    default: return "beginzonescript;";
  }
}

// Line 1 the header, line 2 the declarations, line 4 the statements of state 0; state 1 (a
// death) on line 5.
std::string fixture_script(int16_t kind, const std::string& statements, const std::string& death = "") {
  return std::string(header_of(kind)) + "\nvariables; int x;\nbody; beginstate 0;\n" + statements +
         "\nbreak;\nbeginstate 1; " + death + "\nbreak;\n";
}

// Zone scripts get 0, yet the zone row calling set_aggression(-1, 3) shows that -1 still finds no
// owner creature there.
int16_t owner_of(int16_t kind) {
  if (kind == script_kind_creature) return owner_creature;
  if (kind == script_kind_object) return owner_object;
  return 0;
}

// One case of a table test. prepare may be null, since run_row checks it, but check is always
// called and must be set.
struct row {
  const char* what;
  int16_t kind;
  const char* statements;
  std::function<void()> prepare;  // after the fixture world is built
  // Given the record, so a check can read error_flag and variables besides the world.
  std::function<void(const script_record&)> check;
};

// Loads the row's script into a fresh record on the fixture world and runs its state 0.
void run_row(const row& r) {
  // Every row shares one test, so each failure is labelled with the row's name and statements.
  SCOPED_TRACE(std::string(r.what) + ": " + r.statements);
  // A fresh record per row, so no variable or error_flag carries over from an earlier row.
  script_record record;
  // Fails the row if its script does not tokenize. The fourth argument makes creature 20, object 5
  // or 0 the owner.
  ASSERT_TRUE(load_script(record, r.kind, fixture_script(r.kind, r.statements), owner_of(r.kind)));
  // Rebuilt per row, so a killed creature, a moved icon or a changed target from the last row is
  // put back. Only the pieces the fixture sets are reset.
  build_fixture_world();
  // Runs after the build, so it can change what the fixture set, such as breaking group 3 or
  // setting the zone count.
  if (r.prepare) r.prepare();
  // The run's result is ignored; rows judge it by the world, the log and error_flag.
  run_script_statements(record, find_script_state(record, 0));
  r.check(record);
}

// The group choice the script asked for: n companions to choose, candidate `fixed` must go.
void expect_group_choice(int16_t n, int16_t fixed) {
  // For change_level(5, 0, 1, 2, 3) this expects a choice of 2 companions with candidate 3 marked
  // 2, as one who must go.
  EXPECT_TRUE(window_kind_open(choose_group_window_kind));
  EXPECT_EQ(ui_mode, ui_mode_choose_group);
  EXPECT_EQ(group_choice_count, n);
  EXPECT_EQ(group_choice[fixed], 2);
}

// The last statement of many rows shows whether the run went on after the procedure.
bool went_on() { return count_log_lines("Debug Value: 1") == 1; }

// Counts the line anywhere in the log, not only the newest, because print_num may log after it. A
// miss shows the two newest lines.
void expect_red(const std::string& line) {
  EXPECT_EQ(count_log_lines(line), 1) << newest_log_line(0) << " | " << newest_log_line(1);
}

}  // namespace

TEST(WorldProcedures, WorldAndFlags) {
  // Each row leans on the fixture's zone script layout; see fixture_script.
  const row rows[] = {
      {"sf stores the low byte", script_kind_zone, "sf(5, 6, 300);", nullptr,
       [](const script_record& r) {
         // 300 & 255 is 44: only the low byte is kept.
         EXPECT_EQ(get_flag(5, 6), 300 & 255);
         // A value past a byte is no call error, so the flag stays clear.
         EXPECT_EQ(r.error_flag, 0);
       }},
      {"a bad SDF ends the run without flagging", script_kind_zone, "set_flag(500, 0, 1); print_num(1);", nullptr,
       [](const script_record& r) {
         // A bad SDF stops the run, yet unlike a call error it leaves error_flag at 0.
         EXPECT_EQ(newest_log_line(), "test.txt Error: Bad SDF parameters in line 4.");
         EXPECT_FALSE(went_on());
         EXPECT_EQ(r.error_flag, 0);
       }},
      {"special items", script_kind_zone, "set_spec_item(3, 2);", nullptr,
       [](const script_record&) { EXPECT_EQ(party.special_items[3], 2); }},
      {"a special item outside 0-59 is a call error", script_kind_zone, "set_spec_item(60, 1); print_num(1);", nullptr,
       [](const script_record& r) {
         // A call error logs, sets error_flag to 1 and stops the run, so print_num(1) never logs.
         EXPECT_EQ(newest_log_line(), "test.txt Error: Procedure call error in line 4.");
         EXPECT_EQ(r.error_flag, 1);
         EXPECT_FALSE(went_on());
       }},
      {"close_zone", script_kind_zone, "close_zone(4);", nullptr,
       [](const script_record&) { EXPECT_EQ(party.zone_states[4], 4); }},
      {"a zone out of range is a red line and the script goes on", script_kind_zone, "close_zone(100); print_num(1);",
       nullptr,
       [](const script_record& r) {
         // The third outcome: a red line is logged, the flag stays 0 and the statements after it
         // run.
         expect_red("test.txt Error: Zone out of range in line 4.");
         EXPECT_TRUE(went_on());
         EXPECT_EQ(r.error_flag, 0);
       }},
      {"change_world_map", script_kind_zone, "change_world_map(2);", nullptr,
       [](const script_record&) { EXPECT_EQ(party.misc_words[misc_travel_map_a], 2); }},
      {"change_level asks for the zone change", script_kind_zone, "change_level(5, 1, 2, 0, -1); print_num(1);",
       [] { campaign_header.zone_count = 6; },
       [](const script_record&) {
         // Zone, level and entry come from the first three arguments; a count of 0 opens no group
         // choice.
         EXPECT_EQ(pending_zone, 5);
         EXPECT_EQ(pending_zone_level, 1);
         EXPECT_EQ(pending_zone_entry, 2);
         EXPECT_FALSE(window_kind_open(choose_group_window_kind));
         EXPECT_TRUE(went_on());
       }},
      {"change_level with a count opens the group choice", script_kind_zone, "change_level(5, 0, 1, 2, 3);",
       [] { campaign_header.zone_count = 6; }, [](const script_record&) { expect_group_choice(2, 3); }},
      {"change_level to a zone the campaign lacks", script_kind_zone, "change_level(6, 0, 1, 0, 0); print_num(1);",
       [] { campaign_header.zone_count = 6; },
       [](const script_record& r) {
         // With zone_count 6 the zones are 0-5, so 6 is refused like 100.
         EXPECT_EQ(pending_zone, -1);
         expect_red("test.txt Error: Zone out of range in line 4.");
         EXPECT_TRUE(went_on());
         EXPECT_EQ(r.error_flag, 0);
       }},
      // Refused when asked for, in the words entering the zone would have used.
      {"change_level to a level a zone lacks", script_kind_zone, "change_level(5, 2, 1, 0, 0); print_num(1);",
       [] { campaign_header.zone_count = 6; },
       [](const script_record&) {
         // This message carries no script name or line, unlike the range errors the script itself
         // reports.
         EXPECT_EQ(pending_zone, -1);
         expect_red("Error: Zone level 2 out of range.");
         EXPECT_TRUE(went_on());
       }},
      {"change_level to an entry a zone lacks", script_kind_zone, "change_level(5, 1, 4, 0, 0); print_num(1);",
       [] { campaign_header.zone_count = 6; },
       [](const script_record&) {
         EXPECT_EQ(pending_zone, -1);
         expect_red("Error: Zone entry 4 out of range.");
         EXPECT_TRUE(went_on());
       }},
      {"change_level to zone 100", script_kind_zone, "change_level(100, 0, 1, 0, 0); print_num(1);", nullptr,
       [](const script_record&) {
         // No prepare here: 100 is refused whatever the campaign's zone count.
         EXPECT_EQ(pending_zone, -1);
         expect_red("test.txt Error: Zone out of range in line 4.");
         EXPECT_TRUE(went_on());
       }},
      {"print_big_str joins its parts", script_kind_zone, "print_big_str(\"You count \", 5, \" apples.\");", nullptr,
       [](const script_record&) { EXPECT_EQ(newest_log_line(), "You count 5 apples."); }},
      {"print_str_color", script_kind_zone, "print_str_color(\"Blue words.\", 2);", nullptr,
       [](const script_record&) {
         // The second argument becomes the log line's kind, 2 here.
         EXPECT_EQ(newest_log_line(), "Blue words.");
         EXPECT_EQ(newest_log_kind(), 2);
       }},
      {"mission_completed counts the companions", script_kind_zone, "mission_completed();",
       [] {
         // A second party member with role 11 at tile 11, 10, one tile east of the leader, for
         // mission_completed to count.
         place_creature(1, 11 * 256, 10 * 256, 0);
         creatures[1].role = 11;
       },
       [](const script_record&) {
         // The two flag slots mission_completed writes, read after the companion was counted.
         EXPECT_EQ(get_flag(100, 7), 1);
         EXPECT_EQ(get_flag(100, 6), 0);
       }},
      {"a sound out of range", script_kind_zone, "play_sound(300); print_num(1);", nullptr,
       [](const script_record&) {
         // 300 is past the sounds; the run goes on.
         expect_red("test.txt Error: Sound out of range in line 4.");
         EXPECT_TRUE(went_on());
       }},
      {"end sets the conversation's end flag and ends the run", script_kind_zone, "end(); print_num(1);",
       [] { conversation.end_flag = 0; },
       [](const script_record&) {
         // end() stops the run as well as setting the flag, so print_num(1) never logs.
         EXPECT_EQ(conversation.end_flag, 1);
         EXPECT_FALSE(went_on());
       }},
      {"begin_talk_mode opens the talk screen and ends the run", script_kind_creature,
       "begin_talk_mode(4); print_num(1);", nullptr,
       [](const script_record&) {
         // The tag reached the talk screen, and nothing after begin_talk_mode ran.
         EXPECT_EQ(talk_state.start_tag, 4);
         EXPECT_FALSE(went_on());
       }},
      {"set_dialogue_pic", script_kind_zone, "set_dialogue_pic(395);", nullptr,
       [](const script_record&) { EXPECT_EQ(talk_state.portrait_graphic, 395); }},
      {"set_floor_layer", script_kind_zone, "set_floor_layer(0, 3, 4, 2, 1);", nullptr,
       [](const script_record&) { EXPECT_EQ(current_zone_record.maps[0].floor_layer[3][4] & 4, 4); }},
      {"a floor-layer bit out of range", script_kind_zone, "set_floor_layer(0, 3, 4, 9, 1); print_num(1);", nullptr,
       [](const script_record&) {
         // Bit 9 is refused; the run goes on.
         expect_red("test.txt Error: Floor layer bit out of range in line 4.");
         EXPECT_TRUE(went_on());
       }},
      {"set_view_center on a tile's centre", script_kind_zone, "set_view_center(10, 12);", nullptr,
       [](const script_record&) {
         // The view centre is the tile's centre as get_tile_center computes it, not the tile's
         // corner.
         const point p = get_tile_center(10, 12);
         EXPECT_EQ(view_center.x, p.x);
         EXPECT_EQ(view_center.y, p.y);
       }},
      {"set_view_center off the map", script_kind_zone, "set_view_center(200, 1); print_num(1);", nullptr,
       [](const script_record&) {
         // Tile 200 lies off the map; a red line and the run goes on.
         expect_red("test.txt Error: Tile out of range in line 4.");
         EXPECT_TRUE(went_on());
       }},
      {"set_terrain_string shows at the leader", script_kind_zone, "set_terrain_string(\"A cold wind.\");", nullptr,
       [](const script_record&) { EXPECT_STREQ(terrain_string, "A cold wind."); }},
  };
  // An ASSERT failing inside run_row returns only from run_row, so the remaining rows still run.
  for (const row& r : rows) run_row(r);
}

// No world is built: a zone script with only pauses needs none. The fake clock sums the sleeps;
// the bounds allow the 250 and show pause(-5) adds under 50.
TEST(WorldProcedures, PauseWaits) {
  test_support::fake_clock clock;
  script_record r;
  ASSERT_TRUE(load_script(r, script_kind_zone, fixture_script(script_kind_zone, "pause(250); pause(-5);")));
  ASSERT_TRUE(run_script_statements(r, find_script_state(r, 0)));
  EXPECT_GE(clock.slept(), 250u);
  EXPECT_LT(clock.slept(), 300u);
}

// Creature rows use the creature kind, so -1 names the owner, creature 20.
TEST(WorldProcedures, CreaturesAndGroups) {
  const row rows[] = {
      {"set_attitude clears the targets", script_kind_creature, "set_attitude(-1, 2);",
       [] { creatures[owner_creature].target = 0; },
       [](const script_record&) {
         // A new attitude also clears the target the prepare step set.
         EXPECT_EQ(creatures[owner_creature].attitude, 2);
         EXPECT_EQ(creatures[owner_creature].target, -1);
       }},
      {"set_name is cut to the field", script_kind_creature,
       "set_name(-1, \"Bartholomew the Unreasonably Long-Named\");", nullptr,
       [](const script_record&) { EXPECT_STREQ(creatures[owner_creature].name, "Bartholomew the Unreaso"); }},
      {"memory cells: negative values are 0", script_kind_creature,
       "set_memory_cell(-1, 3, -5); set_memory_cell(-1, 4, 7);", [] { creatures[owner_creature].memory_cells[3] = 9; },
       [](const script_record&) {
         // The -5 is stored as 0 over the prepared 9; the 7 in cell 4 stays as given.
         EXPECT_EQ(creatures[owner_creature].memory_cells[3], 0);
         EXPECT_EQ(creatures[owner_creature].memory_cells[4], 7);
       }},
      {"memory cell 10 is a call error", script_kind_creature, "set_memory_cell(-1, 10, 1);", nullptr,
       [](const script_record& r) {
         // Cell 10 is past the cells, so it is a call error, not a clamp.
         EXPECT_EQ(newest_log_line(), "test.txt Error: Procedure call error in line 4.");
         EXPECT_EQ(r.error_flag, 1);
       }},
      {"a group number reaches every member", script_kind_creature, "set_courage(1003, 9);", nullptr,
       [](const script_record&) {
         // 1003 reached both group members; the leader's courage is untouched.
         EXPECT_EQ(creatures[owner_creature].courage, 9);
         EXPECT_EQ(creatures[other_creature].courage, 9);
         EXPECT_NE(creatures[0].courage, 9);
       }},
      {"a group outside 0-39 is a call error", script_kind_creature, "set_courage(1040, 9);", nullptr,
       [](const script_record& r) { EXPECT_EQ(r.error_flag, 1); }},
      {"creature 230 is a call error", script_kind_creature, "set_strategy(230, 1);", nullptr,
       [](const script_record& r) { EXPECT_EQ(r.error_flag, 1); }},
      {"a zone script has no owner creature", script_kind_zone, "set_aggression(-1, 3);", nullptr,
       [](const script_record& r) {
         // Owner 0 of a zone script is no creature, so -1 is a call error there.
         EXPECT_EQ(newest_log_line(), "test.txt Error: Procedure call error in line 4.");
         EXPECT_EQ(r.error_flag, 1);
       }},
      {"set_speed_level is clamped", script_kind_creature, "set_speed_level(-1, 5); set_speed_level(21, -9);", nullptr,
       [](const script_record&) {
         // The owner's 5 became 1 and creature 21's -9 became -2.
         EXPECT_EQ(creatures[owner_creature].speed_level, 1);
         EXPECT_EQ(creatures[other_creature].speed_level, -2);
       }},
      {"change_max_health heals to the new maximum", script_kind_creature, "change_max_health(-1, 40);",
       [] { creatures[owner_creature].health = 1; },
       [](const script_record&) {
         // The bonus raises the maximum and health is refilled to it from the prepared 1.
         const creature_record& c = creatures[owner_creature];
         EXPECT_EQ(c.health_bonus, 40);
         EXPECT_EQ(c.health, c.max_health);
       }},
      {"set_foe_target takes an enemy", script_kind_creature, "set_foe_target(-1, 0);", nullptr,
       [](const script_record&) { EXPECT_EQ(creatures[owner_creature].target, 0); }},
      {"set_foe_target refuses a friend", script_kind_creature, "set_foe_target(-1, 21);", nullptr,
       [](const script_record&) { EXPECT_EQ(creatures[owner_creature].target, -1); }},
      {"set_friend_target from a group", script_kind_creature, "set_friend_target(-1, 1003);",
       [] { party.creature_groups[3][0] = -1; },
       [](const script_record&) { EXPECT_EQ(creatures[owner_creature].friend_target, other_creature); }},
      {"kill_char erases", script_kind_zone, "kill_char(21, 1); print_num(1);", nullptr,
       [](const script_record&) {
         // A type below 0 marks the erased creature; kill_char with 1 does not end the zone
         // script's run.
         EXPECT_LT(creatures[other_creature].type, 0);
         EXPECT_TRUE(went_on());
       }},
      {"a status out of range", script_kind_creature, "set_char_status(-1, 40, 3); print_num(1);", nullptr,
       [](const script_record&) {
         // Status 40 is refused with a red line; the run goes on.
         expect_red("test.txt Error: Status out of range in line 4.");
         EXPECT_TRUE(went_on());
       }},
      {"add_ability", script_kind_creature, "add_ability(-1, 45, 3, 1); add_ability(-1, 2, 7, 3);", nullptr,
       [](const script_record& r) {
         // Slot 45 logs a plain line without stopping anything or setting the flag; the second
         // call fills slot 2.
         EXPECT_EQ(count_log_lines("Abil slot out of range."), 1);
         EXPECT_EQ(creatures[owner_creature].abilities[2].ability, 7);
         EXPECT_EQ(creatures[owner_creature].abilities[2].level, 3);
         EXPECT_EQ(r.error_flag, 0);
       }},
      {"an ability out of range", script_kind_creature, "add_ability(-1, 2, 310, 3); print_num(1);", nullptr,
       [](const script_record&) {
         // Ability 310 is refused even in a valid slot.
         expect_red("test.txt Error: Ability out of range in line 4.");
         EXPECT_TRUE(went_on());
       }},
      {"alert_char picks a party member", script_kind_creature, "alert_char(-1);", nullptr,
       [](const script_record&) {
         // The owner targets party member 0 and its alertness becomes 16.
         EXPECT_EQ(creatures[owner_creature].target, 0);
         EXPECT_EQ(creatures[owner_creature].alertness, 16);
       }},
      {"set_facing", script_kind_creature, "set_facing(-1, 5); set_facing(-1, 8); print_num(1);", nullptr,
       [](const script_record&) {
         // Facing 8 is refused and leaves the 5 set before it.
         EXPECT_EQ(creatures[owner_creature].facing, 5);
         expect_red("test.txt Error: Facing out of range in line 4.");
       }},
      {"give_char_message", script_kind_zone, "give_char_message(21, 8);", nullptr,
       [](const script_record&) { EXPECT_EQ(creatures[other_creature].script_message, 8); }},
      {"stop_moving needs an owner creature", script_kind_object, "stop_moving();", nullptr,
       [](const script_record& r) { EXPECT_EQ(r.error_flag, 1); }},
      {"stop_moving clears the action", script_kind_creature, "stop_moving();",
       [] { creatures[owner_creature].action = 13; },
       [](const script_record&) { EXPECT_EQ(creatures[owner_creature].action, 0); }},
      {"set_level", script_kind_creature, "set_level(-1, 4);", [] { creatures[owner_creature].level = 2; },
       [](const script_record&) { EXPECT_EQ(creatures[owner_creature].level, 4); }},
      {"clean_off_particles", script_kind_creature,
       "place_particle_num(-1, 1001, 11, 5); x = 1; clean_off_particles(-1);", nullptr,
       [](const script_record&) {
         // After cleaning, no attached effect of the owner has a kind of 0 or more.
         for (const attached_effect_record& e : creatures[owner_creature].effects) EXPECT_LT(e.kind, 0);
       }},
  };
  // The same table run as the world rows, each on a rebuilt fixture.
  for (const row& r : rows) run_row(r);
}

TEST(WorldProcedures, ItemsShopsAndObjects) {
  const row rows[] = {
      {"begin_sell_mode opens the sell screen and ends the run", script_kind_zone, "begin_sell_mode(4); print_num(1);",
       nullptr,
       [](const script_record&) {
         // The leader's sell screen for shop 4 on the ground where the leader stands.
         EXPECT_TRUE(window_kind_open(inventory_window_kind));
         // Shown for the leader, at the leader's ground point, 10 * 256 on each axis.
         EXPECT_EQ(inventory_shown_char, 0);
         EXPECT_EQ(inventory_ground_point.x, 2560);
         EXPECT_EQ(inventory_ground_point.y, 2560);
         EXPECT_EQ(inventory_mode, inventory_ground);
         EXPECT_EQ(inventory_sell_mode, 1);
         EXPECT_EQ(inventory_sell_shop, 4);
         EXPECT_FALSE(went_on());
       }},
      {"a shop out of range", script_kind_zone, "begin_sell_mode(100); print_num(1);", nullptr,
       [](const script_record&) {
         // Shop 100 is refused and the run goes on, unlike a shop that opens.
         expect_red("test.txt Error: Shop out of range in line 4.");
         EXPECT_TRUE(went_on());
       }},
      {"open_container", script_kind_object, "open_container(); print_num(1);", nullptr,
       [](const script_record&) {
         // Opening moves the icon from the type's base 4 to 5 and stops the run.
         EXPECT_EQ(map_objects[owner_object].icon, 5);
         EXPECT_FALSE(went_on());
       }},
      {"close_container and the graphic shifts", script_kind_object,
       "close_container(); shift_destroyed_graphic(2); x = 1; shift_graphic(3);", nullptr,
       [](const script_record&) {
         // Destroyed icon 6 shifted by 2 reads 8.
         EXPECT_EQ(map_objects[owner_object].icon, 6);
         EXPECT_EQ(map_objects[owner_object].destroyed_icon, 8);
       }},
      {"open_container is for object scripts", script_kind_zone, "open_container();", nullptr,
       [](const script_record& r) { EXPECT_EQ(r.error_flag, 1); }},
      {"object fields by slot", script_kind_zone,
       "set_object_icon(5, 11); set_object_destroyed_icon(5, 12); give_object_message(5, 3);", nullptr,
       [](const script_record&) {
         // Naming slot 5 from a zone script reaches the same object an object script owns.
         EXPECT_EQ(map_objects[owner_object].icon, 11);
         EXPECT_EQ(map_objects[owner_object].destroyed_icon, 12);
         EXPECT_EQ(map_objects[owner_object].pending_script_message, 3);
       }},
      {"object -1 outside object scripts", script_kind_zone, "set_object_icon(-1, 11);", nullptr,
       [](const script_record& r) { EXPECT_EQ(r.error_flag, 1); }},
      {"object 600", script_kind_object, "set_object_icon(600, 11);", nullptr,
       [](const script_record& r) { EXPECT_EQ(r.error_flag, 1); }},
      {"an object type out of range", script_kind_object, "change_object_type(-1, 370); print_num(1);", nullptr,
       [](const script_record&) {
         // Type 370 is refused and the object keeps type 0.
         expect_red("test.txt Error: Object type out of range in line 4.");
         EXPECT_EQ(map_objects[owner_object].type, 0);
         EXPECT_TRUE(went_on());
       }},
      {"set_light_level", script_kind_object, "set_light_level(3);", nullptr,
       [](const script_record&) { EXPECT_EQ(map_objects[owner_object].light_level, 3); }},
      {"kill_object destroys", script_kind_zone, "kill_object(5, 0);", nullptr,
       [](const script_record&) { EXPECT_EQ(map_objects[owner_object].state, 1); }},
  };
  // Object rows mostly use the object kind, so -1 names object 5.
  for (const row& r : rows) run_row(r);
}

// Movement orders need a zone to walk in: the demo's race, with party member 1 as the owner of
// a creature script.
class WorldProceduresOnTheRace : public ::testing::Test {
 protected:
  // Loads the demo world and enters a zone of it before each test, giving the movement orders a
  // map to walk.
  void SetUp() override {
    ASSERT_TRUE(test_support::load_demo_world(2));
    enter_zone(3, 1, 1);
  }
  // Unloaded after each test, so later tests find no demo world.
  void TearDown() override { test_support::unload_demo_world(); }

  // Runs the statements as state 0 of a creature script owned by party member 1.
  void run_owned(script_record& r, const std::string& statements) {
    // Clears the record before tokenizing into it.
    init_script(r);
    ASSERT_TRUE(
        tokenize_script_text(r, script_kind_creature, "test.txt", fixture_script(script_kind_creature, statements)));
    // The owner is set after tokenizing, so the script acts for party member 1.
    r.owner = 1;
    // A failed run fails the test and shows the newest log line.
    ASSERT_TRUE(run_script_statements(r, find_script_state(r, 0))) << newest_log_line();
  }
  test_support::fake_clock clock_;
};

// Each row sets where creature 1 started, runs one order and checks the answer and whether the
// creature walks.
TEST_F(WorldProceduresOnTheRace, MovementOrders) {
  creature_record& c = creatures[1];
  const point tile = c.body.tile;
  struct order_row {
    std::string statements;
    point start;  // the creature's start, tiles
    int16_t x;    // the function's answer
    bool moving;
  };
  // Four tiles from the start return_to_start walks and answers 0; on the start it answers 1 and
  // stays. move_to_loc three tiles west walks; approach_nav_point(9, 1) answers 1 and stays.
  const order_row rows[] = {
      {"x = return_to_start(-1, 2);", point{tile.x - 4, tile.y}, 0, true},
      {"x = return_to_start(-1, 2);", tile, 1, false},
      {"x = move_to_loc(-1, " + std::to_string(tile.x - 3) + ", " + std::to_string(tile.y) + ");", tile, 0, true},
      {"x = approach_nav_point(-1, 9, 1);", tile, 1, false},
  };
  for (const order_row& o : rows) {
    SCOPED_TRACE(o.statements);
    // Stopped first, so a walk begun by the last row does not read as this row's.
    stop_char_moving(1);
    // Row starts are in tiles; the creature keeps them in 256ths.
    c.start_loc = point{o.start.x * 256, o.start.y * 256};
    script_record r;
    run_owned(r, o.statements);
    EXPECT_EQ(int_variable(r, "x"), o.x);
    EXPECT_EQ(char_is_moving(c), o.moving);
  }
}

TEST_F(WorldProceduresOnTheRace, StopMovingAndFidget) {
  creature_record& c = creatures[1];
  script_record r;
  // The walk begins, then stop_moving ends it in the same run.
  run_owned(r, "x = move_to_loc(-1, " + std::to_string(c.body.tile.x - 3) + ", " + std::to_string(c.body.tile.y) +
                   "); stop_moving();");
  EXPECT_FALSE(char_is_moving(c));
  EXPECT_EQ(c.action, 0);
  // Outside combat a sure chance always wanders.
  script_record f;
  // Only error_flag is checked: fidget must not be a call error.
  run_owned(f, "fidget(-1, 100);");
  EXPECT_EQ(f.error_flag, 0);
}

// A procedure that frees the instance it runs in: the statement finishes, nothing after it
// runs, and the record is freed once the interpreter has let go of it (the sanitizer build
// sees any use after the free).
TEST(WorldProcedures, AnInstanceFreedByItsOwnProcedureStopsSafely) {
  // A script that frees its own instance, run from the instance table as the game runs scripts.
  struct kill_row {
    const char* statements;
    int16_t kind;
    int16_t owner;
    int death_states;  // runs of the death state (state 1), nested inside the first run
  };
  // Only kill_char(-1, 0) runs the death state, once; erasing, killing with 1 and killing the
  // object never do.
  const kill_row rows[] = {
      {"kill_char(-1, 0); x = 5; print_num(9);", script_kind_creature, owner_creature, 1},
      {"erase_char(-1); x = 5; print_num(9);", script_kind_creature, owner_creature, 0},
      {"kill_char(1003, 1); x = 5; print_num(9);", script_kind_creature, owner_creature, 0},
      {"kill_object(-1, 1); x = 5; print_num(9);", script_kind_object, owner_object, 0},
  };
  for (const kill_row& k : rows) {
    SCOPED_TRACE(k.statements);
    auto record = std::make_unique<script_record>();
    ASSERT_TRUE(load_script(*record, k.kind, fixture_script(k.kind, k.statements, "print_num(4);"), k.owner));
    build_fixture_world();
    // The table entry for this owner, which a procedure that removes the owner clears.
    auto& slot = k.kind == script_kind_creature ? creature_scripts[k.owner] : object_scripts[k.owner];
    // The table takes the record, so freeing the owner's script frees this one.
    slot = std::move(record);
    set_owner_script_state(*slot, 0);
    if (k.kind == script_kind_creature)
      exec_char_script(*slot);
    else
      exec_object_script(*slot);
    // The entry is empty afterwards, yet exec returned normally.
    EXPECT_EQ(slot, nullptr) << "the instance went with its owner";
    EXPECT_EQ(count_log_lines("Debug Value: 9"), 0) << "nothing ran after the procedure";
    EXPECT_EQ(count_log_lines("Debug Value: 4"), k.death_states);
  }
}

// The same through the instance table: deleting a running record (as a zone change does with
// every script) keeps it until its run returns.
TEST(WorldProcedures, DeletingARunningInstanceIsDeferred) {
  // A reference kept past the move, so the test can still reach the record after the table lets go
  // of it.
  auto record = std::make_unique<script_record>();
  script_record& r = *record;
  ASSERT_TRUE(load_script(r, script_kind_creature, fixture_script(script_kind_creature, "x = 1;"), owner_creature));
  build_fixture_world();
  creature_scripts[owner_creature] = std::move(record);
  // Marks the record as running, so free_all_scripts must defer rather than free it.
  ++r.run_depth;  // as inside a run
  // The entry empties at once, but the record stays until release.
  free_all_scripts();
  EXPECT_EQ(creature_scripts[owner_creature], nullptr);
  // Deferred: marked stopped instead of freed.
  EXPECT_EQ(r.stopped, 1);
  EXPECT_FALSE(run_script_statements(r, find_script_state(r, 0))) << "a stopped record never runs again";
  // Back to depth 0 before the release, in the order the end of a run keeps.
  --r.run_depth;
  release_stopped_script(r);  // what the end of the run does
}
