// The confirm, text-entry, game-menu and choice dialogs (see ui/dialogs.h).
#include "ui/dialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kit/picture.h"
#include "render/draw.h"
#include "render/map_drawing.h"
#include "world/sound.h"
#include "render/text.h"
#include "rules/ability_targeting.h"
#include "rules/attacks.h"
#include "world/char_slots.h"
#include "rules/combat.h"
#include "rules/experience.h"
#include "rules/health.h"
#include "rules/main_loop.h"
#include "rules/selling.h"
#include "rules/zones.h"
#include "rules/object_script_seam.h"
#include "world/hint_state.h"
#include "world/mouseover.h"
#include "world/text_libraries.h"
#include "ui/character_screen.h"
#include "ui/hints.h"
#include "ui/inventory_screen.h"
#include "world/message_log.h"
#include "rules/selection.h"
#include "ui/panels.h"
#include "world/game_window.h"
#include "ui/save_load_screen.h"
#include "ui/screen_layout.h"
#include "ui/settings_screen.h"
#include "ui/story_screens.h"
#include "ui/title_screen.h"
#include "ui/travel_map.h"
#include "ui/widgets.h"
#include "ui/windows.h"
#include "world/combat_turn.h"
#include "world/creatures.h"
#include "world/equipment.h"
#include "world/items.h"
#include "world/map_objects.h"
#include "world/party_record.h"
#include "rules/save_games.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"
#include "world/window_slots.h"

// The ui_mode that the confirm and text-entry dialogs restore when they close. Both dialogs set it
// when they open, so opening one while the other is still open replaces the saved mode.
int16_t dialog_return_mode = ui_mode_idle;
// The question on show, which is also string <mode> of the dialogs text library. Modes of 100 and
// above are notices: they draw no Cancel face and answer only to OK or Enter.
int16_t confirm_dialog_mode = 0;
// The creature slot the question is about, or -1. Only modes 10 and 11 use it, and each checks it
// again when OK is pressed.
int16_t confirm_dialog_creature = -1;
// Which text-entry prompt and OK action apply. The count modes also use text_entry_slot as an item
// slot of the creature shown in the inventory.
int16_t text_entry_mode = 0;
int16_t text_entry_slot = -1;
// The slot's amount at the moment a count dialog opened, and 0 for every other mode or when the
// slot was empty.
int16_t text_entry_amount = 0;
// The refusal shown under the text field. It is cleared on each opening and is set only when a
// character name is refused.
char text_entry_error[256] = "";
// Only variant 0 lets a menu button act. In any other variant a click plays the sound and the menu
// stays open.
int16_t game_menu_variant = 0;
// The button that hover last found, or -1. It is drawn lit.
int16_t game_menu_hovered = -1;
// Loaded when the menu opens if it isn't already held, and freed when the menu closes or the
// tables are reset.
picture_slot game_menu_picture;
// Kept apart from dialog_return_mode, so a choice dialog opened over a confirm or text-entry
// dialog doesn't lose that dialog's return mode.
int16_t choice_return_mode = ui_mode_idle;
int16_t choice_dialog_mode = 0;
int16_t choice_dialog_value = 0;
// The creature whose abilities the choice list shows: the active combatant during combat,
// otherwise the selected PC, taken when the dialog opens.
int16_t choice_dialog_chooser = -1;
char lockpick_text[256] = "";
// Typed commands set these automap flags; this file only writes them.
uint8_t automap_shows_all = 0;
uint8_t automap_shows_waypoints = 0;

// Entry i of the ability list, drawn with letter 'a'+i and picked by key code 100+i, shows this
// ability slot. For example, entry 4 ('e') is slot 10 and entry 5 ('f') is slot 11.
const int16_t choice_ability_slots[24] = {2,  3,  4,  5,  10, 11, 18, 19, 12, 13, 20, 21,
                                          14, 15, 22, 23, 16, 17, 24, 25, 30, 31, 32, 33};
// Slot pairs that get a connector between their icons when both slots hold an ability. In
// choice_ability_slots each pair sits at two neighbouring entries, and draw_ability_choice depends
// on that when it takes the second icon as the entry after the first.
const int16_t choice_ability_pairs[8][2] = {{10, 11}, {18, 19}, {12, 13}, {20, 21},
                                            {14, 15}, {22, 23}, {16, 17}, {24, 25}};

