// Clicks, drags and the cursor on the demo's start zone, through the event callback; and the
// selection list's own rules.
#include "ui/mouse.h"
#include "world/mouseover.h"
#include "rules/selection.h"
#include "ui/talk_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "world/char_slots.h"
#include "rules/combat.h"
#include "rules/ability_engine.h"
#include "rules/movement.h"
#include "rules/zones.h"
#include "support/demo_world.h"
#include "support/drawn_text.h"
#include "support/key_presses.h"
#include "support/map_canvas.h"
#include "support/fake_clock.h"
#include "support/log_lines.h"
#include "support/mouse_events.h"
#include "support/world_fixtures.h"
#include "ui/events.h"
#include "ui/hints.h"
#include "world/game_window.h"
#include "ui/windows.h"
#include "world/blockage.h"
#include "world/combat_turn.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/map_objects.h"
#include "world/message_log.h"
#include "world/notices.h"
#include "world/party_record.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "render/creature_drawing.h"
#include "render/map_drawing.h"
#include "render/text.h"
#include "render/draw.h"
#include "render/draw_list.h"
#include "world/hint_state.h"
#include "world/window_slots.h"
#include "kit/keys.h"
#include "ui/screen_drawing.h"
#include "rules/attacks.h"
#include "world/items.h"

namespace {

using test_support::button_event;
using test_support::fake_mouse;
using test_support::read_fake_mouse;

point centre_of(const short_rect& r) { return point{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// In the message log, or (long texts) in the floating message box.
bool logged(const std::string& text, int lines = 12) {
  for (int back = 0; back < lines; ++back)
    if (test_support::newest_log_line(back) == text) return true;
  return text == terrain_string;
}

class StartZoneMouse : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test_support::load_demo_world(4));
    enter_zone(3, 1, 1);
    set_window_rects(1280, 800);
    game_area_rect = window_rect;
    update_screen_center();
    set_mouse_point_source(read_fake_mouse);
    view_on(0);
    select_party(0);
    talk_state = talk_state_record{};
  }
  void TearDown() override {
    set_mouse_point_source(nullptr);
    test_support::unload_demo_world();
  }

  // The view centred on a creature, the party's sight and every screen box brought up to date.
  void view_on(int16_t slot) { view_at(creatures[slot].body.position); }
  void view_at(point p) {
    set_view_center(p.x, p.y);
    view_center_tile = world_to_tile(p.x, p.y);
    update_visible_tiles();
    for (creature_record& c : creatures)
      if (c.type >= 0) update_char_screen_rect(c);
    for (map_object_record& o : map_objects)
      if (o.type >= 0) update_object_screen_rect(o);
  }
  point screen_of(int16_t slot) const { return centre_of(get_char_hover_rect(slot)); }

  // A healing draught put in the member's pack and aimed from its star: the game asks whom it
  // is for (ui_mode 2) with the engine locked.
  void give_draught(int16_t slot) {
    item_record& d = creatures[slot].items[30];
    d = item_record{};
    d.type = 10;  // the demo's healing draught
    d.amount = 1;
    ASSERT_TRUE(item_has_usable_ability(d));
    select_party(0);
    prompt_ability_target(slot, -1, get_item_ability(d), 30);
  }

  // A point of the creature's drawn figure, the first from the top of its screen box (its head)
  // that also meets the condition; (-1, -1) when none does.
  template <typename Condition>
  point figure_point(int16_t slot, Condition condition) const {
    const short_rect& b = creatures[slot].body.screen_box;
    for (int y = b.top - 40; y < b.bottom + 10; ++y)
      for (int x = b.left - 40; x < b.right + 40; ++x)
        if (creature_shows_at(slot, x, y) && condition(point{x, y})) return point{x, y};
    return point{-1, -1};
  }

  void press_at(point p) {
    fake_mouse = p;
    handle_window_event(button_event(3, 1));
  }
  void release_at(point p, int32_t button = 1) {
    fake_mouse = p;
    handle_window_event(button_event(2, button));
  }
  void click_at(point p, int32_t button = 1) {
    fake_mouse = p;
    handle_window_event(button_event(3, button));
    handle_window_event(button_event(2, button));
  }

