/*
 * Builds and runs small scripts from text in tests. load_script resets the global tables and the
 * message log, then tokenizes the text into a record. zone_script wraps declarations and
 * statements in a zone script, and run_zone_statements joins the two and executes state 0.
 * int_variable reads a variable back after a run, and make_test_dialogue installs a dialogue
 * script.
 */
#include "support/script_cases.h"

#include "script/tokenizer.h"

#include "script/instances.h"

#include "script/dialogue.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ui/message_log.h"
#include "script/global_tables.h"
#include "world/message_log.h"

namespace test_support {

bool load_script(script_record& record, int16_t kind, std::string_view text, int16_t owner) {
  construct_global_tables();
  clear_message_log();
  init_script(record);
  const bool ok = tokenize_script_text(record, kind, "test.txt", text);
  // The owner is set after tokenizing, whether or not tokenizing succeeded.
  record.owner = owner;
  return ok;
}

std::string zone_script(std::string_view declarations, std::string_view statements) {
  std::string s = "beginzonescript;\nvariables;\n";
  s += declarations;
  s += "\nbody; beginstate 0;\n";
  s += statements;
  s += "\nbreak;\n";
  return s;
}

bool run_zone_statements(script_record& record, std::string_view declarations, std::string_view statements) {
  if (!load_script(record, script_kind_zone, zone_script(declarations, statements))) return false;
  // State 0 matches the beginstate 0 that zone_script writes.
  set_owner_script_state(record, 0);
  return exec_zone_script(record);
}

int16_t int_variable(const script_record& record, const char* name) {
  // A linear search by exact name, in which the first match wins.
  for (int v = 0; v < int_variable_count; ++v)
    if (std::strcmp(record.int_names[v], name) == 0) return record.int_values[v];
  // A missing name fails the test without stopping it, and 0 is returned.
  ADD_FAILURE() << "no int variable " << name;
  return 0;
}

bool make_test_dialogue(std::initializer_list<int16_t> tags) {
  std::string text = "begintalkscript;\n";
  for (int16_t tag : tags)
    text += "begintalknode; tag = " + std::to_string(tag) + "; text1 = \"Tag " + std::to_string(tag) + ".\";\n";
  // Replaces any previous dialogue script without resetting the world first.
  zone_dialogue_script = std::make_unique<script_record>();
  // Parsing runs only if tokenizing succeeded.
  return tokenize_script_text(*zone_dialogue_script, script_kind_dialogue, "testdlg.txt", text) &&
         parse_dialogue_script(*zone_dialogue_script);
}

}  // namespace test_support
