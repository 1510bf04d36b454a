/*
 * Turns the window's events into game input and answers key queries. A taken press records its
 * point, and the release that follows becomes a left or right click at that point, unless a map
 * drag ends or the pointer strayed. A key-down first brings the arrow flags, the Control flag and
 * the modifier entries of key_state_table up to that event. It then goes to handle_key_command,
 * which tries a pending quit, Control shortcuts, the title screen, play with nothing open or with
 * a screen open, and the travel map, in that order. poll_keyboard rewrites the whole key table
 * from the platform between passes, and construct_events_tables clears the shared state.
 */
#include "ui/events.h"
#include "rules/selection.h"
#include "rules/targets.h"
#include "ui/mouse.h"

#include "ui/character_screen.h"
#include "ui/story_screens.h"
#include "ui/travel_map.h"

#include <cstdio>
#include <cstring>

#include "kit/keys.h"
#include "kit/window.h"
#include "render/sfx.h"
#include "render/text.h"
#include "rules/ability_engine.h"
#include "world/char_slots.h"
#include "rules/combat.h"
#include "rules/main_loop.h"
#include "ui/dialogs.h"
#include "world/message_log.h"
#include "ui/panels.h"
#include "world/game_window.h"
#include "ui/journal_screen.h"
#include "ui/save_load_screen.h"
#include "world/settings.h"
#include "ui/settings_screen.h"
#include "ui/talk_screen.h"
#include "ui/title_screen.h"
#include "ui/widgets.h"
#include "world/combat_turn.h"
#include "world/creatures.h"
#include "world/notices.h"
#include "world/party_record.h"
#include "rules/save_games.h"
#include "world/blockage.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "ui/inventory_screen.h"
#include "ui/medals_screen.h"
#include "ui/shop_screen.h"

point mouse_press_point{0, 0};
uint8_t mouse_button_down = 0;
int16_t arrow_key_flags[4] = {0, 0, 0, 0};
int16_t ctrl_held = 0;
uint8_t quit_key_pressed = 0;
// key_down counts an entry as down when its high byte is non-zero, and it masks the virtual key to
// 0-255 so that any code indexes inside the table.
int16_t key_state_table[256];
// The first quick-load press arms this and stamps the time; a second press within quickload_arm_ms
// loads, and a later one re-arms and warns again.
uint8_t quickload_armed = 0;
uint32_t quickload_armed_time = 0;

