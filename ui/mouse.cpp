#include "ui/mouse.h"

#include <algorithm>
#include <cstdlib>

#include "render/creature_drawing.h"
#include "render/draw.h"
#include "render/object_drawing.h"
#include "render/sprite_cache.h"
#include "render/text.h"
#include "rules/ability_engine.h"
#include "rules/ability_targeting.h"
#include "rules/attacks.h"
#include "rules/behaviour.h"
#include "world/char_slots.h"
#include "rules/combat.h"
#include "rules/movement.h"
#include "rules/pathfinding.h"
#include "rules/selection.h"
#include "rules/targets.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "world/hint_state.h"
#include "ui/inventory_screen.h"
#include "world/message_log.h"
#include "world/game_window.h"
#include "ui/title_screen.h"
#include "ui/windows.h"
#include "world/blockage.h"
#include "world/combat_turn.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/map_objects.h"
#include "world/mouseover.h"
#include "world/notices.h"
#include "world/party_record.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/window_slots.h"

int16_t cursor_cell = 2;

namespace {

// The drag: armed by a left press on the open map; the press is kept as a world point so the
// box stays on the ground it started on while the view scrolls.
uint8_t drag_armed = 0;
point drag_press_screen{0, 0};
point drag_press_world{0, 0};
constexpr int32_t drag_start_pixels = 32;

int16_t to16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

// The one acting for the player: the active combatant in combat, else the first standing PC.
int16_t map_actor() { return is_combat() ? active_combatant : get_first_pc(); }

bool in_creature_range(int16_t who) { return who >= 0 && who < creature_slots; }

bool play_mode() { return is_exploring() || is_combat(); }

// Creatures and objects shown on the screen layer and in view of the party.
bool char_on_shown_layer(const creature_record& c) { return c.type >= 0 && char_on_current_layer(c); }
bool char_in_view(const creature_record& c) { return rect_visible_on_tile(c.body.box, c.body.tile.x, c.body.tile.y); }
bool char_hit_candidate(const creature_record& c) { return char_on_shown_layer(c) && char_in_view(c); }

bool object_on_layer(const map_object_record& o) {
  return o.type >= 0 && o.body.layer == party.current_layer && o.state == 0 && object_is_usable(o);
}

bool object_in_view(const map_object_record& o) {
  if (get_tile_visibility(o.body.tile.x, o.body.tile.y) <= 0) return false;
  if (!object_blocks_sight(o)) return rect_visible_on_tile(o.body.box, o.body.tile.x, o.body.tile.y);
  return party_can_see_rect(o.body.box, true);
}

// Outside combat every creature may be hovered; in combat, with no targeting mode, only the
// active combatant and, while the player acts, hostile creatures.
bool char_hover_eligible(int16_t slot) {
  if (!is_combat() || ui_mode != ui_mode_idle || slot == active_combatant) return true;
  return char_is_hostile(slot) && char_is_player_controlled(active_combatant);
}

void tutorial_first_creature_click() {
  int16_t* words = party.ui_flags;
  if (words[ui_flag_combat_hint] == 1 && get_flag(0, 10) > 5) {
    words[ui_flag_combat_hint] = 2;
    clear_hints();
  }
  if (words[ui_flag_second_hint] == 1) {
    words[ui_flag_second_hint] = 2;
    clear_hints();
  }
}

// A left click on a creature with no targeting mode.
void click_creature(int16_t actor, int16_t target) {
  creature_record& t = creatures[target];
  set_pc_inactive(target, 0);
  if (char_is_player_controlled(target) && (!char_is_selected(target) || count_selection() != 1)) {
    clear_selection();
    select_char(target);
    return;
  }
  if (is_combat() && target == active_combatant) {
    end_active_turn();
    return;
  }
  tutorial_first_creature_click();
  const int16_t species = get_char_species(t);
  if (char_is_hostile(target)) {
    if (abil_is_locked()) {
      print_message("Attack: Finish what is happening first.", 1);
    } else if (is_combat()) {
      if (species == 1) {
        disarm_mine(active_combatant, target);
      } else {
        set_ui_mode(ui_mode_idle);
        order_attack_char(active_combatant, target);
      }
    } else {
      start_combat(true);
    }
    return;
  }
  if (species == 1 || species == 2) {
    const bool may_destroy = is_combat() ? t.summoner == actor : (t.summoner >= 0 && t.summoner < party_slots);
    if (may_destroy) {
      open_confirm_dialog(ui_mode, 11, target);
      return;
    }
    print_message("Destroy Turret: Only the artificer who created this device can destroy it.", 1);
  }
  if (t.statuses[status_charm] >= 1)
    print_message("Talk: You can't talk to charmed characters.", 1);
  else if (is_combat())
    print_message("Talk: You can't start a conversation while in combat mode.", 1);
  else
    approach_and_act_on_char(actor, target, action_talk);
}

void click_object(int16_t actor, int16_t slot) {
  if (!object_is_usable(map_objects[slot])) return;
  if (is_combat()) {
    if (active_combatant < 0 || active_combatant >= party_slots) {
      print_message("Use Object: Only your actual characters can use objects.", 1);
      return;
    }
    creature_record& a = creatures[active_combatant];
    if (a.ap < 1000) {
      print_message("Use Object: You don't have enough action points (Need 5).", 1);
      return;
    }
    deduct_char_ap(a, 1000);
  }
  object_use_value = -1;
  approach_and_use_object(actor, slot, -1);
}

bool click_empty_ground(int16_t actor, int32_t wx, int32_t wy) {
  if (ui_mode == ui_mode_pick_creature || ui_mode == ui_mode_pick_creature_alt) {
    print_message("Move: You can't move when targeting an ability. (Press Escape to cancel the ability.)", 1);
    return false;
  }
  if (ui_mode == ui_mode_pick_space || ui_mode == ui_mode_pick_area) {
    if (ui_mode == ui_mode_pick_space && is_combat() && !rect_is_passable(get_cell_rect_at(wx, wy), nullptr, true)) {
      print_message("You need to select an empty space to use this ability.", 1);
      return true;
    }
    const ability_record* held = abil_held_record();
    const creature_record& a = creatures[actor];
    if (held && abil_has_teleport(*held) &&
        line_is_blocked(a.body.position.x, a.body.position.y, wx, wy, 1, false, 0, 0)) {
      print_message("You can only teleport to spaces you have a clear path to.", 1);
      return true;
    }
    abil_set_target_loc(wx, wy);
    start_ability_use(actor);
    ui_mode = ui_mode_idle;
    return true;
  }
  if (ui_mode != ui_mode_idle) {
    add_log_line("Action canceled.", 0);
    ui_mode = ui_mode_idle;
    // Nothing of the cancelled aim stays behind: a locked engine would refuse every attack
    // of the turn with "Finish what is happening first."
    abil_set_lock(false);
    abil_reset();
  }
  if (is_combat() && in_creature_range(active_combatant) && creatures[active_combatant].attacked_this_turn > 0) {
    print_message(move_after_attack_refusal, 1);
    return false;
  }
  order_party_move(point{wx, wy});
  return true;
}

// The cell over a hostile creature: in reach (or range) or not, melee or missile by the default
// attack of the one who would strike. Before any combat nobody holds the active combatant's
// role; the first standing PC's attack is read then.
int16_t hostile_cursor_cell(int16_t target) {
  const int16_t striker = in_creature_range(active_combatant) ? active_combatant : get_first_pc();
  const bool missile = in_creature_range(striker) && creatures[striker].default_attack != 0;
  const bool in_reach = is_exploring() || (in_creature_range(active_combatant) &&
                                           char_target_valid(active_combatant, target, 6, target_enemies, false));
  if (in_reach) return missile ? 7 : 1;
  return missile ? 8 : 6;
}

}  // namespace

