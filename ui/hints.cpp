#include "ui/hints.h"

#include <algorithm>
#include <cstdio>

#include "render/effect_drawing.h"
#include "world/attached_effects.h"
#include "render/draw.h"
#include "render/text.h"
#include "world/char_slots.h"
#include "rules/combat.h"
#include "ui/dialogs.h"
#include "rules/hint_seam.h"
#include "ui/inventory_screen.h"
#include "world/hint_state.h"
#include "world/message_log.h"
#include "rules/selection.h"
#include "ui/panels.h"
#include "world/game_window.h"
#include "ui/screen_layout.h"
#include "ui/windows.h"
#include "world/combat_turn.h"
#include "world/creatures.h"
#include "world/items.h"
#include "world/mouseover.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/window_slots.h"

namespace {

constexpr int16_t bar_window = 15, inventory_window = 21, choice_window = 27, save_window = 20, character_window = 29;
constexpr int16_t message_log_window_kind = 16;

int16_t to16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

// The button bar's buttons (46 x 46 from y 13) and its combat button, in the bar's window.
constexpr int16_t bar_button_x[15] = {13, 60, 135, 182, 230, 306, 353, 499, 547, 594, 642, 711, 758, 806, 854};
short_rect bar_button(int16_t n) {
  short_rect r;
  set_rect(r, bar_button_x[n], 13, to16(bar_button_x[n] + 46), 59);
  return r;
}
short_rect bar_combat_button() {
  short_rect r;
  set_rect(r, 406, 8, 466, 68);
  return r;
}

point corner_of(const short_rect& r) { return point{r.left, r.top}; }
point window_corner(int16_t kind) { return corner_of(get_window_rect(kind)); }

// The bar's window corner; the message log panel under the bar lifts its hints 105 pixels.
point bar_corner() {
  point c = window_corner(bar_window);
  if (party.console_shown > 0) c.y -= 105;
  return c;
}

// The target moved up by `up` and grown by `wider` on the left and on the right.
short_rect above(short_rect r, int16_t up, int16_t wider) {
  offset_rect(r, 0, -up);
  r.left = to16(r.left - wider);
  r.right = to16(r.right + wider);
  return r;
}
short_rect moved(short_rect r, int32_t dx, int32_t dy) {
  offset_rect(r, dx, dy);
  return r;
}

// A bar hint: the box above one of the bar's buttons with a pointer down to it.
void bar_hint(int16_t slot, const short_rect& button, int16_t up, int16_t wider, int16_t shorter, int16_t side,
              const char* text) {
  short_rect box = above(button, up, wider);
  box.bottom = to16(box.bottom - shorter);
  set_hint_box(bar_corner(), slot, button, box, side, text);
}

const char* const inventory_window_text =
    "This window is where you can pick up (and drop) items, equip (or remove) them, or use them.";

bool party_wears_item_type(int16_t type) {
  for (int16_t n = 0; n < party_slots; ++n) {
    if (!char_is_active(n)) continue;
    for (int16_t i = 0; i < 20; ++i)
      if (creatures[n].items[i].type == type) return true;
  }
  return false;
}

int16_t acting_char() { return is_combat() ? active_combatant : get_selected_pc(); }

// The boxes of hint n; answers its key (-1 for hints without one).
int16_t build_hint(int16_t n, const short_rect* target) {
  const short_rect t = target ? *target : short_rect{};
  const point none{0, 0};
  switch (n) {
    case 0:
      if (ui_mode == ui_mode_inventory) {
        const point inv = window_corner(inventory_window);
        const short_rect window_box = corners(-200, 100, 0, 250);
        if (party_wears_item_type(20)) {
          set_hint_box(inv, 0, t, corners(700, 50, 900, 250), -1,
                       "When you have other characters in your group, you can select their portraits to switch to "
                       "their inventories. Be sure to get weapons and armor for your whole group.");
          set_hint_box(inv, 1, t, window_box, -1, inventory_window_text);
          return 3;
        }
        if (cursor_item.type < 0) {
          set_hint_box(inv, 0, t, corners(700, t.top, 900, to16(t.top + 200)), -1,
                       "Select an item (or type the letter by it) on the ground to move it to your pack. Select it "
                       "again to pick it up.");
          set_hint_box(inv, 1, t, window_box, -1, inventory_window_text);
          return 0;
        }
        if (cursor_item.type == 20) {
          const int16_t top = to16((t.top + t.bottom) / 2 - 25);
          set_hint_box(inv, 0, t, corners(700, top, 900, to16(top + 200)), 3,
                       "Now that you have the cloak, click here to have your character equip it ...");
          set_hint_box(inv, 1, t, window_box, -1, inventory_window_text);
          return 1;
        }
        return -1;
      }
      if (ui_mode == ui_mode_idle || ui_mode == ui_mode_talking) {
        bar_hint(0, bar_button(3), 70, 80, 20, 0,
                 "Stand near the cloak on the floor by the door. Then press this button (or type 'g') to get it.");
        return 2;
      }
      return -1;
    case 1: {
      int16_t& word = party.ui_flags[ui_flag_combat_hint];
      if (word > 1) return -1;
      word = 1;
      const short_rect box = above(bar_combat_button(), 60, 110);
      set_hint_box(bar_corner(), 0, bar_combat_button(), box, -1,
                   "To attack a rat, click on it. Defeat these enemies. Later, you will learn about spells and "
                   "other abilities.");
      set_hint_box(bar_corner(), 1, bar_combat_button(), moved(box, 0, -100), -1,
                   "You are now in combat! In battle, all of the characters take turns acting. During your turn, "
                   "you can move, attack, cast spells, use items, and so on. Press the space bar to end your turn "
                   "early.");
      return -1;
    }
    case 2:
      bar_hint(0, bar_combat_button(), 90, 60, 0, 0,
               "When no more enemies are visible, you can end combat mode by pressing this button (or typing "
               "'f').");
      return 200;
    case 3:
      if (window_kind_open(choice_window)) {
        const point ch = window_corner(choice_window);
        const int16_t actor = acting_char();
        const int16_t role = actor >= 0 && actor < creature_slots ? creatures[actor].role : 0;
        const int16_t cls = static_cast<int16_t>(((role % 5) + 5) % 5);
        short_rect box = above(moved(t, -200, 0), 0, 50);
        static const char* const texts[5] = {
            "Select the ability you wish to use. Press this button to deliver a powerful blow. Then select a "
            "target to attack.",
            "Select the ability you wish to use. Press this button to deliver a powerful blow. Then select a "
            "target to attack.",
            "Select the ability you wish to use. Press this button to summon a wolf to aid you in battle.",
            "Select the ability you wish to use. Press this button to cast a spell that dazes your foes. Then "
            "select the target area for the spell.",
            "Select the ability you wish to use. Press this button to create a turret that will shoot nearby "
            "foes."};
        int16_t side = 1;
        if (cls >= 2) {
          box = moved(box, 500, 0);
          side = 3;
        }
        set_hint_box(ch, 0, t, box, side, texts[cls]);
        set_hint_box(ch, 2, t, moved(box, 0, cls <= 2 ? 96 : 130), -1,
                     "When you use an ability, you won't be able to use it again for several turns.");
        return -1;
      }
      bar_hint(0, bar_button(2), 260, 50, 20, 0,
               "You have a variety of abilities that can help to defeat your foes. Why not try one out? Press this "
               "button (or type 'a') to use an ability.");
      return 302;
    case 5: {
      hint5_shown = 1;
      const short_rect missile = moved(bar_button(1), 11, 0), melee = moved(bar_button(0), -16, 0);
      bar_hint(0, missile, 220, 40, 0, 0,
               "... or press this button to use your missile weapon. (You can also press 'w' to switch.) Try it "
               "now.");
      const short_rect melee_box = above(melee, 300, 40);
      set_hint_box(bar_corner(), 1, melee, melee_box, 0, "Press this button to attack with your melee weapon ...");
      set_hint_box(bar_corner(), 2, melee, moved(melee_box, 0, -80), -1,
                   "When you select an enemy, you will attack it with your current weapon.");
      return 500;
    }
    case 7:
      if (ui_mode == ui_mode_save_screen) {
        const point sv = window_corner(save_window);
        const short_rect b0 = corners(-200, 100, 0, 250), b1 = moved(b0, 0, 75), b2 = moved(b1, 0, 90);
        set_hint_box(sv, 0, t, b0, -1,
                     "Select one of these slots, type the name for your saved game, and press the 'OK' button to "
                     "save your game.");
        set_hint_box(sv, 1, t, b1, -1,
                     "Later, you can use the File Menu (or type Control-O) to bring up the Load Game window and load "
                     "your saved game.");
        set_hint_box(sv, 2, t, b2, -1,
                     "Finally, if you're in a hurry, you can type F3 to save your game in the Quick Save slot. Later, "
                     "you can type F4 to load that game.");
        return -1;
      }
      bar_hint(0, bar_button(6), 220, 60, 0, 0,
               "Now that you have played for a while, you should save the game. Press this button to bring up the "
               "file menu. (Or type Control-S to save the game directly.)");
      return 700;
    default: break;
  }
  if (n >= 20 && n <= 27) {
    if (ui_mode_is_character_screen(ui_mode)) {
      const point cw = window_corner(character_window);
      const short_rect b0 = corners(-220, 120, -10, 230);
      set_hint_box(cw, 0, t, b0, -1,
                   "Press the '+' buttons to increase your base statistics (Strength, Dexterity, etc.). Then select "
                   "the abilites to the right you wish to increase.");
      set_hint_box(cw, 1, t, moved(b0, 0, -110), -1,
                   "You gain levels by completing quests and defeating foes. When you gain a level, you can increase "
                   "your base statistics and your abilities.");
      return -1;
    }
    const short_rect roster = get_roster_box(static_cast<int16_t>(n - 20));
    const short_rect icon =
        corners(to16(roster.left + 6), to16(roster.top + 12), to16(roster.left + 39), to16(roster.top + 45));
    const bool right_hand = roster.left > 500;
    // The pointer starts at the roster box's edge, level with the Info button: from the
    // button's middle it ran across the portrait and the health bars beside it.
    const int16_t edge = right_hand ? roster.left : roster.right;
    const short_rect from = corners(edge, icon.top, edge, icon.bottom);
    set_hint_box(none, 0, from, above(moved(icon, right_hand ? -200 : 200, 0), 0, 50), right_hand ? 1 : 3,
                 "This character has gained a level! Press the Info button to learn how to train your character.");
  }
  return -1;
}

// The height a hint's words take in a box as wide as r, with the 2 pixels above and below them.
int32_t hint_text_height(const short_rect& r, const char* text) {
  const float kept = draw_alpha;
  set_draw_alpha(0.0f);
  draw_text(r, text, text_wrapped, 12, 31, 31, 31);
  set_draw_alpha(kept);
  return get_last_text_height() + 4;
}

// Whether a hint box (grown by its 4-pixel frame) may stand at r: inside the window's inset,
// off the panels (the roster, the map panel, the button bar) and the other hint boxes, and
// wholly outside each open screen, or, with `inside_screens`, wholly inside it.
bool hint_box_fits(const short_rect& r, bool inside_screens) {
  short_rect grown = r;
  inset_rect(grown, -4, -4);
  if (!rect_in_rect(grown, window_inset_rect)) return false;
  for (int16_t s = 0; s < window_slot_count; ++s) {
    if (window_slot_visible[s] <= 0 || !rects_overlap(grown, window_slot_rect[s])) continue;
    if (s < first_modal_window_slot) {
      if (window_slot_kind[s] != message_log_window_kind) return false;
    } else if (!inside_screens || !rect_in_rect(grown, window_slot_rect[s])) {
      return false;
    }
  }
  for (const hint_box_record& other : hint_boxes) {
    if (!other.shown) continue;
    short_rect them = other.rect;
    inset_rect(them, -6, -6);
    if (rects_overlap(grown, them)) return false;
  }
  return true;
}

}  // namespace

