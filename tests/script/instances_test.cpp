// Script instances: creation and the init state, periodic runs with their gates, on-demand
// runs with the saved state, and instances rebuilt from save blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "script/dialogue.h"
#include "world/dialogue_records.h"
#include "script/instances.h"
#include "script/interpreter.h"
#include "support/data_folder.h"
#include "support/log_lines.h"
#include "support/script_cases.h"
#include "support/world_fixtures.h"
#include "world/message_log.h"
#include "world/creatures.h"
#include "world/map_objects.h"
#include "world/party_record.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"

using test_support::int_variable;
using test_support::newest_log_line;

namespace {

// A creature or object script counting its runs per state. State 101 moves to state 7.
std::string counting_script(const char* header) {
  return std::string(header) +
         ";\nvariables;\nint runs, deaths, talks, sevens;\nbody;\n"
         "beginstate init_state; break;\n"
         "beginstate dead_state; deaths = deaths + 1; break;\n"
         "beginstate start_state; runs = runs + 1; break;\n"
         "beginstate 7; sevens = sevens + 1; break;\n"
         "beginstate 100; talks = talks + 1; break;\n"
         "beginstate 101; set_state(7); break;\n";
}

class ScriptInstances : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_world();
    clear_message_log();
    folder_.write_script("guard.txt", counting_script("begincreaturescript"));
    folder_.write_script("lever.txt", counting_script("beginobjectscript"));
    game_mode = game_mode_exploring;
    ui_mode = ui_mode_idle;
    // The party's leader at tile (10, 10).
    creature_record& leader = test_support::make_creature(0);
    leader.body.position = {2560, 2560};
  }

  // Creature 8 with the counting script, `dx` world units east of the leader.
  creature_record& guard(int32_t dx) {
    creature_record& c = test_support::make_creature(8);
    c.body.position = {2560 + dx, 2560};
    c.body.tile = {(2560 + dx) / 256, 10};
    std::strcpy(c.script_name, "guard");
    create_char_script(8);
    return c;
  }

  test_support::scratch_data_folder folder_;
};

void set_zone_script_name(const char* name) {
  std::memset(current_zone_record.script, 0, sizeof current_zone_record.script);
  std::memcpy(current_zone_record.script, name, std::strlen(name));
}

TEST_F(ScriptInstances, ZoneInitStateKeepsAStateItSetsOrMovesToTheStartState) {
  struct init_case {
    const char* init;
    int16_t state;
  };
  const init_case cases[] = {{"set_state(5);", 5}, {"", 2}};
  for (const init_case& c : cases) {
    folder_.write_script("keep.txt", test_support::zone_script("", c.init));
    set_zone_script_name("keep");
    create_zone_script();
    ASSERT_NE(zone_script, nullptr);
    EXPECT_STREQ(zone_script->name, "keep.txt");
    EXPECT_EQ(zone_script->kind, script_kind_zone);
    EXPECT_EQ(party.zone_script_state, c.state) << c.init;
  }
}

TEST_F(ScriptInstances, ScriptFileNamesOfTheZone) {
  set_zone_script_name("NullZoneSc");
  create_zone_script();
  create_zone_dialogue_script();
  EXPECT_EQ(zone_script, nullptr);
  EXPECT_EQ(zone_dialogue_script, nullptr);
  EXPECT_EQ(zone_script_file_name(), "");

  // Names are cut to 14 characters in the zone record; the dialogue file takes 12 of them so
  // that it keeps within 19 characters.
  set_zone_script_name("harbourmarketxy");
  EXPECT_EQ(zone_script_file_name(), "harbourmarketx.txt");
  EXPECT_STREQ(current_zone_record.script, "harbourmarketx");
  EXPECT_EQ(zone_dialogue_file_name(), "harbourmarkedlg.txt");
  set_zone_script_name("mill");
  EXPECT_EQ(zone_dialogue_file_name(), "milldlg.txt");

  folder_.write_script("milldlg.txt", "begintalkscript;\nbegintalknode; tag = 1; text1 = \"Hello.\";\n");
  create_zone_dialogue_script();
  ASSERT_NE(zone_dialogue_script, nullptr);
  EXPECT_EQ(zone_dialogue_script->kind, script_kind_dialogue);
  EXPECT_EQ(zone_dialogue_script->owner, -1);
  EXPECT_EQ(find_dialogue_node(1), 0);

  // A zone without scripts keeps none of the previous zone's nodes.
  set_zone_script_name("NullZoneSc");
  create_zone_dialogue_script();
  EXPECT_EQ(zone_dialogue_script, nullptr);
  EXPECT_EQ(find_dialogue_node(1), -1);
}

