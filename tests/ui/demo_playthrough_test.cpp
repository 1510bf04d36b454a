// The demo played as a player plays it: only mouse and keys through the event callback, the
// fake clock moving on between passes of the real main loop.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "kit/keys.h"
#include "render/creature_drawing.h"
#include "world/window_slots.h"
#include "world/mouseover.h"
#include "rules/ability_engine.h"
#include "rules/combat.h"
#include "rules/targets.h"
#include "world/char_slots.h"
#include "rules/main_loop.h"
#include "ui/run_loop.h"
#include "rules/movement.h"
#include "world/dialogue_records.h"
#include "support/log_lines.h"
#include "support/player.h"
#include "support/saved_games.h"
#include "ui/character_screen.h"
#include "ui/dialogs.h"
#include "ui/inventory_screen.h"
#include "ui/journal_screen.h"
#include "ui/events.h"
#include "ui/mouse.h"
#include "world/game_window.h"
#include "ui/save_load_screen.h"
#include "ui/screen_layout.h"
#include "ui/shop_screen.h"
#include "ui/story_screens.h"
#include "ui/talk_screen.h"
#include "ui/title_screen.h"
#include "ui/travel_map.h"
#include "ui/windows.h"
#include "world/combat_turn.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/files.h"
#include "world/items.h"
#include "world/map_body.h"
#include "world/map_objects.h"
#include "world/notices.h"
#include "rules/save_games.h"
#include "world/party_record.h"
#include "world/tile_maps.h"
#include "world/utilities.h"

