/*
 * Moves creatures across the zone. start_move_to_loc turns an order into a destination queue, a
 * path and a step goal; step_char_move, once per movement step, walks the body toward the step
 * goal and, on reaching it, moves along the path, plans the next leg or ends the move. Exploring
 * paths come from the fine grid and are smoothed; combat paths follow combat cells, each step
 * costing 1000 AP and facing zone-of-control stops. An odd action walks straight to its step goal
 * and an even one follows the path, grouped by base_action. Blockage tests set ignore_in_blockage
 * on the walker and restore it afterwards.
 */
#include "rules/movement.h"

#include <algorithm>
#include <cstdlib>

#include "world/animation.h"
#include "render/map_drawing.h"
#include "render/markers.h"
#include "render/sfx.h"
#include "rules/ability_engine.h"
#include "rules/main_loop.h"
#include "rules/pathfinding.h"
#include "rules/targets.h"
#include "rules/dialog_seam.h"
#include "world/message_log.h"
#include "world/blockage.h"
#include "world/char_slots.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/party_record.h"
#include "world/pass_clock.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"

namespace {

// Queue and path hold 64 points each; an x of -1 marks an empty entry, and a path ends at its
// first such entry.
constexpr int queue_size = 64;
constexpr int path_size = 64;
constexpr int16_t status_ensnared = 16;
constexpr int16_t status_immobile = 21;

bool slot_ok(int16_t slot) { return slot >= 0 && slot < creature_slots; }
bool in_combat() { return game_mode == game_mode_combat; }

// The creature's footprint; no size the game gives is outside 64-256, and a larger box (from
// a damaged save) is cut to that so no sum with a world position can overflow.
int32_t box_w(const creature_record& c) {
  // A box of zero or negative width counts as 64 units.
  const int32_t w = int_rect_width(c.body.box);
  return w > 0 ? std::min(w, largest_footprint) : 64;
}
int32_t box_h(const creature_record& c) {
  const int32_t h = int_rect_height(c.body.box);
  return h > 0 ? std::min(h, largest_footprint) : 64;
}
// The creature's size in 64-unit path cells, at least one.
int16_t cells_of(int32_t units) { return static_cast<int16_t>(units / 64 > 0 ? units / 64 : 1); }

// An entry with negative x is empty.
bool queue_has(const creature_record& c, int i) { return c.destinations[i].x >= 0; }

void clear_queue(creature_record& c) {
  for (point& p : c.destinations) p = point{-1, -1};
}
void clear_path(creature_record& c) {
  for (point& p : c.path) p = point{-1, -1};
}

// Groups the action families: 3, 4 and 11 give 3; 5, 6 and 12 give 5; 7, 8, 15 and 16 give 7;
// anything else gives 1. A straight step uses the base, a path walk base + 1.
int16_t base_action(int16_t action) {
  if (action == 3 || action == 4 || action == 11) return 3;
  if (action == 5 || action == 6 || action == 12) return 5;
  if (action == 7 || action == 8 || action == 15 || action == 16) return 7;
  return 1;
}

// The position is the box's top-left; int_rect is built top, left, bottom, right, so y comes
// first.
int_rect box_at(const creature_record& c, int32_t x, int32_t y) { return int_rect{y, x, y + box_h(c), x + box_w(c)}; }

// A blocked walker (or one whose search failed) that the player controls stands in its
// waiting pose; the animation's end retries the move.
void wait_to_retry(creature_record& c) {
  // move_failures counts against move_retry_limit; anim type 11 is one of the types
  // char_is_walking accepts, so a waiting creature still counts as walking.
  ++c.move_failures;
  start_anim(c.anim, loop_now, 11, 1, 0, 0, move_retry_wait_ms);
}

bool player_controlled(int16_t slot) { return char_is_player_controlled(slot); }

void drop_queue_head(creature_record& c) {
  // Shifts every entry down one and clears the last.
  for (int i = 0; i + 1 < queue_size; ++i) c.destinations[i] = c.destinations[i + 1];
  c.destinations[queue_size - 1] = point{-1, -1};
}

// The leg to the goal: exploring through the fine grid, in combat over the combat cells.
bool search_leg(int16_t slot, int32_t x, int32_t y, int16_t path_mode) {
  // Exploring counts creatures as obstacles only for path mode 2.
  if (in_combat()) return start_combat_path_move(slot, x, y);
  return start_pathing_move(slot, x, y, path_mode == 2);
}

void head_for_step_goal(creature_record& c) {
  const int16_t d = get_direction_to_point(c.body.position.x, c.body.position.y, c.step_goal.x, c.step_goal.y);
  c.facing = facing_of_direction_index(d);
  // The walk animation is started only when not already type 1, so chaining legs does not restart
  // it.
  if (c.anim.type != 1) start_walk_anim(c.slot, 1);
  head_map_body_to(c.body, c.step_goal.x, c.step_goal.y, get_char_walk_speed(c.slot));
}

// Far combat moves: a creature nobody in the party is near goes to its step goal at once,
// paying for the distance.
bool jump_far_combat_move(creature_record& c) {
  if (!in_combat()) return false;
  const point p = c.body.position, g = c.step_goal;
  // Both the creature and its goal must be more than 5119 units from every party member on the
  // larger axis.
  if (party_dist_max_axis(p.x, p.y) <= 5119 || party_dist_max_axis(g.x, g.y) <= 5119) return false;
  const int_rect there = box_at(c, g.x, g.y);
  // The AP must pay for the whole gap at one step per 128 units: a 1280-unit gap needs 10 steps,
  // so at least 10000 AP.
  if (c.ap / 1000 < int_rect_gap(c.body.box, there) / 128) return false;
  const int16_t keep = c.ignore_in_blockage;
  c.ignore_in_blockage = 1;
  const bool free = rect_is_passable(there, nullptr, true);
  c.ignore_in_blockage = keep;
  if (!free) return false;
  // The cost is measured on the larger axis: 1280 units away costs 10 steps, 10000 AP.
  deduct_char_ap(c, dist_max_axis(p.x, p.y, g.x, g.y) / 128 * 1000);
  place_char_at_loc(c.slot, g.x, g.y, g.x, g.y, false);
  stop_char_moving(c.slot);
  return true;
}

}  // namespace

