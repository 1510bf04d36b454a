// The travel map: which zones and arrows it shows, and travelling between the demo's zones.
#include "ui/travel_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "kit/keys.h"
#include "kit/window.h"
#include "rules/zones.h"
#include "support/demo_world.h"
#include "support/fake_clock.h"
#include "support/log_lines.h"
#include "support/screen_pictures.h"
#include "ui/events.h"
#include "world/message_log.h"
#include "world/game_window.h"
#include "ui/windows.h"
#include "world/creatures.h"
#include "world/party_record.h"
#include "world/files.h"
#include "world/utilities.h"
#include "world/zone.h"
#include "world/window_slots.h"

namespace {

point fake_mouse{0, 0};
point read_fake_mouse() { return fake_mouse; }

// A click on piece 0 of the zone (its square) or an arrow (entrance + 1), window relative.
void click_piece(int16_t zone, int16_t piece) {
  const point p = rect_center(get_travel_map_rect(zone, piece));
  click_travel_map(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), -1);
}

class TravelMap : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test_support::load_demo_world(2));
    init_window_slots();
    set_rect(game_area_rect, 0, 0, 1024, 768);
    window_rect = game_area_rect;
  }
  void TearDown() override { test_support::unload_demo_world(); }
  // The party stands in the zone, as after arriving through the entrance.
  void arrive(int16_t zone, int16_t entrance) {
    enter_zone(zone, 0, entrance);
    game_mode = game_mode_exploring;
    ui_mode = ui_mode_idle;
  }
  static bool near_entry(int16_t zone, int16_t entrance) {
    const point want = current_zone_record.entry_points[entrance];
    const point got = creatures[0].body.tile;
    return party.current_zone == zone && std::abs(got.x - want.x) <= 3 && std::abs(got.y - want.y) <= 3;
  }
  test_support::fake_clock clock_{30000};
};

TEST_F(TravelMap, ZonesShowByRegionStateAndStoryStage) {
  campaign_header.zone_count = 22;
  party.misc_words[misc_travel_map_a] = 0;
  struct shown_case {
    int16_t zone, state;
    bool shown;
  } cases[] = {{3, 1, true}, {4, 3, true}, {5, 0, false}, {6, 4, false}, {2, 2, false}, {10, 2, false}};
  for (const shown_case& c : cases) {
    party.zone_states[c.zone] = c.state;
    EXPECT_EQ(zone_on_travel_map(c.zone), c.shown) << "zone " << c.zone << " state " << c.state;
  }
  campaign_header.zone_count = 4;
  EXPECT_FALSE(zone_on_travel_map(4)) << "beyond the campaign's zones";
  // From story stage 100 only zone 16 shows, with only entrance 1.
  campaign_header.zone_count = 22;
  party.misc_words[misc_travel_map_a] = 2;
  party.zone_states[15] = party.zone_states[16] = 2;
  party.exits_found[16] = 0x0f;
  set_flag(sdf_row_campaign, 0, 100);
  EXPECT_FALSE(zone_on_travel_map(15));
  EXPECT_TRUE(zone_on_travel_map(16));
  for (int16_t e = 0; e < 4; ++e) EXPECT_EQ(zone_has_entry_arrow(16, e), e == 1) << e;
}

TEST_F(TravelMap, ThePartyTravelsBetweenTwoDemoZonesAndOnlyToOpenOnes) {
  arrive(3, 1);
  party.zone_states[4] = 4;  // cleared for good: not on the map
  leave_zone_to_travel_map();
  ASSERT_EQ(game_mode, game_mode_travel_map);
  EXPECT_EQ(travel_left_zone, 3);
  EXPECT_EQ(party.misc_words[misc_travel_map_a], 0);
  EXPECT_TRUE(window_kind_open(travel_map_window_kind));
  click_piece(4, 0);
  EXPECT_EQ(game_mode, game_mode_travel_map) << "a zone that is not open cannot be chosen";
  // Enter and Escape do nothing here.
  handle_window_event([] {
    kit::window_event e;
    e.type = 6;
    e.kit_key_code = kit::key_escape;
    return e;
  }());
  handle_window_event([] {
    kit::window_event e;
    e.type = 6;
    e.kit_key_code = kit::key_enter;
    return e;
  }());
  EXPECT_EQ(game_mode, game_mode_travel_map);

  // Heard of: the square takes the zone's default entrance (2 in the demo's zone list).
  party.zone_states[4] = 1;
  click_piece(4, 0);
  EXPECT_EQ(game_mode, game_mode_exploring);
  EXPECT_FALSE(window_kind_open(travel_map_window_kind));
  EXPECT_TRUE(near_entry(4, 2));

  // Back to the mill's race through a found exit's arrow, which wins over the square.
  party.exits_found[3] |= 8;
  leave_zone_to_travel_map();
  EXPECT_EQ(party.zone_states[4], 3);
  click_piece(3, 4);
  EXPECT_TRUE(near_entry(3, 3));
}

