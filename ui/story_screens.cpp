// The loading screen, the choose-group screen and the story slideshow (see
// ui/story_screens.h).
#include "ui/story_screens.h"

#include "render/effect_drawing.h"
#include "world/edition.h"
#include "rules/medals.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kit/picture.h"
#include "kit/window.h"
#include "world/attached_effects.h"
#include "render/draw.h"
#include "world/sound.h"
#include "render/sprite_cache.h"
#include "render/text.h"
#include "world/char_slots.h"
#include "rules/groups.h"
#include "rules/main_loop.h"
#include "rules/movement.h"
#include "rules/summoning.h"
#include "ui/scenario_data_seam.h"
#include "rules/object_script_seam.h"
#include "world/text_libraries.h"
#include "ui/dialogs.h"
#include "ui/talk_screen.h"
#include "ui/inventory_screen.h"
#include "rules/screen_seam.h"
#include "world/hint_state.h"
#include "world/game_window.h"
#include "ui/screen_buttons.h"
#include "ui/screen_layout.h"
#include "world/settings.h"
#include "ui/title_screen.h"
#include "ui/widgets.h"
#include "ui/windows.h"
#include "world/creatures.h"
#include "world/equipment.h"
#include "world/files.h"
#include "world/items.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/pass_clock.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/window_slots.h"

// Per-candidate choice values; `chosen_count` treats both 1 (chosen) and 2 (fixed) as taken, so a
// fixed candidate uses up one of the `group_choice_count` places.
int16_t group_choice[5] = {0, 0, 0, 0, 0};
int16_t group_choice_count = 0;
// Value-initialised here; `construct_story_screen_tables` later resets it and sets `picture` to
// -1, the "nothing loaded" marker, which zero-initialisation would not give.
story_state story{};

namespace {

// ---- the two halves of a full-screen picture, shared by the loading screen and the slides ----

struct halves {
  // -1 means nothing is loaded; `load` compares against this number to skip reloading the same
  // art.
  int16_t number = -1;
  picture_slot left, right;