namespace {

// Whether the press that a release ends was taken. A press ignored during a stall (or one the
// game never saw, such as a press before the window opened) must not turn its release into a
// click at the previous press point.
uint8_t press_taken = 0;

// Example: a press at (100, 100) and a release at (130, 95) give dx 30 and dy -5, which still
// click; a release at (131, 100) clicks nothing.
constexpr int32_t click_slop = 30;  // pixels a release may lie from its press on each axis
// Letter codes run one after another from kit::key_a, as key_to_char and key_code_is_char also
// assume; Q lies 16 codes past A.
constexpr int32_t code_ctrl_q = kit::key_a + ('q' - 'a');

bool key_down(uint32_t vk) { return (key_state_table[vk & 0xFF] & 0xFF00) != 0; }

// The arrow flag of a kit code: Left, Up, Right, Down for codes 0, 1, 3, 2.
int16_t* arrow_flag(int32_t code) {
  switch (code) {
    case kit::key_left: return &arrow_key_flags[0];
    case kit::key_up: return &arrow_key_flags[1];
    case kit::key_right: return &arrow_key_flags[2];
    case kit::key_down: return &arrow_key_flags[3];
    default: return nullptr;
  }
}

// A modifier's own key event moves its entries in the key table at once. The table is polled
// once a pass, but a quick typist's Shift, letter and release can all arrive between two polls:
// the letter must see Shift as it stood at its own event, after the Shift events before it.
// The generic entry (vk_shift and the like) is held while either side is. Both Alt keys have
// the one kit code, so its release lets go of both sides.
void note_modifier_key(int32_t code, bool down) {
  struct modifier {
    int32_t code;
    uint32_t side, other, generic;
    bool one_code;
  };
  static constexpr modifier modifiers[] = {
      {kit::key_left_shift, kit::vk_left_shift, kit::vk_right_shift, kit::vk_shift, false},
      {kit::key_right_shift, kit::vk_right_shift, kit::vk_left_shift, kit::vk_shift, false},
      {kit::key_left_control, kit::vk_left_control, kit::vk_right_control, kit::vk_control, false},
      {kit::key_right_control, kit::vk_right_control, kit::vk_left_control, kit::vk_control, false},
      {kit::key_alt, kit::vk_left_alt, kit::vk_right_alt, kit::vk_alt, true},
  };
  for (const modifier& m : modifiers) {
    if (m.code != code) continue;
    key_state_table[m.side] = down ? kit::key_state_held : 0;
    // One code covers both Alt keys, so a release cannot tell which side went up, and it clears
    // both.
    if (m.one_code && !down) key_state_table[m.other] = 0;
    // The generic entry follows this side's new state or the other side's held state: releasing
    // left Shift while right Shift is down keeps vk_shift held.
    key_state_table[m.generic] = down || key_down(m.other) ? kit::key_state_held : 0;
  }
}

// A key record that says which modifiers were held at its own event sets their entries as it
// says: the poll between this event and the one before may have read a later keyboard. A sided
// entry already held stays held when its modifier is; all of them are let go when it is not.
void take_event_modifiers(const kit::window_event& event) {
  const uint32_t param = static_cast<uint32_t>(event.message_param);
  // A record without modifier bits keeps whatever the last poll and the keys' own events left in
  // the table.
  if ((param & kit::key_param_modifiers_given) == 0) return;
  struct modifier {
    uint32_t bit, generic, left, right;
  };
  static constexpr modifier modifiers[] = {
      {kit::key_param_shift, kit::vk_shift, kit::vk_left_shift, kit::vk_right_shift},
      {kit::key_param_control, kit::vk_control, kit::vk_left_control, kit::vk_right_control},
      {kit::key_param_alt, kit::vk_alt, kit::vk_left_alt, kit::vk_right_alt},
  };
  for (const modifier& m : modifiers) {
    const bool held = (param & m.bit) != 0;
    key_state_table[m.generic] = held ? kit::key_state_held : 0;
    // The bits do not say which side is down, so a held modifier leaves the sided entries as they
    // are and only a released one clears them.
    if (!held) key_state_table[m.left] = key_state_table[m.right] = 0;
  }
}

// The value is 1 for a key-down and 0 for a key-up. The key's own modifier entry is set first, so
// the record's bits, when given, have the last word.
void set_key_flags(const kit::window_event& event, int16_t value) {
  const int32_t code = event.kit_key_code;
  if (int16_t* f = arrow_flag(code)) *f = value;
  if (code == kit::key_right_control || code == kit::key_left_control) ctrl_held = value;
  note_modifier_key(code, value != 0);
  take_event_modifiers(event);
}

bool in_play() { return is_exploring() || is_combat(); }

// Select by roster position (commands 26-31): the usable party slot with exactly q usable
// slots below it.
void select_by_roster_position(int32_t code) {
  // Command 26 gives q 0 and command 31 gives q 5; every pressed command in the range is tried.
  for (int16_t n = 26; n <= 31; ++n) {
    if (!command_key_pressed(code, n)) continue;
    const int16_t q = static_cast<int16_t>(n - 26);
    for (int16_t s = 0; s < party_slots; ++s)
      if (char_is_usable(s) && count_usable_pcs(s) == q) click_roster_box(0, 0, s, 0);
  }
}

// Loads the quicksave slot when it holds a game; answers whether it did.
bool load_quicksave_slot() {
  read_save_slot_headers();
  if (!save_slot_headers[18]) return false;
  // The arm is dropped before loading, so the next quick-load press starts over with the warning;
  // an empty slot returns earlier and keeps the arm set.
  quickload_armed = 0;
  load_saved_game(18);
  return true;
}

// Backspace and Delete erase one character. Other keys type only when key_to_char gives a
// character above 0 (a letter, digit or space).
void type_into(text_field& f, int32_t code) {
  if (is_delete_key(code)) {
    text_field_backspace(f);
    return;
  }
  const int16_t c = key_to_char(code);
  if (c > 0) text_field_type_char(f, static_cast<char>(c));
}

// The Escape / Enter buttons of a screen's click handler; -1 = the key does nothing there.
struct screen_keys {
  int16_t ui_mode;
  int16_t escape;
  int16_t enter;
};
// Modes missing from this table pass their keys on to the caller. A -1 entry still swallows the
// key, so Enter on the game menu goes no further.
constexpr screen_keys screen_key_table[] = {
    {ui_mode_inventory, 1, 1},        {ui_mode_character_screen, 101, 100}, {ui_mode_medals, 0, 0},
    {ui_mode_talking, 101, 100},      {ui_mode_game_menu, 100, -1},         {ui_mode_confirm, 101, 100},
    {ui_mode_save_screen, 101, 100},  {ui_mode_load_screen, 101, 100},      {ui_mode_text_entry, 101, 100},
    {ui_mode_choice, 1, 0},           {ui_mode_journal, 100, 100},          {ui_mode_shop, 100, 100},
    {ui_mode_story_slides, 100, 100}, {ui_mode_settings, 101, 100},         {ui_mode_choose_group, 100, 100},
};

// Hands button b to the click handler of the screen open in ui_mode m (keys carry no point).
void click_screen(int16_t m, int16_t b) {
  switch (m) {
    case ui_mode_inventory: click_inventory_screen(0, 0, b, true); break;
    case ui_mode_character_screen: click_character_screen(0, 0, b); break;
    case ui_mode_medals: click_medals_screen(0, 0, b); break;
    case ui_mode_talking: click_talk_screen(0, 0, b); break;
    case ui_mode_game_menu: click_game_menu(0, 0, b, false); break;
    case ui_mode_confirm: click_confirm_dialog(0, 0, b); break;
    case ui_mode_save_screen:
    case ui_mode_load_screen: click_save_load_screen(0, 0, b); break;
    case ui_mode_text_entry: click_text_entry_dialog(0, 0, b); break;
    case ui_mode_choice: click_choice_dialog(0, 0, b, true); break;
    case ui_mode_journal: click_journal_screen(0, 0, b); break;
    case ui_mode_shop: click_shop_screen(0, 0, b); break;
    case ui_mode_story_slides: click_story_slideshow(0, 0, b); break;
    case ui_mode_settings: click_settings_screen(0, 0, b); break;
    case ui_mode_choose_group: click_choose_group_screen(0, 0, b); break;
    default: break;
  }
}

// Escape and Enter on an open screen; true when the key was one of them there.
bool escape_or_enter_on_screen(int16_t m, int32_t code) {
  // The first row with mode m settles the key, and the result is true even when its entry is -1
  // and nothing is clicked.
  if (!is_escape_key(code) && !is_enter_key(code)) return false;
  for (const screen_keys& k : screen_key_table) {
    if (k.ui_mode != m) continue;
    const int16_t b = is_escape_key(code) ? k.escape : k.enter;
    if (b >= 0) click_screen(m, b);
    return true;
  }
  return false;
}

void title_screen_keys(int32_t code) {
  switch (ui_mode) {
    case ui_mode_idle:
      // Every key on the idle title screen passes button 200 to its handler before the journal,
      // button-110 and quick-load commands are tested.
      click_title_screen(0, 0, 200);
      if (command_key_pressed(code, 18)) open_journal_screen(ui_mode_idle, 2);
      if (command_key_pressed(code, 25)) click_title_screen(0, 0, 110);
      if (command_key_pressed(code, 24)) load_quicksave_slot();
      return;
    case ui_mode_character_screen:
      if (escape_or_enter_on_screen(ui_mode_character_screen, code)) return;
      type_into(character_name_field, code);
      return;
    case ui_mode_medals:
    case ui_mode_confirm:
    case ui_mode_save_screen:
    case ui_mode_load_screen:
    case ui_mode_journal:
    case ui_mode_story_slides:
    case ui_mode_settings:
      // Only the settings screen takes other keys, as a new binding; the other screens listed drop
      // them.
      if (!escape_or_enter_on_screen(ui_mode, code) && ui_mode == ui_mode_settings) capture_shortcut_key(code);
      return;
    case ui_mode_text_entry:
      // The dialogs a new game opens here (its name, its difficulty) cancel and confirm as in play.
      if (!escape_or_enter_on_screen(ui_mode, code)) type_into(text_entry_field, code);
      return;
    case ui_mode_choice: escape_or_enter_on_screen(ui_mode, code); return;
    default: return;
  }
}

void quick_load_key() {
  // An arm older than quickload_arm_ms lapses first. Example: armed at 5000 ms, a press at 14000
  // loads, while a press at 16000 finds 11000 > 10000, so it disarms and warns again.
  if (quickload_armed && get_time_ms() - quickload_armed_time > quickload_arm_ms) quickload_armed = 0;
  if (!quickload_armed) {
    quickload_armed = 1;
    quickload_armed_time = get_time_ms();
    print_message(
        "Load Quicksave: This will cause you to lose your progress. Press F4 again to load your Quicksave game.", 1);
    return;
  }
  // An empty slot leaves the arm set, so each further press within the window repeats this
  // message.
  if (!load_quicksave_slot()) print_message("Quicksave: Nothing in quicksave slot. Press F3 to quicksave game.", 1);
}

// Step 6: keys in play with nothing open.
void idle_play_keys(int32_t code) {
  // During a cutscene no key does anything here, not even Escape.
  if (cutscene_running) return;
  if (is_exploring()) select_by_roster_position(code);
  // These checks are not exclusive: a key bound to several commands runs each of them, in this
  // order.
  if (command_key_pressed(code, 5) || command_key_pressed(code, 3)) click_button_bar(-1, -1, 3, false);
  if ((is_exploring() && command_key_pressed(code, 7)) || (is_combat() && command_key_pressed(code, 8)))
    click_button_bar(-1, -1, 110, false);
  // While exploring, the acting character comes from the button bar. The slot is range-checked
  // before creatures is read. A default_attack of 0 presses bar button 1, and any other value
  // presses button 0.
  if (command_key_pressed(code, 21)) {
    if (is_exploring()) active_combatant = button_bar_char;
    const int16_t a = active_combatant;
    if (a >= 0 && a < party_slots && char_is_active(a))
      click_button_bar(-1, -1, creatures[a].default_attack == 0 ? 1 : 0, false);
  }
  if (command_key_pressed(code, 1)) click_button_bar(-1, -1, 2, false);
  for (int16_t n = 9; n <= 16; ++n)
    if (command_key_pressed(code, n)) click_button_bar(-1, -1, static_cast<int16_t>(n - 2), false);
  if (command_key_pressed(code, 18)) click_button_bar(-1, -1, 5, false);
  if (shift_key_down() && key_code_is_char(code, 'd')) {
    // A settings word of 1 or more refuses the cheat entry; otherwise Shift+D opens text entry
    // dialog kind 2 over the current mode.
    if (settings.words[sw_no_cheats] >= 1)
      print_message(
          "Cheat codes have been deactivated. To learn how to turn them back on, go to Brackmoor Software's web site "
          "and look at the Druvel tech support page.",
          1);
    else
      open_text_entry_dialog(ui_mode, 2, 0);
  }
  // Escape opens the game menu whatever the bindings say.
  if (is_escape_key(code) || command_key_pressed(code, 17)) open_game_menu(0);
  if (command_key_pressed(code, 2)) {
    const int16_t pc = get_selected_pc();
    // A character with unspent points opens the screen with first argument 1, and others with 3;
    // with no selected character nothing opens.
    if (pc >= 0) open_character_screen(creatures[pc].unspent_points > 0 ? 1 : 3, 0, pc);
  }
  if (command_key_pressed(code, 23)) {
    if (is_combat())
      print_message("Can't Quicksave during combat.", 1);
    else
      quicksave_game();
  }
  if (command_key_pressed(code, 24)) quick_load_key();
  if (command_key_pressed(code, 6)) click_button_bar(-1, -1, 4, false);
  if (command_key_pressed(code, 59)) party.console_shown = party.console_shown ? 0 : 1;
}

// Step 7: keys in play while a targeting mode or a screen is open.
void open_screen_play_keys(int32_t code) {
  const int16_t m = ui_mode;
  // A targeting mode returns here whatever the key. Only Escape, and the roster commands when
  // picking a friend, act; screen keys never reach a targeting mode.
  if (ui_mode_is_targeting(m)) {
    if (is_escape_key(code)) {
      const int16_t user = abil_get_user();
      if (user >= 0) run_text_on_char(user, "Action cancelled.", 0);
      cancel_action();
    } else if (m == ui_mode_pick_friend) {
      select_by_roster_position(code);
    }
    return;
  }
  // The screen table settles Escape and Enter before the per-mode keys below.
  if (escape_or_enter_on_screen(m, code)) return;
  switch (m) {
    case 10:
      for (int16_t n = 35; n <= 49; ++n)
        if (command_key_pressed(code, n)) click_inventory_screen(0, 0, static_cast<int16_t>(n + 65), true);
      select_by_roster_position(code);
      return;
    case 15:
    case 27: select_by_roster_position(code); return;
    case 18:
      // Digit keys 1-8, on the top row or the keypad, press talk buttons 200-207, and the first
      // match ends the search.
      for (char c = '1'; c <= '8'; ++c)
        if (key_code_is_char(code, c)) {
          click_talk_screen(0, 0, static_cast<int16_t>(200 + (c - '1')));
          return;
        }
      return;
    case 21: type_into(save_name_field, code); return;
    case 24: type_into(text_entry_field, code); return;
    case 25:
      for (int16_t n = 35; n <= 58; ++n)
        if (command_key_pressed(code, n)) click_choice_dialog(0, 0, static_cast<int16_t>(n + 65), true);
      select_by_roster_position(code);
      return;
    case 33: capture_shortcut_key(code); return;
    default: return;
  }
}

}  // namespace