namespace {

// The demo's quests: 0 the missing carts (every new game starts with it), 1 the rats.
constexpr int carts_quest = 0, rats_quest = 1;

// A title button's middle in window pixels.
point title_button(int i) {
  const short_rect& r = title_button_rects[i];
  return point{title_origin.x + (r.left + r.right) / 2, title_origin.y + (r.top + r.bottom) / 2};
}

// A rectangle given relative to a window, in window pixels.
point middle_in_window(int16_t kind, const short_rect& r) {
  const short_rect w = get_window_rect(kind);
  return point{w.left + (r.left + r.right) / 2, w.top + (r.top + r.bottom) / 2};
}

TEST(DemoPlaythrough, TheTitleIntroGivesWayToAKeyAndQuitEndsTheGame) {
  test_support::player p;
  ASSERT_TRUE(p.ready());
  p.play_ms(1000);
  EXPECT_EQ(game_mode, game_mode_title);
  EXPECT_LT(title_timer, 256) << "the intro plays first";
  p.key(kit::kit_key_from_sdl_key(SDLK_SPACE));
  EXPECT_GE(title_timer, 256) << "a key skips the intro";
  p.play_ms(1500);
  EXPECT_TRUE(p.screenshot("playthrough_title"));
  const point quit = title_button(5);
  p.click(quit.x, quit.y);
  EXPECT_EQ(quit_flag, 1);
}

// ---- the steps a player takes, each with a time limit in game time -------------------------------

// The long playthrough lets the game run in passes 32 ms apart (a slow machine's frame rate):
// every pass draws a frame, and the frames are what a software renderer spends its time on.
// The world's steps are 32 ms apart too, so no step of the rules is skipped; they only come
// one a pass.
constexpr int long_pass_ms = 32;

void pass_time(test_support::player& p, int ms) {
  for (int t = 0; t < ms && !quit_flag; t += long_pass_ms) {
    p.clock().advance(long_pass_ms);
    if (!run_main_loop_pass()) resync_timers();
  }
}

// An event of the down kind, a pass, then the same event of the up kind and two passes more.
void down_then_up(test_support::player& p, kit::window_event e, int32_t down, int32_t up) {
  e.type = down;
  handle_window_event(e);
  pass_time(p, long_pass_ms);
  e.type = up;
  handle_window_event(e);
  pass_time(p, 2 * long_pass_ms);
}

// Where the mouse rests after each click while set: a player who clicked the last step onto an
// exit reaches for the button bar at the window's foot, in the band where the view scrolls.
point rest_after_click{-1, -1};

// A left click as the event callback receives it: the mouse moved there, pressed, released.
void click_at(test_support::player& p, point s) {
  p.move_mouse(s.x, s.y);
  kit::window_event e;
  e.x = s.x;
  e.y = s.y;
  e.button = 1;
  down_then_up(p, e, 3, 2);
  if (rest_after_click.x >= 0) p.move_mouse(rest_after_click.x, rest_after_click.y);
}

void press(test_support::player& p, int32_t kit_code) {
  kit::window_event e;
  e.kit_key_code = kit_code;
  e.virtual_key = kit::virtual_key_from_kit_key(kit_code);
  down_then_up(p, e, 6, 7);
}

// Waits in short stretches until the condition holds, for at most limit_ms of game time.
bool wait_until(test_support::player& p, const std::function<bool()>& done, int limit_ms) {
  for (int t = 0; t <= limit_ms; t += long_pass_ms) {
    if (done()) return true;
    if (quit_flag) return false;
    pass_time(p, long_pass_ms);
  }
  return done();
}

int32_t tile_centre(int16_t t) { return t * 256 + 128; }
point tile_of(const creature_record& c) { return point{c.body.position.x / 256, c.body.position.y / 256}; }

int16_t leader() { return get_first_pc(); }

// The leader stands well inside the game area, where the player sees it.
bool hero_in_view() {
  const int16_t who = leader();
  if (who < 0) return false;
  const point s = world_to_screen(creatures[who].body.position.x, creatures[who].body.position.y);
  return s.x >= game_area_rect.left + 60 && s.x < game_area_rect.right - 60 && s.y >= game_area_rect.top + 60 &&
         s.y < game_area_rect.bottom - 60;
}

// A second of play with the mouse left where the player left it, then the view must still show
// the leader: after a new game, a load and each zone entry.
void expect_view_on_hero(test_support::player& p, const char* when);

// A point of the window where a click reaches the map: in the game area and under no panel.
bool reaches_map(point s) {
  if (s.x < game_area_rect.left + 40 || s.x >= game_area_rect.right - 40 || s.y < game_area_rect.top + 40 ||
      s.y >= game_area_rect.bottom - 40)
    return false;
  for (int i = 0; i < window_slot_count; ++i)
    if (window_slot_kind[i] >= 0 && window_slot_visible[i] > 0) {
      const short_rect& r = window_slot_rect[i];
      if (s.x >= r.left - 4 && s.x <= r.right + 4 && s.y >= r.top - 4 && s.y <= r.bottom + 4) return false;
    }
  return true;
}

// Scrolls the view with the mouse at the window's edges, as a player does, until the world
// point lies well inside the game area. False when the view will not go there.
bool bring_into_view(test_support::player& p, int32_t wx, int32_t wy) {
  const short_rect& g = game_area_rect;
  const int cx = (g.left + g.right) / 2, cy = (g.top + g.bottom) / 2;
  const int reach_x = (g.right - g.left) / 4, reach_y = (g.bottom - g.top) / 5;
  for (int i = 0; i < 400; ++i) {
    const point s = world_to_screen(wx, wy);
    const int dx = s.x < cx - reach_x ? -1 : s.x > cx + reach_x ? 1 : 0;
    const int dy = s.y < cy - reach_y ? -1 : s.y > cy + reach_y ? 1 : 0;
    if (dx == 0 && dy == 0) {
      p.move_mouse(cx, cy);
      return true;
    }
    p.move_mouse(dx < 0 ? 4 : dx > 0 ? window_rect.right - 4 : cx, dy < 0 ? 4 : dy > 0 ? window_rect.bottom - 4 : cy);
    pass_time(p, 2 * long_pass_ms);
  }
  p.move_mouse(cx, cy);
  return false;
}

std::string describe_place() {
  const int16_t who = leader();
  std::ostringstream s;
  s << "zone " << party.current_zone << " layer " << party.current_layer << " game mode " << game_mode << " ui mode "
    << ui_mode;
  if (who >= 0) {
    const point t = tile_of(creatures[who]);
    s << ", leader at tile (" << t.x << ", " << t.y << ")";
  }
  return s.str();
}

void expect_view_on_hero(test_support::player& p, const char* when) {
  pass_time(p, 1000);
  EXPECT_TRUE(hero_in_view()) << when << ": the view is off the party; " << describe_place() << ", view centre ("
                              << view_center.x << ", " << view_center.y << ")";
  p.screenshot(std::string("view_") + when);
}

// Whether a click on the tile would send the leader there: seen before, and room to stand.
bool tile_walkable(int16_t who, int x, int y) {
  if (x < 0 || y < 0 || x > 127 || y > 127 || !tile_is_explored(x, y)) return false;
  return char_can_stand_at(who, x * 256 + 128, y * 256 + 128);
}

// Walks the party to within `near` tiles of a tile by clicks on the map, a stretch at a time:
// the view brought back to the party, then a click on the tile or, when it is off the screen or
// not seen yet, on the seen tile on the screen nearest to it. False after the time limit, or
// when no click brings the party nearer.
bool walk_to(test_support::player& p, int16_t tx, int16_t ty, int near = 1, int limit_ms = 30000) {
  int spent = 0;
  const int16_t zone = party.current_zone;
  std::vector<point> refused;  // tiles a click did not move the party toward
  const auto distance = [&] {
    const point t = tile_of(creatures[leader()]);
    return std::max(std::abs(t.x - tx), std::abs(t.y - ty));
  };
  while (spent < limit_ms && distance() > near) {
    if (ui_mode != 0 || party.current_zone != zone ||
        (game_mode != game_mode_exploring && game_mode != game_mode_combat))
      return false;
    const int16_t who = leader();
    const point at = tile_of(creatures[who]);
    point best{-1, -1};
    int best_distance = distance();
    // A click more than ten tiles away needs the zone's waypoints to plan a route; nine tiles
    // at a time the party finds its own way.
    for (int y = at.y - 9; y <= at.y + 9; ++y)
      for (int x = at.x - 9; x <= at.x + 9; ++x) {
        const int d = std::max(std::abs(x - tx), std::abs(y - ty));
        if (d >= best_distance || !tile_walkable(who, x, y)) continue;
        if (std::any_of(refused.begin(), refused.end(), [&](point r) { return r.x == x && r.y == y; })) continue;
        best = point{x, y};
        best_distance = d;
      }
    if (best.x < 0) {
      p.screenshot("playthrough_stuck");
      if (std::getenv("PLAYTHROUGH_TRACE")) {
        const point l = world_to_screen(creatures[who].body.position.x, creatures[who].body.position.y);
        const point g = world_to_screen(tile_centre(tx), tile_centre(ty));
        std::fprintf(stderr, "leader on screen (%d, %d), goal (%d, %d), game area (%d, %d)-(%d, %d), window (%d, %d)\n",
                     l.x, l.y, g.x, g.y, game_area_rect.left, game_area_rect.top, game_area_rect.right,
                     game_area_rect.bottom, window_rect.right, window_rect.bottom);
        for (int i = 0; i < window_slot_count; ++i)
          if (window_slot_kind[i] >= 0 && window_slot_visible[i] > 0)
            std::fprintf(stderr, "panel %d: (%d, %d)-(%d, %d)\n", window_slot_kind[i], window_slot_rect[i].left,
                         window_slot_rect[i].top, window_slot_rect[i].right, window_slot_rect[i].bottom);
      }
      if (std::getenv("PLAYTHROUGH_TRACE"))
        for (int y = at.y - 6; y <= at.y + 6; ++y) {
          for (int x = at.x - 6; x <= at.x + 6; ++x)
            std::fprintf(stderr, "%c",
                         x == at.x && y == at.y     ? '@'
                         : !tile_is_explored(x, y)  ? ' '
                         : tile_walkable(who, x, y) ? '.'
                                                    : '#');
          std::fprintf(stderr, "\n");
        }
      return false;
    }
    const int32_t wx = tile_centre(static_cast<int16_t>(best.x)), wy = tile_centre(static_cast<int16_t>(best.y));
    bring_into_view(p, wx, wy);
    const point to = world_to_screen(wx, wy);
    if (std::getenv("PLAYTHROUGH_TRACE"))
      std::fprintf(stderr, "walk to (%d, %d) by (%d, %d): click (%d, %d); %s\n", tx, ty, best.x, best.y, to.x, to.y,
                   describe_place().c_str());
    click_at(p, to);
    spent += 100;
    // Walking until the leader stands still or arrives.
    point last = tile_of(creatures[who]);
    int still = 0;
    for (int t = 0; t < 10000 && still < 4 && distance() > near && ui_mode == 0 && party.current_zone == zone;
         t += 96) {
      pass_time(p, 96);
      spent += 96;
      const point now = tile_of(creatures[who]);
      still = (now.x == last.x && now.y == last.y) ? still + 1 : 0;
      last = now;
    }
    if (last.x == at.x && last.y == at.y) refused.push_back(best);
    if (ui_mode != 0) break;
  }
  return party.current_zone == zone && distance() <= near;
}

// A creature's middle on the screen, after the view is brought to the party.
bool click_creature(test_support::player& p, int16_t slot) {
  bring_into_view(p, creatures[slot].body.position.x, creatures[slot].body.position.y);
  const short_rect r = get_char_hover_rect(slot);
  point s{(r.left + r.right) / 2, (r.top + r.bottom) / 2 + 4};
  // Where another creature (the hound in a fight) stands over its middle, a player clicks a part
  // of it that shows: the first point of its box, from the bottom, that finds it.
  if (find_who_at_point(static_cast<int16_t>(s.x), static_cast<int16_t>(s.y)) != slot) {
    bool found = false;
    for (int y = r.bottom - 1; y >= r.top && !found; y -= 2)
      for (int x = r.left; x < r.right && !found; x += 2)
        if (find_who_at_point(static_cast<int16_t>(x), static_cast<int16_t>(y)) == slot) {
          s = point{x, y};
          found = true;
        }
  }
  if (std::getenv("PLAYTHROUGH_TRACE"))
    std::fprintf(stderr, "click creature %d at (%d, %d), box (%d, %d)-(%d, %d), reaches %d\n", slot, s.x, s.y, r.left,
                 r.top, r.right, r.bottom, reaches_map(s));
  if (!reaches_map(s)) return false;
  click_at(p, point{s.x, s.y});
  if (std::getenv("PLAYTHROUGH_TRACE"))
    std::fprintf(stderr, "  hovered %d, ui mode %d, action %d\n", hovered_who, ui_mode, creatures[leader()].action);
  return true;
}

int16_t creature_with_script(const char* script) {
  for (int16_t i = 0; i < creature_slots; ++i)
    if (creatures[i].type >= 0 && std::strncmp(creatures[i].script_name, script, sizeof creatures[i].script_name) == 0)
      return i;
  return -1;
}

// Walks up to a creature and opens its conversation by clicking it.
bool talk_to(test_support::player& p, int16_t slot, int limit_ms = 20000) {
  if (slot < 0) return false;
  for (int tries = 0; tries < 4 && ui_mode != ui_mode_talking; ++tries) {
    const point t = tile_of(creatures[slot]);
    if (!walk_to(p, static_cast<int16_t>(t.x), static_cast<int16_t>(t.y), 4, limit_ms)) {
      if (ui_mode == ui_mode_talking) break;
    }
    if (ui_mode != 0) break;
    if (!click_creature(p, slot)) continue;
    wait_until(
        p, [] { return ui_mode == ui_mode_talking && talk_state.ready; }, 8000);
  }
  pass_time(p, 200);
  return ui_mode == ui_mode_talking;
}

// The number of the response whose text holds the words, -1 when none shows.
int response_with(const char* words) {
  for (int i = 0; i < talk_responses; ++i)
    if (talk_state.current.responses[i].node >= 0 || talk_state.current.responses[i].node == answer_end_talk)
      if (std::strstr(talk_state.current.responses[i].text, words)) return i;
  return -1;
}

std::string responses_shown() {
  std::string all;
  for (int i = 0; i < talk_responses; ++i)
    if (talk_state.current.responses[i].text[0]) all += std::string(" [") + talk_state.current.responses[i].text + "]";
  return all;
}

// Picks a response by its number key, as listed on the screen.
bool answer(test_support::player& p, const char* words) {
  const int i = response_with(words);
  if (i < 0) return false;
  press(p, kit::kit_key_from_sdl_key(SDLK_1 + i));
  pass_time(p, 300);
  return true;
}

// Escape opens the game menu; its button (2 save, 3 load) opens the save or load screen.
bool open_from_game_menu(test_support::player& p, int button, int16_t mode) {
  press(p, kit::key_escape);
  if (ui_mode != ui_mode_game_menu) return false;
  const point b = middle_in_window(game_menu_window_kind, game_menu_button_rects[button]);
  click_at(p, point{b.x, b.y});
  return ui_mode == mode;
}

// Leaves a conversation: the response that ends it, else Escape.
bool leave_talk(test_support::player& p) {
  for (int tries = 0; tries < 4 && ui_mode == ui_mode_talking; ++tries) {
    int ending = -1;
    for (int i = 0; i < talk_responses && ending < 0; ++i)
      if (talk_state.current.responses[i].text[0] && talk_state.current.responses[i].node == answer_end_talk)
        ending = i;
    // The first response without a node after it ends the conversation too.
    if (ending < 0 && talk_state.current.responses[0].text[0] && talk_state.current.responses[0].node < 0) ending = 0;
    if (ending >= 0)
      press(p, kit::kit_key_from_sdl_key(SDLK_1 + ending));
    else
      press(p, kit::key_escape);
    wait_until(
        p, [] { return ui_mode != ui_mode_talking; }, 500);
  }
  return wait_until(
      p, [] { return ui_mode == 0; }, 1000);
}

// Walks onto a tile whose stepping changes the zone (a special rectangle or an exit) and
// waits for the zone, or the leave-zone question, to come.
// After each click the mouse rests on the button bar's foot, in the band of the window's edge
// where the view scrolls, as a player's does who reaches for the bar: the zone's view must still
// come to the party.
bool step_onto(test_support::player& p, int16_t tx, int16_t ty, const std::function<bool()>& arrived) {
  const short_rect bar = get_window_rect(15);
  rest_after_click = point{(bar.left + bar.right) / 2, window_rect.bottom - 8};
  const bool walked = walk_to(p, tx, ty, 0) || arrived() || ui_mode != 0;
  rest_after_click = point{-1, -1};
  if (!walked) return false;
  return wait_until(p, arrived, 4000);
}

// A map object's middle clicked (the party walks up and uses it).
bool use_object(test_support::player& p, int16_t slot) {
  bring_into_view(p, map_objects[slot].body.position.x, map_objects[slot].body.position.y);
  const short_rect r = get_object_hover_rect(slot);
  const point s{(r.left + r.right) / 2, r.bottom - 6};
  if (!reaches_map(s)) return false;
  p.move_mouse(s.x, s.y);
  if (std::getenv("PLAYTHROUGH_TRACE"))
    std::fprintf(stderr, "use object %d at (%d, %d), box (%d, %d)-(%d, %d), hovered %d\n", slot, s.x, s.y, r.left,
                 r.top, r.right, r.bottom, hovered_who);
  click_at(p, s);
  return true;
}

// A button of the button bar (Part of every play screen): 0-14 left to right.
void click_button_bar(test_support::player& p, int button) {
  static const int lefts[15] = {13, 60, 135, 182, 230, 306, 353, 499, 547, 594, 642, 711, 758, 806, 854};
  const short_rect bar = get_window_rect(15);
  click_at(p, point{bar.left + lefts[button] + 23, bar.top + 36});
}

constexpr int16_t broadsword = 2, healing_draught = 10;

// The item slot (0-54) holding an item of the type, -1 when none does.
int item_slot_of(int16_t who, int16_t type) {
  for (int s = 0; s < 55; ++s)
    if (creatures[who].items[s].type == type) return s;
  return -1;
}

// The healing draughts the creature carries, in all its stacks.
int16_t draughts_held(int16_t who) {
  int16_t n = 0;
  for (const item_record& item : creatures[who].items)
    if (item.type == healing_draught) n = static_cast<int16_t>(n + std::max<int16_t>(item.amount, 1));
  return n;
}

// A draught is drunk to be felt: a hero whom the rats' bites left nearly whole is taken down to a
// third of its health first, as a longer fight would have left it.
void wound_for_a_draught(int16_t who) {
  creature_record& c = creatures[who];
  if (c.health > c.max_health / 3) c.health = static_cast<int16_t>(std::max(1, c.max_health / 3));
}

int items_held(int16_t who) {
  int n = 0;
  for (const item_record& item : creatures[who].items)
    if (item.type >= 0) ++n;
  return n;
}

// ---- the cellar fight ---------------------------------------------------------------------------

// The cellar's rats are its first three creature starts, in slots 8 to 10.
constexpr int16_t first_rat = 8, rat_count = 3;

int rats_standing() {
  int n = 0;
  for (int16_t s = first_rat; s < first_rat + rat_count; ++s)
    if (creatures[s].type >= 0 && creatures[s].health > 0) ++n;
  return n;
}

int16_t nearest_rat(int16_t from, int16_t leave_alone = -1) {
  int16_t best = -1;
  int32_t best_d = 0;
  for (int16_t s = first_rat; s < first_rat + rat_count; ++s) {
    if (creatures[s].type < 0 || creatures[s].health <= 0 || s == leave_alone) continue;
    const point a = creatures[from].body.position, b = creatures[s].body.position;
    const int32_t d = std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
    if (best < 0 || d < best_d) best = s, best_d = d;
  }
  return best;
}

// A turn of the party's side waits for the player: nothing moving, no ability under way and
// nothing open.
bool players_turn() {
  const int16_t a = active_combatant;
  return is_combat() && a >= 0 && char_is_player_controlled(a) && !actions_pending() && !abil_is_locked() &&
         ui_mode == 0 && !char_is_moving(creatures[a]);
}

// An ability from the choice dialog: A opens it, the entry's letter picks it.
bool use_ability_by_keys(test_support::player& p, char letter) {
  press(p, kit::kit_key_from_sdl_key(SDLK_a));
  if (ui_mode != ui_mode_choice) return false;
  press(p, kit::kit_key_from_sdl_key(SDLK_a + (letter - 'a')));
  return true;
}

// A point where the back creature's figure shows under the front one's, on the front one's body,
// where a click reaches the map; (-1, -1) when the two do not overlap there.
point overlap_point(int16_t front, int16_t back) {
  const short_rect& b = creatures[front].body.screen_box;
  for (int y = b.top; y < b.bottom; ++y)
    for (int x = b.left; x < b.right; ++x)
      if (creature_shows_at(front, x, y) && creature_shows_at(back, x, y) && reaches_map(point{x, y}))
        return point{x, y};
  return point{-1, -1};
}

// The rat stands (again) right behind the hero, up the screen, where the hero's figure covers
// it; false when there is no room there.
bool stand_behind(int16_t rat, int16_t hero) {
  const point h = creatures[hero].body.position;
  for (const point d : {point{-128, -128}, point{-128, 0}, point{0, -128}, point{-192, -192}}) {
    if (!char_can_stand_at(rat, h.x + d.x, h.y + d.y)) continue;
    place_char_at_loc(rat, h.x + d.x, h.y + d.y, h.x, h.y, false);
    update_char_screen_rect(creatures[rat]);
    update_char_screen_rect(creatures[hero]);
    return true;
  }
  return false;
}

struct fight_record {
  int hero_turns = 0;
  int16_t rat_behind = -1;  // the rat the hero strikes by clicks on its own body over it
  int clicks_behind = 0;    // such clicks, and those that set the hero on that rat
  int clicks_behind_aimed = 0;
  bool last_click_behind = false;  // the hero's last blow was asked for by such a click
  bool rat_behind_fell = false;
  bool rat_behind_killed = false;  // and it felled that rat
  bool hound_came = false, rat_stunned = false, screenshot_taken = false;
  int abilities_taken = 0;  // of the two picked in the ability dialog, those the game went on with
  int16_t lowest_health = 32767;
  bool party_hurt = false;  // a bite drew blood from the hero or the wolf on its side
};

// The fight as a player fights it: the hero calls the wolf (C in the ability dialog), then
// shouts (D), then each turn strikes the nearest rat (the melee weapon made the default attack,
// a click on the rat, to which the hero walks up); the wolf bites a rat beside it or waits (space). A turn that is
// still open once its action is done is ended by the space bar, and a tip the game shows once is closed by Escape.
bool fight_the_rats(test_support::player& p, fight_record& r, int limit_ms = 240000) {
  const int16_t hero = leader();
  // Whether the hero's rat fell to a blow asked for by a click on the hero's body over it.
  const auto note_rat_behind_fallen = [&r] {
    if (r.rat_behind < 0 || r.rat_behind_killed || r.rat_behind_fell) return;
    if (creatures[r.rat_behind].type >= 0 && creatures[r.rat_behind].health > 0) return;
    r.rat_behind_fell = true;
    r.rat_behind_killed = r.last_click_behind;
  };
  int turn_started_by = -1;
  for (int t = 0; t < limit_ms && rats_standing() > 0 && !quit_flag; t += long_pass_ms) {
    r.lowest_health = std::min(r.lowest_health, creatures[hero].health);
    r.party_hurt = r.party_hurt || creatures[hero].health < creatures[hero].max_health;
    for (int16_t s = first_summon_slot; s < creature_slots; ++s)
      if (creatures[s].type >= 0 && creatures[s].summoner == hero && creatures[s].health < creatures[s].max_health)
        r.party_hurt = true;
    for (int16_t s = first_rat; s < first_rat + rat_count; ++s)
      r.rat_stunned = r.rat_stunned || (creatures[s].type >= 0 && creatures[s].statuses[15] > 0);
    for (int16_t s = first_summon_slot; s < creature_slots; ++s)
      r.hound_came = r.hound_came || (creatures[s].type >= 0 && creatures[s].summoner == hero);
    note_rat_behind_fallen();
    if (creatures[hero].health <= 0) return false;
    if (ui_mode == ui_mode_choice && !abil_is_locked()) press(p, kit::key_escape);
    if (!players_turn()) {
      pass_time(p, long_pass_ms);
      continue;
    }
    const int16_t actor = active_combatant;
    // The turn acted in once already: the space bar passes it on.
    if (turn_started_by == actor) {
      if (std::getenv("PLAYTHROUGH_TRACE"))
        std::fprintf(stderr, "fight: %d ends its turn with %d AP\n", actor, creatures[actor].ap);
      press(p, kit::kit_key_from_sdl_key(SDLK_SPACE));
      turn_started_by = -1;
      pass_time(p, long_pass_ms);
      continue;
    }
    turn_started_by = actor;
    const int16_t rat = nearest_rat(actor);
    if (actor == hero) {
      ++r.hero_turns;
      if (!r.screenshot_taken) r.screenshot_taken = p.screenshot("combat");
      if (std::getenv("PLAYTHROUGH_TRACE"))
        std::fprintf(stderr, "fight: hero's turn %d, %d AP, health %d, rats %d\n", r.hero_turns, creatures[hero].ap,
                     creatures[hero].health, rats_standing());
      if (r.hero_turns <= 2) {
        // The ability goes on once chosen: its user is locked in until it lands. The action
        // points go when it is launched, and the turn passes with it.
        if (use_ability_by_keys(p, r.hero_turns == 1 ? 'b' : 'c') && abil_is_locked()) ++r.abilities_taken;
      } else if (rat >= 0) {
        // The melee attack: a click on the rat walks up to it and strikes. One rat is struck
        // where it stands behind the hero, by a click on the hero's body over it.
        if (creatures[hero].default_attack != 0) click_button_bar(p, 0);
        if (r.rat_behind < 0) r.rat_behind = rat;
        const int16_t behind = r.rat_behind;
        point over{-1, -1};
        if (creatures[behind].type >= 0 && creatures[behind].health > 0 && stand_behind(behind, hero)) {
          bring_into_view(p, creatures[hero].body.position.x, creatures[hero].body.position.y);
          over = overlap_point(hero, behind);
        }
        r.last_click_behind = over.x >= 0;
        if (std::getenv("PLAYTHROUGH_TRACE"))
          std::fprintf(stderr, "fight: rat %d behind the hero, over (%d, %d)\n", behind, over.x, over.y);
        if (over.x >= 0) {
          ++r.clicks_behind;
          click_at(p, over);
          if (creatures[hero].target == behind) ++r.clicks_behind_aimed;
        } else {
          click_creature(p, rat);
        }
      }
    } else if (const int16_t other = nearest_rat(actor, r.rat_behind); other >= 0) {
      // The wolf leaves the hero's rat to the hero.
      const point a = creatures[actor].body.position, b = creatures[other].body.position;
      if (std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)) <= 384) click_creature(p, other);
    }
    if (std::getenv("PLAYTHROUGH_TRACE"))
      std::fprintf(stderr, "fight: after %d's action: ui mode %d, %d AP, locked %d\n", actor, ui_mode,
                   creatures[actor].ap, abil_is_locked());
    if (ui_mode >= 1 && ui_mode <= 7) press(p, kit::key_escape);
    pass_time(p, long_pass_ms);
  }
  note_rat_behind_fallen();
  return rats_standing() == 0;
}