TEST_F(ScriptInstances, CreatureStatesOnDemand) {
  guard(256);
  ASSERT_NE(creature_scripts[8], nullptr);
  EXPECT_EQ(creature_scripts[8]->owner, 8);
  EXPECT_EQ(creatures[8].script_state, 2);  // the init state left it at 0

  // A state that leaves the state alone returns to the state before.
  EXPECT_TRUE(run_char_script_state(8, 100));
  EXPECT_EQ(int_variable(*creature_scripts[8], "talks"), 1);
  EXPECT_EQ(creatures[8].script_state, 2);
  // A state that changes the state keeps the change.
  EXPECT_TRUE(run_char_script_state(8, 101));
  EXPECT_EQ(creatures[8].script_state, 7);
  // No such state.
  EXPECT_FALSE(run_char_script_state(8, 55));

  // While talking only the dead state may run.
  ui_mode = ui_mode_talking;
  EXPECT_FALSE(run_char_script_state(8, 100));
  EXPECT_EQ(int_variable(*creature_scripts[8], "talks"), 1);
  EXPECT_TRUE(run_char_script_state(8, 1));
  EXPECT_EQ(int_variable(*creature_scripts[8], "deaths"), 1);
  EXPECT_EQ(creatures[8].script_state, 7);

  // A creature on the other layer is not a valid owner.
  ui_mode = ui_mode_idle;
  creatures[8].body.layer = 1;
  EXPECT_FALSE(run_char_script_state(8, 100));
}

TEST_F(ScriptInstances, CreaturePeriodicRunsAndTheirGates) {
  struct gate_case {
    int32_t dx;  // world units from the leader
    int16_t act_at_distance;
    int16_t status_14;
    bool runs;
  };
  const gate_case cases[] = {
      {4096, 0, 0, true},   // 16 tiles: still near enough
      {4352, 0, 0, false},  // 17 tiles
      {4352, 1, 0, true},   // acts at any distance
      {256, 0, 3, false},   // held by status 14 while exploring
  };
  for (const gate_case& g : cases) {
    SetUp();
    creature_record& c = guard(g.dx);
    c.act_at_distance = g.act_at_distance;
    c.statuses[14] = g.status_14;
    c.last_attacker = 3;
    c.script_message = 5;
    run_char_script(8);
    EXPECT_EQ(int_variable(*creature_scripts[8], "runs"), g.runs ? 1 : 0) << g.dx;
    EXPECT_EQ(c.last_attacker, g.runs ? -1 : 3) << g.dx;
    EXPECT_EQ(c.script_message, g.runs ? -1 : 5) << g.dx;
  }
  // In combat the statuses do not hold the script.
  SetUp();
  creature_record& c = guard(256);
  c.statuses[15] = 2;
  game_mode = game_mode_combat;
  run_char_script(8);
  EXPECT_EQ(int_variable(*creature_scripts[8], "runs"), 1);
}

TEST_F(ScriptInstances, BelowGroundOnlyCreaturesInThePartysRegionRun) {
  for (const bool same_region : {true, false}) {
    SetUp();
    party.current_layer = 1;
    creatures[0].body.layer = 1;
    creature_record& c = guard(512);
    const int16_t party_region = get_party_region();
    region_map[c.body.tile.x][c.body.tile.y] = static_cast<uint8_t>(same_region ? party_region : party_region + 1);
    run_char_script(8);
    EXPECT_EQ(int_variable(*creature_scripts[8], "runs"), same_region ? 1 : 0);
  }
}