  // A 128-unit cell near the party, explored, open to walk on, with nothing to hit over it.
  bool find_open_ground(point& world, point& screen) const {
    const point from = creatures[0].body.position;
    for (int r = 4; r <= 10; ++r)
      for (int dx = -r; dx <= r; ++dx)
        for (int dy : {-r, r}) {
          point w{(from.x / 128 + dx) * 128, (from.y / 128 + dy) * 128};
          const point tile = world_to_tile(w.x, w.y);
          if (!tile_is_explored(tile.x, tile.y)) continue;
          if (!rect_is_passable(int_rect{w.y, w.x, w.y + 128, w.x + 128}, nullptr, true)) continue;
          if (!char_can_stand_at(0, w.x, w.y)) continue;
          const point s = world_to_screen(w.x + 64, w.y + 64);
          if (!point_in_rect(s.x, s.y, game_area_rect)) continue;
          const point back = screen_to_world(s.x, s.y);
          if (back.x / 128 != w.x / 128 || back.y / 128 != w.y / 128) continue;
          if (find_who_at_point(static_cast<int16_t>(s.x), static_cast<int16_t>(s.y)) >= 0) continue;
          world = w;
          screen = s;
          return true;
        }
    return false;
  }

  test_support::fake_clock clock_;
};

TEST_F(StartZoneMouse, AClickOnOpenGroundWalksTheSelectedPartyThere) {
  point ground, screen;
  ASSERT_TRUE(find_open_ground(ground, screen));
  const int32_t before = dist_exact(creatures[0].body.position.x, creatures[0].body.position.y, ground.x, ground.y);
  click_at(screen);
  EXPECT_TRUE(char_is_moving(creatures[0]));
  test_support::run_movement_steps(clock_, 300);
  const int32_t after = dist_exact(creatures[0].body.position.x, creatures[0].body.position.y, ground.x, ground.y);
  EXPECT_LT(after, 384) << "from " << before;
  EXPECT_EQ(ui_mode, ui_mode_idle);
}

TEST_F(StartZoneMouse, APickingModeIsCanceledByAClickOnGroundWhichStillMoves) {
  point ground, screen;
  ASSERT_TRUE(find_open_ground(ground, screen));
  // A draught aimed from the pack: the engine is locked while it asks whom it is for.
  give_draught(0);
  ASSERT_EQ(ui_mode, ui_mode_pick_friend);
  ASSERT_TRUE(abil_is_locked());
  click_at(screen);
  EXPECT_TRUE(logged("Action canceled."));
  EXPECT_EQ(ui_mode, ui_mode_idle);
  EXPECT_TRUE(char_is_moving(creatures[0]));
  EXPECT_FALSE(abil_is_locked()) << "the cancelled aim stays pending";
  EXPECT_LT(ability_engine.abil_num, 0) << "the cancelled aim stays loaded";
  // Aiming an ability at a creature refuses a move.
  ui_mode = 3;
  click_at(screen);
  EXPECT_TRUE(logged("Move: You can't move when targeting an ability. (Press Escape to cancel the ability.)"));
  EXPECT_EQ(ui_mode, 3);
  ui_mode = ui_mode_idle;
}

TEST_F(StartZoneMouse, ADragSelectsTheMembersInsideItsBoxAndIsNoClick) {
  // Around member 0 only (its hover box grown a little, at least 32 pixels each way).
  const short_rect r0 = get_char_hover_rect(0);
  const point a{r0.left - 20, r0.top - 4}, b{r0.right + 20, r0.bottom + 4};
  press_at(a);
  fake_mouse = b;
  update_drag_select();  // the main loop's view step while the button is down
  EXPECT_EQ(drag_select_on, 1);
  // The press is kept as a world point: back on the screen it may move by a pixel.
  EXPECT_NEAR(drag_select_rect.left, a.x, 1);
  EXPECT_EQ(drag_select_rect.bottom, b.y);
  release_at(b);
  EXPECT_EQ(drag_select_on, 0);
  EXPECT_TRUE(char_is_selected(0));
  for (int16_t n = 1; n < 4; ++n)
    EXPECT_EQ(char_is_selected(n), rects_overlap(get_char_hover_rect(n), drag_select_rect)) << "member " << n;
  EXPECT_FALSE(char_is_moving(creatures[0])) << "the release gave no click";

  // Over the whole screen: everyone of the party, never the watchman.
  press_at(point{2, 2});
  release_at(point{1278, 798});
  for (int16_t n = 0; n < 4; ++n) EXPECT_TRUE(char_is_selected(n)) << "member " << n;
  EXPECT_FALSE(char_is_selected(8));

  // Over empty ground: the selection stays.
  point ground, screen;
  ASSERT_TRUE(find_open_ground(ground, screen));
  clear_selection();
  select_char(1);
  press_at(screen);
  release_at(point{screen.x + 40, screen.y + 40});
  EXPECT_TRUE(char_is_selected(1));
  EXPECT_EQ(count_selection(), 1);

  // In combat there is no drag.
  game_mode = game_mode_combat;
  press_at(a);
  fake_mouse = b;
  update_drag_select();
  EXPECT_EQ(drag_select_on, 0);
  game_mode = game_mode_exploring;
}