// On a screen lower than the map it scrolls: the mouse at the screen's foot brings the map's
// foot (a zone whose square lies below the first 600 pixels) into view, never past the map's
// edge, and the up arrow takes it back. A map that fits does not move.
TEST_F(TravelMap, AMapTallerThanTheScreenScrollsToShowItsFoot) {
  campaign_header.zone_count = 22;
  arrive(3, 1);
  party.zone_states[8] = 1;  // its square lies at y 624 of the map
  set_rect(window_rect, 0, 0, 1024, 600);
  game_area_rect = window_rect;
  leave_zone_to_travel_map();
  auto on_screen = [](int16_t zone) {
    short_rect r = get_travel_map_rect(zone, 0);
    const short_rect w = get_window_rect(travel_map_window_kind);
    offset_rect(r, w.left, w.top);
    return rect_in_rect(r, window_rect);
  };
  EXPECT_TRUE(on_screen(3)) << "the zone left is out of view";
  EXPECT_FALSE(on_screen(8));
  for (int n = 0; n < 40; ++n) scroll_travel_map(512, 595);
  EXPECT_TRUE(on_screen(8)) << "the map's foot stays out of reach";
  EXPECT_EQ(get_window_rect(travel_map_window_kind).bottom, 600) << "scrolled past the map's edge";
  arrow_key_flags[1] = 1;  // the up arrow held
  for (int n = 0; n < 40; ++n) scroll_travel_map(512, 300);
  arrow_key_flags[1] = 0;
  EXPECT_EQ(get_window_rect(travel_map_window_kind).top, 0);
  // The party goes back into the zone it came from.
  click_piece(3, 0);
  ASSERT_EQ(game_mode, game_mode_exploring);

  set_rect(window_rect, 0, 0, 1024, 768);
  leave_zone_to_travel_map();
  const short_rect before = get_window_rect(travel_map_window_kind);
  for (int n = 0; n < 10; ++n) scroll_travel_map(512, 765);
  EXPECT_EQ(get_window_rect(travel_map_window_kind).top, before.top) << "a map that fits moved";
}

TEST_F(TravelMap, ADefaultEntranceOutOfRangeIsRefusedAndTheArrowsStillWork) {
  arrive(3, 1);
  party.zone_states[4] = 1;
  campaign_header.zones[4].travel_group = 9;
  leave_zone_to_travel_map();
  click_piece(4, 0);
  EXPECT_EQ(game_mode, game_mode_travel_map);
  EXPECT_EQ(test_support::newest_log_line(), "Error: Default entrance 9 of zone 4 out of range.");
  EXPECT_EQ(test_support::newest_log_kind(), log_kind_red);
  party.exits_found[4] = 1;
  click_piece(4, 1);
  EXPECT_TRUE(near_entry(4, 0));
}

// Whatever the flags leave on the map, the party is never held there: with no zone it can
// choose, Escape (or a click) takes it back into the zone it left. A map with a choice keeps
// Escape doing nothing.
TEST_F(TravelMap, AMapWithNothingToChooseLeadsBackToTheZoneLeft) {
  struct empty_case {
    const char* name;
    void (*empty_the_map)();
  } cases[] = {
      {"every zone forgotten", [] { std::fill(std::begin(party.zone_states), std::end(party.zone_states), 0); }},
      {"the story's last stage before its zone is known",
       [] {
         set_flag(sdf_row_campaign, 0, 100);
         party.zone_states[16] = 0;
       }},
      {"a broken default entrance and no exit found",
       [] {
         for (int16_t z = 3; z <= 9; ++z) {
           campaign_header.zones[z].travel_group = 9;
           party.exits_found[z] = 0;
         }
       }},
  };
  for (const empty_case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(test_support::load_demo_world(2));
    init_window_slots();
    arrive(3, 1);
    leave_zone_to_travel_map();
    ASSERT_EQ(game_mode, game_mode_travel_map);
    c.empty_the_map();
    click_travel_map(0, 0, 101);  // no other code leads out
    ASSERT_EQ(game_mode, game_mode_travel_map);
    handle_window_event([] {
      kit::window_event e;
      e.type = 6;
      e.kit_key_code = kit::key_escape;
      return e;
    }());
    EXPECT_EQ(game_mode, game_mode_exploring);
    EXPECT_EQ(party.current_zone, 3);
    EXPECT_FALSE(window_kind_open(travel_map_window_kind));
    set_flag(sdf_row_campaign, 0, 0);
  }
}

