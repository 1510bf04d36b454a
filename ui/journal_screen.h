#pragma once
// The journal screen (window kind 32, interface sub-mode 26): in five views, what the party has
// learned: the recorded conversations (the journal), the special items, the game instructions,
// the current quests and the codex. The four views other than the instructions share one set of
// tabs.
#include <cstdint>

#include "world/geometry.h"
#include "world/utilities.h"

inline constexpr int16_t journal_window_kind = 32;
inline constexpr int16_t journal_visible_lines = 23;
inline constexpr int16_t journal_line_chars = 29;
inline constexpr int16_t journal_detail_count = 20;
inline constexpr int16_t journal_topics = 31;

enum : int16_t {
  journal_view_journal = 0,
  journal_view_special_items = 1,
  journal_view_instructions = 2,
  journal_view_quests = 3,
  journal_view_codex = 4,
};

struct journal_state_record {
  int16_t return_mode = ui_mode_idle;
  int16_t view = 0;
  int16_t selected = 0;  // an index into the whole list; past its end nothing is selected
  int16_t special_items[60] = {};
  int16_t special_count = 0;
  int16_t quests[300] = {};
  int16_t quest_count = 0;
  int16_t codex[50] = {};
  int16_t codex_count = 0;
  char lines[journal_visible_lines][journal_line_chars + 1] = {};
  char detail[journal_detail_count][512] = {};
  int16_t topic_graphic = -1;  // the instruction topic's picture, -1 none
};
extern journal_state_record journal_state;

// Allowed while the world interface is idle, and for the instructions view always.
void open_journal_screen(int16_t return_mode, int16_t view);
// Only from sub-mode 26.
void close_journal_screen();
// The visible lines from the scroll position and the detail of the selected line.
void build_journal_list();
// Code 100 (Enter or Escape) closes; -1 a click at (x, y) relative to the window.
void click_journal_screen(int16_t x, int16_t y, int16_t code);
void draw_journal_screen(int16_t x, int16_t y);

// The number of entries the current view lists.
int16_t journal_list_count();
// Places of the controls, relative to the window: tab t of views 0, 1, 3 and 4 (t 0-3), the
// Delete button.
short_rect journal_tab_rect(int16_t t);
short_rect journal_delete_rect();

void construct_journal_screen_tables();
