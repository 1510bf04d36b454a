// Character creation, training and the statistics view (see ui/character_screen.h).
#include "ui/character_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kit/picture.h"
#include "render/effect_drawing.h"
#include "world/attached_effects.h"
#include "render/draw.h"
#include "world/sound.h"
#include "render/sprite_cache.h"
#include "render/text.h"
#include "rules/slot_swap.h"
#include "world/char_slots.h"
#include "rules/experience.h"
#include "rules/groups.h"
#include "rules/health.h"
#include "rules/main_loop.h"
#include "world/hint_state.h"
#include "world/mouseover.h"
#include "world/text_libraries.h"
#include "ui/dialogs.h"
#include "ui/hints.h"
#include "ui/screen_buttons.h"
#include "ui/screen_layout.h"
#include "ui/widgets.h"
#include "ui/windows.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/window_slots.h"

// Which screen is up: 0 creation, 1 training, 3 statistics. open_character_screen accepts only
// these three, and every mode other than 0 and 1 is handled by the viewing code.
int16_t character_screen_mode = 0;
// The creature slot being shown. The value -1 (set at construction) fails shown_valid, so drawing
// and clicks do nothing until a screen is opened.
int16_t character_screen_char = -1;
// State shared by every mode: the instruction line, the creation choices and portrait fade, and
// the training step, points and backup copy of the creature.
character_screen_state character_screen{};

// Indexed by class 0-4, which is also a creature's role % 5.
const char* const class_names[5] = {"Duelist", "Stalker", "Shaman", "Sorcerer", "Artificer"};
// The first five names are by class for gender 0 and the last five for any other gender;
// set_default_char_name picks chosen_class + 5 * gender flag. The list also tells whether the name
// field still holds an untouched default.
const char* const default_char_names[10] = {"Brand",  "Fenwick", "Oswin", "Malachi",   "Tobin",
                                            "Rowena", "Isolde",  "Maren", "Seraphine", "Wren"};

namespace {

constexpr int16_t background_graphic = 129;
constexpr int16_t class_button_graphic = 131;
// Portrait of role r is graphic 420 + r, for roles 0-9 (see draw_portrait).
constexpr int16_t first_portrait_graphic = 420;
// The sheet holds 46-pixel cells at a 47-pixel pitch, ten per row, starting 1 pixel in. For
// example, cell 34 is read from (1 + 47*4, 1 + 47*3) = (189, 142).
constexpr int16_t icon_sheet_graphic = 132;
constexpr int16_t name_length = 16;
// A new main character's creature type, by class.
constexpr int16_t class_creature_types[5] = {1, 6, 11, 16, 22};

// The skill tree: statistic of position p is base + 15 * class; prerequisite positions
// (-1 none) and the most a skill may be trained.
constexpr int16_t skill_stat_base[13] = {21, 22, 10, 13, 16, 11, 14, 17, 12, 15, 18, 19, 20};
// can_raise_skill lets a skill rise only while each listed prerequisite is above its current
// level, so every prerequisite stays at least as high as the skills that need it. For example,
// position 5 can go from 0 to 1 only once positions 2 and 3 are both at least 1. can_lower_skill
// keeps the same rule from the other side.
constexpr int16_t skill_prereqs[13][2] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {2, 3},  {2, 4},
                                          {3, 4},   {5, 6},   {6, -1},  {7, -1},  {8, -1},  {10, -1}};

// Maps a skill statistic to its cell on the icon sheet.
struct icon_pair {
  int16_t stat, cell;
};
// Covers the skill statistics of all five classes: base + 15 * class runs from 10-22 for class 0
// up to 70-82 for class 4. skill_icon_cell returns the first matching entry.
constexpr icon_pair skill_icons[] = {
    {10, 30},  {11, 31},  {12, 32},  {13, 34},  {14, 35},  {15, 36},  {16, 37},  {17, 39},  {18, 41},  {19, 43},
    {20, 45},  {21, 48},  {22, 47},  {25, 49},  {26, 50},  {27, 51},  {28, 53},  {29, 54},  {30, 55},  {31, 56},
    {32, 58},  {33, 60},  {34, 62},  {35, 64},  {36, 66},  {37, 67},  {40, 68},  {41, 69},  {42, 71},  {43, 73},
    {44, 74},  {45, 75},  {46, 76},  {47, 78},  {48, 80},  {49, 82},  {50, 16},  {51, 19},  {52, 18},  {55, 84},
    {56, 85},  {57, 87},  {58, 89},  {59, 90},  {60, 91},  {61, 92},  {62, 94},  {63, 96},  {64, 98},  {65, 6},
    {66, 9},   {67, 8},   {70, 30},  {71, 100}, {72, 102}, {73, 104}, {74, 105}, {75, 106}, {76, 107}, {77, 109},
    {78, 111}, {79, 113}, {80, 115}, {81, 66},  {82, 117}};

// The damage types of the eight resistance cells, in the order drawn.
constexpr int16_t resistance_types[8] = {0, 1, 2, 6, 4, 5, 7, 3};

// Set when creation opens; the name checks in creation_ok replace it with their own messages.
const char* const creation_welcome =
    "Welcome to Druvel! First, select one of the five character types to the left. Use the text box to change your "
    "name. When you're ready, press the 'OK' button.";
// Used when the attribute step ends with no specialization due.
const char* const spend_skills_text =
    "You can now increase your skills (to the right). Select skill to increase it. The first time you train a skill "
    "costs two points.";
// Shown by training_ok while attribute points, due picks or spendable skill points remain.
const char* const not_finished_text =
    "You haven't finished training this character yet. Press the Cancel button if you want to do training later.";

// The portrait slots are freed on every class or gender change, so draw_portrait reloads each for
// its new role. The background is freed on close and reloaded on the next draw.
picture_slot new_portrait, old_portrait, background_picture, class_button_picture;