// ---- the event callback ---------------------------------------------------------------------

bool handle_window_event(const kit::window_event& event) {
  switch (event.type) {
    case 3: {  // button down
      // During a stall the press is dropped and press_taken stays 0, so its release clicks
      // nothing.
      if (stall_flag) return true;
      mouse_press_point = current_mouse_point();
      mouse_button_down = 1;
      press_taken = 1;
      note_mouse_press(static_cast<int16_t>(mouse_press_point.x), static_cast<int16_t>(mouse_press_point.y),
                       static_cast<int16_t>(event.button));
      return true;
    }
    case 2: {  // button up
      // A release always clears the held button and the stall, even when its press was not taken.
      mouse_button_down = 0;
      stall_flag = 0;
      const bool taken = press_taken != 0;
      press_taken = 0;
      if (!taken) return true;
      // A drag over the map selects what it framed; it is no click.
      if (event.button == 1 && finish_drag_select()) return true;
      const point p = current_mouse_point();
      const int32_t dx = p.x - mouse_press_point.x, dy = p.y - mouse_press_point.y;
      if (dx < -click_slop || dx > click_slop || dy < -click_slop || dy > click_slop) return true;
      // Button 1 is the left button; any other button value makes a right click.
      if (event.button == 1)
        handle_left_click(mouse_press_point.x, mouse_press_point.y, 0);
      else
        handle_right_click(mouse_press_point.x, mouse_press_point.y);
      return true;
    }
    case 6:  // key down
      // The flags are set before the command handler runs, so Control, Shift and the arrows read
      // as they stood at this key's own event.
      set_key_flags(event, 1);
      // Control+Q raises quit_key_pressed before handle_key_command runs, and that handler sees it
      // first and turns the key into a quit request.
      if (ctrl_held && event.kit_key_code == code_ctrl_q) quit_key_pressed = 1;
      handle_key_command(event.kit_key_code);
      return false;
    case 7:  // key up
      set_key_flags(event, 0);
      return false;
    default: return true;
  }
}