short_rect place_hint_box(const short_rect& wanted, const char* text, int16_t side, point start) {
  // Where the hint asks to stand, cut to the window, with the height its words take.
  short_rect r = wanted;
  r.bottom = to16(r.top + hint_text_height(r, text));
  short_rect inside = window_inset_rect;
  inset_rect(inside, 4, 4);
  move_rect_into(r, inside);
  // The nearest place that fits off every open screen, as wide as asked or narrower (the words
  // wrapped onto more lines), else over a screen's own face; where nothing fits the box keeps
  // its asked place.
  for (const bool over_screens : {false, true})
    for (const int32_t width : {int32_t{rect_width(r)}, int32_t{180}, int32_t{150}, int32_t{120}}) {
      if (width > rect_width(r)) continue;
      short_rect base = r;
      base.right = to16(base.left + width);
      base.bottom = to16(base.top + hint_text_height(base, text));
      move_rect_into(base, inside);
      int32_t best = -1;
      short_rect found{};
      constexpr int16_t step = 8;
      const int16_t reach = std::max(rect_width(window_rect), rect_height(window_rect));
      for (int16_t dy = to16(-reach); dy <= reach; dy = to16(dy + step))
        for (int16_t dx = to16(-reach); dx <= reach; dx = to16(dx + step)) {
          const short_rect tried = moved(base, dx, dy);
          // A pointer that would have to slant to meet the box costs more than a long way round.
          const bool slants = ((side == 0 || side == 2) && (start.x < tried.left || start.x > tried.right)) ||
                              ((side == 1 || side == 3) && (start.y < tried.top || start.y > tried.bottom));
          const int32_t cost = std::abs(dx) + std::abs(dy) + (slants ? 100000 : 0);
          if (best >= 0 && cost >= best) continue;
          if (!hint_box_fits(tried, over_screens)) continue;
          best = cost;
          found = tried;
        }
      if (best >= 0) return found;
    }
  return r;
}