// Also the click target for renaming the main character and the area of its hover text.
const short_rect title_rect = corners(0, 12, 697, 44);
// OK and Cancel stand where every full-window screen has them: OK in the corner, Cancel to its
// left.
const short_rect ok_rect = ok_button_rect();
// Both rects are tested for plain clicks as well as for the OK and Cancel codes 100 and 101.
const short_rect cancel_rect = cancel_button_rect();
// Each class takes 106 pixels of the column: its button in a framed box whose stone reaches 10
// pixels out (from 42 to 122 below the class's top), then its name, clear of the next box.
short_rect class_button_rect(int c) { return sized(40, 52 + 106 * c, 60, 60); }
// A name 20 pixels tall below its button. For example, class 0's button covers y 52-112, its name
// 124-144, and class 1's button starts at 158.
short_rect class_name_rect(int c) { return corners(4, 124 + 106 * c, 136, 144 + 106 * c); }
// Plain clicks here choose gender 0 or 1 during creation.
const short_rect male_rect = corners(360, 118, 470, 146);
const short_rect female_rect = corners(490, 118, 620, 146);
// The outgoing and incoming portraits are drawn into the same rect, so they cross-fade.
const short_rect portrait_rect = sized(152, 118, 184, 274);
}  // namespace

// Window-relative; draw_creation shifts it by the window origin into the text field every frame.
const short_rect character_name_field_rect = corners(152, 448, 352, 476);
// The label stands above the field's frame, whose border reaches 17 pixels above the field.
const short_rect character_name_label_rect = corners(152, 404, 352, 428);

