#pragma once
// Zone, creature and object scripts are state machines: the owner keeps a current state number,
// and running the script executes the statements of that state up to its `break`. This module
// holds the script record (one tokenized script with its variables and literals), the statement
// interpreter with its step limit, and the four entry points that run an owner's state.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "world/geometry.h"
#include "script/expressions.h"
#include "script/script_commands.h"
#include "script/tokenizer.h"

// One loaded script of any kind. In memory the token array, the literals and the string
// variables' texts are owned containers; in a save game the record is the 8836-byte block of
// the file layout below, written and read field by field (the pointer fields carry nothing).
struct script_record {
  char name[script_name_size] = {};  // file name with extension, NUL-terminated
  int16_t kind = script_kind_none;
  std::vector<script_token> tokens;  // token_capacity + 2 slots; kind 0 past the last token
  int32_t token_capacity = 0;
  uint8_t error_flag = 0;  // once set, the script never runs again
  int16_t owner = 0;       // creature slot, object slot, zone number, -1 dialogue, library number
  char int_names[int_variable_count][variable_name_size] = {};
  int16_t int_values[int_variable_count] = {};
  char location_names[location_variable_count][variable_name_size] = {};
  point location_values[location_variable_count] = {};
  char string_names[string_variable_count][variable_name_size] = {};
  std::optional<std::string> string_texts[string_variable_count];
  std::vector<std::string> literals;  // the literal table, filled in order (at most 1900)

  // Not saved: look-ups built with the tokens (index_script_tokens), one entry per token slot.
  // A run asks for matching brackets and statement ends at nearly every step; scanning for them
  // each time would let one big script stall the game for seconds.
  std::vector<int32_t> bracket_partners;  // the matching bracket of a bracket token, else -1
  std::vector<int32_t> statement_stops;   // the first `;` or `{` at or after a token, else -1
  // Not saved: where the states are declared, built with the tokens, so starting a state is not
  // a walk through every declaration before it. Holds the first declaration of each number
  // after the body, up to the first declaration without a number (`unnumbered_state`, -1
  // none), which the walk would stop at; `state_index_size` is the token count it was built for.
  std::unordered_map<int16_t, int32_t> state_declarations;
  int32_t body_token = -1;
  int32_t unnumbered_state = -1;
  size_t state_index_size = 0;
  // Not saved: the expressions translated from the tokens, so an evaluation never turns infix
  // into postfix again (script/expressions.h).
  expression_cache expressions;

  // Not saved: the lines of the number literals the tokenizer cut to 16 bits (40000 reads as
  // -25536), for the data checker; the game runs them as cut.
  std::vector<int16_t> wrapped_number_lines;

  // Not saved: counts every error reported against this record, so a caller can tell whether
  // an evaluation or a run of its own raised one even when the flag was already set.
  uint32_t error_count = 0;

  // Not saved: how many runs of this record are in progress (runs nest when a procedure starts
  // another state of the same script), and whether the instance was stopped meanwhile: its
  // owner died, was replaced or left with the zone. A stopped record is never run again; it is
  // freed when its last run has finished its statement (delete_script defers the free).
  int32_t run_depth = 0;
  uint8_t stopped = 0;
};

// The record's file layout (save games), little-endian, 32-bit pointer fields written as 0.
namespace script_file {
inline constexpr int size = 8836;
inline constexpr int name = 0;
inline constexpr int kind = 20;
inline constexpr int token_array = 24;
inline constexpr int token_capacity = 28;
inline constexpr int error_flag = 32;
inline constexpr int owner = 34;
inline constexpr int int_names = 36;
inline constexpr int int_values = 436;
inline constexpr int location_names = 476;
inline constexpr int location_values = 676;
inline constexpr int string_names = 756;
inline constexpr int string_texts = 1156;
inline constexpr int literals = 1236;
static_assert(int_names + int_variable_count * variable_name_size == int_values);
static_assert(int_values + int_variable_count * 2 == location_names);
static_assert(location_names + location_variable_count * variable_name_size == location_values);
static_assert(location_values + location_variable_count * 8 == string_names);
static_assert(string_names + string_variable_count * variable_name_size == string_texts);
static_assert(string_texts + string_variable_count * 4 == literals);
static_assert(literals + max_literals * 4 == size);
}  // namespace script_file

// A new record: empty name, kind -1, no tokens, flag clear, owner 0, no variables.
void init_script(script_record& record);
// Frees the literals, the token array and the string variables' texts (clearing their names).
void destroy_script(script_record& record);