TEST_F(ScriptInstances, ObjectsRunUntilDestroyed) {
  map_object_record& o = map_objects[4];
  ASSERT_TRUE(init_object_of_type(o, 0, 2560 + 512, 2560, 0, "lever", party.current_layer));
  create_object_script(4);
  ASSERT_NE(object_scripts[4], nullptr);
  EXPECT_EQ(map_objects[4].script_state, 2);
  o.pending_script_message = 9;
  run_object_script(4);
  EXPECT_EQ(int_variable(*object_scripts[4], "runs"), 1);
  EXPECT_EQ(o.pending_script_message, -1);
  EXPECT_TRUE(run_object_script_state(4, 100));

  o.state = 1;  // destroyed
  run_object_script(4);
  EXPECT_EQ(int_variable(*object_scripts[4], "runs"), 1);
  EXPECT_FALSE(run_object_script_state(4, 100));

  // Beyond 12 tiles an object's script rests.
  o.state = 0;
  o.body.position.x = 2560 + 3328;
  run_object_script(4);
  EXPECT_EQ(int_variable(*object_scripts[4], "runs"), 1);
}

TEST_F(ScriptInstances, ZoneStatesOnDemandKeepOrRestoreTheZoneState) {
  folder_.write_script("keep.txt",
                       "beginzonescript;\nvariables;\nint exits, moves;\nbody;\n"
                       "beginstate init_state; break;\n"
                       "beginstate exit_state; exits = exits + 1; break;\n"
                       "beginstate start_state; break;\n"
                       "beginstate 10; set_state(12); break;\n"
                       "beginstate 12; moves = moves + 1; break;\n");
  set_zone_script_name("keep");
  create_zone_script();
  ASSERT_NE(zone_script, nullptr);
  EXPECT_EQ(zone_script->owner, party.current_zone);
  ASSERT_EQ(party.zone_script_state, 2);

  EXPECT_TRUE(run_zone_script_state(1));
  EXPECT_EQ(int_variable(*zone_script, "exits"), 1);
  EXPECT_EQ(party.zone_script_state, 2);
  EXPECT_TRUE(run_zone_script_state(10));
  EXPECT_EQ(party.zone_script_state, 12);
  run_zone_script();
  EXPECT_EQ(int_variable(*zone_script, "moves"), 1);
  EXPECT_FALSE(run_zone_script_state(11));
  EXPECT_EQ(party.zone_script_state, 12);

  // Talking holds creatures only: the zone and objects still run on demand.
  ui_mode = ui_mode_talking;
  EXPECT_TRUE(run_zone_script_state(1));
  EXPECT_EQ(int_variable(*zone_script, "exits"), 2);

  delete_script(zone_script);
  EXPECT_FALSE(run_zone_script_state(1));
}

TEST_F(ScriptInstances, ObjectPeriodicRunsAndTheirGates) {
  struct gate_case {
    int32_t dx;  // world units from the leader
    int16_t act_at_distance;
    int16_t state;
    bool runs;
  };
  const gate_case cases[] = {
      {3072, 0, 0, true},   // 12 tiles: still near enough
      {3328, 0, 0, false},  // 13 tiles
      {3328, 1, 0, true},   // acts at any distance
      {512, 0, 1, false},   // destroyed
      {512, 0, -1, true},   // a state below 0 is not a destroyed one
  };
  for (const gate_case& g : cases) {
    SetUp();
    map_object_record& o = map_objects[4];
    ASSERT_TRUE(init_object_of_type(o, 0, 2560 + g.dx, 2560, 0, "lever", party.current_layer));
    create_object_script(4);
    ASSERT_NE(object_scripts[4], nullptr);
    o.act_at_distance = g.act_at_distance;
    o.state = g.state;
    o.pending_script_message = 9;
    run_object_script(4);
    EXPECT_EQ(int_variable(*object_scripts[4], "runs"), g.runs ? 1 : 0) << g.dx << " " << g.state;
    EXPECT_EQ(o.pending_script_message, g.runs ? -1 : 9) << g.dx << " " << g.state;
  }
  // An object that is not there gets no script.
  SetUp();
  std::strcpy(map_objects[5].script_name, "lever");
  create_object_script(5);
  EXPECT_EQ(object_scripts[5], nullptr);
  // While talking, objects still run on demand.
  ASSERT_TRUE(init_object_of_type(map_objects[4], 0, 2560, 2560, 0, "lever", party.current_layer));
  create_object_script(4);
  ui_mode = ui_mode_talking;
  EXPECT_TRUE(run_object_script_state(4, 100));
  EXPECT_EQ(int_variable(*object_scripts[4], "talks"), 1);
}