// ---- clicks ------------------------------------------------------------------------------------

void handle_left_click(int16_t x, int16_t y, int16_t) {
  if (!point_in_rect(x, y, game_area_rect)) return;
  dismiss_terrain_string();
  if (click_windows(x, y, 0)) return;
  if (game_mode == game_mode_title && ui_mode == ui_mode_idle) {
    click_title_screen(x, y, -1);
    return;
  }
  if (!play_mode() || is_modal_window_open() || cutscene_running) return;
  if (ui_mode == ui_mode_idle || (ui_mode >= ui_mode_pick_friend && ui_mode <= ui_mode_targeting_last)) {
    const point w = screen_to_world(x, y);
    handle_map_click(x, y, w.x, w.y);
  } else if (ui_mode == ui_mode_place_map_panel || ui_mode == ui_mode_place_roster_panel) {
    ui_mode = ui_mode_idle;
  }
}

void handle_right_click(int16_t x, int16_t y) {
  // The press is read 3 pixels right and down of where it happened, for the windows too.
  x = to16(x + 3);
  y = to16(y + 3);
  if (click_windows(x, y, 1)) return;
  if (!play_mode()) return;
  if (ui_mode == ui_mode_idle || (ui_mode >= ui_mode_pick_friend && ui_mode <= ui_mode_pick_object)) {
    if (!cutscene_running) look_at_point(x, y);
  } else if (ui_mode == ui_mode_place_map_panel || ui_mode == ui_mode_place_roster_panel) {
    ui_mode = ui_mode_idle;
  }
}

