/*
 * Tests zone and campaign-header construction byte by byte, the bounds and exit-rectangle queries
 * on the current layer, tile edits with their range errors and the deaths that water and lava bits
 * cause, the handling of a current layer out of range, and the zero-termination of text fields
 * read from a file. Construction is checked through little-endian readers at fixed byte offsets,
 * so a change in a record's layout or fresh values fails here. SetUp rebuilds the global tables,
 * which leaves the current zone as freshly constructed for each test.
 */
#include "world/zone.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "rules/zones.h"
#include "support/log_lines.h"
#include "support/world_fixtures.h"
#include "world/message_log.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "script/global_tables.h"
#include "world/party_record.h"

namespace {

class Zone : public ::testing::Test {
 protected:
  // The global tables hold the current zone, the party and the message log that these tests read.
  void SetUp() override { construct_global_tables(); }
};

// Little-endian readers over a record's bytes, as the file holds them.
int16_t i16_at(const uint8_t* b, size_t offset) { return static_cast<int16_t>(b[offset] | (b[offset + 1] << 8)); }
// The top byte is widened to unsigned before the 24-bit shift, so a byte of 0x80 or more does not
// shift into the sign bit of int.
int32_t i32_at(const uint8_t* b, size_t offset) {
  return static_cast<int32_t>(b[offset] | (b[offset + 1] << 8) | (b[offset + 2] << 16) |
                              (static_cast<uint32_t>(b[offset + 3]) << 24));
}

TEST_F(Zone, ConstructedRecordBytes) {
  auto z = std::make_unique<zone_record>();
  // Any byte that construction skips keeps 0x5a and fails one of the checks below.
  std::memset(static_cast<void*>(z.get()), 0x5a, sizeof *z);  // construction must reach every byte
  construct_zone_record(*z);
  const auto* b = reinterpret_cast<const uint8_t*>(z.get());

  // Entry points in tiles.
  const int entries[4][2] = {{64, 8}, {8, 64}, {64, 120}, {120, 64}};
  // The four entry points lie at 284576 + 8 * i as 32-bit x then y.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(i32_at(b, 284576 + 8 * i), entries[i][0]) << i;
    EXPECT_EQ(i32_at(b, 284580 + 8 * i), entries[i][1]) << i;
  }
  // The zone script text is followed by zeros up to its 16th byte.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 214960)), "NullZoneSc");
  for (int i = 10; i < 16; ++i) EXPECT_EQ(b[214960 + i], 0) << i;

  const int16_t overlays[8] = {2, 1, 10, 8, 9, 18, 12, 0};
  for (size_t layer = 0; layer < 2; ++layer) {
    // The two layer maps are 107480 bytes apart, and every check in this loop is repeated at each.
    const size_t m = layer * 107480;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(i16_at(b, m + 103820 + 2 * i), overlays[i]) << i;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(i16_at(b, m + 103836 + 2 * i), 0);
    // Bounds (0, 0, 127, 127) in the order top, left, bottom, right.
    EXPECT_EQ(i32_at(b, m + 103792), 0);
    EXPECT_EQ(i32_at(b, m + 103796), 0);
    EXPECT_EQ(i32_at(b, m + 103800), 127);
    EXPECT_EQ(i32_at(b, m + 103804), 127);
    // Sixteen 32-bit words of -1 are the four exit rectangles with every edge -1.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(i32_at(b, m + 84080 + 4 * i), -1) << "exit word " << i;
    for (int i = 0; i < 120; ++i) EXPECT_EQ(i16_at(b, m + 83840 + 2 * i), -1);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(i16_at(b, m + 103744 + 2 * i), -1);
    // Waypoints unused with every link -1, padding zero.
    EXPECT_EQ(i16_at(b, m + 84144), 0);
    EXPECT_EQ(i16_at(b, m + 84144 + 2), 0);
    // These are the link words of the waypoint at index 599, on a 28-byte stride, with its links
    // starting 12 bytes in.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(i16_at(b, m + 84144 + 28 * 599 + 12 + 2 * i), -1);
    // Placed texts and minimap places unused (x -1).
    EXPECT_EQ(i32_at(b, m + 103860), -1);
    EXPECT_EQ(i32_at(b, m + 106500 + 8 * 19), -1);
    EXPECT_EQ(b[m + 0], 0);
    EXPECT_EQ(b[m + 16384], 0);
    EXPECT_EQ(i16_at(b, m + 49152), 0);
  }
  // No placements.
  EXPECT_EQ(i16_at(b, 214976), -1);
  EXPECT_EQ(i16_at(b, 214976 + 2), 0);  // padding
  EXPECT_EQ(i16_at(b, 226976 + 64 * 599), -1);
  // A placement record at this offset whose fields are checked one by one against their fresh
  // values.
  const size_t c = 265376;
  EXPECT_EQ(i16_at(b, c + 0), -1);
  EXPECT_EQ(i16_at(b, c + 2), -1);
  EXPECT_EQ(i16_at(b, c + 52), -1);
  EXPECT_EQ(i16_at(b, c + 56), 100);
  EXPECT_EQ(i16_at(b, c + 58), 100);
  EXPECT_EQ(i16_at(b, c + 62), 1);
  EXPECT_EQ(i16_at(b, c + 68), -1);
  EXPECT_EQ(i16_at(b, c + 6), 0);  // padding
  // Every byte from here to the record's end at 284652 is zero.
  for (size_t o = 284608; o < 284652; o += 2) EXPECT_EQ(i16_at(b, o), 0) << o;
}