TEST_F(StartZoneMouse, AClickOnTheWatchmanWalksUpAndTalks) {
  ASSERT_TRUE(char_ok(creatures[8]));
  const point w = creatures[8].body.position;
  // From five tiles off the leader walks up first; the talk waits for the walk's end.
  move_map_body_to(creatures[0].body, w.x + 5 * 256, w.y);
  view_on(8);
  click_at(screen_of(8));
  EXPECT_EQ(ui_mode, ui_mode_idle) << "the talk opened from afar";
  EXPECT_TRUE(char_is_moving(creatures[0])) << "the leader does not walk up";
  stop_char_moving(0);
  poll_keyboard();
  // From near by (within about three tiles between the two) it opens at once.
  move_map_body_to(creatures[0].body, w.x + 192, w.y);
  view_on(8);
  ASSERT_EQ(find_who_at_point(static_cast<int16_t>(screen_of(8).x), static_cast<int16_t>(screen_of(8).y)), 8);
  click_at(screen_of(8));
  // Talking runs the watchman's talking state; its talk procedure opens the talk screen.
  EXPECT_EQ(ui_mode, ui_mode_talking);
  EXPECT_TRUE(window_kind_open(talk_window_kind));
  EXPECT_GE(talk_state.start_tag, 0);
  // The talk window takes every click while it is open: closed, the map has the mouse again.
  // Closing resynchronises the timers, and the stopped fake clock reads as a stall that eats
  // the next press until the main loop's keyboard poll sees the button up.
  close_talk_screen();
  ASSERT_EQ(ui_mode, ui_mode_idle);
  poll_keyboard();

  // In combat there is no talking.
  game_mode = game_mode_combat;
  active_combatant = 0;
  click_at(screen_of(8));
  EXPECT_TRUE(logged("Talk: You can't start a conversation while in combat mode."));
  active_combatant = -1;
  game_mode = game_mode_exploring;

  // A hostile creature clicked while exploring starts combat; the attack needs a second click.
  creatures[8].attitude = 10;
  click_at(screen_of(8));
  EXPECT_TRUE(is_combat());
  game_mode = game_mode_exploring;
  active_combatant = -1;
  creatures[8].attitude = 4;

  // A right click looks at it, read 3 pixels right and below the press.
  const point s = screen_of(8);
  click_at(point{s.x - 3, s.y - 3}, 3);
  char line[128];
  std::snprintf(line, sizeof line, "You see %s (Neutral, Health %d/%d)", creatures[8].name, creatures[8].health,
                creatures[8].max_health);
  EXPECT_TRUE(logged(line)) << line;
}

TEST_F(StartZoneMouse, ClickingAPartyMemberSelectsItAloneAndWakesItUp) {
  set_pc_inactive(1, 1);
  EXPECT_FALSE(char_is_selected(1)) << "an inactive member leaves the selection";
  EXPECT_TRUE(logged(std::string(creatures[1].name) + " is now inactive."));
  click_at(screen_of(1));
  EXPECT_TRUE(logged(std::string(creatures[1].name) + " is active again."));
  EXPECT_TRUE(char_is_selected(1));
  EXPECT_EQ(count_selection(), 1);
  EXPECT_EQ(get_selected_pc(), 1);
}