// ---- orders ---------------------------------------------------------------------------------

bool start_move_to_loc(int16_t slot, int32_t x, int32_t y, uint8_t allow_nearby, int16_t path_mode, uint8_t new_order,
                       int16_t arrival_facing) {
  if (!slot_ok(slot)) return false;
  // Only exploring and combat accept moves.
  if (game_mode != game_mode_exploring && !in_combat()) return false;
  creature_record& c = creatures[slot];
  if (!char_ok(c) || c.health < 0 || c.walk_speed < 1) return false;
  point goal{x, y};
  if (in_combat()) {
    if (c.attacked_this_turn || c.statuses[status_immobile] > 0) return false;
    // Combat goals snap to a cell, and path mode 2 rules out the straight step below, so every
    // combat move searches a combat path.
    goal = snap_point_to_cell(x, y);
    path_mode = 2;
  }
  const int16_t base = base_action(c.action);
  // A new order given mid-attack is only stored as the queue head under action 13; nothing moves
  // yet.
  if (new_order && anim_is_attack(c.anim)) {
    c.destinations[0] = goal;
    c.action = 13;
    return true;
  }
  if (!new_order) {
    // A replan (new_order 0) ignores x and y and heads for the queue head.
    goal = c.destinations[0];
    if (goal.x < 0) return false;
  } else {
    clear_queue(c);
    c.destinations[0] = goal;
    c.move_failures = 0;
    // A new order empties the queue, clears the failure count and keeps the facing wanted on
    // arrival (-1 for none).
    c.arrival_facing = arrival_facing < 0 ? int16_t{-1} : arrival_facing;
  }
  const point pos = c.body.position;
  if (goal.x == pos.x && goal.y == pos.y) return false;
  // With allow_nearby, the 8 spots one box width around a blocked goal are tried, keeping the one
  // nearest the creature on the larger axis.
  if (!char_can_stand_at(slot, goal.x, goal.y)) {
    if (!allow_nearby) return false;
    const int32_t w = box_w(c);
    bool found = false;
    point best{};
    for (int16_t d = 0; d < 8; ++d) {
      const point n = offset_loc_by_dir(goal.x, goal.y, d, w);
      if (!char_can_stand_at(slot, n.x, n.y)) continue;
      if (!found || dist_max_axis(n.x, n.y, pos.x, pos.y) < dist_max_axis(best.x, best.y, pos.x, pos.y)) best = n;
      found = true;
    }
    if (!found) return false;
    goal = best;
  }

  bool started = false;
  // Goals within 2560 units try a straight step first (not in path mode 2); path mode 0 allows
  // nothing else.
  if (dist_max_axis(pos.x, pos.y, goal.x, goal.y) <= 2560) {
    if (path_mode != 2 && can_step_straight_to(slot, goal.x, goal.y, !new_order)) {
      c.action = base;
      c.step_goal = goal;
      started = true;
    } else if (path_mode == 0) {
      return false;
    } else if (search_leg(slot, goal.x, goal.y, path_mode)) {
      c.action = static_cast<int16_t>(base + 1);
      started = true;
    } else if (!new_order) {
      // A failed replan for a player-controlled creature outside combat waits and retries until
      // move_retry_limit failures; a failed new order falls through to the waypoint plan.
      if (player_controlled(slot) && !in_combat() && c.move_failures < move_retry_limit) {
        c.action = static_cast<int16_t>(base + 1);
        wait_to_retry(c);
        return true;
      }
      return false;
    }
  }
  if (!started) {
    // A far goal, or a near one no leg reaches: plan over the waypoints.
    if (!new_order) return false;
    // Only new orders plan over waypoints; the last argument tells the search whether the creature
    // is a party member.
    if (!find_waypoint_route(pos.x, pos.y, goal.x, goal.y, slot < party_slots)) return false;
    clear_queue(c);
    // Up to 63 route points are copied, with the goal after them, so the queue always ends at the
    // goal.
    int16_t n = route_length < queue_size ? route_length : static_cast<int16_t>(queue_size - 1);
    for (int16_t i = 0; i < n; ++i) c.destinations[i] = route_buffer[i];
    if (n < queue_size) c.destinations[n] = goal;
    if (queue_has(c, queue_size - 1)) c.destinations[queue_size - 1] = goal;
    // The first waypoint is skipped when the second is within 2048 units and the line to it is
    // clear.
    if (queue_has(c, 1) && dist_max_axis(pos.x, pos.y, c.destinations[1].x, c.destinations[1].y) <= 2048 &&
        !line_is_blocked(pos.x, pos.y, c.destinations[1].x, c.destinations[1].y, 1, false, 0, 0))
      drop_queue_head(c);
    // A head within 128 units is already reached, so the queue moves on before the first leg is
    // searched.
    if (dist_max_axis(pos.x, pos.y, c.destinations[0].x, c.destinations[0].y) <= 128) advance_move_queue(slot);
    if (!search_leg(slot, c.destinations[0].x, c.destinations[0].y, path_mode)) return false;
    c.action = static_cast<int16_t>(base + 1);
  }
  // A far combat move may jump instead of walking.
  if (jump_far_combat_move(c)) return true;
  head_for_step_goal(c);
  return true;
}