TEST(TravelMapPicture, TheMapLooksAlikeOnBothBackEnds) {
  const test_support::screen_pictures shot = test_support::draw_on_both_back_ends(
      1024, 768, "travel_map",
      [] {
        load_campaign_header();
        party.zone_states[3] = 3;
        party.zone_states[4] = 1;
        party.exits_found[3] = 2 | 8;
        party.misc_words[misc_travel_map_a] = 0;
        game_mode = game_mode_travel_map;
        open_window(travel_map_window_kind, travel_map_width, travel_map_height, 0, 0);
        const short_rect w = get_window_rect(travel_map_window_kind);
        const point over = rect_center(get_travel_map_rect(4, 0));
        fake_mouse = point{w.left + over.x, w.top + over.y};
        set_mouse_point_source(read_fake_mouse);
      },
      [] {
        const short_rect w = get_window_rect(travel_map_window_kind);
        draw_travel_map(w.left, w.top);
        set_mouse_point_source(nullptr);
        EXPECT_TRUE(party.exits_found[4] & 4) << "drawing a zone finds its default entrance";
      });
  ASSERT_TRUE(shot.error.empty()) << shot.error;
  EXPECT_GT(test_support::inked_pixels(shot.shots[0], 1024, 0, 0, 1024, 768), 500000);
  EXPECT_LT(shot.mismatches, 1024 * 768 / 1000);
}

// The help text stays inside its framed box (16, 16, 350 x 90): no light text pixel lies on the
// box's bottom frame or below it, on either back end.
TEST(TravelMapPicture, TheHelpTextFitsItsBox) {
  constexpr int width = 1024, height = 768;
  short_rect w{};
  const test_support::screen_pictures shot = test_support::draw_on_both_back_ends(
      width, height, "travel_map_help",
      [&w] {
        load_campaign_header();
        party.zone_states[3] = 3;
        party.zone_states[4] = 1;
        party.misc_words[misc_travel_map_a] = 0;
        game_mode = game_mode_travel_map;
        open_window(travel_map_window_kind, travel_map_width, travel_map_height, 0, 0);
        w = get_window_rect(travel_map_window_kind);
      },
      [&w] { draw_travel_map(w.left, w.top); });
  ASSERT_TRUE(shot.error.empty()) << shot.error;
  for (int k = 0; k < 2; ++k) {
    int light = 0;
    for (int y = w.top + 16 + 90 - 10; y < w.top + 16 + 90 + 12; ++y)
      for (int x = w.left + 16; x < w.left + 16 + 350; ++x) {
        const uint8_t* p = &shot.shots[k][(static_cast<size_t>(y) * width + x) * 4];
        if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++light;
      }
    EXPECT_EQ(light, 0) << "back end " << k;
  }
}

// The name plate of a zone at the map's right edge stays on the map: on a screen wider than
// the map, nothing is drawn beside it.
TEST(TravelMapPicture, TheNamePlateOfAZoneAtTheEdgeStaysOnTheMap) {
  constexpr int width = 1280, height = 800;
  short_rect w{};
  const test_support::screen_pictures shot = test_support::draw_on_both_back_ends(
      width, height, "travel_map_edge_plate",
      [&w] {
        set_rect(window_rect, 0, 0, width, height);
        game_area_rect = window_rect;
        load_campaign_header();
        party.zone_states[3] = 3;
        party.misc_words[misc_travel_map_a] = 0;
        game_mode = game_mode_travel_map;
        open_window(travel_map_window_kind, travel_map_width, travel_map_height, 0, 0);
        w = get_window_rect(travel_map_window_kind);
        const point over = rect_center(get_travel_map_rect(3, 0));
        fake_mouse = point{w.left + over.x, w.top + over.y};
        set_mouse_point_source(read_fake_mouse);
      },
      [&w] {
        draw_travel_map(w.left, w.top);
        set_mouse_point_source(nullptr);
      });
  ASSERT_TRUE(shot.error.empty()) << shot.error;
  for (int k = 0; k < 2; ++k) {
    const std::vector<uint8_t>& p = shot.shots[k];
    EXPECT_EQ(test_support::inked_pixels(p, width, w.right, 0, width, height) +
                  test_support::inked_pixels(p, width, 0, 0, w.left, height),
              0)
        << k;
  }
}

}  // namespace