  // Frees both halves and forgets the number, so the next `load` reloads even the same picture.
  void free() {
    free_pict(left);
    free_pict(right);
    number = -1;
  }
  // Reloads only when `n` differs from what is held, so `draw_story_slideshow` can call this every
  // frame. The right half is always picture `n + 1`: `load(170)` loads 170 and 171.
  void load(int16_t n) {
    if (number == n) return;
    free();
    number = n;
    load_pict(left, n);
    load_pict(right, static_cast<int16_t>(n + 1));
  }
  // Where the art lies on the screen (the halves side by side centred in the game area).
  short_rect rect() const {
    // A half that did not load counts as zero wide and zero high, so the rectangle still centres
    // whatever half exists.
    const int32_t lw = left ? left->width() : 0, rw = right ? right->width() : 0;
    const int32_t h = std::max(left ? left->height() : 0, right ? right->height() : 0);
    return story_art_rect(number, lw + rw, h);
  }
  void draw() const {
    const short_rect r = rect();
    const int32_t lw = left ? left->width() : 0, rw = right ? right->width() : 0;
    // With neither half loaded, this return also avoids a division by zero in the split below.
    if (lw + rw <= 0) return;
    // The split divides the rectangle, which may be scaled, in proportion to the halves' own
    // widths. For example, halves 600 and 400 wide in a 500-wide rectangle starting at 100 split
    // at 100 + 500 * 600 / 1000 = 400.
    const int32_t split = r.left + rect_width(r) * lw / (lw + rw);
    if (left) draw_graphic(left.get(), get_pict_rect(left.get()), corners(r.left, r.top, split, r.bottom), 0, 0, 0);
    if (right) draw_graphic(right.get(), get_pict_rect(right.get()), corners(split, r.top, r.right, r.bottom), 0, 0, 0);
  }
  // The art cut to the game area: what the player sees of it.
  short_rect visible() const {
    // Art larger than the game area overhangs it; the tip box, bar, continue button and text boxes
    // are placed from this clipped rectangle so they stay on screen.
    short_rect r = rect();
    r.left = std::max(r.left, game_area_rect.left);
    r.top = std::max(r.top, game_area_rect.top);
    r.right = std::min(r.right, game_area_rect.right);
    r.bottom = std::min(r.bottom, game_area_rect.bottom);
    return r;
  }
};

halves loading_art;
halves slide_art;

void fill_game_area_black() { fill_rect(game_area_rect, 0, 0, 0, 1); }

// ---- choose group -----------------------------------------------------------------------------

constexpr int16_t first_companion_role = 10;
// Candidate `j` shows portrait picture 430 + `j`.
constexpr int16_t first_group_portrait = 430;
picture_slot group_portraits[5];

// Candidate `j` is the party member with role 10 + `j`; a negative slot means no such member, and
// every caller checks for it.
int16_t candidate_slot(int16_t j) { return get_pc_by_role(static_cast<int16_t>(first_companion_role + j)); }

int16_t chosen_count() {
  int16_t n = 0;
  for (int16_t c : group_choice) n += c != 0;
  return n;
}

// OK where every full-window screen has it.
const short_rect group_ok_rect = ok_button_rect();

// Closing applies the choice before the sound plays.
void apply_group_choice_and_sound() {
  close_choose_group_screen();
  play_sound(11);
}

// ---- slideshow --------------------------------------------------------------------------------

int16_t slide_picture() {
  // The ending takes each screen's picture from the table `build_ending_screens` fills, falling
  // back to 310 outside screens 0-39. Other ids go by range, and any id not listed (14, 15 among
  // them) gets 170.
  if (story.id == 20) return story.screen >= 0 && story.screen < 40 ? story.ending[story.screen].picture : 310;
  if (story.id >= 4 && story.id <= 8) return 178;
  if (story.id == 10 || story.id == 11) return 174;
  if (story.id == 12 || story.id == 13) return 172;
  return 170;
}

// A game area under 800 pixels high gets shorter slide text boxes and 12-pixel text instead of 16.
bool small_screen() { return rect_height(game_area_rect) < 800; }

// Kept so `loading_tip_box` can report the box after the frame is drawn.
short_rect last_tip_box{};  // the loading screen's tip box as last drawn

// How far a slide's text stands inside its framed box.
constexpr int16_t slide_text_margin_x = 22, slide_text_margin_y = 22;

// The framed text box of a slide, by its picture, in screen pixels.
short_rect slide_text_box(int16_t picture, const short_rect& art) {
  const bool small = small_screen();
  const short_rect& button = story.continue_button;
  // The boxes are anchored to the visible art. For picture 170 on art 1600 wide from x = 0, left
  // is (1600 - 600) / 2 = 500, giving a box from 500 to 1100, 30 pixels below the top and ending
  // 212 or 280 pixels down.
  switch (picture) {
    case 170:
    case 316:
    case 318:
    case 320: {
      const int left = art.left + (rect_width(art) - 600) / 2;
      return corners(left, art.top + 30, left + 600, art.top + (small ? 212 : 280));
    }
    case 172:
    case 174:
    case 310:
    case 312:
    case 314: return corners(art.right - 460, art.top + 10, art.right - 10, art.top + (small ? 220 : 280));
    case 176:
    case 180:
    case 182:
    case 184:
    case 186: return corners(art.right - 360, art.top + 10, art.right - 10, art.top + (small ? 550 : 650));
    // The default box ends 10 pixels above the continue button, so `draw_story_slideshow` must
    // place the button before asking for this box, as it does.
    default: return corners(art.right - 340, button.top - 10 - (small ? 330 : 430), art.right - 10, button.top - 10);
  }
}

// Closes the slideshow window and drops its art, then returns to the idle mode. It resets the
// sprite cache, frees every object script, rebuilds the title screen and updates the background
// sounds for it.
void return_to_title() {
  close_windows_of_kind(story_window_kind);
  slide_art.free();
  ui_mode = ui_mode_idle;
  reset_sprite_cache(false);
  object_script_seam.free_all();
  init_title_screen();
  update_background_sounds();
}

// Equips a freshly constructed item record of the given type; whatever `equip_char_item` hands
// back in `out` is dropped.
void equip(int16_t slot, int16_t type) {
  item_record item;
  construct_item_record(item);
  item.type = type;
  item_record out;
  equip_char_item(creatures[slot], item, out, -1);
}

// Presence 2 is the value `close_choose_group_screen` gives members it brings into the party. XP
// and role are set after equipping, and `respec_char` then works from them.
void make_companion(int16_t slot, int16_t type, int16_t weapon, int16_t armour, int16_t xp, int16_t role) {
  place_new_char(-1, -1, 0, type, slot, 0);
  creature_record& c = creatures[slot];
  c.presence = 2;
  equip(slot, weapon);
  equip(slot, armour);
  c.xp = xp;
  c.role = role;
  respec_char(c);
}

// Shows progress at 5, 30, 50 and 75 per cent. The player's type, gender and name are saved first
// because `place_new_char` rebuilds slot 0; gender is restored at once and the name only after the
// companions are placed.
void create_new_campaign() {
  const char* const tip = "Creating a new campaign. Please be patient.";
  draw_loading_screen(5, "Loading Scenario Data", tip);
  scenario_data_seam.load();
  draw_loading_screen(30, "Loading Campaign Data", tip);
  // If the campaign header fails to load, the character is not built and the title screen stays
  // open.
  if (!load_campaign_header()) return;  // reported; the game is ending
  draw_loading_screen(50, "Initializing Character", tip);
  const int16_t type = creatures[0].type;
  const int16_t gender = creatures[0].gender;
  char name[sizeof creatures[0].name];
  std::memcpy(name, creatures[0].name, sizeof name);
  place_new_char(-1, -1, 0, type, 0, 0);
  creature_record& pc = creatures[0];
  pc.presence = 2;
  pc.unspent_points = 0;
  pc.gender = gender;
  int16_t cls = 0;
  // The class comes from the body type (6→1, 11→2, 16→3, 22→4, otherwise 0). The role adds 5 for a
  // nonzero gender, so type 11 with gender 1 gives role 7.
  switch (type) {
    case 6: cls = 1; break;
    case 11: cls = 2; break;
    case 16: cls = 3; break;
    case 22: cls = 4; break;
    default: cls = 0; break;
  }
  pc.role = static_cast<int16_t>(cls + (gender != 0 ? 5 : 0));
  respec_char(pc);
  // Classes 2 and 3 start with item 110, the others with item 80; every class also gets 35 and
  // 197.
  equip(0, cls == 2 || cls == 3 ? 110 : 80);
  equip(0, 35);
  equip(0, 197);
  // Slots 1-5 get roles 10-14, the five candidates of the choose-group screen.
  make_companion(1, 2, 80, 45, 220, 10);
  make_companion(2, 7, 80, 45, 600, 11);
  make_companion(3, 12, 110, 45, 800, 12);
  make_companion(4, 17, 110, 39, 100, 13);
  make_companion(5, 23, 80, 45, 500, 14);
  // `make_companion` set presence 2; here roles 10-14 are lowered to presence 1.
  for (int16_t role = 10; role <= 14; ++role) set_pc_presence(role, 1);
  std::memcpy(creatures[0].name, name, sizeof name);
  draw_loading_screen(75, "Loading First Area", tip);
  // After the title screen closes, the timers are resynchronised and the loading art freed, then
  // there is a two-second wait.
  close_title_screen(0);
  resync_timers();
  free_loading_screen_art();
  wait_ms(2000);
}

bool flag_set(int row, int column) { return get_flag(row, column) != 0; }

}  // namespace