bool start_pathing_move(int16_t slot, int32_t x, int32_t y, bool count_creatures) {
  if (!slot_ok(slot)) return false;
  if (in_combat()) {
    add_log_line("Debug Error! Called start_pathing_move in combat! Report this!", log_kind_normal);
    return false;
  }
  if (x < 0) return false;
  creature_record& c = creatures[slot];
  const int16_t keep = c.ignore_in_blockage;
  // The walker's own box is left out of the rebuilt cell maps so it does not block its own search;
  // both are restored at the end.
  c.ignore_in_blockage = 1;
  rebuild_cell_maps(c.body.box);
  const int16_t w = cells_of(box_w(c)), h = cells_of(box_h(c));
  const point pos = c.body.position;
  // The search runs on 64-unit cells with the box in cells and must yield at least 2 points.
  bool ok = find_path(pos.x, pos.y, x, y, 64, w, h, !count_creatures) && route_length >= 2;
  if (ok) {
    // Smoothing: from each point walk straight as far along the route as the box can go.
    point smooth[path_size];
    for (point& p : smooth) p = point{-1, -1};
    int written = 0, iterations = 0;
    point from = pos;
    // A first route point equal to the position is skipped.
    int k = route_buffer[0].x == pos.x && route_buffer[0].y == pos.y ? 1 : 0;
    // From each point the farthest route point reachable in a straight line is taken; with route A
    // B C D where C but not D is reachable from the start, the path becomes C then D. More than
    // 100 tests in all fail the search, and at most 63 points are written, so a -1 always ends the
    // path.
    while (ok && k < route_length && written < path_size - 1) {
      int best = k;
      for (int m = k; m < route_length; ++m) {
        if (++iterations > 100) {
          ok = false;
          break;
        }
        if (!can_move_straight(from.x, from.y, route_buffer[m].x, route_buffer[m].y, w * 64, h * 64, count_creatures))
          break;
        best = m;
      }
      smooth[written++] = route_buffer[best];
      from = route_buffer[best];
      k = best + 1;
    }
    if (ok) {
      // Consecutive duplicate points are squeezed out, in at most 100 passes.
      for (int pass = 0; pass < 100; ++pass) {
        bool moved = false;
        for (int i = 0; i + 1 < path_size && smooth[i].x != -1; ++i)
          if (smooth[i].x == smooth[i + 1].x && smooth[i].y == smooth[i + 1].y) {
            for (int j = i + 1; j + 1 < path_size; ++j) smooth[j] = smooth[j + 1];
            smooth[path_size - 1] = point{-1, -1};
            moved = true;
          }
        if (!moved) break;
      }
      for (int i = 0; i < path_size; ++i) c.path[i] = smooth[i];
      c.path_index = 0;
      c.step_goal = c.path[0];
    }
  }
  c.ignore_in_blockage = keep;
  rebuild_cell_maps(c.body.box);
  if (!ok) ++c.move_failures;
  return ok;
}

bool start_combat_path_move(int16_t slot, int32_t x, int32_t y) {
  if (!slot_ok(slot)) return false;
  creature_record& c = creatures[slot];
  const point pos = c.body.position;
  // Side class 2 searches with mode 2 first, others with mode 1; mode 0 is the fallback.
  const int16_t first = get_side_class(slot) == 2 ? 2 : 1;
  if (!find_combat_path(pos.x, pos.y, x, y, first) && !find_combat_path(pos.x, pos.y, x, y, 0)) {
    ++c.move_failures;
    return false;
  }
  // A one-point route means the creature is already there; this failure is not counted.
  if (route_length <= 1) return false;
  clear_path(c);
  for (int16_t i = 0; i < route_length && i < path_size; ++i) c.path[i] = route_buffer[i];
  // Point 0 is the cell being left, so the walk starts at index 1; combat_step_stops reads the
  // point before the index.
  c.path_index = 1;
  c.step_goal = c.path[1];
  return true;
}