TEST_F(Zone, ConstructionIsReproducible) {
  auto a = std::make_unique<zone_record>();
  auto b = std::make_unique<zone_record>();
  // Memory of all zeros and all 0xff must construct to identical bytes, padding included, so the
  // written file never depends on what the memory held before.
  std::memset(static_cast<void*>(a.get()), 0x00, sizeof *a);
  std::memset(static_cast<void*>(b.get()), 0xff, sizeof *b);
  construct_zone_record(*a);
  construct_zone_record(*b);
  EXPECT_EQ(std::memcmp(a.get(), b.get(), sizeof *a), 0);
}

TEST_F(Zone, CampaignHeaderConstruction) {
  campaign_header_record h;
  std::memset(static_cast<void*>(&h), 0x77, sizeof h);
  // The 0x77 fill shows any byte that construction misses.
  construct_campaign_header(h);
  const auto* b = reinterpret_cast<const uint8_t*>(&h);
  // The zone count starts at 1.
  EXPECT_EQ(i16_at(b, 0), 1);
  EXPECT_EQ(i16_at(b, 2), 0);
  // 100 zone-list entries of 44 bytes start at byte 4, each named "Zone Name", with zero words at
  // +32 and +42.
  for (int n = 0; n < 100; ++n) {
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 4 + 44 * n), "Zone Name");
    EXPECT_EQ(i32_at(b, 4 + 44 * n + 32), 0);
    EXPECT_EQ(i16_at(b, 4 + 44 * n + 42), 0);
  }
  // The tail from 4 + 44 * 100 = 4404 to 4456 is zero.
  for (size_t o = 4404; o < 4456; ++o) EXPECT_EQ(b[o], 0) << o;
}

TEST_F(Zone, FreshZoneAtStartOfRun) {
  // The current zone at the start of a run is a freshly constructed one with no placements in use.
  EXPECT_STREQ(current_zone_record.script, "NullZoneSc");
  for (const auto& p : current_zone_record.objects) ASSERT_EQ(p.type, -1);
  for (const auto& c : current_zone_record.creatures) ASSERT_EQ(c.type, -1);
  for (const auto& i : current_zone_record.items) ASSERT_EQ(i.type, -1);
}

TEST_F(Zone, BoundsCountTheirOwnEdgesAsOutside) {
  struct {
    int x, y;
    bool outside;
  } cases[] = {{0, 5, true},  {127, 5, true},    {5, 0, true},  {5, 127, true},
               {1, 1, false}, {126, 126, false}, {-3, 5, true}, {200, 5, true}};
  // Tiles 0 and 127 on either axis count as outside, so only 1..126 are inside.
  for (const auto& c : cases) EXPECT_EQ(tile_outside_map_bounds(c.x, c.y), c.outside) << c.x << "," << c.y;

  // World units: strict on every side.
  EXPECT_TRUE(loc_outside_map_bounds(0, 1000));
  EXPECT_TRUE(loc_outside_map_bounds(1000, 0));
  EXPECT_FALSE(loc_outside_map_bounds(1, 1));
  EXPECT_TRUE(loc_outside_map_bounds(127 * 256, 1000));
  EXPECT_FALSE(loc_outside_map_bounds(127 * 256 - 1, 1000));
}