// ---- loading screen ---------------------------------------------------------------------------

short_rect story_art_rect(int16_t graphic, int32_t width, int32_t height) {
  // Only graphic 176 is scaled. Art 2000 × 1000 in a 1600 × 900 area gives 1600 * 1000 = 1.6M ≤
  // 900 * 2000 = 1.8M, so width limits it: h = 1000 * 1600 / 2000 = 800, w = 1600, centred 50
  // pixels down. The 64-bit products keep large sizes from overflowing.
  const int32_t gw = rect_width(game_area_rect), gh = rect_height(game_area_rect);
  int32_t w = width, h = height;
  if (graphic == 176 && w > 0 && h > 0 && (gw < w || gh < h)) {
    // Keeps the proportions: the tighter of the two ratios decides.
    if (static_cast<int64_t>(gw) * h <= static_cast<int64_t>(gh) * w) {
      h = static_cast<int32_t>(static_cast<int64_t>(h) * gw / w);
      w = gw;
    } else {
      w = static_cast<int32_t>(static_cast<int64_t>(w) * gh / h);
      h = gh;
    }
  }
  // Any other art larger than the area gets a negative offset and overhangs evenly on both sides;
  // `visible` clips it.
  const int32_t left = game_area_rect.left + (gw - w) / 2, top = game_area_rect.top + (gh - h) / 2;
  return corners(left, top, left + w, top + h);
}

int16_t loading_art_number() { return loading_art.number; }