namespace {

const short_rect& name_field_rect = character_name_field_rect;
// The three specialization icons, 64 pixels apart: x 41, 105 and 169.
short_rect spec_icon_rect(int n) { return sized(41 + 64 * n, 448, 46, 46); }
// Clickable only in the statistics view, and only while order_can_change.
const short_rect up_rect = corners(238, 200, 288, 218);
const short_rect down_rect = corners(292, 200, 352, 218);

// No bounds check: every caller runs only after shown_valid has passed at an entry point (click,
// draw) or inside can_raise_skill and can_lower_skill.
creature_record& shown() { return creatures[character_screen_char]; }
bool shown_valid() { return character_screen_char >= 0 && character_screen_char < creature_slots; }

// snprintf cuts the text to the buffer and always ends it with a NUL.
void set_instruction(const char* text) {
  std::snprintf(character_screen.instruction, sizeof character_screen.instruction, "%s", text);
}

// Particles over r, placed relative to the character window.
void sparkle(const short_rect& r) {
  const short_rect window = get_window_rect(character_window_kind);
  spawn_particles_in_rect_in_window(window, r, 1030, 20, 0, 32, 0, 10, 11);
}

// A ring of glints round a '+' or '-' button: they start 10 pixels out from its middle, clear of
// its sign, and drift only 10 further, short of the signs above and below (25 pixels apart).
void sparkle_round(const short_rect& r) {
  const short_rect window = get_window_rect(character_window_kind);
  const point middle = rect_center(r);
  spawn_particles_at_in_window(window, middle.x, middle.y, 100, 1030, 5, 0, 20, 0, 10, 11);
}

// The class plus 5 for any nonzero gender. For example, class 2 with gender 1 gives role 7. Roles
// 0-9 index the portraits and default names, and role % 5 gives the class back.
int16_t role_of(int16_t chosen_class) {
  return static_cast<int16_t>(chosen_class + 5 * (creatures[0].gender != 0 ? 1 : 0));
}

void free_portraits() {
  free_pict(new_portrait);
  free_pict(old_portrait);
}

// Training: how many specializations are due for a creature with its level and picks made.
int16_t specializations_due(const creature_record& c) {
  // Counts the picks made (entries other than -1), then adds one due pick for each level threshold
  // passed whose pick is still missing. For example, level 16 with one pick has 1 due; level 26
  // with none has 3.
  int16_t made = 0;
  for (int16_t p : c.bonus_picks) made += p != -1;
  int16_t due = 0;
  if (c.level > 4 && made == 0) ++due;
  if (c.level > 14 && made < 2) ++due;
  if (c.level > 24 && made < 3) ++due;
  return due;
}

// Asks without reporting. can_raise_skill also weighs the current skill points, so with a single
// point left only skills already above 0 count.
bool any_skill_can_rise() {
  const int16_t cls = static_cast<int16_t>(shown().role % 5);
  for (int16_t p = 0; p < 13; ++p)
    if (can_raise_skill(p, skill_stat_at(cls, p), false)) return true;
  return false;
}

// Moves training to the skill step and sparkles each square that can take a point right now.
void enter_skill_step(const char* text) {
  character_screen.step = 2;
  set_instruction(text);
  const int16_t cls = static_cast<int16_t>(shown().role % 5);
  for (int16_t p = 0; p < 13; ++p)
    if (can_raise_skill(p, skill_stat_at(cls, p), false)) sparkle(skill_square_rects[p]);
}

// ---- creation -----------------------------------------------------------------------------

void choose_class(int16_t c) {
  // Re-choosing the current class does nothing: no sound, and no portrait reset.
  if (c == character_screen.chosen_class) return;
  play_sound(10);
  // Called before chosen_class changes, but it reads only its argument and the current gender. It
  // sets the creature type and swaps in the new default name if the field still holds one.
  set_default_char_name(c);
  sparkle(class_button_rect(character_screen.chosen_class));
  // Remembered before the switch, so draw_creation can fade from the old portrait. The fade
  // restarts at 0 and step_character_screen_fade brings it back to 100.
  character_screen.previous_role = role_of(character_screen.chosen_class);
  character_screen.chosen_class = c;
  creatures[0].role = role_of(c);
  character_screen.fade = 0;
  sparkle(class_button_rect(c));
  free_portraits();
}

void choose_gender(int16_t g) {
  // Gender is compared as a 0/1 flag, so any nonzero stored value counts as 1.
  if ((creatures[0].gender != 0 ? 1 : 0) == g) return;
  play_sound(10);
  character_screen.previous_role = role_of(character_screen.chosen_class);
  // Stored first, because role_of and set_default_char_name both read creatures[0].gender.
  creatures[0].gender = g;
  creatures[0].role = role_of(character_screen.chosen_class);
  set_default_char_name(character_screen.chosen_class);
  character_screen.fade = 0;
  free_portraits();
}

void creation_ok() {
  char name[text_field_capacity];
  get_text_field_text(character_name_field, name, sizeof name);
  const size_t n = std::strlen(name);
  // Checked in order: length, leading space, trailing space. Since n is at least 2 by the last
  // test, name[n - 1] is inside the text.
  if (n < 2) {
    set_instruction(
        "Welcome to Druvel! The name you have selected is too short. Make it longer and press the 'OK' button.");
  } else if (name[0] == ' ') {
    set_instruction("Welcome to Druvel! Your name can't start with a space. Fix this and press the 'OK' button.");
  } else if (name[n - 1] == ' ') {
    set_instruction("Welcome to Druvel! Your name can't end with a space. Fix this and press the 'OK' button.");
  } else {
    play_sound(11);
    // Closing without cancel is what copies the name into the creature and moves on to the choice
    // dialog.
    close_character_screen(false);
  }
}

// Code 100 is OK and 101 Cancel, wherever the click was; -1 is a plain click resolved by position;
// any other code is ignored.
void click_creation(int16_t x, int16_t y, int16_t code) {
  if (code == 100) return creation_ok();
  if (code == 101) {
    play_sound(11);
    return close_character_screen(true);
  }
  if (code != -1) return;
  for (int16_t c = 0; c < 5; ++c)
    if (point_in_rect(x, y, class_button_rect(c))) return choose_class(c);
  if (point_in_rect(x, y, male_rect)) return choose_gender(0);
  if (point_in_rect(x, y, female_rect)) return choose_gender(1);
  if (point_in_rect(x, y, ok_rect)) return creation_ok();
  if (point_in_rect(x, y, cancel_rect)) {
    play_sound(11);
    close_character_screen(true);
  }
}

// ---- training -----------------------------------------------------------------------------

void raise_attribute(int16_t k) {
  // Needs both a free point and a raise left for that attribute. Both counts start at the
  // creature's unspent points when training opens.
  character_screen_state& s = character_screen;
  if (s.attribute_points <= 0 || s.raises_left[k] <= 0) return;
  play_sound(0);
  --s.raises_left[k];
  --s.attribute_points;
  alter_stat(shown(), k, 1, false);
  sparkle_round(stat_plus_rects[k]);
  // Only spending the last point while still in step 0 moves on: to step 1 if a specialization is
  // due, otherwise straight to skills. Lowering an attribute later returns the point but never
  // moves the step back.
  if (s.attribute_points > 0 || s.step != 0) return;
  if (s.picks_due > 0) {
    s.step = 1;
    set_instruction(
        "Now choose a specialization (to the lower left). This will increase the skills in the left column, the center "
        "column, or the right column.");
    for (int n = 0; n < 3; ++n) sparkle(spec_icon_rect(n));
  } else {
    enter_skill_step(spend_skills_text);
  }
}

void lower_attribute(int16_t k) {
  character_screen_state& s = character_screen;
  // Never below the value saved when training opened; each lowering returns both the point and
  // that attribute's raise.
  if (get_stat(shown(), k, true) <= get_stat(s.backup, k, true)) return;
  play_sound(1);
  ++s.raises_left[k];
  ++s.attribute_points;
  alter_stat(shown(), k, -1, false);
  sparkle_round(stat_minus_rects[k]);
}

// Reached only from step 1. The pick fills the first empty entry of bonus_picks; the maxima are
// recalculated from it; the skill step begins once no picks remain due.
void choose_specialization(int16_t n) {
  character_screen_state& s = character_screen;
  play_sound(0);
  sparkle(spec_icon_rect(n));
  --s.picks_due;
  for (int16_t& pick : shown().bonus_picks)
    if (pick == -1) {
      pick = n;
      break;
    }
  recalc_char_maxima(shown());
  s.instruction[0] = 0;
  if (s.picks_due <= 0)
    enter_skill_step(
        "Now spend two points to increase your skills (to the right). Select a skill to increase it. The first time "
        "you train a skill it costs two points.");
}

// The first level costs two points and each later one costs one. The check reports its refusal
// reason in the instruction line. For example, with 2 points a skill at 0 rises to 1 and leaves 0,
// which shows the finished message.
void raise_skill(int16_t p) {
  character_screen_state& s = character_screen;
  if (s.skill_points <= 0) return;
  const int16_t stat = skill_stat_at(static_cast<int16_t>(shown().role % 5), p);
  if (!can_raise_skill(p, stat, true)) return;
  play_sound(0);
  const bool first = get_stat(shown(), stat, true) == 0;
  s.skill_points = static_cast<int16_t>(s.skill_points - (first ? 2 : 1));
  alter_stat(shown(), stat, 1, false);
  sparkle(skill_square_rects[p]);
  if (s.skill_points == 0)
    set_instruction(first ? "You spend two skill points to train this skill for the first time. You have trained this "
                            "character. Press the 'OK' button to save the changes."
                          : "You spend a skill point to improve this skill. You have trained this character. Press the "
                            "'OK' button to save the changes.");
  else
    set_instruction(first ? "You spend two skill points to train this skill for the first time."
                          : "You spend a skill point to improve this skill.");
}

// The refund mirrors the cost: back to 0 returns 2 points, any other step down returns 1. Nothing
// goes below the backup's value, and a skill is not lowered while skills that need it would then
// outrank it.
void lower_skill(int16_t p) {
  character_screen_state& s = character_screen;
  const int16_t stat = skill_stat_at(static_cast<int16_t>(shown().role % 5), p);
  if (get_stat(shown(), stat, true) <= get_stat(s.backup, stat, true)) return;
  if (!can_lower_skill(p, stat, true)) return;
  play_sound(1);
  alter_stat(shown(), stat, -1, false);
  s.skill_points = static_cast<int16_t>(s.skill_points + (get_stat(shown(), stat, true) == 0 ? 2 : 1));
  sparkle(skill_square_rects[p]);
  s.instruction[0] = 0;
}

void training_ok() {
  character_screen_state& s = character_screen;
  // Skill points that no skill can take any more (every one at its cap or waiting on its
  // prerequisites) would otherwise hold the screen open for good: they are banked instead.
  const bool stuck = s.step == 2 && s.skill_points > 1 && !any_skill_can_rise();
  if (s.attribute_points > 0 || s.picks_due > 0 || (s.skill_points > 1 && !stuck)) {
    set_instruction(not_finished_text);
    return;
  }
  // Banked points come back on the next open_character_screen as part of the skill points.
  shown().banked_skill_points = static_cast<int16_t>(shown().banked_skill_points + s.skill_points);
  s.skill_points = 0;
  play_sound(11);
  close_character_screen(false);
}

// The attribute buttons work at every step; specialization icons only in step 1; skills only in
// step 2. A click on a skill's box lowers it only if it is above the backup; otherwise the click
// falls through to the square test and can raise it.
void click_training(int16_t x, int16_t y, int16_t code) {
  character_screen_state& s = character_screen;
  if (code == 100) return training_ok();
  if (code == 101) {
    play_sound(11);
    return close_character_screen(true);
  }
  if (code != -1) return;
  for (int16_t k = 0; k < 4; ++k) {
    if (point_in_rect(x, y, stat_plus_rects[k])) return raise_attribute(k);
    if (point_in_rect(x, y, stat_minus_rects[k])) return lower_attribute(k);
  }
  if (s.step == 1)
    for (int16_t n = 0; n < 3; ++n)
      if (point_in_rect(x, y, spec_icon_rect(n))) return choose_specialization(n);
  if (s.step == 2)
    for (int16_t p = 0; p < 13; ++p) {
      if (point_in_rect(x, y, skill_box_rects[p])) {
        const int16_t stat = skill_stat_at(static_cast<int16_t>(shown().role % 5), p);
        if (get_stat(shown(), stat, true) > get_stat(s.backup, stat, true)) return lower_skill(p);
      }
      if (point_in_rect(x, y, skill_square_rects[p])) return raise_skill(p);
    }
  if (point_in_rect(x, y, ok_rect)) return training_ok();
  if (point_in_rect(x, y, cancel_rect)) {
    play_sound(11);
    close_character_screen(true);
  }
}

// ---- viewing --------------------------------------------------------------------------------

// The nearest usable party member before (step -1) or after (step 1) the shown one; -1 none.
int16_t neighbour_member(int16_t step) {
  for (int16_t n = static_cast<int16_t>(character_screen_char + step); n >= 0 && n < party_slots;
       n = static_cast<int16_t>(n + step))
    if (char_is_usable(n)) return n;
  return -1;
}

// Refused during combat with a message. After the swap, the screen follows the moved character to
// its new slot.
void move_in_party(int16_t step) {
  const int16_t other = neighbour_member(step);
  if (other < 0) return;
  if (is_combat()) {
    set_instruction("You can't change the party order during combat.");
    return;
  }
  play_sound(11);
  swap_char_slots(character_screen_char, other);
  character_screen_char = other;
}

// Moving needs at least two members in group 0; otherwise the controls are neither drawn nor
// clickable.
bool order_can_change() { return num_chars_in_group(0) >= 2; }

// In the statistics view OK and Cancel both close without restoring anything.
void click_view(int16_t x, int16_t y, int16_t code) {
  if (code == 100 || code == 101) return close_character_screen(false);
  if (code != -1) return;
  if (order_can_change() && point_in_rect(x, y, up_rect)) return move_in_party(-1);
  if (order_can_change() && point_in_rect(x, y, down_rect)) return move_in_party(1);
  if (point_in_rect(x, y, ok_rect)) close_character_screen(false);
}

// ---- drawing --------------------------------------------------------------------------------

void text_at(const short_rect& window, const short_rect& r, const char* text, int16_t size,
             int16_t placement = text_top_left) {
  draw_outlined_text_in_window(window, r, text, placement, size, 0);
}

void draw_button(const short_rect& window, const short_rect& r, int16_t face_left) {
  // face_left picks a 46-pixel face from the row at y 95 of interface picture 132; this file uses
  // 48 for OK and 1 for Cancel.
  draw_graphic_in_window(window, interface_picture(132), sized(face_left, 95, 46, 46), r, 0, 0, 0);
}

// The portrait of a role, loaded into its slot on first use.
void draw_portrait(const short_rect& window, picture_slot& slot, int16_t role, float alpha) {
  // Roles outside 0-9 and failed loads draw nothing. Alpha is set back to 1 so later drawing is
  // opaque.
  if (role < 0 || role > 9) return;
  if (!slot) load_pict(slot, static_cast<int16_t>(first_portrait_graphic + role));
  if (!slot) return;
  set_draw_alpha(alpha);
  draw_graphic_in_window(window, slot.get(), get_pict_rect(slot.get()), portrait_rect, 0, 0, 0);
  set_draw_alpha(1.0f);
}

void draw_creation(const short_rect& window) {
  character_screen_state& s = character_screen;
  text_at(window, title_rect, "Choose Your Character", 24, text_centred);
  if (!class_button_picture) load_pict(class_button_picture, class_button_graphic);
  for (int16_t c = 0; c < 5; ++c) {
    const short_rect b = class_button_rect(c);
    short_rect frame = b;
    inset_rect(frame, -4, -4);
    // The chosen class's frame is drawn at full strength and the others at half.
    draw_border_box(window, frame, c == s.chosen_class ? 1.0f : 0.5f, 1, 0);
    // The button picture holds 89-pixel cells side by side, class c at x 89*c, drawn into the
    // 60-pixel button.
    draw_graphic_in_window(window, class_button_picture.get(), sized(89 * c, 0, 89, 89), b, 0, 0, 0);
    if (c == s.chosen_class)
      draw_outlined_text_in_window(window, class_name_rect(c), class_names[c], text_centred, 16, 2);
    else
      draw_text_in_window(window, class_name_rect(c), class_names[c], text_centred, 16, 15, 29, 29);
  }
  text_at(window, corners(152, 56, 680, 110), s.instruction, 14, text_wrapped);
  const int16_t role = role_of(s.chosen_class);
  // The old portrait stays underneath until the fade reaches 100. previous_role is -1 right after
  // opening, so the first portrait shows at full strength.
  if (s.fade < 100 && s.previous_role >= 0) draw_portrait(window, old_portrait, s.previous_role, 1.0f);
  draw_portrait(window, new_portrait, role, s.previous_role >= 0 ? s.fade / 100.0f : 1.0f);
  const int16_t g = creatures[0].gender != 0 ? 1 : 0;
  // The chosen gender is outlined in red, the other drawn plain.
  draw_outlined_text_in_window(window, male_rect, "Male", text_centred, 24, g == 0 ? 2 : 0);
  draw_outlined_text_in_window(window, female_rect, "Female", text_centred, 24, g == 1 ? 2 : 0);
  char line[512];
  // Text library 1 holds ten lines per class: 100 + 10*class is the title, and 101 + 2g and 102 +
  // 2g are the two descriptions for gender flag g. For example, class 3 with g 1 uses 130, 133 and
  // 134.
  get_text_library_string(line, sizeof line, 1, static_cast<int16_t>(10 * s.chosen_class + 100));
  text_at(window, corners(360, 160, 680, 190), line, 24);
  get_text_library_string(line, sizeof line, 1, static_cast<int16_t>(10 * s.chosen_class + 2 * g + 101));
  text_at(window, corners(360, 200, 680, 300), line, 15, text_wrapped);
  get_text_library_string(line, sizeof line, 1, static_cast<int16_t>(10 * s.chosen_class + 2 * g + 102));
  text_at(window, corners(360, 310, 680, 410), line, 15, text_wrapped);
  text_at(window, character_name_label_rect, "Your name:", 18);
  short_rect field = name_field_rect;
  offset_rect(field, window.left, window.top);
  // Stored in screen coordinates each frame, so the field follows the window when it moves.
  character_name_field.rect = field;
  draw_text_field(character_name_field);
  draw_button(window, ok_rect, 48);
  draw_button(window, cancel_rect, 1);
}

// Active only while the character screen owns the interface and the mouse is inside r. Shows count
// lines from first onward and skips empty ones.
void hover_lines(const short_rect& window, const short_rect& r, int16_t library, int16_t first, int16_t count) {
  if (ui_mode != ui_mode_character_screen || !mouse_in_window_rect(point{window.left, window.top}, r)) return;
  short_rect at = r;
  offset_rect(at, window.left, window.top);
  reset_mouseover(&at, 3, 250);
  char line[512];
  for (int16_t i = 0; i < count; ++i) {
    get_text_library_string(line, sizeof line, library, static_cast<int16_t>(first + i));
    if (line[0]) add_mouseover_line(line);
  }
}

void draw_stat_rows(const short_rect& window, const creature_record& c) {
  const character_screen_state& s = character_screen;
  const bool training = character_screen_mode == 1;
  char line[64];
  for (int16_t k = 0; k < 4; ++k) {
    get_text_library_string(line, sizeof line, 1, k);
    text_at(window, stat_row_rects[k], line, 12);
    std::snprintf(line, sizeof line, "%d", get_stat(c, k));
    text_at(window, stat_value_rects[k], line, 16);
    // '+' appears only while a point and a raise for that row remain; '-' only while the row is
    // above its value at the start of training.
    if (training && s.attribute_points > 0 && s.raises_left[k] > 0)
      text_at(window, stat_plus_rects[k], "+", 16, text_centred);
    if (training && get_stat(c, k, true) > get_stat(s.backup, k, true))
      text_at(window, stat_minus_rects[k], "-", 16, text_centred);
    // Library 2 holds six hover lines per attribute, starting at 6 * k.
    hover_lines(window, stat_row_rects[k], 2, static_cast<int16_t>(6 * k), 6);
    if (k == 1 && c.role % 5 == 4 && ui_mode == ui_mode_character_screen &&
        mouse_in_window_rect(point{window.left, window.top}, stat_row_rects[k]))
      add_mouseover_line("This skill makes special Artificer attacks (like grenades) more effective.");
  }
  if (training) {
    std::snprintf(line, sizeof line, "  Points to spend: %d", s.attribute_points);
    text_at(window, corners(41, 240, 240, 258), line, 16);
  }
}

void draw_numbers(const short_rect& window, const creature_record& c) {
  char line[64];
  std::snprintf(line, sizeof line, "Level: %d", c.level);
  text_at(window, corners(41, 56, 230, 74), line, 16);
  std::snprintf(line, sizeof line, "Experience: %u", static_cast<unsigned>(get_char_xp(c)));
  text_at(window, corners(41, 76, 230, 94), line, 16);
  if (c.level >= 30)
    std::snprintf(line, sizeof line, "Next Level: ---");
  else
    std::snprintf(line, sizeof line, "Next Level: %d",
                  static_cast<int>(get_level_xp(static_cast<int16_t>(c.level + 1))));
  text_at(window, corners(41, 96, 230, 114), line, 16);
  std::snprintf(line, sizeof line, "%d/%d", c.health, c.max_health);
  text_at(window, corners(238, 139, 330, 157), "Health", 16);
  text_at(window, corners(238, 159, 330, 177), line, 16);
  std::snprintf(line, sizeof line, "%d/%d", c.vitality, c.max_vitality);
  text_at(window, corners(238, 56, 330, 74), "Vitality", 16);
  text_at(window, corners(238, 76, 330, 94), line, 16);
  for (int j = 0; j < 8; ++j) {
    // Shown as the part that gets through. For example, a damage percent of 75 prints 25%.
    std::snprintf(line, sizeof line, "%d%%", 100 - get_damage_percent(character_screen_char, resistance_types[j]));
    text_at(window, small_cell_rects[j], line, 14);
  }
}

void draw_specializations(const short_rect& window, const creature_record& c) {
  static const char* const names[3] = {"Battle Specialization", "Power Specialization", "Utility Specialization"};
  static const char* const columns[3] = {
      "Each level of battle specialization increases the three skills in the left column by one.",
      "Each level of power specialization increases the three skills in the center column by one.",
      "Each level of utility specialization increases the three skills in the right column by one."};
  static const char* const tends[3] = {
      "These skills tend to involve directly damaging your foes.",
      "These skills tend to make your other attacks more effective and protect you from enemy attacks.",
      "These skills tend to bless or cure your allies, curse your enemies, or do other generally useful things."};
  char line[32];
  // The count of picks due follows the background's "Specializations:" over the icons.
  if (character_screen_mode == 1) {
    std::snprintf(line, sizeof line, "%d left", character_screen.picks_due);
    text_at(window, corners(160, 424, 260, 442), line, 16);
  }
  for (int16_t n = 0; n < 3; ++n) {
    const int16_t picks = count_char_bonus_picks(c, n);
    // Icons of specializations never picked are darkened. The state is reset after each icon, so
    // the tint never reaches the count text.
    if (picks == 0) set_draw_tint(-16, -16, -16);
    // Cells 24-26. For example, n 0 reads from (1 + 47*4, 1 + 47*2) = (189, 95).
    const int16_t cell = specialization_icon_cell(n);
    draw_graphic_in_window(window, interface_picture(icon_sheet_graphic),
                           sized(1 + 47 * (cell % 10), 1 + 47 * (cell / 10), 46, 46), spec_icon_rect(n), 1, 0, 0);
    reset_draw_state();
    // The count of picks stands just right of its icon, not on the icon's frame.
    std::snprintf(line, sizeof line, "%d", picks);
    const short_rect icon = spec_icon_rect(n);
    text_at(window, corners(icon.right, icon.bottom - 20, icon.right + 17, icon.bottom), line, 16);
    if (ui_mode == ui_mode_character_screen &&
        mouse_in_window_rect(point{window.left, window.top}, spec_icon_rect(n))) {
      short_rect at = spec_icon_rect(n);
      offset_rect(at, window.left, window.top);
      reset_mouseover(&at, 3, 250);
      add_mouseover_line(names[n]);
      add_mouseover_line(columns[n]);
      add_mouseover_line(tends[n]);
      add_mouseover_line("You gain a specialization at levels 5, 15, and 25.");
    }
  }
}

void draw_skills(const short_rect& window, const creature_record& c) {
  const character_screen_state& s = character_screen;
  const int16_t cls = static_cast<int16_t>(c.role % 5);
  char line[32];
  for (int16_t p = 0; p < 13; ++p) {
    const int16_t stat = skill_stat_at(cls, p);
    const int16_t raw = get_stat(c, stat, true);
    const bool training_skills = character_screen_mode == 1 && s.step == 2;
    const bool trainable = training_skills && s.skill_points > 0 && can_raise_skill(p, stat, false);
    // An untrained skill is dark unless it can take a point right now. It is always dark in the
    // statistics view and before the skill step of training.
    const bool dark =
        raw == 0 && (!trainable || character_screen_mode == 3 || (character_screen_mode == 1 && s.step < 2));
    if (dark) set_draw_tint(-16, -16, -16);
    // The icon's badge shows the value read without the true flag, while darkness and the '-' sign
    // follow the value read with it.
    draw_skill_icon(window.left, window.top, skill_icon_cell(stat), p, get_stat(c, stat), trainable);
    reset_draw_state();
    if (training_skills && raw > get_stat(s.backup, stat, true))
      text_at(window, skill_box_rects[p], "-", 16, text_centred);
    const int16_t item_bonus = get_char_item_bonus(c, stat);
    // Item bonuses appear only in the statistics view, 48 pixels right of the square.
    if (character_screen_mode == 3 && item_bonus > 0) {
      std::snprintf(line, sizeof line, "+%d", item_bonus);
      short_rect r = skill_square_rects[p];
      offset_rect(r, 48, 0);
      draw_outlined_text_in_window(window, r, line, text_top_left, 14, 4);
    }
    const int16_t column = get_stat_bonus_pick_class(stat);
    // The specialization bonus appears only for positions 2-10, on a skill already trained whose
    // column has picks. It sits 14 pixels above the square.
    if (p >= 2 && p <= 10 && column >= 0 && raw > 0 && count_char_bonus_picks(c, column) > 0) {
      std::snprintf(line, sizeof line, "+%d", count_char_bonus_picks(c, column));
      short_rect r = skill_square_rects[p];
      offset_rect(r, 0, -14);
      text_at(window, r, line, 12);
    }
    if (ui_mode == ui_mode_character_screen &&
        mouse_in_window_rect(point{window.left, window.top}, skill_square_rects[p])) {
      hover_lines(window, skill_square_rects[p], 2, static_cast<int16_t>(6 * stat), 6);
      // Column 1 skills get the always-active note; other skills get advice that depends on
      // whether the skill is below 6.
      if (column == 1)
        add_mouseover_line("(You don't need to do anything for this ability to help you. It is always active.)");
      else if (raw < 6)
        add_mouseover_line("(Increasing this skill also makes its abilities far more effective.)");
      else
        add_mouseover_line("(Train this skill to level 7 or 8 to give both abilities a big bonus.)");
      // The small numbers beside the icon, said in words: the badge, and the "+" counts drawn
      // over and beside it.
      std::snprintf(line, sizeof line, "Skill level: %d", get_stat(c, stat));
      add_mouseover_line(line);
      if (p >= 2 && p <= 10 && column >= 0 && raw > 0 && count_char_bonus_picks(c, column) > 0) {
        std::snprintf(line, sizeof line, "Specialization bonus: +%d", count_char_bonus_picks(c, column));
        add_mouseover_line(line);
      }
      if (character_screen_mode == 3 && item_bonus > 0) {
        std::snprintf(line, sizeof line, "Item bonus: +%d", item_bonus);
        add_mouseover_line(line);
      }
    }
  }
  if (character_screen_mode == 1 && s.step == 2) {
    std::snprintf(line, sizeof line, "Points to spend: %d", s.skill_points);
    text_at(window, corners(400, 520, 570, 538), line, 16);
  }
}

void draw_training_or_view(const short_rect& window) {
  const creature_record& c = shown();
  char line[64];
  std::snprintf(line, sizeof line, character_screen_mode == 1 ? "Training %s:" : "%s Statistics:", c.name);
  text_at(window, title_rect, line, 24, text_centred);
  // Only the main character can be renamed, so only its title carries this hover text.
  if (get_main_pc() == character_screen_char && ui_mode == ui_mode_character_screen &&
      mouse_in_window_rect(point{window.left, window.top}, title_rect)) {
    short_rect at = title_rect;
    offset_rect(at, window.left, window.top);
    reset_mouseover(&at, 2, 250);
    add_mouseover_line("Changing your name:");
    add_mouseover_line("You can select your character's name to change it.");
  }
  draw_numbers(window, c);
  draw_stat_rows(window, c);
  draw_specializations(window, c);
  // Party order controls appear only in the statistics view; each arrow is drawn only if there is
  // a member to swap with in that direction.
  if (character_screen_mode == 3 && order_can_change()) {
    text_at(window, corners(238, 182, 400, 200), "Change Party Order:", 16);
    if (neighbour_member(-1) >= 0) text_at(window, up_rect, "Up", 16);
    if (neighbour_member(1) >= 0) text_at(window, down_rect, "Down", 16);
  }
  draw_skills(window, c);
  text_at(window, corners(41, 500, 560, 580), character_screen.instruction, 12, text_wrapped);
  draw_button(window, ok_rect, 48);
  // Training alone has a Cancel button; the statistics view closes with OK.
  if (character_screen_mode == 1) draw_button(window, cancel_rect, 1);
}

}  // namespace