void handle_key_command(int32_t code) {
  if (quit_key_pressed) {
    quit_key_pressed = 0;
    handle_quit_request();
    return;
  }
  // On the settings screen Control combinations fall through, so a binding with Control can be
  // captured. Elsewhere a held Control swallows the key even when a cutscene or an effect blocks
  // the shortcut.
  if (ui_mode != ui_mode_settings && ctrl_key_down()) {
    if (!cutscene_running && !abil_effect_in_progress()) handle_ctrl_shortcut(code);
    return;
  }
  // Escape and Enter dismiss the terrain string and then still go on to their usual meaning.
  if (is_escape_key(code) || is_enter_key(code)) dismiss_terrain_string();
  if (game_mode == game_mode_title) {
    title_screen_keys(code);
    return;
  }
  if (in_play()) {
    // Ending the turn sets ui_mode to idle, so the same key then also runs through idle_play_keys.
    if (is_combat() && command_key_pressed(code, 25) && active_combatant >= 0 && !is_modal_window_open() &&
        !char_is_moving(creatures[active_combatant]) && char_is_player_controlled(active_combatant)) {
      clear_top_string();
      ui_mode = ui_mode_idle;
      end_char_turn(creatures[active_combatant]);
    }
    if (ui_mode == ui_mode_idle)
      idle_play_keys(code);
    else
      open_screen_play_keys(code);
    return;
  }
  // On the travel map only Escape and Enter act, both as button 100.
  if (game_mode == game_mode_travel_map && (is_escape_key(code) || is_enter_key(code))) click_travel_map(0, 0, 100);
}