void draw_loading_screen(int16_t percent, const char* step, const char* tip) {
  clear_particles();
  clear_hints();
  // Without a drawing surface (a world built for the rules alone) there is nothing to show.
  if (!blank_picture) return;
  // The art is picked once and kept across steps until freed. 170, 172 and 174 each fill three of
  // the nine entries, and 176 replaces the pick when `get_ran(1, 0, 100)` returns under 40.
  if (loading_art.number < 0) {
    static constexpr int16_t choices[9] = {170, 170, 170, 172, 172, 172, 174, 174, 174};
    int16_t n = choices[get_ran(1, 0, 8)];
    if (get_ran(1, 0, 100) < 40) n = 176;
    loading_art.load(n);
  }
  reset_draw_state();
  fill_game_area_black();
  loading_art.draw();
  const short_rect seen = loading_art.visible();
  // The tip box lies 40 pixels in from the visible art's sides and between 150 and 80 pixels above
  // its bottom.
  short_rect tip_box = corners(seen.left + 40, seen.bottom - 150, seen.right - 40, seen.bottom - 80);
  last_tip_box = tip_box;
  short_rect whole;
  set_rect(whole, 0, 0, 0, 0);
  draw_border_box(whole, tip_box, 0.75f, 2, 0);
  // The tip stands in the middle of its box when it fits on one line (measured in the 12-px
  // font, so scaled up to the 14-px one with room to spare), else wrapped; either way clear of
  // the frame by the margin of the slides' text.
  inset_rect(tip_box, slide_text_margin_x, slide_text_margin_y);
  const char* tip_text = tip ? tip : "";
  // A tip measuring 300 pixels in the 12-pixel font counts as 300 * 14 / 12 + 16 = 366, and it
  // stays on one line only if the inner box is wider than that.
  const bool one_line = measure_text_width(tip_text) * 14 / 12 + 16 < rect_width(tip_box);
  // A negative inset grows the box: after the 22-pixel inset above, this leaves a net 10 pixels at
  // top and bottom, giving centred text room.
  if (one_line) inset_rect(tip_box, 0, -slide_text_margin_y + 10);
  draw_outlined_text(tip_box, tip_text, one_line ? text_centred : text_wrapped, 14, 0);
  // The bar is 336 pixels wide, centred on the visible art, with its bottom 30 pixels above the
  // art's bottom.
  const int32_t bar_left = (seen.left + seen.right) / 2 - 168;
  const short_rect frame = sized(bar_left, seen.bottom - 30 - 35, 336, 35);
  kit::picture* sheet = interface_picture(loading_bar_graphic);
  draw_graphic(sheet, sized(1, 588, 336, 35), frame, 0, 0, 0);
  // `percent` is clamped first, so 50 draws 168 pixels of the fill over the frame's left half, and
  // 150 draws the full 336.
  const int32_t filled = 336 * std::clamp<int32_t>(percent, 0, 100) / 100;
  if (filled > 0) draw_graphic(sheet, sized(1, 624, filled, 35), sized(frame.left, frame.top, filled, 35), 0, 0, 0);
  short_rect label = frame;
  // The step text sits in the frame, 10 pixels in from its top and bottom.
  inset_rect(label, 0, 10);
  draw_outlined_text(label, step ? step : "", text_centred, 12, 0);
  // The frame is presented only when a kit window exists.
  if (kit_window) kit_window->flip();
}

void free_loading_screen_art() { loading_art.free(); }

short_rect loading_tip_box() { return last_tip_box; }

// ---- choose-group screen ----------------------------------------------------------------------

// Five framed boxes 133 pixels apart; each box's stone reaches 6 pixels out, so 14 pixels of
// backing part neighbours, and the chosen portrait (100 wide) fits inside the stone's inner edge.
short_rect group_candidate_rect(int16_t j) { return sized(22 + 133 * j, 70, 119, 400); }

// Candidates already in the party (presence 2) are taken out to presence 0 so they can be offered
// again. Portraits load only into empty slots and stay until the screen closes.
void open_choose_group_screen(int16_t n, int16_t fixed) {
  for (int16_t j = 0; j < 5; ++j) {
    group_choice[j] = 0;
    const int16_t slot = candidate_slot(j);
    if (slot >= 0 && creatures[slot].presence == 2) set_pc_presence(static_cast<int16_t>(first_companion_role + j), 0);
  }
  if (fixed >= 0 && fixed < 5) group_choice[fixed] = 2;
  group_choice_count = n;
  for (int16_t j = 0; j < 5; ++j)
    if (!group_portraits[j]) load_pict(group_portraits[j], static_cast<int16_t>(first_group_portrait + j));
  ui_mode = ui_mode_choose_group;
  open_window(choose_group_window_kind, 697, 586, 0, 0);
}

// The leader is the main character if present, otherwise `random_group_member(0)`. If that too is
// negative, the chosen join but are not moved.
void close_choose_group_screen() {
  close_windows_of_kind(choose_group_window_kind);
  int16_t leader = get_main_pc();
  if (leader >= 0 && !char_is_present(leader)) leader = -1;
  // An empty party has nobody to gather round: the chosen join without being moved.
  if (leader < 0) leader = random_group_member(0);
  for (picture_slot& p : group_portraits) free_pict(p);
  for (int16_t j = 0; j < 5; ++j) {
    if (group_choice[j] == 0) continue;
    set_pc_presence(static_cast<int16_t>(first_companion_role + j), 2);
    const int16_t slot = candidate_slot(j);
    if (slot < 0 || leader < 0) continue;
    const creature_record& l = creatures[leader];
    const int32_t size = int_rect_width(creatures[slot].body.box);
    point spot{};
    // Each chosen member goes to a random open spot found near the leader for its body width, on
    // the leader's layer; if no spot is found, it stays where it was.
    if (find_random_open_spot(l.body.position.x, l.body.position.y, -1, -1, 2, 20, size, &spot)) {
      creatures[slot].body.layer = l.body.layer;
      place_char_at_loc(slot, spot.x, spot.y, l.body.position.x, l.body.position.y, false);
    }
  }
  ui_mode = ui_mode_idle;
  resync_timers();
}

