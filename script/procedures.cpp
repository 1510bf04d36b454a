// The procedure dispatcher (see script/procedures.h); the rows and their handlers are in
// script/world_procedures.cpp and script/play_procedures.cpp.
#include "script/procedures.h"

#include <string>

#include "script/interpreter.h"
#include "script/procedure_call.h"
#include "script/script_errors.h"
#include "script/script_world.h"
#include "world/map_body.h"
#include "world/message_log.h"

// Holds each argument slot's kind to the row's parameter kind. A parameter kind of 2 takes either
// a literal or a string variable, and any other kind must match exactly. One mismatch refuses the
// whole call.
bool procedure_arguments_fit(const procedure_row& row, const procedure_args& args) {
  for (int i = 0; i < procedure_argument_count; ++i) {
    const int wanted = row.params[i];
    const int16_t got = args.kinds[i];
    const bool ok = wanted == 2 ? (got == arg_literal || got == arg_string_var) : got == wanted;
    if (!ok) return false;
  }
  return true;
}

// Null when the script's kind bit is among the kinds the row serves. Otherwise a dialogue-only row
// gets its own message, and every other row gets the general call error message.
const char* procedure_kind_refusal(const procedure_row& row, int16_t kind) {
  if ((row.serves & script_kind_bit(kind)) != 0) return nullptr;
  return row.serves == serves_dialogue ? " Error: Dialogue-only procedure in line " : procedure_call_error_message;
}

namespace {

// A call refused by one of its row's checks, as the game tells it; true when the run ends.
bool refuse(script_record& record, const argument_check& c, int line, const procedure_args& args) {
  // The refusal's style decides where the composed line goes. call_error logs it, flags the script
  // and ends the run. unflagged_line logs it and ends the run without flagging. shown prints it as
  // a message and lets the run go on. Any other style only logs it and goes on.
  const refusal_line told = compose_refusal(c, record.name, line, args.values, procedure_call_error_message);
  switch (c.style) {
    case refusal_style::call_error:
      add_log_line(told.text.c_str(), told.colour);
      flag_script_error(record);
      return true;
    case refusal_style::unflagged_line: add_log_line(told.text.c_str(), told.colour); return true;
    case refusal_style::shown: print_message(told.text.c_str(), told.colour); return false;
    default: add_log_line(told.text.c_str(), told.colour); return false;
  }
}

}  // namespace

// The checks run in a fixed order: the row exists, the argument kinds fit, the script kind is
// served, then the row's own argument checks. The first failure decides the outcome, and the
// handler runs only when all of them pass. Returns true when the script's run ends.
bool run_script_procedure(script_record& record, int index, int line, const procedure_args& args) {
  const procedure_row* row = procedure_row_of(index);
  if (row == nullptr) {
    add_log_line("Peculiar error. Undefined function called.", log_red);
    return true;
  }
  if (!procedure_arguments_fit(*row, args)) {
    script_error(record, " Error: Wrong number/type of procedure parameters in line ", line, log_normal);
    return true;
  }
  if (const char* refusal = procedure_kind_refusal(*row, record.kind)) {
    script_error(record, refusal, line, log_normal);
    return true;
  }
  // Only the first refused check is reported, and its style decides whether the run ends.
  if (const argument_check* refused = first_refusal(row->checks, record.kind, args.values))
    return refuse(record, *refused, line, args);
  // call.ends starts false. A handler or its call_error sets it.
  procedure_call call{record, line, args};
  row->run(call);
  return call.ends;
}

// Finds, without running the script, the refusal a call would give when every argument a check
// reads is a literal. Checks that read any variable argument are skipped. The result holds at most
// one line.
std::vector<refusal_line> literal_argument_refusals(const script_call_seen& call, const char* script, int16_t kind) {
  std::vector<refusal_line> found;
  const procedure_row* row = procedure_row_of(call.index);
  if (row == nullptr) return found;
  for (const argument_check& c : row->checks) {
    bool literal = true;
    // A check reads checked_argument_count(c) arguments starting at c.arg, and all of them must be
    // literals.
    for (int k = 0; k < checked_argument_count(c); ++k) literal = literal && call.is_literal[c.arg + k] != 0;
    if (!literal || !argument_refused(c, kind, call.args.values)) continue;
    // The game stops at the first refusal: a later one would never be seen.
    found.push_back(compose_refusal(c, script, call.line, call.args.values, procedure_call_error_message));
    break;
  }
  return found;
}

// ---- the call as handlers see it ----------------------------------------------------------------

std::string procedure_call::text(int i) const {
  // A literal indexes the script's literal table, and a string variable indexes string_texts. An
  // index out of range, or an unset variable, yields an empty string rather than an error.
  const int16_t v = static_cast<int16_t>(a.values[i]);
  if (a.kinds[i] == arg_literal) {
    if (v < 0 || static_cast<size_t>(v) >= r.literals.size()) return std::string();
    return r.literals[static_cast<size_t>(v)];
  }
  if (v < 0 || v >= string_variable_count || !r.string_texts[v]) return std::string();
  return *r.string_texts[v];
}

void procedure_call::call_error() {
  script_error(r, procedure_call_error_message, line, log_normal);
  // Makes run_script_procedure report that the run ends after this statement.
  ends = true;
}

int16_t procedure_call::owner_creature() const {
  // Only a creature script whose owner lies in the creature table has an owner creature.
  return r.kind == script_kind_creature && creature_slot_in_range(r.owner) ? r.owner : int16_t{-1};
}

int16_t procedure_call::owner_object() const {
  return r.kind == script_kind_object && object_slot_in_range(r.owner) ? r.owner : int16_t{-1};
}

const map_body* procedure_call::owner_body() const {
  if (const int16_t c = owner_creature(); c >= 0) return &creatures[c].body;
  if (const int16_t o = owner_object(); o >= 0) return &map_objects[o].body;
  return nullptr;
}

int16_t procedure_call::owner_who() const {
  if (const int16_t c = owner_creature(); c >= 0) return c;
  // An object owner in slot 5 gives first_object_who + 5.
  return static_cast<int16_t>(first_object_who + owner_object());
}

int procedure_call::creature(int i) {
  // -1 means the owner creature. An out-of-range result raises the call error and gives -1, so
  // callers test for a negative slot.
  const int v = n(i) == -1 ? owner_creature() : n(i);
  if (creature_slot_in_range(v)) return v;
  call_error();
  return -1;
}

int procedure_call::object(int i, bool any_negative) {
  // With any_negative set, -5 also means the owner object. Without it, only -1 does, and -5 is
  // held to the slot range as it stands.
  const int v = n(i) == -1 || (any_negative && n(i) < 0) ? owner_object() : n(i);
  if (object_slot_in_range(v)) return v;
  call_error();
  return -1;
}
