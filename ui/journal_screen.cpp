// The journal screen (see ui/journal_screen.h).
#include "ui/journal_screen.h"

#include <cstdio>
#include <cstring>

#include "kit/picture.h"
#include "render/draw.h"
#include "render/fonts.h"
#include "world/sound.h"
#include "render/sprite_cache.h"
#include "render/text.h"
#include "rules/main_loop.h"
#include "world/text_libraries.h"
#include "ui/screen_buttons.h"
#include "ui/screen_layout.h"
#include "ui/widgets.h"
#include "ui/windows.h"
#include "world/party_record.h"
#include "world/scroll_bar.h"
#include "world/utilities.h"
#include "world/window_slots.h"

// The screen state shared by every function here. open_journal_screen fills it, build_journal_list
// refreshes its lines and detail from it, and construct_journal_screen_tables resets it to its
// defaults.
journal_state_record journal_state;

namespace {

// Played when the screen closes, whether by the OK button or by code 100.
constexpr int16_t sound_button = 11;
// Played for a list line, a tab or the Delete button.
constexpr int16_t sound_choice = 12;
// Text library numbers. list_line and load_detail index them per entry: an instruction topic owns
// 20 strings from 20 * n, a quest or codex entry owns 10 strings from 10 * n, and a special item
// uses n and n + 100.
constexpr int16_t instructions_library = 6;
constexpr int16_t special_items_library = 7;
constexpr int16_t codex_library = 8;
constexpr int16_t quests_library = 11;
constexpr int16_t listed_special_items = 59;  // 0-58; the last one is never listed
constexpr int16_t codex_entries = 50;

// Tab t shows view tab_views[t]. The instructions view has no tab, so tabs 0-3 stand for views 0,
// 1, 3 and 4, and tab_labels is indexed the same way.
constexpr int16_t tab_views[4] = {journal_view_journal, journal_view_special_items, journal_view_quests,
                                  journal_view_codex};
// The leading blanks are measured by leading_blanks_width, and draw_journal_screen shifts each
// label left by that width.
constexpr const char* tab_labels[4] = {"          Journal", "  Special Items", "Current Quests", "    Codex"};

// The list's scroll bar beside the 23 lines, and the detail column right of it.
constexpr int16_t bar_left = 230;
constexpr int16_t list_top = 74;
// At 21 pixels per line, the 23 lines give 483 pixels, which is both the scroll bar's length and
// the divider's length.
constexpr int16_t list_height = 21 * journal_visible_lines;
constexpr int16_t detail_left = 262;
constexpr int16_t detail_right = 670;

// Loaded on demand by draw_detail and released by free_topic_picture each time the list is rebuilt
// or the screen closes.
picture_slot topic_picture;
int16_t topic_loaded = -1;  // the graphic last asked for, so a missing one is not read every frame

// Forgetting topic_loaded as well as freeing the picture makes draw_detail load it again the next
// time it is wanted.
void free_topic_picture() {
  free_pict(topic_picture);
  topic_loaded = -1;
}

// Instruction topic n to its picture: topic 0 gives 165, topics 11-13 share 167, topic 25 gives
// 189, and every other topic gives none (-1).
int16_t topic_graphic_of(int16_t topic) {
  if (topic == 0) return 165;
  if (topic >= 11 && topic <= 13) return 167;
  if (topic == 25) return 189;
  return -1;
}

void library_string(char* out, std::size_t size, int16_t lib, int n) {
  get_text_library_string(out, static_cast<int>(size), lib, static_cast<int16_t>(n));
}

// Entry k of the current view: the thing it lists (journal slot, item, topic, quest, codex
// entry), or -1 past the list's end.
int16_t listed(int16_t k) {
  // A k past the current view's count gives -1. list_line then leaves the row empty and
  // load_detail leaves the detail blank.
  if (k < 0 || k >= journal_list_count()) return -1;
  const journal_state_record& s = journal_state;
  switch (s.view) {
    case journal_view_special_items: return s.special_items[k];
    case journal_view_quests: return s.quests[k];
    case journal_view_codex: return s.codex[k];
    default: return k;  // journal slots and instruction topics are listed in order
  }
}

// out must hold journal_line_chars + 1 bytes, as every row of journal_state.lines does. A k past
// the list's end yields an empty row, which clicks and drawing skip.
void list_line(char* out, int16_t k) {
  out[0] = '\0';
  const int16_t n = listed(k);
  if (n < 0) return;
  char text[512] = "";
  switch (journal_state.view) {
    case journal_view_journal:
      // A journal slot with no entry still gets a line reading "[Empty]". A filled slot shows its
      // first text.
      std::snprintf(text, sizeof text, "%s", journal_entries[n] ? journal_entries[n]->texts[0].c_str() : "[Empty]");
      break;
    case journal_view_special_items: {
      char name[256];
      library_string(name, sizeof name, special_items_library, n);
      const int16_t count = party.special_items[n];
      // The count is shown only from 2 up, so an item held 3 times reads "Name (3)" and one held
      // once reads "Name".
      if (count >= 2)
        std::snprintf(text, sizeof text, "%s (%d)", name, count);
      else
        std::snprintf(text, sizeof text, "%s", name);
      break;
    }
    case journal_view_instructions: library_string(text, sizeof text, instructions_library, 20 * n); break;
    case journal_view_quests: library_string(text, sizeof text, quests_library, 10 * n); break;
    case journal_view_codex: library_string(text, sizeof text, codex_library, 10 * n); break;
    default: break;
  }
  // List lines show at most 29 characters of the text.
  const std::size_t length = strnlen(text, journal_line_chars);
  std::memcpy(out, text, length);
  out[length] = '\0';
}

// Every detail string and the topic graphic are cleared first, so nothing of the previous
// selection is left when the selection lies past the list's end.
void load_detail() {
  journal_state_record& s = journal_state;
  for (auto& d : s.detail) d[0] = '\0';
  s.topic_graphic = -1;
  const int16_t n = listed(s.selected);
  if (n < 0) return;
  auto lib = [&](int i, int16_t library, int string) {
    library_string(s.detail[i], sizeof s.detail[i], library, string);
  };
  switch (s.view) {
    case journal_view_journal:
      // An empty slot leaves the detail blank. A filled one copies journal_entry_texts of its
      // texts into the first detail strings.
      if (journal_entries[n])
        for (int i = 0; i < journal_entry_texts; ++i)
          std::snprintf(s.detail[i], sizeof s.detail[i], "%s", journal_entries[n]->texts[i].c_str());
      break;
    case journal_view_special_items:
      lib(0, special_items_library, n);
      // The item's name is string n and its description is string n + 100.
      lib(1, special_items_library, n + 100);
      break;
    case journal_view_instructions:
      for (int i = 0; i < journal_detail_count; ++i) lib(i, instructions_library, 20 * n + i);
      s.topic_graphic = topic_graphic_of(n);
      break;
    case journal_view_quests: {
      lib(0, quests_library, 10 * n);
      lib(1, quests_library, 10 * n + 1);
      // The third line follows the quest's state. For example, quest 4 in state 3 reads string 43.
      // Only states 2-9 are listed, so this reads one of strings 10n + 2 to 10n + 9.
      lib(2, quests_library, 10 * n + party.quest_states[n]);
      break;
    }
    case journal_view_codex:
      for (int i = 0; i < 10; ++i) lib(i, codex_library, 10 * n + i);
      break;
    default: break;
  }
}

// Rebuilds the three filtered index lists from the party's record. Here only open_journal_screen
// calls it, so they stay as they were when the screen opened, even after later rebuilds of the
// visible lines.
void build_filtered_lists() {
  journal_state_record& s = journal_state;
  s.special_count = s.quest_count = s.codex_count = 0;
  // Items 0-58 are listed when held at least once.
  for (int16_t n = 0; n < listed_special_items; ++n)
    if (party.special_items[n] > 0) s.special_items[s.special_count++] = n;
  // A quest is listed while its state is 2 to 9.
  for (int16_t q = 0; q < num_quests; ++q)
    if (party.quest_states[q] >= 2 && party.quest_states[q] <= 9) s.quests[s.quest_count++] = q;
  for (int16_t n = 0; n < codex_entries; ++n)
    if (get_flag(101, n)) s.codex[s.codex_count++] = n;
}

// Both the click handler and the drawing use this, so the Delete button is drawn exactly where it
// can be clicked.
bool selected_slot_holds_entry() {
  const journal_state_record& s = journal_state;
  return s.view == journal_view_journal && s.selected >= 0 && s.selected < max_journal_entries &&
         journal_entries[s.selected] != nullptr;
}

// A detail string drawn in the column; answers the next line's top.
int16_t detail_text(const short_rect& window, const char* text, int16_t top, int16_t size, int16_t gap) {
  // The text wraps in the detail column, which spans x 262-670 and runs down to y 560.
  draw_text_in_window(window, corners(detail_left, top, detail_right, 560), text, text_wrapped, size, 31, 29, 29);
  // The next top is this top plus the last drawn text's height plus gap.
  return static_cast<int16_t>(top + get_last_text_height() + gap);
}

// From the third character of a text that begins with a blank; a text shorter than that shows
// what it has after the blank.
const char* after_lead(const char* text) {
  // For example, " " alone yields the empty string, and a text not starting with a blank is
  // returned whole.
  if (text[0] != ' ') return text;
  return text[1] == '\0' ? text + 1 : text + 2;
}

// Stacks the detail strings down from list_top, each one placed below the height of the one before
// it. An instructions topic's picture, when it loads, comes first.
void draw_detail(const short_rect& window) {
  const journal_state_record& s = journal_state;
  const bool instructions = s.view == journal_view_instructions;
  int16_t top = list_top;
  if (instructions && s.topic_graphic >= 0) {
    // topic_loaded is set before loading, so a graphic that fails to load is not asked for again
    // every frame.
    if (topic_loaded != s.topic_graphic) {
      topic_loaded = s.topic_graphic;
      load_pict(topic_picture, s.topic_graphic);
    }
    // When there is no picture, the text starts at list_top.
    if (const kit::picture* p = topic_picture.get()) {
      const short_rect src = get_pict_rect(p);
      const short_rect dest =
          corners(detail_left, top, detail_left + (src.right - src.left), top + (src.bottom - src.top));
      draw_graphic_in_window(window, p, src, dest, 0, 0, 0);
      top = static_cast<int16_t>(dest.bottom + 8);
    }
  }
  // The first detail string is the heading, drawn at size 16.
  if (s.detail[0][0] != '\0') top = detail_text(window, after_lead(s.detail[0]), top, 16, 6);
  for (int i = 1; i < journal_detail_count; ++i) {
    const char* text = s.detail[i];
    // Outside the instructions view, empty strings take no space and the rest are drawn at size
    // 12.
    if (!instructions) {
      if (text[0] != '\0') top = detail_text(window, text, top, 12, 6);
      continue;
    }
    // In the instructions view, an empty string leaves an 8-pixel gap, a '$' string is drawn at
    // size 14 without the '$', and the rest are drawn at size 12.
    if (text[0] == '\0')
      top = static_cast<int16_t>(top + 8);
    else if (text[0] == '$')
      top = detail_text(window, text + 1, top, 14, 4);
    else
      top = detail_text(window, after_lead(text), top, 12, 4);
  }
}

}  // namespace