void advance_move_queue(int16_t slot) {
  if (!slot_ok(slot)) return;
  creature_record& c = creatures[slot];
  // Does nothing unless a second destination with positive x is queued.
  if (c.destinations[1].x <= 0) return;
  const point pos = c.body.position;
  // A head within 512 units counts as reached.
  if (dist_max_axis(pos.x, pos.y, c.destinations[0].x, c.destinations[0].y) <= 512) drop_queue_head(c);
  if (!queue_has(c, 1)) return;
  const point h = c.destinations[0], n = c.destinations[1];
  // The head is then also skipped when the next point is no farther than it by dist_approx and the
  // line there is clear by half the box width on each side.
  if (dist_approx(pos.x, pos.y, n.x, n.y) > dist_approx(pos.x, pos.y, h.x, h.y)) return;
  const int32_t half = box_w(c) / 2;
  if (!line_is_blocked(pos.x, pos.y, n.x, n.y, 0, false, half, half)) drop_queue_head(c);
}

// ---- the walker -----------------------------------------------------------------------------

namespace {

// The end of a move (step 9): the next queued leg, or the creature stands.
void end_move(creature_record& c, bool stopped) {
  const int16_t slot = c.slot;
  // More legs are tried only while failures are below the limit and the move was not forced to
  // stop.
  if (queue_has(c, 1) && c.move_failures < move_retry_limit && !stopped) {
    advance_move_queue(slot);
    if (start_move_to_loc(slot, c.destinations[0].x, c.destinations[0].y, 1, 1, 0, c.arrival_facing)) {
      c.move_failures = 0;
      return;
    }
    if (player_controlled(slot)) {
      if (!in_combat()) {
        // A player-controlled creature outside combat waits and retries; this wait does not raise
        // move_failures.
        start_anim(c.anim, loop_now, 11, 1, 0, 0, move_retry_wait_ms);
        return;
      }
      print_message("Move: Your route is blocked.", log_kind_red);
    }
  }
  clear_queue(c);
  reset_anim_to_idle(c.anim);
  // A combat stop (step 7) has already set the follow-up; it must survive the end of the move,
  // or the attack or approach it was walking for would never go on.
  const int16_t a = c.action;
  // Maps each family to its follow-up: 3, 4 and 11 to 11; 5, 6 and 12 to 12; 7, 8 and 16 to 16;
  // anything else, 15 included, to 0.
  c.action = a == 3 || a == 4 || a == 11 ? 11 : a == 5 || a == 6 || a == 12 ? 12 : a == 7 || a == 8 || a == 16 ? 16 : 0;
  // Less than one step's 1000 AP left over in combat is dropped.
  if (in_combat() && c.ap < 1000) c.ap = 0;
  c.body.speed = 0;
  c.body.step_x = c.body.step_y = 0;
  if (c.arrival_facing >= 0) c.facing = c.arrival_facing;
  c.move_failures = 0;
  remove_char_markers(slot);
}

void uneven_ground(creature_record& c) {
  // Only in zone 14 on layer 0, and only for creatures of attitude below 4 standing on a floor
  // tile.
  if (party.current_zone != 14 || party.current_layer != 0 || c.attitude >= 4) return;
  if (!get_floor_layer(c.body.tile.x, c.body.tile.y, 0)) return;
  if (get_flag(14, 29) == 0) set_flag(14, 29, 1);
  // The status is raised to 3 only from below, so the text is not repeated each step.
  if (c.statuses[status_ensnared] < 3) {
    run_text_on_char(c.slot, "Uneven ground.", 2);
    c.statuses[status_ensnared] = 3;
  }
}

// A combat step that reached its point: zone of control, cost, stops. True when it stopped.
bool combat_step_stops(creature_record& c) {
  // Checks run in order: ensnarement, zone of control, stopping beside a foe for creatures the
  // player does not control, then the step's cost.
  const int16_t slot = c.slot;
  bool stop = false;
  if (c.statuses[status_ensnared] > 0) {
    run_text_on_char(slot, "Ensnared!", 2);
    c.attacked_this_turn = 1;
    stop = true;
  }
  if (!stop) {
    // Zone of control is judged at the cell being left: a foe beside it stops the walker unless
    // new_abil is 21.
    const point left = c.path[c.path_index - 1];
    const point cell = world_to_cell(left.x, left.y);
    if (count_foes_next_to_cell(slot, cell.x, cell.y) > 0) {
      if (c.new_abil == 21) {
        run_text_on_char(slot, "Evade!", 2);
      } else {
        run_text_on_char(slot, get_side_class(slot) == 0 ? "Enemy stops you!" : "Stopped!", 2);
        c.attacked_this_turn = 1;
        stop = true;
        // The first such stop for a party member sets flag 102/14, cancels the order and the
        // ability state, and opens choice 16.
        if (slot < party_slots && get_flag(102, 14) == 0) {
          set_flag(102, 14, 1);
          c.action = 0;
          abil_set_lock(false);
          abil_reset();
          dialog_seam.open_choice(16, 2);
        }
      }
    }
  }
  if (!stop && !player_controlled(slot)) {
    const point here = world_to_cell(c.body.position.x, c.body.position.y);
    if (cell_next_to_foe(here.x, here.y, get_side_class(slot))) {
      // The step was walked, so it is paid for: a free stop would let a creature whose target
      // is not the foe beside it walk away and back again for ever within one turn.
      deduct_char_ap(c, 1000);
      stop = true;
    }
  }
  if (!stop) {
    deduct_char_ap(c, 1000);
    // Below 1000 AP no further step can be paid, so the move stops and the arrival facing is
    // dropped.
    if (c.ap < 1000) {
      c.arrival_facing = -1;
      c.ap = 0;
      stop = true;
    }
  }
  if (!stop) return false;
  const int16_t a = c.action;
  // 3 and 4 become 11 and 7 and 8 become 16; end_move keeps these and sends anything else to 0.
  c.action = a == 3 || a == 4 ? 11 : a == 7 || a == 8 ? 16 : 0;
  // The creature is placed exactly on the point it was stepping to.
  const point at = c.path[c.path_index];
  place_char_at_loc(slot, at.x, at.y, at.x, at.y, false);
  stop_char_moving(slot);
  update_char_blockage(slot);
  return true;
}

}  // namespace

