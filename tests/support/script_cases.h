#pragma once
// Small scripts written in the tests: building the text and tokenizing it from memory.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "script/interpreter.h"

namespace test_support {

// Resets the world (start-of-run construction and an empty log), then tokenizes `text` into a
// fresh record as a script of `kind` named "test.txt" with the given owner.
bool load_script(script_record& record, int16_t kind, std::string_view text, int16_t owner = 0);

// A zone script declaring `declarations` (line 3) whose state 0 runs `statements` (from line 5)
// and then breaks.
std::string zone_script(std::string_view declarations, std::string_view statements);

// Loads `zone_script(declarations, statements)` as the zone script of zone 0, with the zone
// state at 0, and runs it; answers exec_zone_script's result.
bool run_zone_statements(script_record& record, std::string_view declarations, std::string_view statements);

// The value of the int variable named `name`; fails the test when there is none.
int16_t int_variable(const script_record& record, const char* name);

// Makes a small zone conversation the world's dialogue script: one node for each tag, each
// saying its tag. False when it did not parse.
bool make_test_dialogue(std::initializer_list<int16_t> tags);

}  // namespace test_support