// The journal view counts every slot, filled or empty, and the instructions view counts every
// topic. The other three use the counts from build_filtered_lists.
int16_t journal_list_count() {
  switch (journal_state.view) {
    case journal_view_journal: return max_journal_entries;
    case journal_view_special_items: return journal_state.special_count;
    case journal_view_instructions: return journal_topics;
    case journal_view_quests: return journal_state.quest_count;
    case journal_view_codex: return journal_state.codex_count;
    default: return 0;
  }
}

namespace {

// The width of the blanks a label opens with, in the size-12 font the labels are drawn in.
int16_t leading_blanks_width(const char* label) {
  // With room for 30 positions, a label of up to 29 characters is measured.
  int16_t positions[journal_line_chars + 1] = {};
  set_current_font(font_12);
  const int n = get_char_positions(journal_line_chars + 1, label, positions);
  // Answers the position of the first non-blank character. It answers 0 when none is found within
  // what was measured.
  for (int i = 0; i < n && label[i] != '\0'; ++i)
    if (label[i] != ' ') return positions[i];
  return 0;
}

}  // namespace

// The tabs are 150 wide and 155 apart: tab 0 spans x 40-190 and tab 3 spans x 505-655, all at y
// 44-66.
short_rect journal_tab_rect(int16_t t) { return corners(40 + 155 * t, 44, 190 + 155 * t, 66); }
short_rect journal_delete_rect() { return corners(detail_left, 545, detail_left + 80, 567); }