// Peace, pressed once no foe is in view: F ends the fight; until then the space bar passes the
// party's turns.
bool make_peace(test_support::player& p) {
  return wait_until(
      p,
      [&p] {
        if (!is_combat()) return true;
        if (ui_mode == ui_mode_choice && !abil_is_locked()) press(p, kit::key_escape);
        if (!players_turn()) return false;
        if (!hostile_in_view()) press(p, kit::kit_key_from_sdl_key(SDLK_f));
        if (is_combat() && players_turn()) press(p, kit::kit_key_from_sdl_key(SDLK_SPACE));
        return !is_combat();
      },
      20000);
}

// ---- the new game -------------------------------------------------------------------------------

// New Game, the character accepted as offered, the first difficulty, the opening slides read
// through, and the party standing in the start zone.
void start_new_game(test_support::player& p) {
  press(p, kit::kit_key_from_sdl_key(SDLK_SPACE));
  pass_time(p, 500);
  const point new_game = title_button(0);
  click_at(p, point{new_game.x, new_game.y});
  ASSERT_EQ(ui_mode, ui_mode_character_screen) << "New Game opens character creation";
  press(p, kit::key_enter);
  ASSERT_EQ(ui_mode, ui_mode_choice) << "the difficulty comes next";
  // "Normal", the second of the four rows.
  const short_rect dialog = get_window_rect(27);
  click_at(p, point{(dialog.left + dialog.right) / 2, dialog.top + 161});
  ASSERT_EQ(ui_mode, ui_mode_story_slides);
  // Each slide turned by a click on its green button, near its lower right corner: the mouse
  // is left there, at the window's edge, when the start zone comes.
  for (int slide = 0; slide < 6 && ui_mode == ui_mode_story_slides; ++slide) {
    pass_time(p, 500);
    const short_rect& ok = story.continue_button;
    click_at(p, point{ok.right - 5, ok.bottom - 5});
  }
  ASSERT_TRUE(wait_until(
      p, [] { return game_mode == game_mode_exploring && ui_mode == 0; }, 4000))
      << "new game: the party never reached the start zone; " << describe_place();
  expect_view_on_hero(p, "new_game");
  // The minimap folded away by its toggle in the map panel's header, so that it covers no part
  // of the map the party walks over.
  const short_rect header = get_window_rect(10);
  click_at(p, point{header.left + 19, header.top + 12});
  ASSERT_EQ(party.map_panel[0], 0) << "new game: the minimap stays open after its toggle";
}