namespace {

// Window sizes: the confirm and text-entry dialogs use the small size, and the game menu and
// choice dialog use the menu size.
constexpr int16_t small_dialog_width = 370, small_dialog_height = 202;
constexpr int16_t menu_width = 440, menu_height = 467;
constexpr int16_t menu_picture = 203;
constexpr int16_t button_sheet = 132;  // the OK and Cancel faces
constexpr int16_t small_icon_sheet = 133;
constexpr int16_t sound_click = 11;
constexpr int16_t sound_coins = 5;
constexpr int16_t sound_dismiss = 67;
constexpr int16_t lockpick_item = 14;
// The object state run on the lock's object after its lockpicks have been taken.
constexpr int16_t tools_used_state = 103;
// Stored in the party's leave-zone countdown word when the player declines to leave a zone, and
// also when the closed-zone notice is answered.
constexpr int16_t leave_prompt_countdown = 200;
// Red, green and blue components for every text draw_plain makes.
constexpr int16_t text_colour[3] = {31, 29, 29};

// The small dialogs' buttons sit inside the frame's bottom edge, which ends 172 pixels down
// (the panel from (8, 7), 171 high, framed 4 further out by a 16-pixel border that starts 6
// outside the frame); placed lower they would hang out of the frame and past the window.
const short_rect small_ok_button = corners(305, 124, 351, 170);
// Cancel sits directly left of OK and spans the same rows: Cancel covers x 258-304 and OK covers x
// 305-351.
const short_rect small_cancel_button = corners(258, 124, 304, 170);
const short_rect confirm_text_rect = corners(39, 39, 332, 115);
// The choice dialog's buttons sit near the bottom-right corner of the 440 by 467 window, with the
// second button just left of OK.
const short_rect choice_ok_button = corners(371, 420, 417, 466);
const short_rect choice_second_button = corners(324, 420, 370, 466);
// Where the text-entry dialog puts its prompt, field and error line.
const short_rect prompt_rect = corners(39, 30, 332, 52);
// The field's place in window coordinates. Opening and each draw move it by the window's top-left
// corner to get its screen position.
const short_rect entry_field_place = corners(50, 70, 320, 98);
// The error line keeps left of the buttons.
const short_rect entry_error_rect = corners(39, 104, 250, 168);
// The choice dialog's title and text column.
const short_rect choice_title_rect = corners(30, 28, 410, 58);
// The choice dialog's text column runs from x 60 to x 380, and its first text starts 80 pixels
// down.
constexpr int16_t choice_text_left = 60, choice_text_right = 380, choice_text_top = 80;

// The screen rectangle of a window from its top-left corner and size. For example, (100, 50) with
// the small size gives corners (100, 50, 470, 252).
short_rect window_at(int16_t x, int16_t y, int16_t width, int16_t height) {
  return corners(x, y, x + width, y + height);
}

// A rectangle of the window on the screen.
short_rect on_screen(const short_rect& window, short_rect r) {
  offset_rect(r, window.left, window.top);
  return r;
}

// Only a mouse click (code -1) can hit a rectangle, so key codes never count as clicks on a
// button.
bool in_button(int16_t x, int16_t y, int16_t code, const short_rect& r) { return code == -1 && point_in_rect(x, y, r); }

// The OK (ok true) or Cancel face of the interface button sheet at r inside the window.
void draw_button_face(const short_rect& window, const short_rect& r, bool ok) {
  // Both faces are 46-pixel squares taken from row 95 of the sheet: the OK face starts at x 48 and
  // the Cancel face at x 1.
  const int16_t left = ok ? 48 : 1;
  draw_graphic_in_window(window, interface_picture(button_sheet), corners(left, 95, left + 46, 95 + 46), r, 0, 0, 0);
}

void draw_plain(const short_rect& window, const short_rect& r, const char* text, int16_t placement, int16_t size) {
  draw_text_in_window(window, r, text, placement, size, text_colour[0], text_colour[1], text_colour[2]);
}

// Draws wrapped text from `top` in the choice dialog's column; answers the top of the next text.
int16_t draw_column_text(const short_rect& window, int16_t top, const char* text, int16_t size) {
  // Null or empty text draws nothing and hands back the same top, so chained calls simply skip it.
  if (!text || !text[0]) return top;
  // The text box ends 60 pixels above the window's bottom edge, at y 407.
  draw_plain(window, corners(choice_text_left, top, choice_text_right, menu_height - 60), text, text_wrapped, size);
  // The next top is this text's height plus an 8-pixel gap. For example, starting at 80 with text
  // 40 high gives 128.
  return static_cast<int16_t>(top + get_last_text_height() + 8);
}

// A slot counts as valid when it is in range and its creature type is not negative, that is, when
// the slot is occupied.
bool valid_creature(int16_t c) { return c >= 0 && c < creature_slots && creatures[c].type >= 0; }

// ---- the confirm dialog's actions --------------------------------------------------------------

void back_to_title_screen() {
  // Frees the cached sprites and every object script before the title screen is set up, then
  // restarts the background sound.
  reset_sprite_cache(false);
  object_script_seam.free_all();
  init_title_screen();
  clear_background_sound_wait();
  update_background_sounds();
}

void end_the_program() {
  // Stops the main loop and raises the quit flag.
  loop_active = 0;
  quit_flag = 1;
}

// Runs after the dialog has already closed, so ui_mode is back at the return mode. A screen opened
// here, such as the save screen, takes that mode as its own return mode.
void confirm_ok_action(int16_t mode, int16_t creature) {
  switch (mode) {
    case confirm_title_screen: back_to_title_screen(); break;
    case confirm_overwrite_save: save_into_chosen_slot(); break;
    case confirm_save_and_quit:
      open_save_load_screen(ui_mode, 0);
      // Only a save screen that really opened may end the program when it closes; one that was
      // refused (an item on the cursor) must not leave the flag waiting for a later save.
      if (ui_mode == ui_mode_save_screen) save_quit_after_saving = 1;
      break;
    case confirm_quit_in_combat: end_the_program(); break;
    case confirm_travel_companions: close_choose_group_screen(); break;
    case confirm_leave_zone: leave_zone_to_travel_map(); break;
    // Mode 9 only writes the pending zone fields (zone 0, level 0, entry 3). It doesn't move the
    // party itself.
    case 9:
      pending_zone = 0;
      pending_zone_level = 0;
      pending_zone_entry = 3;
      break;
    case 10:
      // Respecializes only a party slot whose creature char_ok accepts. Any other creature value
      // leaves the answer with no effect.
      if (creature >= 0 && creature < party_slots && char_ok(creatures[creature])) respec_char(creatures[creature]);
      break;
    case confirm_dismiss_creature:
      // The slot is checked again when OK is pressed, not when the question was asked. If the
      // check passes, the dismiss sound plays and kill_char removes the creature.
      if (valid_creature(creature)) {
        play_sound(sound_dismiss);
        kill_char(creature, true);
      }
      break;
    // An OK on the closed-zone notice sets the same countdown that declining mode 8 sets.
    case confirm_leave_zone_closed: party.misc_words[misc_leave_zone_countdown] = leave_prompt_countdown; break;
    default: break;
  }
}

// Only two modes act on Cancel. Cancelling save-and-quit still ends the program, only without
// saving, and declining to leave a zone starts the leave-zone countdown.
void confirm_cancel_action(int16_t mode) {
  switch (mode) {
    case confirm_save_and_quit: end_the_program(); break;
    case confirm_leave_zone: party.misc_words[misc_leave_zone_countdown] = leave_prompt_countdown; break;
    default: break;
  }
}

// ---- the text-entry dialog's actions -----------------------------------------------------------

const char* entry_prompt(int16_t mode) {
  // The prompt drawn over the field for each text-entry mode. Unknown modes get an empty prompt.
  switch (mode) {
    case 0: return "New creation name:";
    case text_entry_character_name: return "New character name:";
    case text_entry_typed_command: return "What do you want?";
    case text_entry_pick_up_count: return "Pick up how many?";
    case text_entry_sell_count: return "Sell how many?";
    default: return "";
  }
}

// The item the count modes work on, or null when the slot no longer holds one.
item_record* counted_item() {
  // Reads the creature the inventory screen is showing now, not one stored when the dialog opened,
  // so the count applies to the slot of whoever is shown when OK is pressed.
  const int16_t c = inventory_shown_char;
  if (!valid_creature(c) || text_entry_slot < 0 || text_entry_slot >= char_item_slots) return nullptr;
  item_record& item = creatures[c].items[text_entry_slot];
  return item.type >= 0 ? &item : nullptr;
}

// The typed count held to 0 .. the slot's amount. The field takes 14 digits, far more than a
// 16-bit amount holds, so the number is clamped while it is still 32 bits wide.
int16_t typed_count(const item_record& item) {
  const int32_t n = get_text_field_number(text_entry_field);
  // For example, typing 99999 for a stack of 12 gives 12. An amount below 0 makes the upper bound
  // 0, so the result is 0.
  return static_cast<int16_t>(std::clamp<int32_t>(n, 0, std::max<int16_t>(0, item.amount)));
}

void pick_up_count() {
  item_record* item = counted_item();
  if (!item || cursor_item.type >= 0) return;  // never drop what is already held
  const int16_t n = typed_count(*item);
  // A count of 0 leaves both the slot and the cursor unchanged.
  if (n <= 0) return;
  cursor_item = *item;
  cursor_item.amount = n;
  // Taking the whole stack clears the slot; a part leaves the rest. For example, taking 3 of 5
  // leaves 2 in the slot.
  if (n >= item->amount)
    construct_item_record(*item);
  else
    item->amount = static_cast<int16_t>(item->amount - n);
}

void sell_count() {
  // The coin sound plays before any check, so it plays even when the slot has emptied.
  play_sound(sound_coins);
  item_record* item = counted_item();
  if (!item) return;
  const int16_t n = typed_count(*item);
  // A count strictly between 0 and the amount sells that many units. A count of 0 marks the item
  // with 0, and a count equal to the whole stack marks it with 1 rather than selling units.
  if (n > 0 && n < item->amount) {
    // The units go to the shop the screen sells to, so they can be bought back there.
    sell_item_to_shop(inventory_shown_char, text_entry_slot, n, inventory_sell_shop, true);
  } else if (n == 0) {
    mark_item_for_sale(*item, 0);
  } else {
    mark_item_for_sale(*item, 1);
  }
}

// A name for the character being created: refusals stay in the dialog's error line.
bool accept_character_name() {
  // The checks run in order and the first that fails wins. "A" is too short, " Bo" starts with a
  // space, "Bo " ends with a space, and "Bo" is accepted.
  char name[text_field_capacity];
  get_text_field_text(text_entry_field, name, sizeof name);
  const size_t length = std::strlen(name);
  const char* refusal = nullptr;
  if (length < 2)
    refusal = "The name is too short.";
  else if (name[0] == ' ')
    refusal = "Name can't start with a space.";
  else if (name[length - 1] == ' ')
    refusal = "Name can't end with a space.";
  if (refusal) {
    // On a refusal the dialog stays open with the reason in its error line, so the player can
    // correct the name.
    std::snprintf(text_entry_error, sizeof text_entry_error, "%s", refusal);
    return false;
  }
  // The dialog closes before the name is written. If character_screen_char doesn't hold a valid
  // creature, the accepted name is dropped.
  close_text_entry_dialog();
  const int16_t c = character_screen_char;
  if (valid_creature(c))
    std::snprintf(creatures[c].name, sizeof creatures[c].name, "%.23s", name);  // the field takes 14
  return true;
}

// ---- typed commands ----------------------------------------------------------------------------

constexpr const char* default_main_name = "Anwen";
// Companion k has this name and the loyalty command at the same index, and campaign flag k+1 holds
// their loyalty.
constexpr const char* companion_names[5] = {"Brannoc", "Ilsevel", "Tamsin", "Orrin", "Vessa"};
constexpr const char* loyalty_commands[5] = {"plondervatic", "quenlobratsiv", "vatronelpik", "gremvoltasin",
                                             "fibrantolevum"};
// Loyalty flag values: 4 means disloyal and 3 loyal.
constexpr int16_t companion_disloyal = 4, companion_loyal = 3;
constexpr int16_t cheat_item = 511;

// Records in a party word that a cheat command was used. The commands below that call it set it
// before they act.
void mark_cheat() { party.misc_words[misc_cheat_used] = 1; }

template <typename Each>
void for_each_active_party_member(Each&& each) {
  for (int16_t s = 0; s < party_slots; ++s)
    if (char_is_active(s)) each(s);
}

void give_first_pc(int16_t type) {
  // Gives nothing when there is no first PC.
  const int16_t first = get_first_pc();
  if (first >= 0) reward_give(creatures[first], type);
}

// Accepts exactly "sdf " followed by three integers. Anything left over that isn't white space
// makes sscanf report 4, and the text is not treated as this command. For example, "sdf 3 13 1"
// asks set_flag for row 3, column 13, value 1. Once parsed, the command counts as handled even if
// set_flag refuses, and the warning shows only when set_flag returns true.
bool set_flag_command(const char* text) {
  if (std::strncmp(text, "sdf ", 4) != 0) return false;
  int a = 0, b = 0, v = 0;
  char extra = 0;
  if (std::sscanf(text + 4, "%d %d %d %c", &a, &b, &v, &extra) != 3) return false;
  if (set_flag(a, b, v))
    print_message(
        "You have changed one of the game's flags. Please only do this if you're sure you know what you're doing.", 2);
  return true;
}

void say_location() {
  const int16_t zone = party.current_zone;
  // Room for zone_name_chars characters plus the terminator; longer names are cut. A zone out of
  // range is reported with an empty name.
  char name[zone_name_chars + 1] = "";
  if (zone >= 0 && zone < max_zones)
    std::snprintf(name, sizeof name, "%.*s", zone_name_chars, campaign_header.zones[zone].name);
  char line[128];
  std::snprintf(line, sizeof line, "You are in Zone %d, %s.", zone, name);
  add_log_line(line, log_kind_blue);
  const int16_t first = get_first_pc();
  // With no PC in the party, the reported location is 0, 0.
  const point tile = first >= 0 ? creatures[first].body.tile : point{0, 0};
  std::snprintf(line, sizeof line, "  PC location: X = %d, Y = %d.", tile.x, tile.y);
  add_log_line(line, log_kind_blue);
}

void toggle_loyalty(int16_t k) {
  char line[128];
  // Only a flag holding 4 is changed, to 3. Any other value is reported as not disloyal and is
  // left as it is.
  if (get_flag(sdf_row_campaign, k + 1) == companion_disloyal) {
    set_flag(sdf_row_campaign, k + 1, companion_loyal);
    std::snprintf(line, sizeof line, "%s is now loyal to you again.", companion_names[k]);
  } else {
    std::snprintf(line, sizeof line, "%s is not currently disloyal.", companion_names[k]);
  }
  print_message(line, 2);
}

}  // namespace