void open_journal_screen(int16_t return_mode, int16_t view) {
  // Views outside 0-4 are ignored, and every view but the instructions is refused unless the world
  // interface is idle.
  if (view < journal_view_journal || view > journal_view_codex) return;
  if (view != journal_view_instructions && !is_world_ui_idle()) return;
  ui_mode = ui_mode_journal;
  open_window(journal_window_kind, screen_window_width, screen_window_height, 0, 0);
  journal_state.return_mode = return_mode;
  journal_state.view = view;
  journal_state.selected = 0;
  const short_rect w = get_window_rect(journal_window_kind);
  // The bar is placed in screen coordinates from the window's rectangle. draw_journal_screen
  // places it again each frame where the window is drawn.
  place_scroll_bar(journal_scroll_bar, static_cast<int16_t>(w.left + bar_left), static_cast<int16_t>(w.top + list_top),
                   list_height, 0, journal_visible_lines, 0);
  // The filtered lists come first because journal_list_count, read by build_journal_list, depends
  // on them.
  build_filtered_lists();
  build_journal_list();
}

void build_journal_list() {
  // The visible lines are read from the scroll position, and a negative position, as a hidden bar
  // answers, is read as 0.
  set_scroll_bar_count(journal_scroll_bar, journal_list_count());
  const int16_t pos = get_scroll_bar_pos(journal_scroll_bar) < 0 ? 0 : get_scroll_bar_pos(journal_scroll_bar);
  for (int16_t i = 0; i < journal_visible_lines; ++i) list_line(journal_state.lines[i], static_cast<int16_t>(pos + i));
  load_detail();
  // Freeing the picture makes draw_detail load the graphic of the newly selected topic.
  free_topic_picture();
}