TEST(DemoPlaythrough, ANewGameFromTheTitleReachesTheStartZone) {
  test_support::player p;
  ASSERT_TRUE(p.ready());
  p.key(kit::kit_key_from_sdl_key(SDLK_SPACE));
  p.play_ms(500);
  const point new_game = title_button(0);
  p.click(new_game.x, new_game.y);
  ASSERT_EQ(ui_mode, ui_mode_character_screen);
  EXPECT_TRUE(p.screenshot("playthrough_character_creation"));
  p.key(kit::key_enter);
  ASSERT_EQ(ui_mode, ui_mode_choice) << "the difficulty comes next";
  EXPECT_TRUE(p.screenshot("playthrough_difficulty"));
  const short_rect dialog = get_window_rect(27);
  p.click((dialog.left + dialog.right) / 2, dialog.top + 161);
  ASSERT_EQ(ui_mode, ui_mode_story_slides);
  for (int slide = 0; slide < 6 && ui_mode == ui_mode_story_slides; ++slide) {
    p.play_ms(500);
    p.key(kit::key_enter);
  }
  p.play_ms(2000);
  EXPECT_EQ(game_mode, game_mode_exploring);
  EXPECT_EQ(party.current_zone, 3);
  EXPECT_TRUE(p.screenshot("playthrough_start_zone"));
}