// Out-of-range class or position gives -1. For example, class 2 at position 5 gives 11 + 30 = 41.
int16_t skill_stat_at(int16_t chosen_class, int16_t position) {
  if (chosen_class < 0 || chosen_class > 4 || position < 0 || position > 12) return -1;
  return static_cast<int16_t>(skill_stat_base[position] + 15 * chosen_class);
}

// Linear search; a statistic with no entry gives -1, and draw_skill_icon then draws nothing.
int16_t skill_icon_cell(int16_t stat) {
  for (const icon_pair& i : skill_icons)
    if (i.stat == stat) return i.cell;
  return -1;
}

// Sheet cells 24-26 for specializations 0-2; anything else gives -1.
int16_t specialization_icon_cell(int16_t n) { return n >= 0 && n < 3 ? static_cast<int16_t>(24 + n) : -1; }

// The creature type always follows a valid class. The name is replaced only while the field holds
// one of the ten defaults, so a typed name survives class and gender changes. For example, "Oswin"
// with class 4 and gender 1 becomes "Wren".
void set_default_char_name(int16_t chosen_class) {
  if (chosen_class < 0 || chosen_class > 4) return;
  creatures[0].type = class_creature_types[chosen_class];
  char typed[text_field_capacity];
  get_text_field_text(character_name_field, typed, sizeof typed);
  bool is_default = false;
  for (const char* n : default_char_names) is_default = is_default || std::strcmp(typed, n) == 0;
  if (!is_default) return;
  const char* name = default_char_names[chosen_class + 5 * (creatures[0].gender != 0 ? 1 : 0)];
  std::snprintf(creatures[0].name, sizeof creatures[0].name, "%s", name);
  set_text_field_text(character_name_field, name);
}