TEST_F(StartZoneMouse, TheCursorFollowsWhatLiesUnderTheMouse) {
  point ground, screen;
  ASSERT_TRUE(find_open_ground(ground, screen));
  fake_mouse = screen;
  EXPECT_EQ(choose_cursor_cell(), 2) << "ground";

  const point w = creatures[8].body.position;
  move_map_body_to(creatures[0].body, w.x + 192, w.y);
  view_on(8);
  fake_mouse = screen_of(8);
  EXPECT_EQ(choose_cursor_cell(), 0) << "a villager: talk";
  creatures[8].attitude = 10;
  EXPECT_EQ(choose_cursor_cell(), 1) << "a foe while exploring: a melee attack";
  creatures[0].default_attack = 1;
  EXPECT_EQ(choose_cursor_cell(), 7) << "with a missile default attack";
  creatures[0].default_attack = 0;
  creatures[8].attitude = 4;

  // A usable object in sight: the start zone has none of its own, so an oak door (object type
  // 10, usable) is set on open ground by the party.
  view_on(0);
  point ground2, unused;
  ASSERT_TRUE(find_open_ground(ground2, unused));
  map_object_record& door = map_objects[0];
  ASSERT_TRUE(init_object_of_type(door, 1, ground2.x, ground2.y, 0, "", party.current_layer));
  ASSERT_TRUE(object_is_usable(door));
  view_on(0);
  fake_mouse = centre_of(get_object_hover_rect(0));
  ASSERT_EQ(find_who_at_point(static_cast<int16_t>(fake_mouse.x), static_cast<int16_t>(fake_mouse.y)), object_who(0));
  EXPECT_EQ(choose_cursor_cell(), 0) << "an object: use";
  door.state = 1;  // broken: no longer there to be used
  EXPECT_EQ(find_who_at_point(static_cast<int16_t>(fake_mouse.x), static_cast<int16_t>(fake_mouse.y)), -1);
  EXPECT_EQ(choose_cursor_cell(), 2);
  door.state = 0;

  // In combat a cell the acting character cannot stand on.
  view_on(0);
  game_mode = game_mode_combat;
  active_combatant = 0;
  bool found = false;
  const point from = creatures[0].body.position;
  for (int dy = -1024; dy <= 1024 && !found; dy += 64)
    for (int dx = -1024; dx <= 1024 && !found; dx += 64) {
      const point p{from.x + dx + 32, from.y + dy + 32};
      const point s = world_to_screen(p.x, p.y);
      if (!point_in_rect(s.x, s.y, game_area_rect)) continue;
      if (find_who_at_point(static_cast<int16_t>(s.x), static_cast<int16_t>(s.y)) >= 0) continue;
      const point back = screen_to_world(s.x, s.y);
      if (char_can_stand_at(0, back.x - ((back.x % 64) + 64) % 64, back.y - ((back.y % 64) + 64) % 64)) continue;
      fake_mouse = s;
      found = true;
    }
  ASSERT_TRUE(found) << "a blocked cell near the party";
  EXPECT_EQ(choose_cursor_cell(), 3) << "a blocked cell";
  fake_mouse = screen_of(0);
  EXPECT_EQ(choose_cursor_cell(), 4) << "the acting character";
  active_combatant = -1;
  game_mode = game_mode_exploring;
}

// A figure is found wherever it shows: its head and body, not only its feet. What shows through
// its picture (the cell around the figure) is the ground behind it.
TEST_F(StartZoneMouse, AFigureIsFoundByItsDrawnPixelsNotOnlyItsFeet) {
  const point w = creatures[8].body.position;
  move_map_body_to(creatures[0].body, w.x + 384, w.y);
  view_on(8);
  const short_rect hover = get_char_hover_rect(8);
  const point head = figure_point(8, [&](point p) {
    const point w = screen_to_world(p.x, p.y);
    return p.y < hover.top && !point_in_int_rect(w.x, w.y, creatures[8].body.box);
  });
  ASSERT_GE(head.x, 0) << "the watchman shows nothing above his feet";
  EXPECT_EQ(find_who_at_point(static_cast<int16_t>(head.x), static_cast<int16_t>(head.y)), 8) << "his head";
  // Beside his head, where his picture's cell is clear, lies the ground.
  const short_rect& b = creatures[8].body.screen_box;
  point clear{-1, -1};
  for (int x = b.left; x < b.right && clear.x < 0; ++x)
    if (!creature_shows_at(8, x, head.y) && std::abs(x - head.x) > 12) clear = point{x, head.y};
  ASSERT_GE(clear.x, 0);
  EXPECT_NE(find_who_at_point(static_cast<int16_t>(clear.x), static_cast<int16_t>(clear.y)), 8) << "beside his head";
}

