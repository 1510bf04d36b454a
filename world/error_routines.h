#pragma once
// The error routines every subsystem calls.
#include <cstdint>

// The one routine for fatal conditions: writes the title and text to standard error, shows them
// in a message box when there is a display, and with fatal flag 1 sets the quit flag, so the
// main loop ends at the end of its pass. Nothing quits without a word. After the first fatal
// error no further box is shown (standard error still gets every text), and the program's exit
// status reports the failure.
void fatal_error_box(const char* title, const char* text, int16_t fatal_flag);
// fatal_error_box("Druvel Error", text, 1): an unwritable settings file, campaign-file errors,
// save files that cannot be opened.
void fatal_error(const char* text);
// A call through an entry of a seam's table that nothing filled: a fatal error naming the seam.
// The floor above fills every table at the start of run, so this is a fault of the program,
// never of the data; the entry then gives the answer that refuses its request.
void unfilled_seam_error(const char* seam);
// print_message(text, 1): a red log line, or the floating message box for long texts.
void print_error_message(const char* text);