// Reads the shown creature and the training points, so it answers only for the current training
// session. The first refusal found wins: prerequisites, the cap (4 for positions 0-1, 8 for the
// rest), the two-point first level, then no points. With report false it only answers, for
// sparkles and drawing.
bool can_raise_skill(int16_t position, int16_t stat, bool report) {
  if (position < 0 || position > 12 || !shown_valid()) return false;
  const creature_record& c = shown();
  const int16_t raw = get_stat(c, stat, true);
  const char* refusal = nullptr;
  const int16_t cls = static_cast<int16_t>(c.role % 5);
  for (int16_t q : skill_prereqs[position])
    if (q >= 0 && raw >= get_stat(c, skill_stat_at(cls, q), true))
      refusal = "You can't train in this skill until you increase the skills that lead up to it.";
  if (!refusal && position <= 1 && raw >= 4) refusal = "The maximum value for this skill is 4.";
  if (!refusal && position >= 2 && raw >= 8) refusal = "The maximum value for this skill is 8.";
  if (!refusal && character_screen.skill_points == 1 && raw == 0)
    refusal = "You need two points to buy the first level of a skill.";
  if (!refusal && character_screen.skill_points <= 0) refusal = "You don't have any skill points left.";
  if (refusal && report) set_instruction(refusal);
  return refusal == nullptr;
}