namespace {

// Cuts the pointer at the edges of the drawn box, edge by edge (right, left, top, bottom): when
// the ends lie on both sides of an edge, the end on the box's side takes the edge's value.
void cut_pointer(point& a, point& b, const short_rect& g) {
  auto cut = [](int32_t& p, int32_t& q, int32_t edge, bool inside_below) {
    if ((p < edge && q >= edge) || (q < edge && p >= edge)) {
      int32_t& inner = inside_below ? (p < edge ? p : q) : (p >= edge ? p : q);
      inner = edge;
    }
  };
  cut(a.x, b.x, g.right, true);
  cut(a.x, b.x, g.left, false);
  cut(a.y, b.y, g.top, false);
  cut(a.y, b.y, g.bottom, true);
}

const int16_t line_colours[5][3] = {{31, 31, 31}, {31, 21, 21}, {21, 31, 21}, {21, 21, 31}, {25, 25, 25}};

// Lays out (alpha 0: only measures) or draws the lines from (x, y); answers the final y.
int32_t draw_mouseover_lines(int32_t x, int32_t y, float alpha) {
  const mouseover_box_record& m = mouseover_box;
  for (int16_t i = 0; i <= m.last_line; ++i) {
    const mouseover_line& l = m.lines[i];
    short_rect r;
    set_rect(r, to16(x + l.indent), to16(y), to16(x + l.indent + m.width + 10), to16(y + 16));
    if (l.kind == 0) {
      const int16_t* c = line_colours[l.colour >= 1 && l.colour <= 4 ? l.colour : 0];
      set_draw_alpha(alpha);
      draw_text(r, l.text, text_wrapped, l.large ? 14 : get_game_text_size(), c[0], c[1], c[2]);
      set_draw_alpha(1.0f);
      y += get_last_text_height() + 3;
    } else if (l.kind == 1) {
      y += 7;
      if (alpha > 0) {
        short_rect bar;
        set_rect(bar, to16(x + 15), to16(y), to16(r.right - 15), to16(y + 2));
        fill_rect(bar, 25, 25, 25, alpha / 2);
      }
      y += 7;
    } else if (l.kind == 2) {
      y += l.indent;
    }
  }
  return y;
}

}  // namespace