void handle_ctrl_shortcut(int32_t code) {
  if (key_code_is_char(code, 's')) {
    // Saving opens only from idle play with no modal window, and the thumbnail is taken before the
    // save screen opens over the view.
    if (in_play() && ui_mode == ui_mode_idle && !is_modal_window_open()) {
      capture_save_thumbnail();
      open_save_load_screen(ui_mode, 0);
    }
  } else if (key_code_is_char(code, 'o')) {
    // Loading opens from any game mode, the title screen included.
    open_save_load_screen(ui_mode, 1);
  }
}

void handle_quit_request() {
  if (kit_window) kit_window->clear_quit_request();
  if (cutscene_running || abil_effect_in_progress()) return;
  // The confirmation is itself a modal screen, so a second request while it is open finds
  // ui_mode 20 and opens nothing more.
  if (is_combat() && ui_mode == ui_mode_idle && !is_modal_window_open()) {
    // Combat asks with confirmation kind 4 and exploring with kind 3; play with a screen open
    // ignores the request.
    open_confirm_dialog(ui_mode, 4, -1);
  } else if (is_exploring() && ui_mode == ui_mode_idle && !is_modal_window_open()) {
    open_confirm_dialog(ui_mode, 3, -1);
  } else if (game_mode < game_mode_exploring) {
    loop_active = 0;
    quit_flag = 1;
  }
}

