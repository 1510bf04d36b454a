#pragma once
// The procedure table: one row per procedure with everything the game knows of it (its name,
// its number, the kinds of its arguments, the script kinds it serves, the values it refuses and
// the handler that runs it). The tokenizer reads the names from it, the dispatcher checks and
// runs every call through it, and the checker holds the calls a script's text makes to it.
// The numbers are fixed: saved script states hold procedure tokens by number.
#include <cstdint>
#include <vector>

#include "script/script_commands.h"

struct script_record;
struct procedure_args;
struct procedure_call;
struct script_call_seen;

inline constexpr int procedure_table_size = 170;  // numbers 0-163 are used, 164-169 are free
inline constexpr int procedure_count = 164;
inline constexpr int procedure_argument_slots = 5;

using procedure_handler = void (*)(procedure_call&);

// Argument kinds: -1 none, 0 a number, 1 a location, 2 a string (a literal or a string variable).
struct procedure_row {
  const char* name = nullptr;
  int16_t number = -1;
  int8_t params[procedure_argument_slots] = {-1, -1, -1, -1, -1};
  uint8_t serves = serves_all;
  argument_checks checks;
  procedure_handler run = nullptr;
};

// A row as the tables write it. `kinds` lists the arguments in order: N a number, L a location,
// S a string, C a character (a number naming a creature: -1 the owner, a slot, or 1000 + a
// group) and O a map object (-1 the owner object, or a slot); a C or an O that names nothing is
// the call error, checked before the row's own `checks`.
constexpr procedure_row procedure(const char* name, int number, const char* kinds, uint8_t serves,
                                  procedure_handler run, argument_checks checks = {}) {
  procedure_row row;
  row.name = name;
  row.number = static_cast<int16_t>(number);
  row.serves = serves;
  row.run = run;
  for (int i = 0; kinds[i] != '\0'; ++i) {
    if (i >= procedure_argument_slots) throw "a procedure takes at most five arguments";
    const char k = kinds[i];
    row.params[i] = k == 'L' ? 1 : k == 'S' ? 2 : 0;
    if (k == 'C') row.checks.add(holds(value_test::character, i));
    if (k == 'O') row.checks.add(holds(value_test::object_or_owner, i));
    if (k != 'N' && k != 'L' && k != 'S' && k != 'C' && k != 'O') throw "an argument kind is N, L, S, C or O";
  }
  for (const argument_check& c : checks) row.checks.add(c);
  return row;
}

// The rows are kept in two runs by number, each with its procedures' handlers
// (script/world_procedures.cpp: 0-81, script/play_procedures.cpp: 82-163).
inline constexpr int first_play_procedure = 82;
extern const procedure_row world_procedure_rows[first_play_procedure];
extern const procedure_row play_procedure_rows[procedure_count - first_play_procedure];

// The row of procedure `index`, or null for a number no procedure has.
inline const procedure_row* procedure_row_of(int index) {
  if (index < 0 || index >= procedure_count) return nullptr;
  if (index < first_play_procedure) return &world_procedure_rows[index];
  return &play_procedure_rows[index - first_play_procedure];
}

// The line a call gets from a script of `kind` the procedure does not serve
// (" Error: Dialogue-only procedure in line " or " Error: Procedure call error in line "), or
// null when it serves that kind.
const char* procedure_kind_refusal(const procedure_row& row, int16_t kind);
// True when the collected argument kinds fit the row: nothing, a number, a location or a string
// (a literal or a string variable) in each position, as the row asks.
bool procedure_arguments_fit(const procedure_row& row, const procedure_args& args);

inline constexpr const char* procedure_call_error_message = " Error: Procedure call error in line ";

// Runs procedure `index` with the collected arguments; `line` is the line of the procedure's
// token. True when the script's run must end after this statement.
bool run_script_procedure(script_record& record, int index, int line, const procedure_args& args);

// What the dispatcher would refuse a call with that a script's text makes, found from its
// literal arguments alone: for each row check whose arguments are all literal numbers and that
// refuses them, the line the game would give, for a script named `script` of `kind`.
std::vector<refusal_line> literal_argument_refusals(const script_call_seen& call, const char* script, int16_t kind);
