/*
 * Keeps the player's text console: a ring of 60 fixed-width lines, each with a colour kind,
 * written at log_next_line, plus the file faults held back for the title screen. print_message and
 * print_message_parts send a text to the ring, or to the terrain string as a range -1 message box
 * when the console is hidden or the text is too long. Every ring write goes through add_log_line,
 * which a set log_sink diverts whole; the other add_ functions only compose or split text before
 * it.
 */
#include "world/message_log.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "world/notices.h"
#include "world/party_record.h"
#include "world/utilities.h"

char log_lines[log_line_count][log_line_size];
int16_t log_line_kinds[log_line_count];
int16_t log_next_line = 0;
scroll_bar log_scroll_bar;
log_line_sink log_sink = nullptr;
char title_faults[title_fault_count][title_fault_size];
int16_t title_faults_kept = 0;
int16_t title_faults_more = 0;

namespace {

// 10000 lies past the last position (54) the bar is placed with, so each new line asks for the end
// of the log.
void scroll_log_to_end() { set_scroll_bar_pos(log_scroll_bar, 10000); }

const char* or_empty(const char* text) { return text != nullptr ? text : ""; }

// Null parts add nothing and a negative number is left out, so ("Found ", 0, 0, 0, 3, " gold")
// gives "Found 3 gold".
std::string compose_parts(const char* t1, const char* t2, const char* t3, const char* t4, int32_t number,
                          const char* t5) {
  std::string s;
  s += or_empty(t1);
  s += or_empty(t2);
  s += or_empty(t3);
  s += or_empty(t4);
  if (number >= 0) s += std::to_string(number);
  s += or_empty(t5);
  return s;
}

// A text of 69 characters goes to the log while the console is shown; one of 70 goes to the box.
bool console_takes(size_t length) {
  // The console-shown word of the party record, flipped by the keyboard command.
  return party.console_shown > 0 && length <= static_cast<size_t>(log_longest_message);
}

void show_in_message_box(const char* text) { set_terrain_string_range(text, 0, 0, -1); }

}  // namespace

void print_message(const char* text, int16_t kind) {
  text = or_empty(text);
  if (console_takes(std::strlen(text)))
    add_log_line(text, kind);
  else
    show_in_message_box(text);
}

void print_message_parts(const char* t1, const char* t2, const char* t3, const char* t4, int32_t number, const char* t5,
                         int16_t) {
  // The kind argument is not used: the length is tested on the composed text, and a line bound for
  // the log is composed again and logged in kind 0.
  std::string text = compose_parts(t1, t2, t3, t4, number, t5);
  if (console_takes(text.size()))
    add_log_line_parts(t1, t2, t3, t4, number, t5, 0);
  else
    show_in_message_box(text.c_str());
}

void add_log_line(const char* text, int16_t kind) {
  if (text == nullptr || text[0] == '\0') return;
  if (log_sink != nullptr) {
    log_sink(text, kind);
    return;
  }
  // Each byte is mapped by plain_text_char and at most 79 are kept; the format then pads shorter
  // texts with spaces so every slot holds exactly 79 characters.
  char plain[log_line_chars + 1];
  size_t n = 0;
  for (; n < static_cast<size_t>(log_line_chars) && text[n] != '\0'; ++n)
    plain[n] = plain_text_char(static_cast<unsigned char>(text[n]));
  plain[n] = '\0';

  int16_t slot = log_next_line;
  // A write position outside 0-59 restarts the ring at slot 0 rather than writing past the array.
  if (slot < 0 || slot >= log_line_count) slot = 0;
  std::snprintf(log_lines[slot], log_line_size, "%-79.79s", plain);
  log_line_kinds[slot] = kind;
  log_next_line = static_cast<int16_t>(slot + 1 == log_line_count ? 0 : slot + 1);
  scroll_log_to_end();
}

void add_log_text(const char* text, int16_t kind) {
  std::string rest = or_empty(text);
  if (log_sink != nullptr) {
    add_log_line(rest.c_str(), kind);
    return;
  }
  // Example: a 100-character text whose last space at or before index 79 is at 75 gives a
  // 75-character line, then a line of the 24 characters after that space.
  while (!rest.empty()) {
    size_t cut = rest.size();
    if (cut > static_cast<size_t>(log_line_chars)) {
      cut = rest.rfind(' ', log_line_chars);
      // With no space, or one only at the very start, the piece is cut hard at 79 characters.
      if (cut == std::string::npos || cut == 0) cut = log_line_chars;
    }
    add_log_line(rest.substr(0, cut).c_str(), kind);
    rest.erase(0, cut);
    // Leading spaces of the remainder are dropped, so no line starts with the break's space.
    rest.erase(0, rest.find_first_not_of(' ') == std::string::npos ? rest.size() : rest.find_first_not_of(' '));
  }
}

void add_log_line_plain(const char* text, int16_t) { add_log_line(text, log_kind_normal); }

void add_log_line_parts(const char* t1, const char* t2, const char* t3, const char* t4, int32_t number, const char* t5,
                        int16_t ignored) {
  add_log_line_parts_color(t1, t2, t3, t4, number, t5, log_kind_normal, ignored);
}

void add_log_line_parts_color(const char* t1, const char* t2, const char* t3, const char* t4, int32_t number,
                              const char* t5, int16_t kind, int16_t) {
  std::string text = compose_parts(t1, t2, t3, t4, number, t5);
  // A sink takes the line whole; only the ring's width cuts it.
  if (log_sink == nullptr && text.size() > static_cast<size_t>(log_line_chars)) text.resize(log_line_chars);
  add_log_line(text.c_str(), kind);
}

void print_nums(int16_t a, int16_t b, int16_t c, int16_t d) {
  char text[64];
  std::snprintf(text, sizeof text, "Debug Nums: %d %d %d %d", a, b, c, d);
  add_log_line(text, log_kind_green);
}

void clear_message_log() {
  std::memset(log_lines, 0, sizeof log_lines);
  std::memset(log_line_kinds, 0, sizeof log_line_kinds);
}

void report_file_fault(const char* text) {
  text = or_empty(text);
  if (text[0] == '\0') return;
  add_log_line(text, log_kind_red);
  // Before play the title has no log to show, so the first four texts are kept (each cut to 159
  // characters) and later ones only counted, the count stopping at INT16_MAX.
  if (game_mode < game_mode_exploring) {
    if (title_faults_kept < title_fault_count) {
      std::snprintf(title_faults[title_faults_kept], title_fault_size, "%s", text);
      ++title_faults_kept;
    } else if (title_faults_more < INT16_MAX) {
      ++title_faults_more;
    }
    return;
  }
  // With the console shown the log line is in view.
  if (party.console_shown <= 0) show_in_message_box(text);
}

void clear_title_faults() {
  for (char* fault : title_faults) fault[0] = '\0';
  title_faults_kept = 0;
  title_faults_more = 0;
}

void construct_message_log_tables() {
  clear_title_faults();
  clear_message_log();
  log_next_line = 0;
  init_scroll_bar(log_scroll_bar);
}

void place_log_scroll_bar(int16_t left, int16_t top, int16_t height) {
  if (log_scroll_bar.shown)
    place_scroll_bar_at(log_scroll_bar, left, top, height);
  else
    place_scroll_bar(log_scroll_bar, left, top, height, log_line_count, log_visible_lines, log_last_scroll_pos);
}