void check_char_move_state(int16_t slot) {
  if (!slot_ok(slot)) return;
  creature_record& c = creatures[slot];
  // Saved games bring the path index and the destination queue back as they were written. A
  // path walk reads the index; every walk reads the queue as world points.
  bool bad = c.action % 2 == 0 && char_is_moving(c) && (c.path_index < 0 || c.path_index >= path_size);
  for (const point& d : c.destinations)
    if (d.x >= 0 && (d.x > 32767 || d.y < 0 || d.y > 32767)) bad = true;
  // An out-of-range index is reset to 0 even when the move is kept.
  if (c.path_index < 0 || c.path_index >= path_size) c.path_index = 0;
  if (!bad) return;
  add_log_line("Error: Bad path or destination. The move was ended.", log_kind_red);
  clear_path(c);
  clear_queue(c);
  if (char_is_moving(c)) c.action = 0;
  reset_anim_to_idle(c.anim);
}

void step_char_move(int16_t slot) {
  if (!slot_ok(slot)) return;
  creature_record& c = creatures[slot];
  // Only moves in progress with walk animation type 1 step; a creature waiting under type 11 does
  // not.
  if (c.action < 1 || c.action > 10 || c.anim.type != 1) return;
  check_char_move_state(slot);
  // The check above may have ended the move.
  if (c.action < 1 || c.action > 10) return;
  const point goal = c.step_goal;
  // The step length is the larger axis of the body's per-step offset.
  const int32_t step_len = std::max(std::abs(int32_t{c.body.step_x}), std::abs(int32_t{c.body.step_y}));
  c.ignore_in_blockage = 1;
  bool complete = false;
  const point pos = c.body.position;
  // Within one step of the goal the body snaps onto it if the straight move is clear; the step
  // counts as done either way.
  if (dist_max_axis(pos.x, pos.y, goal.x, goal.y) <= step_len) {
    if (can_move_straight(pos.x, pos.y, goal.x, goal.y, box_w(c), box_h(c), true)) {
      move_map_body_to(c.body, goal.x, goal.y);
      update_char_blockage(slot);
    }
    complete = true;
  } else {
    head_map_body_to(c.body, goal.x, goal.y, get_char_walk_speed(slot));
    const int_rect next = get_map_body_next_box(c.body);
    int16_t blocker = -1;
    // Combat steps are not tested for blockage; exploring steps test the next box and learn the
    // blocker.
    if (in_combat() || rect_is_passable(next, &blocker, true)) {
      move_map_body_by(c.body, c.body.step_x, c.body.step_y);
      uneven_ground(c);
    } else if (!in_combat()) {
      c.ignore_in_blockage = 0;
      const bool by_creature = who_is_char(blocker);
      // Two player-controlled creatures swap when the blocker is closer to the goal and is either
      // a higher slot or not walking, so two walkers blocking each other do not both swap.
      if (by_creature && (slot < blocker || !char_is_walking(blocker)) &&
          dist_exact(creatures[blocker].body.position.x, creatures[blocker].body.position.y, goal.x, goal.y) <
              dist_exact(pos.x, pos.y, goal.x, goal.y) &&
          player_controlled(slot) && player_controlled(blocker)) {
        swap_places_with(slot, blocker);
      } else {
        bool moved = false;
        if (by_creature) {
          // The axis with the larger remaining distance is tried first.
          const int16_t first = std::abs(goal.x - pos.x) >= std::abs(goal.y - pos.y) ? 0 : 1;
          moved = sidestep_blocker(slot, first) || sidestep_blocker(slot, static_cast<int16_t>(1 - first));
        }
        if (!moved) {
          // With no sidestep, the queue head is planned again counting creatures (path mode 2).
          if (!start_move_to_loc(slot, c.destinations[0].x, c.destinations[0].y, 1, 2, 0, c.arrival_facing)) {
            if (player_controlled(slot) && c.move_failures < move_retry_limit) {
              wait_to_retry(c);
            } else {
              settle_at_destination(slot);
              end_move(c, true);
            }
          }
        }
      }
      update_char_blockage(slot);
      return;
    }
  }
  const point now = c.body.position;
  // Half a step from the goal also counts as arrival; the snap happens only where the goal box is
  // free.
  if (!complete && dist_max_axis(now.x, now.y, goal.x, goal.y) <= step_len / 2) {
    complete = true;
    if (rect_is_passable(box_at(c, goal.x, goal.y), nullptr, true)) move_map_body_to(c.body, goal.x, goal.y);
  }
  c.ignore_in_blockage = 0;
  bool leg_over = false;
  // A player-controlled creature within 256 units of its queue head, with more legs queued, ends
  // the leg here so end_move moves on to the next.
  if (player_controlled(slot) && queue_has(c, 1) &&
      dist_max_axis(now.x, now.y, c.destinations[0].x, c.destinations[0].y) <= 256) {
    complete = true;
    leg_over = true;
  }
  if (!complete) {
    update_char_blockage(slot);
    return;
  }
  // Combat steps are judged only once a path point has been passed.
  if (in_combat() && c.path_index > 0 && combat_step_stops(c)) {
    end_move(c, true);
    update_char_blockage(slot);
    return;
  }
  const bool follows_path = c.action % 2 == 0;
  if (follows_path && !leg_over && c.move_failures < move_retry_limit) {
    const point head = c.destinations[0];
    // At the last path slot the head is planned again.
    if (c.path_index >= path_size - 1) {
      if (!start_move_to_loc(slot, head.x, head.y, 1, 1, 0, c.arrival_facing)) end_move(c, false);
    } else if (c.path[c.path_index + 1].x == -1) {
      // At the path's end more than 256 units from the head, a replan without nearby spots
      // follows, retried while failures are at most 4.
      if (dist_max_axis(now.x, now.y, head.x, head.y) > 256) {
        if (!start_move_to_loc(slot, head.x, head.y, 0, 1, 0, c.arrival_facing)) {
          if (player_controlled(slot) && c.move_failures <= 4)
            wait_to_retry(c);
          else
            end_move(c, false);
        }
      } else {
        end_move(c, false);
      }
    } else {
      ++c.path_index;
      const point next = c.path[c.path_index];
      // The next path point is taken when the straight step there is clear; otherwise the head is
      // planned again.
      if (step_to_adjacent(slot, next.x, next.y)) {
        head_map_body_to(c.body, next.x, next.y, get_char_walk_speed(slot));
      } else if (!start_move_to_loc(slot, head.x, head.y, 1, 1, 0, c.arrival_facing)) {
        if (player_controlled(slot) && c.move_failures <= move_retry_limit)
          wait_to_retry(c);
        else
          end_move(c, false);
      }
    }
  } else {
    // Straight steps, finished legs and walkers over the failure limit end here.
    end_move(c, false);
  }
  update_char_blockage(slot);
}

