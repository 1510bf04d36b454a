#pragma once
// What the procedure table and the function tables share: the script kinds a command serves,
// the tests its number arguments are held to, and the lines it refuses them with. A command's
// row names its tests; the dispatchers refuse a call through them before the command runs, and
// the checker holds a script's literal arguments to the very same tests, so the two cannot
// disagree on what a script may pass.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "script/tokenizer.h"

// Every creature and map object keeps ten memory cells for its scripts.
inline constexpr int memory_cell_count = 10;

// Script kinds as a row names those it serves, one bit each. Records of no script kind (data
// files, text libraries, a record not yet read) share the last bit: only commands that serve
// every kind serve them.
enum : uint8_t {
  serves_dialogue = 1u << 0,
  serves_creature = 1u << 1,
  serves_object = 1u << 2,
  serves_zone = 1u << 3,
  serves_other = 1u << 7,
  serves_none = 0,
  // The scripts whose owner stands on the map: a creature, a map object.
  serves_owner_on_map = serves_creature | serves_object,
  // The scripts whose owner keeps a current state: the zone, a creature, a map object.
  serves_owner_state = serves_zone | serves_creature | serves_object,
  serves_all = 0xFF,
};
inline uint8_t script_kind_bit(int16_t kind) {
  switch (kind) {
    case script_kind_dialogue: return serves_dialogue;
    case script_kind_creature: return serves_creature;
    case script_kind_object: return serves_object;
    case script_kind_zone: return serves_zone;
    default: return serves_other;
  }
}

// What an argument names, each with the one test the game holds it to. Creature slots are
// 0-229, object slots 0-599; scripts name creature group g as 1000 + g and map object slot s,
// where a who-id is wanted, as 1000 + s. "The owner" is accepted only in the script kinds that
// have one: a creature script's creature, an object script's object.
enum class value_test : uint8_t {
  none,
  range,                       // low to high
  flag,                        // a stuff-done flag: its row here, its column in the next argument
  tile,                        // a tile of the zone map: x here, y in the next argument
  campaign_zone,               // a zone the campaign holds (0-99 while none is read)
  codex_entry,                 // a codex entry: a flag of row 101 whose subject the codex library holds
  character,                   // -1 the owner creature, a creature slot, or a creature group
  creature_or_owner,           // -1 the owner creature, or a creature slot
  creature_or_negative_owner,  // any negative number the owner creature, or a creature slot
  object_or_owner,             // -1 the owner object, or an object slot
  object_or_negative_owner,    // any negative number the owner object, or an object slot
  target,                      // -1 none, a creature slot, or a creature group
  who_or_negative,             // negative (the owner), a creature slot, or 1000 + an object slot
  negative_needs_owner,        // a negative number (the owner) only where the owner is on the map
  actor,                       // 1000 and above any group, negative the owner creature, or a creature slot
  actor_in_groups,             // the same, with the group one of the table's
  creature_or_group,           // 1000 and above any group, or a creature slot
  creature_owner_or_group,     // 1000 and above any group, -1 the owner creature, or a creature slot
};

// How a refused argument is told, and what the refusal does to the run.
enum class refusal_style : uint8_t {
  call_error,      // "<script><the command's call error><line>." in the normal colour; the script is
                   // flagged (a procedure's run ends; a function answers -1)
  out_of_range,    // "<script> Error: <what> out of range in line <line>." in red; the call does nothing
  bad_value,       // "<script> Error: Bad <what> <value> in line <line>." in red; the call does nothing
  logged,          // <what> as it stands, in red, in the log; the call does nothing
  shown,           // <what> as it stands, in red, as a message (the log, or a box when it is hidden)
  logged_value,    // "Error: <what> <value> out of range." in red; the call does nothing
  unflagged_line,  // "<script><what><line>." in the normal colour, the script not flagged; a
                   // procedure's run ends, a function answers -1
};

// One test of a command's row: the argument it reads, the test, and how a refusal is told.
struct argument_check {
  value_test test = value_test::none;
  uint8_t arg = 0;
  refusal_style style = refusal_style::call_error;
  int16_t low = 0, high = 0;  // range: the values accepted
  const char* what = nullptr;
};

// The checks a row holds, in the order a call is refused by them.
inline constexpr int max_argument_checks = 4;
struct argument_checks {
  argument_check at[max_argument_checks] = {};
  int count = 0;
  constexpr argument_checks() = default;
  constexpr argument_checks(std::initializer_list<argument_check> list) {
    for (const argument_check& c : list) add(c);
  }
  constexpr void add(const argument_check& c) {
    if (count >= max_argument_checks) throw "a row holds at most four argument checks";
    at[count++] = c;
  }
  constexpr const argument_check* begin() const { return at; }
  constexpr const argument_check* end() const { return at + count; }
};

// The checks as rows write them.
constexpr argument_check in_range(int arg, int low, int high, refusal_style style, const char* what = nullptr) {
  return {value_test::range,         static_cast<uint8_t>(arg),  style,
          static_cast<int16_t>(low), static_cast<int16_t>(high), what};
}
constexpr argument_check holds(value_test test, int arg, refusal_style style = refusal_style::call_error,
                               const char* what = nullptr) {
  return {test, static_cast<uint8_t>(arg), style, 0, 0, what};
}

// The argument values of a call as the interpreter hands them to a command: each 16-bit value
// in a 32-bit cell of its own, written whole as the interpreter works the argument out. A
// handler reads an argument back moments later: were two 16-bit values packed side by side, a
// handler reading one of them as a 32-bit word (as compilers do) would read across the two
// writes, and the processor could not hand it the written value straight from its store
// buffer: a stall of a dozen cycles on every call of a two-argument function.
using argument_cell = int32_t;

// The test itself, for arguments `values` in a script of `kind`: true when it refuses them.
// Ranges, nearly every check there is, are tested here; the others out of line.
bool special_argument_refused(const argument_check& c, int16_t kind, const argument_cell* values);
inline bool argument_refused(const argument_check& c, int16_t kind, const argument_cell* values) {
  if (c.test == value_test::range) {
    const argument_cell v = values[c.arg];
    return v < c.low || v > c.high;
  }
  return special_argument_refused(c, kind, values);
}
// The first of `checks` that refuses the arguments, or null.
inline const argument_check* first_refusal(const argument_checks& checks, int16_t kind, const argument_cell* values) {
  for (const argument_check& c : checks)
    if (argument_refused(c, kind, values)) return &c;
  return nullptr;
}
// How many arguments a check reads (a flag or a tile two, any other one).
int checked_argument_count(const argument_check& c);

// A refusal as the game tells it: the whole line, its colour, and whether the line names the
// script and the line of the call (those that do not are a message of their own).
struct refusal_line {
  std::string text;
  int16_t colour = 0;
  bool names_script = true;
};
// The line check `c` refuses the arguments `values` of a call at `line` of script `script` with;
// `call_error` is the command's own call-error message.
refusal_line compose_refusal(const argument_check& c, const char* script, int line, const argument_cell* values,
                             const char* call_error);
