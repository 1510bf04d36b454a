// The talk screen (see ui/talk_screen.h).
#include "ui/talk_screen.h"

#include <cstdio>
#include <cstring>

#include "render/effect_drawing.h"
#include "world/attached_effects.h"
#include "render/creature_drawing.h"
#include "kit/picture.h"
#include "render/draw.h"
#include "world/sound.h"
#include "render/sprite_cache.h"
#include "render/text.h"
#include "rules/main_loop.h"
#include "rules/periodic.h"
#include "ui/talk_seam.h"
#include "world/message_log.h"
#include "ui/screen_buttons.h"
#include "ui/screen_layout.h"
#include "ui/widgets.h"
#include "ui/windows.h"
#include "world/creatures.h"
#include "world/party_record.h"
#include "world/utilities.h"
#include "world/zone.h"
#include "world/window_slots.h"

talk_state_record talk_state;
constinit talk_seam_table talk_seam;

namespace {

constexpr int16_t ornament_graphic = 131;
constexpr int16_t sound_button = 11;
constexpr int16_t sound_response = 12;
// Sub-modes whose window stands in front of the talk screen: a sell screen opened from a node
// (the inventory), a text-entry dialog, the shop, and 23.
constexpr int16_t modes_in_front[] = {10, 23, 24, 27};

// The text column and the line spacing of the node's text and responses.
constexpr int16_t text_left = 40;
constexpr int16_t text_right = 535;  // left of the right ornament
constexpr int16_t text_top = 70;
constexpr int16_t line_gap = 6;
constexpr int16_t ornament_size = 130;

picture_slot ornament_picture;
picture_slot portrait_picture;
int16_t portrait_loaded = -1;  // the graphic portrait_picture holds, -1 none

struct portrait_row {
  int16_t number, graphic;
};
constexpr portrait_row portrait_rows[] = {{1, 395},   {2, 404},   {3, 398},   {4, 403},   {5, 399},   {7, 412},
                                          {8, 413},   {9, 415},   {10, 414},  {11, 416},  {20, 396},  {29, 401},
                                          {40, 400},  {61, 393},  {80, 391},  {90, 415},  {92, 412},  {123, 397},
                                          {181, 391}, {182, 391}, {200, 390}, {240, 402}, {241, 402}, {260, 401},
                                          {262, 402}, {263, 402}, {264, 401}, {280, 402}, {300, 392}, {312, 392}};

void copy_cut(char* out, std::size_t size, const char* text) { std::snprintf(out, size, "%s", text ? text : ""); }

void free_talk_pictures() {
  free_pict(portrait_picture);
  portrait_loaded = -1;
  free_pict(ornament_picture);
}

bool speaker_is_creature() { return talk_state.speaker_char >= 0 && talk_state.speaker_char < creature_slots; }

bool can_leave() { return speaker_is_creature() && talk_state.no_exit == 0; }

const char* zone_name() {
  static char name[zone_name_chars + 1];
  const int16_t zone = party.current_zone;
  name[0] = '\0';
  if (zone >= 0 && zone < num_zones) {
    std::memcpy(name, campaign_header.zones[zone].name, zone_name_chars);
    name[zone_name_chars] = '\0';
  }
  return name;
}

// The Record button: a journal entry of the speaker, the zone and the node's lines.
void record_node(const short_rect& window) {
  play_sound(sound_button);
  char where[600];
  std::snprintf(where, sizeof where, "Recorded in %s:", zone_name());
  std::array<const char*, journal_entry_texts> texts{};
  texts[0] = talk_state.speaker[0] != '\0' ? talk_state.speaker : "Tutorial Message";
  texts[1] = where;
  // The journal keeps ten texts: the node's shown lines follow the two headings in order, so
  // that lines hidden by the node's action leave no gaps that would push the last ones out.
  int k = 2;
  for (int i = 0; i < talk_text_lines && k < journal_entry_texts; ++i)
    if (talk_state.current.lines[i][0] != '\0') texts[k++] = talk_state.current.lines[i];
  add_journal_entry(texts);
  spawn_particles_in_rect_in_window(window, talk_record_button_rect(), 1003, 20, 0, 32, 0, 12, 11);
}

void choose_response(int i) {
  const int16_t n = talk_state.current.responses[i].node;
  if (n < 0) {
    if (i == 0 || n == answer_end_talk) {
      play_sound(sound_response);
      close_talk_screen();
    }
    return;
  }
  play_sound(sound_response);
  place_dialogue_node(n, n < dialogue_node_count ? dialogue_nodes[n].get() : nullptr, true);
}

// Loads the portrait graphic on first use; null when it has none or it cannot be read.
const kit::picture* portrait() {
  if (talk_state.portrait_graphic < 0) return nullptr;
  if (portrait_loaded != talk_state.portrait_graphic) {
    free_pict(portrait_picture);
    portrait_loaded = talk_state.portrait_graphic;
    load_pict(portrait_picture, talk_state.portrait_graphic);
  }
  return portrait_picture.get();
}

// Where the node's text starts: below a wide portrait, right of a framed figure or picture.
struct text_place {
  int16_t top, left;
};
constexpr text_place full_width{text_top, text_left};
constexpr text_place beside_picture{text_top, text_left + ornament_size + 10};

bool speaker_shows_figure() {
  return speaker_is_creature() && char_ok(creatures[talk_state.speaker_char]) && talk_state.portrait_graphic < 0;
}

// Whether the speaker stands in a framed box on the left (its figure, or a narrow portrait).
bool speaker_in_left_frame() {
  if (speaker_shows_figure()) return true;
  const kit::picture* p = portrait();
  return p && rect_width(get_pict_rect(p)) <= 90;
}

// The picture of the speaker.
text_place draw_speaker_picture(const short_rect& window) {
  if (speaker_shows_figure()) {
    draw_char_portrait(talk_state.speaker_char, window);
    return beside_picture;
  }
  const kit::picture* p = portrait();
  if (!p) return full_width;
  const short_rect src = get_pict_rect(p);
  const int16_t w = static_cast<int16_t>(src.right - src.left), h = static_cast<int16_t>(src.bottom - src.top);
  if (w > 90) {
    // A wide picture sits right of the left ornament, and the text starts under it.
    const short_rect dest = corners(25 + ornament_size, 36, 25 + ornament_size + w, 36 + h);
    draw_graphic_in_window(window, p, src, dest, 0, 0, 0);
    return text_place{static_cast<int16_t>(dest.bottom + 10), text_left};
  }
  const short_rect dest = corners(40, text_top + 20, 40 + w, text_top + 20 + h);
  draw_border_box(window, dest, 1.0f, 0, 0);
  draw_graphic_in_window(window, p, src, dest, 0, 0, 0);
  return beside_picture;
}

// One copy of the node at alpha (0-1); the responses' rectangles are kept when `keep_rects`.
void draw_page(const short_rect& window, const talk_page& page, int16_t top, int16_t left, float alpha,
               bool keep_rects) {
  // A page faded out entirely still lays out its responses, so they take clicks at once.
  if (alpha <= 0.0f && !keep_rects) return;
  set_draw_alpha(alpha);
  int16_t y = top;
  for (const char* line : page.lines) {
    if (line[0] == '\0') continue;
    draw_text_in_window(window, corners(left, y, text_right, 560), line, text_wrapped, 15, 31, 29, 29);
    y = static_cast<int16_t>(y + get_last_text_height() + line_gap);
  }
  y = static_cast<int16_t>(y + 10);
  for (int i = 0; i < talk_responses; ++i) {
    const dialogue_answer& a = page.responses[i];
    if (a.text[0] == '\0') continue;
    char label[dialogue_answer_size + 16];  // room for any number before the text
    std::snprintf(label, sizeof label, "%d. %s", i + 1, a.text);
    const short_rect r = corners(left + 20, y, text_right, y + 18);
    draw_text_in_window(window, r, label, text_top_left, 15, 31, 31, 16);
    const short_rect drawn = corners(r.left, r.top, r.right, r.top + get_last_text_height());
    if (keep_rects) talk_state.response_rects[i] = drawn;
    y = static_cast<int16_t>(drawn.bottom + line_gap);
  }
  set_draw_alpha(1.0f);
}

}  // namespace