// ---- small operations -----------------------------------------------------------------------

void start_walk_anim(int16_t slot, int16_t kind) {
  if (!slot_ok(slot)) return;
  // 54 minus twice the walk speed, kept within 9 and 36, times 6: speed 10 gives 34, 204 ms.
  const int32_t t = clamp_int(9, 36, 54 - 2 * get_char_walk_speed(slot));
  start_anim(creatures[slot].anim, loop_now, kind, 10, 0, 0, t * 6);
}

int16_t get_char_walk_speed(int16_t slot) {
  if (!slot_ok(slot)) return 0;
  const int16_t s = creatures[slot].walk_speed;
  // Combat doubles the walk speed.
  return in_combat() ? static_cast<int16_t>(s * 2) : s;
}

void update_char_blockage(int16_t slot) {
  if (!slot_ok(slot)) return;
  int_rect r = creatures[slot].body.box;
  // Grows the box by a tile on each side before the cell maps are rebuilt.
  inset_int_rect(r, -256, -256);
  rebuild_cell_maps(r);
}

void stop_char_moving(int16_t slot) {
  if (!slot_ok(slot)) return;
  creature_record& c = creatures[slot];
  // Only plain moves (1 and 2) return to idle, so follow-up actions survive; only the queue head
  // is cleared.
  if (c.action == 1 || c.action == 2) c.action = 0;
  reset_anim_to_idle(c.anim);
  c.destinations[0].x = -1;
  settle_at_destination(slot);
}

void settle_at_destination(int16_t slot) {
  if (!slot_ok(slot)) return;
  creature_record& c = creatures[slot];
  point t = c.body.position;
  const int16_t keep = c.ignore_in_blockage;
  c.ignore_in_blockage = 1;
  if (in_combat()) {
    // In combat the creature goes to the 128-unit grid point from its box centre; if that box is
    // blocked, the corners of the 8 neighbouring cells are tried in order.
    t = int_rect_center(c.body.box);
    snap_point_to_128(t);
    if (t.x == c.body.position.x && t.y == c.body.position.y) {
      c.ignore_in_blockage = keep;
      return;
    }
    if (!rect_is_passable(box_at(c, t.x, t.y), nullptr, true)) {
      const point centre = world_to_cell(int_rect_center(c.body.box).x, int_rect_center(c.body.box).y);
      bool found = false;
      for (int16_t d = 0; d < 8 && !found; ++d) {
        const point n = offset_loc_by_dir(centre.x, centre.y, d, 1);
        const point corner = get_cell_corner(n.x, n.y);
        if (rect_is_passable(box_at(c, corner.x, corner.y), nullptr, true)) {
          t = corner;
          found = true;
        }
      }
    }
  } else {
    // Exploring snaps to the 64-unit grid, and only where a straight move there is clear.
    snap_point_to_64(t);
    if ((t.x == c.body.position.x && t.y == c.body.position.y) ||
        !can_move_straight(c.body.position.x, c.body.position.y, t.x, t.y, box_w(c), box_h(c), true)) {
      c.ignore_in_blockage = keep;
      return;
    }
  }
  move_map_body_to(c.body, t.x, t.y);
  c.ignore_in_blockage = keep;
  update_char_blockage(slot);
}