// Every command is an exact match of the whole text, except the "sdf" form, which is checked
// first. Text matching nothing is compared with the five loyalty words and otherwise does nothing.
void run_typed_command(const char* text) {
  if (!text) return;
  const auto is = [&](const char* command) { return std::strcmp(text, command) == 0; };
  if (set_flag_command(text)) return;
  if (is("dd")) {
    // Writes the default main name into creature slot 0, whatever that slot holds.
    std::snprintf(creatures[0].name, sizeof creatures[0].name, "%s", default_main_name);
  } else if (is("brunic")) {
  } else if (is("ddraw")) {
    // Cycles the drawing mode through 0, 1 and 2 and back to 0.
    debug_drawing_mode = static_cast<int16_t>((debug_drawing_mode + 1) % 3);
  } else if (is("fps")) {
    show_frame_rate = show_frame_rate ? 0 : 1;
    print_message(show_frame_rate ? "FPS Meter: On." : "FPS Meter: Off.", 1);
  } else if (is("pirwendolk")) {
    // Saves to the quicksave slot only during combat. Outside combat the command only prints a
    // message.
    if (is_combat()) {
      print_message("In-combat saved game now in the Quicksave slot (Folder 'Save18').", 1);
      quicksave_game();
    } else {
      print_message("Not in combat. Game not saved.", 1);
    }
  } else if (is("vultrasep")) {
    mark_cheat();
    for_each_active_party_member([](int16_t s) {
      // Each active member gets heal_char and cure_char with 500.
      heal_char(s, 500, true);
      cure_char(s, 500, true, false);
    });
  } else if (is("plinqovard")) {
    mark_cheat();
    for_each_active_party_member([](int16_t s) {
      creature_record& c = creatures[s];
      // The sum is taken in 32 bits, so vitality near the 16-bit limit can't wrap before the min
      // caps it at max_vitality. Each cooldown drops by 500, but never below 0.
      c.vitality = static_cast<int16_t>(std::min<int32_t>(c.max_vitality, int32_t{c.vitality} + 200));
      for (int16_t& cd : c.cooldowns) cd = static_cast<int16_t>(std::max(0, cd - 500));
    });
  } else if (is("gorvantil")) {
    mark_cheat();
    for_each_active_party_member([](int16_t s) {
      // Each active member gets statuses 3, 7, 5 and 9 through set_char_status, each with the
      // value 10.
      for (int16_t status : {3, 7, 5, 9}) set_char_status(s, 10, status, true, true);
    });
  } else if (is("mevrondulik")) {
    // Confirm mode 101 when flag (3, 13) is 0, else 100 when flag (18, 28) is set, else 9. Modes
    // 100 and 101 are notices with only OK, and mode 9 sets the pending zone on OK.
    const int16_t mode = !get_flag(3, 13) ? 101 : get_flag(18, 28) ? 100 : 9;
    open_confirm_dialog(ui_mode, mode, -1);
  } else if (is("retrain")) {
    mark_cheat();
    // The respec question is asked for the selected PC. The party-slot and char_ok checks happen
    // only if the player confirms.
    open_confirm_dialog(ui_mode, 10, get_selected_pc());
  } else if (is("zephrot")) {
    mark_cheat();
    award_party_xp(500, 25, true);
  } else if (is("traventulo")) {
    give_first_pc(cheat_item);
  } else if (is("klornex")) {
    mark_cheat();
    print_message("Ka-Ching!", 2);
    // The sum is taken in 32 bits and capped at max_party_coins.
    party.coins = std::min<int32_t>(max_party_coins, party.coins + 500);
  } else if (is("drupaneth")) {
    print_message("All characters will now show up on your automap.", 2);
    automap_shows_all = 1;
  } else if (is("prevalunkosti")) {
    print_message("Only characters you can see will show up on your automap.", 2);
    automap_shows_all = 0;
  } else if (is("location") || is("sandoviq")) {
    say_location();
  } else if (is("fralenquodis")) {
    automap_shows_waypoints = automap_shows_waypoints ? 0 : 1;
  } else if (is("tesmurviang")) {
    give_first_pc(lockpick_item);
  } else if (is("blenorquy")) {
    // Turns campaign flag 11 on only when it is 0. Any other value, not just 1, sets it back to 0.
    const bool on = get_flag(sdf_row_campaign, 11) == 0;
    set_flag(sdf_row_campaign, 11, on ? 1 : 0);
    print_message(on ? "The companions now go by their other names." : "The companions now go by their usual names.",
                  2);
  } else {
    // The loop compares against all five words rather than stopping at the first match.
    for (int16_t k = 0; k < 5; ++k)
      if (is(loyalty_commands[k])) toggle_loyalty(k);
  }
}

