/*
 * Tests map_body, which holds a position, a tile, a movement step and two boxes, together with the
 * who_id accessors that find a body from an id. Byte-level checks pin the saved layout. Placement,
 * move and heading checks confirm that the movement box and the screen picture stay tied to the
 * position. Id checks cover the creature and object ranges, and the neutral answers for ids that
 * name nothing or name a body out of play.
 */
#include "world/map_body.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/world_fixtures.h"
#include "world/coordinates.h"
#include "script/global_tables.h"
#include "world/map_objects.h"
#include "world/party_record.h"
#include "rules/combat.h"

namespace {

class MapBody : public ::testing::Test {
 protected:
  // Each test starts from freshly constructed global tables, the call that also fills the
  // read-only tables behind distances and directions.
  void SetUp() override { construct_global_tables(); }
};

template <typename T>
T read_at(const map_body& body, size_t offset) {
  T v;
  // memcpy reads the bytes at any offset, so unaligned reads and type punning are avoided.
  std::memcpy(&v, reinterpret_cast<const unsigned char*>(&body) + offset, sizeof v);
  return v;
}

TEST_F(MapBody, LayoutIsTheSavedOne) {
  map_body b;
  b.position = {0x01020304, -2};
  b.tile = {7, 8};
  b.layer = 1;
  b.speed = 32;
  b.step_x = -5;
  b.step_y = 6;
  b.direction = 63;
  b.box = {100, 200, 300, 400};
  b.screen_box = {-1, -2, -3, -4};
  // Offsets: position at 0 and 4, tile at 8 and 12, then the five int16 fields from 16 to 24. Two
  // padding bytes sit at 26, the box runs from 28 to 43 and screen_box from 44 to 51.
  EXPECT_EQ(read_at<int32_t>(b, 0), 0x01020304);
  EXPECT_EQ(read_at<uint8_t>(b, 0), 0x04);  // little-endian
  EXPECT_EQ(read_at<int32_t>(b, 4), -2);
  EXPECT_EQ(read_at<int32_t>(b, 8), 7);
  EXPECT_EQ(read_at<int32_t>(b, 12), 8);
  EXPECT_EQ(read_at<int16_t>(b, 16), 1);
  EXPECT_EQ(read_at<int16_t>(b, 18), 32);
  EXPECT_EQ(read_at<int16_t>(b, 20), -5);
  EXPECT_EQ(read_at<int16_t>(b, 22), 6);
  EXPECT_EQ(read_at<int16_t>(b, 24), 63);
  EXPECT_EQ(read_at<uint16_t>(b, 26), 0);  // padding is zeroed
  EXPECT_EQ(read_at<int32_t>(b, 28), 100);
  EXPECT_EQ(read_at<int32_t>(b, 40), 400);
  EXPECT_EQ(read_at<int16_t>(b, 44), -1);
  EXPECT_EQ(read_at<int16_t>(b, 50), -4);

  // init_map_body must clear every byte, padding included, so the body matches a zeroed one byte
  // for byte.
  init_map_body(b);
  const map_body zero{};
  EXPECT_EQ(std::memcmp(&b, &zero, sizeof b), 0);
  for (size_t i = 0; i < sizeof b; ++i) EXPECT_EQ(read_at<uint8_t>(b, i), 0) << i;
}

TEST_F(MapBody, PlaceStopsTheBodyAndStandsThePictureOnIt) {
  map_body b;
  b.direction = 20;
  b.speed = 9;
  b.step_x = 3;
  // The tile is the position over 256, so 300 gives 1 and 600 gives 2. The box is 64 wide and 32
  // tall from the position. Direction survives, while speed and both steps are zeroed.
  place_map_body(b, 300, 600, 64, 32, 40, 80);
  EXPECT_EQ(b.position.x, 300);
  EXPECT_EQ(b.position.y, 600);
  EXPECT_EQ(b.tile.x, 1);
  EXPECT_EQ(b.tile.y, 2);
  EXPECT_EQ(b.direction, 20);
  EXPECT_EQ(b.speed, 0);
  EXPECT_EQ(b.step_x, 0);
  EXPECT_EQ(b.step_y, 0);
  EXPECT_EQ(b.box.top, 600);
  EXPECT_EQ(b.box.left, 300);
  EXPECT_EQ(b.box.bottom, 632);
  EXPECT_EQ(b.box.right, 364);
  EXPECT_EQ(rect_width(b.screen_box), 40);
  EXPECT_EQ(rect_height(b.screen_box), 80);
}

TEST_F(MapBody, MovingKeepsBoxAndPictureWithTheBody) {
  map_body b;
  place_map_body(b, 512, 512, 64, 64, 30, 50);
  const short_rect start_screen = b.screen_box;
  // Moving by -600 takes x from 512 to -88, whose tile floors to -1 instead of truncating to 0.
  move_map_body_by(b, -600, 20);
  EXPECT_EQ(b.position.x, -88);
  EXPECT_EQ(b.tile.x, -1);  // toward minus infinity
  EXPECT_EQ(b.tile.y, 2);
  EXPECT_EQ(b.box.left, -88);
  EXPECT_EQ(b.box.top, 532);
  EXPECT_EQ(int_rect_width(b.box), 64);
  EXPECT_EQ(rect_width(b.screen_box), 30);
  EXPECT_EQ(rect_height(b.screen_box), 50);
  move_map_body_by(b, 600, -20);
  move_map_body_by(b, 0, 0);
  // After moving back and making a zero move, the picture's bottom matches a freshly placed body
  // given the same zero move, so the screen box follows the position.
  EXPECT_EQ(b.screen_box.bottom, [&] {
    map_body c;
    place_map_body(c, 512, 512, 64, 64, 30, 50);
    move_map_body_by(c, 0, 0);
    return c.screen_box.bottom;
  }());
  EXPECT_EQ(rect_width(b.screen_box), rect_width(start_screen));

  move_map_body_to(b, 1000, 2000);
  EXPECT_EQ(b.position.x, 1000);
  EXPECT_EQ(b.box.top, 2000);
  // Moving the box to (10, 20) moves the position with it, because the box is anchored at the
  // position.
  move_map_body_box_to(b, 10, 20);
  EXPECT_EQ(b.position.x, 10);
  EXPECT_EQ(b.position.y, 20);
}

TEST_F(MapBody, ADisplacedBoxIsReanchoredAtThePosition) {
  map_body b;
  place_map_body(b, 100, 100, 64, 32, 20, 20);
  offset_int_rect(b.box, 7, -3);  // something pushed the box off the body
  // The move rebuilds the box from the position and its 64 by 32 size, dropping the 7, -3
  // displacement.
  move_map_body_by(b, 10, 0);
  EXPECT_EQ(b.box.left, 110);
  EXPECT_EQ(b.box.top, 100);
  EXPECT_EQ(b.box.right, 174);
  EXPECT_EQ(b.box.bottom, 132);
}

TEST_F(MapBody, PictureResizeIsReseatedByAZeroMove) {
  map_body b;
  place_map_body(b, 1000, 1000, 64, 64, 20, 20);
  move_map_body_by(b, 0, 0);
  const short_rect small = b.screen_box;
  b.screen_box.top = static_cast<int16_t>(b.screen_box.bottom - 60);
  b.screen_box.right = static_cast<int16_t>(b.screen_box.left + 40);
  // The zero move keeps the bottom and re-centres the resized picture. Widening from 20 to 40
  // shifts the left edge 10 outward.
  move_map_body_by(b, 0, 0);
  EXPECT_EQ(b.screen_box.bottom, small.bottom);  // still standing on the same footprint
  EXPECT_EQ(rect_height(b.screen_box), 60);
  EXPECT_EQ(rect_width(b.screen_box), 40);
  EXPECT_EQ(b.screen_box.left, small.left - 10);  // centred on the same column
}

TEST_F(MapBody, SpeedFacingAndHeading) {
  map_body b;
  // Directions take 64 steps: 0 is north with a step of (0, -32), and 48 is east with (32, 0). 70
  // wraps to 6, and -16 wraps to 48.
  set_map_body_facing(b, 48);
  set_map_body_speed(b, 32);
  EXPECT_EQ(b.step_x, 32);
  EXPECT_EQ(b.step_y, 0);
  set_map_body_facing(b, 0);
  EXPECT_EQ(b.step_x, 0);
  EXPECT_EQ(b.step_y, -32);
  set_map_body_facing(b, 70);  // the same angle as 6
  EXPECT_EQ(b.direction, 6);
  set_map_body_facing(b, -16);
  EXPECT_EQ(b.direction, 48);

  place_map_body(b, 1000, 1000, 64, 64, 10, 10);
  head_map_body_to(b, 1010, 1000, 32);  // 10 east at speed 32: lands in one step
  EXPECT_EQ(b.direction, 48);
  EXPECT_EQ(b.speed, 32);
  // The step is cut to the remaining 10 units, while speed keeps 32.
  EXPECT_EQ(b.step_x, 10);
  EXPECT_EQ(b.step_y, 0);
  int_rect next = get_map_body_next_box(b);
  EXPECT_EQ(next.left, 1010);
  EXPECT_EQ(next.top, 1000);

  head_map_body_to(b, 1000, 0, 20);
  EXPECT_EQ(b.direction, 0);
  EXPECT_EQ(b.step_x, 0);
  EXPECT_EQ(b.step_y, -20);
  head_map_body_to(b, 1000 + 3000, 1000 + 3000, 40);  // far: full steps
  // South-east is direction 40. Spreading 40 units over the diagonal gives 28 on each axis, since
  // 40 / √2 is about 28.3.
  EXPECT_EQ(b.direction, 40);
  EXPECT_EQ(b.step_x, 28);
  EXPECT_EQ(b.step_y, 28);
  head_map_body_to(b, 1000, 1000, 40);  // already there: no step
  EXPECT_EQ(b.step_x, 0);
  EXPECT_EQ(b.step_y, 0);

  b.layer = 1;
  EXPECT_EQ(get_map_body_layer(b), 1);
  // The centre is the box centre: 1000 + 64 / 2 = 1032.
  EXPECT_EQ(get_map_body_center(b).x, 1032);
}

TEST_F(MapBody, WhoIdRanges) {
  const struct {
    who_id who;
    int16_t kind;
  } cases[] = {{-5, 0},  {-1, 0},   {0, 1},    {7, 1},    {229, 1},   {230, 0},
               {999, 0}, {1000, 2}, {1599, 2}, {1600, 0}, {32767, 0}, {-32768, 0}};
  // Kind 1 covers ids 0 to 229 and kind 2 covers ids 1000 to 1599. Every other id, negatives
  // included, is kind 0. An object's slot is its id minus 1000.
  for (const auto& c : cases) {
    EXPECT_EQ(get_who_kind(c.who), c.kind) << c.who;
    EXPECT_EQ(who_is_char(c.who), c.kind == 1) << c.who;
    EXPECT_EQ(who_is_object(c.who), c.kind == 2) << c.who;
  }
  EXPECT_EQ(who_object_slot(1599), 599);
  EXPECT_EQ(object_who(0), 1000);
}

TEST_F(MapBody, IdsThatNameNothingAnswerNeutrally) {
  // Each id here lies outside both ranges. It reports not ok and not on the layer, with a zero
  // location, zero boxes and a zero cell.
  for (who_id who : {-5, -1, 230, 999, 1600}) {
    SCOPED_TRACE(who);
    EXPECT_FALSE(who_ok(who));
    EXPECT_FALSE(who_on_current_layer(who));
    EXPECT_EQ(get_who_loc(who).x, 0);
    EXPECT_EQ(get_who_loc(who).y, 0);
    EXPECT_EQ(get_who_screen_height(who), 0);
    int_rect box = get_who_box(who);
    EXPECT_TRUE(box.top == 0 && box.left == 0 && box.bottom == 0 && box.right == 0);
    point cell = get_who_center_cell(who);
    EXPECT_TRUE(cell.x == 0 && cell.y == 0);
    short_rect s = get_who_screen_box(who);
    EXPECT_TRUE(s.top == 0 && s.left == 0 && s.bottom == 0 && s.right == 0);
  }
}

bool same_box(const int_rect& a, const int_rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

bool same_box(const short_rect& a, const short_rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// What every accessor answers for a live creature or object, in each of the states that
// matter: standing, destroyed (objects) or away from the party (a party slot not present).
TEST_F(MapBody, WhoAccessorsFollowTheStateOfWhatTheIdNames) {
  map_object_record& door = map_objects[5];
  ASSERT_TRUE(init_object_of_type(door, 3, 640, 384, 0, "", 0));
  creature_record& pc = test_support::make_creature(3);
  move_map_body_to(pc.body, 1024, 768);
  const who_id door_who = object_who(5);
  const who_id pc_who = 3;

  struct expected {
    bool ok, on_layer, box_given;
  };
  // Position and screen box come back in every state. The movement box comes back only when
  // box_given is set, and the centre cell only when the body is on the current layer; otherwise
  // each is zero.
  auto check = [](who_id who, const map_body& body, expected e) {
    EXPECT_EQ(who_ok(who), e.ok);
    EXPECT_EQ(who_on_current_layer(who), e.on_layer);
    // The position and the screen box answer whatever the state.
    EXPECT_EQ(get_who_loc(who).x, body.position.x);
    EXPECT_EQ(get_who_loc(who).y, body.position.y);
    EXPECT_TRUE(same_box(get_who_screen_box(who), body.screen_box));
    EXPECT_EQ(get_who_screen_height(who), rect_height(body.screen_box));
    EXPECT_TRUE(same_box(get_who_box(who), e.box_given ? body.box : int_rect{}));
    const point centre = int_rect_center(body.box);
    const point cell = e.on_layer ? world_to_cell(centre.x, centre.y) : point{};
    EXPECT_EQ(get_who_center_cell(who).x, cell.x);
    EXPECT_EQ(get_who_center_cell(who).y, cell.y);
  };

  {
    SCOPED_TRACE("standing door");
    check(door_who, door.body, {true, true, true});
    // The door's box centre x is 640 + 32 = 672, which lies in 128-unit cell 5.
    EXPECT_EQ(get_who_center_cell(door_who).x, (640 + 32) / 128);
  }
  {
    SCOPED_TRACE("standing party member");
    check(pc_who, pc.body, {true, true, true});
  }
  {
    SCOPED_TRACE("door on the other layer");
    party.current_layer = 1;
    check(door_who, door.body, {true, false, true});
    party.current_layer = 0;
  }
  {
    SCOPED_TRACE("destroyed door");
    // A destroyed object has state 1. It fails the ok and layer checks but keeps its box and
    // position.
    kill_object(door, 0);
    ASSERT_EQ(door.state, 1);
    check(door_who, door.body, {false, false, true});
    EXPECT_EQ(get_who_loc(door_who).x, 640);
  }
  {
    SCOPED_TRACE("party member away");
    // Presence 0 takes a party member out of play: not ok, with no box and no cell, though its
    // location still reads 1024.
    pc.presence = 0;
    check(pc_who, pc.body, {false, false, false});
    EXPECT_EQ(get_who_loc(pc_who).x, 1024);
  }
}

}  // namespace