// OK (the button, or code 100) with too few chosen opens confirm dialog 7 instead of closing. A
// click on a box acts only on a candidate with presence 0.
void click_choose_group_screen(int16_t x, int16_t y, int16_t code) {
  if (ui_mode != ui_mode_choose_group) return;
  if (code == 100 || (code == -1 && point_in_rect(x, y, group_ok_rect))) {
    if (chosen_count() < group_choice_count) {
      open_confirm_dialog(ui_mode_choose_group, 7, -1);
      play_sound(11);
    } else {
      apply_group_choice_and_sound();
    }
    return;
  }
  if (code != -1) return;
  for (int16_t j = 0; j < 5; ++j) {
    if (!point_in_rect(x, y, group_candidate_rect(j))) continue;
    const int16_t slot = candidate_slot(j);
    if (slot < 0 || creatures[slot].presence != 0) return;
    // A fixed candidate (2) matches neither branch, so it cannot be toggled off. A new pick is
    // taken only while below the required count, and only the first box hit counts.
    if (group_choice[j] == 1) {
      group_choice[j] = 0;
      play_sound(223);
    } else if (group_choice[j] == 0 && chosen_count() < group_choice_count) {
      group_choice[j] = 1;
      play_sound(207);
      spawn_particles_in_rect_in_window(get_window_rect(choose_group_window_kind), group_candidate_rect(j), 1030, 20, 0,
                                        32, 0, 12, 11);
    }
    return;
  }
}

void draw_choose_group_screen(int16_t x, int16_t y) {
  short_rect window;
  set_rect(window, x, y, static_cast<int16_t>(x + 697), static_cast<int16_t>(y + 586));
  draw_window_background(x, y, 2);
  draw_outlined_text_in_window(window, corners(0, 14, 697, 44), "Choose Your Group", text_centred, 24, 0);
  draw_graphic_in_window(window, interface_picture(132), sized(48, 95, 46, 46), group_ok_rect, 0, 0, 0);
  bool fixed_exists = false;
  char line[64];
  for (int16_t j = 0; j < 5; ++j) {
    fixed_exists = fixed_exists || group_choice[j] == 2;
    const short_rect cell = group_candidate_rect(j);
    draw_border_box(window, cell, 1.0f, 1, 0);
    const int16_t slot = candidate_slot(j);
    const bool available = slot >= 0 && creatures[slot].presence == 0;
    kit::picture* portrait = group_portraits[j].get();
    const short_rect whole = get_pict_rect(portrait);
    // Chosen, available portraits are drawn full size, others at 0.8: a 100 × 200 portrait shrinks
    // to 80 × 160 and is centred in the 200-pixel band below `cell.top` + 8.
    const float scale = group_choice[j] != 0 && available ? 1.0f : 0.8f;
    const int32_t w = static_cast<int32_t>(rect_width(whole) * scale),
                  h = static_cast<int32_t>(rect_height(whole) * scale);
    const short_rect place = sized(cell.left + (rect_width(cell) - w) / 2, cell.top + 8 + (200 - h) / 2, w, h);
    // Unavailable portraits are drawn half transparent and darkened; unchosen available ones at
    // 0.8 alpha.
    if (!available) {
      set_draw_alpha(0.5f);
      set_draw_tint(-16, -16, -16);
    } else if (group_choice[j] == 0) {
      set_draw_alpha(0.8f);
    }
    draw_graphic_in_window(window, portrait, whole, place, available ? 0 : 1, 0, 0);
    // The alpha and tint are reset after each portrait so they do not carry over to the texts or
    // the next portrait.
    reset_draw_state();
    if (!available) continue;
    const creature_record& c = creatures[slot];
    const bool chosen = group_choice[j] != 0;
    draw_outlined_text_in_window(window, corners(cell.left, cell.top + 214, cell.right, cell.top + 242), c.name,
                                 text_centred, chosen ? 24 : 16, 0);
    // The class names are indexed by candidate, so they follow the fixed order of roles 10-14.
    static const char* const classes[5] = {"Duelist", "Stalker", "Shaman", "Sorcerer", "Artificer"};
    draw_outlined_text_in_window(window, corners(cell.left, cell.top + 250, cell.right, cell.top + 266), classes[j],
                                 text_centred, 14, 0);
    std::snprintf(line, sizeof line, "Level: %d", c.level);
    draw_outlined_text_in_window(window, corners(cell.left, cell.top + 270, cell.right, cell.top + 286), line,
                                 text_centred, 14, 0);
    std::snprintf(line, sizeof line, "Health: %d", c.max_health);
    draw_outlined_text_in_window(window, corners(cell.left, cell.top + 290, cell.right, cell.top + 306), line,
                                 text_centred, 14, 0);
  }
  const int16_t c = chosen_count(), n = group_choice_count;
  // The instruction is text 40 when one is required and still missing, 43 or 41 for two missing
  // with or without a fixed candidate, and 42 in zone 0. With three or more required, the count
  // alone picks nothing, and the zone test decides between 42 and 44.
  int16_t string = 44;
  if (c < n && n == 1)
    string = 40;
  else if (c < n && n == 2 && fixed_exists)
    string = 43;
  else if (c < n && n == 2)
    string = 41;
  else if (party.current_zone == 0)
    string = 42;
  char text[512];
  get_text_library_string(text, sizeof text, 4, string);
  draw_outlined_text_in_window(window, corners(30, 484, 610, 570), text, text_wrapped, 16, 0);
}