// ---- the confirm dialog ------------------------------------------------------------------------

void open_confirm_dialog(int16_t return_mode, int16_t mode, int16_t creature) {
  // The save header and thumbnail are taken before the dialog's window opens, so a save made from
  // this question shows the game rather than the dialog.
  if (mode == confirm_save_and_quit) {
    fill_save_header();
    capture_save_thumbnail();
  }
  dialog_return_mode = return_mode;
  confirm_dialog_mode = mode;
  confirm_dialog_creature = creature;
  ui_mode = ui_mode_confirm;
  open_window(confirm_window_kind, small_dialog_width, small_dialog_height, 0, 0);
}

void close_confirm_dialog() {
  // Order: restore the mode, close the window, then resync the timers.
  ui_mode = dialog_return_mode;
  close_windows_of_kind(confirm_window_kind);
  resync_timers();
}

void click_confirm_dialog(int16_t x, int16_t y, int16_t code) {
  if (ui_mode != ui_mode_confirm) return;
  // Copied before the dialog closes, so the action sees the question that was answered even if it
  // opens another confirm dialog, which replaces these globals.
  const int16_t mode = confirm_dialog_mode, creature = confirm_dialog_creature;
  if (code == 100 || in_button(x, y, code, small_ok_button)) {
    play_sound(sound_click);
    close_confirm_dialog();
    confirm_ok_action(mode, creature);
    return;
  }
  if (mode >= 100) return;  // a notice has no Cancel
  if (code == 101 || in_button(x, y, code, small_cancel_button)) {
    play_sound(sound_click);
    close_confirm_dialog();
    confirm_cancel_action(mode);
  }
}

