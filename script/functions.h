#pragma once
// The built-in value functions of the script language, one row each: its name, its number in
// its table, the script kinds it serves, the values it refuses and the handler that computes
// it. There is a table by the number of parameters (0 to 3, the token kinds 13, 10, 11 and 12)
// and one of the location functions. The tokenizer reads the names from the rows, the
// evaluator calls every function through them, and the checker holds a script's calls with
// literal arguments to them. The numbers are fixed: saved script states hold function tokens
// by number.
#include <cstdint>

#include "script/script_commands.h"
#include "world/geometry.h"

struct script_record;

// One call as a handler sees it: the script, the line of the function's token, and its
// arguments x, y, z, each in a cell of its own (see argument_cell).
struct function_call {
  script_record& r;
  int line;
  argument_cell args[3];
  int16_t x() const { return static_cast<int16_t>(args[0]); }
  int16_t y() const { return static_cast<int16_t>(args[1]); }
  int16_t z() const { return static_cast<int16_t>(args[2]); }
};

// A handler works the value out from the call; a row reaches it through its entry, which takes
// the call's parts straight as parameters and builds the call around the handler's own code
// (`entered`): the evaluator calls a function at nearly every step of some scripts, and its
// arguments then go from the evaluator's registers to the handler's without passing through
// memory. The location functions answer a point.
using function_handler = int16_t (*)(function_call&);
using location_handler = point (*)(function_call&);
using function_entry = int16_t (*)(script_record& r, int line, int16_t x, int16_t y, int16_t z);
using location_entry = point (*)(script_record& r, int line, int16_t x);

template <function_handler Handler>
int16_t entered(script_record& r, int line, int16_t x, int16_t y, int16_t z) {
  function_call c{r, line, {x, y, z}};
  return Handler(c);
}
template <location_handler Handler>
point entered_location(script_record& r, int line, int16_t x) {
  function_call c{r, line, {x, 0, 0}};
  return Handler(c);
}

struct function_row {
  const char* name = nullptr;
  int16_t number = -1;
  // The numbered ranges of the creature and object functions: a script of another kind gets
  // `only_refusal` (" Error: Creature-only function in line ", ...) and the answer 0 from the
  // no-parameter table, -1 from the others.
  uint8_t only = serves_all;
  const char* only_refusal = nullptr;
  // The kinds whose scripts the function can answer at all: elsewhere it is the call error.
  uint8_t needs = serves_all;
  argument_checks checks;
  function_entry run = nullptr;
  location_entry locate = nullptr;  // the location functions' entry, in place of `run`
  // Worked out from the above, for the evaluator's quick path: 1 when the function serves every
  // script kind and each of its checks is a plain range, and then the values each argument may
  // take (from low, span more; an argument no check reads may take any).
  uint8_t quick = 1;
  int16_t quick_low[3] = {INT16_MIN, INT16_MIN, INT16_MIN};
  uint16_t quick_span[3] = {UINT16_MAX, UINT16_MAX, UINT16_MAX};

  constexpr function_row& settle() {
    quick = (only & needs) == serves_all ? 1 : 0;
    for (const argument_check& c : checks) {
      if (c.test != value_test::range || c.arg >= 3 || quick_span[c.arg] != UINT16_MAX) {
        quick = 0;
        continue;
      }
      quick_low[c.arg] = c.low;
      quick_span[c.arg] = static_cast<uint16_t>(c.high - c.low);
    }
    return *this;
  }
};

// Rows as the tables write them.
constexpr function_row value_function(const char* name, int number, function_entry run, argument_checks checks = {},
                                      uint8_t needs = serves_all) {
  function_row row;
  row.name = name;
  row.number = static_cast<int16_t>(number);
  row.run = run;
  row.checks = checks;
  row.needs = needs;
  return row.settle();
}
constexpr function_row only_from(uint8_t kinds, const char* refusal, function_row row) {
  row.only = kinds;
  row.only_refusal = refusal;
  return row.settle();
}
constexpr function_row location_function(const char* name, int number, location_entry locate,
                                         argument_checks checks = {}, uint8_t needs = serves_all) {
  function_row row = value_function(name, number, nullptr, checks, needs);
  row.locate = locate;
  return row.settle();
}

// The tables: the no-, one-, two- and three-parameter functions, then the location functions.
enum function_table : uint8_t {
  function_table_0,
  function_table_1,
  function_table_2,
  function_table_3,
  function_table_location,
};
inline constexpr int function_table_count = 5;
// The numbers each table has room for: 40, 60, 30, 30 and 30 (not all of them are used).
inline constexpr int function_table_sizes[function_table_count] = {40, 60, 30, 30, 30};

// A table as its rows stand, one row per function, and the same laid out by number for the
// calls (built from the rows when the program is compiled; a number no function has holds an
// empty row).
struct function_rows {
  const function_row* rows;
  int count;
};
function_rows function_table_rows(int table);
const function_row* function_row_of(int table, int index);

// The call error of each table: " Error: Function call error (no parameters) in line " and the
// like, " Error: Location-returning function error in line " for the location functions.
const char* function_call_error_message(int table);

// The line a call of function `index` of `table` gets from a script of `kind` before anything
// runs (the kind it does not serve), or null when it serves that kind.
const char* function_kind_refusal(int table, int index, int16_t kind);
// The line a call with the arguments `args` gets from the first of the row's checks that
// refuses them, looking only at the arguments marked literal in `literal` (all when null); null
// when none does.
const char* function_value_refusal(int table, int index, int16_t kind, const argument_cell* args,
                                   const uint8_t* literal);

// The value functions; each answers the value, or -1 after a call error (the script is flagged).
int16_t call_script_function0(script_record& record, int index, int line);
int16_t call_script_function1(script_record& record, int index, int16_t x, int line);
int16_t call_script_function2(script_record& record, int index, int16_t x, int16_t y, int line);
int16_t call_script_function3(script_record& record, int index, int16_t x, int16_t y, int16_t z, int line);
// The location functions; (-1, -1) after an error.
point call_location_function(script_record& record, int index, int16_t x, int line);
