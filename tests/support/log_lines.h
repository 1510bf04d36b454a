#pragma once
// Reading the message log back in tests.
#include <cstdint>
#include <string>

namespace test_support {

// The line written `back` lines before the newest (0 = the newest), without its padding.
std::string newest_log_line(int back = 0);
// Its colour kind.
int16_t newest_log_kind(int back = 0);
// How many of the log's lines read exactly the text.
int count_log_lines(const std::string& text);
// What the player was last told: the floating message box takes the long texts (and every
// text while the console is hidden), the log the rest.
std::string shown_message();
// The log and the message box emptied.
void clear_shown();

}  // namespace test_support