// ---- story slideshow --------------------------------------------------------------------------

void open_story_slideshow(int16_t id, int16_t) {
  // The slides cover the whole game area: sparks still flying from the play behind them (a
  // hint's, a button's) would hang over the first slide's words.
  clear_hints();
  // The hints are cleared first, then the particles.
  clear_particles();
  ui_mode = ui_mode_story_slides;
  const int32_t gw = rect_width(game_area_rect), gh = rect_height(game_area_rect);
  // The window is offset by the difference between the game area's centre and the whole window's
  // centre: a game area spanning 0-1600 in a window spanning 0-1920 gives dx = (1600 - 1920) / 2 =
  // -160.
  const int32_t dx = (game_area_rect.left + game_area_rect.right - window_rect.left - window_rect.right) / 2;
  const int32_t dy = (game_area_rect.top + game_area_rect.bottom - window_rect.top - window_rect.bottom) / 2;
  open_window(story_window_kind, static_cast<int16_t>(gw), static_cast<int16_t>(gh), static_cast<int16_t>(dx),
              static_cast<int16_t>(dy));
  story.id = id;
  story.screen = 0;
  story.fade = 0;
  // The fade timing starts from the phase at opening.
  story.last_phase = ui_phase;
  // With `picture` set to -1 and the art freed, the first draw loads the slide picture afresh.
  story.picture = -1;
  slide_art.free();
  // An empty button rejects clicks until the first draw places it, since a click needs a nonzero
  // width.
  story.continue_button = short_rect{};
  if (id == 20) {
    // The medals are checked before the ending screens are built from the flags.
    check_medals();
    build_ending_screens();
  }
}

// Ids 10-14 step to the next opening slide, and 15 ends the opening by creating the campaign. The
// ending jumps to the next screen whose first line number is at least 1, so screens built empty
// are skipped. Anything else returns to the title.
void advance_story_slideshow() {
  play_sound(12);
  story.fade = 0;
  slide_art.free();
  story.picture = -1;
  if (story.id >= 10 && story.id <= 14) {
    ++story.id;
    return;
  }
  if (story.id == 15) {
    // The window closes and the mode goes idle before `create_new_campaign` draws its loading
    // screens.
    close_windows_of_kind(story_window_kind);
    ui_mode = ui_mode_idle;
    create_new_campaign();
    return;
  }
  if (story.id == 20) {
    for (int16_t s = static_cast<int16_t>(story.screen + 1); s < 40; ++s)
      if (story.ending[s].lines[0] >= 1) {
        story.screen = s;
        return;
      }
  }
  return_to_title();
}

void click_story_slideshow(int16_t x, int16_t y, int16_t code) {
  if (ui_mode != ui_mode_story_slides) return;
  const short_rect window = get_window_rect(story_window_kind);
  // The button is converted to window-relative coordinates. Any click at or below and right of its
  // top-left corner counts: with the window at (0, 0) and the button at (1546, 846), a click at
  // (1560, 900) advances.
  const int32_t bx = story.continue_button.left - window.left, by = story.continue_button.top - window.top;
  if (code == 100 || (code == -1 && rect_width(story.continue_button) > 0 && x >= bx && y >= by))
    advance_story_slideshow();
}