// Refuses when any skill that lists this position as a prerequisite is already at or above its
// current level, since lowering would leave that skill above its prerequisite. For example,
// position 2 at 3 cannot drop while position 5 is at 3, but can while 5 is at 2.
bool can_lower_skill(int16_t position, int16_t stat, bool report) {
  if (position < 0 || position > 12 || !shown_valid()) return false;
  const creature_record& c = shown();
  const int16_t raw = get_stat(c, stat, true);
  const int16_t cls = static_cast<int16_t>(c.role % 5);
  for (int16_t p = 0; p < 13; ++p) {
    if (skill_prereqs[p][0] != position && skill_prereqs[p][1] != position) continue;
    if (get_stat(c, skill_stat_at(cls, p), true) >= raw) {
      if (report) set_instruction("You can't lower this skill until you lower one of the skills just above it.");
      return false;
    }
  }
  return true;
}

// Opens only from the idle interface, for a slot in range and a mode of 0, 1 or 3; the second
// argument is unused.
void open_character_screen(int16_t mode, int16_t, int16_t slot) {
  if (ui_mode != ui_mode_idle) return;
  if (slot < 0 || slot >= creature_slots || (mode != 0 && mode != 1 && mode != 3)) return;
  character_screen_state& s = character_screen;
  character_screen_mode = mode;
  character_screen_char = slot;
  ui_mode = ui_mode_character_screen;
  open_window(character_window_kind, character_window_width, character_window_height, 0, 0);
  s.instruction[0] = 0;
  if (!background_picture) load_pict(background_picture, background_graphic);
  if (mode == 0) {
    set_instruction(creation_welcome);
    // Creation starts every party slot afresh, with class 0, gender 0 and the first default name.
    for (int16_t n = 0; n < party_slots; ++n) {
      reset_char(creatures[n]);
      creatures[n].slot = n;
    }
    s.chosen_class = 0;
    s.previous_role = -1;
    s.fade = 100;
    creatures[0].unspent_points = 0;
    creatures[0].type = class_creature_types[0];
    creatures[0].gender = 0;
    creatures[0].role = 0;
    std::snprintf(creatures[0].name, sizeof creatures[0].name, "%s", default_char_names[0]);
    open_text_field(character_name_field, 0, name_field_rect, default_char_names[0], name_length, 12);
    if (!class_button_picture) load_pict(class_button_picture, class_button_graphic);
  } else if (mode == 1) {
    creature_record& c = shown();
    set_instruction(
        "You are now training this character. First, use the '+' buttons to increase a base statistic (Strength, "
        "Dexterity, Etc.).");
    s.step = 0;
    // The backup allows a full restore on cancel, including the unspent and banked points zeroed
    // on the creature just below.
    s.backup = c;
    s.attribute_points = c.unspent_points;
    for (int16_t& r : s.raises_left) r = c.unspent_points;
    // Each level's point also buys two skill points. For example, 2 unspent and 1 banked give 2
    // attribute points, 2 raises per attribute and 1 + 4 = 5 skill points.
    s.skill_points = static_cast<int16_t>(c.banked_skill_points + 2 * c.unspent_points);
    c.banked_skill_points = 0;
    c.unspent_points = 0;
    s.picks_due = specializations_due(c);
    for (int16_t k = 0; k < 4; ++k) sparkle_round(stat_plus_rects[k]);
    // Banked skill points alone (no level to spend) skip the attribute step.
    if (s.attribute_points == 0) s.step = s.picks_due > 0 ? 1 : 2;
  }
  clear_hints();
  // The hint for this slot is raised here; a training session closed with OK marks it done.
  assert_hint(static_cast<int16_t>(20 + slot));
}