TEST_F(ScriptInstances, NoInstanceWithoutAScriptName) {
  test_support::make_creature(9);
  create_char_script(9);
  EXPECT_EQ(creature_scripts[9], nullptr);
  EXPECT_FALSE(run_char_script_state(9, 2));
}

TEST_F(ScriptInstances, FreeAllScriptsEmptiesEveryTable) {
  guard(256);
  folder_.write_script("keep.txt", test_support::zone_script("", ""));
  set_zone_script_name("keep");
  create_zone_script();
  free_all_scripts();
  EXPECT_EQ(creature_scripts[8], nullptr);
  EXPECT_EQ(zone_script, nullptr);
}

TEST_F(ScriptInstances, SavedBlocksAreRebuiltForTheirSlot) {
  creature_record& c = guard(256);
  run_char_script(8);
  run_char_script(8);
  std::vector<uint8_t> block(script_file::size);
  serialise_script_record(*creature_scripts[8], block.data());

  // The block claims to be an object script of another owner: the slot decides.
  std::vector<uint8_t> forged = block;
  forged[script_file::kind] = script_kind_object;
  forged[script_file::owner] = 77;
  restore_saved_script(creature_scripts[8], forged.data(), script_kind_creature, 8);
  ASSERT_NE(creature_scripts[8], nullptr);
  EXPECT_EQ(creature_scripts[8]->kind, script_kind_creature);
  EXPECT_EQ(creature_scripts[8]->owner, 8);
  EXPECT_FALSE(creature_scripts[8]->tokens.empty());
  EXPECT_EQ(int_variable(*creature_scripts[8], "runs"), 2);  // the script's memory survives
  run_char_script(8);
  EXPECT_EQ(int_variable(*creature_scripts[8], "runs"), 3);
  (void)c;

  // A name that would leave the Scripts folder is not used.
  std::vector<uint8_t> escaping = block;
  std::memcpy(&escaping[script_file::name], "../../x.txt\0", 12);
  restore_saved_script(creature_scripts[8], escaping.data(), script_kind_creature, 8);
  EXPECT_EQ(creature_scripts[8], nullptr);

  // A name written on Windows in mixed case is kept as written (and found all the same); one
  // with characters a file name may not have is cleaned first.
  std::vector<uint8_t> mixed = block;
  std::memcpy(&mixed[script_file::name], "Guard.TXT\0", 10);
  restore_saved_script(creature_scripts[8], mixed.data(), script_kind_creature, 8);
  ASSERT_NE(creature_scripts[8], nullptr);
  EXPECT_STREQ(creature_scripts[8]->name, "Guard.TXT");
  EXPECT_FALSE(creature_scripts[8]->tokens.empty());
  std::vector<uint8_t> odd = block;
  std::memcpy(&odd[script_file::name], "Gu*ard.txt\0", 11);
  restore_saved_script(creature_scripts[8], odd.data(), script_kind_creature, 8);
  ASSERT_NE(creature_scripts[8], nullptr);
  EXPECT_STREQ(creature_scripts[8]->name, "guard.txt");

  // A block marked absent leaves no instance.
  std::vector<uint8_t> absent(script_file::size);
  serialise_absent_script_record(absent.data());
  restore_saved_script(creature_scripts[8], absent.data(), script_kind_creature, 8);
  EXPECT_EQ(creature_scripts[8], nullptr);
}