void poll_keyboard() {
  // The platform's table replaces every entry, including those the key events set since the last
  // poll.
  kit::read_key_state_table(key_state_table);
  const bool playing = in_play() && !is_modal_window_open();
  whole_map_view = playing && tab_key_down() ? 1 : 0;
  show_creature_names = playing && shift_key_down() ? 1 : 0;
  ctrl_held = ctrl_key_down() ? 1 : 0;
  const bool left_down = kit_window ? kit_window->left_button_down() : false;
  // A stall ends once the left button is no longer held, just as it does at any release.
  if (!left_down && stall_flag) stall_flag = 0;
}

bool can_poll_keyboard() {
  // There is no poll during an ability effect, and in combat only when no actions are pending.
  // While exploring with no modal window, none runs while any present creature has animation type
  // 3 or 4.
  if (abil_effect_in_progress()) return false;
  if (is_combat()) return !actions_pending();
  if (is_exploring() && !is_modal_window_open()) {
    for (int16_t n = 0; n < creature_slots; ++n) {
      if (!char_is_present(n)) continue;
      const int16_t a = creatures[n].anim.type;
      if (a == 3 || a == 4) return false;
    }
  }
  return true;
}

void cancel_action() {
  // The ability lock is released before the engine resets, and ui_mode returns to idle so that
  // targeting ends.
  add_log_line("Action cancelled.", log_kind_normal);
  abil_set_lock(false);
  abil_reset();
  ui_mode = ui_mode_idle;
}