void place_char_at_loc(int16_t slot, int32_t x, int32_t y, int32_t fx, int32_t fy, bool fade) {
  if (!slot_ok(slot)) return;
  creature_record& c = creatures[slot];
  face_char_to_point(c, fx, fy);
  // A faded placement only stops the creature, keeps the target in step_goal and starts the fade
  // and sound; the move is left to later code.
  if (fade) {
    stop_char_moving(slot);
    c.step_goal = point{x, y};
    start_fade(c.fade, 2, 64);
    run_sfx_on_who(slot, 182, 1, 3);
    return;
  }
  int_rect old_box = c.body.box;
  move_map_body_to(c.body, x, y);
  int_rect new_box = c.body.box;
  // Light and blockage are refreshed around both the old and new boxes, each grown by a tile.
  inset_int_rect(old_box, -256, -256);
  inset_int_rect(new_box, -256, -256);
  update_light_map(old_box.top / 256, old_box.left / 256, old_box.bottom / 256, old_box.right / 256);
  update_light_map(new_box.top / 256, new_box.left / 256, new_box.bottom / 256, new_box.right / 256);
  mark_blockage_dirty(old_box);
  mark_blockage_dirty(new_box);
  refresh_dirty_blockage();
  settle_at_destination(slot);
}

bool char_can_stand_at(int16_t slot, int32_t x, int32_t y) {
  if (!slot_ok(slot)) return false;
  creature_record& c = creatures[slot];
  const int_rect r = box_at(c, x, y);
  const int16_t keep = c.ignore_in_blockage;
  // The creature's own box is ignored, so it never blocks the spot it already covers.
  c.ignore_in_blockage = 1;
  const bool ok = rect_is_passable(r, nullptr, true);
  c.ignore_in_blockage = keep;
  return ok;
}

bool can_step_straight_to(int16_t slot, int32_t x, int32_t y, bool with_creatures) {
  if (!slot_ok(slot)) return false;
  creature_record& c = creatures[slot];
  const int16_t keep = c.ignore_in_blockage;
  c.ignore_in_blockage = 1;
  const bool ok = can_move_straight(c.body.position.x, c.body.position.y, x, y, box_w(c), box_h(c), with_creatures);
  c.ignore_in_blockage = keep;
  return ok;
}

bool step_to_adjacent(int16_t slot, int32_t x, int32_t y) {
  // Creatures are not counted as obstacles here.
  if (!can_step_straight_to(slot, x, y, false)) return false;
  creature_record& c = creatures[slot];
  c.step_goal = point{x, y};
  const int16_t d = get_direction_to_point(c.body.position.x, c.body.position.y, x, y);
  c.body.direction = d;
  c.facing = facing_of_direction_index(d);
  return true;
}

bool sidestep_blocker(int16_t slot, int16_t axis) {
  if (!slot_ok(slot)) return false;
  creature_record& c = creatures[slot];
  const point pos = c.body.position, goal = c.step_goal;
  const int32_t speed = std::max(1, int32_t{get_char_walk_speed(slot)});
  point to = pos;
  if (axis == 0) {
    const int32_t d = goal.x - pos.x;
    // Moves at most one walk speed along one axis toward the step goal: with speed 8 and 5 units
    // left, it moves 5.
    to.x += std::abs(d) < speed ? d : (d > 0 ? speed : -speed);
  } else {
    const int32_t d = goal.y - pos.y;
    to.y += std::abs(d) < speed ? d : (d > 0 ? speed : -speed);
  }
  // The sidestep must bring the creature strictly closer to the step goal.
  if (dist_exact(to.x, to.y, goal.x, goal.y) >= dist_exact(pos.x, pos.y, goal.x, goal.y)) return false;
  const int16_t keep = c.ignore_in_blockage;
  c.ignore_in_blockage = 1;
  const bool free = rect_is_passable(box_at(c, to.x, to.y), nullptr, true);
  c.ignore_in_blockage = keep;
  if (!free) return false;
  move_map_body_to(c.body, to.x, to.y);
  if (axis == 1) update_char_blockage(slot);
  return true;
}

