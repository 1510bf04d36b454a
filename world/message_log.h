#pragma once
// The game's text console: a ring of the last 60 lines, each with a colour kind, and the
// choice between the log and the floating message box for texts meant for the player.
// The panel that draws them is ui/message_log.h.
#include <cstdint>

#include "world/scroll_bar.h"

constexpr int log_line_count = 60;
// Each line is "%-79.79s": 79 characters padded with spaces and the NUL.
constexpr int log_line_size = 80;
constexpr int log_line_chars = 79;
// print_message sends texts of this length or longer to the floating box.
constexpr int log_longest_message = 69;

// Colour kinds of a line. Other values are stored but never drawn.
constexpr int16_t log_kind_normal = 0;
constexpr int16_t log_kind_red = 1;
constexpr int16_t log_kind_blue = 2;
constexpr int16_t log_kind_green = 3;

extern char log_lines[log_line_count][log_line_size];
extern int16_t log_line_kinds[log_line_count];
// The slot written next, 0-59; the newest line is the one before it.
extern int16_t log_next_line;

// To the log when the console is shown and the text is shorter than 70 characters, else to
// the floating message box, which stays until the next click or key.
void print_message(const char* text, int16_t kind);
// "%s%s%s%s%s", or "%s%s%s%s%d%s" when number is not negative, then print_message's choice; a
// line that reaches the log is always of kind 0.
void print_message_parts(const char* t1, const char* t2, const char* t3, const char* t4, int32_t number, const char* t5,
                         int16_t kind);
// Writes one line into the ring (nothing for an empty text), overwriting the oldest.
void add_log_line(const char* text, int16_t kind);
// Writes a text of any length as lines of the ring, each broken at a space (a word longer than a
// line is cut), so that nothing of it is lost to the ring's 79 characters.
void add_log_text(const char* text, int16_t kind);
// While set, every line bound for the ring goes here instead, whole: as composed, neither cut to
// the ring's 79 characters nor padded, and none lost to the ring's 60. The data checker collects
// what the game's readers log this way, in a list of its own; the game never sets it.
using log_line_sink = void (*)(const char* text, int16_t kind);
extern log_line_sink log_sink;
void add_log_line_plain(const char* text, int16_t ignored);
void add_log_line_parts(const char* t1, const char* t2, const char* t3, const char* t4, int32_t number, const char* t5,
                        int16_t ignored);
// Composes as print_message_parts does, cuts to 79 characters and logs in the given colour.
// Script and definition-file errors come through here with the script name and line number.
void add_log_line_parts_color(const char* t1, const char* t2, const char* t3, const char* t4, int32_t number,
                              const char* t5, int16_t kind, int16_t ignored);
// "Debug Nums: a b c d" in green.
void print_nums(int16_t a, int16_t b, int16_t c, int16_t d);
// Every line empty and of kind 0; the write position stays.
void clear_message_log();

// ---- faults in the game's files ------------------------------------------------------------------

// A fault in a file of the game that the player can mend or replace (a damaged picture, sound
// or settings file), named once where the player is looking. Always a red line in the log. On
// the title screen and the screens opened from it (and before the window opens) it is kept for
// the title's message line until play begins, since the title shows no log; in play, while the
// console is hidden, it shows in the floating message box as well.
void report_file_fault(const char* text);

// The faults kept for the title, oldest first: the first four texts whole, and how many came
// after them.
constexpr int title_fault_count = 4;
constexpr int title_fault_size = 160;
extern char title_faults[title_fault_count][title_fault_size];
extern int16_t title_faults_kept;
extern int16_t title_faults_more;
// Play begins: the title has shown what it kept.
void clear_title_faults();

// Start-of-run state: the ring empty and written from slot 0, no faults kept.
void construct_message_log_tables();

// The log's scroll bar: 60 lines, 6 visible, positions 0-54. Hidden until the panel layout
// first places it.
constexpr int log_visible_lines = 6;
constexpr int16_t log_last_scroll_pos = log_line_count - log_visible_lines;
extern scroll_bar log_scroll_bar;
// The panel layout's placement of the bar, every frame: the first sets it up over the 60 lines
// at the end position, later ones only move it.
void place_log_scroll_bar(int16_t left, int16_t top, int16_t height);
