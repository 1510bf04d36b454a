// Entering and leaving the zones of the demo campaign: where a new game starts, what comes back
// from the zone item store, spawning, the placement fallback and the waypoint links.
#include "rules/zones.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "rules/main_loop.h"
#include "rules/movement.h"
#include "rules/summoning.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/geometry.h"
#include "world/tile_maps.h"
#include "script/definition_files.h"
#include "support/demo_world.h"
#include "support/fake_clock.h"
#include "support/log_lines.h"
#include "support/scratch_folder.h"
#include "support/world_fixtures.h"
#include "world/message_log.h"
#include "world/files.h"
#include "world/items.h"
#include "world/map_body.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/utilities.h"
#include "world/zone.h"

namespace {
using namespace test_support;

// Whether any of the last `lines` log lines is the text.
bool logged(const std::string& text, int lines = 12) {
  for (int back = 0; back < lines; ++back)
    if (newest_log_line(back) == text) return true;
  return false;
}

class DemoZones : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(load_demo_world(4));
    pending_zone = -1;
    // The autosave on leaving writes a real slot: into a folder of the test's own.
    previous_root_ = save_root;
    previous_root_ok_ = save_root_ok;
    save_root = saves_.path();
    save_root_ok = 1;
    create_save_folders();
  }
  void TearDown() override {
    unload_demo_world();
    pending_zone = -1;
    save_root = previous_root_;
    save_root_ok = previous_root_ok_;
  }
  fake_clock clock_;
  scratch_folder saves_;
  std::string previous_root_;
  decltype(save_root_ok) previous_root_ok_{};
};

TEST_F(DemoZones, ANewGameStartsInZoneThreeLevelOneAtTheFixedPoint) {
  for (int16_t entry : {1, 3}) {
    enter_zone(3, 1, entry);
    EXPECT_EQ(party.current_zone, 3);
    EXPECT_EQ(party.current_layer, 1);
    EXPECT_EQ(creatures[0].body.position.x, 3072) << "entry " << entry;
    EXPECT_EQ(creatures[0].body.position.y, 3328) << "entry " << entry;
    for (int16_t n = 1; n < 4; ++n) {
      EXPECT_EQ(creatures[n].body.layer, 1);
      EXPECT_NE(creatures[n].body.position.x, 0) << "member " << n << " was placed";
    }
    EXPECT_EQ(party.zone_states[3], 2);
    EXPECT_TRUE(logged("Now Entering: Miller's Race."));
    EXPECT_GE(clock_.slept(), 2000u) << "the entry pause";
  }
  // The watchman of the east court is spawned from the zone's first creature start.
  EXPECT_TRUE(char_ok(creatures[8]));
  EXPECT_EQ(creatures[8].attitude, 4);
  EXPECT_EQ(creatures[8].body.layer, 1);
}

TEST_F(DemoZones, ReenteringAZoneRestoresItsFloorFromTheItemStore) {
  enter_zone(0, 0, 0);
  int16_t coins = -1;
  for (int16_t i = 0; i < floor_item_count; ++i)
    if (floor_items[i].type == 5) coins = i;
  ASSERT_GE(coins, 0) << "the road's placed item lies on the floor";
  construct_item_record(floor_items[coins]);                  // picked up
  ASSERT_TRUE(create_floor_item(10, 16000, 16000, 0, 1, 0));  // dropped

  leave_zone();
  EXPECT_EQ(party.zone_states[0], 3);
  EXPECT_TRUE(logged("Autosave: Done.")) << "leaving a zone out of combat autosaves";
  enter_zone(2, 0, 0);
  leave_zone();
  enter_zone(0, 0, 0);
  int kinds[2] = {0, 0};
  for (const item_record& item : floor_items) {
    if (item.type == 5) ++kinds[0];
    if (item.type == 10) ++kinds[1];
  }
  EXPECT_EQ(kinds[0], 0) << "the picked-up item does not come back from the placements";
  EXPECT_EQ(kinds[1], 1) << "the dropped item is still there";
}

TEST_F(DemoZones, LeavingInCombatSkipsTheAutosave) {
  enter_zone(0, 0, 0);
  game_mode = game_mode_combat;
  leave_zone();
  EXPECT_TRUE(logged("Autosave: Left zone in combat mode. Couldn't autosave."));
  EXPECT_FALSE(logged("Autosave: Done."));
}

TEST_F(DemoZones, AZoneChangeWithNumbersOutOfRangeGoesToSafeValues) {
  struct bad_change {
    int16_t zone, level, entry;
    const char* line;
  };
  const bad_change cases[] = {
      {77, 0, 0, "Error: Zone 77 out of range."},
      {-1, 0, 0, "Error: Zone -1 out of range."},
      {0, 5, 0, "Error: Zone level 5 out of range."},
      {0, 0, 9, "Error: Zone entry 9 out of range."},
  };
  for (const bad_change& c : cases) {
    clear_message_log();
    enter_zone(c.zone, c.level, c.entry);
    EXPECT_TRUE(logged(c.line)) << c.line;
    EXPECT_EQ(party.current_zone, 0);
    EXPECT_EQ(party.current_layer, 0);
  }
}

