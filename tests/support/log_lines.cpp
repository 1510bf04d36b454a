/*
 * Reads the message log's ring of lines back for tests: each reader turns a distance from the
 * newest line into a slot, and shown_message prefers the message box text when it is set with
 * range -1.
 */
#include "support/log_lines.h"

#include "world/message_log.h"
#include "world/notices.h"

namespace test_support {

namespace {
int slot_back(int back) {
  // C++ % keeps the sign of the left side, so with log_next_line 0 and back 0 this gives -1,
  // wrapped to the last slot.
  int slot = (log_next_line - 1 - back) % log_line_count;
  return slot < 0 ? slot + log_line_count : slot;
}
}  // namespace

std::string newest_log_line(int back) {
  std::string s = log_lines[slot_back(back)];
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

int16_t newest_log_kind(int back) { return log_line_kinds[slot_back(back)]; }

int count_log_lines(const std::string& text) {
  int n = 0;
  for (int back = 0; back < log_line_count; ++back)
    if (newest_log_line(back) == text) ++n;
  return n;
}

std::string shown_message() {
  if (terrain_string[0] != '\0' && terrain_string_range == -1) return terrain_string;
  return newest_log_line();
}

void clear_shown() {
  clear_message_log();
  terrain_string[0] = '\0';
}

}  // namespace test_support