// ---- hints ----------------------------------------------------------------------------------

void set_hint_box(point corner, int16_t slot, const short_rect& target, const short_rect& box, int16_t side,
                  const char* text) {
  if (slot < 0 || slot > 2) return;
  hint_box_record& h = hint_boxes[slot];
  h.shown = 0;
  std::snprintf(h.text, sizeof h.text, "%s", text ? text : "");
  const point start{(target.left + target.right) / 2 + corner.x, (target.top + target.bottom) / 2 + corner.y};
  h.rect = place_hint_box(moved(box, corner.x, corner.y), h.text, side, start);
  h.shown = 1;
  h.line_start = point{-1, -1};
  h.line_end = point{-1, -1};
  if (side < 0 || side > 3) return;
  // The pointer runs from the target's centre to the box where it stands, level with the
  // target or straight above or below it, met at the box's nearest point when the box stands
  // clear of where it was asked for.
  const short_rect& b = h.rect;
  point end{std::clamp<int32_t>(start.x, b.left, b.right), std::clamp<int32_t>(start.y, b.top, b.bottom)};
  if (side == 0)
    end.y = b.bottom;
  else if (side == 2)
    end.y = b.top;
  else if (side == 1)
    end.x = b.right;
  else
    end.x = b.left;
  h.line_start = point{start.x + 1, start.y};
  h.line_end = point{end.x + 1, end.y};
}