// The creature the player means comes first wherever it stands among others under the pointer:
// a foe at the hero's feet or behind the hero on the hero's turn, the hero (not the foe over it)
// while a draught asks whom it is for. Each place of the foe, each mode, a point where both
// figures show.
TEST_F(StartZoneMouse, TheCreatureThePlayerMeansIsPickedWhereFiguresOverlap) {
  creature_record& hero = creatures[0];
  creature_record& foe = creatures[8];
  const point at = hero.body.position;
  struct overlap {
    const char* what;
    point foe_offset;  // world units from the hero: +x +y is nearer the viewer
    bool aiming_draught;
    int16_t picked;
  };
  for (const overlap& c : {overlap{"a foe at the hero's feet", {128, 128}, false, 8},
                           overlap{"a foe behind the hero", {-128, -128}, false, 8},
                           overlap{"a draught with a foe at the hero's feet", {128, 128}, true, 0},
                           overlap{"a draught with a foe behind the hero", {-128, -128}, true, 0}}) {
    SCOPED_TRACE(c.what);
    abil_set_lock(false);
    abil_reset();
    ui_mode = ui_mode_idle;
    move_map_body_to(foe.body, at.x + c.foe_offset.x, at.y + c.foe_offset.y);
    foe.attitude = 10;
    game_mode = game_mode_combat;
    active_combatant = 0;
    view_on(0);
    if (c.aiming_draught) {
      give_draught(0);
      ASSERT_EQ(ui_mode, ui_mode_pick_friend);
    }
    const point both = figure_point(0, [&](point p) { return creature_shows_at(8, p.x, p.y); });
    ASSERT_GE(both.x, 0) << "the two figures never overlap";
    EXPECT_EQ(find_who_at_point(static_cast<int16_t>(both.x), static_cast<int16_t>(both.y)), c.picked);
    // Over the hero's body away from the foe: the hero while a draught is aimed.
    if (c.aiming_draught) {
      const point body =
          figure_point(0, [&](point p) { return !creature_shows_at(8, p.x, p.y) && p.y < get_char_hover_rect(0).top; });
      ASSERT_GE(body.x, 0);
      EXPECT_EQ(find_who_at_point(static_cast<int16_t>(body.x), static_cast<int16_t>(body.y)), 0) << "the hero's body";
    }
  }
  abil_set_lock(false);
  abil_reset();
  ui_mode = ui_mode_idle;
  active_combatant = -1;
  game_mode = game_mode_exploring;
  foe.attitude = 4;
}

// The stuck turn: a draught aimed from the pack, then the aim left by a click on the ground.
// The hero's next click on a foe attacks instead of being told to finish what is happening.
TEST_F(StartZoneMouse, ACancelledAimLeavesTheTurnFreeToAttack) {
  creature_record& hero = creatures[0];
  creature_record& foe = creatures[8];
  const point w = foe.body.position;
  foe.attitude = 10;
  move_map_body_to(hero.body, w.x - 192, w.y);
  hero.items[0] = item_record{};
  hero.items[0].type = 2;  // the demo's broadsword
  game_mode = game_mode_combat;
  active_combatant = 0;
  hero.ap = 8000;
  hero.attacked_this_turn = 0;
  view_on(0);
  give_draught(0);
  ASSERT_EQ(ui_mode, ui_mode_pick_friend);
  point ground, screen;
  ASSERT_TRUE(find_open_ground(ground, screen));
  click_at(screen);
  ASSERT_TRUE(logged("Action canceled."));
  stop_char_moving(0);
  hero.attacked_this_turn = 0;
  move_map_body_to(hero.body, w.x - 192, w.y);
  view_on(0);
  add_log_line("-", 0);
  click_at(screen_of(8));
  EXPECT_FALSE(logged("Attack: Finish what is happening first.", 3));
  EXPECT_TRUE(hero.anim.type == 3 || char_is_moving(hero)) << "the hero neither strikes nor walks up";
  abil_set_lock(false);
  abil_reset();
  active_combatant = -1;
  game_mode = game_mode_exploring;
  foe.attitude = 4;
}