void draw_confirm_dialog(int16_t x, int16_t y) {
  const short_rect window = window_at(x, y, small_dialog_width, small_dialog_height);
  draw_window_background(x, y, 0);
  char text[text_buffer_size] = "";
  get_text_library_string(text, sizeof text, text_library_dialogs, confirm_dialog_mode);
  short_rect r = confirm_text_rect;
  // Text over 100 characters starts 15 pixels higher, so more wrapped lines fit above the buttons.
  if (std::strlen(text) > 100) offset_rect(r, 0, -15);
  draw_plain(window, r, text, text_wrapped, 24);
  draw_button_face(window, small_ok_button, true);
  // A notice (mode 100 or above) draws only OK, matching the click rule.
  if (confirm_dialog_mode < 100) draw_button_face(window, small_cancel_button, false);
}

// ---- the text-entry dialog ---------------------------------------------------------------------

void open_text_entry_dialog(int16_t return_mode, int16_t mode, int16_t slot) {
  // Opens only from the idle world interface, the inventory or a character screen. Called anywhere
  // else, it changes nothing.
  if (!is_world_ui_idle() && ui_mode != ui_mode_inventory && !ui_mode_is_character_screen(ui_mode)) return;
  dialog_return_mode = return_mode;
  text_entry_mode = mode;
  text_entry_slot = slot;
  text_entry_amount = 0;
  char start[text_field_capacity] = "";
  bool digits = false;
  // The name mode starts the field with the creature's current name, and the count modes start
  // with the slot's whole amount in a digits-only field. Every other mode starts blank.
  if (mode == text_entry_character_name && valid_creature(character_screen_char)) {
    std::snprintf(start, sizeof start, "%s", creatures[character_screen_char].name);
  } else if (mode == text_entry_pick_up_count || mode == text_entry_sell_count) {
    digits = true;
    if (const item_record* item = counted_item()) {
      text_entry_amount = item->amount;
      // An emptied slot leaves the field blank and the amount 0.
      std::snprintf(start, sizeof start, "%d", item->amount);
    }
  }
  text_entry_error[0] = '\0';
  ui_mode = ui_mode_text_entry;
  open_window(text_entry_window_kind, small_dialog_width, small_dialog_height, 0, 0);
  short_rect field = entry_field_place;
  const short_rect window = get_window_rect(text_entry_window_kind);
  offset_rect(field, window.left, window.top);
  text_entry_field.digits_only = digits ? 1 : 0;
  // The typed-command field takes 18 characters; every other mode takes 14.
  open_text_field(text_entry_field, mode, field, start, mode == text_entry_typed_command ? 18 : 14, 12);
}

void close_text_entry_dialog() {
  ui_mode = dialog_return_mode;
  // The field is hidden before its window closes.
  text_entry_field.shown = 0;
  close_windows_of_kind(text_entry_window_kind);
  resync_timers();
}

void click_text_entry_dialog(int16_t x, int16_t y, int16_t code) {
  if (ui_mode != ui_mode_text_entry) return;
  if (code == 101 || in_button(x, y, code, small_cancel_button)) {
    play_sound(sound_click);
    close_text_entry_dialog();
    return;
  }
  // From here on, only Enter (100) or a click on OK acts; any other click is ignored.
  if (code != 100 && !in_button(x, y, code, small_ok_button)) return;
  switch (text_entry_mode) {
    // accept_character_name closes the dialog only on success, so a refused name keeps it open
    // with the error shown.
    case text_entry_character_name: accept_character_name(); return;
    case text_entry_typed_command: {
      char text[text_field_capacity];
      get_text_field_text(text_entry_field, text, sizeof text);
      close_text_entry_dialog();
      // The dialog closes before the command runs, so a command that opens a confirm dialog
      // (mevrondulik, retrain) saves the restored mode as that dialog's return mode.
      run_typed_command(text);
      return;
    }
    case text_entry_pick_up_count:
      // The count is taken while the inventory screen is still the return mode, and the dialog
      // closes afterwards whether or not anything moved.
      pick_up_count();
      close_text_entry_dialog();
      return;
    case text_entry_sell_count:
      sell_count();
      close_text_entry_dialog();
      return;
    default: close_text_entry_dialog(); return;
  }
}

void draw_text_entry_dialog(int16_t x, int16_t y) {
  const short_rect window = window_at(x, y, small_dialog_width, small_dialog_height);
  draw_window_background(x, y, 0);
  draw_plain(window, prompt_rect, entry_prompt(text_entry_mode), text_wrapped, 16);
  // The error line uses size 10 in its own colour (31, 12, 12), not the shared text colour.
  draw_text_in_window(window, entry_error_rect, text_entry_error, text_wrapped, 10, 31, 12, 12);
  draw_button_face(window, small_ok_button, true);
  draw_button_face(window, small_cancel_button, false);
  short_rect field = entry_field_place;
  offset_rect(field, x, y);
  // The field's rectangle is recomputed from the window's corner on every draw, so the field
  // follows the window.
  text_entry_field.rect = field;
  draw_text_field(text_entry_field);
}

// ---- the game menu -----------------------------------------------------------------------------

void open_game_menu(int16_t variant) {
  // The menu opens only from the idle world interface.
  if (!is_world_ui_idle()) return;
  // The thumbnail is taken before the menu window opens, so a save started from the menu shows the
  // game.
  capture_save_thumbnail();
  if (!game_menu_picture) load_pict(game_menu_picture, menu_picture);
  ui_mode = ui_mode_game_menu;
  game_menu_variant = variant;
  game_menu_hovered = -1;
  // The click sound is not started again while it is still playing.
  if (!sound_is_playing(sound_click)) play_sound(sound_click);
  open_window(game_menu_window_kind, menu_width, menu_height, 0, 0);
}

void close_game_menu() {
  ui_mode = ui_mode_idle;
  resync_timers();
  free_pict(game_menu_picture);
  close_windows_of_kind(game_menu_window_kind);
}