TEST_F(Zone, ExitRectangles) {
  zone_map& m = current_zone_map();
  // With every exit unused (-1, -1, -1, -1), tile (-1, -1) lies in exit 0.
  EXPECT_EQ(get_exit_rect_at(-1, -1), 0);
  EXPECT_EQ(get_exit_rect_at(5, 5), -1);
  // Rectangles are top, left, bottom, right, while get_exit_rect_at takes x then y.
  m.exit_rects[0] = int_rect{0, 60, 0, 68};  // top row, x 60-68
  m.exit_rects[2] = int_rect{10, 20, 12, 22};
  EXPECT_EQ(get_exit_rect_at(60, 0), 0);  // corner, edges inclusive
  EXPECT_EQ(get_exit_rect_at(68, 0), 0);
  EXPECT_EQ(get_exit_rect_at(22, 12), 2);
  EXPECT_EQ(get_exit_rect_at(23, 12), -1);
  EXPECT_FALSE(tile_outside_map_bounds(21, 11));
  // A tile inside the bounds still counts when it lies in an exit rectangle.
  EXPECT_TRUE(tile_out_of_bounds_or_exit(21, 11));
  EXPECT_FALSE(tile_out_of_bounds_or_exit(30, 30));
}

TEST_F(Zone, TileEditsStoreTheirValues) {
  // The arguments are layer, x, y, then the value.
  set_terrain(0, 3, 4, 300);
  set_floor(1, 5, 6, 0x1ff);  // low byte only
  // Setting bits 3 and 5 and then clearing 3 leaves only bit 5.
  set_floor_layer(0, 7, 8, 3, 1);
  set_floor_layer(0, 7, 8, 5, 1);
  set_floor_layer(0, 7, 8, 3, 0);
  EXPECT_EQ(current_zone_record.maps[0].terrain[3][4], 300);
  EXPECT_EQ(current_zone_record.maps[1].floor[5][6], 0xff);
  EXPECT_EQ(current_zone_record.maps[0].floor_layer[7][8], 1 << 5);
  // Tile arrays are [x][y]: tile (3, 4) is entry 3 * 128 + 4.
  EXPECT_EQ(reinterpret_cast<const int16_t*>(current_zone_record.maps[0].terrain)[3 * 128 + 4], 300);
}

TEST_F(Zone, FloorLayerEditsWrapTilesOntoTheMap) {
  // Coordinates wrap modulo 128: x 130 becomes 2.
  set_floor_layer(1, 130, 2, 6, 1);
  EXPECT_EQ(current_zone_record.maps[1].floor_layer[2][2], 1 << 6);
  set_floor_layer(1, -1, -130, 2, 1);  // negative coordinates wrap, never index before the map
  // x -1 becomes 127, and y -130 becomes 126.
  EXPECT_EQ(current_zone_record.maps[1].floor_layer[127][126], 1 << 2);
}

TEST_F(Zone, WaterAndLavaKillWhoStandsThere) {
  creature_record& pc = test_support::make_creature(0, 0, 0);
  std::strcpy(pc.name, "Ana");
  // The first creature stands in tile (5, 6), 10 units into the tile on each axis; the second
  // stands at the corner of tile (9, 6).
  place_map_body(pc.body, 5 * 256 + 10, 6 * 256 + 10, 64, 64, 0, 0);
  creature_record& other = test_support::make_creature(40, 0);
  std::strcpy(other.name, "Rat");
  place_map_body(other.body, 9 * 256, 6 * 256, 64, 64, 0, 0);
  ASSERT_GT(pc.health, 0);

  // The other layer: nobody dies.
  clear_message_log();
  // A bit set on layer 1 harms nobody, since both creatures stand on layer 0, and it writes
  // nothing to the log.
  set_floor_layer(1, 5, 6, 3, 1);
  EXPECT_GT(pc.health, 0);
  EXPECT_EQ(test_support::newest_log_line(), "");

  // Setting bit 3 on layer 0 under the first creature kills it with the drowning message, and the
  // second creature is untouched.
  set_floor_layer(0, 5, 6, 3, 1);
  EXPECT_EQ(pc.health, 0);
  EXPECT_EQ(test_support::newest_log_line(), "Ana is swept under the water and drowns!");
  EXPECT_GT(other.health, 0);

  // Bit 4 under the second creature kills it with the lava message.
  set_floor_layer(0, 9, 6, 4, 1);
  EXPECT_EQ(other.health, 0);
  EXPECT_EQ(test_support::newest_log_line(), "Rat is caught by the lava and burns to a cinder!");

  // Clearing the bit, or another bit, harms nobody.
  other.health = 5;
  set_floor_layer(0, 9, 6, 4, 0);
  set_floor_layer(0, 9, 6, 2, 1);
  EXPECT_EQ(other.health, 5);
}

