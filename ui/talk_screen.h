#pragma once
// The talk screen (window kind 31, interface sub-mode 18): the current dialogue node's text, the
// speaker's portrait or figure, and up to eight numbered responses. The dialogue engine
// (script/dialogue.h) reads the nodes (world/dialogue_records.h) and runs their actions into the
// answers; this screen opens and closes the window, places nodes, draws them with a cross-fade
// and turns clicks and number keys into choices.
#include <cstdint>

#include "world/dialogue_records.h"
#include "world/geometry.h"
#include "world/utilities.h"

inline constexpr int16_t talk_window_kind = 31;
inline constexpr int16_t talk_text_lines = 10;
inline constexpr int16_t talk_responses = 8;

// One copy of what a node shows: its ten text lines and eight responses (node -1 none, -2 the
// end of the conversation).
struct talk_page {
  char lines[talk_text_lines][dialogue_text_size] = {};
  dialogue_answer responses[talk_responses];
};

struct talk_state_record {
  int16_t return_mode = ui_mode_idle;
  int16_t start_tag = -1;
  int16_t current_node = -1;
  char speaker[512] = {};     // the zone's name when no creature speaks
  int16_t speaker_char = -1;  // -1 none
  int16_t portrait_number = -1;
  int16_t portrait_graphic = -1;  // -1 none
  int16_t no_exit = 0;
  int16_t ready = 0;  // set by the first draw; clicks wait for it
  talk_page current;
  talk_page previous;                              // kept for the cross-fade
  short_rect response_rects[talk_responses] = {};  // as last drawn, relative to the window
};
extern talk_state_record talk_state;

// The portrait graphic of a portrait number; -1 for a number without one. Number 61 changes
// picture once SDF(100,11) is set.
int16_t talk_portrait_graphic(int16_t portrait);

// Opens a conversation at the node with the tag (only when the world interface is idle):
// "Talking Error: Dialogue script broken or absent." without a usable dialogue script, "Error:
// No dialogue node with given tag." without the node; a blocked node opens nothing. The zone's
// trigger rectangles open it through rules/screen_seam.h.
void open_talk_screen(int16_t return_mode, const char* speaker, int16_t creature, int16_t portrait, int16_t tag,
                      int16_t no_exit);
// Only from sub-mode 18: the pictures freed, the return sub-mode back, the timers resynchronised
// and the window closed.
void close_talk_screen();
// Code 100 Enter, 101 Escape, 200 + i the number key of response i; -1 a click at (x, y),
// relative to the window's top-left corner.
void click_talk_screen(int16_t x, int16_t y, int16_t code);
// Draws at the window's top-left corner, the previous node at old_alpha and the current one at
// new_alpha (percent). The two-argument form takes them from the fade counter.
void draw_talk_screen(int16_t x, int16_t y, int16_t old_alpha, int16_t new_alpha);
void draw_talk_screen(int16_t x, int16_t y);
// Makes node n current; `record` must be the node's own record. The fade restarts when asked.
void place_dialogue_node(int16_t n, const dialogue_node_record* record, bool restart_fade);

// The Record button and the response lines' area, relative to the window.
short_rect talk_record_button_rect();

// Start of run: no conversation, pictures freed.
void construct_talk_screen_tables();
