/*
 * Tests detect_exits and exit_not_recorded. The fixture puts the game in exploring mode, places
 * the leader and marks exits_per_zone entry points along row 20 as explored. Each test then sets
 * the zone, the layer or the creatures and calls detect_exits. It checks the bits in
 * party.exits_found, the floating texts left in sfx_table and the newest log line.
 */
#include "rules/exits.h"

#include <gtest/gtest.h>

#include <string>

#include <cstring>

#include "support/log_lines.h"
#include "support/world_fixtures.h"
#include "world/creatures.h"
#include "world/map_body.h"
#include "world/party_record.h"
#include "render/sfx.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"

using test_support::make_creature;

namespace {

class ExitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_world();
    game_mode = game_mode_exploring;
    creature_record& leader = make_creature(0, 0, 0);
    // Positions count 256 units to a tile, so this puts the leader on tile 40, 40.
    place_map_body(leader.body, 40 * 256, 40 * 256, 64, 64, 0, 0);
    // Four entry points, each on an explored tile.
    for (int16_t k = 0; k < exits_per_zone; ++k) {
      current_zone_record.entry_points[k] = point{10 + k, 20};
      mark_tile_explored(10 + k, 20);
    }
  }
  void TearDown() override { game_mode = game_mode_title; }

  static uint8_t found(int zone) { return party.exits_found[zone]; }
  // The floating texts in the effect pool, and how many of them say the text.
  static int floating_texts(const char* text = nullptr) {
    int n = 0;
    for (const sfx_record& s : sfx_table)
      if (s.type >= 1001 && s.type <= 1005 && (!text || std::string(s.text) == text)) ++n;
    return n;
  }
};

TEST_F(ExitsTest, TheFixedTableKeepsSomeExitsUnrecorded) {
  const struct {
    int16_t zone;
    uint8_t recorded;  // bits of the exits detect_exits records
  } cases[] = {{0, 0x0}, {1, 0x0}, {2, 0x0}, {3, 0xF}, {5, 0xD}, {10, 0xD}, {15, 0x7}, {24, 0xF}, {25, 0xF}, {99, 0xF}};
  for (const auto& c : cases) {
    party.current_zone = c.zone;
    detect_exits();
    EXPECT_EQ(found(c.zone), c.recorded) << "zone " << c.zone;
  }
  EXPECT_TRUE(exit_not_recorded(5, 1));
  EXPECT_FALSE(exit_not_recorded(5, 0));
  // A zone past the table reports every exit as unrecorded.
  EXPECT_TRUE(exit_not_recorded(100, 0)) << "no zone, nothing to record";
  // Index 4 lies past the four entry points.
  EXPECT_TRUE(exit_not_recorded(30, 4));
}

TEST_F(ExitsTest, OnlyExploredEntryPointsOnTheMapAreFound) {
  party.current_zone = 30;
  // Entry points 1 and 2 lie off the map. After the clear, only tile 10, 20 is explored, so entry
  // 3 at 13, 20 fails too and only bit 0 remains.
  current_zone_record.entry_points[1] = point{-1, -1};
  current_zone_record.entry_points[2] = point{128, 5};
  clear_explored_tiles();
  mark_tile_explored(10, 20);
  detect_exits();
  EXPECT_EQ(found(30), 0x1);
}

TEST_F(ExitsTest, EachExitIsAnnouncedOnceOverTheMainCharacter) {
  party.current_zone = 30;
  detect_exits();
  // The first call leaves one text per exit; the second call must add none.
  EXPECT_EQ(floating_texts("Exit Located."), exits_per_zone);
  detect_exits();
  EXPECT_EQ(floating_texts(), exits_per_zone) << "found exits are not announced again";
}

TEST_F(ExitsTest, NothingIsDetectedOnTheSecondLayerOrInAZoneOutOfRange) {
  party.current_zone = 30;
  party.current_layer = 1;
  creatures[0].body.layer = 1;
  detect_exits();
  EXPECT_EQ(found(30), 0);

  party.current_layer = 0;
  creatures[0].body.layer = 0;
  party.current_zone = 100;  // a damaged save
  detect_exits();
  EXPECT_EQ(floating_texts(), 0);
}

TEST_F(ExitsTest, AnUnconsciousMemberComesBackOnlyWhileExploringWithNoFoeInView) {
  party.current_zone = 30;
  creature_record& down = make_creature(1);
  std::strcpy(down.name, "Osk");
  place_map_body(down.body, 41 * 256, 40 * 256, 64, 64, 0, 0);
  down.health = -1;
  // Health below zero plus this status make the member unconscious for detect_exits.
  down.statuses[3] = 4;

  game_mode = game_mode_combat;
  detect_exits();
  EXPECT_EQ(down.health, -1) << "not in combat";

  game_mode = game_mode_exploring;
  creature_record& foe = make_creature(20);
  // Attitude 10 makes this creature an enemy of the party.
  foe.attitude = 10;
  place_map_body(foe.body, 44 * 256, 40 * 256, 64, 64, 0, 0);
  detect_exits();
  EXPECT_EQ(down.health, -1) << "a foe stands in view";

  foe.body.layer = 1;  // gone from this layer
  detect_exits();
  EXPECT_GE(down.health, 0);
  EXPECT_EQ(down.statuses[3], 0);
  EXPECT_EQ(test_support::newest_log_line(), "Osk regains consciousness.");
}

}  // namespace