TEST(HoverBoxes, ATallPictureIsHitOnlyInItsLowestSixtyPixelsAndAsWideAsItsSize) {
  test_support::reset_world();
  creature_types[40].size[0] = 192;  // three 64-unit cells: 45 pixels
  creature_record& c = test_support::make_creature(0, 40);
  set_rect(c.body.screen_box, 100, 100, 180, 200);
  const int16_t size1 = 192;
  const short_rect r = get_char_hover_rect(0);
  EXPECT_EQ(r.top, 140);
  EXPECT_EQ(r.bottom, 200);
  EXPECT_EQ(r.right - r.left, (size1 / 64) * 15);
  EXPECT_EQ(r.left, 100 + (80 - (size1 / 64) * 15) / 2);
  set_rect(c.body.screen_box, 100, 150, 180, 200);
  EXPECT_EQ(get_char_hover_rect(0).top, 150) << "a short picture keeps its top";
}

// ---- the selection list --------------------------------------------------------------------

class Selection : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_world();
    game_mode = game_mode_exploring;
    for (int16_t n = 0; n < 3; ++n) test_support::make_creature(n, 0);
  }
};

TEST_F(Selection, TheFirstSelectionOfAGameEnablesTheFirstHint) {
  EXPECT_EQ(get_flag(sdf_row_hints, 0), 0);
  select_char(1);
  EXPECT_EQ(get_flag(sdf_row_hints, 0), 1);
  select_char(1);
  EXPECT_EQ(count_selection(), 1) << "no second entry";
  select_char(20);
  EXPECT_EQ(count_selection(), 1) << "an empty slot is never selected";
}

TEST_F(Selection, TwoMembersDroppingOutTogetherAreBothPruned) {
  select_party(0);
  ASSERT_EQ(count_selection(), 3);
  creatures[0].health = -1;
  creatures[1].health = -1;
  prune_selection();
  EXPECT_EQ(count_selection(), 1);
  EXPECT_EQ(selection_slots[0], 2);
}

TEST_F(Selection, RemovingAnEntryPacksTheListAndModesNeedAControllableSelection) {
  select_party(0);
  remove_selection_entry(0);
  EXPECT_EQ(selection_slots[0], 1);
  EXPECT_EQ(selection_slots[2], -1);
  set_ui_mode(3);
  EXPECT_EQ(ui_mode, 3);
  clear_selection();
  set_ui_mode(2);
  EXPECT_EQ(ui_mode, 3) << "nothing selected: the mode stays";
  set_ui_mode(0);
  EXPECT_EQ(ui_mode, 0);
  EXPECT_EQ(get_selected_pc(), 0) << "nobody selected: the first standing member";
}

}  // namespace