void look_at_point(int16_t x, int16_t y) {
  if (cursor_item.type >= 0 || ui_mode != ui_mode_idle) return;
  const who_id who = find_who_at_point(x, y);
  if (!who_is_char(who)) return;
  const creature_record& c = creatures[who];
  const char* format = nullptr;
  if (c.attitude >= attitude_hostile_group)
    format = "You see %s (Hostile, Health %d/%d)";
  else if (c.attitude == attitude_neutral)
    format = "You see %s (Neutral, Health %d/%d)";
  else if (c.attitude < attitude_neutral)
    format = "You see %s (Friendly, Health %d/%d)";
  if (!format) return;
  char line[128];
  std::snprintf(line, sizeof line, format, c.name, c.health, c.max_health);
  add_log_line(line, 3);
}

bool handle_map_click(int16_t sx, int16_t sy, int32_t wx, int32_t wy) {
  const int16_t actor = map_actor();
  if (!char_is_active(actor)) return true;
  if (is_combat()) {
    clear_selection();
    if (actor < 0 || !char_is_player_controlled(actor)) return false;
    select_char(actor);
  }
  clear_top_string();
  const who_id target = find_who_at_point(sx, sy);
  if (target < 0) return click_empty_ground(actor, wx, wy);

  switch (ui_mode) {
    case ui_mode_idle:
      if (who_is_char(target))
        click_creature(actor, target);
      else if (who_is_object(target))
        click_object(actor, static_cast<int16_t>(who_object_slot(target)));
      break;
    case ui_mode_pick_friend:
      if (who_is_char(target) && abil_can_target_this_char(target, true)) {
        creatures[actor].friend_target = target;
        approach_and_act_on_char(actor, target, action_use_held_ability);
        ui_mode = ui_mode_idle;
      }
      break;
    case ui_mode_pick_creature:
    case ui_mode_pick_area:
      if (!who_is_char(target)) break;
      if (get_char_species(creatures[target]) == 1) {
        print_message("Attack: You can't attack mines. To attempt to disarm it, stand next to it and select it.", 1);
      } else if (abil_can_target_this_char(target, true)) {
        creatures[actor].target = target;
        abil_set_target_char(target);
        continue_attack(actor);
        ui_mode = ui_mode_idle;
      }
      break;
    case ui_mode_pick_space: print_message("You need to select an empty space to target this ability.", 1); break;
    default: break;
  }
  return true;
}

// ---- the hit test ------------------------------------------------------------------------------

short_rect get_char_hover_rect(int16_t slot) {
  if (!in_creature_range(slot)) return short_rect{};
  const creature_record& c = creatures[slot];
  short_rect r = c.body.screen_box;
  int16_t size1 = 0;
  get_char_size(c, &size1, nullptr, nullptr, nullptr);
  const int32_t width = (size1 / 64) * 15;
  r.left = to16(r.left + (rect_width(c.body.screen_box) - width) / 2);
  r.right = to16(r.left + width);
  if (r.bottom - r.top > 60) r.top = to16(r.bottom - 60);
  return r;
}

short_rect get_object_hover_rect(int16_t slot) {
  if (slot < 0 || slot >= map_object_slots) return short_rect{};
  const map_object_record& o = map_objects[slot];
  short_rect r = o.body.screen_box;
  const int32_t width = (int_rect_width(o.body.box) / 64) * 15;
  r.left = to16(r.left + (rect_width(o.body.screen_box) - width) / 2);
  r.right = to16(r.left + width);
  return r;
}

