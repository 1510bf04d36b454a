/*
 * Checks map objects against the shared world tables: setting an object up from its type, script
 * names, destroying it, changing its type, tools needed, the nearest creature, walk damage,
 * animations, wall pieces, doors, messages and the blockage map. Each test starts from
 * reset_world(), and SetUp then edits a few object types so that the door, table and trap behave
 * in known ways. Objects come from init_object_of_type on a free map_objects slot. A record must
 * be emptied with reset_object before it can be set up again.
 */
#include "world/map_objects.h"

#include <gtest/gtest.h>

#include <cstring>

#include "rules/combat.h"
#include "support/fake_clock.h"
#include "support/log_lines.h"
#include "support/world_fixtures.h"
#include "world/blockage.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/party_record.h"
#include "render/sfx.h"
#include "world/tile_maps.h"
#include "world/utilities.h"

using test_support::make_creature;

namespace {

// Indexes into object_types; SetUp and the tests give these entries the fields they need.
constexpr int16_t door = 84;
constexpr int16_t chest = 20;
constexpr int16_t long_table = 21;  // 128 x 64
constexpr int16_t trap = 22;

// Fixture shared by every test below, resetting the world before each one.
class MapObjectTest : public ::testing::Test {
 protected:
  // Counts the sfx_table records in use, so a test can see whether destroying an object started
  // its slain effect.
  static int effects_in_use() {
    int n = 0;
    for (const sfx_record& s : sfx_table) n += record_in_use(s);
    return n;
  }
  // The door gets blockage type 3, stops blocking once destroyed and has slain effect 7. The table
  // gets width 128, so its size differs from the chest's.
  void SetUp() override {
    test_support::reset_world();
    object_types[door].blockage_type = 3;
    object_types[door].block_move_when_destroyed = 0;
    object_types[door].effect_when_slain = 7;
    object_types[long_table].width = 128;
  }
};

// Every slot knows its own index and starts free, with health 10000, no pending script message
// (-1) and an animation that is always due.
TEST_F(MapObjectTest, ConstructedTableIsFree) {
  for (int16_t i = 0; i < map_object_slots; ++i) {
    ASSERT_EQ(map_objects[i].slot, i);
    ASSERT_FALSE(object_exists(map_objects[i]));
  }
  EXPECT_EQ(map_objects[5].health, 10000);
  EXPECT_EQ(map_objects[5].pending_script_message, -1);
  EXPECT_EQ(map_objects[5].anim.next_step_time, anim_always_due);
}

TEST_F(MapObjectTest, SetUpFromTheType) {
  object_types[chest].base_icon_num = 4;
  object_types[chest].which_icon_destroyed = 6;
  object_types[chest].light_level = 3;
  std::strcpy(object_types[chest].default_script, "chestscript");
  map_object_record& o = map_objects[3];
  // Both coordinates come back as multiples of 64 at or below the given ones: 1000 becomes 960 and
  // 1100 becomes 1088. The last argument becomes the layer.
  ASSERT_TRUE(init_object_of_type(o, chest, 1000, 1100, 0, "", 1));
  EXPECT_EQ(o.body.position.x, 960);
  EXPECT_EQ(o.body.position.y, 1088);
  EXPECT_EQ(o.body.layer, 1);
  EXPECT_EQ(o.blocks, 0) << "blockage type 0 blocks nothing";
  EXPECT_EQ(o.icon, 4);
  EXPECT_EQ(o.destroyed_icon, 6);
  EXPECT_EQ(o.light_level, 3);
  EXPECT_STREQ(o.script_name, "chestscript");
  EXPECT_EQ(o.glow_type, -1);
  // A record already in use is refused, as are type numbers 370 and -1.
  EXPECT_FALSE(init_object_of_type(o, chest, 0, 0, 0, "", 0)) << "a record in use";
  EXPECT_FALSE(init_object_of_type(map_objects[4], 370, 0, 0, 0, "", 0));
  EXPECT_FALSE(init_object_of_type(map_objects[4], -1, 0, 0, 0, "", 0));
}

// Names are lowercased and cut to 14 characters. A name starting with "../" becomes empty, and one
// with a "/" is cut there. Spaces and dots stay.
TEST_F(MapObjectTest, ScriptNamesAreCutAndKeptFileSafe) {
  const struct {
    const char* given;
    const char* kept;
  } cases[] = {{"LeverScript", "leverscript"},
               {"averyveryverylongname", "averyveryveryl"},
               {"../secret", ""},
               {"door/../x", "door"},
               {"gate 2.a", "gate 2.a"}};
  for (const auto& k : cases) {
    map_object_record& o = map_objects[9];
    // Needed on every pass, because a record in use is refused.
    reset_object(o);
    ASSERT_TRUE(init_object_of_type(o, chest, 0, 0, 0, k.given, 0));
    EXPECT_STREQ(o.script_name, k.kept) << k.given;
  }
}

TEST_F(MapObjectTest, DestroyingTwiceChangesNothingTheSecondTime) {
  party.current_zone = 5;
  map_object_record& o = map_objects[12];
  ASSERT_TRUE(init_object_of_type(o, door, 2048, 2048, 0, "", 0));
  EXPECT_EQ(o.blocks, 1);
  // The first destruction sets state 1, stops blocking, starts the slain effect and records slot
  // 12 as destroyed in the current zone 5.
  kill_object(o, 0);
  EXPECT_EQ(o.state, 1);
  EXPECT_EQ(o.blocks, 0) << "a destroyed door of this type stops blocking";
  EXPECT_EQ(effects_in_use(), 1);
  EXPECT_TRUE(object_destroyed_in_zone(5, 12));
  // Blocking is put back by hand so that any change made by a second destruction would show.
  o.blocks = 1;
  kill_object(o, 0);
  EXPECT_EQ(o.blocks, 1);
  EXPECT_EQ(effects_in_use(), 1) << "the slain effect plays once";
  // A 1 as the second argument removes the object altogether.
  kill_object(o, 1);
  EXPECT_FALSE(object_exists(o));
}

TEST_F(MapObjectTest, ADestroyedObjectMadeFromThePlacementsKeepsItsBlockageRule) {
  map_object_record& o = map_objects[1];
  // With a 1 in the fifth argument, blocks follows block_move_when_destroyed rather than the
  // door's blockage type: 0 there gives 0 and 1 gives 1.
  ASSERT_TRUE(init_object_of_type(o, door, 0, 0, 1, "", 0));
  EXPECT_EQ(o.blocks, 0);
  object_types[door].block_move_when_destroyed = 1;
  map_object_record& p = map_objects[2];
  ASSERT_TRUE(init_object_of_type(p, door, 0, 0, 1, "", 0));
  EXPECT_EQ(p.blocks, 1);
}

TEST_F(MapObjectTest, ChangingTypeNeedsTheSameSize) {
  map_object_record& o = map_objects[0];
  ASSERT_TRUE(init_object_of_type(o, long_table, 0, 0, 0, "", 0));
  // The chest's size differs from the table's, so the type stays and an error is logged. Type 370
  // is ignored too.
  change_object_type(o, chest);
  EXPECT_EQ(o.type, long_table);
  EXPECT_EQ(test_support::newest_log_line(), "Error: Tried to change object to new object type with different size.");
  change_object_type(o, 370);
  EXPECT_EQ(o.type, long_table);
  object_types[trap].width = 128;
  object_types[trap].base_icon_num = 9;
  // Once the trap is given the table's width, the change goes through and the icon comes from the
  // new type.
  change_object_type(o, trap);
  EXPECT_EQ(o.type, trap);
  EXPECT_EQ(o.icon, 9);
}

TEST_F(MapObjectTest, ToolsNeededAgainstThePartysBest) {
  creature_types[0].statistics[66] = 5;
  make_creature(0);
  map_object_record& o = map_objects[0];
  ASSERT_TRUE(init_object_of_type(o, chest, 0, 0, 0, "", 0));
  o.tool_difficulty = 20;
  // With one creature the count is 3. A second creature of the same type with a higher value
  // brings it to 0. A tool_difficulty of 0 always gives 0.
  EXPECT_EQ(get_obj_num_tools_needed(o), 3);
  creature_types[0].statistics[81] = 19;
  make_creature(1);
  EXPECT_EQ(get_obj_num_tools_needed(o), 0);
  o.tool_difficulty = 0;
  EXPECT_EQ(get_obj_num_tools_needed(o), 0);
}

TEST_F(MapObjectTest, NearestCreatureByFilter) {
  map_object_record& o = map_objects[0];
  ASSERT_TRUE(init_object_of_type(o, chest, 4096, 4096, 0, "", 0));
  creature_record& pc = make_creature(0);
  place_map_body(pc.body, 4096 + 3 * 256, 4096, 128, 128, 40, 60);
  creature_record& foe = make_creature(8);
  foe.attitude = 12;
  place_map_body(foe.body, 4096 + 6 * 256, 4096, 128, 128, 40, 60);
  int16_t tiles = -1;
  // Radius -1 sets no limit. The tile count for the creature 3 * 256 units away comes back as 2.
  // Filters 0 and 5 pick slot 0, filter 2 picks slot 8 with attitude 12, and filter 7 finds no
  // one.
  EXPECT_EQ(get_nearest_char_to_object(o, -1, &tiles, 0, false), 0);
  EXPECT_EQ(tiles, 2);
  EXPECT_EQ(get_nearest_char_to_object(o, -1, &tiles, 2, false), 8);
  EXPECT_EQ(get_nearest_char_to_object(o, -1, &tiles, 5, false), 0);
  EXPECT_EQ(get_nearest_char_to_object(o, 1, &tiles, 0, false), -1) << "radius in tiles";
  EXPECT_EQ(get_nearest_char_to_object(o, -1, &tiles, 7, false), -1) << "filter 7: no one";
}

TEST_F(MapObjectTest, WalkDamageHurtsOnlyTheFirstPartyMemberOnTheTrap) {
  test_support::roll_source_guard rolls;
  // Maximum rolls make the damage fixed, so 50 health drops to exactly 38.
  use_maximum_rolls();
  object_types[trap].width = 256;
  object_types[trap].height = 256;
  map_object_record& o = map_objects[4];
  ASSERT_TRUE(init_object_of_type(o, trap, 2048, 2048, 0, "", 0));
  o.walk_damage = 2;
  creature_record& a = make_creature(0);
  creature_record& b = make_creature(1);
  place_map_body(a.body, 2048, 2048, 128, 128, 40, 60);
  place_map_body(b.body, 2048 + 64, 2048 + 64, 128, 128, 40, 60);
  a.max_health = a.health = 50;
  b.max_health = b.health = 50;
  // Both creatures stand on the 256 by 256 trap, yet only slot 0 is hurt. An object number of 600
  // gives false.
  EXPECT_TRUE(char_stands_on_object(0, 4));
  EXPECT_TRUE(char_stands_on_object(1, 4));
  apply_object_walk_damage();
  EXPECT_EQ(a.health, 38);
  EXPECT_EQ(b.health, 50);
  EXPECT_FALSE(char_stands_on_object(0, 600));
}

TEST_F(MapObjectTest, AnimationsFromTheTemplate) {
  object_types[chest].graphic.template_num = 30;
  graphic_templates[30].num_icons[2] = 6;
  map_object_record& o = map_objects[0];
  ASSERT_TRUE(init_object_of_type(o, chest, 0, 0, 0, "", 0));
  // The frame count comes from the template's icon count for animation 2, which is 6, and the
  // reverse animation starts there with type 8 and mode 1.
  run_reverse_object_animation(o, 2, 100);
  EXPECT_EQ(o.anim.type, 8);
  EXPECT_EQ(o.anim.mode, 1);
  EXPECT_EQ(o.anim.frame, 6) << "a reverse animation starts on its last frame";
  EXPECT_TRUE(object_is_animating(o));
  // Animation 3 has no icons in the template, so the call is refused with an error.
  run_object_animation(o, 3, 0, 100);
  EXPECT_EQ(test_support::newest_log_line(), "Error: Non-existant object animation called.");
  EXPECT_EQ(o.anim.frame, 6) << "the running animation is left alone";
}

TEST_F(MapObjectTest, WallPiecesDoorsAndMessages) {
  map_object_record& o = map_objects[0];
  const struct {
    int16_t type;
    bool front, back, right, left;
  } cases[] = {{180, false, true, true, false},  {181, false, true, false, true}, {182, true, false, false, true},
               {183, true, false, true, false},  {184, false, true, true, false}, {187, true, false, true, false},
               {179, false, false, false, false}};
  // Types 184 and 187 sort like 180 and 183. Type 179 is no wall piece at all.
  for (const auto& k : cases) {
    reset_object(o);
    ASSERT_TRUE(init_object_of_type(o, k.type, 0, 0, 0, "", 0));
    EXPECT_EQ(object_is_front_wall_piece(o), k.front) << k.type;
    EXPECT_EQ(object_is_back_wall_piece(o), k.back) << k.type;
    EXPECT_EQ(object_is_right_wall_piece(o), k.right) << k.type;
    EXPECT_EQ(object_is_left_wall_piece(o), k.left) << k.type;
  }
  reset_object(o);
  ASSERT_TRUE(init_object_of_type(o, door, 512, 512, 0, "", 0));
  EXPECT_FALSE(object_is_open_door(o));
  EXPECT_TRUE(object_blocks_sight(o));
  // A blockage of 0 makes the door count as open and stop blocking sight.
  set_object_blockage(o, 0);
  EXPECT_TRUE(object_is_open_door(o));
  EXPECT_FALSE(object_blocks_sight(o));

  // Rects inside the door return its slot 0, and rects away from it return -1.
  EXPECT_EQ(object_in_rect(make_int_rect(520, 520, 530, 530)), 0);
  EXPECT_EQ(object_in_rect(make_int_rect(0, 0, 10, 10)), -1);
  // The second argument gives a point 2 tiles from the door, within radius 2, so it takes message
  // 44. Message 45 is sent from 3 tiles, so the pending 44 stays.
  broadcast_object_message(512, 512 + 2 * 256, 2, 44);
  EXPECT_EQ(o.pending_script_message, 44);
  broadcast_object_message(512, 512 + 3 * 256, 2, 45);
  EXPECT_EQ(o.pending_script_message, 44);
}

TEST_F(MapObjectTest, OpeningAndDestroyingADoorClearTheWayAtOnce) {
  clear_blockage();
  map_object_record& o = map_objects[6];
  ASSERT_TRUE(init_object_of_type(o, door, 3072, 3072, 0, "", 0));
  // The blockage map starts clear and is built over the door's box, so the passability checks
  // below see the door.
  rebuild_blockage(o.body.box);
  const int_rect doorway{3072, 3072, 3136, 3136};
  EXPECT_FALSE(rect_is_passable(doorway, nullptr, false));
  EXPECT_TRUE(line_is_blocked(3000, 3100, 3200, 3100, 0, false, 0, 0)) << "a door blocks sight";
  // Opening and closing take effect without another rebuild_blockage call. Destroying the door
  // clears the doorway because SetUp set block_move_when_destroyed to 0.
  set_object_blockage(o, 0);
  EXPECT_TRUE(rect_is_passable(doorway, nullptr, false));
  set_object_blockage(o, 1);
  EXPECT_FALSE(rect_is_passable(doorway, nullptr, false));
  kill_object(o, 0);
  EXPECT_TRUE(rect_is_passable(doorway, nullptr, false)) << "this door stops blocking when destroyed";
}

}  // namespace
