#include "world/error_routines.h"

#include <cstdio>

#include "kit/message_box.h"
#include "world/message_log.h"
#include "world/utilities.h"

void fatal_error_box(const char* title, const char* text, int16_t fatal_flag) {
  if (title == nullptr) title = "";
  if (text == nullptr) text = "";
  std::fprintf(stderr, "%s: %s\n", title, text);
  std::fflush(stderr);
  // After a fatal error the game is only on its way out, and what later steps report is the
  // echo of that failure: the player is shown the first message alone.
  if (!fatal_error_raised) kit::show_message_box(title, text);
  if (fatal_flag == 1) {
    quit_flag = 1;
    fatal_error_raised = 1;
  }
}

void fatal_error(const char* text) { fatal_error_box("Druvel Error", text, 1); }

void unfilled_seam_error(const char* seam) {
  char text[160];
  std::snprintf(text, sizeof text, "Start-up error: Nothing answers the %s seam.", seam ? seam : "");
  fatal_error(text);
}

void print_error_message(const char* text) { print_message(text, 1); }