// ---- the whole demo -----------------------------------------------------------------------------

TEST(DemoPlaythrough, TheDemoPlaysFromTheTitleToTheWinningSlides) {
  test_support::player p;
  ASSERT_TRUE(p.ready());
  pass_time(p, 500);
  press(p, kit::kit_key_from_sdl_key(SDLK_SPACE));
  pass_time(p, 500);
  EXPECT_TRUE(p.screenshot("title"));

  // Milestone: the start zone.
  ASSERT_NO_FATAL_FAILURE(start_new_game(p));
  ASSERT_EQ(party.current_zone, 3) << "new game: " << describe_place();
  const int16_t hero = leader();
  ASSERT_GE(hero, 0) << "new game: no party member";
  const int32_t start_coins = party.coins;
  EXPECT_GT(start_coins, 0) << "new game: the party starts with coins";
  EXPECT_EQ(creatures[hero].level, 1) << "new game: the hero starts at level 1";
  EXPECT_EQ(party.quest_states[carts_quest], 2) << "new game: the council's errand";
  EXPECT_EQ(party.quest_states[rats_quest], 0) << "new game: nobody has asked about rats yet";

  // Milestone: the lost rider's sword beside the party, picked up by G and the grid's first key.
  press(p, kit::kit_key_from_sdl_key(SDLK_g));
  ASSERT_EQ(ui_mode, ui_mode_inventory) << "Miller's Race: G opened nothing";
  pass_time(p, 200);
  press(p, kit::kit_key_from_sdl_key(SDLK_a));
  const int sword_slot = item_slot_of(hero, broadsword);
  EXPECT_GE(sword_slot, 0) << "Miller's Race: the sword was not picked up";
  press(p, kit::key_escape);
  ASSERT_TRUE(wait_until(
      p, [] { return ui_mode == 0; }, 1000))
      << "Miller's Race: the inventory never closed";

  // Milestone: the watchman of Miller's Race.
  const int16_t watchman = creature_with_script("watchman");
  ASSERT_GE(watchman, 0) << "Miller's Race: no watchman";
  // The west yard opens into the east court through the doorway at (20, 12).
  ASSERT_TRUE(walk_to(p, 22, 12, 0)) << "Miller's Race: the doorway to the court; " << describe_place();
  pass_time(p, 300);
  EXPECT_TRUE(p.screenshot("court"));
  ASSERT_TRUE(talk_to(p, watchman)) << "Miller's Race: the watchman's conversation never opened; " << describe_place();
  EXPECT_TRUE(p.screenshot("talk"));
  ASSERT_TRUE(answer(p, "Where am I?")) << "Miller's Race: the watchman offers" << responses_shown();
  ASSERT_TRUE(leave_talk(p)) << "Miller's Race: the watchman's talk never ended";

  // Milestone: out through the gap in the east wall, onto the travel map.
  ASSERT_TRUE(step_onto(p, 40, 25, [] { return ui_mode == ui_mode_confirm || game_mode == game_mode_travel_map; }))
      << "Miller's Race: the exit in the east wall asked nothing; " << describe_place();
  if (ui_mode == ui_mode_confirm) press(p, kit::key_enter);
  ASSERT_TRUE(wait_until(
      p, [] { return game_mode == game_mode_travel_map; }, 3000))
      << "Miller's Race: the travel map never opened; " << describe_place();
  pass_time(p, 500);
  EXPECT_TRUE(p.screenshot("travel_map"));
  ASSERT_TRUE(zone_on_travel_map(4)) << "travel map: Brook Meadow is not on the map";
  click_at(p, middle_in_window(travel_map_window_kind, get_travel_map_rect(4, 0)));
  ASSERT_TRUE(wait_until(
      p, [] { return game_mode == game_mode_exploring && ui_mode == 0; }, 4000))
      << "travel map: Brook Meadow never came; " << describe_place();
  ASSERT_EQ(party.current_zone, 4) << "travel map: " << describe_place();
  expect_view_on_hero(p, "brook_meadow_entered");
  EXPECT_TRUE(p.screenshot("brook_meadow"));

  // Milestone: the mill lane from Brook Meadow comes out on the Mill Road.
  ASSERT_TRUE(step_onto(p, 16, 35, [] { return party.current_zone == 0 && game_mode == game_mode_exploring; }))
      << "Brook Meadow: the mill lane led nowhere; " << describe_place();
  ASSERT_TRUE(wait_until(
      p, [] { return ui_mode == 0; }, 2000))
      << "Mill Road: " << describe_place();
  expect_view_on_hero(p, "mill_road_entered");

  // Milestone: Hedda's stall, something bought.
  const int16_t hedda = creature_with_script("villager");
  ASSERT_GE(hedda, 0) << "Mill Road: no villager";
  ASSERT_TRUE(talk_to(p, hedda)) << "Mill Road: Hedda's conversation never opened (her attitude "
                                 << creatures[hedda].attitude << "); " << describe_place();
  ASSERT_TRUE(answer(p, "Are those eggs for sale?")) << "Mill Road: Hedda offers" << responses_shown();
  ASSERT_TRUE(answer(p, "Show me what you have.")) << "Mill Road: Hedda offers" << responses_shown();
  ASSERT_TRUE(wait_until(
      p, [] { return ui_mode == ui_mode_shop; }, 1000))
      << "Mill Road: the shop never opened";
  const int32_t coins_before = party.coins;
  const int held_before = items_held(hero);
  click_at(p, middle_in_window(shop_window_kind, shop_price_rects[0]));
  EXPECT_LT(party.coins, coins_before) << "Mill Road: buying from Hedda cost nothing";
  EXPECT_EQ(items_held(hero), held_before + 1) << "Mill Road: the bought item is not in the pack";
  EXPECT_EQ(draughts_held(hero), 1) << "Mill Road: Hedda's first row is her healing draughts";
  press(p, kit::key_escape);
  ASSERT_TRUE(wait_until(
      p, [] { return ui_mode != ui_mode_shop; }, 1000))
      << "Mill Road: the shop never closed";
  ASSERT_TRUE(leave_talk(p)) << "Mill Road: Hedda's talk never ended";

  // Milestone: the sword sold to Hedda; the coins rise by what she pays for it.
  ASSERT_TRUE(talk_to(p, hedda)) << "Mill Road: Hedda's conversation never opened again; " << describe_place();
  ASSERT_TRUE(answer(p, "Are those eggs for sale?")) << "Mill Road: Hedda offers" << responses_shown();
  ASSERT_TRUE(answer(p, "I have things to sell.")) << "Mill Road: Hedda offers" << responses_shown();
  ASSERT_TRUE(wait_until(
      p, [] { return ui_mode == ui_mode_inventory && inventory_sell_mode != 0; }, 1000))
      << "Mill Road: Hedda's selling never opened";
  pass_time(p, 200);
  EXPECT_TRUE(p.screenshot("selling"));
  const int sword_at = item_slot_of(hero, broadsword);
  ASSERT_GE(sword_at, 0) << "Mill Road: no sword to sell";
  const int16_t sword_price = get_item_sell_price(creatures[hero].items[sword_at]);
  EXPECT_GT(sword_price, 0) << "Mill Road: the sword is worth nothing to Hedda";
  const int32_t coins_before_sale = party.coins;
  click_at(p, middle_in_window(inventory_window_kind, item_place_rects[sword_at]));
  press(p, kit::key_enter);
  ASSERT_TRUE(wait_until(
      p, [] { return ui_mode != ui_mode_inventory; }, 1000))
      << "Mill Road: the selling never ended";
  EXPECT_EQ(item_slot_of(hero, broadsword), -1) << "Mill Road: the sword is still in the pack";
  EXPECT_EQ(party.coins, coins_before_sale + sword_price) << "Mill Road: the sale paid";
  ASSERT_TRUE(leave_talk(p)) << "Mill Road: Hedda's talk never ended";
  const int32_t coins_after_sale = party.coins;

  // The inventory, opened by its key and closed by Escape.
  press(p, kit::kit_key_from_sdl_key(SDLK_i));
  ASSERT_EQ(ui_mode, ui_mode_inventory) << "Mill Road: I opened no inventory";
  pass_time(p, 300);
  EXPECT_TRUE(p.screenshot("inventory"));
  press(p, kit::key_escape);
  ASSERT_TRUE(wait_until(
      p, [] { return ui_mode == 0; }, 1000))
      << "Mill Road: the inventory never closed";

  // Milestone: through the mill gate to the Old Mill.
  ASSERT_TRUE(step_onto(p, 64, 100, [] { return party.current_zone == 1 && game_mode == game_mode_exploring; }))
      << "Mill Road: the mill gate led nowhere; " << describe_place();
  ASSERT_TRUE(wait_until(
      p, [] { return ui_mode == 0; }, 2000))
      << "Old Mill: " << describe_place();
  expect_view_on_hero(p, "old_mill_entered");
  // Osk hails the party at the gate the first time; he speaks it himself, with his name.
  walk_to(p, 64, 75, 0);
  if (wait_until(
          p, [] { return ui_mode == ui_mode_talking; }, 3000)) {
    EXPECT_STREQ(talk_state.speaker, "Miller Osk") << "Old Mill: the hail has no speaker";
    // The hail asks for help at once, so a player who only answers it is given the quest.
    EXPECT_GE(response_with("I'll clear your cellar."), 0) << "Old Mill: the hail offers" << responses_shown();
    ASSERT_TRUE(leave_talk(p)) << "Old Mill: Osk's hail never ended; it offers" << responses_shown() << ", node "
                               << talk_state.current_node << " speaker " << talk_state.speaker_char << " no exit "
                               << talk_state.no_exit;
  }

  // Milestone: the grain chest by the yard gate, clicked, holds two healing draughts; the grid's
  // first key takes them.
  ASSERT_TRUE(use_object(p, 1)) << "Old Mill: the grain chest is not on the screen; " << describe_place();
  ASSERT_TRUE(wait_until(
      p, [] { return ui_mode == ui_mode_inventory; }, 8000))
      << "Old Mill: the chest never opened; " << describe_place();
  ASSERT_EQ(inventory_mode, inventory_container);
  pass_time(p, 200);
  EXPECT_TRUE(p.screenshot("grain_chest"));
  const int16_t draughts_before = draughts_held(hero);
  press(p, kit::kit_key_from_sdl_key(SDLK_a));
  const int draughts_at = item_slot_of(hero, healing_draught);
  ASSERT_GE(draughts_at, 0) << "Old Mill: no draughts taken from the chest";
  EXPECT_EQ(draughts_held(hero), draughts_before + 2) << "Old Mill: the chest's two draughts";
  press(p, kit::key_escape);
  ASSERT_TRUE(wait_until(
      p, [] { return ui_mode == 0; }, 1000))
      << "Old Mill: the chest never closed";

  // Milestone: the cellar door is locked without the key.
  ASSERT_TRUE(walk_to(p, 66, 64, 1)) << "Old Mill: into the yard; " << describe_place();
  ASSERT_TRUE(use_object(p, 0)) << "Old Mill: the cellar door is not on the screen; " << describe_place();
  ASSERT_TRUE(wait_until(
      p, [] { return !char_is_moving(creatures[leader()]) && creatures[leader()].action == 0; }, 8000));
  EXPECT_EQ(party.current_zone, 1) << "Old Mill: the locked door let the party through";

  // Milestone: Osk gives the cellar key.
  const int16_t osk = creature_with_script("miller");
  ASSERT_GE(osk, 0) << "Old Mill: no miller";
  ASSERT_TRUE(talk_to(p, osk)) << "Old Mill: Osk's conversation never opened; " << describe_place();
  ASSERT_TRUE(answer(p, "What troubles?")) << "Old Mill: Osk offers" << responses_shown();
  ASSERT_TRUE(answer(p, "I'll clear your cellar.")) << "Old Mill: Osk offers" << responses_shown();
  // With the key in hand the talk still has somewhere to go: where the door is, and a farewell.
  EXPECT_GE(response_with("Where is the cellar door?"), 0) << "Old Mill: Osk offers" << responses_shown();
  ASSERT_TRUE(answer(p, "Goodbye, Osk.")) << "Old Mill: Osk offers" << responses_shown();
  ASSERT_TRUE(leave_talk(p)) << "Old Mill: Osk's talk never ended";
  EXPECT_EQ(party.special_items[0], 1) << "Old Mill: no cellar key";
  EXPECT_EQ(party.quest_states[rats_quest], 2) << "Old Mill: the rats quest";
  EXPECT_EQ(creatures[hero].level, 1);
  EXPECT_EQ(party.coins, coins_after_sale);

  // The journal, from its button on the bar, and closed by Escape.
  click_button_bar(p, 4);
  ASSERT_EQ(ui_mode, 26) << "Old Mill: the journal button opened nothing";
  pass_time(p, 300);
  EXPECT_TRUE(p.screenshot("playthrough_journal"));
  // Its Journal tab: a page for each of the two hundred entries, "[Empty]" while unrecorded.
  click_at(p, middle_in_window(journal_window_kind, journal_tab_rect(0)));
  pass_time(p, 300);
  EXPECT_EQ(journal_state.view, journal_view_journal) << "Old Mill: the Journal tab took no click";
  EXPECT_TRUE(p.screenshot("playthrough_journal_tab"));
  press(p, kit::key_escape);
  ASSERT_TRUE(wait_until(
      p, [] { return ui_mode == 0; }, 1000))
      << "Old Mill: the journal never closed";

  // Milestone: saved through the save screen, loaded through the load screen and at once saved
  // again: the two saves hold the same game.
  // A moment's standing still first, so that the party's sight has caught up with its last step.
  pass_time(p, 600);
  ASSERT_TRUE(open_from_game_menu(p, 2, ui_mode_save_screen)) << "save: the game menu's Save opened nothing";
  const int16_t first_slot = save_chosen_slot;
  ASSERT_GE(first_slot, 0);
  press(p, kit::key_enter);
  ASSERT_TRUE(wait_until(
      p, [] { return ui_mode == 0; }, 1000))
      << "save: the save screen never closed";
  ASSERT_TRUE(std::filesystem::exists(save_file_path(first_slot, "data"))) << "save: no data file";
  ASSERT_TRUE(open_from_game_menu(p, 3, ui_mode_load_screen)) << "load: the game menu's Load opened nothing";
  ASSERT_EQ(save_chosen_slot, first_slot) << "load: the load screen offers another slot";
  press(p, kit::key_enter);
  ASSERT_TRUE(wait_until(
      p, [] { return ui_mode == 0 && game_mode == game_mode_exploring; }, 3000))
      << "load: the game never came back; " << describe_place();
  ASSERT_TRUE(open_from_game_menu(p, 2, ui_mode_save_screen)) << "save again: the game menu's Save opened nothing";
  const int16_t second_slot = save_chosen_slot;
  ASSERT_NE(second_slot, first_slot);
  press(p, kit::key_enter);
  ASSERT_TRUE(wait_until(
      p, [] { return ui_mode == 0; }, 1000))
      << "save again: the save screen never closed";
  // The items and journal files are the same byte for byte. So is the data file, but for what
  // belongs to the clock and the view rather than the game: each creature's, object's and floor
  // item's picture rectangle on the screen (the load centres the view on the leader), their
  // animation and fade states with the clock times in them (the load restarts every animation
  // at its own clock reading) and the turn counter that runs with that clock.
  for (const char* file : {"data", "items", "journal"}) {
    std::vector<uint8_t> a = test_support::file_bytes(save_file_path(first_slot, file));
    std::vector<uint8_t> b = test_support::file_bytes(save_file_path(second_slot, file));
    ASSERT_EQ(a.size(), b.size()) << "save, load, save: the " << file << " files differ in length";
    if (std::strcmp(file, "data") == 0) {
      const auto clear = [&](size_t at, size_t n) {
        for (size_t i = at; i < at + n && i < a.size(); ++i) a[i] = b[i] = 0;
      };
      clear(offsetof(party_record, current_tick), sizeof party.current_tick);
      const size_t box = offsetof(map_body, screen_box), box_n = sizeof(short_rect);
      for (size_t c = 0; c < creature_slots; ++c) {
        const size_t at = save_data::creatures + c * sizeof(creature_record);
        clear(at + offsetof(creature_record, body) + box, box_n);
        clear(at + offsetof(creature_record, anim),
              offsetof(creature_record, fade) + sizeof(fade_record) - offsetof(creature_record, anim));
      }
      for (size_t o = 0; o < map_object_slots; ++o) {
        const size_t at = save_data::map_objects + o * sizeof(map_object_record);
        clear(at + offsetof(map_object_record, body) + box, box_n);
        clear(at + offsetof(map_object_record, anim), sizeof(anim_record));
        clear(at + offsetof(map_object_record, fade), sizeof(fade_record));
      }
      for (size_t i = 0; i < floor_item_count; ++i)
        clear(save_data::floor_items + i * sizeof(item_record) + offsetof(item_record, body) + box, box_n);
    }
    size_t first = 0, count = 0;
    std::string where;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) {
        if (count++ == 0) first = i;
        if (count <= 40) where += " " + std::to_string(i);
      }
    EXPECT_EQ(count, 0u) << "save, load, save: the " << file << " files differ in " << count << " bytes, the first at "
                         << first << ":" << where;
  }
  EXPECT_EQ(party.current_zone, 1);
  EXPECT_EQ(party.special_items[0], 1) << "load: the key was lost";

  // Loaded once more by a click on the load screen's OK button, near its lower right corner,
  // where the mouse is left at the foot of a small screen: the view comes to the party.
  ASSERT_TRUE(open_from_game_menu(p, 3, ui_mode_load_screen)) << "load: the game menu's Load opened nothing";
  {
    const short_rect w = get_window_rect(save_load_window_kind);
    click_at(p, point{w.left + save_load_ok_rect.right - 4, w.top + save_load_ok_rect.bottom - 4});
  }
  ASSERT_TRUE(wait_until(
      p, [] { return ui_mode == 0 && game_mode == game_mode_exploring; }, 3000))
      << "load: the game never came back; " << describe_place();
  expect_view_on_hero(p, "load");

  // Milestone: the key opens the cellar door, and the steps lead down into the Mill Cellar.
  ASSERT_TRUE(walk_to(p, 66, 64, 1)) << "Old Mill: into the yard; " << describe_place();
  // Under the lowest rolls no blow ever lands, so the cellar has the seeded dice: the rats see
  // the party as it comes down.
  seed_rolls(1);
  use_random_rolls();
  {
    const short_rect bar = get_window_rect(15);
    rest_after_click = point{(bar.left + bar.right) / 2, window_rect.bottom - 8};
  }
  ASSERT_TRUE(use_object(p, 0)) << "Old Mill: the cellar door is not on the screen; " << describe_place();
  const bool down_the_steps = wait_until(
      p, [] { return party.current_zone == 2 && (is_combat() || game_mode == game_mode_exploring) && ui_mode == 0; },
      10000);
  rest_after_click = point{-1, -1};
  ASSERT_TRUE(down_the_steps) << "Old Mill: the cellar door led nowhere; " << describe_place();
  expect_view_on_hero(p, "cellar_entered");

  EXPECT_EQ(party.quest_states[rats_quest], 2) << "Mill Cellar: the rats quest before the fight";

  // Milestone: the rats fought and beaten. They lie in wait at the foot of the steps, as Osk
  // says, and rush the party as it comes down.
  const bool met_at_the_foot = wait_until(
      p, [] { return is_combat(); }, 3000);
  EXPECT_TRUE(met_at_the_foot) << "Mill Cellar: no rat waits at the foot of the steps; " << describe_place();
  if (std::getenv("PLAYTHROUGH_TRACE")) std::fprintf(stderr, "cellar: a fight on arrival %d\n", is_combat() ? 1 : 0);
  if (!is_combat()) walk_to(p, 64, 40, 1);
  if (!is_combat()) press(p, kit::kit_key_from_sdl_key(SDLK_f));
  ASSERT_TRUE(wait_until(
      p, [] { return is_combat(); }, 2000))
      << "Mill Cellar: no fight; " << describe_place();
  fight_record fight;
  const bool won = fight_the_rats(p, fight);
  use_minimum_rolls();
  ASSERT_TRUE(won) << "Mill Cellar: " << rats_standing() << " rats still stand after " << fight.hero_turns
                   << " hero turns; " << describe_place();
  EXPECT_TRUE(fight.screenshot_taken);
  EXPECT_TRUE(fight.hound_came) << "Mill Cellar: B in the ability dialog called no hound";
  EXPECT_GT(fight.clicks_behind, 0) << "Mill Cellar: no rat was struck behind the hero";
  EXPECT_EQ(fight.clicks_behind_aimed, fight.clicks_behind)
      << "Mill Cellar: a click on the hero's body over the rat behind it was taken for another";
  EXPECT_TRUE(fight.rat_behind_killed) << "Mill Cellar: the rat behind the hero fell to another blow";
  EXPECT_EQ(fight.abilities_taken, 2) << "Mill Cellar: the hound and the shout, picked by B and C";
  if (std::getenv("PLAYTHROUGH_TRACE"))
    std::fprintf(stderr, "fight: won in %d hero turns, a rat stunned %d, lowest health %d\n", fight.hero_turns,
                 fight.rat_stunned, fight.lowest_health);
  EXPECT_GT(fight.lowest_health, 0);
  EXPECT_TRUE(fight.party_hurt) << "Mill Cellar: the rats never drew blood";
  ASSERT_TRUE(make_peace(p)) << "Mill Cellar: the fight never ended; " << describe_place();
  ASSERT_TRUE(wait_until(
      p, [] { return get_flag(10, 2) != 0; }, 5000))
      << "Mill Cellar: the nest never counted empty";
  EXPECT_NE(test_support::shown_message().find("sluice"), std::string::npos)
      << "Mill Cellar: the sluice the opening spoke of is never freed; the last words: "
      << test_support::shown_message();
  EXPECT_TRUE(p.screenshot("cellar_cleared"));
  EXPECT_EQ(party.quest_states[rats_quest], 3) << "Mill Cellar: the rats quest after the fight";
  EXPECT_EQ(creatures[hero].level, 2) << "Mill Cellar: the fight's experience";
  EXPECT_GE(party.coins, coins_after_sale) << "Mill Cellar: coins lost in the fight";
  const int32_t coins_after_fight = party.coins;

  // Milestone: healing draughts drunk after the fight, one by the star beside the stack in the
  // pack, one from a Quick Use slot; each asks whom it is for, and the hero is clicked.
  ASSERT_TRUE(wait_until(
      p, [] { return ui_mode == 0 && game_mode == game_mode_exploring; }, 3000))
      << describe_place();
  if (std::getenv("PLAYTHROUGH_TRACE"))
    std::fprintf(stderr, "after the fight: health %d of %d\n", creatures[hero].health, creatures[hero].max_health);
  const int16_t draughts_after_fight = draughts_held(hero);
  ASSERT_GE(draughts_after_fight, 2) << "Mill Cellar: no draughts to drink";
  wound_for_a_draught(hero);
  int16_t health_before = creatures[hero].health;
  press(p, kit::kit_key_from_sdl_key(SDLK_i));
  ASSERT_EQ(ui_mode, ui_mode_inventory) << "Mill Cellar: I opened no inventory";
  pass_time(p, 200);
  EXPECT_TRUE(p.screenshot("draught_star"));
  int draught_slot = item_slot_of(hero, healing_draught);
  ASSERT_GE(draught_slot, 0);
  click_at(p, middle_in_window(inventory_window_kind, item_corner_rects[draught_slot]));
  ASSERT_EQ(ui_mode, ui_mode_pick_friend)
      << "Mill Cellar: the draught's star asked for nobody to drink it; " << inventory_help_line;
  ASSERT_TRUE(click_creature(p, hero));
  ASSERT_TRUE(wait_until(
      p, [&] { return creatures[hero].health > health_before && ui_mode == 0; }, 3000))
      << "Mill Cellar: the draught from the pack healed nothing; health " << creatures[hero].health;
  EXPECT_EQ(draughts_held(hero), draughts_after_fight - 1) << "Mill Cellar: one draught drunk";

  // The stack into the first Quick Use slot, then drunk from the button bar.
  press(p, kit::kit_key_from_sdl_key(SDLK_i));
  ASSERT_EQ(ui_mode, ui_mode_inventory);
  draught_slot = item_slot_of(hero, healing_draught);
  ASSERT_GE(draught_slot, 0);
  click_at(p, middle_in_window(inventory_window_kind, item_place_rects[draught_slot]));
  ASSERT_EQ(cursor_item.type, healing_draught) << "Mill Cellar: the draughts never came onto the mouse";
  click_at(p, middle_in_window(inventory_window_kind, item_place_rects[16]));
  ASSERT_EQ(creatures[hero].items[16].type, healing_draught)
      << "Mill Cellar: the Quick Use slot refused; " << inventory_help_line;
  press(p, kit::key_escape);
  ASSERT_TRUE(wait_until(
      p, [] { return ui_mode == 0; }, 1000))
      << "Mill Cellar: the inventory never closed";
  EXPECT_TRUE(p.screenshot("draught_quick_use"));
  wound_for_a_draught(hero);
  health_before = creatures[hero].health;
  click_button_bar(p, 11);
  ASSERT_EQ(ui_mode, ui_mode_pick_friend) << "Mill Cellar: the Quick Use button asked for nobody to drink the draught";
  ASSERT_TRUE(click_creature(p, hero));
  ASSERT_TRUE(wait_until(
      p, [&] { return creatures[hero].health > health_before && ui_mode == 0; }, 3000))
      << "Mill Cellar: the draught from the Quick Use slot healed nothing; health " << creatures[hero].health;
  EXPECT_EQ(draughts_held(hero), draughts_after_fight - 2) << "Mill Cellar: two draughts drunk";

  // Milestone: up the steps into the yard, and Osk's letter.
  ASSERT_TRUE(step_onto(p, 64, 31, [] { return party.current_zone == 1 && game_mode == game_mode_exploring; }))
      << "Mill Cellar: the steps led nowhere; " << describe_place();
  ASSERT_TRUE(wait_until(
      p, [] { return ui_mode == 0; }, 2000))
      << "Old Mill: " << describe_place();
  expect_view_on_hero(p, "old_mill_from_the_cellar");
  ASSERT_TRUE(talk_to(p, osk)) << "Old Mill: Osk's conversation never opened; " << describe_place();
  ASSERT_TRUE(answer(p, "Your cellar is clear.")) << "Old Mill: Osk offers" << responses_shown();
  EXPECT_EQ(party.quest_states[rats_quest], 10) << "Old Mill: the rats quest is done";
  EXPECT_EQ(party.quest_states[carts_quest], 10) << "Old Mill: the missing carts stay missing once Osk sends them";
  EXPECT_EQ(party.special_items[0], 0) << "Old Mill: the key goes back";
  EXPECT_EQ(party.special_items[3], 1) << "Old Mill: the letter";
  EXPECT_EQ(party.quest_states[2], 2) << "Old Mill: the letter's quest";
  ASSERT_TRUE(leave_talk(p)) << "Old Mill: Osk's talk never ended";

  // Milestone: out by the exit south of the gate, and over the map to Druvel Gate.
  ASSERT_TRUE(walk_to(p, 64, 80, 1)) << "Old Mill: out through the yard gate; " << describe_place();
  EXPECT_TRUE(p.screenshot("yard_gate"));
  ASSERT_TRUE(step_onto(p, 64, 90, [] { return ui_mode == ui_mode_confirm || game_mode == game_mode_travel_map; }))
      << "Old Mill: the exit south of the gate asked nothing; " << describe_place();
  if (ui_mode == ui_mode_confirm) press(p, kit::key_enter);
  ASSERT_TRUE(wait_until(
      p, [] { return game_mode == game_mode_travel_map; }, 3000))
      << "Old Mill: the travel map never opened; " << describe_place();
  ASSERT_TRUE(zone_on_travel_map(5)) << "travel map: Druvel Gate is not on the map";
  click_at(p, middle_in_window(travel_map_window_kind, get_travel_map_rect(5, 0)));
  ASSERT_TRUE(wait_until(
      p, [] { return game_mode == game_mode_exploring && ui_mode == 0; }, 4000))
      << "travel map: Druvel Gate never came; " << describe_place();
  ASSERT_EQ(party.current_zone, 5) << "travel map: " << describe_place();
  expect_view_on_hero(p, "druvel_gate_entered");

  // Milestone: the councillor hails the party on the road and takes the letter.
  walk_to(p, 22, 24, 0);
  if (wait_until(
          p, [] { return ui_mode == ui_mode_talking; }, 3000)) {
    EXPECT_STREQ(talk_state.speaker, "Councillor Ama Brenn") << "Druvel Gate: the hail has no speaker";
    EXPECT_GE(response_with("I bring a letter from Osk the miller."), 0)
        << "Druvel Gate: the hail offers" << responses_shown();
    ASSERT_TRUE(leave_talk(p)) << "Druvel Gate: the councillor's hail never ended; it offers" << responses_shown();
  }
  const int16_t councillor = creature_with_script("councillor");
  ASSERT_GE(councillor, 0) << "Druvel Gate: no councillor";
  ASSERT_TRUE(talk_to(p, councillor)) << "Druvel Gate: the councillor's conversation never opened; "
                                      << describe_place();
  ASSERT_TRUE(answer(p, "I bring a letter from Osk the miller."))
      << "Druvel Gate: the councillor offers" << responses_shown();
  EXPECT_EQ(party.quest_states[2], 10) << "Druvel Gate: the letter's quest is done";
  EXPECT_EQ(party.special_items[3], 0) << "Druvel Gate: the letter handed over";
  EXPECT_EQ(get_flag(100, 16), 1) << "Druvel Gate: the game is not won";
  EXPECT_EQ(party.coins, coins_after_fight);
  answer(p, "Farewell, councillor.");
  // The winning slides open as soon as the talk closes: the talk's end is no return to the map.
  leave_talk(p);

  // Milestone: the winning slides, read through to the title.
  ASSERT_TRUE(wait_until(
      p, [] { return ui_mode == ui_mode_story_slides; }, 5000))
      << "Druvel Gate: no winning slides; " << describe_place() << "; the talk offers" << responses_shown();
  EXPECT_EQ(story.id, 20);
  pass_time(p, 500);
  EXPECT_TRUE(p.screenshot("ending"));
  int slides = 0;
  for (; slides < 20 && ui_mode == ui_mode_story_slides; ++slides) {
    press(p, kit::key_enter);
    pass_time(p, 300);
    if (ui_mode == ui_mode_story_slides) p.screenshot("ending_" + std::to_string(slides + 1));
  }
  EXPECT_TRUE(wait_until(
      p, [] { return game_mode == game_mode_title; }, 3000))
      << "ending: the slides never gave way to the title; " << describe_place();
  EXPECT_GE(slides, 2) << "ending: the slides went by at once";
}

}  // namespace