void draw_story_slideshow(int16_t, int16_t) {
  // The fade rises by 2 once more than 7 phase ticks have passed, taking the difference modulo
  // 256, so it reaches 100 after 50 rises.
  if (((ui_phase - story.last_phase) & 255) > 7) {
    story.last_phase = ui_phase;
    story.fade = static_cast<int16_t>(std::min(100, story.fade + 2));
  }
  const int16_t picture = slide_picture();
  // Called every frame; `halves::load` reloads only when the picture changes.
  slide_art.load(picture);
  story.picture = picture;
  reset_draw_state();
  fill_game_area_black();
  slide_art.draw();
  const short_rect art = slide_art.visible();
  // The button is 46 × 46, set 8 pixels in from the visible art's bottom-right corner.
  story.continue_button = corners(art.right - 8 - 46, art.bottom - 8 - 46, art.right - 8, art.bottom - 8);
  short_rect text_box = slide_text_box(picture, art);
  story.text_box = text_box;
  short_rect whole;
  set_rect(whole, 0, 0, 0, 0);
  draw_border_box(whole, text_box, 1.0f, 2, 0);
  // The frame reaches 10 px into the box; the text keeps 12 px clear of it on every side, the
  // margin of the other framed text boxes.
  inset_rect(text_box, slide_text_margin_x, slide_text_margin_y);
  const int16_t size = small_screen() ? 12 : 16;
  int16_t numbers[6] = {-1, -1, -1, -1, -1, -1};
  // The opening uses library 10 texts 5 * id - 50 onwards (id 12 gives 10, 11, 12), a defeat uses
  // 10 * id onwards (id 4 gives 40-45), and the ending copies its screen's six entries.
  if (story.id >= 10 && story.id <= 15) {
    for (int v = 0; v < 3; ++v) numbers[v] = static_cast<int16_t>(5 * story.id - 50 + v);
  } else if (story.id >= 4 && story.id <= 8) {
    for (int v = 0; v < 6; ++v) numbers[v] = static_cast<int16_t>(10 * story.id + v);
  } else if (story.id == 20 && story.screen >= 0 && story.screen < 40) {
    std::copy(std::begin(story.ending[story.screen].lines), std::end(story.ending[story.screen].lines), numbers);
  }
  char text[512];
  int32_t top = text_box.top;
  for (int v = 0; v < 6; ++v) {
    if (numbers[v] < 0) continue;
    get_text_library_string(text, sizeof text, 10, numbers[v]);
    // Empty texts are skipped without moving `top`, so no gap is left.
    if (!text[0]) continue;
    const float alpha = std::clamp((story.fade - 8.0f * v) / 32.0f, 0.0f, 1.0f);
    set_draw_alpha(alpha);
    const short_rect line = corners(text_box.left, top, text_box.right, text_box.bottom);
    draw_outlined_text(line, text, text_wrapped, size, 0);
    // The next line starts 16 pixels below the height just drawn.
    top += get_last_text_height() + 16;
    reset_draw_state();
  }
  draw_graphic(interface_picture(132), sized(48, 95, 46, 46), story.continue_button, 0, 0, 0);
}