// ---- key queries ----------------------------------------------------------------------------

int16_t key_to_char(int32_t code) {
  // Shift, read from the key table, makes a letter upper case: key_a + 2 gives 'c', or 'C' with
  // Shift. Digits come from the top row or the keypad, and anything unmapped gives -1.
  if (code >= kit::key_a && code <= kit::key_z)
    return static_cast<int16_t>((shift_key_down() ? 'A' : 'a') + (code - kit::key_a));
  if (code >= kit::key_0 && code <= kit::key_9) return static_cast<int16_t>('0' + code - kit::key_0);
  if (code >= kit::key_keypad_0 && code <= kit::key_keypad_9)
    return static_cast<int16_t>('0' + code - kit::key_keypad_0);
  if (code == kit::key_space) return ' ';
  return -1;
}

bool key_code_is_char(int32_t code, char c) {
  // Only space, '=', lower-case letters and digits can match; any other character, upper case
  // included, answers false.
  if (c == ' ') return code == kit::key_space;
  if (c == '=') return code == kit::key_equals;
  if (c >= 'a' && c <= 'z') return code == kit::key_a + (c - 'a');
  if (c >= '0' && c <= '9') return code == kit::key_0 + (c - '0') || code == kit::key_keypad_0 + (c - '0');
  return false;
}

bool shift_key_down() {
  return key_down(kit::vk_shift) || key_down(kit::vk_left_shift) || key_down(kit::vk_right_shift);
}
bool ctrl_key_down() {
  return key_down(kit::vk_control) || key_down(kit::vk_left_control) || key_down(kit::vk_right_control);
}
bool tab_key_down() { return key_down(kit::vk_tab); }
bool alt_key_down() { return key_down(kit::vk_alt) || key_down(kit::vk_left_alt) || key_down(kit::vk_right_alt); }
bool is_enter_key(int32_t code) { return code == kit::key_enter; }
bool is_escape_key(int32_t code) { return code == kit::key_escape; }
bool is_delete_key(int32_t code) { return code == kit::key_backspace || code == kit::key_delete; }
bool left_arrow_held() { return arrow_key_flags[0] != 0; }
bool up_arrow_held() { return arrow_key_flags[1] != 0; }
bool right_arrow_held() { return arrow_key_flags[2] != 0; }
bool down_arrow_held() { return arrow_key_flags[3] != 0; }