namespace {

// A creature, when it may be hovered at all, is under the screen point where its hover box or a
// pixel of its drawn picture holds it. The picture counts so that a figure is found wherever it
// shows, its head and body as well as its feet.
bool char_shows_under_point(int16_t slot, int16_t x, int16_t y) {
  if (!char_hover_eligible(slot)) return false;
  return point_in_rect(x, y, get_char_hover_rect(slot)) || creature_shows_at(slot, x, y);
}

// The ability being aimed, with its user standing to aim it.
bool aim_loaded() {
  const int16_t u = ability_engine.user;
  return abil_held_record() != nullptr && in_creature_range(u) && char_is_present(u);
}

// Whether the player, in what it is doing now, means a creature before anything else under
// the pointer: while aiming, one the ability may be aimed at (a draught at the hero, a bolt at
// a foe); on its own turn in a fight with nothing aimed, a foe to strike.
bool wanted_first(int16_t slot) {
  switch (ui_mode) {
    case ui_mode_pick_friend:
    case ui_mode_pick_creature:
    case ui_mode_pick_creature_alt:
    case ui_mode_pick_area: return aim_loaded() && abil_can_target_this_char(slot, false);
    case ui_mode_idle:
      return is_combat() && in_creature_range(active_combatant) && char_is_player_controlled(active_combatant) &&
             char_is_hostile(slot);
    default: return false;
  }
}

}  // namespace

who_id find_who_at_point(int16_t x, int16_t y) {
  const bool objects_count = ui_mode != ui_mode_pick_space && ui_mode != ui_mode_pick_area;
  const point w = screen_to_world(x, y);

  // One pass over the creatures, each tested once, since the hover asks at every world tick and
  // the cursor at every frame: of those under the point (by world box or on the screen), the
  // first by world box, the one drawn in front, and the one drawn in front of those the player
  // means.
  who_id on_ground = -1, wanted = -1, best = -1;
  int32_t wanted_bottom = 0, best_bottom = 0;
  for (int16_t s = 0; s < creature_slots; ++s) {
    const creature_record& c = creatures[s];
    if (!char_on_shown_layer(c)) continue;
    // Whether the party sees it is asked last: it can cost a look from every watcher.
    const bool ground = point_in_int_rect(w.x, w.y, c.body.box);
    if ((!ground && !char_shows_under_point(s, x, y)) || !char_in_view(c)) continue;
    if (ground && on_ground < 0) on_ground = s;
    const int32_t bottom = c.body.screen_box.bottom;
    if (wanted_first(s) && (wanted < 0 || bottom > wanted_bottom)) {
      wanted = s;
      wanted_bottom = bottom;
    }
    if (best < 0 || bottom > best_bottom) {
      best = s;
      best_bottom = bottom;
    }
  }
  // The creature the player means comes first, wherever it stands among others under the
  // pointer: a rat at the hero's feet or behind the wolf is struck, not the hero or the wolf.
  if (wanted >= 0) return wanted;
  if (on_ground >= 0) return on_ground;
  if (objects_count)
    for (int16_t s = 0; s < map_object_slots; ++s) {
      const map_object_record& o = map_objects[s];
      if (object_on_layer(o) && point_in_int_rect(w.x, w.y, o.body.box) && object_in_view(o)) return object_who(s);
    }

  if (objects_count)
    for (int16_t s = 0; s < map_object_slots; ++s) {
      const map_object_record& o = map_objects[s];
      if (!object_on_layer(o)) continue;
      short_rect r = get_object_hover_rect(s);
      // A wall piece is hit only on its own half, so the wall beside it stays clickable.
      if (object_is_left_wall_piece(o))
        r.right = to16((r.left + r.right) / 2);
      else if (object_is_right_wall_piece(o))
        r.left = to16((r.left + r.right) / 2);
      if (!point_in_rect(x, y, r) || !party_can_see_rect(o.body.box, true)) continue;
      if (get_tile_visibility(o.body.tile.x, o.body.tile.y) <= 0) continue;
      if (best < 0 || o.body.screen_box.bottom > best_bottom) {
        best = object_who(s);
        best_bottom = o.body.screen_box.bottom;
      }
    }
  return best;
}

void update_mouse_hover() {
  const point m = current_mouse_point();
  hovered_who = find_who_at_point(to16(m.x), to16(m.y));
}

// ---- the cursor --------------------------------------------------------------------------------