// Key codes 100-109 or a click inside a button's rectangle pick button 0-9. With hover_only set,
// the button is only recorded for lighting.
void click_game_menu(int16_t x, int16_t y, int16_t code, bool hover_only) {
  if (ui_mode != ui_mode_game_menu) return;
  int16_t button = -1;
  for (int16_t i = 0; i < 10 && button < 0; ++i)
    if (code == 100 + i || in_button(x, y, code, game_menu_button_rects[i])) button = i;
  if (button < 0) return;
  if (hover_only) {
    game_menu_hovered = button;
    return;
  }
  // Buttons 1, 4 and 7 never act. They also get no click sound and no hover light.
  if (button == 1 || button == 4 || button == 7) return;
  play_sound(sound_click);
  if (game_menu_variant != 0) return;
  // The menu closes first, so ui_mode is idle when the next screen or dialog opens and takes it as
  // its return mode.
  close_game_menu();
  switch (button) {
    case 2: open_save_load_screen(ui_mode, 0); break;
    case 3: open_save_load_screen(ui_mode, 1); break;
    case 5: open_settings_screen(0); break;
    case 6: open_settings_screen(1); break;
    case 8: open_confirm_dialog(ui_mode, confirm_title_screen, -1); break;
    // In combat, quitting asks mode 4, whose OK ends the program without saving; otherwise it asks
    // the save-and-quit question.
    case 9: open_confirm_dialog(ui_mode, is_combat() ? confirm_quit_in_combat : confirm_save_and_quit, -1); break;
    default: break;
  }
}

void draw_game_menu(int16_t x, int16_t y) {
  const short_rect window = window_at(x, y, menu_width, menu_height);
  draw_window_background(x, y, 1);
  draw_plain(window, corners(0, 30, menu_width, 60), "Druvel", text_centred, 24);
  for (int16_t i = 0; i < 10; ++i) {
    const short_rect& r = game_menu_button_rects[i];
    // The buttons' faces are stacked 28 pixels apart in the menu picture, and each is cut to its
    // button's size. For example, button 3's face starts at y 85.
    const short_rect src = corners(1, 1 + 28 * i, 1 + rect_width(r), 1 + 28 * i + rect_height(r));
    draw_graphic_in_window(window, game_menu_picture.get(), src, r, 0, 0, 0);
    if (i == game_menu_hovered && i != 1 && i != 4 && i != 7) {
      // The hovered button lights up: its own face once more, added.
      set_draw_alpha(0.35f);
      draw_graphic_in_window(window, game_menu_picture.get(), src, r, 0, 1, 0);
      reset_draw_state();
    }
  }
}

// ---- the choice dialog -------------------------------------------------------------------------