void close_journal_screen() {
  // Does nothing unless this screen is showing. The mode saved on opening is then restored.
  if (ui_mode != ui_mode_journal) return;
  ui_mode = journal_state.return_mode;
  resync_timers();
  close_windows_of_kind(journal_window_kind);
  free_topic_picture();
}

void click_journal_screen(int16_t x, int16_t y, int16_t code) {
  if (ui_mode != ui_mode_journal) return;
  if (code == 100 || (code == -1 && click_in(ok_button_rect(), x, y))) {
    play_sound(sound_button);
    close_journal_screen();
    return;
  }
  // Any other key code is ignored.
  if (code != -1) return;
  const int16_t pos = get_scroll_bar_pos(journal_scroll_bar) < 0 ? 0 : get_scroll_bar_pos(journal_scroll_bar);
  for (int16_t i = 0; i < journal_visible_lines; ++i)
    if (journal_state.lines[i][0] != '\0' && click_in(text_line_rects[i], x, y)) {
      play_sound(sound_choice);
      journal_state.selected = static_cast<int16_t>(pos + i);
      build_journal_list();
      return;
    }
  // Changing the tab resets the scroll to the top but keeps the selection's index, so the entry at
  // that index in the new list becomes selected.
  if (journal_state.view != journal_view_instructions)
    for (int16_t t = 0; t < 4; ++t)
      if (click_in(journal_tab_rect(t), x, y)) {
        play_sound(sound_choice);
        set_scroll_bar_pos(journal_scroll_bar, 0);
        journal_state.view = tab_views[t];
        build_journal_list();
        return;
      }
  // The list is rebuilt so the deleted slot shows "[Empty]" and its detail clears.
  if (selected_slot_holds_entry() && click_in(journal_delete_rect(), x, y)) {
    play_sound(sound_choice);
    delete_journal_entry(journal_state.selected);
    build_journal_list();
  }
}

