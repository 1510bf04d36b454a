// The definition-file reader: block inheritance, setters with rules, errors that stop a file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "script/definition_files.h"
#include "script/interpreter.h"
#include "script/tokenizer.h"
#include "support/data_folder.h"
#include "support/log_lines.h"
#include "world/message_log.h"
#include "world/definitions.h"
#include "script/global_tables.h"

using test_support::newest_log_line;

namespace {

// Resets the world and reads `body` as a definition file (the header is added).
bool read_definitions(const std::string& body) {
  construct_global_tables();
  clear_message_log();
  script_record record;
  // A body the tokenizer rejects makes the helper return false without parsing.
  if (!tokenize_script_text(record, script_kind_data, "dv2test.txt", "beginscenscript;\n" + body)) return false;
  return parse_scen_data(record);
}

TEST(DefinitionFiles, EachBlockStartsAsACopyOfThePreviousOfItsKind) {
  // Block 6 sets only its name, yet it starts as a copy of block 5, so value 40, weight 30 and the
  // first stat carry over.
  ASSERT_TRUE(read_definitions(
      "begindefineitem 5; it_name = \"Short Sword\"; it_value = 40; it_weight = 30; it_stats_to_affect 0 = 1;\n"
      "begindefineitem 6; it_name = \"Long Sword\";\n"
      "begindefinetemplate 10; tmp_name = \"Knight\"; tmp_icon_width = 80; tmp_num_icons 2 = 6;\n"
      "begindefinetemplate 11; tmp_name = \"Wolf\";\n"));
  EXPECT_STREQ(item_types[6].name, "Long Sword");
  EXPECT_EQ(item_types[6].value, 40);
  EXPECT_EQ(item_types[6].weight, 30);
  EXPECT_EQ(item_types[6].stats_to_affect[0], 1);
  EXPECT_STREQ(item_types[5].name, "Short Sword");
  // Templates are written out whole: 11 keeps its defaults.
  EXPECT_EQ(graphic_templates[10].icon_width, 80);
  // Template blocks do not inherit: template 11 keeps its starting zeros, although template 10 set
  // width 80 and an icon count.
  EXPECT_EQ(graphic_templates[11].icon_width, 0);
  EXPECT_EQ(graphic_templates[11].num_icons[2], 0);
}

TEST(DefinitionFiles, InheritanceStaysWithinOneFile) {
  ASSERT_TRUE(read_definitions("begindefineitem 5; it_name = \"Short Sword\"; it_value = 40;\n"));
  // The next file's first item block starts from the table as it is, not from item 5.
  script_record second;
  ASSERT_TRUE(tokenize_script_text(second, script_kind_data, "dv2test.txt",
                                   "beginscenscript;\nbegindefineitem 6; it_weight = 3;\n"));
  ASSERT_TRUE(parse_scen_data(second));
  // "Unused" is the table's starting name; the weight is the only field the second file sets.
  EXPECT_STREQ(item_types[6].name, "Unused");
  EXPECT_NE(item_types[6].value, 40);
  EXPECT_EQ(item_types[6].weight, 3);
}

TEST(DefinitionFiles, AbilityBlocksInheritSettingsButNotNodes) {
  ASSERT_TRUE(
      read_definitions("begindefineability 6; ab_name = \"Firebolt\"; ab_abil_type = 3; ab_range = 8;\n"
                       "ab_node_type 0 = 0; ab_node_base_amount 0 = 12; ab_node_type 1 = 61;\n"
                       "begindefineability 7; ab_fatigue_cost = 2;\n"));
  // Block 7 takes name, type and range from block 6 and adds its own fatigue cost.
  EXPECT_STREQ(abilities[7].name, "Firebolt");
  EXPECT_EQ(abilities[7].abil_type, 3);
  EXPECT_EQ(abilities[7].range, 8);
  EXPECT_EQ(abilities[7].fatigue_cost, 2);
  const ability_node fresh{};
  // Every node of ability 7 must match a value-initialized node byte for byte, while ability 6
  // keeps the nodes it set.
  for (const ability_node& node : abilities[7].nodes) EXPECT_EQ(std::memcmp(&node, &fresh, sizeof node), 0);
  EXPECT_EQ(abilities[6].nodes[0].base_amount, 12);
  EXPECT_EQ(abilities[6].nodes[1].type, 61);
}

TEST(DefinitionFiles, ImportCopiesARecordAndLaterFieldsOverrideIt) {
  ASSERT_TRUE(
      read_definitions("begindefinecreature 3; cr_name = \"Cave Rat\"; cr_base_health = 6; cr_statistic 1 = 4;\n"
                       "begindefinecreature 9; cr_name = \"Grey Wolf\"; cr_base_health = 20;\n"
                       "begindefinecreature 12; import = 3; cr_base_health = 9;\n"));
  // Import copies creature 3, not the preceding block 9, and the base health set after it
  // overrides the copied 6; name and statistic 1 come from the Cave Rat, and health is 9.
  EXPECT_STREQ(creature_types[12].name, "Cave Rat");
  EXPECT_EQ(creature_types[12].base_health, 9);
  EXPECT_EQ(creature_types[12].statistics[1], 4);
}

TEST(DefinitionFiles, FootprintsRoundDownToMultiplesOf64Within64To256) {
  struct footprint_case {
    int value;
    int16_t stored;
  };
  // The stored value is the largest multiple of 64 not above the input, held within 64 to 256: 100
  // gives 64, 191 gives 128 and 300 gives 256, while 10 and -70 fall below and become 64.
  const footprint_case cases[] = {{100, 64},  {130, 128}, {300, 256}, {64, 64},
                                  {256, 256}, {10, 64},   {-70, 64},  {191, 128}};
  for (const footprint_case& c : cases) {
    const std::string v = std::to_string(c.value);
    // The same number goes to a creature's size and an object's width and height, and both size
    // entries must take it.
    ASSERT_TRUE(read_definitions("begindefinecreature 1; cr_size = " + v + ";\nbegindefineobject 2; ob_width = " + v +
                                 "; ob_height = " + v + ";\n"))
        << v;
    EXPECT_EQ(creature_types[1].size[0], c.stored) << v;
    EXPECT_EQ(creature_types[1].size[1], c.stored) << v;
    EXPECT_EQ(object_types[2].width, c.stored) << v;
    EXPECT_EQ(object_types[2].height, c.stored) << v;
  }
}

TEST(DefinitionFiles, SettersWithRules) {
  ASSERT_TRUE(read_definitions(
      "begindefinecreature 2; cr_name = \"A name much longer than twenty-three\"; cr_summonable = 257;\n"
      "cr_abil_step_of_launch 4 = 7; cr_abil_step_of_launch 5 = 6; cr_abil_step_of_launch 6 = -3;\n"
      "begindefinesfx 4; sfx_name = \"Sparkling\";\n"
      "begindefinefloor 8; fl_block_rect1_right = -2; fl_name = \"Mossy Flagstone\";\n"
      "begindefineprojectile 3; proj_graphic_coloradj = 5;\n"
      "begindefineobject 9; ob_part_of_terrain = 258; ob_width = 200;\n"));
  // Names are cut to what their field holds: 23 characters for a creature, 8 for an sfx and 12 for
  // a floor.
  EXPECT_STREQ(creature_types[2].name, "A name much longer than");
  EXPECT_EQ(creature_types[2].summonable, 1);  // stored as a byte
  // Launch steps above 6 are stored as 6 (7 becomes 6), while 6 and the negative -3 are kept as
  // given.
  EXPECT_EQ(creature_types[2].abils[4].step_of_launch, 6);
  EXPECT_EQ(creature_types[2].abils[5].step_of_launch, 6);
  EXPECT_EQ(creature_types[2].abils[6].step_of_launch, -3);
  EXPECT_STREQ(sfx_types[4].name, "Sparklin");
  EXPECT_EQ(floor_types[8].block_rect1.right, -2);  // a 32-bit edge, sign kept
  EXPECT_STREQ(floor_types[8].name, "Mossy Flagst");
  EXPECT_EQ(projectile_types[3].graphic.coloradj, 5);
  EXPECT_EQ(projectile_types[3].graphic.appearadj, 0);
  EXPECT_EQ(object_types[9].part_of_terrain, 2);  // stored as a byte
  // Object width 200 follows the footprint rule and rounds down to 192.
  EXPECT_EQ(object_types[9].width, 192);
}

TEST(DefinitionFiles, EachErrorStopsReadingWithItsLine) {
  struct error_case {
    const char* body;
    const char* line;
  };
  const error_case cases[] = {
      {"begindefinefloor 1;\ntr_light_radius = 3;", "Scenario script error: Assignment error in line 3."},
      {"beginscenscript;", "Scenario script error: Extra beginscenscript in line 2."},
      {"variables;", "Scenario script error: Improper block definer in line 2."},
      {"begindefineitem it_value = 3;", "Scenario script error: Missing number in line 2."},
      {"begindefinefloor 256;", "Scenario script error: Floor type out of range in line 2."},
      {"begindefineterrain 370;", "Scenario script error: Ter type out of range in line 2."},
      {"begindefineability -1;", "Scenario script error: Abil type out of range in line 2."},
      {"begindefineitem 600;", "Scenario script error: Value out of range in line 2."},
      {"it_value = 3;", "Scenario script error: Unexpected variable definer in line 2."},
      {"begindefineitem 1; it_value 3;", "Scenario script error: Missing = in line 2."},
      {"begindefineitem 1; it_value = ;", "Scenario script error: Missing value in line 2."},
      {"begindefinetemplate 1; import = 0;", "Scenario script error: Out of place import command in line 2."},
      {"begindefinescendata; it_value = 1;", "Scenario script error: Out of place variable definer in line 2."},
      {"begindefineitem 1;\nimport = 600;", "Scenario script error: Assignment error in line 3."},
      {"begindefinefloor 1; fl_is_set = 1;", "Scenario script error: Assignment error in line 2."},
      {"it_stats_addition 0 = 2;", "Scenario script error: Unexpected array definer in line 2."},
      {"begindefineitem 1; it_stats_addition = 2;", "Scenario script error: Missing array member in line 2."},
      {"begindefineitem 1; it_stats_addition 0 2;", "Scenario script error: Missing = in line 2."},
      {"begindefineitem 1; it_stats_addition 0 = ;", "Scenario script error: Missing value in line 2."},
      {"begindefinefloor 1; it_stats_addition 0 = 2;", "Scenario script error: Out of place array definer in line 2."},
      {"begindefineitem 1; it_stats_addition 4 = 2;", "Scenario script error: Array assignment error in line 2."},
      {"begindefinecreature 1; cr_abil_start_level 0 = 2;", "Scenario script error: Array assignment error in line 2."},
      // A creature ability naming no ability would make every save of its zone unloadable.
      {"begindefinecreature 1; cr_abil_num 0 = 310;", "Scenario script error: Array assignment error in line 2."},
      {"begindefinecreature 1; cr_abil_num 39 = -2;", "Scenario script error: Array assignment error in line 2."},
      {"it_name = \"x\";", "Scenario script error: Unexpected string definer in line 2."},
      {"begindefineitem 1; it_name 2;", "Scenario script error: Missing = in line 2."},
      {"begindefineitem 1; it_name = 2;", "Scenario script error: Missing string in line 2."},
      {"begindefinescendata; it_name = \"x\";", "Scenario script error: Out of place string in line 2."},
      {"begindefineitem 1; cr_name = \"x\";", "Scenario script error: String assignment error in line 2."},
      {"begindefineitem 1; 5;", "Scenario script error: Improper command in line 2."},
      {"begindefineitem 1; it_value = 3\nit_weight = 2;", "Scenario script error: Missing semicolon in line 3."},
      {"begindefineitem 1", "Scenario script error: Missing semicolon in line 2."},
  };
  // Each case must fail and log its exact message as the newest line, with the normal kind;
  // read_definitions rebuilds the tables, so no case sees another's blocks.
  for (const error_case& c : cases) {
    EXPECT_FALSE(read_definitions(c.body)) << c.body;
    EXPECT_EQ(newest_log_line(), c.line) << c.body;
    EXPECT_EQ(test_support::newest_log_kind(), log_kind_normal) << c.body;
  }
}

TEST(DefinitionFiles, CreatureAbilityNumbersAtTheEndsOfTheirRangeAreKept) {
  // 309 and -1 are the accepted ends of the ability-number range; one past either end, 310 or -2,
  // is an array assignment error in the cases above.
  ASSERT_TRUE(read_definitions("begindefinecreature 4; cr_abil_num 0 = 309; cr_abil_num 39 = -1;"));
  EXPECT_EQ(creature_types[4].abils[0].abil_num, 309);
  EXPECT_EQ(creature_types[4].abils[39].abil_num, -1);
}

TEST(DefinitionFiles, BadHeadersAndRecords) {
  construct_global_tables();
  script_record record;
  // An empty record fails as an invalid file, a data record without the header fails as a bad
  // header, and a header in a zone-kind record fails as invalid, so both the kind and the header
  // are checked.
  EXPECT_FALSE(parse_scen_data(record));
  EXPECT_EQ(newest_log_line(), "Error: Tried to parse invalid scenario data file.");
  ASSERT_TRUE(tokenize_script_text(record, script_kind_data, "dv2test.txt", "begindefineitem 1;"));
  EXPECT_FALSE(parse_scen_data(record));
  EXPECT_EQ(newest_log_line(), "Error: Scenario data file bad header.");
  ASSERT_TRUE(tokenize_script_text(record, script_kind_zone, "dv2test.txt", "beginscenscript;"));
  EXPECT_FALSE(parse_scen_data(record));
  EXPECT_EQ(newest_log_line(), "Error: Tried to parse invalid scenario data file.");
}

TEST(DefinitionFiles, AnErrorStopsOneFileWhileTheNextStillLoads) {
  test_support::scratch_data_folder folder;
  folder.write_script("dv2floorster.txt",
                      "beginscenscript;\n"
                      "begindefinefloor 1; fl_name = \"Grass\";\n"
                      "begindefinefloor 2; fl_name = \"Sand\"; tr_light_radius = 3;\n"
                      "begindefinefloor 3; fl_name = \"Never Read\";\n");
  // The second file is missing: reported, and the third still loads.
  folder.write_script("dv2objsmisc.txt", "beginscenscript;\nbegindefinesfx 1; sfx_name = \"Smoke\";\n");
  construct_global_tables();
  clear_message_log();
  // Loading goes on through the files after a failure: the sfx file still sets Smoke, the newest
  // log line is the missing file's report, and one back is the floor file's error.
  load_scen_data();
  EXPECT_STREQ(floor_types[1].name, "Grass");
  EXPECT_STREQ(floor_types[2].name, "Sand");  // stored before the error
  EXPECT_STREQ(floor_types[3].name, "Unused");
  EXPECT_STREQ(sfx_types[1].name, "Smoke");
  EXPECT_EQ(newest_log_line(0), "Failed to load script text.");
  EXPECT_EQ(newest_log_line(1), "Scenario script error: Assignment error in line 3.");

  // Once read, the files are not read again during the run.
  folder.write_script("dv2objsmisc.txt", "beginscenscript;\nbegindefinesfx 1; sfx_name = \"Steam\";\n");
  load_scen_data();
  EXPECT_STREQ(sfx_types[1].name, "Smoke");
}

TEST(DefinitionFiles, EveryFieldKeywordStoresInABlockOfItsKind) {
  // Each keyword must store somewhere, or a definition file could name a field that the reader
  // cannot fill: assign every keyword in a block of the kind its prefix names.
  const char* const prefixes[] = {"", "cr_", "fl_", "tr_", "it_", "ob_", "ab_", "sfx_", "tmp_", "", "proj_"};
  const char* const definers[] = {"",        "creature", "floor",    "terrain", "item",      "object",
                                  "ability", "sfx",      "template", "",        "projectile"};
  // Returns the first block kind whose prefix starts the word, or 0 if none; rfind at position 0
  // is a prefix test. Kinds 0 and 9 have empty prefixes and are skipped, so they are never chosen.
  auto kind_of = [&](const std::string& word) {
    for (int k = 1; k < definition_block_kinds; ++k)
      if (prefixes[k][0] != 0 && word.rfind(prefixes[k], 0) == 0) return k;
    return 0;
  };
  struct table {
    int slots;
    const char* (*name)(int);
    const char* value;
  };
  // Pairs each field table's slot count and name lookup with the assignment text its syntax needs:
  // a plain value, array member 0 or a quoted string.
  const table tables[] = {{numeric_definition_field_slots, numeric_definition_field_name, " = 2;"},
                          {array_definition_field_slots, array_definition_field_name, " 0 = 2;"},
                          {string_definition_field_slots, string_definition_field_name, " = \"x\";"}};
  for (const table& t : tables) {
    for (int i = 0; i < t.slots; ++i) {
      const std::string word = t.name(i);
      // Skips empty slots, import, which copies a record rather than storing a field, and
      // fl_is_set and cr_abil_start_level, which the error cases show are rejected on assignment.
      if (word.empty() || word == "import" || word == "fl_is_set" || word == "cr_abil_start_level") continue;
      const int kind = kind_of(word);
      // Every other keyword must carry a known prefix; it is then assigned in block 1 of that kind
      // and the read must succeed, with the newest log line shown on failure.
      ASSERT_GT(kind, 0) << word;
      EXPECT_TRUE(read_definitions(std::string("begindefine") + definers[kind] + " 1; " + word + t.value))
          << word << ": " << newest_log_line();
    }
  }
}

}  // namespace