namespace {

// The ability held in entry i's slot, or -1 when the entry is out of range or the chooser isn't a
// valid creature.
int16_t chooser_ability(int16_t i) {
  const int16_t c = choice_dialog_chooser;
  if (!valid_creature(c) || i < 0 || i >= 24) return -1;
  return creatures[c].abilities[choice_ability_slots[i]].ability;
}

// The list entry a click or a letter key names, or -1.
int16_t chosen_entry(int16_t x, int16_t y, int16_t code) {
  // Key code 100+i picks entry i, the same letter drawn on its icon; a click is tested against
  // each icon's rectangle.
  for (int16_t i = 0; i < 24; ++i)
    if (code == 100 + i || in_button(x, y, code, choice_icon_rects[i])) return i;
  return -1;
}

void choose_ability(int16_t entry) {
  const int16_t c = choice_dialog_chooser;
  // An empty entry does nothing and leaves the dialog open.
  if (chooser_ability(entry) < 0) return;
  const int16_t slot = choice_ability_slots[entry];
  const bool now = choice_dialog_mode == choice_use_ability;
  // An ability that can't be used (now, in use mode) also leaves the dialog open.
  if (!can_use_abil_slot(c, slot, now, false, nullptr, 0)) return;
  const int16_t ability = creatures[c].abilities[slot].ability;
  close_choice_dialog();
  play_sound(sound_click);
  // After closing, ui_mode is set to idle whatever mode the dialog would have restored.
  ui_mode = ui_mode_idle;
  if (now) {
    // Use mode asks for a target at once and marks hint 3 done, the hint that opening in use mode
    // asserts.
    prompt_ability_target(c, slot, ability, -1);
    mark_hint_done(3);
  } else if (choice_dialog_value >= 0 && choice_dialog_value < 4) {
    creatures[c].quick_slots[choice_dialog_value] = slot;
  }
}

void use_lockpicks() {
  // The object is read before closing; an object slot that is out of range or empty gets no
  // lockpicks taken.
  const int16_t object = choice_dialog_value;
  close_choice_dialog();
  if (object < 0 || object >= map_object_slots || map_objects[object].type < 0) return;
  const int16_t need = get_obj_num_tools_needed(map_objects[object]);
  // Takes one lockpick per tool needed, then runs the object's tools-used state.
  for (int16_t k = 0; k < need; ++k) take_item(lockpick_item, false, true);
  object_script_seam.run_object_state(object, tools_used_state);
}

bool party_has_lock_skill() {
  for (int16_t s = 0; s < party_slots; ++s) {
    if (!char_is_active(s)) continue;
    // An active member with any of statistics 36, 66 or 81 above 0 counts, and the first found
    // answers true.
    for (int16_t stat : {36, 66, 81})
      if (get_stat(creatures[s], stat) > 0) return true;
  }
  return false;
}

void lockpick_count_text(char* out, size_t size, int16_t n) {
  // For example, 1 gives "one lockpick", 3 gives "3 lockpicks" and 0 gives "0 lockpicks".
  if (n == 1)
    std::snprintf(out, size, "one lockpick");
  else
    std::snprintf(out, size, "%d lockpicks", n);
}

void draw_lock_choice(const short_rect& window) {
  draw_plain(window, choice_title_rect, "Picking Locks", text_centred, 24);
  int16_t top = draw_column_text(window, choice_text_top, lockpick_text, 24);
  const int16_t object = choice_dialog_value;
  // An object out of range counts as needing 0 lockpicks.
  const int16_t need = object >= 0 && object < map_object_slots ? get_obj_num_tools_needed(map_objects[object]) : 0;
  char have_text[32], need_text[32], line[256];
  lockpick_count_text(have_text, sizeof have_text, num_of_item(lockpick_item));
  lockpick_count_text(need_text, sizeof need_text, need);
  std::snprintf(line, sizeof line, "You currently have %s, and it would take %s to succeed.", have_text, need_text);
  top = draw_column_text(window, top, line, 16);
  // Needs of 0 or 1 ask about a single lockpick.
  top = draw_column_text(window, top, need > 1 ? "Do you use the lockpicks?" : "Do you use a lockpick?", 16);
  // The extra note appears only when no active member has any of the three statistics.
  if (!party_has_lock_skill())
    draw_column_text(window, top,
                     "(Since you don't have a Stalker, Sorcerer, or Artificer in your group, it will take extra "
                     "lockpicks to do this.)",
                     14);
}

void draw_ability_choice(const short_rect& window) {
  const int16_t c = choice_dialog_chooser;
  draw_plain(window, choice_title_rect,
             choice_dialog_mode == choice_use_ability ? "Use What Ability?" : "Put What Ability In Quick Spell Slot?",
             text_centred, choice_dialog_mode == choice_use_ability ? 16 : 14);
  if (!valid_creature(c)) return;
  const creature_record& who = creatures[c];
  // The connectors first, so the icons lie over their ends.
  for (const auto& pair : choice_ability_pairs) {
    if (who.abilities[pair[0]].ability < 0 || who.abilities[pair[1]].ability < 0) continue;
    int16_t first = -1;
    // Finds the list entry of the pair's first slot. Its partner is the next entry, as
    // choice_ability_slots lays them out.
    for (int16_t i = 0; i < 24; ++i)
      if (choice_ability_slots[i] == pair[0]) first = i;
    const short_rect& a = choice_icon_rects[first];
    const short_rect& b = choice_icon_rects[first + 1];
    // A 10 by 12 connector centred between the two icons, 17 pixels below their top. For example,
    // a.right 100 and b.left 120 give mid 110 and x 105-115.
    const int16_t mid = static_cast<int16_t>((a.right + b.left) / 2);
    const short_rect dest = corners(mid - 5, a.top + 17, mid + 5, a.top + 29);
    // Dimmed when either slot can't be used at all, with the check ignoring whether it is usable
    // right now.
    const bool dim = !can_use_abil_slot(c, pair[0], false, false, nullptr, 0) ||
                     !can_use_abil_slot(c, pair[1], false, false, nullptr, 0);
    set_draw_alpha(dim ? 0.5f : 1.0f);
    draw_graphic_in_window(window, interface_picture(small_icon_sheet), corners(368, 112, 378, 124), dest, 0, 0, 0);
    reset_draw_state();
  }
  for (int16_t i = 0; i < 24; ++i) {
    const int16_t slot = choice_ability_slots[i];
    const int16_t ability = who.abilities[slot].ability;
    if (ability < 0) continue;
    const bool usable = can_use_abil_slot(c, slot, false, false, nullptr, 0);
    const bool usable_now = usable && can_use_abil_slot(c, slot, true, false, nullptr, 0);
    // Icon cells lie ten to a row on a 47-pixel grid. For example, cell 23 is column 3, row 2, cut
    // from x 142-188 and y 95-141. Abilities from 310 up use cell 0.
    const int16_t k = ability < 310 ? ability_icon_table[ability] : 0;
    const short_rect src = corners((k % 10) * 47 + 1, (k / 10) * 47 + 1, (k % 10) * 47 + 47, (k / 10) * 47 + 47);
    // Opacity 0.4 when unusable, 0.8 when usable but not right now, and full when usable now.
    set_draw_alpha(!usable ? 0.4f : usable_now ? 1.0f : 0.8f);
    draw_graphic_in_window(window, interface_picture(button_sheet), src, choice_icon_rects[i], 0, 0, 0);
    reset_draw_state();
    const short_rect& r = choice_icon_rects[i];
    // Only usable entries get their key letter.
    if (usable) {
      const char letter[2] = {static_cast<char>('a' + i), 0};
      draw_outlined_text_in_window(window, corners(r.left + 2, r.top + 1, r.left + 16, r.top + 14), letter,
                                   text_top_left, 10, 0);
    }
    // A cooldown above 0 is drawn as a number across the icon's middle.
    if (who.cooldowns[slot] > 0) {
      char count[8];
      std::snprintf(count, sizeof count, "%d", who.cooldowns[slot]);
      draw_outlined_text_in_window(window, corners(r.left, r.top + 14, r.right, r.bottom - 14), count, text_centred, 16,
                                   1);
    }
    // Under the mouse, the ability's description shows, followed by the reason it can't be used
    // now, if there is one.
    if (mouse_in_window_rect(point{window.left, window.top}, r)) {
      const short_rect shown = on_screen(window, r);
      reset_mouseover(&shown, 1, 225);
      describe_ability(ability, c);
      char reason[256] = "";
      if (!can_use_abil_slot(c, slot, true, false, reason, sizeof reason) && reason[0]) add_mouseover_line(reason);
    }
  }
}

void draw_quest_notice(const short_rect& window) {
  draw_plain(window, choice_title_rect, "New Quest", text_centred, 24);
  const int16_t q = choice_dialog_value;
  char text[text_buffer_size];
  int16_t top = choice_text_top;
  const int16_t sizes[3] = {24, 14, 14};
  for (int16_t k = 0; k < 3; ++k) {
    // Quest q uses strings 10q to 10q+2 of the quest library, the first as a heading. For example,
    // quest 4 uses 40, 41 and 42.
    get_text_library_string(text, sizeof text, text_library_quests, static_cast<int16_t>(10 * q + k));
    top = draw_column_text(window, top, text, sizes[k]);
  }
  draw_column_text(window, top, "(To see the quests you currently have, open the Journal screen.)", 15);
}

constexpr const char* difficulty_names[4] = {"Casual", "Normal", "Hard", "Torment"};

void draw_difficulty_choice(const short_rect& window) {
  draw_plain(window, choice_title_rect, "Select Difficulty", text_centred, 24);
  for (int16_t d = 0; d < 4; ++d) {
    // Difficulty d sits on the odd line rectangle 2d+1, and the click handler tests the same
    // rectangles, so d is both the name's index and the stored difficulty.
    const short_rect& r = choice_line_rects[2 * d + 1];
    draw_plain(window, r, difficulty_names[d], text_centred, 24);
    if (mouse_in_window_rect(point{window.left, window.top}, r)) {
      char text[text_buffer_size];
      // Hovering a difficulty shows hint string 70+d.
      get_text_library_string(text, sizeof text, text_library_hints, static_cast<int16_t>(70 + d));
      const short_rect shown = on_screen(window, r);
      reset_mouseover(&shown, 1, 225);
      add_mouseover_line(text);
    }
  }
  // The closing text spans line rectangles 9 to 13.
  draw_plain(window,
             corners(choice_text_left, choice_line_rects[9].top, choice_text_right, choice_line_rects[13].bottom),
             "Choose how difficult you would like Druvel 2 to be. You can also change the difficulty later on the Game "
             "Settings window.",
             text_wrapped, 12);
}

void draw_notice_page(const short_rect& window) {
  const int16_t p = choice_dialog_value;
  char text[text_buffer_size];
  // Page p uses hint strings 3p+100 for its title and the next two for its body. For example, page
  // 2 uses 106, 107 and 108.
  get_text_library_string(text, sizeof text, text_library_hints, static_cast<int16_t>(3 * p + 100));
  draw_plain(window, choice_title_rect, text, text_centred, 24);
  int16_t top = choice_text_top;
  for (int16_t k = 1; k <= 2; ++k) {
    get_text_library_string(text, sizeof text, text_library_hints, static_cast<int16_t>(3 * p + 100 + k));
    top = draw_column_text(window, top, text, 16);
  }
}

}  // namespace

