#pragma once
// The procedure table: the names scripts call procedures by and the kinds of their arguments.
// The dispatcher checks a call's arguments against its row and runs the procedure.
#include <cstdint>

struct script_record;
struct procedure_args;

inline constexpr int procedure_table_size = 170;  // 0-163 used, 164-169 empty
inline constexpr int procedure_count = 164;

// Argument kinds of the parameter table: -1 none, 0 number, 1 location, 2 string.
struct procedure_row {
  const char* name;
  int8_t params[5];
};
extern const procedure_row procedure_table[procedure_table_size];

// The line a call of procedure `index` gets from a script of `kind` the procedure does not serve
// (" Error: Dialogue-only procedure in line " or " Error: Procedure call error in line "), or
// null when it serves that kind. The dispatcher refuses such a call before running anything.
const char* procedure_kind_refusal(int index, int16_t kind);
// True when the collected argument kinds fit the procedure's row of the parameter table.
bool procedure_arguments_fit(int index, const procedure_args& args);

// Runs procedure `index` with the collected arguments; `line` is the line of the procedure's
// token. True when the script's run must end after this statement.
bool run_script_procedure(script_record& record, int index, int line, const procedure_args& args);

// Shared by the procedure families. A creature argument of -1 to 229: -1 is the owner, which
// only a creature script has; -1 when the argument names no creature.
int creature_or_owner(const script_record& r, int x);
// " Error: Procedure call error in line " against the script; answers true (the run ends).
bool procedure_call_error(script_record& record, int line);