int16_t choose_cursor_cell() {
  if (!play_mode()) return 2;
  const int16_t actor = map_actor();
  const bool modal = is_modal_window_open();
  if (!char_is_active(actor) && !modal) return -1;
  const point m = current_mouse_point();
  const who_id who = find_who_at_point(to16(m.x), to16(m.y));
  const bool creature = who_is_char(who);
  const bool usable_object = who_is_object(who) && object_is_usable(map_objects[who_object_slot(who)]);
  switch (ui_mode) {
    case ui_mode_pick_friend:
      if (creature) return chars_are_enemies(who, actor) ? 6 : 0;
      return 2;
    case ui_mode_pick_creature:
    case ui_mode_pick_creature_alt: return creature ? 0 : 2;
    case ui_mode_pick_object: return usable_object ? 0 : 2;
    case ui_mode_pick_space:
    case ui_mode_pick_area: return 9;
    case ui_mode_inventory: return 2;
    default: break;
  }
  if (modal) return 2;
  int16_t cell = 2;
  if (creature || usable_object) cell = 0;
  if (is_combat() && creature && who == active_combatant) cell = 4;
  if (is_combat() && actions_pending()) {
    cell = 2;
  } else if (is_combat() && cell == 2 && in_creature_range(active_combatant)) {
    const point w = screen_to_world(m.x, m.y);
    const int32_t sx = w.x - ((w.x % 64) + 64) % 64, sy = w.y - ((w.y % 64) + 64) % 64;
    if (!char_can_stand_at(active_combatant, sx, sy)) cell = 3;
  }
  if (creature && char_is_hostile(who)) cell = hostile_cursor_cell(who);
  return cell;
}

void draw_mouse_cursor() {
  set_draw_unclipped(true);
  const int16_t cell = choose_cursor_cell();
  cursor_cell = cell < 0 ? 2 : cell;
  kit::picture* sheet = interface_picture(136);
  const point m = current_mouse_point();
  if (cell >= 0 && item_exists(cursor_item)) {
    // A held item takes the pointer's place, its icon about centred on the hot spot.
    short_rect dest;
    set_rect(dest, to16(m.x - 14), to16(m.y - 14), to16(m.x + 22), to16(m.y + 22));
    move_rect_into(dest, window_rect);
    draw_dragged_item(cursor_item, dest.left, dest.top);
  } else if (cell >= 0 && sheet) {
    short_rect src, dest;
    set_rect(src, to16(cell * 37 + 1), 1, to16(cell * 37 + 37), 37);
    set_rect(dest, to16(m.x - 1), to16(m.y - 1), to16(m.x + 35), to16(m.y + 35));
    move_rect_into(dest, window_rect);
    draw_cursor_graphic(sheet, src, dest, 0, 0, 0);
  }
  set_draw_unclipped(false);
}

// ---- drag selection ----------------------------------------------------------------------------

void note_mouse_press(int16_t x, int16_t y, int16_t button) {
  drag_armed = 0;
  drag_select_on = 0;
  if (button != 1 || !is_exploring() || ui_mode != ui_mode_idle || is_modal_window_open()) return;
  if (!point_in_rect(x, y, game_area_rect)) return;
  for (int16_t s = 0; s < window_slot_count; ++s)
    if (window_slot_kind[s] >= 0 && window_slot_visible[s] > 0 && point_in_rect(x, y, window_slot_rect[s])) return;
  drag_armed = 1;
  drag_press_screen = point{x, y};
  drag_press_world = screen_to_world(x, y);
}

void update_drag_select() {
  if (is_combat()) {
    drag_select_on = 0;
    drag_armed = 0;
    return;
  }
  if (!drag_armed) return;
  const point m = current_mouse_point();
  if (!drag_select_on && (std::abs(m.x - drag_press_screen.x) >= drag_start_pixels ||
                          std::abs(m.y - drag_press_screen.y) >= drag_start_pixels))
    drag_select_on = 1;
  if (!drag_select_on) return;
  const point p = world_to_screen(drag_press_world.x, drag_press_world.y);
  set_rect(drag_select_rect, to16(std::min(p.x, m.x)), to16(std::min(p.y, m.y)), to16(std::max(p.x, m.x)),
           to16(std::max(p.y, m.y)));
}

bool finish_drag_select() {
  update_drag_select();
  const bool dragged = drag_select_on != 0;
  drag_armed = 0;
  drag_select_on = 0;
  if (!dragged) return false;
  // Dragging over empty ground keeps the selection the player had.
  int16_t inside[selection_size];
  int16_t n = 0;
  for (int16_t s = 0; s < creature_slots && n < selection_size; ++s) {
    const creature_record& c = creatures[s];
    if (char_hit_candidate(c) && char_is_player_controlled(s) &&
        rects_overlap(get_char_hover_rect(s), drag_select_rect))
      inside[n++] = s;
  }
  if (n == 0) return true;
  clear_selection();
  for (int16_t i = 0; i < n; ++i) select_char(inside[i]);
  return true;
}

// ---- selection ---------------------------------------------------------------------------------

void construct_mouse_tables() {
  clear_selection();
  hovered_who = -1;
  cursor_cell = 2;
  drag_select_on = 0;
  drag_select_rect = short_rect{};
  drag_armed = 0;
}