// Every screen is first reset to picture 310 with no lines. When E is below 2, flag 24 is lowered
// by up to 2 and written back before the stage is read from it.
void build_ending_screens() {
  for (ending_screen& s : story.ending) {
    s.picture = 310;
    for (int16_t& l : s.lines) l = -1;
  }
  const int E = get_flag(sdf_row_campaign, 23);
  const int G = get_flag(16, 66);
  const int X = party.special_items[39];
  const bool C = flag_set(7, 20);
  if (E < 2) {
    int v = get_flag(sdf_row_campaign, 24);
    if (get_flag(9, 12) == 2) v = std::max(0, v - 1);
    if (get_flag(17, 27) > 11) v = std::max(0, v - 1);
    party.stuff_done_flags[sdf_row_campaign][24] = static_cast<uint8_t>(v);
  }
  const int stage24 = get_flag(sdf_row_campaign, 24);
  // The stage picks the later pictures: above 4 gives 320, above 2 gives 318, otherwise 316.
  const int16_t S = stage24 > 4 ? 320 : stage24 > 2 ? 318 : 316;
  auto set = [](int screen, int16_t picture, std::initializer_list<int> lines) {
    ending_screen& s = story.ending[screen];
    s.picture = picture;
    int v = 0;
    for (int l : lines)
      if (l >= 0 && v < 6) s.lines[v++] = static_cast<int16_t>(l);
  };
  const int16_t first = E == 0 ? 310 : 312;
  set(0, first, {80, G < 3 ? 89 : 85, G < 3 ? (E == 0 ? 90 : 91) : (E == 0 ? 86 : 87)});
  if (E == 0)
    set(1, first, {94, 96 + get_flag(16, 73)});
  else
    set(1, first, {109, 110, 111});
  if (E == 0)
    set(2, first, {flag_set(0, 23) ? 101 : -1});
  else
    set(2, first, {113, 114});
  set(3, first, {E > 0 && get_flag(0, 23) == 1 ? 116 : E > 0 && get_flag(0, 23) == 2 ? 117 : -1});
  set(4, first, {E > 0 ? 119 : -1, E > 0 ? (E == 1 ? 120 : 121) : -1});
  set(5, first, {});
  set(6, first, {E == 0 ? 105 : 122});
  set(9, 314, {126, 127});
  set(10, 314, {130, 131});
  set(11, 314, {134 + E});
  set(12, 314, {});
  set(13, 316, {140, S == 316 ? (E == 1 ? 141 : E == 2 ? 142 : -1) : -1});
  set(14, 318, {S >= 318 ? 144 : -1, S == 318 ? 145 : -1, S == 318 && E == 2 ? 149 : -1});
  // The editions differ only in the ending state that shows 148; in the others screen 15 keeps
  // the main edition's line, so no edition turns to a slide with nothing on it.
  const int16_t after_148 = S == 320 ? edition_ending_slide_after_148(static_cast<int16_t>(E))
                                     : static_cast<int16_t>(E == 1   ? 150
                                                            : E == 2 ? 149
                                                                     : -1);
  set(15, 320, {S == 320 ? 148 : -1, after_148});
  // Screens 16-39 all get picture S, including those never given lines (23, 25, 31, 39), which the
  // slideshow skips.
  for (int s = 16; s < 40; ++s) story.ending[s].picture = S;
  set(16, S, {S == 316 ? 153 : S == 318 ? 154 : 155});
  set(17, S, {get_flag(9, 38) == 3 ? 169 : -1});
  set(18, S, {C ? 158 : -1, C ? 159 : -1});
  set(19, S, {C ? 161 : -1});
  set(20, S, {X > 0 ? 163 : -1, X > 0 ? 164 : -1});
  set(21, S, {X > 0 ? (X == 1 ? 166 : 167) : -1});
  // With X = 2, C true and S = 320, V = 1 + 1 - 1 - 0 = 1, which picks the second text set and,
  // through the return below, leaves screens 24-38 empty.
  const int V = (X > 1 ? 1 : 0) + (C ? 1 : 0) - (S == 320 ? 1 : 0) - (S == 318 ? 1 : 0);
  if (C || X > 0) {
    if (V < 1)
      set(22, S, {171, X > 0 ? 173 : -1, C ? 173 : -1});
    else
      set(22, S, {175, E > 0 ? 176 : 177, 178});
  }
  if (V >= 1) return;
  const bool item6 = party.special_items[6] > 0;
  set(24, S,
      {E == 0 && (item6 || get_flag(9, 12) == 2) ? 179 : -1, E == 0 && (item6 || get_flag(9, 12) == 2) ? 180 : -1});
  // A flag below 5 with G under 3 gives `low`; otherwise 4 gives `mid` and anything else `high`.
  // So G = 3 and f = 4 give `mid`, while G = 1 and f = 4 give `low`.
  auto pick = [G](int column, int low, int mid, int high) {
    const int f = get_flag(sdf_row_campaign, column);
    if (G < 3 && f < 5) return low;
    return f == 4 ? mid : high;
  };
  set(26, S, {183, pick(1, 184, 185, 186)});
  set(27, S, {get_flag(sdf_row_campaign, 2) <= 2 ? 190 : pick(2, 189, 191, 192)});
  set(28, S, {pick(3, 195, 196, 197)});
  set(29, S, {get_flag(sdf_row_campaign, 4) <= 2 ? 201 : pick(4, 200, 202, 203)});
  set(30, S, {pick(5, 205, 206, 207)});
  set(32, S, {210, 211 + E});
  if (E == 0)
    set(33, S, {216, 217});
  else
    set(33, S, {226, 227});
  if (E == 0)
    set(34, S, {219, 220});
  else if (stage24 < 4)
    set(34, S, {233, 233 + E});
  else
    set(34, S, {229, 229 + E});
  set(35, S, {E == 0 ? 221 : -1, E == 0 ? 222 : -1});
  set(36, S, {239, 240, 241});
  set(37, S, {243, E == 0 ? 244 : -1, 245});
  set(38, S, {248, 249, 250});
}

// Frees all the art and portraits and clears the choices and slideshow state, setting `picture`
// back to -1.
void construct_story_screen_tables() {
  loading_art.free();
  slide_art.free();
  for (picture_slot& p : group_portraits) free_pict(p);
  for (int16_t& c : group_choice) c = 0;
  group_choice_count = 0;
  story = story_state{};
  story.picture = -1;
}

// Names only these four members of the seam; any others are value-initialised by the designated
// initialiser.
void fill_screen_seam() {
  screen_seam = {
      .open_talk = open_talk_screen,
      .open_container = open_container_screen,
      .draw_loading = draw_loading_screen,
      .free_loading_art = free_loading_screen_art,
  };
}