// Writes the record's 8836-byte save-game block. Tokens, literals and string texts are not
// saved; the script is tokenized again from its file after a load.
void serialise_script_record(const script_record& record, uint8_t* out);
// The block of a slot that has no script instance: every byte 0 but the kind, -1.
void serialise_absent_script_record(uint8_t* out);
// Reads a save-game block into a fresh record (no tokens, no literals, no string texts).
// Names are cut to fit and NUL-terminated. False, with the record left new, when the kind is
// not one of -1 to 5; a kind of -1 (no instance) also answers false.
bool deserialise_script_record(const uint8_t* in, script_record& record);

// Frees a record that delete_script stopped while it was running, once no run of it is left
// (the interpreter calls it when a run ends; nothing for a record that was never stopped).
void release_stopped_script(script_record& record);

// Index of the first statement token of state n, or -1 (errors are logged and flag the script).
int32_t find_script_state(script_record& record, int16_t n);

// Executes statements from token `start` until a `break`, a procedure that ends the run, or an
// error. True when the run ended at a break or by a procedure, false on an error or when it
// cannot start (start below 1, error flag set).
bool run_script_statements(script_record& record, int32_t start);

// Run the owner's current state; true when a state ran.
bool exec_zone_script(script_record& record);
bool exec_char_script(script_record& record);
bool exec_new_char_script(script_record& record);  // the first run after creation
bool exec_object_script(script_record& record);

// Builds the record's bracket and statement-end look-ups from its tokens (the tokenizer calls it
// after a successful scan). The queries below answer the same with or without them.
void index_script_tokens(script_record& record);
// Works out the plans of the record's statements from its tokens and translated expressions
// (index_script_tokens calls it); a run follows a plan where there is one.
void plan_script_statements(script_record& record);

// Bracket queries over the token array.
// For ( or { the matching ) or } forward, for ) or } the matching opener backward; -1 otherwise.
int32_t find_matching_bracket(const script_record& record, int32_t i);
// The first ; met before any {, or once a { is met the } that closes it; -1 when none.
int32_t find_statement_end(const script_record& record, int32_t i);
// For a } at i: the control word owning its block (the `else`, or the `if`/`while` before the
// condition's parentheses); logs the error, flags the script and answers -1 when there is none.
int32_t find_bracket_owner(script_record& record, int32_t i);

// The arguments of one procedure call as the interpreter collects them, each value in a cell of
// its own (see argument_cell). Each call has its own, so a script run nested inside a procedure
// or a function cannot disturb another call's arguments.
inline constexpr int procedure_argument_count = 5;
enum : int16_t {
  arg_none = -1,
  arg_number = 0,
  arg_location = 1,
  arg_literal = 2,
  arg_string_var = 3,
};
struct procedure_args {
  int16_t kinds[procedure_argument_count] = {arg_none, arg_none, arg_none, arg_none, arg_none};
  argument_cell values[procedure_argument_count] = {};
  point locations[procedure_argument_count] = {};
};

// One procedure call as a script's text makes it, read without running it: the arguments a run
// would collect, with the value of each number argument that is a literal number (`is_literal`),
// so a reader can check those against the ranges the procedure names.
struct script_call_seen {
  int16_t index = 0;
  int line = 0;
  procedure_args args;
  uint8_t is_literal[procedure_argument_count] = {};
};

// Reads the statements from token `start` up to the `break` that ends them (a state's, or a
// dialogue node's code) the way a run reads them, but every branch and without running any:
// the first fault a run through them would meet is logged as the run would log it and flags the
// script. Procedure calls are checked against the procedure table (argument kinds, the script
// kinds it serves) and, when `calls` is given, added to it. True when no fault was found.
bool check_script_statements(script_record& record, int32_t start, std::vector<script_call_seen>* calls);
// Reads a whole zone, creature or object script so: its header, `body;`, and each state's
// statements. A state number used twice is reported (only the first is ever run). Each state is
// read on its own, so one fault per state is reported. True when no fault was found.
bool check_script_states(script_record& record, std::vector<script_call_seen>* calls);

// The current state number kept by the record's owner (zone, creature or object); -1 for
// owners that keep none (dialogue, data files, text libraries, an owner out of range).
int16_t get_owner_script_state(const script_record& record);
void set_owner_script_state(const script_record& record, int16_t state);