int16_t talk_portrait_graphic(int16_t portrait_number) {
  for (const portrait_row& row : portrait_rows)
    if (row.number == portrait_number) return portrait_number == 61 && get_flag(100, 11) ? 394 : row.graphic;
  return -1;
}

short_rect talk_record_button_rect() { return corners(30, 537, 66, 573); }

void open_talk_screen(int16_t return_mode, const char* speaker, int16_t creature, int16_t portrait_number, int16_t tag,
                      int16_t no_exit) {
  if (!is_world_ui_idle()) return;
  if (!talk_seam.script_usable()) {
    add_log_line("Talking Error: Dialogue script broken or absent.", log_kind_red);
    return;
  }
  const int16_t node = find_dialogue_node(tag);
  if (node < 0) {
    print_message("Error: No dialogue node with given tag.", log_kind_red);
    return;
  }
  if (talk_seam.node_blocked(node)) return;

  talk_state.return_mode = return_mode;
  talk_state.portrait_number = portrait_number;
  talk_state.portrait_graphic = talk_portrait_graphic(portrait_number);
  talk_state.speaker_char = creature >= 0 && creature < creature_slots ? creature : -1;
  talk_state.no_exit = no_exit;
  copy_cut(talk_state.speaker, sizeof talk_state.speaker, speaker);
  talk_state.start_tag = tag;
  conversation.start_tag = tag;
  conversation.end_flag = 0;
  talk_state.ready = 0;
  screen_fade_level = 100;
  load_pict(ornament_picture, ornament_graphic);
  ui_mode = ui_mode_talking;
  open_window(talk_window_kind, screen_window_width, screen_window_height, 0, 0);
  conversation.personality = dialogue_nodes[node]->personality;
  talk_state.current = talk_page{};
  talk_state.previous = talk_page{};
  place_dialogue_node(node, dialogue_nodes[node].get(), false);
}