void swap_places_with(int16_t slot, int16_t other) {
  if (!slot_ok(slot) || !slot_ok(other) || !char_ok(creatures[other])) return;
  creature_record& a = creatures[slot];
  creature_record& b = creatures[other];
  int_rect box_a = a.body.box, box_b = b.body.box;
  const point pa = a.body.position, pb = b.body.position;
  // The first creature is parked far off the map so the second can take its place without meeting
  // it.
  move_map_body_to(a.body, 32768, -32768);
  move_map_body_to(b.body, pa.x, pa.y);
  move_map_body_to(a.body, pb.x, pb.y);
  const int16_t keep = a.ignore_in_blockage;
  // With the flag cleared, the moved creature's box counts while the other settles.
  a.ignore_in_blockage = 0;
  settle_at_destination(other);
  a.ignore_in_blockage = keep;
  inset_int_rect(box_a, -256, -256);
  inset_int_rect(box_b, -256, -256);
  rebuild_cell_maps(box_a);
  rebuild_cell_maps(box_b);
}

bool char_is_walking(int16_t slot) {
  if (!slot_ok(slot)) return false;
  const int16_t k = creatures[slot].anim.type;
  // Animation types 1, 2 and 11, the last being the retry wait.
  return k == 1 || k == 2 || k == 11;
}

// ---- script services ------------------------------------------------------------------------

void wander_randomly(int16_t slot) {
  if (!slot_ok(slot)) return;
  creature_record& c = creatures[slot];
  // Only idle creatures wander.
  if (c.action != 0) return;
  for (int16_t i = 0; i < 3; ++i) {
    // Three tries, each with a random distance one less than the try before.
    const int16_t d = static_cast<int16_t>(get_ran(1, 4, 6) - i);
    point spot;
    if (!find_random_open_spot(c.body.position.x, c.body.position.y, -1, -1, d, 3, box_w(c), &spot)) continue;
    if (start_move_to_loc(slot, spot.x, spot.y, 0, 1, 1, -1)) return;
  }
}

bool maintain_dist_to_char(int16_t slot, int32_t x, int32_t y, int16_t tiles) {
  if (!slot_ok(slot)) return false;
  creature_record& c = creatures[slot];
  // A creature busy with anything but approaching a creature counts as done.
  if (c.action != 0 && !char_action_is_approach_char(c)) return true;
  for (int i = 0; i < 25; ++i) {
    point spot;
    if (!find_random_open_spot(x, y, c.body.position.x, c.body.position.y, tiles, 4, box_w(c), &spot)) continue;
    if (start_move_to_loc(slot, spot.x, spot.y, 0, 1, 1, -1)) return true;
  }
  return false;
}

bool follow_path(int16_t slot, int16_t route, int16_t mode) {
  if (!slot_ok(slot)) return true;
  if (route < 0 || route >= zone_patrol_routes) return true;
  const patrol_route& r = current_zone_map().routes[route];
  // True means there is nothing to follow; false means the walk goes on.
  if (r.in_use <= 0) return true;
  creature_record& c = creatures[slot];
  // A creature already moving is left to its walk.
  if (char_is_moving(c)) return false;
  const int16_t count = count_route_points(r);
  if (count <= 0) return true;
  const point pos = c.body.position;
  int16_t chosen = -1;
  int32_t best = 0;
  for (int16_t i = 0; i < count; ++i) {
    const point p = r.points[i];
    // Only points the creature can see are chosen. Mode 0 keeps points within 1536 units and adds
    // get_route_length to the distance; the lowest score wins, with ties going to the later point.
    if (!char_can_see_point(c, p.x, p.y)) continue;
    const int32_t d = dist_approx(pos.x, pos.y, p.x, p.y);
    int32_t score = d;
    if (mode == 0) {
      if (d > 1536) continue;
      score = d + get_route_length(r, i);
    }
    if (chosen < 0 || score <= best) {
      chosen = i;
      best = score;
    }
  }
  // No visible point: head for point 0, returning false while that move has started.
  if (chosen < 0) return !start_move_to_loc(slot, r.points[0].x, r.points[0].y, 1, 2, 1, 0);
  const point at = r.points[chosen];
  // A point within 256 units is reached, so the next is taken; in mode 0 reaching the last point
  // finishes the route.
  if (dist_approx(pos.x, pos.y, at.x, at.y) <= 256) {
    if (mode == 0 && chosen == count - 1) return true;
    chosen = static_cast<int16_t>((chosen + 1) % count);
  } else if (char_is_moving(c) && dist_approx(c.step_goal.x, c.step_goal.y, at.x, at.y) <= 256) {
    return false;
  }
  clear_queue(c);
  int n = 0;
  for (int16_t i = chosen; i < count && n < queue_size; ++i) c.destinations[n++] = r.points[i];
  // Outside mode 0 the first 3 points are appended so the patrol loops on.
  if (mode > 0 && n <= 61)
    for (int16_t i = 0; i < 3 && i < count && n < queue_size; ++i) c.destinations[n++] = r.points[i];
  const point head = c.destinations[0];
  if (!start_move_to_loc(slot, head.x, head.y, 1, 2, 0, 0)) {
    point spot;
    // If the head cannot be reached, a random open spot near it is tried instead.
    if (find_random_open_spot(head.x, head.y, pos.x, pos.y, 1, 3, box_w(c), &spot)) {
      c.destinations[0] = spot;
      start_move_to_loc(slot, spot.x, spot.y, 1, 1, 0, 0);
    }
  }
  return false;
}
