#include "world/definitions.h"

#include <gtest/gtest.h>

#include <string>

#include "world/global_tables.h"

namespace {

class DefinitionsTest : public ::testing::Test {
 protected:
  void SetUp() override { construct_global_tables(); }
};

// ---------------------------------------------------------------------------------------------
// Defaults

TEST_F(DefinitionsTest, ACreatureTypeNoFileMentionsKeepsItsDefaults) {
  const creature_type_record& c = creature_types[255];
  EXPECT_STREQ(c.name, "Unused");
  EXPECT_STREQ(c.default_script, "mobbasic");
  EXPECT_EQ(c.base_health, 1);
  EXPECT_EQ(c.base_vitality, 1);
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

TEST_F(DefinitionsTest, EveryTableStartsWithUnusedNames) {
  EXPECT_STREQ(graphic_templates[399].name, "Unused");
  EXPECT_STREQ(floor_types[255].name, "Unused");
  EXPECT_STREQ(terrain_types[369].name, "Unused");
  EXPECT_STREQ(item_types[599].name, "Unused");
  EXPECT_STREQ(object_types[369].name, "Unused");
  EXPECT_STREQ(abilities[309].name, "Unused");
  EXPECT_STREQ(sfx_types[255].name, "Unused");
  EXPECT_STREQ(projectile_types[255].name, "Unused");
  EXPECT_STREQ(object_types[0].default_script, "");
}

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
  for (const ability_node& n : abilities[0].nodes) {
    EXPECT_EQ(n.type, -1);
    EXPECT_EQ(n.min_training, -1);
    EXPECT_EQ(n.max_training, -1);
    EXPECT_EQ(n.effect_range, -1);
    EXPECT_EQ(n.probability, 100);
    EXPECT_EQ(n.sound, -1);
  }
}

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
  set_definition_text(creature_types[1].name, "A name far longer than twenty-three characters");
  EXPECT_EQ(std::string(creature_types[1].name), "A name far longer than ");
  set_definition_text(sfx_types[1].name, "Explosion");
  EXPECT_EQ(std::string(sfx_types[1].name), "Explosio");
  set_definition_text(sfx_types[1].name, "Ok");
  EXPECT_EQ(std::string(sfx_types[1].name), "Ok");
  EXPECT_EQ(sfx_types[1].name[8], '\0');
}

TEST_F(DefinitionsTest, CreatureSizeIsAMultipleOf64From64To256) {
  const std::pair<int16_t, int16_t> cases[] = {{100, 64}, {300, 256}, {128, 128}, {200, 192},
                                               {0, 64},   {-5, 64},   {256, 256}};
  for (auto [value, stored] : cases) {
    set_creature_type_size(creature_types[0], value);
    EXPECT_EQ(creature_types[0].size[0], stored) << value;
    EXPECT_EQ(creature_types[0].size[1], stored) << value;
  }
}

TEST_F(DefinitionsTest, AnOddLaunchStepIsStoredOneLower) {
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
  graphic_spec g{3, 4, 5, 6};
  EXPECT_FALSE(graphic_spec_unset(g));
  g.sheet = -1;
  EXPECT_TRUE(graphic_spec_unset(g));
  g = {-1, 0, 0, 0};
  EXPECT_TRUE(graphic_spec_unset(g));
  g = {3, 4, 5, 6};
  clear_graphic_spec(g);
  EXPECT_EQ(g.template_num, 0);
  EXPECT_EQ(g.appearadj, 0);
  EXPECT_FALSE(graphic_spec_unset(g));

  EXPECT_TRUE(template_has_frame_grid(47));
  EXPECT_TRUE(template_has_frame_grid(59));
  EXPECT_FALSE(template_has_frame_grid(48));
}

TEST_F(DefinitionsTest, AbilityReachByType) {
  const std::pair<int16_t, int16_t> cases[] = {{-1, -1}, {-7, -1}, {0, 0},  {1, 0},  {2, 1},
                                               {9, 1},   {10, 2},  {21, 2}, {22, 1}, {24, 1},
                                               {25, 2},  {200, 2}};
  for (auto [type, reach] : cases) {
    abilities[4].abil_type = type;
    EXPECT_EQ(get_abil_reach(4), reach) << type;
  }
  EXPECT_EQ(get_abil_reach(310), -1);
  EXPECT_EQ(get_abil_reach(-1), -1);
}

TEST_F(DefinitionsTest, AbilityAttackType) {
  struct row {
    int16_t attack_type;
    int16_t node_type, effect_type;
    int16_t expected;
  };
  const row rows[] = {
      {3, 0, 6, 3},      // the record's own attack type wins
      {0, 0, 6, 0},      //   even when it is 0
      {-1, 0, 6, 6},     // damage nodes give their effect type
      {-1, 2, 1, 1},   {-1, 60, 8, 8}, {-1, 80, 2, 2}, {-1, 100, 9, 9},
      {-1, 1, 11, 7},    // status nodes map the status to a damage kind
      {-1, 3, 15, 7},  {-1, 61, 0, 4}, {-1, 81, 1, 5}, {-1, 101, 2, 5},
      {-1, 1, 3, 3},   {-1, 1, 16, 3}, {-1, 1, 10, 3},
      {-1, 4, 6, -1},    // neither damage nor status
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
  a.nodes[0] = {.type = 50, .effect_type = 2};
  a.nodes[1] = {.type = 61, .effect_type = 12};
  a.nodes[2] = {.type = 0, .effect_type = 1};
  EXPECT_EQ(get_abil_attack_type(a), 7);
  abilities[5] = a;
  EXPECT_EQ(get_abil_attack_type(5), 7);
  EXPECT_EQ(get_abil_attack_type(310), -1);
}

TEST_F(DefinitionsTest, TeleportingAbilities) {
  abilities[6].nodes[11].type = 174;
  EXPECT_TRUE(abil_has_teleport(6));
  EXPECT_FALSE(abil_has_teleport(7));
  EXPECT_FALSE(abil_has_teleport(310));
}

TEST_F(DefinitionsTest, AbilityRangeTakesTheWidestAreaNodeInItsTrainingBand) {
  ability_record a;
  a.range = 5;
  EXPECT_EQ(get_abil_range(a, 3), 5);

  a.nodes[0] = {.type = 60, .effect_range = 0};  // a range of 0 is ignored
  EXPECT_EQ(get_abil_range(a, 3), 5);

  a.nodes[1] = {.type = 61, .max_training = 3, .effect_range = 2};
  EXPECT_EQ(get_abil_range(a, 2), 2);
  EXPECT_EQ(get_abil_range(a, 3), 5);  // the maximum itself is outside the band

  a.nodes[2] = {.type = 119, .min_training = 4, .effect_range = 7};
  EXPECT_EQ(get_abil_range(a, 3), 5);
  EXPECT_EQ(get_abil_range(a, 4), 7);  // the minimum itself is inside

  a.nodes[3] = {.type = 70, .effect_range = 3};
  EXPECT_EQ(get_abil_range(a, 2), 3);  // the widest of those in band
  EXPECT_EQ(get_abil_range(a, 9), 7);

  // Only area nodes (types 60-119) count.
  ability_record b;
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
  const int_rect off_table = get_terrain_block_rect(370);
  EXPECT_EQ(off_table.bottom, 256);
  EXPECT_EQ(off_table.right, 256);
}

}  // namespace