void place_dialogue_node(int16_t n, const dialogue_node_record* record, bool restart_fade) {
  // Only the nodes of the table exist: an index past its end names nothing, whatever record came
  // with it.
  if (n < 0 || n >= dialogue_node_count || record == nullptr || record != dialogue_nodes[n].get()) {
    print_message("Error: Tried to place nonexistent dialogue node.", log_kind_red);
    return;
  }
  talk_state.current_node = n;
  conversation.visited[n] = 1;
  if (n == find_dialogue_node(talk_state.start_tag)) std::memset(conversation.visited, 0, sizeof conversation.visited);

  talk_state.previous = talk_state.current;
  talk_state.current = talk_page{};
  talk_seam.enter_node(n);
  for (int i = 0; i < talk_text_lines; ++i)
    copy_cut(talk_state.current.lines[i], dialogue_text_size, conversation.texts[i]);
  for (int i = 0; i < talk_responses; ++i) talk_state.current.responses[i] = conversation.answers[i];
  for (short_rect& r : talk_state.response_rects) r = short_rect{};
  if (restart_fade) screen_fade_level = 0;
}

void close_talk_screen() {
  if (ui_mode != ui_mode_talking) return;
  free_talk_pictures();
  ui_mode = talk_state.return_mode;
  resync_timers();
  close_windows_of_kind(talk_window_kind);
}

void click_talk_screen(int16_t x, int16_t y, int16_t code) {
  if (!talk_state.ready || ui_mode != ui_mode_talking) return;
  if (code == 100 || code == 101) {
    if (!can_leave()) return;
    play_sound(sound_button);
    close_talk_screen();
    return;
  }
  if (code >= 200 && code < 200 + talk_responses) {
    choose_response(code - 200);
    return;
  }
  if (code != -1) return;
  if (can_leave() && click_in(ok_button_rect(), x, y)) {
    play_sound(sound_button);
    close_talk_screen();
    return;
  }
  const short_rect window = get_window_rect(talk_window_kind);
  if (click_in(talk_record_button_rect(), x, y)) {
    record_node(window);
    return;
  }
  for (int i = 0; i < talk_responses; ++i) {
    const short_rect& r = talk_state.response_rects[i];
    if (r.right > r.left && click_in(r, x, y)) {
      choose_response(i);
      return;
    }
  }
}

void draw_talk_screen(int16_t x, int16_t y, int16_t old_alpha, int16_t new_alpha) {
  talk_state.ready = 1;
  for (int16_t m : modes_in_front)
    if (ui_mode == m) return;
  const short_rect window = screen_window_at(x, y);
  draw_window_background(x, y, 2);
  if (kit::picture* o = ornament_picture.get()) {
    // Graphic 131 is shared with character creation, whose five 89-px class buttons come first;
    // the ornament is the square after them, or the whole picture where it has no such square.
    const short_rect whole = get_pict_rect(o);
    const short_rect src = whole.right >= 6 * 89 && whole.bottom >= 89 ? sized(5 * 89, 0, 89, 89) : whole;
    // A speaker framed on the left stands in the left ornament's place: the knot would show round
    // the frame's top and side, so only the right one is drawn then.
    if (!speaker_in_left_frame())
      draw_graphic_in_window(window, o, src, corners(25, 36, 25 + ornament_size, 36 + ornament_size), 0, 0, 0);
    draw_graphic_in_window(window, o, src, corners(542, 36, 542 + ornament_size, 36 + ornament_size), 0, 0, 1);
  }
  if (talk_state.speaker[0] != '\0' && speaker_is_creature()) draw_screen_title(window, talk_state.speaker);

  const text_place at = draw_speaker_picture(window);
  draw_page(window, talk_state.previous, at.top, at.left, static_cast<float>(old_alpha) / 100.0f, false);
  draw_page(window, talk_state.current, at.top, at.left, static_cast<float>(new_alpha) / 100.0f, true);

  if (can_leave()) draw_ok_button(window);
  draw_text_button(window, talk_record_button_rect(), "");
  char coins[64];
  std::snprintf(coins, sizeof coins, "Record   You have %d coins.", static_cast<int>(party.coins));
  const short_rect record = talk_record_button_rect();
  draw_text_in_window(window, corners(record.right + 8, record.top + 10, 500, record.bottom), coins, text_top_left, 15,
                      31, 29, 29);
}

void draw_talk_screen(int16_t x, int16_t y) {
  draw_talk_screen(x, y, static_cast<int16_t>(100 - screen_fade_level), screen_fade_level);
}

void construct_talk_screen_tables() {
  free_talk_pictures();
  talk_state = talk_state_record{};
}