bool key_matches_command(int32_t code, int16_t key, int16_t modifier) {
  bool matches = false;
  // Game key numbers: 1-26 are a-z, 30-38 the digits 1-9, 39 is 0, 50-61 F1-F12, and 70-87 the
  // keys of the table below, with 75 unused. Example: key 33 matches key_0 + 4 or its keypad twin.
  if (key >= 1 && key <= 26)
    matches = code == kit::key_a + key - 1;
  else if (key >= 30 && key <= 38)
    matches = code == kit::key_0 + key - 29 || code == kit::key_keypad_0 + key - 29;
  else if (key == 39)
    matches = code == kit::key_0 || code == kit::key_keypad_0;
  else if (key >= 50 && key <= 61)
    matches = code == kit::key_f1 + key - 50;
  else {
    static constexpr struct {
      int16_t key;
      int32_t a, b;
    } others[] = {
        {70, kit::key_backquote, -1},    {71, kit::key_minus, -1},         {72, kit::key_equals, -1},
        {73, kit::key_left_bracket, -1}, {74, kit::key_right_bracket, -1}, {76, kit::key_semicolon, -1},
        {77, kit::key_quote, -1},        {78, kit::key_comma, -1},         {79, kit::key_period, -1},
        {80, kit::key_slash, -1},        {81, kit::key_space, -1},         {82, kit::key_backspace, kit::key_delete},
        {83, kit::key_home, -1},         {84, kit::key_end, -1},           {85, kit::key_page_up, -1},
        {86, kit::key_page_down, -1},    {87, kit::key_escape, -1},
    };
    // An entry with b of -1 matches one code, and key 82 matches both Backspace and Delete. A key
    // in none of the ranges matches nothing.
    for (const auto& o : others)
      if (o.key == key) matches = code == o.a || code == o.b;
  }
  if (!matches) return false;
  switch (modifier) {
    // Modifier 0 demands none of Shift, Control and Alt, but 1-3 only require their own key, so
    // Shift+Control still matches a Shift binding.
    case 0: return !shift_key_down() && !ctrl_key_down() && !alt_key_down();
    case 1: return shift_key_down();
    case 2: return ctrl_key_down();
    case 3: return alt_key_down();
    default: return true;
  }
}

bool command_key_pressed(int32_t code, int16_t n) {
  // Command n's key and modifier sit at the same offset n from their first settings words.
  if (n < 0 || n >= command_count) return false;
  return key_matches_command(code, settings.words[sw_first_key + n], settings.words[sw_first_modifier + n]);
}

void get_key_name(int16_t key, int16_t modifier, char* out, int out_size) {
  // Key 0 means no binding and gives an empty name.
  if (!out || out_size <= 0) return;
  if (key == 0) {
    out[0] = 0;
    return;
  }
  const char* prefix = modifier == 1 ? "Shift+" : modifier == 2 ? "Cntrl+" : modifier == 3 ? "Alt+" : "";
  char name[8] = " ";
  static constexpr const char* punctuation = "`-=[] ;',./";
  static constexpr const char* named[] = {"Space", "Del", "Home", "End", "Pg Up", "Pg Dn", "Esc"};
  const char* shown = name;
  // Keys 50-65 are named F1-F16, and a key outside every range keeps name's single space. Example:
  // key 1 with modifier 1 gives "Shift+a".
  if (key >= 1 && key <= 26)
    name[0] = static_cast<char>('a' + key - 1);
  else if (key >= 30 && key <= 38)
    name[0] = static_cast<char>('1' + key - 30);
  else if (key == 39)
    name[0] = '0';
  else if (key >= 50 && key <= 65)
    std::snprintf(name, sizeof name, "F%d", key - 49);
  else if (key >= 70 && key <= 80 && key != 75)
    name[0] = punctuation[key - 70];
  else if (key >= 81 && key <= 87)
    shown = named[key - 81];
  std::snprintf(out, static_cast<size_t>(out_size), "%s%s", prefix, shown);
}

void construct_events_tables() {
  // press_taken is cleared as well, so a release before any taken press cannot click.
  mouse_press_point = point{0, 0};
  mouse_button_down = 0;
  for (int16_t& f : arrow_key_flags) f = 0;
  ctrl_held = 0;
  quit_key_pressed = 0;
  for (int16_t& k : key_state_table) k = 0;
  quickload_armed = 0;
  quickload_armed_time = 0;
  press_taken = 0;
}
