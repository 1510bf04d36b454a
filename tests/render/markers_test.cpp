// Ground markers: the destination ring pulses and fades over its last steps, stains soak in and
// stay, a new marker replaces its owner's older ones, and a full pool drops new ones.
#include "render/markers.h"

#include <gtest/gtest.h>

#include "support/world_fixtures.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/zone.h"

namespace {

// Each test starts from a reset world holding creature 3, whose body is placed here, and the world
// is reset again afterwards so marker_table starts empty for every test.
class MarkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_world();
    creature_record& c = test_support::make_creature(3);
    place_map_body(c.body, 2000, 2000, 64, 64, 64, 96);
  }
  void TearDown() override { test_support::reset_world(); }
  static int owned_by(int16_t owner) {
    int n = 0;
    // The bool sum counts only in-use records whose owner matches, so freed slots with stale
    // owners are ignored.
    for (const marker_record& m : marker_table) n += record_in_use(m) && m.owner == owner;
    return n;
  }
};

// A type 2 marker placed with 20 survives 19 updates and is freed on the 20th.
TEST_F(MarkerTest, ADestinationRingPulsesFadesAndGoes) {
  place_ground_marker(3, 3000, 3000, 2, 20);
  marker_record& ring = marker_table[0];
  ASSERT_EQ(ring.type, 2);
  EXPECT_EQ(int_rect_width(ring.body.box), 64) << "the creature's footprint";
  EXPECT_EQ(rect_width(ring.body.screen_box), 64);
  EXPECT_EQ(rect_height(ring.body.screen_box), 44);
  int16_t frames_seen = 0;
  int16_t last_frame = -1;
  float last_alpha = 1.0f;
  for (int step = 0; step < 19; ++step) {
    update_ground_markers();
    ASSERT_TRUE(record_in_use(ring)) << "step " << step;
    // This counts changes of pulse frame, so four or more changes show the ring is cycling through
    // its pictures.
    if (marker_pulse_frame(ring) != last_frame) ++frames_seen;
    last_frame = marker_pulse_frame(ring);
    const float a = marker_alpha(ring);
    // Alpha holds at 0.8 while lifetime is 16 or more, then drops on every later update.
    if (ring.lifetime < 16)
      EXPECT_LT(a, last_alpha) << "fading at lifetime " << ring.lifetime;
    else
      EXPECT_FLOAT_EQ(a, 0.8f);
    last_alpha = a;
  }
  EXPECT_GE(frames_seen, 4) << "the ring cycles through its four pictures";
  update_ground_markers();
  EXPECT_FALSE(record_in_use(ring)) << "gone at lifetime 0";
}

// Stain alpha starts at 0 and gains 1/16 per update (1 update gives 1/16, 7 give 7/16), then holds
// at 0.5 and the stain is never freed.
TEST_F(MarkerTest, AStainSoaksInAndStays) {
  place_ground_marker(3, 3000, 3000, 12, 8);
  marker_record& stain = marker_table[0];
  EXPECT_FLOAT_EQ(marker_alpha(stain), 0.0f);
  update_ground_markers();
  EXPECT_FLOAT_EQ(marker_alpha(stain), 1.0f / 16);
  for (int i = 0; i < 6; ++i) update_ground_markers();
  EXPECT_FLOAT_EQ(marker_alpha(stain), 7.0f / 16);
  for (int i = 0; i < 50; ++i) update_ground_markers();
  EXPECT_TRUE(record_in_use(stain));
  EXPECT_FLOAT_EQ(marker_alpha(stain), 0.5f);
}

TEST_F(MarkerTest, ANewMarkerFreesItsOwnersOlderOnesOnly) {
  place_ground_marker(3, 3000, 3000, 12, 8);
  make_marker(11, 500, 500, make_int_rect(0, 0, 64, 64), -1, 0);  // nobody's stain
  place_ground_marker(3, 3200, 3000, 2, 20);
  // Placing the ring freed creature 3's stain, leaving only the ring.
  EXPECT_EQ(owned_by(3), 1);
  EXPECT_EQ(owned_by(-1), 1) << "an ownerless stain is nobody's older marker";
  remove_char_markers(3);
  EXPECT_EQ(owned_by(3), 0);
  // A creature off the current layer gets none.
  creatures[3].body.layer = 1;
  place_ground_marker(3, 3000, 3000, 2, 20);
  EXPECT_EQ(owned_by(3), 0);
}

TEST_F(MarkerTest, AFullPoolDropsNewMarkers) {
  // Every slot is filled and each marker's owner equals its slot index, so owner 3 holds slot 3.
  for (int16_t n = 0; n < marker_slots; ++n) make_marker(10, 100 * n, 0, make_int_rect(0, 0, 64, 64), n, 0);
  place_ground_marker(3, 3000, 3000, 2, 20);
  EXPECT_EQ(owned_by(3), 1) << "slot 3's own stain gave way";
  // The pool is full again, so this owner-400 marker is dropped.
  make_marker(10, 0, 0, make_int_rect(0, 0, 64, 64), 400, 0);
  EXPECT_EQ(owned_by(400), 0);
}

}  // namespace