TEST_F(ScriptInstances, ARebuiltScriptKeepsItsValuesButAppliesNoInitialValues) {
  folder_.write_script("keeper.txt",
                       "begincreaturescript;\nvariables;\nint count = 5;\nstring words = \"Hello\";\nbody;\n"
                       "beginstate init_state; break;\nbeginstate start_state; count = count + 1; break;\n");
  creature_record& c = test_support::make_creature(8);
  std::strcpy(c.script_name, "keeper");
  create_char_script(8);
  ASSERT_NE(creature_scripts[8], nullptr);
  ASSERT_TRUE(creature_scripts[8]->string_texts[0].has_value());
  run_char_script(8);
  EXPECT_EQ(int_variable(*creature_scripts[8], "count"), 6);

  std::vector<uint8_t> block(script_file::size);
  serialise_script_record(*creature_scripts[8], block.data());
  free_all_scripts();
  restore_saved_script(creature_scripts[8], block.data(), script_kind_creature, 8);
  ASSERT_NE(creature_scripts[8], nullptr);
  EXPECT_EQ(creature_scripts[8]->error_flag, 0);
  EXPECT_EQ(int_variable(*creature_scripts[8], "count"), 6);  // not set back to 5
  EXPECT_FALSE(creature_scripts[8]->string_texts[0].has_value());
  EXPECT_STREQ(creature_scripts[8]->name, "keeper.txt");
}

TEST_F(ScriptInstances, ACacheReadsEachScriptFileOnceForItsLifeOnly) {
  guard(256);
  std::vector<uint8_t> block(script_file::size);
  serialise_script_record(*creature_scripts[8], block.data());
  const std::vector<script_token> fresh = creature_scripts[8]->tokens;
  {
    script_text_cache cache;
    restore_saved_script(creature_scripts[8], block.data(), script_kind_creature, 8);
    // The file changes while the cache lives: its kept text still serves.
    folder_.write_script("guard.txt", "begincreaturescript;\nbody;\nbeginstate start_state; break;\n");
    restore_saved_script(creature_scripts[9], block.data(), script_kind_creature, 9);
    ASSERT_NE(creature_scripts[9], nullptr);
    ASSERT_EQ(creature_scripts[9]->tokens.size(), fresh.size());
    for (size_t i = 0; i < fresh.size(); ++i) EXPECT_EQ(creature_scripts[9]->tokens[i].kind, fresh[i].kind) << i;
    EXPECT_EQ(creature_scripts[9]->owner, 9);
  }
  // Without it the file is read again.
  restore_saved_script(creature_scripts[9], block.data(), script_kind_creature, 9);
  ASSERT_NE(creature_scripts[9], nullptr);
  EXPECT_LT(creature_scripts[9]->tokens.size(), fresh.size());
}

TEST_F(ScriptInstances, TheZoneDialogueIsReadIntoNodesAgainAfterALoad) {
  folder_.write_script("milldlg.txt", "begintalkscript;\nbegintalknode; tag = 6; text1 = \"Hello.\";\n");
  set_zone_script_name("mill");
  create_zone_dialogue_script();
  ASSERT_NE(zone_dialogue_script, nullptr);
  std::vector<uint8_t> block(script_file::size);
  serialise_script_record(*zone_dialogue_script, block.data());
  free_all_scripts();
  free_dialogue_nodes();
  restore_zone_dialogue_script(block.data());
  ASSERT_NE(zone_dialogue_script, nullptr);
  EXPECT_EQ(zone_dialogue_script->kind, script_kind_dialogue);
  EXPECT_EQ(zone_dialogue_script->owner, -1);
  EXPECT_TRUE(dialogue_script_usable());
  EXPECT_EQ(find_dialogue_node(6), 0);
}

}  // namespace