void draw_journal_screen(int16_t x, int16_t y) {
  const journal_state_record& s = journal_state;
  const short_rect window = screen_window_at(x, y);
  draw_window_background(x, y, 2);
  const bool instructions = s.view == journal_view_instructions;
  draw_screen_title(window, instructions ? "Druvel 2 Instructions" : "Your Journal");
  draw_ok_button(window);
  // A one-pixel divider between the list and the detail column.
  fill_rect_in_window(window, corners(detail_left - 8, list_top, detail_left - 7, list_top + list_height), 0.6f, 0.55f,
                      0.45f, 1.0f);
  // The bar keeps screen places for its clicks; it is drawn where this window is drawn.
  place_scroll_bar_at(journal_scroll_bar, static_cast<int16_t>(x + bar_left), static_cast<int16_t>(y + list_top),
                      list_height);
  draw_scroll_bar(journal_scroll_bar);
  if (instructions) {
    draw_text_in_window(window, corners(21, 40, 678, 64), "Select a topic to the left.", text_centred, 18, 31, 29, 29);
  } else {
    for (int16_t t = 0; t < 4; ++t) {
      const short_rect tab = journal_tab_rect(t);
      const bool current = tab_views[t] == s.view;
      // The small square is lit for the current tab's view.
      draw_text_button(window, corners(tab.left + 2, tab.top + 4, tab.left + 14, tab.top + 16), "",
                       current ? button_look::lit : button_look::plain);
      // The labels open with blanks (set for a wider tab); each word starts just right of its
      // button all the same.
      const int16_t shade = current ? 31 : 22;
      const int16_t blanks = leading_blanks_width(tab_labels[t]);
      // Shifting left by the blank width puts each label's first visible character at tab.left +
      // 18.
      draw_text_in_window(window, corners(tab.left + 18 - blanks, tab.top + 4, tab.right, tab.bottom), tab_labels[t],
                          text_top_left, 12, shade, shade, current ? 16 : shade);
    }
  }
  const int16_t pos = get_scroll_bar_pos(journal_scroll_bar) < 0 ? 0 : get_scroll_bar_pos(journal_scroll_bar);
  for (int16_t i = 0; i < journal_visible_lines; ++i) {
    if (s.lines[i][0] == '\0') continue;
    // The highlighted row is the one whose whole-list index equals the selection.
    const bool selected = pos + i == s.selected;
    if (selected) fill_rect_in_window(window, text_line_rects[i], 0.5f, 0.4f, 0.2f, 0.5f);
    draw_text_in_window(window, text_line_rects[i], s.lines[i], text_top_left, 12, 31, selected ? 31 : 27,
                        selected ? 16 : 24);
  }
  draw_detail(window);
  if (selected_slot_holds_entry()) {
    draw_text_button(window, journal_delete_rect(), "Delete");
  }
}

// The picture is freed before the state is reset.
void construct_journal_screen_tables() {
  free_topic_picture();
  journal_state = journal_state_record{};
}