TEST_F(DemoZones, SpawningChecksItsSlotAndTheStartsValues) {
  enter_zone(3, 1, 1);
  EXPECT_FALSE(spawn_creature(7, -1));
  EXPECT_EQ(newest_log_line(), "Error: Creature out of range spawned.");
  EXPECT_FALSE(spawn_creature(208, -1));
  EXPECT_FALSE(spawn_creature(8, -1)) << "the watchman already stands";

  creature_start_record& s = current_zone_record.creatures[5];
  s = current_zone_record.creatures[0];
  s.attitude_code = 40;
  s.facing = -3;
  ASSERT_TRUE(spawn_creature(13, 0));
  EXPECT_TRUE(logged("Error: Start attitude 40 out of range."));
  EXPECT_TRUE(logged("Error: Start facing -3 out of range."));
  EXPECT_EQ(creatures[13].attitude, 4) << "a bad attitude code makes the creature neutral";
  EXPECT_EQ(creatures[13].facing, 7);
  EXPECT_EQ(creatures[13].body.position.x, creatures[0].body.position.x) << "spawned at the creature given";
}

TEST_F(DemoZones, APartyThatCannotBePlacedIsSentToZoneZeroOnce) {
  enter_zone(3, 1, 1);
  // A point far outside the level's walls: no slot, no random spot.
  place_party_in_zone(100 * 256, 100 * 256, 1, 0);
  EXPECT_EQ(newest_log_line(), "Error! Couldn't place party when entering zone.");
  EXPECT_EQ(pending_zone, 0);
  EXPECT_EQ(pending_zone_entry, 1);
  // The leave on the way out does not autosave the broken arrival.
  const std::string before = newest_log_line();
  leave_zone();
  EXPECT_FALSE(logged("Autosave: Done.", 3));
  EXPECT_EQ(newest_log_line(), before);
  // Failing again on the way out asks for nothing more.
  pending_zone = -1;
  place_party_in_zone(100 * 256, 100 * 256, 1, 0);
  EXPECT_EQ(pending_zone, -1);
  // Zone 0 itself failing asks for no further change either.
  party.current_zone = 0;
  place_party_in_zone(100 * 256, 100 * 256, 1, 0);
  EXPECT_EQ(pending_zone, -1);
}

TEST_F(DemoZones, WaypointsLinkThroughTheDoorwayAndRelinkAfterAnEdit) {
  enter_zone(3, 1, 1);
  const waypoint* w = current_zone_map().waypoints;
  auto linked = [&](int a, int b) {
    for (int16_t l : w[a].links)
      if (l == b) return true;
    return false;
  };
  EXPECT_TRUE(linked(6, 7)) << "either side of the doorway";
  EXPECT_TRUE(linked(7, 6));
  EXPECT_FALSE(linked(2, 8)) << "more than 6 tiles apart";
  // Wall off the doorway: the two lose each other after the edit.
  set_terrain(1, 20, 12, 4);
  set_terrain(1, 20, 13, 4);
  EXPECT_FALSE(linked(6, 7));
  EXPECT_FALSE(linked(7, 6));
}

}  // namespace

namespace {

TEST_F(DemoZones, TeleportingThePartyBringsThePetAndLeavesTurretsBehind) {
  enter_zone(3, 1, 1);
  // Member 1's pet and member 2's turret, both standing beside the arrival point.
  creature_types[41].species = 2;
  for (int16_t slot : {int16_t{210}, int16_t{211}}) {
    ASSERT_TRUE(place_new_char(3072, 3072, 1, slot == 210 ? int16_t{40} : int16_t{41}, slot, 0)) << slot;
    creatures[slot].summon_level = 105;
    creatures[slot].summoner = slot == 210 ? int16_t{1} : int16_t{2};
  }
  ASSERT_EQ(get_pet(1), 210);
  explored_tiles[12][13] = 1;

  teleport_party(13, 16, 2);
  const point goal = get_tile_center(13, 16);
  for (int16_t n = 0; n < 4; ++n) {
    EXPECT_LE(dist_approx(creatures[n].body.position.x, creatures[n].body.position.y, goal.x, goal.y), 3 * 256)
        << "member " << n << " stands around the point";
    EXPECT_EQ(creatures[n].body.layer, 1);
  }
  EXPECT_EQ(view_center.x, goal.x);
  EXPECT_EQ(view_center.y, goal.y);
  EXPECT_LE(dist_approx(creatures[210].body.position.x, creatures[210].body.position.y, creatures[1].body.position.x,
                        creatures[1].body.position.y),
            5 * 256)
      << "the pet followed its owner";
  EXPECT_FALSE(char_ok(creatures[211])) << "the turret was erased";
  // What the party had explored before the jump is kept in the zone's map.
  const explored_map* m = current_explored_map();
  ASSERT_NE(m, nullptr);
  EXPECT_NE(m->bits[3 * explored_bytes_per_zone + (12 / 8) * 128 + 13] & (1 << (12 % 8)), 0);
  EXPECT_EQ(pending_zone, -1) << "the party stands in the zone: no way out asked for";
}

}  // namespace