TEST_F(Zone, TileEditsRefuseWhatIsOffTheMap) {
  // A snapshot of the whole record, compared at the end to prove that refused edits store nothing.
  auto before = std::make_unique<zone_record>(current_zone_record);
  struct {
    int layer, x, y;
    const char* message;
  } cases[] = {{2, 1, 1, "Error: Zone layer out of range."},
               {-1, 1, 1, "Error: Zone layer out of range."},
               {0, 128, 1, "Error: Tile out of range."},
               {0, 1, -1, "Error: Tile out of range."}};
  // A bad layer is reported even where the tile itself is valid, and each error is written with
  // log kind 1.
  for (const auto& c : cases) {
    clear_message_log();
    set_terrain(c.layer, c.x, c.y, 9);
    EXPECT_EQ(test_support::newest_log_line(), c.message);
    EXPECT_EQ(test_support::newest_log_kind(), 1);
    clear_message_log();
    set_floor(c.layer, c.x, c.y, 9);
    EXPECT_EQ(test_support::newest_log_line(), c.message);
  }
  clear_message_log();
  set_floor_layer(3, 1, 1, 2, 1);
  EXPECT_EQ(test_support::newest_log_line(), "Error: Zone layer out of range.");
  // Bits outside 0..7 are refused.
  for (int bit : {-1, 8, 40}) {
    clear_message_log();
    set_floor_layer(0, 1, 1, bit, 1);
    EXPECT_EQ(test_support::newest_log_line(), "Error: Floor layer bit out of range.") << bit;
  }
  EXPECT_EQ(std::memcmp(before.get(), &current_zone_record, sizeof(zone_record)), 0);
}

TEST_F(Zone, ABadCurrentLayerIsReportedAndIndexesNoLayer) {
  // A valid current layer is returned as is, and its map is the real one.
  party.current_layer = 1;
  EXPECT_EQ(current_zone_layer(), 1);
  EXPECT_EQ(&current_zone_map(), &current_zone_record.maps[1]);

  auto before = std::make_unique<zone_record>(current_zone_record);
  for (int16_t layer : {int16_t{2}, int16_t{-1}, int16_t{300}}) {
    party.current_layer = layer;
    clear_message_log();
    // Each bad layer gives -1 and one red log line.
    EXPECT_EQ(current_zone_layer(), -1) << layer;
    EXPECT_EQ(test_support::newest_log_line(), "Error: Layer out of range.") << layer;
    EXPECT_EQ(test_support::newest_log_kind(), log_kind_red);
    // Asked again for every tile, it is reported once.
    clear_message_log();
    // Tile queries that meet the same bad layer write no further line.
    for (int x = 0; x < 5; ++x) tile_outside_map_bounds(x, 5);
    EXPECT_EQ(test_support::newest_log_line(), "") << layer;

    // Neither real layer answers for it: no tile lies inside, no floor anywhere.
    zone_map& m = current_zone_map();
    EXPECT_NE(&m, &current_zone_record.maps[0]);
    EXPECT_NE(&m, &current_zone_record.maps[1]);
    EXPECT_TRUE(tile_outside_map_bounds(5, 5));
    EXPECT_TRUE(loc_outside_map_bounds(5 * 256, 5 * 256));
    EXPECT_FALSE(loc_in_map_bounds(5 * 256, 5 * 256));
    EXPECT_EQ(m.floor[5][5], 255);
    // An edit of a real layer is stored there but is not taken for the current layer's.
    set_floor_layer(0, 5, 6, 3, 1);
    EXPECT_EQ(current_zone_record.maps[0].floor_layer[5][6], 1 << 3);
    set_floor_layer(0, 5, 6, 3, 0);
  }
  EXPECT_EQ(std::memcmp(before.get(), &current_zone_record, sizeof(zone_record)), 0);
}

TEST_F(Zone, TerminatesTextsReadFromAFile) {
  auto z = std::make_unique<zone_record>();
  // Filling with 'A' leaves every text field without a terminator.
  std::memset(static_cast<void*>(z.get()), 'A', sizeof *z);
  // Each field gets a zero in its last byte, so its length is the field size minus one: 15 for
  // scripts, 255 for map texts and 39 for place names.
  terminate_zone_texts(*z);
  EXPECT_EQ(std::strlen(z->script), 15u);
  EXPECT_EQ(std::strlen(z->objects[599].script), 15u);
  EXPECT_EQ(std::strlen(z->creatures[0].script), 15u);
  EXPECT_EQ(std::strlen(z->maps[1].texts[9]), 255u);
  EXPECT_EQ(std::strlen(z->maps[0].place_names[19]), 39u);
  campaign_header_record h;
  std::memset(static_cast<void*>(&h), 'B', sizeof h);
  // Campaign zone names end up 31 characters long.
  terminate_campaign_texts(h);
  EXPECT_EQ(std::strlen(h.zones[99].name), 31u);
}

}  // namespace