void open_choice_dialog(int16_t mode, int16_t value) {
  // The return mode is taken before ui_mode switches, so the dialog can go back to whatever was
  // open.
  choice_return_mode = ui_mode;
  ui_mode = ui_mode_choice;
  choice_dialog_mode = mode;
  choice_dialog_value = value;
  open_window(choice_window_kind, menu_width, menu_height, 0, 0);
  // The chooser is fixed when the dialog opens, so later selection changes don't alter the list.
  choice_dialog_chooser = is_combat() ? active_combatant : get_selected_pc();
  if (mode == choice_use_ability) assert_hint(3);
}

void close_choice_dialog() {
  ui_mode = choice_return_mode;
  resync_timers();
  // Closing clears every hint, including hint 3 asserted in use mode.
  clear_hints();
  close_windows_of_kind(choice_window_kind);
}

void set_lockpick_dialog_text(const char* text) {
  // Null is stored as empty text, and text longer than 255 characters is cut.
  std::snprintf(lockpick_text, sizeof lockpick_text, "%s", text ? text : "");
}

void click_choice_dialog(int16_t x, int16_t y, int16_t code, bool) {
  if (ui_mode != ui_mode_choice) return;
  // In these dialogs, code 0 acts as OK and code 1 as the second button.
  const bool ok_place = in_button(x, y, code, choice_ok_button);
  switch (choice_dialog_mode) {
    // For locks, code 1 or the second button closes the dialog; code 0 or OK uses the lockpicks.
    case choice_picking_locks:
      if (code == 1 || in_button(x, y, code, choice_second_button))
        close_choice_dialog();
      else if (code == 0 || ok_place)
        use_lockpicks();
      return;
    case choice_use_ability:
    case choice_quick_spell: {
      // In ability modes, OK and codes 0 and 1 only close the dialog; an ability is chosen only
      // through its entry.
      if (code == 0 || code == 1 || ok_place) {
        close_choice_dialog();
        return;
      }
      const int16_t entry = chosen_entry(x, y, code);
      if (entry >= 0) choose_ability(entry);
      return;
    }
    case choice_difficulty:
      // Leaving the difficulty choice by code 1 or OK closes it and puts the game back in title
      // mode.
      if (code == 1 || ok_place) {
        close_choice_dialog();
        play_sound(sound_click);
        game_mode = game_mode_title;
        return;
      }
      for (int16_t d = 0; d < 4; ++d) {
        if (!in_button(x, y, code, choice_line_rects[2 * d + 1])) continue;
        // A clicked difficulty is stored, the dialog closes, ui_mode is forced idle, and story
        // slideshow (10, 171) starts.
        party.difficulty = d;
        close_choice_dialog();
        play_sound(sound_click);
        ui_mode = ui_mode_idle;
        open_story_slideshow(10, 171);
        return;
      }
      return;
    default:
      // Every other mode closes on code 0 or 1 or an OK click.
      if (code == 0 || code == 1 || ok_place) close_choice_dialog();
      return;
  }
}

void draw_choice_dialog(int16_t x, int16_t y) {
  const short_rect window = window_at(x, y, menu_width, menu_height);
  draw_window_background(x, y, 1);
  const int16_t mode = choice_dialog_mode;
  draw_button_face(window, choice_ok_button, true);
  if (mode == choice_use_ability || mode == choice_quick_spell || mode == choice_difficulty)
    draw_button_face(window, choice_ok_button, false);
  // The lock choice adds its second button left of OK.
  if (mode == choice_picking_locks) draw_button_face(window, choice_second_button, false);
  switch (mode) {
    case choice_picking_locks: draw_lock_choice(window); break;
    case choice_use_ability:
    case choice_quick_spell: draw_ability_choice(window); break;
    case choice_new_quest: draw_quest_notice(window); break;
    case choice_difficulty: draw_difficulty_choice(window); break;
    case choice_notice_page: draw_notice_page(window); break;
    default: break;
  }
}

// Puts every dialog global back to its start value and frees the menu picture.
void construct_dialog_tables() {
  dialog_return_mode = ui_mode_idle;
  confirm_dialog_mode = 0;
  confirm_dialog_creature = -1;
  text_entry_mode = 0;
  text_entry_slot = -1;
  text_entry_amount = 0;
  text_entry_error[0] = '\0';
  game_menu_variant = 0;
  game_menu_hovered = -1;
  free_pict(game_menu_picture);
  choice_return_mode = ui_mode_idle;
  choice_dialog_mode = 0;
  choice_dialog_value = 0;
  choice_dialog_chooser = -1;
  lockpick_text[0] = '\0';
  automap_shows_all = 0;
  automap_shows_waypoints = 0;
}

// Publishes the confirm and choice openers through dialog_seam, so other modules can open these
// dialogs through the seam.
void fill_dialog_seam() { dialog_seam = {.open_confirm = open_confirm_dialog, .open_choice = open_choice_dialog}; }