// Does nothing unless the screen is open. Timers are resynced both before and after the teardown.
void close_character_screen(bool cancelled) {
  if (ui_mode != ui_mode_character_screen) return;
  ui_mode = ui_mode_idle;
  resync_timers();
  close_windows_of_kind(character_window_kind);
  free_portraits();
  free_pict(background_picture);
  if (character_screen_mode == 0) {
    free_pict(class_button_picture);
    if (!cancelled) {
      // The name is cut to sixteen characters; the record's field holds them with its NUL.
      char name[name_length + 1];
      get_text_field_text(character_name_field, name, sizeof name);
      std::memcpy(creatures[0].name, name, sizeof name);
      // Only a confirmed creation clears the party record and opens the next choice dialog; a
      // cancelled one just hides the name field.
      clear_party_record();
      reset_char_actions();
      open_choice_dialog(8, 0);
    }
    character_name_field.shown = 0;
  } else if (character_screen_mode == 1 && shown_valid()) {
    // Cancelled training puts back the whole creature from the backup, undoing every raise and
    // restoring its points.
    if (cancelled)
      shown() = character_screen.backup;
    else
      mark_hint_done(static_cast<int16_t>(20 + character_screen_char));
  }
  resync_timers();
  clear_hints();
}

void click_character_screen(int16_t x, int16_t y, int16_t code) {
  if (ui_mode != ui_mode_character_screen || !shown_valid()) return;
  // A plain click on the main character's title opens renaming in every mode, before the mode's
  // own handling.
  if (code == -1 && point_in_rect(x, y, title_rect) && character_screen_char == get_main_pc()) {
    play_sound(12);
    open_text_entry_dialog(ui_mode_character_screen, 1, character_screen_char);
    return;
  }
  switch (character_screen_mode) {
    case 0: click_creation(x, y, code); break;
    case 1: click_training(x, y, code); break;
    default: click_view(x, y, code); break;
  }
}