namespace {

// A foe that stands close but out of melee reach (two cells between the centres) is walked up
// to and struck; once the member has struck this round it may not step, and the click must say
// so where a player with the console hidden looks, not only in a caption over the member.
TEST_F(StartZoneMouse, AClickOnAFoeOutOfReachWalksUpOrSaysWhyNot) {
  const point w = creatures[8].body.position;
  creatures[8].attitude = 10;
  game_mode = game_mode_combat;
  const char* const no_step =
      "Move: You can't move in a combat round after you've attacked, used an ability, or been stopped by an enemy. "
      "(Click the character or press the space bar to end your turn early.)";
  struct place {
    point offset;
    int16_t attacked;
    bool walks;
    bool strikes;
  };
  for (const place& c :
       {place{{-192, 0}, 0, false, true}, place{{-192, 0}, 1, false, true}, place{{192, 0}, 0, true, false},
        place{{0, 192}, 0, true, false}, place{{192, 0}, 1, false, false}, place{{192, -192}, 1, false, false}}) {
    SCOPED_TRACE(testing::Message() << "hero at (" << c.offset.x << ", " << c.offset.y << ") from the foe, struck "
                                    << c.attacked);
    abil_set_lock(false);
    abil_reset();
    creature_record& hero = creatures[0];
    hero.anim.type = 0;
    hero.action = 0;
    move_map_body_to(hero.body, w.x + c.offset.x, w.y + c.offset.y);
    view_on(0);
    active_combatant = 0;
    hero.ap = 8000;
    hero.attacked_this_turn = c.attacked;
    hero.items[0] = floor_items[0];
    hero.items[0].type = 2;  // the demo's broadsword
    select_party(0);
    terrain_string[0] = 0;
    add_log_line("-", 0);
    const point s = screen_of(8);
    ASSERT_EQ(find_who_at_point(static_cast<int16_t>(s.x), static_cast<int16_t>(s.y)), 8);
    click_at(s);
    EXPECT_EQ(hero.anim.type == 1, c.walks) << "walking up to the foe";
    EXPECT_EQ(hero.anim.type == 3, c.strikes) << "striking at once";
    if (!c.walks && !c.strikes) {
      EXPECT_TRUE(logged(no_step)) << "the reason shown";
      EXPECT_FALSE(abil_is_locked());
    }
  }
  active_combatant = -1;
  game_mode = game_mode_exploring;
  creatures[8].attitude = 4;
}

// ---- the aim line ------------------------------------------------------------------------------

// The words a frame writes over the map, outside the message log: every glyph drawn to be seen,
// in drawing order, spaces left out (they draw no glyph).
std::string map_words;
void watch_map_words(const drawn_piece& p) {
  if (p.pict == nullptr || p.pict != font_picture.get() || p.alpha <= 0.0f) return;
  if (party.console_shown > 0 && rects_overlap(p.dest, get_window_rect(16))) return;
  int16_t font = -1;
  map_words += test_support::glyph_char(p.source, font);
}

std::string without_spaces(std::string text) {
  std::erase(text, ' ');
  return text;
}

// The hero at Mill Road on the play screen of a 1280 x 800 window, the console hidden as a new
// game has it.
class AimLine : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::reset_world();
    canvas_ = std::make_unique<test_support::map_canvas>(1280, 800);
    ASSERT_TRUE(canvas_->ready()) << canvas_->error();
    ASSERT_TRUE(canvas_->use_demo_play_screen());
    set_mouse_point_source(read_fake_mouse);
    fake_mouse = point{640, 300};
    game_mode = game_mode_exploring;
    ui_mode = ui_mode_idle;
    test_support::place_creature(0, 0, 0, 0, 1);
    enter_zone(0, 0, 0);
    select_party(0);
    party.console_shown = 0;
    set_view_center(creatures[0].body.position.x, creatures[0].body.position.y);
    update_visible_tiles();
    build_draw_list();
  }
  void TearDown() override {
    set_draw_piece_watcher(nullptr);
    set_mouse_point_source(nullptr);
    canvas_.reset();
    test_support::reset_world();
  }
  // A healing draught in the hero's pack, chosen from its star: the game asks whom it is for.
  void choose_draught() {
    item_record& d = creatures[0].items[30];
    d = item_record{};
    d.type = 10;
    d.amount = 1;
    prompt_ability_target(0, -1, get_item_ability(d), 30);
  }
  // The words over the map in a frame drawn once the notices have faded in.
  std::string frame_words() {
    set_draw_piece_watcher(watch_map_words);
    for (int frame = 0; frame < 12; ++frame) {
      map_words.clear();
      canvas_->clear();
      draw_screen();
    }
    set_draw_piece_watcher(nullptr);
    return map_words;
  }
  std::unique_ptr<test_support::map_canvas> canvas_;
};

// While a draught waits for whom it is for, every frame names it and says that Escape cancels,
// whatever became of the prompt it began with: the message box a click dismissed, the console
// that took the prompt as one line among the others, a hint box that hides the message box. Once
// Escape cancels it, the line is gone.
TEST_F(AimLine, AWaitingDraughtIsNamedOverTheMapUntilEscapeCancelsIt) {
  const std::string line = "Drink Healing: Select friendly character (or hit Escape to cancel).";
  struct aim_case {
    const char* name;
    bool console;
    std::function<void()> after;
  };
  const aim_case cases[] = {
      {"as asked", false, [] {}},
      {"its message box dismissed by a click", false, [] { dismiss_terrain_string(); }},
      {"with the console shown", true, [] {}},
      {"under a hint box", false, [] { assert_hint(2, nullptr, true); }},
  };
  for (const aim_case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_hints();
    party.console_shown = c.console ? 1 : 0;
    choose_draught();
    ASSERT_EQ(ui_mode, ui_mode_pick_friend);
    c.after();
    EXPECT_NE(frame_words().find(without_spaces(line)), std::string::npos) << "the frame says: " << map_words;
    test_support::press_key(kit::key_escape);
    EXPECT_EQ(ui_mode, ui_mode_idle);
    EXPECT_EQ(frame_words().find("Selectfriendlycharacter"), std::string::npos) << "the frame says: " << map_words;
  }
}

}  // namespace
