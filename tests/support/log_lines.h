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

}  // namespace test_support