void assert_hint(int16_t n, const short_rect* target, bool force) {
  clear_hints();
  if (n < 0 || n >= hint_count) return;
  const uint8_t state = get_flag(sdf_row_hints, n);
  if ((state == 0 && !force) || state == 2) return;
  set_flag(sdf_row_hints, n, 1);
  const int16_t key = build_hint(n, target);
  if (key != last_hint_key) {
    last_hint_key = key;
    if (key >= 0) hint_sparkle_done = 0;
  }
}

void draw_hint_boxes() {
  if (game_mode == game_mode_title && !is_modal_window_open()) return;
  if (ui_mode == ui_mode_talking) return;
  for (hint_box_record& h : hint_boxes) {
    if (!h.shown) continue;
    set_draw_alpha(0.0f);
    draw_text(h.rect, h.text, text_wrapped, 12, 31, 31, 31);
    set_draw_alpha(1.0f);
    h.rect.bottom = to16(h.rect.top + get_last_text_height() + 4);
    short_rect grown = h.rect;
    inset_rect(grown, -4, -4);
    fill_rect(grown, 0, 0, 0, reading_box_alpha);
    frame_rect(grown, 31, 31, 31, 0.75f);
    draw_text(h.rect, h.text, text_wrapped, 12, 31, 31, 31);
    if (h.line_start.x >= 0) {
      point a = h.line_start, b = h.line_end;
      cut_pointer(a, b, grown);
      draw_line(to16(a.x), to16(a.y), to16(b.x), to16(b.y), 31, 31, 31, 1.0f);
    }
    if (!hint_sparkle_done) {
      spawn_particles_in_rect(grown, 15, 10, 10, 40, 6, 24, 9);
      spawn_particles_in_rect(grown, 15, -10, 10, 40, 6, 24, 9);
    }
  }
  hint_sparkle_done = 1;
}

void check_hint_triggers() {
  const bool modal = is_modal_window_open();
  struct notice {
    int16_t flag, page;
  };
  // Notice pages of the choice dialog, in order: a member down, a member under a lasting
  // status, a member low on vitality.
  const notice checks[3] = {{12, 0}, {13, 1}, {15, 3}};
  for (int k = 0; k < 3; ++k) {
    if (get_flag(sdf_row_hints, checks[k].flag) != 0 || modal) continue;
    for (int16_t n = 0; n < party_slots; ++n) {
      const creature_record& c = creatures[n];
      if (c.type < 0) continue;
      const bool ok = char_ok(c);
      const bool applies = k == 0   ? !ok && c.presence == 2
                           : k == 1 ? ok && (c.statuses[0] > 0 || c.statuses[1] > 0)
                                    : ok && c.vitality <= 7;
      if (!applies) continue;
      set_flag(sdf_row_hints, checks[k].flag, 1);
      open_choice_dialog(16, checks[k].page);
      return;
    }
  }
  if (is_combat() && get_flag(3, 2) && get_flag(3, 12) < 3 && !get_flag(3, 3)) {
    clear_hints();
    assert_hint(1, nullptr, true);
    return;
  }
  if (is_combat() && get_flag(3, 12) >= 3 && !get_flag(3, 3)) {
    clear_hints();
    assert_hint(2, nullptr, true);
    return;
  }
  if (get_flag(sdf_row_hints, 3) < 2 && get_flag(3, 3)) {
    assert_hint(3, nullptr, true);
    return;
  }
  const int16_t a = active_combatant;
  const bool party_acts = a >= 0 && a < party_slots;
  if (is_combat() && party_acts && creatures[a].items[11].type >= 0 && get_flag(100, 0) < 10) {
    assert_hint(5, nullptr, true);
    return;
  }
  if (hint5_shown && (!party_acts || !is_combat())) clear_hints();
}

