/*
 * Checks the nine definition tables (creatures, floors, terrain, items, objects, abilities, sfx,
 * graphic templates, projectiles): their defaults after construction, the text and number setters
 * used while reading definition files, and the query helpers over abilities and terrain. SetUp
 * runs construct_global_tables before every test. The keyword tests walk every slot of the
 * numeric, array and string keyword tables. For each keyword they rebuild the tables, write
 * through the generic setters into record 1, and compare it byte by byte with record 0. This
 * proves each keyword reaches only its own field of its own kind. kind_of_key, record_of,
 * record_size and changed_bytes exist only to support that comparison.
 */
#include "world/definitions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "script/global_tables.h"

namespace {

class DefinitionsTest : public ::testing::Test {
 protected:
  void SetUp() override { construct_global_tables(); }
};

// ---------------------------------------------------------------------------------------------
// Defaults

TEST_F(DefinitionsTest, ACreatureTypeNoFileMentionsKeepsItsDefaults) {
  // Slot 255 is the last creature record, since a record number of 256 is refused further down. No
  // test writes to it, so it still holds the constructed defaults.
  const creature_type_record& c = creature_types[255];
  EXPECT_STREQ(c.name, "Unused");
  EXPECT_STREQ(c.default_script, "mobbasic");
  EXPECT_EQ(c.base_health, 1);
  EXPECT_EQ(c.base_vitality, 1);
  // The first four statistics default to 1 and every later one to 0. ASSERT ends the test at the
  // first zero-range mismatch instead of reporting each remaining slot.
  for (int s = 0; s < 4; ++s) EXPECT_EQ(c.statistics[s], 1) << s;
  for (int s = 4; s < num_creature_statistics; ++s) ASSERT_EQ(c.statistics[s], 0) << s;
  EXPECT_EQ(c.alt_missile_template, -1);
  EXPECT_EQ(c.default_attitude, 2);
  EXPECT_EQ(c.default_courage, 100);
  EXPECT_EQ(c.default_aggression, 12);
  EXPECT_EQ(c.walk_speed, 26);
  EXPECT_EQ(c.size[0], 128);
  EXPECT_EQ(c.size[1], 128);
  EXPECT_EQ(c.sound_when_slain, 42);
  EXPECT_EQ(c.scaling, 100);
  for (int i = 0; i < num_creature_start_items; ++i) {
    EXPECT_EQ(c.start_items[i], -1);
    EXPECT_EQ(c.start_item_chances[i], 100);
  }
  // Every one of the creature's ability entries must carry the same defaults that
  // init_creature_abil_entry sets.
  for (const creature_abil_entry& e : c.abils) {
    EXPECT_EQ(e.abil_num, -1);
    EXPECT_EQ(e.level, 0);
    EXPECT_EQ(e.casting_sound, -1);
    EXPECT_EQ(e.pose_for_casting, 2);
    EXPECT_EQ(e.time_per_step, 1);
    EXPECT_EQ(e.step_of_launch, 8);
    EXPECT_EQ(e.anim_in_reverse, 1);
  }
}

// The slots checked lie at the top of each table; terrain 369 and ability 309 are the last slots,
// as the range tests below confirm.
TEST_F(DefinitionsTest, EveryTableStartsWithUnusedNames) {
  EXPECT_STREQ(graphic_templates[399].name, "Unused");
  EXPECT_STREQ(floor_types[255].name, "Unused");
  EXPECT_STREQ(terrain_types[369].name, "Unused");
  EXPECT_STREQ(item_types[599].name, "Unused");
  EXPECT_STREQ(object_types[369].name, "Unused");
  EXPECT_STREQ(abilities[309].name, "Unused");
  EXPECT_STREQ(sfx_types[255].name, "Unused");
  EXPECT_STREQ(projectile_types[255].name, "Unused");
  // Object scripts default to an empty string, while creature records default to "mobbasic".
  EXPECT_STREQ(object_types[0].default_script, "");
}

// These defaults are all nonzero, so a reset that only zero-filled the records would fail here.
TEST_F(DefinitionsTest, OtherDefaultsThatDifferFromZero) {
  EXPECT_EQ(floor_types[0].blockage_type1, 1);
  EXPECT_EQ(terrain_types[0].first_icon, -1);
  EXPECT_EQ(terrain_types[0].blockage_type2, 1);
  EXPECT_EQ(item_types[0].which_icon_inven, 1);
  EXPECT_EQ(item_types[0].ability, -1);
  EXPECT_EQ(item_types[0].stats_to_affect[3], -1);
  EXPECT_EQ(item_types[0].stats_addition[3], 1);
  EXPECT_EQ(item_types[0].extra_description, -1);
  EXPECT_EQ(object_types[0].width, 64);
  EXPECT_EQ(object_types[0].start_health, 10000);
  EXPECT_EQ(object_types[0].glow_type, -1);
  EXPECT_EQ(object_types[0].glow_trans, 50);
  EXPECT_EQ(abilities[0].abil_type, -1);
  EXPECT_EQ(abilities[0].range, 5);
  EXPECT_EQ(sfx_types[0].ms_per_step, 100);
  EXPECT_EQ(sfx_types[0].amount_of_effect, 1);
  EXPECT_EQ(projectile_types[0].speed, 100);
  EXPECT_EQ(projectile_types[0].missile_nimbus_num, 8);
  EXPECT_EQ(projectile_types[0].translucence, 100);
  // Every node of an ability gets the values that reset_ability_node gives a single node.
  for (const ability_node& n : abilities[0].nodes) {
    EXPECT_EQ(n.type, -1);
    EXPECT_EQ(n.min_training, -1);
    EXPECT_EQ(n.max_training, -1);
    EXPECT_EQ(n.effect_range, -1);
    EXPECT_EQ(n.probability, 100);
    EXPECT_EQ(n.sound, -1);
  }
}

// A string, a nested creature ability entry, an ability node and a plain scalar are changed, so
// the rebuild is shown to reach each shape of field.
TEST_F(DefinitionsTest, ConstructionPutsBackTheDefaults) {
  set_definition_text(creature_types[3].name, "Goblin");
  creature_types[3].abils[7].abil_num = 12;
  abilities[9].nodes[11].type = 60;
  projectile_types[2].speed = 7;
  construct_definition_tables();
  EXPECT_STREQ(creature_types[3].name, "Unused");
  EXPECT_EQ(creature_types[3].abils[7].abil_num, -1);
  EXPECT_EQ(abilities[9].nodes[11].type, -1);
  EXPECT_EQ(projectile_types[2].speed, 100);
}

// The single-element resets give the same values that table construction does, so a caller can
// clear one node or entry without rebuilding a table.
TEST_F(DefinitionsTest, NodeAndEntryResets) {
  ability_node n;
  n.type = 5;
  n.probability = 3;
  reset_ability_node(n);
  EXPECT_EQ(n.type, -1);
  EXPECT_EQ(n.probability, 100);

  creature_abil_entry e;
  e.abil_num = 4;
  e.pose_for_casting = 0;
  init_creature_abil_entry(e);
  EXPECT_EQ(e.abil_num, -1);
  EXPECT_EQ(e.pose_for_casting, 2);
}

// ---------------------------------------------------------------------------------------------
// Setting fields

TEST_F(DefinitionsTest, LongNamesAreCutToTheirBuffer) {
  // Creature names hold 23 characters plus the terminator, so the 46-character input keeps "A name
  // far longer than ", whose last kept character is a space.
  set_definition_text(creature_types[1].name, "A name far longer than twenty-three characters");
  EXPECT_EQ(std::string(creature_types[1].name), "A name far longer than ");
  // Sfx names hold only 8 characters, so "Explosion" loses its final n.
  set_definition_text(sfx_types[1].name, "Explosion");
  EXPECT_EQ(std::string(sfx_types[1].name), "Explosio");
  set_definition_text(sfx_types[1].name, "Ok");
  EXPECT_EQ(std::string(sfx_types[1].name), "Ok");
  // A shorter write still leaves the terminator slot at index 8 as '\0'.
  EXPECT_EQ(sfx_types[1].name[8], '\0');
}

TEST_F(DefinitionsTest, CreatureSizeIsAMultipleOf64From64To256) {
  // The value is rounded down to a multiple of 64 and then clamped to 64..256: 200 becomes 192,
  // 100 becomes 64, and 300 becomes 256. Both 0 and -5 are raised to 64.
  const std::pair<int16_t, int16_t> cases[] = {{100, 64}, {300, 256}, {128, 128}, {200, 192},
                                               {0, 64},   {-5, 64},   {256, 256}};
  for (auto [value, stored] : cases) {
    set_creature_type_size(creature_types[0], value);
    EXPECT_EQ(creature_types[0].size[0], stored) << value;
    EXPECT_EQ(creature_types[0].size[1], stored) << value;
  }
}

TEST_F(DefinitionsTest, AnOddLaunchStepIsStoredOneLower) {
  // Positive odd values drop by one (9 to 8, 1 to 0), even values are kept, and the negative odd
  // -3 is also stored unchanged.
  const std::pair<int16_t, int16_t> cases[] = {{9, 8}, {8, 8}, {1, 0}, {0, 0}, {-3, -3}};
  for (auto [value, stored] : cases) {
    creature_abil_entry e;
    set_creature_abil_step_of_launch(e, value);
    EXPECT_EQ(e.step_of_launch, stored) << value;
  }
}

// ---------------------------------------------------------------------------------------------
// Queries

TEST_F(DefinitionsTest, GraphicSpecs) {
  // The first brace value is the sheet; a sheet of -1 alone makes the spec count as unset,
  // whatever the other three hold.
  graphic_spec g{3, 4, 5, 6};
  EXPECT_FALSE(graphic_spec_unset(g));
  g.sheet = -1;
  EXPECT_TRUE(graphic_spec_unset(g));
  g = {-1, 0, 0, 0};
  EXPECT_TRUE(graphic_spec_unset(g));
  g = {3, 4, 5, 6};
  // Clearing zeroes template_num and appearadj but leaves a spec that still counts as set, so
  // clearing is not the same as unsetting.
  clear_graphic_spec(g);
  EXPECT_EQ(g.template_num, 0);
  EXPECT_EQ(g.appearadj, 0);
  EXPECT_FALSE(graphic_spec_unset(g));

  // Only these three points are fixed: templates 47 and 59 report a frame grid and 48 does not.
  EXPECT_TRUE(template_has_frame_grid(47));
  EXPECT_TRUE(template_has_frame_grid(59));
  EXPECT_FALSE(template_has_frame_grid(48));
}

TEST_F(DefinitionsTest, AbilityReachByType) {
  // Reach by abil_type: negative gives -1, 0..1 gives 0, 2..9 gives 1, 10..21 gives 2, 22..24
  // gives 1 again, and 25 or more gives 2.
  const std::pair<int16_t, int16_t> cases[] = {{-1, -1}, {-7, -1}, {0, 0},  {1, 0},  {2, 1},  {9, 1},
                                               {10, 2},  {21, 2},  {22, 1}, {24, 1}, {25, 2}, {200, 2}};
  for (auto [type, reach] : cases) {
    abilities[4].abil_type = type;
    EXPECT_EQ(get_abil_reach(4), reach) << type;
  }
  // Ability numbers outside 0..309 give -1 instead of reading past the table.
  EXPECT_EQ(get_abil_reach(310), -1);
  EXPECT_EQ(get_abil_reach(-1), -1);
}

TEST_F(DefinitionsTest, AbilityAttackType) {
  struct row {
    int16_t attack_type;
    int16_t node_type, effect_type;
    int16_t expected;
  };
  // A node type of 0, 2, 60, 80 or 100 returns its effect type. Types 1, 3, 61, 81 and 101 map the
  // status effect to a damage kind, for example 11 to 7 and 0 to 4. Only the sampled pairs are
  // pinned.
  const row rows[] = {
      {3, 0, 6, 3},   // the record's own attack type wins
      {0, 0, 6, 0},   //   even when it is 0
      {-1, 0, 6, 6},  // damage nodes give their effect type
      {-1, 2, 1, 1},
      {-1, 60, 8, 8},
      {-1, 80, 2, 2},
      {-1, 100, 9, 9},
      {-1, 1, 11, 7},  // status nodes map the status
                       // to a damage kind
      {-1, 3, 15, 7},
      {-1, 61, 0, 4},
      {-1, 81, 1, 5},
      {-1, 101, 2, 5},
      {-1, 1, 3, 3},
      {-1, 1, 16, 3},
      {-1, 1, 10, 3},
      {-1, 4, 6, -1},  // neither damage nor status
      {-1, -1, 6, -1},
  };
  for (const row& r : rows) {
    ability_record a;
    a.attack_type = r.attack_type;
    a.nodes[2].type = r.node_type;
    a.nodes[2].effect_type = r.effect_type;
    EXPECT_EQ(get_abil_attack_type(a), r.expected) << r.attack_type << " " << r.node_type << " " << r.effect_type;
  }

  // The first qualifying node in node order decides; others before it are skipped.
  ability_record a;
  // Node 0 is type 50, which qualifies as neither kind and is skipped. Node 1, a status node with
  // effect 12, decides the result of 7 before node 2 could return 1.
  a.nodes[0] = {.type = 50, .effect_type = 2};
  a.nodes[1] = {.type = 61, .effect_type = 12};
  a.nodes[2] = {.type = 0, .effect_type = 1};
  EXPECT_EQ(get_abil_attack_type(a), 7);
  // The index overload reads the same record from the table, and index 310, one past the end,
  // gives -1.
  abilities[5] = a;
  EXPECT_EQ(get_abil_attack_type(5), 7);
  EXPECT_EQ(get_abil_attack_type(310), -1);
}

TEST_F(DefinitionsTest, TeleportingAbilities) {
  // Node type 174 marks a teleport; it is found at node 11, the last node index, since index 12 is
  // refused further down.
  abilities[6].nodes[11].type = 174;
  EXPECT_TRUE(abil_has_teleport(6));
  EXPECT_FALSE(abil_has_teleport(7));
  EXPECT_FALSE(abil_has_teleport(310));
}

TEST_F(DefinitionsTest, AbilityRangeTakesTheWidestAreaNodeInItsTrainingBand) {
  ability_record a;
  // With no qualifying node, the record's own range is the answer.
  a.range = 5;
  EXPECT_EQ(get_abil_range(a, 3), 5);

  a.nodes[0] = {.type = 60, .effect_range = 0};  // a range of 0 is ignored
  EXPECT_EQ(get_abil_range(a, 3), 5);

  a.nodes[1] = {.type = 61, .max_training = 3, .effect_range = 2};
  // An in-band area node replaces the record's range even when it is narrower: training 2 yields
  // 2, not 5.
  EXPECT_EQ(get_abil_range(a, 2), 2);
  EXPECT_EQ(get_abil_range(a, 3), 5);  // the maximum itself is outside the band

  // Node 2 leaves max_training at its default of -1 and still counts at training 9, so -1 sets no
  // upper bound.
  a.nodes[2] = {.type = 119, .min_training = 4, .effect_range = 7};
  EXPECT_EQ(get_abil_range(a, 3), 5);
  EXPECT_EQ(get_abil_range(a, 4), 7);  // the minimum itself is inside

  a.nodes[3] = {.type = 70, .effect_range = 3};
  // Trace for training 2: node 1 (range 2) and node 3 (range 3) are in band, and node 2 needs at
  // least 4, so the widest is 3. At training 9, node 1 drops out and node 2's 7 wins.
  EXPECT_EQ(get_abil_range(a, 2), 3);  // the widest of those in band
  EXPECT_EQ(get_abil_range(a, 9), 7);

  // Only area nodes (types 60-119) count.
  ability_record b;
  // Types 59 and 120 sit just outside 60..119. b.range is never set, so its constructed default of
  // 5 comes back.
  b.nodes[0] = {.type = 59, .effect_range = 9};
  b.nodes[1] = {.type = 120, .effect_range = 9};
  EXPECT_EQ(get_abil_range(b, 0), 5);

  abilities[8] = a;
  EXPECT_EQ(get_abil_range(8, 4), 7);
}

TEST_F(DefinitionsTest, TerrainBlockRectangles) {
  struct row {
    int_rect r1, r2, expected;
  };
  const int_rect none{0, 0, 0, 0};
  const int_rect whole{0, 0, 256, 256};
  // int_rect braces are top, left, bottom, right. Two set rectangles merge into their bounding
  // box, the smallest top and left with the largest bottom and right. {10,20,30,40} with
  // {0,100,200,120} gives {0,20,200,120}. A right edge of 0 marks a rectangle as empty.
  const row rows[] = {
      {none, none, whole},
      {{10, 20, 30, 40}, none, {10, 20, 30, 40}},
      {{10, 20, 30, 40}, {0, 100, 200, 120}, {0, 20, 200, 120}},
      // Rectangle 1 with a right edge of 0 means the whole tile, whatever rectangle 2 holds.
      {{10, 20, 30, 0}, {50, 60, 70, 80}, whole},
      {{10, 20, 30, 40}, {50, 60, 70, 0}, {10, 20, 30, 40}},
  };
  for (const row& r : rows) {
    terrain_types[9].block_rect1 = r.r1;
    terrain_types[9].block_rect2 = r.r2;
    const int_rect got = get_terrain_block_rect(9);
    EXPECT_EQ(got.top, r.expected.top);
    EXPECT_EQ(got.left, r.expected.left);
    EXPECT_EQ(got.bottom, r.expected.bottom);
    EXPECT_EQ(got.right, r.expected.right);
  }
  // Terrain 370 is past the table and gets a whole-tile answer; only its bottom and right edges
  // are checked.
  const int_rect off_table = get_terrain_block_rect(370);
  EXPECT_EQ(off_table.bottom, 256);
  EXPECT_EQ(off_table.right, 256);
}

// ---------------------------------------------------------------------------------------------
// Definition-file keywords and setters

// The kind a keyword's prefix names; 0 for `import`, `fl_is_set` and `cr_abil_start_level`,
// which no setter takes.
int kind_of_key(const std::string& key) {
  // These three keywords are tested before the prefixes, so they report 0 even though "fl_" and
  // "cr_" would otherwise match.
  if (key == "import" || key == "fl_is_set" || key == "cr_abil_start_level") return 0;
  const std::pair<const char*, int> prefixes[] = {
      {"tmp_", def_kind_template}, {"cr_", def_kind_creature}, {"fl_", def_kind_floor},
      {"tr_", def_kind_terrain},   {"it_", def_kind_item},     {"ob_", def_kind_object},
      {"ab_", def_kind_ability},   {"sfx_", def_kind_sfx},     {"proj_", def_kind_projectile}};
  // rfind from position 0 is a starts-with test. None of the prefixes is a prefix of another, so
  // the order of the list does not change the answer.
  for (auto [prefix, kind] : prefixes)
    if (key.rfind(prefix, 0) == 0) return kind;
  return -1;
}

// These are the nine kinds that own a table; the tests use 9 as a kind with none.
const int all_kinds[] = {def_kind_creature, def_kind_floor, def_kind_terrain,  def_kind_item,      def_kind_object,
                         def_kind_ability,  def_kind_sfx,   def_kind_template, def_kind_projectile};

// Returns record n of a kind as raw bytes for comparison. Anything not listed falls to the
// projectile table, so callers pass only values from all_kinds.
const unsigned char* record_of(int kind, int n) {
  switch (kind) {
    case def_kind_creature: return reinterpret_cast<const unsigned char*>(&creature_types[n]);
    case def_kind_floor: return reinterpret_cast<const unsigned char*>(&floor_types[n]);
    case def_kind_terrain: return reinterpret_cast<const unsigned char*>(&terrain_types[n]);
    case def_kind_item: return reinterpret_cast<const unsigned char*>(&item_types[n]);
    case def_kind_object: return reinterpret_cast<const unsigned char*>(&object_types[n]);
    case def_kind_ability: return reinterpret_cast<const unsigned char*>(&abilities[n]);
    case def_kind_sfx: return reinterpret_cast<const unsigned char*>(&sfx_types[n]);
    case def_kind_template: return reinterpret_cast<const unsigned char*>(&graphic_templates[n]);
    default: return reinterpret_cast<const unsigned char*>(&projectile_types[n]);
  }
}

// Pairs case for case with record_of, so a byte walk over a record stays inside it.
size_t record_size(int kind) {
  switch (kind) {
    case def_kind_creature: return sizeof(creature_type_record);
    case def_kind_floor: return sizeof(floor_type_record);
    case def_kind_terrain: return sizeof(terrain_type_record);
    case def_kind_item: return sizeof(item_type_record);
    case def_kind_object: return sizeof(object_type_record);
    case def_kind_ability: return sizeof(ability_record);
    case def_kind_sfx: return sizeof(sfx_type_record);
    case def_kind_template: return sizeof(graphic_template_record);
    default: return sizeof(projectile_type_record);
  }
}

// The bytes in which record 1 of a kind differs from record 0.
std::vector<size_t> changed_bytes(int kind) {
  // After construct_definition_tables, records 0 and 1 start with the same defaults, so any byte
  // that differs was written by the setter under test into record 1.
  std::vector<size_t> out;
  for (size_t i = 0; i < record_size(kind); ++i)
    if (record_of(kind, 0)[i] != record_of(kind, 1)[i]) out.push_back(i);
  return out;
}

TEST_F(DefinitionsTest, KeywordTablesHoldDistinctWellFormedWords) {
  std::set<std::string> seen;
  // For one keyword table, counts the named slots and checks each name. A name must be at most 29
  // characters of lowercase letters, digits and underscores, unused in any table seen so far (seen
  // is shared across all three calls), found again at its own slot, and carry a known prefix.
  auto check_table = [&](const char* (*name)(int), int (*find)(std::string_view), int slots) {
    int used = 0;
    for (int i = 0; i < slots; ++i) {
      const std::string key = name(i);
      if (key.empty()) continue;
      ++used;
      EXPECT_LE(key.size(), 29u) << key;
      for (char ch : key)
        EXPECT_TRUE(std::islower(static_cast<unsigned char>(ch)) || ch == '_' ||
                    std::isdigit(static_cast<unsigned char>(ch)))
            << key;
      EXPECT_TRUE(seen.insert(key).second) << "twice: " << key;
      EXPECT_EQ(find(key), i) << key;
      EXPECT_GE(kind_of_key(key), 0) << key;
    }
    // Both one past the last slot and -1 must give an empty name instead of reading outside the
    // table.
    EXPECT_STREQ(name(slots), "");
    EXPECT_STREQ(name(-1), "");
    return used;
  };
  // Slot capacities are 250, 40 and 20. Only 172, 29 and 11 of them are named; the rest are empty
  // and skipped.
  EXPECT_EQ(check_table(numeric_definition_field_name, find_numeric_definition_field, 250), 172);
  EXPECT_EQ(check_table(array_definition_field_name, find_array_definition_field, 40), 29);
  EXPECT_EQ(check_table(string_definition_field_name, find_string_definition_field, 20), 11);
  EXPECT_EQ(find_numeric_definition_field("import"), definition_field_import);
  // Lookup matches whole names only: a missing last letter or an extra underscore finds nothing.
  EXPECT_EQ(find_numeric_definition_field("cr_base_healt"), -1);
  EXPECT_EQ(find_numeric_definition_field("cr_base_health_"), -1);
}

// Within one kind, the set taken collects every byte any keyword has written, so two keywords that
// wrote the same byte, for example overlapping fields, fail the insert.
TEST_F(DefinitionsTest, EveryNumericKeywordSetsItsOwnBytesOfItsOwnKindOnly) {
  for (int kind : all_kinds) {
    std::set<size_t> taken;
    for (int f = 0; f < numeric_definition_field_slots; ++f) {
      const std::string key = numeric_definition_field_name(f);
      if (key.empty()) continue;
      SCOPED_TRACE(key);
      const bool own = kind_of_key(key) == kind;
      construct_definition_tables();
      // The setter returns true exactly for keywords of the record's own kind. A foreign keyword
      // must be refused and leave record 1 equal to record 0.
      ASSERT_EQ(set_definition_number(kind, 1, f, 12345), own);
      const std::vector<size_t> changed = changed_bytes(kind);
      if (!own) {
        EXPECT_TRUE(changed.empty());
        continue;
      }
      EXPECT_FALSE(changed.empty());
      for (size_t b : changed) EXPECT_TRUE(taken.insert(b).second) << "byte " << b << " shared";
    }
  }
}

// Each array keyword is written at elements 0 and 3. Exactly two changed bytes each time shows
// 16-bit elements, and sharing taken across both indices shows they land in distinct elements.
TEST_F(DefinitionsTest, EveryArrayKeywordSetsItsOwnElementsOfItsOwnKindOnly) {
  for (int kind : all_kinds) {
    std::set<size_t> taken;
    for (int f = 0; f < array_definition_field_slots; ++f) {
      const std::string key = array_definition_field_name(f);
      if (key.empty()) continue;
      SCOPED_TRACE(key);
      const bool own = kind_of_key(key) == kind;
      for (int index : {0, 3}) {
        construct_definition_tables();
        // 300: both bytes set, and a number every array field takes (ability numbers end at 309).
        ASSERT_EQ(set_definition_array(kind, 1, f, index, 300), own);
        const std::vector<size_t> changed = changed_bytes(kind);
        EXPECT_EQ(changed.size(), own ? 2u : 0u);
        for (size_t b : changed) EXPECT_TRUE(taken.insert(b).second) << "byte " << b << " shared";
      }
    }
  }
}

TEST_F(DefinitionsTest, NamedKeywordsReachTheirFields) {
  // Everything below writes record 2 through a keyword looked up by name, then checks the named
  // struct member, which ties each keyword to the field it is meant to reach.
  auto number = [](int kind, const char* key, int16_t value) {
    const int f = find_numeric_definition_field(key);
    EXPECT_GE(f, 0) << key;
    EXPECT_TRUE(set_definition_number(kind, 2, f, value)) << key;
  };
  auto array = [](int kind, const char* key, int index, int16_t value) {
    const int f = find_array_definition_field(key);
    EXPECT_GE(f, 0) << key;
    EXPECT_TRUE(set_definition_array(kind, 2, f, index, value)) << key;
  };
  number(def_kind_creature, "cr_base_health", 40);
  number(def_kind_creature, "cr_base_vitality", 41);
  number(def_kind_creature, "cr_graphic_sheet", 3);
  number(def_kind_creature, "cr_summonable", 300);  // a byte field keeps the low byte
  // Index 99 is the last statistic and 39 the last ability entry, since 100 and 40 are refused
  // further down.
  array(def_kind_creature, "cr_statistic", 99, 17);
  array(def_kind_creature, "cr_abil_level", 39, 6);
  // Goes through the launch-step rule, so the stored value is 8.
  array(def_kind_creature, "cr_abil_step_of_launch", 5, 9);
  array(def_kind_creature, "cr_start_item_chance", 9, 25);
  number(def_kind_floor, "fl_block_rect2_bottom", -200);
  number(def_kind_floor, "fl_graphic_ed_sheet", 7);
  number(def_kind_terrain, "tr_second_icon_offset_y", -3);
  number(def_kind_terrain, "tr_light_radius", 3);
  array(def_kind_item, "it_stats_addition", 3, -2);
  number(def_kind_item, "it_min_int", 11);
  number(def_kind_object, "ob_in_space_offset_y", -5);
  number(def_kind_object, "ob_part_of_terrain", 1);
  number(def_kind_object, "ob_glow_offset", 8);
  number(def_kind_ability, "ab_when_use", 4);
  array(def_kind_ability, "ab_node_prob_per_train_level", 11, 2);
  array(def_kind_ability, "ab_node_type", 0, 60);
  number(def_kind_sfx, "sfx_step_special_thing_on", 5);
  array(def_kind_template, "tmp_num_icons", 9, 12);
  number(def_kind_template, "tmp_all_in_one_sheet", 1);
  number(def_kind_projectile, "proj_graphic_coloradj", 6);
  number(def_kind_projectile, "proj_impact_sound", 30);

  EXPECT_EQ(creature_types[2].base_health, 40);
  EXPECT_EQ(creature_types[2].base_vitality, 41);
  EXPECT_EQ(creature_types[2].graphic.sheet, 3);
  // 300 is 256 + 44, so the byte field keeps 44.
  EXPECT_EQ(creature_types[2].summonable, 44);
  EXPECT_EQ(creature_types[2].statistics[99], 17);
  EXPECT_EQ(creature_types[2].abils[39].level, 6);
  EXPECT_EQ(creature_types[2].abils[5].step_of_launch, 8);
  EXPECT_EQ(creature_types[2].start_item_chances[9], 25);
  EXPECT_EQ(floor_types[2].block_rect2.bottom, -200);
  EXPECT_EQ(floor_types[2].ed_graphic.sheet, 7);
  EXPECT_EQ(terrain_types[2].second_icon_offset_y, -3);
  EXPECT_EQ(terrain_types[2].light_radius, 3);
  EXPECT_EQ(item_types[2].stats_addition[3], -2);
  EXPECT_EQ(item_types[2].min_int, 11);
  EXPECT_EQ(object_types[2].in_space_offset_y, -5);
  EXPECT_EQ(object_types[2].part_of_terrain, 1);
  EXPECT_EQ(object_types[2].glow_offset, 8);
  EXPECT_EQ(abilities[2].when_use, 4);
  EXPECT_EQ(abilities[2].nodes[11].prob_per_train_level, 2);
  EXPECT_EQ(abilities[2].nodes[0].type, 60);
  EXPECT_EQ(sfx_types[2].step_special_thing_on, 5);
  EXPECT_EQ(graphic_templates[2].num_icons[9], 12);
  EXPECT_EQ(graphic_templates[2].all_in_one_sheet, 1);
  EXPECT_EQ(projectile_types[2].graphic.coloradj, 6);
  EXPECT_EQ(projectile_types[2].impact_sound, 30);
}

TEST_F(DefinitionsTest, SettersRefuseWhatTheirKindDoesNotHold) {
  // A terrain keyword inside a floor block.
  EXPECT_FALSE(set_definition_number(def_kind_floor, 0, find_numeric_definition_field("tr_light_radius"), 3));
  // Keywords no setter takes.
  const int start_level = find_array_definition_field("cr_abil_start_level");
  ASSERT_GE(start_level, 0);  // a keyword of the files, so the tokenizer knows it
  for (int kind : all_kinds) {
    EXPECT_FALSE(set_definition_number(kind, 0, find_numeric_definition_field("fl_is_set"), 1));
    EXPECT_FALSE(set_definition_number(kind, 0, definition_field_import, 1));
    EXPECT_FALSE(set_definition_array(kind, 0, start_level, 0, 1));
  }
  // Record numbers outside their table, and tables that do not exist.
  const int health = find_numeric_definition_field("cr_base_health");
  EXPECT_FALSE(set_definition_number(def_kind_creature, 256, health, 1));
  EXPECT_FALSE(set_definition_number(def_kind_creature, -1, health, 1));
  // Terrain 369 is accepted and 370 refused: the terrain table holds 370 records.
  EXPECT_TRUE(set_definition_number(def_kind_terrain, 369, find_numeric_definition_field("tr_editor_icon"), 1));
  EXPECT_FALSE(set_definition_number(def_kind_terrain, 370, find_numeric_definition_field("tr_editor_icon"), 1));
  // Kind 9 has no table; field -1 and field 250, one past the numeric slots, name no keyword.
  EXPECT_FALSE(set_definition_number(9, 0, health, 1));
  EXPECT_FALSE(set_definition_number(def_kind_creature, 0, -1, 1));
  EXPECT_FALSE(set_definition_number(def_kind_creature, 0, 250, 1));
  // Array indices outside their arrays.
  const std::pair<const char*, int> arrays[] = {{"cr_statistic", 100},     {"cr_abil_num", 40},  {"cr_resistances", 10},
                                                {"it_stats_to_affect", 4}, {"ab_node_type", 12}, {"tmp_num_icons", 10}};
  // Each array accepts its last index (size - 1) and refuses its size and -1. The sizes are 100,
  // 40, 10, 4, 12 and 10.
  for (auto [key, index] : arrays) {
    const int f = find_array_definition_field(key);
    const int kind = kind_of_key(key);
    EXPECT_TRUE(set_definition_array(kind, 0, f, index - 1, 1)) << key;
    EXPECT_FALSE(set_definition_array(kind, 0, f, index, 1)) << key;
    EXPECT_FALSE(set_definition_array(kind, 0, f, -1, 1)) << key;
  }
  // A creature string keyword is refused on an item, and the item's name keeps its default.
  EXPECT_FALSE(set_definition_string(def_kind_item, 0, find_string_definition_field("cr_name"), "x"));
  EXPECT_STREQ(item_types[0].name, "Unused");
}

TEST_F(DefinitionsTest, StringKeywordsCutTheirTexts) {
  const int cr_name = find_string_definition_field("cr_name");
  // The 24-character text keeps its first 23, the same limit that set_definition_text applies.
  ASSERT_TRUE(set_definition_string(def_kind_creature, 4, cr_name, "Twenty-four characters!!"));
  EXPECT_STREQ(creature_types[4].name, "Twenty-four characters!");
  ASSERT_TRUE(set_definition_string(def_kind_sfx, 4, find_string_definition_field("sfx_name"), "Lightning"));
  EXPECT_STREQ(sfx_types[4].name, "Lightnin");
  ASSERT_TRUE(set_definition_string(def_kind_object, 4, find_string_definition_field("ob_default_script"), "door"));
  EXPECT_STREQ(object_types[4].default_script, "door");
  // Writing the script leaves the object's name untouched.
  EXPECT_STREQ(object_types[4].name, "Unused");
}

TEST_F(DefinitionsTest, TheSizeKeywordSetsBothFootprintValues) {
  // cr_size goes through the same multiple-of-64 clamp as set_creature_type_size and fills both
  // footprint values.
  const int size = find_numeric_definition_field("cr_size");
  ASSERT_TRUE(set_definition_number(def_kind_creature, 0, size, 100));
  EXPECT_EQ(creature_types[0].size[0], 64);
  EXPECT_EQ(creature_types[0].size[1], 64);
  ASSERT_TRUE(set_definition_number(def_kind_creature, 0, size, 300));
  EXPECT_EQ(creature_types[0].size[0], 256);
  EXPECT_EQ(creature_types[0].size[1], 256);
}

TEST_F(DefinitionsTest, ObjectFootprintKeywordsAreMultiplesOf64From64To256) {
  // Same rule as the creature size: 63 and -70 are raised to 64, and 200 rounds down to 192.
  const std::pair<int16_t, int16_t> cases[] = {{100, 64}, {300, 256}, {128, 128}, {200, 192},
                                               {0, 64},   {-70, 64},  {256, 256}, {63, 64}};
  const int width = find_numeric_definition_field("ob_width");
  const int height = find_numeric_definition_field("ob_height");
  for (auto [value, stored] : cases) {
    SCOPED_TRACE(value);
    // Each case rebuilds, so the height check below sees the default of 64 and not the previous
    // case's value.
    construct_definition_tables();
    ASSERT_TRUE(set_definition_number(def_kind_object, 3, width, value));
    EXPECT_EQ(object_types[3].width, stored);
    EXPECT_EQ(object_types[3].height, 64);  // each keyword sets its own value only
    ASSERT_TRUE(set_definition_number(def_kind_object, 3, height, value));
    EXPECT_EQ(object_types[3].height, stored);
  }
}

// Getting records ready before a file is read into them writes nothing, and pairs that name no
// record (a kind without a table, numbers outside it) are passed over.
TEST_F(DefinitionsTest, PreparingRecordsChangesNone) {
  // Snapshot of the whole creature table's bytes, compared after the call.
  const std::vector<uint8_t> before(reinterpret_cast<const uint8_t*>(creature_types),
                                    reinterpret_cast<const uint8_t*>(creature_types + num_creature_types));
  // Mixes valid slots with record numbers outside the table, kind 9 and kind 0. The call must
  // neither fail nor write on any of them.
  prepare_definition_records({{def_kind_creature, 0},
                              {def_kind_creature, 255},
                              {def_kind_creature, 256},
                              {def_kind_creature, -1},
                              {9, 3},
                              {0, 1},
                              {def_kind_template, 399}});
  EXPECT_TRUE(std::equal(before.begin(), before.end(), reinterpret_cast<const uint8_t*>(creature_types)));
  EXPECT_STREQ(graphic_templates[399].name, "Unused");
}

TEST_F(DefinitionsTest, CopyingARecord) {
  set_definition_text(item_types[5].name, "Sword");
  item_types[5].value = 90;
  // Copying carries both text and number fields. An item number of 600 past the table, a
  // destination of -1, and kind 9 are all refused.
  EXPECT_TRUE(copy_definition_record(def_kind_item, 5, 6));
  EXPECT_STREQ(item_types[6].name, "Sword");
  EXPECT_EQ(item_types[6].value, 90);
  EXPECT_FALSE(copy_definition_record(def_kind_item, 600, 6));
  EXPECT_FALSE(copy_definition_record(def_kind_item, 5, -1));
  EXPECT_FALSE(copy_definition_record(9, 0, 1));
  // definition_table_size reports 310 for abilities and 0 for a kind without a table.
  EXPECT_EQ(definition_table_size(def_kind_ability), 310);
  EXPECT_EQ(definition_table_size(9), 0);
}

}  // namespace