void draw_skill_icon(int16_t x, int16_t y, int16_t icon, int16_t place, int16_t value, bool trainable) {
  if (place < 0 || place > 12 || icon < 0) return;
  short_rect window;
  set_rect(window, x, y, static_cast<int16_t>(x + character_window_width),
           static_cast<int16_t>(y + character_window_height));
  // The icon is drawn 2 pixels above its square, 46 pixels square.
  short_rect dest = sized(skill_square_rects[place].left, skill_square_rects[place].top - 2, 46, 46);
  draw_graphic_in_window(window, interface_picture(icon_sheet_graphic),
                         sized((icon % 10) * 47 + 1, (icon / 10) * 47 + 1, 46, 46), dest, 1, 0, 0);
  // Untrained skills that cannot be trained now get no badge.
  if (value <= 0 && !trainable) return;
  // The caller's alpha survives reset_draw_state, so the badge fades with its icon.
  const float alpha = draw_alpha;
  reset_draw_state();
  set_draw_alpha(alpha);
  // The badge stands just left of the icon's foot, off its frame.
  short_rect badge = sized(dest.left - 21, dest.bottom - 18, 20, 18);
  fill_rect_in_window(window, badge, 0, 0, 0, reading_box_alpha);
  char text[8];
  std::snprintf(text, sizeof text, "%d", value);
  draw_outlined_text_in_window(window, badge, text, text_centred, 16, 0);
}

void draw_character_screen(int16_t x, int16_t y) {
  if (!shown_valid()) return;
  short_rect window;
  set_rect(window, x, y, static_cast<int16_t>(x + character_window_width),
           static_cast<int16_t>(y + character_window_height));
  // Creation stands on the plain window; training and the statistics on their own background,
  // whose picture carries the labels of what is drawn over it (the resistances, the
  // specializations, the skill tree's columns).
  if (character_screen_mode == 0) {
    // Creation skips the training background; draw_creation draws its own labels.
    draw_window_background(x, y, 2);
    draw_creation(window);
    return;
  }
  // Reloaded here if freed, so the view draws even if the picture was released.
  if (!background_picture) load_pict(background_picture, background_graphic);
  draw_graphic_in_window(window, background_picture.get(), sized(0, 0, character_window_width, character_window_height),
                         sized(0, 0, character_window_width, character_window_height), 0, 0, 0);
  draw_training_or_view(window);
}

// Ten calls take a fade from 0 to 100 in steps of 10; at 100 it stays.
void step_character_screen_fade() {
  if (character_screen.fade < 100)
    character_screen.fade = static_cast<int16_t>(std::min(100, character_screen.fade + 10));
}

// Puts the screen back to its starting state: nothing shown, no fade running, and every picture
// released.
void construct_character_screen_tables() {
  character_screen_mode = 0;
  character_screen_char = -1;
  character_screen = character_screen_state{};
  character_screen.previous_role = -1;
  character_screen.fade = 100;
  free_portraits();
  free_pict(background_picture);
  free_pict(class_button_picture);
}