// ---- mouseover box --------------------------------------------------------------------------

short_rect place_mouseover_box() {
  const mouseover_box_record& m = mouseover_box;
  if (m.lines[0].kind < 0) return short_rect{};
  const bool label = m.last_line == 0;
  // The box ends 3 pixels under the last line's text (the gap after a line). Ending it 13 above
  // the final pen position, as first laid out, cut the last line in half with this game's fonts.
  const int32_t height = draw_mouseover_lines(0, 0, 0.0f) - 3;
  const int32_t width = m.width + 10;
  const short_rect h = m.hovered;  // a copy: the placements below capture it
  short_rect box;
  const int32_t cx = (h.left + h.right) / 2, cy = (h.top + h.bottom) / 2;
  set_rect(box, to16(cx - width / 2), to16(cy - height / 2), to16(cx - width / 2 + width),
           to16(cy - height / 2 + height));
  const int32_t gap = 9;
  const bool fits_above = height < h.top, fits_left = width < h.left;
  const bool fits_below = height < rect_height(window_inset_rect) - h.bottom;
  const bool fits_right = width < rect_width(window_inset_rect) - h.right;
  auto place_above = [&] { offset_rect(box, 0, h.top - gap - box.bottom); };
  auto place_below = [&] { offset_rect(box, 0, h.bottom + gap - box.top); };
  auto place_left = [&] { offset_rect(box, h.left - gap - box.right, 0); };
  auto place_right = [&] { offset_rect(box, h.right + gap - box.left, 0); };
  switch (m.side) {
    case 0: fits_above ? place_above() : place_below(); break;
    case 1: fits_left ? place_left() : place_right(); break;
    case 2: fits_below ? place_below() : place_above(); break;
    case 3: fits_right ? place_right() : place_left(); break;
    default: break;
  }
  if (!label) {
    short_rect inner = window_inset_rect;
    inset_rect(inner, 16, 16);
    move_rect_into(box, inner);
  }
  short_rect area = game_area_rect;
  inset_rect(area, 11, 11);
  move_rect_into(box, area);
  return box;
}

void draw_mouseover_box() {
  const mouseover_box_record& m = mouseover_box;
  if (m.lines[0].kind < 0) return;
  const short_rect box = place_mouseover_box();
  if (m.last_line == 0 && m.lines[0].kind == 0) {
    // A single line is a label over the thing it names, on a black plate just larger than its
    // words: bare, it stood on whatever lay beside the thing (the button bar's rim, a window's
    // frame) and read as part of it.
    const mouseover_line& l = m.lines[0];
    const int16_t size = l.large ? 14 : get_game_text_size();
    short_rect plate = get_text_line_rect(box, l.text, text_centred, size);
    inset_rect(plate, -4, -3);
    fill_rect(plate, 0, 0, 0, reading_box_alpha);
    frame_rect(plate, 31, 31, 31, 0.75f);
    draw_outlined_text(box, l.text, text_centred, size, 0);
    return;
  }
  short_rect back = box;
  inset_rect(back, -8, -8);
  fill_rect(back, 0, 0, 0, reading_box_alpha);
  frame_rect(back, 31, 31, 31, 0.75f);
  draw_mouseover_lines(box.left, box.top, 1.0f);
}

void construct_hints_tables() {
  for (hint_box_record& h : hint_boxes) h = hint_box_record{};
  last_hint_key = -1;
  hint_sparkle_done = 0;
  hint5_shown = 0;
  reset_mouseover(nullptr, nullptr, 0, 0);
}

void fill_hint_seam() { hint_seam = {.show = assert_hint, .check_triggers = check_hint_triggers}; }
