// dv2_check: reads a data folder the way the game does and reports every error the game would.
//
//   dv2_check [--strict] DATA_FOLDER
//
// The folder is the one the game calls "Druvel 2 Files": its Scripts folder holds the three
// definition files, the eleven text libraries, and the zone, creature, object and dialogue
// scripts. Everything is read through the game's own code: the definition files into the type
// tables, each text library, each script tokenized as the kind its header names (with its
// init state looked up, as creating its instance does), and each dialogue read into nodes.
// Every line the game writes to its message log is printed after the file's name, exactly as
// the game words it and whole (the log itself would cut it to 79 characters); so is everything
// the game would cut, drop, ignore or read otherwise than the author wrote it without a word.
// Warnings (what the game accepts and an author may mean) are printed after the errors, and
// notes (files the game never opens) last. The exit code is 0 when no error was reported (and,
// with --strict, no warning either), 1 otherwise, 2 when the folder cannot be read.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/folders.h"
#include "kit/image.h"
#include "kit/memory.h"
#include "kit/process.h"
#include "render/draw_list.h"
#include "render/map_drawing.h"
#include "render/sprite_cache.h"
#include "rules/shop_stock.h"
#include "rules/zones.h"
#include "rules/summoning.h"
#include "script/definition_files.h"
#include "script/dialogue.h"
#include "world/dialogue_records.h"
#include "script/instances.h"
#include "script/interpreter.h"
#include "script/procedures.h"
#include "world/text_libraries.h"
#include "script/text_libraries.h"
#include "script/token_reading.h"
#include "script/tokenizer.h"
#include "world/message_log.h"
#include "ui/panels.h"
#include "ui/shop_screen.h"
#include "ui/talk_screen.h"
#include "render/sfx.h"
#include "world/notices.h"
#include "world/files.h"
#include "world/definitions.h"
#include "world/items.h"
#include "world/party_record.h"
#include "world/creatures.h"
#include "world/sound.h"
#include "world/zone.h"
#include "world/zone_faults.h"

namespace {

// The heap a check of a campaign uses, with room to spare: the demo's takes under 1 MB, a zone's
// record 284,652 bytes of it.
constexpr std::size_t heap_reserve_bytes = std::size_t{8} << 20;

int errors = 0;

// The lines the game's readers log while the checker reads a file: the message log's sink
// while checking, so that none is lost to the log's 60 lines or cut to its 79 characters.
std::vector<std::string> logged;
void collect_log_line(const char* text, int16_t) { logged.emplace_back(text); }

// What the game accepts and an author may mean, but seldom does: kept apart from the errors and
// printed after them. They fail the run only under --strict.
std::vector<std::string> warnings;
void warn(const std::string& file, const std::string& text) { warnings.push_back(file + ": warning: " + text); }

// What the game passes over and an author keeps there on purpose (a notes file in Scripts):
// printed last, never counted, not even by --strict.
std::vector<std::string> notes;
void note(const std::string& file, const std::string& text) { notes.push_back(file + ": note: " + text); }

// The text files of Scripts whose first word names no kind of script: the game opens one only
// when something names it, and then runs nothing. Keyed by lower-case name; whether the campaign
// names it.
std::map<std::string, std::pair<std::string, bool>> other_text_files;

// Reports a line of the checker's own, not one the game logs.
void report(const std::string& file, const std::string& text) {
  std::printf("%s: %s\n", file.c_str(), text.c_str());
  ++errors;
}

// The line of a byte as the game counts lines: a CR LF, a lone LF and a lone CR each end one.
int line_of(const std::string& text, size_t at) {
  int line = 1;
  for (size_t i = 0; i < at; ++i)
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line;
  return line;
}

// Numbers the tokenizer reads otherwise than an author writes them: a digit run with a leading 0
// is octal to it (010 reads as 8, and an 8 or 9 ends the run: 09 reads as 0). Runs inside quotes
// and the digits of a word are no numbers. `text` is cleaned (comments blanked).
void report_octal_numbers(const std::string& name, const std::string& text) {
  const size_t n = text.size();
  const auto is_word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  int line = 1;
  bool quoted = false;
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (c == '\n' || (c == '\r' && (i + 1 >= n || text[i + 1] != '\n'))) ++line;
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      while (i + 1 < n && is_word(text[i + 1])) ++i;
      continue;
    }
    if (!std::isdigit(static_cast<unsigned char>(c))) continue;
    size_t end = i;
    while (end < n && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    const std::string_view digits(text.data() + i, end - i);
    const size_t first = std::min(digits.find_first_not_of('0'), digits.size() - 1);
    const int16_t read = convert_script_number(digits, false);
    if (read != convert_script_number(digits.substr(first), false))
      report(name, "line " + std::to_string(line) + ": the number " + std::string(digits) + " reads as " +
                       std::to_string(read) + ": a number written with a leading 0 is octal to the game");
    i = end - 1;
  }
}

// Names what keeps the game from reading a file's text, where the game's own line would not: it
// says only "Failed to load script text." or "Failed to allocate memory for token list.", and
// for a script nothing at all, since its kind cannot be read. False when the file is not to be
// checked further. A file that cannot be opened is left to the game's readers and their lines.
// The text read, cleaned as the game cleans it, is left in `text` (empty when the file could not
// be read), so that the file is read once: hold_script_text hands it on to the game's reader.
bool text_is_readable(const std::string& name, script_text& text) {
  switch (read_script_text(text, name.c_str())) {
    case script_text_status::refused_name:
      report(name, "a file name the game refuses (only letters, digits, '_', '-', '.' and spaces)");
      return false;
    case script_text_status::too_large:
      report(name, "larger than the " + std::to_string(max_script_file_bytes) + " bytes a script may have");
      return false;
    case script_text_status::unreadable: return true;
    case script_text_status::ok: break;
  }
  // The game's scan stops at a NUL byte as at the end of the file: whatever follows is lost.
  const size_t nul = text.bytes.find('\0');
  if (nul != std::string::npos)
    report(name, "a NUL byte in line " + std::to_string(line_of(text.bytes, nul)) +
                     ": the game reads the script only up to it");
  clean_script_text(text);
  report_octal_numbers(name, text.bytes);
  // The estimate counts at most one token a byte: a text that short needs no count.
  if (text.bytes.size() + 20 > static_cast<size_t>(max_script_tokens) &&
      estimate_token_count(text) > max_script_tokens) {
    report(name, "more tokens than the " + std::to_string(max_script_tokens) + " a script may have");
    return false;
  }
  return true;
}

// Runs one check and prints each line it logged after the file's name, whole. A check that
// fails without a line of its own (there is none such in the game's readers, but a tool should
// not stay silent) is reported. True when the check passed without a line of the game's.
template <class Check>
bool check_file(const std::string& file, Check check) {
  logged.clear();
  const int before = errors;
  const bool ok = check();
  for (const std::string& line : logged) {
    std::printf("%s: %s\n", file.c_str(), line.c_str());
    ++errors;
  }
  if (!ok && errors == before) {
    report(file, "could not be read");
  }
  return ok && logged.empty();
}

bool is_definition_file(const std::string& name) {
  for (const char* d : definition_file_names)
    if (name == d) return true;
  return false;
}

bool is_text_library(const std::string& name) {
  for (int n = 1; n < text_library_file_count; ++n)
    if (name == text_library_file_name(n)) return true;
  return false;
}

// The script kind a cleaned text's first word names; -1 when it names none the game runs.
int16_t script_kind_of(const script_text& text) {
  const std::string& s = text.bytes;
  size_t start = s.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return -1;
  size_t end = start;
  while (end < s.size() && (std::isalnum(static_cast<unsigned char>(s[end])) || s[end] == '_')) ++end;
  const std::string_view word(s.data() + start, end - start);
  if (word == "beginzonescript") return script_kind_zone;
  if (word == "begincreaturescript") return script_kind_creature;
  if (word == "beginobjectscript") return script_kind_object;
  if (word == "begintalkscript") return script_kind_dialogue;
  return -1;
}

// What the campaign's links need of each script read: its kind, its states, the procedure
// calls its text makes, and for a dialogue the tags of its nodes. Keyed by lower-case name.
struct script_facts {
  std::string name;  // as the folder spells it, as the game's lines name the script
  int16_t kind = -1;
  std::vector<int16_t> states;
  std::vector<int16_t> tags;
  std::vector<script_call_seen> calls;
  uint8_t used = 0;  // the campaign names it
  // A set_state with a computed value: any state of the script may run.
  bool computed_set_state = false;
  // What the script brings into a zone: hidden groups by event code (activate_hidden_group) and
  // creature starts by number (spawn_creature, summon_creature); `computed_spawns` when one of
  // them is given a value the script computes.
  std::vector<int16_t> hidden_codes, spawned_starts;
  bool computed_spawns = false;
  // The shops it opens to buy from (begin_shop_mode) with a literal number, each with its line.
  std::vector<std::pair<int16_t, int>> shops;
  // A dialogue's nodes, as the links between them need them, and what the zones that use it
  // open it at: tags (a special rectangle's code, a script's begin_talk_mode or talk_no_exit),
  // or any tag (`opened_anywhere`: one given a value the script computes).
  struct node_link {
    int16_t tag = -1, state = -1, next_state = -1;
    bool offered = false;  // it has a question to be offered by
    int line = 0;
    bool told = false;              // already named as reached by no conversation
    std::vector<int16_t> turns_to;  // the tags its code turns to (change_tag, a new conversation)
  };
  std::vector<node_link> nodes;
  bool turns_anywhere = false;  // its code turns to a tag it computes
  std::vector<int16_t> opened_tags;
  bool opened_anywhere = false;
  // The tiles written as numbers that it moves or places a creature or the party on, and the
  // nav points (x -1) it places an item on (y the nav point).
  struct tile_move {
    const char* command;
    int line;
    int16_t x, y;
  };
  std::vector<tile_move> tile_moves;
};
std::map<std::string, script_facts> scripts_read;

template <class T>
bool contains(const std::vector<T>& list, const T& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

std::string lower_case(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// The file's line for a fault found at a line of a script.
void report_line(const std::string& file, int line, const std::string& text) {
  report(file, "line " + std::to_string(line) + ": " + text);
}

// Numbers the tokenizer had to cut to 16 bits: the game runs them as another number.
void report_wrapped_numbers(const script_record& record) {
  for (int16_t line : record.wrapped_number_lines)
    report_line(record.name, line, "a number outside -32768 to 32767, which the game cuts to another");
}

const char* procedure_name(int16_t index) {
  const procedure_row* row = procedure_row_of(index);
  return row != nullptr ? row->name : "";
}

bool is_set_state(int16_t procedure) { return std::strcmp(procedure_name(procedure), "set_state") == 0; }

// The procedures whose run always ends the script's run where they stand (their handlers end it
// whatever they are given; set_state only with a value of 2 and above, read apart).
bool always_ends_run(int16_t procedure) {
  static const char* const enders[] = {"end",
                                       "begin_talk_mode",
                                       "talk_no_exit",
                                       "open_container",
                                       "begin_sell_mode",
                                       "begin_shop_mode",
                                       "show_object_disarm_window"};
  const char* name = procedure_name(procedure);
  for (const char* e : enders)
    if (std::strcmp(name, e) == 0) return true;
  return false;
}

// ---- the flow of a state ----------------------------------------------------------------------

// What the paths through a statement can do to the run, one bit each: go on to the next
// statement, end the run (a break, a procedure that ends it), or end it having set the owner's
// state. A statement whose paths differ has several.
enum : uint8_t { flow_on = 1, flow_ends = 2, flow_sets = 4 };

// Reads a state's statements (or a dialogue node's code) as the interpreter runs them, every
// branch at once, and reports what the game accepts but runs otherwise than written: a
// statement no path reaches, an `else` that no `if` owns (a `;` or a loop between them), which
// the interpreter always skips. Meant for text the statement checker read without a fault; a
// shape it does not expect ends the reading quietly.
class flow_reader {
 public:
  flow_reader(const script_record& r, const std::string& file) : r_(r), file_(file) {}

  // The statements from `start` to the break that ends them, and where that break lies
  // (`after`: the token after its `;`). The bits of every path's end.
  uint8_t read(int32_t start, int32_t& after) {
    int32_t pos = start;
    const uint8_t f = list(pos, -1);
    after = pos;
    return f;
  }
  // A set_state whose value the script computes: which state it sets, only play can tell.
  bool computed_set_state = false;

 private:
  const script_token& at(int32_t i) const { return token_at(r_, i); }
  bool is(int32_t i, uint8_t kind, int16_t value = -1) const {
    return at(i).kind == kind && (value < 0 || at(i).value == value);
  }
  bool is_break(int32_t i) const { return is(i, tok_block, block_break) && is(i + 1, tok_semicolon); }
  uint8_t stop(int32_t& pos) {
    bad_ = true;
    pos = static_cast<int32_t>(r_.tokens.size());
    return flow_on;
  }

  // Statements up to the } at `close`, or at the top (close -1) up to the break that ends them.
  uint8_t list(int32_t& pos, int32_t close) {
    uint8_t paths = flow_on;
    int ended_at = 0;
    bool told = false;
    while (!bad_) {
      if (close >= 0 && pos == close) {
        ++pos;
        return paths;
      }
      if (at(pos).kind == tok_end) {
        stop(pos);
        return paths;
      }
      if (close < 0 && is_break(pos)) {
        pos += 2;
        return (paths & flow_on) ? static_cast<uint8_t>((paths & ~flow_on) | flow_ends) : paths;
      }
      const int line = at(pos).line;
      const bool reached = (paths & flow_on) != 0;
      // A break right after what ends the run is only the state's own end, as the README asks.
      if (!reached && !told && quiet_ == 0 && !is_break(pos)) {
        report(file_, "line " + std::to_string(line) +
                          ": the game never runs this statement: every way to it ends "
                          "the run first (line " +
                          std::to_string(ended_at) + ")");
        told = true;
      }
      if (!reached) ++quiet_;
      const uint8_t f = statement(pos);
      if (!reached) {
        --quiet_;
        continue;
      }
      paths = static_cast<uint8_t>((paths & ~flow_on) | f);
      if ((paths & flow_on) == 0) ended_at = line;
    }
    return paths;
  }

  // The single statement or the braced block after an if, an else or a while.
  uint8_t branch(int32_t& pos) {
    if (!is(pos, tok_open_brace)) return statement(pos);
    const int32_t close = find_matching_bracket(r_, pos);
    if (close < 0) return stop(pos);
    ++pos;
    return list(pos, close);
  }

  uint8_t statement(int32_t& pos) {
    const script_token& t = at(pos);
    switch (t.kind) {
      case tok_semicolon: ++pos; return flow_on;
      case tok_block:
        if (!is_break(pos)) return stop(pos);
        pos += 2;
        return flow_ends;
      case tok_control: {
        if (t.value == 2) {
          // An else met here belongs to no if: the interpreter skips what follows it every time.
          if (quiet_ == 0)
            report(file_, "line " + std::to_string(t.line) +
                              ": an else that follows no if's statement (a ';' or a loop stands between them): the "
                              "game skips what follows it every time");
          ++pos;
          ++quiet_;
          branch(pos);
          --quiet_;
          return flow_on;
        }
        const int32_t close = find_matching_bracket(r_, pos + 1);
        if (close < 0) return stop(pos);
        pos = close + 1;
        const uint8_t body = branch(pos);
        if (t.value == 1) return static_cast<uint8_t>((body & ~flow_on) | flow_on);  // a loop may not run
        if (!is(pos, tok_control, 2)) return static_cast<uint8_t>(body | flow_on);
        ++pos;
        return static_cast<uint8_t>(body | branch(pos));
      }
      case tok_procedure: {
        const int32_t close = find_matching_bracket(r_, pos + 1);
        if (close < 0 || !is(close + 1, tok_semicolon)) return stop(pos);
        const int32_t first = pos + 2;
        pos = close + 2;
        if (is_set_state(t.value)) {
          if (close != first + 1 || !is(first, tok_number)) {
            computed_set_state = true;
            return flow_on | flow_sets;
          }
          return at(first).value >= 2 ? flow_sets : flow_on;
        }
        return always_ends_run(t.value) ? flow_ends : flow_on;
      }
      case tok_int_var:
      case tok_location_var:
      case tok_function0:
      case tok_function1:
      case tok_function2:
      case tok_function3: {
        const int32_t end = find_statement_end(r_, pos);
        if (end < 0 || !is(end, tok_semicolon)) return stop(pos);
        pos = end + 1;
        return flow_on;
      }
      default: return stop(pos);
    }
  }

  const script_record& r_;
  const std::string file_;
  bool bad_ = false;
  int quiet_ = 0;  // inside what never runs: told once, at its start
};

// The states a script moves to, each of which it must have: the start state, which the game
// runs after the init state on every path through it that does not set another (a break before
// the set_state, or a branch without one, leaves the state at 0), and every state a literal
// set_state names (a value below 2 is set_state's own refusal). `init_flow` holds the bits of the
// init state's paths.
void check_state_moves(const script_record& record, int32_t init, uint8_t init_flow, bool computed,
                       const script_facts& facts) {
  const auto has_state = [&](int16_t n) {
    return std::find(facts.states.begin(), facts.states.end(), n) != facts.states.end();
  };
  if ((init_flow & (flow_on | flow_ends)) != 0 && !computed && !has_state(2))
    report_line(record.name, token_at(record, init - 3).line,
                "its init state leaves the state at 0, so the game runs start_state (2) next, which the script does "
                "not have (\"State not found - 2\")");
  for (const script_call_seen& c : facts.calls)
    if (is_set_state(c.index) && c.is_literal[0] && c.args.values[0] >= 2 && !has_state(c.args.values[0]))
      report_line(record.name, c.line,
                  "set_state(" + std::to_string(c.args.values[0]) +
                      ") moves to a state the script does not have "
                      "(\"State not found - " +
                      std::to_string(c.args.values[0]) + "\")");
}

// The states of a script read for their flow, each from its first statement; what lies after a
// state's closing break and before the next state is never run either.
void check_state_flows(const script_record& record, script_facts& facts) {
  std::vector<int16_t> seen;
  int32_t init = -1;
  uint8_t init_flow = flow_on;
  bool computed = false;
  for (int32_t i = find_token(record, tok_block, block_begin_state); i >= 0;
       i = find_token_from(record, i + 1, tok_block, block_begin_state)) {
    if (!token_is_char(record, i + 1, tok_number) || !token_is_char(record, i + 2, tok_semicolon)) continue;
    const int16_t n = record.tokens[i + 1].value;
    if (std::find(seen.begin(), seen.end(), n) != seen.end()) continue;
    seen.push_back(n);
    flow_reader flow(record, record.name);
    int32_t after = -1;
    const uint8_t f = flow.read(i + 3, after);
    facts.computed_set_state = facts.computed_set_state || flow.computed_set_state;
    if (n == 0) init = i + 3, init_flow = f, computed = flow.computed_set_state;
    // Up to the next state: empty statements and declarations (which act while the text is
    // read) aside, nothing there ever runs.
    for (int32_t k = after; k >= 0 && token_at(record, k).kind != tok_end; ++k) {
      const script_token& t = record.tokens[k];
      if (t.kind == tok_block && t.value == block_begin_state) break;
      if (t.kind == tok_semicolon || (t.kind == tok_block && t.value == block_variables)) continue;
      if (t.kind == tok_type) {
        k = find_token_from(record, k, tok_semicolon, -1);
        if (k < 0) break;
        continue;
      }
      report_line(record.name, t.line,
                  "the game never runs this: it follows the break that ends state " + std::to_string(n) + " (line " +
                      std::to_string(token_at(record, after - 2).line) + ")");
      break;
    }
  }
  if (init >= 0) check_state_moves(record, init, init_flow, computed, facts);
}

// Declarations give a variable only a number written alone as its first value: in
// `int a = 2 + 3;` the tokenizer gives a the last number, 3, and a name or a function gives it
// nothing. A location takes one or two numbers (x, then y).
void check_declarations(const script_record& record) {
  for (int32_t i = find_token(record, tok_type, -1); i >= 0; i = find_token_from(record, i + 1, tok_type, -1)) {
    const bool location = record.tokens[i].value == 3;
    if (record.tokens[i].value == 2) continue;  // a string's text: the tokenizer's own line tells a number
    for (int32_t k = i + 1; token_at(record, k).kind != tok_end && token_at(record, k).kind != tok_semicolon;) {
      const uint8_t var = token_at(record, k).kind;
      if (var != tok_int_var && var != tok_location_var) break;
      const int16_t index = record.tokens[k].value;
      int32_t end = k + 1;
      while (token_at(record, end).kind != tok_end && token_at(record, end).kind != tok_comma &&
             token_at(record, end).kind != tok_semicolon)
        ++end;
      if (token_is_char(record, k + 1, tok_assign)) {
        int numbers = 0, others = 0;
        for (int32_t v = k + 2; v < end; ++v) (token_at(record, v).kind == tok_number ? numbers : others) += 1;
        const bool sound = others == 0 && (numbers == 1 || (location && numbers == 2));
        if (!sound) {
          const char* var_name = var == tok_int_var ? record.int_names[index] : record.location_names[index];
          std::string given = "nothing";
          if (numbers > 0 && !location) {
            int16_t last = 0;
            for (int32_t v = k + 2; v < end; ++v)
              if (token_at(record, v).kind == tok_number) last = record.tokens[v].value;
            given = std::to_string(last);
          } else if (numbers > 0) {
            given = "its numbers one by one";
          }
          report_line(record.name, record.tokens[k].line,
                      std::string("the first value of ") + var_name +
                          " is not a number written alone: the game computes nothing in a declaration, and gives " +
                          var_name + " " + given);
        }
      }
      k = token_is_char(record, end, tok_comma) ? end + 1 : end;
    }
  }
}

// States with a number the game runs on its own for one kind of owner, written in a script of
// another kind (a talking state in an object's script, a use state in a creature's): no owner
// ever runs them unless the script moves there itself with a literal set_state (a computed one
// may move anywhere).
void check_states_run(const script_record& record, const script_facts& facts) {
  struct special_state {
    int16_t number;
    const char* name;
    uint8_t run_by;  // the kinds whose owners run it (script_kind_bit)
  };
  static const special_state special[] = {
      {1, "dead_state or exit_state", serves_creature | serves_zone},
      {100, "use_state", serves_object},
      {101, "unlock_state", 0},
      {102, "door_close_state", 0},
      {103, "tools_used_state", serves_object},
      {110, "talking_state", serves_creature},
  };
  if (facts.computed_set_state) return;
  for (int32_t i = find_token(record, tok_block, block_begin_state); i >= 0;
       i = find_token_from(record, i + 1, tok_block, block_begin_state)) {
    if (!token_is_char(record, i + 1, tok_number)) continue;
    const int16_t n = record.tokens[i + 1].value;
    for (const special_state& st : special) {
      if (st.number != n || (st.run_by & script_kind_bit(record.kind)) != 0) continue;
      bool moved_to = false;
      for (const script_call_seen& c : facts.calls)
        moved_to = moved_to || (is_set_state(c.index) && c.is_literal[0] && c.args.values[0] == n);
      if (moved_to) continue;
      const std::string who = st.run_by == serves_object     ? "a map object's script runs it (when the object is "
                                                               "used or its lock picked)"
                              : st.run_by == serves_creature ? "a creature's script runs it (when the party talks "
                                                               "to the creature)"
                              : st.run_by != 0 ? "only a creature's script (when it dies) or the zone's (when the "
                                                 "party leaves) runs it"
                                               : "the game runs it for no owner";
      const char* kind = record.kind == script_kind_zone       ? "a zone script"
                         : record.kind == script_kind_creature ? "a creature script"
                                                               : "an object script";
      report_line(record.name, record.tokens[i].line,
                  "state " + std::to_string(n) + " (" + st.name + ") never runs in " + kind + ": " + who +
                      ", and no set_state of this script moves to it");
    }
  }
}

void check_call_values(script_record& record, script_facts& facts);  // below, with the values
void report_expression_slips(const script_record& record);

// A zone, creature or object script: tokenized, its header checked and its init state found,
// as creating the instance does before the first run.
bool check_script(const std::string& name, int16_t kind) {
  script_record record;
  script_facts& facts = scripts_read[lower_case(name)];
  facts.name = name;
  facts.kind = kind;
  if (!tokenize_script(record, kind, name.c_str())) return false;
  report_wrapped_numbers(record);
  for (int32_t i = find_token(record, tok_block, block_begin_state); i >= 0;
       i = find_token_from(record, i + 1, tok_block, block_begin_state))
    if (token_is_char(record, i + 1, tok_number)) facts.states.push_back(record.tokens[i + 1].value);
  const int16_t header = kind == script_kind_zone       ? block_zone_script
                         : kind == script_kind_creature ? block_creature_script
                                                        : block_object_script;
  const char* bad_header = kind == script_kind_zone       ? " Error: Zone file bad header."
                           : kind == script_kind_creature ? " Error: Creature script bad header."
                                                          : " Error: Object file bad header.";
  if (!token_matches(record, 0, tok_block, header) || !token_is_char(record, 1, tok_semicolon)) {
    add_log_line_parts_color(record.name, bad_header, "", "", -1, "", log_kind_red, 0);
    return false;
  }
  const int32_t init = find_script_state(record, 0);
  if (init < 0) {
    if (record.error_flag == 0)
      add_log_line_parts_color(record.name, " Error: State not found - ", "0", "", -1, "", log_kind_red, 0);
    return false;
  }
  // Every state read as its first run would read it, so a fault shows here and not in play.
  const bool ok = check_script_states(record, &facts.calls);
  report_expression_slips(record);
  // The flow is read only where every statement reads; elsewhere only the states named.
  if (ok)
    check_state_flows(record, facts);
  else
    check_state_moves(record, init, flow_sets, true, facts);
  check_declarations(record);
  check_states_run(record, facts);
  check_call_values(record, facts);
  return ok;
}

// A node's action on a flag (dep_on_sdf reads flag (a, b), set_sdf and set_to_1 set it): a
// flag off the table is an error line whenever the node is entered. Values the action leaves
// out are -1, as the node keeps them.
void check_dialogue_actions(const script_record& record) {
  static const int16_t action_word = static_cast<int16_t>(find_block_definer("action"));
  for (int32_t i = 0; token_at(record, i).kind != tok_end; ++i) {
    if (!token_matches(record, i, tok_block, action_word) || !token_is_char(record, i + 1, tok_assign)) continue;
    int16_t v[dialogue_action_values] = {-1, -1, -1, -1, -1};
    for (int k = 0; k < dialogue_action_values && token_is_char(record, i + 2 + k, tok_number); ++k)
      v[k] = record.tokens[i + 2 + k].value;
    const char* what = v[0] == action_dep_on_sdf ? "dep_on_sdf reads"
                       : v[0] == action_set_sdf  ? "set_sdf sets"
                       : v[0] == action_set_to_1 ? "set_to_1 sets"
                                                 : nullptr;
    if (what != nullptr && !flag_in_range(v[1], v[2]))
      report_line(record.name, record.tokens[i].line,
                  std::string("its action ") + what + " flag (" + std::to_string(v[1]) + ", " + std::to_string(v[2]) +
                      "), which is off the table of flags (rows 0 to " + std::to_string(sdf_rows - 1) +
                      ", columns 0 to " + std::to_string(sdf_columns - 1) + ")");
    else if (v[0] == action_set_sdf && (v[3] < 0 || v[3] > 255))
      report_line(record.name, record.tokens[i].line,
                  "its action set_sdf sets flag (" + std::to_string(v[1]) + ", " + std::to_string(v[2]) + ") to " +
                      std::to_string(v[3]) + ", but a flag keeps one byte, 0 to 255: the game keeps " +
                      std::to_string(v[3] & 0xFF));
  }
}

// The definition file (its number among them, from 1) and line of each creature type's block
// (its last, as the last one read holds), for the checks made once every definition is read.
// Small, as every page the checker first touches costs a fault.
struct block_place {
  int16_t line = 0;
  uint8_t file = 0;  // 0: no block
};
block_place creature_blocks[num_creature_types];
block_place item_blocks[num_item_types];

// Where each definition block was first written (by its definer and number), across the three
// files: a second block of one number replaces the first without a word.
std::map<std::pair<int16_t, int16_t>, std::pair<uint8_t, int16_t>> definition_blocks;  // -> file + 1, line

// The characters each text field of the definitions keeps (its buffer less the NUL).
size_t definition_text_chars(std::string_view field) {
  const struct {
    const char* field;
    size_t size;
  } fields[] = {
      {"tmp_name", sizeof(graphic_template_record::name)},
      {"cr_name", sizeof(creature_type_record::name)},
      {"cr_default_script", sizeof(creature_type_record::default_script)},
      {"fl_name", sizeof(floor_type_record::name)},
      {"tr_name", sizeof(terrain_type_record::name)},
      {"it_name", sizeof(item_type_record::name)},
      {"ob_name", sizeof(object_type_record::name)},
      {"ob_default_script", sizeof(object_type_record::default_script)},
      {"ab_name", sizeof(ability_record::name)},
      {"sfx_name", sizeof(sfx_type_record::name)},
      {"proj_name", sizeof(projectile_type_record::name)},
  };
  for (const auto& f : fields)
    if (field == f.field) return f.size - 1;
  return SIZE_MAX;
}

bool ends_with(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Why a definition field keeps another value than the one written, or empty: a byte field its
// low byte, a sound outside the sounds plays nothing, a template past the table draws nothing,
// a footprint is held to 64-256.
std::string definition_value_fault(std::string_view field, int16_t v) {
  const std::string value = std::to_string(v);
  if (field == "cr_summonable" || field == "ob_part_of_terrain") {
    if (v >= 0 && v <= 255) return {};
    return "the field keeps one byte, 0 to 255: the game keeps " + std::to_string(v & 0xFF);
  }
  if (ends_with(field, "_sound") || ends_with(field, "_sound_when_slain")) {
    if (v >= -1 && v < sound_slot_count) return {};
    return "sound " + value + " lies outside 0 to " + std::to_string(sound_slot_count - 1) +
           " (-1 none): the game plays nothing";
  }
  if ((ends_with(field, "_graphic_template") || field == "cr_alt_missile_template") && v >= num_graphic_templates)
    return "template " + value + " lies past the " + std::to_string(num_graphic_templates) +
           " picture templates: the game draws nothing";
  if (field == "cr_size" || field == "ob_width" || field == "ob_height") {
    // The reader rounds toward zero to a multiple of 64 and holds the result to 64-256.
    const int kept = std::clamp(v / 64 * 64, 64, 256);
    if (kept == v) return {};
    return "a footprint is a multiple of 64 from 64 to 256 world units: the game keeps " + std::to_string(kept);
  }
  return {};
}

// A definition file read into the tables as the game reads it, with the numbers it had to cut to
// 16 bits named; and what it writes that the game keeps otherwise: a block number written twice,
// a text longer than its field, a value its field cannot hold.
bool check_definition_file(int file) {
  const char* name = definition_file_names[file];
  script_record record;
  if (!tokenize_script(record, script_kind_data, name)) return false;
  report_wrapped_numbers(record);
  static const int16_t creature_block = static_cast<int16_t>(find_block_definer("begindefinecreature"));
  static const int16_t item_block = static_cast<int16_t>(find_block_definer("begindefineitem"));
  for (int32_t i = 0; token_at(record, i).kind != tok_end; ++i) {
    const script_token& t = record.tokens[i];
    const int line = t.line;
    if (t.kind == tok_block && t.value != block_scen_script && t.value != block_define_scen_data &&
        t.value < definition_block_kinds && token_is_char(record, i + 1, tok_number)) {
      const int16_t n = record.tokens[i + 1].value;
      if (t.value == creature_block && n >= 0 && n < num_creature_types)
        creature_blocks[n] = block_place{t.line, static_cast<uint8_t>(file + 1)};
      if (t.value == item_block && n >= 0 && n < num_item_types)
        item_blocks[n] = block_place{t.line, static_cast<uint8_t>(file + 1)};
      const auto [first, fresh] =
          definition_blocks.try_emplace({t.value, n}, static_cast<uint8_t>(file + 1), static_cast<int16_t>(line));
      if (!fresh)
        report_line(name, line,
                    std::string("a second block of number ") + std::to_string(n) + " (the first is at " +
                        definition_file_names[first->second.first - 1] + " line " +
                        std::to_string(first->second.second) + "): the game keeps only what the last one writes");
    }
    if (t.kind == tok_string_field && token_is_char(record, i + 1, tok_assign) &&
        token_is_char(record, i + 2, tok_literal)) {
      const std::string_view field = string_definition_field_name(t.value);
      const size_t keep = definition_text_chars(field);
      const int16_t literal = record.tokens[i + 2].value;
      if (literal >= 0 && static_cast<size_t>(literal) < record.literals.size()) {
        const std::string& text = record.literals[static_cast<size_t>(literal)];
        if (text.size() > keep)
          report_line(name, line,
                      std::string(field) + " \"" + text + "\" is longer than the " + std::to_string(keep) +
                          " characters the game keeps: it reads \"" + text.substr(0, keep) + "\"");
      }
    }
    if (t.kind == tok_numeric_field && token_is_char(record, i + 1, tok_assign) &&
        token_is_char(record, i + 2, tok_number)) {
      const std::string_view field = numeric_definition_field_name(t.value);
      const std::string fault = definition_value_fault(field, record.tokens[i + 2].value);
      if (!fault.empty())
        report_line(name, line, std::string(field) + " = " + std::to_string(record.tokens[i + 2].value) + ": " + fault);
    }
    if (t.kind == tok_array_field && token_is_char(record, i + 1, tok_number) &&
        token_is_char(record, i + 2, tok_assign) && token_is_char(record, i + 3, tok_number)) {
      const std::string_view field = array_definition_field_name(t.value);
      const std::string fault = definition_value_fault(field, record.tokens[i + 3].value);
      if (!fault.empty())
        report_line(name, line,
                    std::string(field) + " " + std::to_string(record.tokens[i + 1].value) + " = " +
                        std::to_string(record.tokens[i + 3].value) + ": " + fault);
    }
  }
  return parse_scen_data(record);
}

// A text library's statements as its reader takes them: each entry a number, `=`, a string and
// `;`. The reader starts an entry only at a number and passes over anything else without a word,
// so an entry keyed by a name or a string never reaches the library; a key past 16 bits is cut
// to another. The text is tokenized apart from the game's own reading, whose lines tell any
// fault of the text itself.
std::map<std::string, std::map<int16_t, int>> library_key_lines;  // library -> key -> line of its entry

void check_library_keys(const char* name, const std::string& text) {
  script_record record;
  const bool read = tokenize_script_text(record, script_kind_text_library, name, text);
  logged.clear();
  if (!read) return;
  report_wrapped_numbers(record);
  bool passing = false;
  for (int32_t i = 2; token_at(record, i).kind != tok_end;) {
    const script_token& t = record.tokens[i];
    if (t.kind == tok_number && token_is_char(record, i + 1, tok_assign) && token_is_char(record, i + 2, tok_literal) &&
        token_is_char(record, i + 3, tok_semicolon)) {
      library_key_lines[name].try_emplace(t.value, t.line);
      i += 4;
      passing = false;
      continue;
    }
    if (t.kind == tok_number) return;  // the reader stops here, with a line of its own
    if (t.kind != tok_semicolon && !passing)
      report_line(name, t.line,
                  "an entry whose key is not a number: the game passes over it, and the library never "
                  "holds its text");
    passing = t.kind != tok_semicolon;
    ++i;
  }
}

// How a dialogue's nodes are reached, as the talk screen and the dialogue engine reach them: a
// conversation opens at the first node with its tag; a node is offered as an answer while the
// conversation is in its state, which only a node's nextstate brings about, and only with a
// question to show. Every tag the dialogue's own code turns to (change_tag, a new conversation)
// must be some node's. `read_whole`: the text read without a fault, so its flow is read too.
void check_dialogue_answers(const script_record& record, const script_facts& facts, const std::vector<int>& lines);

void check_dialogue_links(const script_record& record, script_facts& facts, bool read_whole) {
  const std::string& file = facts.name;
  std::vector<int> lines;  // the line of each node's begintalknode, in the order the nodes were made
  for (int32_t i = find_token(record, tok_block, block_talk_node); i >= 0;
       i = find_token_from(record, i + 1, tok_block, block_talk_node))
    lines.push_back(record.tokens[i].line);
  const auto line_of_node = [&](size_t n) { return n < lines.size() ? lines[n] : 0; };
  const auto has_question = [&](const dialogue_node_record& node) {
    return node.question >= 0 && static_cast<size_t>(node.question) < record.literals.size() &&
           !record.literals[static_cast<size_t>(node.question)].empty();
  };
  std::vector<int16_t> next_states;
  for (const auto& node : dialogue_nodes)
    if (node && node->next_state > 0) next_states.push_back(node->next_state);
  facts.nodes.assign(dialogue_nodes.size(), script_facts::node_link{});
  for (size_t n = 0; n < dialogue_nodes.size(); ++n)
    if (const dialogue_node_record* node = dialogue_nodes[n].get())
      facts.nodes[n] = {node->tag, node->state, node->next_state, has_question(*node), line_of_node(n), false, {}};
  for (size_t n = 0; n < dialogue_nodes.size(); ++n) {
    const dialogue_node_record* node = dialogue_nodes[n].get();
    if (node == nullptr) continue;
    const bool offered = node->state > 0 && has_question(*node) && contains(next_states, node->state);
    size_t first = n;
    for (size_t k = 0; k < n && first == n; ++k)
      if (dialogue_nodes[k] && node->tag >= 0 && dialogue_nodes[k]->tag == node->tag) first = k;
    // Named here once, whichever way no conversation reaches it.
    facts.nodes[n].told = !offered && (first != n || node->tag < 0);
    if (first != n && !offered)
      report_line(file, line_of_node(n),
                  "tag " + std::to_string(node->tag) + " is also the tag of the node at line " +
                      std::to_string(line_of_node(first)) +
                      ": a conversation opens at the first node with its tag, and no state offers this one, so "
                      "the game never shows it");
    if (node->tag < 0 && !offered) {
      std::string why = node->state <= 0       ? "it has neither a tag nor a state"
                        : !has_question(*node) ? "it has no question to offer it by, and no tag"
                                               : "no node's nextstate leads to its state " +
                                                     std::to_string(node->state) + ", and it has no tag";
      warn(file, "line " + std::to_string(line_of_node(n)) + ": no conversation reaches this node: " + why);
    }
    if (read_whole && node->code > 0) {
      flow_reader flow(record, file);
      int32_t after = -1;
      flow.read(node->code, after);
    }
  }
  check_dialogue_answers(record, facts, lines);
  for (const script_call_seen& c : facts.calls) {
    const std::string_view name = procedure_name(c.index);
    if (name != "change_tag" && name != "begin_talk_mode" && name != "talk_no_exit") continue;
    // The node whose code makes the call: the last one begun at or before its line.
    size_t owner = 0;
    while (owner + 1 < lines.size() && lines[owner + 1] <= c.line) ++owner;
    if (!c.is_literal[0]) {
      facts.turns_anywhere = true;
      continue;
    }
    if (owner < facts.nodes.size()) facts.nodes[owner].turns_to.push_back(c.args.values[0]);
    const int16_t tag = c.args.values[0];
    if (contains(facts.tags, tag)) continue;
    report_line(file, c.line,
                std::string(name) + "(" + std::to_string(tag) + "): no node of this dialogue has tag " +
                    std::to_string(tag) +
                    (name == "change_tag" ? ", so its \"I have another question.\" ends the conversation"
                                          : " (\"Error: No dialogue node with given tag.\")"));
  }
}

// What a node shows and offers that the talk screen cuts or leaves out: a question longer than
// an answer keeps, a text longer than a text block keeps, more answers to one state than the
// screen shows (the answers are gathered in node order, eight at most, so the later ones show
// only once an earlier one is visited or its condition rules it out), and an action that does
// nothing of what its name says (`shop` opens no shop: only begin_shop_mode or begin_sell_mode
// in the node's code does; `pay` takes nothing).
void check_dialogue_answers(const script_record& record, const script_facts& facts, const std::vector<int>& lines) {
  const std::string& file = facts.name;
  const auto line_of_node = [&](size_t n) { return n < lines.size() ? lines[n] : 0; };
  const auto literal = [&](int16_t i) -> const std::string* {
    return i >= 0 && static_cast<size_t>(i) < record.literals.size() ? &record.literals[static_cast<size_t>(i)]
                                                                     : nullptr;
  };
  std::map<int16_t, std::vector<size_t>> answers;  // state -> the nodes offered in it, in order
  for (size_t n = 0; n < dialogue_nodes.size(); ++n) {
    const dialogue_node_record* node = dialogue_nodes[n].get();
    if (node == nullptr) continue;
    const std::string at = "line " + std::to_string(line_of_node(n)) + ": ";
    const std::string* question = literal(node->question);
    if (question != nullptr && !question->empty() && node->state > 0) answers[node->state].push_back(n);
    const size_t answer_keeps = dialogue_answer_size - 1, text_keeps = dialogue_text_size - 1;
    if (question != nullptr && question->size() > answer_keeps)
      report(file, at + "its question \"" + *question + "\" is longer than the " + std::to_string(answer_keeps) +
                       " characters an answer keeps: the talk screen shows \"" + question->substr(0, answer_keeps) +
                       "\"");
    for (int k = 0; k < dialogue_text_count; ++k)
      if (const std::string* text = literal(node->texts[k]); text != nullptr && text->size() > text_keeps)
        report(file, at + "its text" + std::to_string(k + 1) + " is longer than the " + std::to_string(text_keeps) +
                         " characters a text block keeps: the talk screen cuts it after \"" +
                         text->substr(text_keeps - 20, 20) + "\"");
    if (node->action[0] == action_shop) {
      bool opens = false;
      for (const script_call_seen& c : facts.calls)
        opens = opens || ((std::strcmp(procedure_name(c.index), "begin_shop_mode") == 0 ||
                           std::strcmp(procedure_name(c.index), "begin_sell_mode") == 0) &&
                          c.line >= line_of_node(n) && (n + 1 >= lines.size() || c.line < line_of_node(n + 1)));
      if (!opens)
        report(file, at + "its action shop opens no shop: the game only ends the conversation (a shop opens with "
                          "begin_shop_mode or begin_sell_mode in the node's code)");
    }
    if (node->action[0] == action_pay) report(file, at + "its action pay does nothing: the game takes no coins for it");
  }
  for (const auto& [state, offered] : answers) {
    if (offered.size() <= static_cast<size_t>(talk_responses)) continue;
    std::string later;
    for (size_t k = talk_responses; k < offered.size(); ++k)
      later += (later.empty() ? "" : ", ") + std::to_string(line_of_node(offered[k]));
    warn(file, "state " + std::to_string(state) + " has " + std::to_string(offered.size()) +
                   " answers, and the talk screen shows " + std::to_string(talk_responses) +
                   ", the first in the file: the node" +
                   (offered.size() - talk_responses > 1 ? "s at lines " : " at line ") + later +
                   " never show while the first eight are offered (unvisited, their conditions true)");
  }
}

// The nodes of a dialogue no conversation reaches, across every link: a conversation opens
// only at a tag something opens (a special rectangle of a zone that uses the dialogue, a
// script of such a zone, a node's code); a node is offered only in a state some reached node
// leads to. Nodes the dialogue's own reading named already are not named again.
void check_dialogue_reach(script_facts& facts) {
  if (facts.opened_anywhere || facts.turns_anywhere || facts.used == 0) return;
  std::vector<uint8_t> reached(facts.nodes.size());
  std::vector<int16_t> tags = facts.opened_tags, states;
  for (bool grew = true; grew;) {
    grew = false;
    for (size_t n = 0; n < facts.nodes.size(); ++n) {
      const script_facts::node_link& node = facts.nodes[n];
      if (reached[n] || node.line == 0) continue;
      // A conversation opens at the first node with its tag.
      bool first_of_tag = node.tag >= 0 && contains(tags, node.tag);
      for (size_t k = 0; k < n && first_of_tag; ++k) first_of_tag = facts.nodes[k].tag != node.tag;
      if (!first_of_tag && !(node.offered && node.state > 0 && contains(states, node.state))) continue;
      reached[n] = 1, grew = true;
      if (node.next_state > 0 && !contains(states, node.next_state)) states.push_back(node.next_state);
      for (const int16_t t : node.turns_to)
        if (!contains(tags, t)) tags.push_back(t);
    }
  }
  for (size_t n = 0; n < facts.nodes.size(); ++n) {
    const script_facts::node_link& node = facts.nodes[n];
    if (reached[n] || node.told || node.line == 0) continue;
    std::string why = node.tag >= 0 && !contains(tags, node.tag)
                          ? "nothing opens a conversation at its tag " + std::to_string(node.tag) +
                                " (no special rectangle, script or node of a zone that uses it)"
                          : "its state " + std::to_string(node.state) + " follows only nodes no conversation reaches";
    if (node.tag >= 0 && contains(tags, node.tag)) why = "an earlier node has its tag " + std::to_string(node.tag);
    warn(facts.name, "line " + std::to_string(node.line) + ": no conversation reaches this node: " + why);
  }
}

// A dialogue script, read into nodes as the zone dialogue.
bool check_dialogue(const std::string& name) {
  zone_dialogue_script = std::make_unique<script_record>();
  tokenize_script(*zone_dialogue_script, script_kind_dialogue, name.c_str());
  zone_dialogue_script->owner = -1;
  script_facts& facts = scripts_read[lower_case(name)];
  facts.name = name;
  facts.kind = script_kind_dialogue;
  report_wrapped_numbers(*zone_dialogue_script);
  check_dialogue_actions(*zone_dialogue_script);
  bool ok = parse_dialogue_script(*zone_dialogue_script);
  ok = check_dialogue_nodes(*zone_dialogue_script, &facts.calls) && ok;
  report_expression_slips(*zone_dialogue_script);
  for (const auto& node : dialogue_nodes)
    if (node) facts.tags.push_back(node->tag);
  check_dialogue_links(*zone_dialogue_script, facts, ok);
  check_call_values(*zone_dialogue_script, facts);
  delete_script(zone_dialogue_script);
  free_dialogue_nodes();
  return ok;
}

// ---- the values scripts pass ----------------------------------------------------------------

// What an expression computes before play otherwise than its author means: a division or a
// remainder by 0, which the game answers with 0, and a value of numbers alone past 16 bits,
// which it cuts to another. Every expression the reading of the script translated is asked,
// each slip told once at its line.
void report_expression_slips(const script_record& record) {
  std::vector<std::pair<int16_t, uint8_t>> told;
  for (size_t i = 1; i <= record.expressions.expressions.size(); ++i) {
    const expression_fold f = fold_translated_expression(record, static_cast<int32_t>(i));
    if (f.slip == expression_fold::none || contains(told, std::make_pair(f.slip_line, f.slip_op))) continue;
    told.emplace_back(f.slip_line, f.slip_op);
    if (f.slip == expression_fold::by_zero)
      report_line(record.name, f.slip_line,
                  std::string(f.slip_op == op_div ? "a division" : "a remainder") + " by 0: the game answers 0 for it");
    else
      report_line(record.name, f.slip_line,
                  "numbers whose " +
                      std::string(f.slip_op == op_mul   ? "product"
                                  : f.slip_op == op_add ? "sum"
                                                        : "difference") +
                      ", " + std::to_string(f.slip_value) + ", lies outside -32768 to 32767: the game keeps " +
                      std::to_string(static_cast<int16_t>(static_cast<uint16_t>(f.slip_value))));
  }
}

// The procedures whose calls are looked into, each group named by the procedures' own names
// and turned into table indices once: every call of every script is asked after them.
struct procedure_group {
  int16_t indices[4] = {-1, -1, -1, -1};
  bool has(int16_t index) const {
    return index >= 0 && std::find(std::begin(indices), std::end(indices), index) != std::end(indices);
  }
};

procedure_group group_of(std::initializer_list<const char*> names) {
  procedure_group group;
  int at = 0;
  for (const char* name : names)
    for (int i = 0; i < procedure_count && at < static_cast<int>(std::size(group.indices)); ++i)
      if (std::strcmp(procedure_row_of(i)->name, name) == 0) {
        group.indices[at++] = static_cast<int16_t>(i);
        break;
      }
  return group;
}

// The item types the campaign brings into play, each with its first use, for their pictures:
// an item is drawn in the inventory and, once dropped, on the floor.
std::map<int16_t, std::string> item_uses;
std::vector<int16_t> items_placed_on_floor;  // their floor picture is asked where they lie
void item_used(int16_t type, const std::string& use) {
  if (type > 0 && type < num_item_types) item_uses.try_emplace(type, use);
}

int16_t zone_count = 0;  // the campaign header's, once read (0: no campaign file)
// The zone a new game starts in (on layer 1, at the fixed arrival place).
constexpr int new_game_zone = 3;

// Types keep their default name until a definition gives them one. When a definition file
// could not be read whole, every type counts as defined: its own error says enough.
bool definitions_whole = true;
bool type_defined(const char* name) { return !definitions_whole || std::strcmp(name, "Unused") != 0; }

// One call of a procedure or a function as a script's text makes it: the command's name, the
// line, and each argument's value where it is written as a number (`literal`), or its text where
// it is a string literal.
struct command_call {
  const char* name = "";
  int line = 0;
  argument_cell values[procedure_argument_count] = {};
  uint8_t literal[procedure_argument_count] = {};
  const std::string* text[procedure_argument_count] = {};
};

// The calls of the value functions a script's text makes (in a state, a dialogue node's
// condition or code), found in its tokens: a function token, its parentheses and an argument
// between each pair of commas, literal when its value is known before the run (a number, or
// numbers and operators alone). Calls the function's own row
// refuses are left out: the statement checker has reported them.
std::vector<command_call> function_calls(script_record& r) {
  std::vector<command_call> calls;
  for (int32_t i = 0; token_at(r, i).kind != tok_end; ++i) {
    const script_token& t = r.tokens[i];
    const int table = t.kind == tok_function1   ? function_table_1
                      : t.kind == tok_function2 ? function_table_2
                      : t.kind == tok_function3 ? function_table_3
                                                : -1;
    if (table < 0 || !token_is_char(r, i + 1, tok_open_paren)) continue;
    const function_row* row = function_row_of(table, t.value);
    const int32_t close = find_matching_bracket(r, i + 1);
    if (row == nullptr || close < 0) continue;
    command_call c;
    c.name = row->name;
    c.line = t.line;
    int arg = 0, depth = 0;
    int32_t from = i + 2;
    for (int32_t k = i + 2; k <= close && arg < procedure_argument_count; ++k) {
      const uint8_t kind = token_at(r, k).kind;
      if (kind == tok_open_paren) ++depth;
      if (kind == tok_close_paren && k < close) --depth;
      if (depth > 0 || (kind != tok_comma && k != close)) continue;
      // An argument whose value is known before the run: a number, or numbers and operators
      // alone, computed as the game computes them.
      if (k == from + 1 && token_is_char(r, from, tok_number)) {
        c.values[arg] = r.tokens[from].value;
        c.literal[arg] = 1;
      } else if (k > from + 1) {
        const expression_check folded = check_script_expression(r, from);
        if (folded.fault == nullptr && folded.is_number && folded.end == k)
          c.values[arg] = folded.number, c.literal[arg] = 1;
      }
      ++arg;
      from = k + 1;
    }
    if (function_kind_refusal(table, t.value, r.kind) != nullptr ||
        function_value_refusal(table, t.value, r.kind, c.values, c.literal) != nullptr)
      continue;
    calls.push_back(c);
  }
  return calls;
}

bool graphic_present(int16_t n);  // below, with the pictures

// What an argument names, for the values the rows themselves do not hold to what the game does
// with them.
enum class names : uint8_t {
  item_type,      // an item type: one the definitions define
  zone,           // a zone: one the campaign holds (-1 the current one)
  tile,           // a tile, x here and y in the next argument: on the map
  nav_point,      // a nav point 0-7
  group,          // a creature group 0-39
  creature,       // a creature slot 0-229
  flag_value,     // a value a flag keeps, 0-255
  byte,           // a value a byte field keeps, 0-255
  signed_byte,    // a value kept as a signed byte, -128 to 127
  quest,          // a quest: one with a name in the quests library
  quest_state,    // a quest's state (the quest in the argument before): one the journal shows
  floor_type,     // a floor type the definitions define (255 no floor)
  terrain_type,   // a terrain type the definitions define (0 none)
  attitude,       // an attitude of play: 1-4, 10, 11
  picture,        // a picture number: a graphic file that exists
  creature_name,  // a creature's name: what its 23 characters keep
  floating_text,  // a text bubble's or floating text's: 39 characters
  shop_text,      // the shop screen's name and description: 255 characters each
  notice_text,    // a notice line (the top line, the terrain line): 511 characters
  special_item,   // a special item: one with a name in the special items library
  actor_group,    // 1000 + a creature group (0-39) where the row takes any number from 1000 up
  rectangle,      // a rectangle in tiles, top, left, bottom and right from here: on the map, not reversed
  memory_value,   // a value a memory cell keeps: 0 and above
  speed_level,    // a speed level: -2 to 1
  resistance,     // a resistance: 0 to 100
};
struct value_rule {
  const char* command;
  uint8_t arg;
  names what;
};
constexpr value_rule value_rules[] = {
    {"reward_give", 0, names::item_type},
    {"take_item", 0, names::item_type},
    {"take_num_of_item", 0, names::item_type},
    {"put_object_on_navpoint", 0, names::item_type},
    {"drop_item", 0, names::item_type},
    {"party_has_item", 0, names::item_type},
    {"take_all_of_item", 0, names::item_type},
    {"party_has_item_equip", 0, names::item_type},
    {"num_of_item", 0, names::item_type},
    {"swap_item_to_item", 0, names::item_type},
    {"swap_item_to_item", 1, names::item_type},
    {"close_zone", 0, names::zone},
    {"clear_zone", 0, names::zone},
    {"zone_clear", 0, names::zone},
    {"set_floor_layer", 1, names::tile},
    {"get_floor_layer", 1, names::tile},
    {"move_to_loc", 1, names::tile},
    {"dist_to_zone_loc", 1, names::tile},
    {"loc_do_damage", 0, names::tile},
    {"approach_nav_point", 1, names::nav_point},
    {"remove_char_from_group", 1, names::group},
    {"num_chars_in_group", 0, names::group},
    {"random_group_member", 0, names::group},
    {"char_ok", 0, names::creature},
    {"add_range_to_group", 0, names::creature},
    {"add_range_to_group", 1, names::creature},
    {"set_flag", 2, names::flag_value},
    {"sf", 2, names::flag_value},
    {"set_walk_damage", 0, names::byte},
    {"toggle_cutscene", 0, names::byte},
    {"toggle_quest_vis", 1, names::signed_byte},
    {"toggle_quest", 0, names::quest},
    {"toggle_quest", 1, names::quest_state},
    {"toggle_quest_vis", 0, names::quest},
    {"mark_quest_dest", 0, names::quest},
    {"set_floor", 3, names::floor_type},
    {"set_terrain", 3, names::terrain_type},
    {"set_attitude", 1, names::attitude},
    {"set_dialogue_pic", 0, names::picture},
    {"set_name", 1, names::creature_name},
    {"create_text_bubble", 0, names::floating_text},
    {"give_char_text_bubble", 1, names::floating_text},
    {"run_text_on_char", 1, names::floating_text},
    {"begin_shop_mode", 0, names::shop_text},
    {"begin_shop_mode", 1, names::shop_text},
    {"set_top_string", 0, names::notice_text},
    {"set_terrain_string", 0, names::notice_text},
    {"set_terrain_string_range", 0, names::notice_text},
    {"set_spec_item", 0, names::special_item},
    {"return_to_start", 0, names::actor_group},
    {"follow_path", 0, names::actor_group},
    {"approach_char", 0, names::actor_group},
    {"approach_object", 0, names::actor_group},
    {"approach_nav_point", 0, names::actor_group},
    {"move_to_loc", 0, names::actor_group},
    {"maintain_dist_to_char", 0, names::actor_group},
    {"flee_char", 0, names::actor_group},
    {"get_foe_target", 0, names::actor_group},
    {"get_friendly_target", 0, names::actor_group},
    {"char_can_see_char", 0, names::actor_group},
    {"can_see_char", 0, names::actor_group},
    {"set_port_source", 0, names::rectangle},
    {"set_port_dest", 0, names::rectangle},
    {"set_memory_cell", 2, names::memory_value},
    {"set_speed_level", 1, names::speed_level},
    {"set_resistance", 2, names::resistance},
};

// The commands that read two arguments in a row as (low, high), and what they do when low lies
// above high.
struct ordered_pair {
  const char* command;
  uint8_t low;  // the argument of the low bound; the high one follows it
  const char* what;
  const char* outcome;
};
constexpr ordered_pair ordered_pairs[] = {
    {"get_ran", 1, "range of each roll", "the game answers 0"},
    {"nav_point_damage_party", 1, "range of distances", "no party member is ever hurt"},
    {"add_range_to_group", 0, "range of creatures", "no creature joins the group"},
};

// The commands that move or place a creature or the party on a tile (x here, y in the next
// argument) of the zone the script runs in.
constexpr std::pair<const char*, uint8_t> tile_movers[] = {
    {"teleport_party", 0}, {"change_layer", 0}, {"relocate_char", 1}, {"approach_zone_loc", 1}, {"move_to_loc", 1},
};

std::string library_text(int16_t library, int n) {
  char text[512] = {};
  if (n >= 0 && n < text_library_string_count)
    get_text_library_string(text, sizeof text, library, static_cast<int16_t>(n));
  return text;
}

// A string argument longer than the buffer the game copies it into keeps: named, with what the
// game shows of it.
std::string text_cut(const command_call& c, int a, const char* what, size_t keep, const char* field) {
  if (c.text[a] == nullptr || c.text[a]->size() <= keep) return {};
  return std::string(what) + " \"" + *c.text[a] + "\" is longer than the " + std::to_string(keep) + " characters " +
         field + " keeps: the game cuts it to \"" + c.text[a]->substr(0, keep) + "\"";
}

// Why the game does otherwise with argument `a` of a call than its author means, or empty.
std::string value_fault(const command_call& c, int a, names what) {
  const int v = c.values[a];
  const std::string value = std::to_string(v);
  const std::string name = c.name;
  switch (what) {
    case names::item_type:
      if (v < 0 || v >= num_item_types)
        return "item type " + value + " lies outside 0 to " + std::to_string(num_item_types - 1) + ", so " + name +
               " names no item";
      if (!type_defined(item_types[v].name)) return "item type " + value + " is not defined";
      return {};
    case names::zone:
      if (zone_count == 0 || v == -1 || (v >= 0 && v < zone_count)) return {};
      return "zone " + value + " is not in the campaign (zones 0 to " + std::to_string(zone_count - 1) + ")";
    case names::tile: {
      if (!c.literal[a + 1]) return {};
      const int y = c.values[a + 1];
      if (v >= 0 && v < zone_tiles && y >= 0 && y < zone_tiles) return {};
      const std::string tile = "tile (" + value + ", " + std::to_string(y) + ")";
      if (name == "set_floor_layer")
        return tile + " lies off the map: the game takes it modulo 128, as tile (" +
               std::to_string(((v % zone_tiles) + zone_tiles) % zone_tiles) + ", " +
               std::to_string(((y % zone_tiles) + zone_tiles) % zone_tiles) + ")";
      return tile + " lies off the map (tiles, 0 to " + std::to_string(zone_tiles - 1) + ")";
    }
    case names::nav_point:
      if (v >= 0 && v < zone_named_locs) return {};
      return "nav point " + value + " lies outside 0 to " + std::to_string(zone_named_locs - 1) + ", so " + name +
             " answers 1 at once";
    case names::group:
      if (v >= 0 && v < num_creature_groups) return {};
      return "creature group " + value + " lies outside 0 to " + std::to_string(num_creature_groups - 1) +
             ": it has no members";
    case names::creature:
      if (v >= 0 && v < creature_slot_count) return {};
      return "creature " + value + " lies outside 0 to " + std::to_string(creature_slot_count - 1) +
             (name == "char_ok" ? ", so char_ok answers 0 (me is no creature here)" : ": it names no creature");
    case names::flag_value:
    case names::byte:
      if (v >= 0 && v <= 255) return {};
      return "the value " + value + " is kept in one byte, 0 to 255: the game keeps " + std::to_string(v & 0xFF);
    case names::signed_byte:
      if (v >= -128 && v <= 127) return {};
      return "the value " + value + " is kept in one signed byte, -128 to 127: the game keeps " +
             std::to_string(static_cast<int8_t>(v & 0xFF));
    case names::quest:
      if (v < 0 || v >= num_quests || !library_text(text_library_quests, 10 * v).empty()) return {};
      if (10 * v >= text_library_string_count)
        return "quest " + value + " can have no name: a quest's name is string 10 x its number of " +
               text_library_file_name(text_library_quests) + ", which holds strings 0 to " +
               std::to_string(text_library_string_count - 1) + " (quests 0 to " +
               std::to_string((text_library_string_count - 1) / 10) + "), so the journal shows it as an empty line";
      return "quest " + value + " has no name (string " + std::to_string(10 * v) + " of " +
             text_library_file_name(text_library_quests) + "): the journal shows it as an empty line";
    case names::quest_state: {
      const int q = c.values[a - 1];
      if (!c.literal[a - 1] || q < 0 || q >= num_quests || v < 0 || v >= quest_hidden_offset) return {};
      if (v > 11)
        return "quest state " + value +
               " is one the journal never shows: it lists a quest in states 2 to 9, and 10 and 11 end it";
      if (v < 2 || v > 9) return {};
      const char* library = text_library_file_name(text_library_quests);
      if (library_text(text_library_quests, 10 * q + 1).empty())
        return "quest " + std::to_string(q) + " has no description (string " + std::to_string(10 * q + 1) + " of " +
               library + "), which the journal shows under its name";
      if (library_text(text_library_quests, 10 * q + v).empty())
        return "quest " + std::to_string(q) + " in state " + value + " has no text for it (string " +
               std::to_string(10 * q + v) + " of " + library + "), which the journal shows";
      return {};
    }
    case names::floor_type:
      if (v < 0 || v >= 255 || type_defined(floor_types[v].name)) return {};
      return "floor type " + value + " is not defined";
    case names::terrain_type:
      if (v <= 0 || v >= num_terrain_types || type_defined(terrain_types[v].name)) return {};
      return "terrain type " + value + " is not defined";
    case names::attitude:
      if ((v >= 1 && v <= 4) || v == 10 || v == 11) return {};
      return "attitude " + value +
             " is none of play's (1 to 3 the party's side, 4 neutral, 10 and 11 hostile; the campaign file's "
             "attitude codes 0 to 5 are another scale): the creature " +
             (v < 10 ? std::string("stands on the party's side") : std::string("becomes a hostile side of its own"));
    case names::picture:
      if (v < 0 || graphic_present(static_cast<int16_t>(v))) return {};
      return "picture " + value + " does not exist (G" + value + " in " + graphic_folder_name(static_cast<int16_t>(v)) +
             "): the talk screen shows none";
    case names::creature_name:
      return text_cut(c, a, "the name", sizeof(creature_record::name) - 1, "a creature's name");
    case names::floating_text:
      return text_cut(c, a, "the text", sizeof(sfx_record::text) - 1, "a text bubble or floating text");
    case names::shop_text: return text_cut(c, a, "the text", sizeof shop_name - 1, "the shop screen's title and line");
    case names::notice_text: return text_cut(c, a, "the text", notice_size - 1, "the notice");
    case names::special_item:
      if (v < 0 || v >= num_special_items || !library_text(text_library_special_items, v).empty()) return {};
      return "special item " + value + " has no name in the special items library";
    case names::actor_group:
      if (v < 1000 + num_creature_groups) return {};
      return "creature group " + std::to_string(v - 1000) + " (" + value + ") lies outside 0 to " +
             std::to_string(num_creature_groups - 1) + ": it has no members";
    case names::memory_value:
      if (v >= 0) return {};
      return "a memory cell keeps no value below 0: the game keeps 0";
    case names::speed_level:
      if (v >= -2 && v <= 1) return {};
      return "a speed level is -2 to 1: the game keeps " + std::to_string(std::clamp(v, -2, 1));
    case names::resistance:
      if (v >= 0 && v <= 100) return {};
      return "a resistance is 0 to 100: the game keeps " + std::to_string(std::clamp(v, 0, 100));
    case names::rectangle: {
      for (int k = 1; k < 4; ++k)
        if (!c.literal[a + k]) return {};
      const int top = v, left = c.values[a + 1], bottom = c.values[a + 2], right = c.values[a + 3];
      const auto tile = [](int t) { return t >= 0 && t < zone_tiles; };
      if (tile(top) && tile(left) && tile(bottom) && tile(right) && top <= bottom && left <= right) return {};
      return "the rectangle [" + value + ", " + std::to_string(left) + ", " + std::to_string(bottom) + ", " +
             std::to_string(right) +
             "] (tiles: top, left, bottom, right) is off the map or reversed: run_port refuses it (\"Error: Bad "
             "rectangle for run_port.\")";
    }
  }
  return {};
}

// Literal arguments against the commands' own rows: every value the game would refuse at the
// call is reported as the game would tell it, through the very checks the dispatcher makes.
// Beyond those, what the game accepts but does otherwise than meant (value_rules). What the
// script brings into a zone and the shops it opens are kept for the campaign's checks.
void check_call_values(script_record& record, script_facts& facts) {
  const std::string& file = facts.name;
  std::vector<command_call> calls;
  for (const script_call_seen& c : facts.calls) {
    const std::vector<refusal_line> refused = literal_argument_refusals(c, record.name, facts.kind);
    for (const refusal_line& r : refused) {
      if (r.names_script)
        report(file, r.text);
      else
        report_line(file, c.line, r.text);
    }
    if (!refused.empty()) continue;
    command_call call;
    call.name = procedure_name(c.index);
    call.line = c.line;
    for (int a = 0; a < procedure_argument_count; ++a) {
      call.values[a] = c.args.values[a];
      call.literal[a] = c.is_literal[a];
      const int16_t literal = c.args.values[a];
      if (c.args.kinds[a] == arg_literal && literal >= 0 && static_cast<size_t>(literal) < record.literals.size())
        call.text[a] = &record.literals[static_cast<size_t>(literal)];
    }
    calls.push_back(call);
  }
  for (const command_call& c : function_calls(record)) calls.push_back(c);

  for (const command_call& c : calls) {
    const std::string_view name = c.name;
    for (const value_rule& rule : value_rules) {
      if (name != rule.command) continue;
      const bool text = rule.what == names::creature_name || rule.what == names::floating_text ||
                        rule.what == names::shop_text || rule.what == names::notice_text;
      if (!c.literal[rule.arg] && !text) continue;
      const std::string fault = value_fault(c, rule.arg, rule.what);
      if (!fault.empty()) report_line(file, c.line, std::string(name) + ": " + fault);
    }
    // Pairs the command reads as (low, high): given the wrong way round, nothing comes of them.
    for (const ordered_pair& pair : ordered_pairs) {
      if (name != pair.command || !c.literal[pair.low] || !c.literal[pair.low + 1] ||
          c.values[pair.low] <= c.values[pair.low + 1])
        continue;
      report_line(file, c.line,
                  std::string(name) + ": its " + pair.what + " runs from " + std::to_string(c.values[pair.low]) +
                      " down to " + std::to_string(c.values[pair.low + 1]) +
                      " (the lower comes first): " + pair.outcome);
    }
    if ((name == "reward_give" || name == "put_object_on_navpoint" || name == "drop_item") && c.literal[0])
      item_used(static_cast<int16_t>(c.values[0]),
                "given by " + std::string(name) + " in " + file + " line " + std::to_string(c.line));
    // What a zone's scripts bring in and open, for the campaign's checks.
    if (name == "activate_hidden_group" || name == "spawn_creature" || name == "summon_creature") {
      if (!c.literal[0])
        facts.computed_spawns = true;
      else
        (name == "activate_hidden_group" ? facts.hidden_codes : facts.spawned_starts).push_back(c.values[0]);
    }
    if (name == "begin_shop_mode" && c.literal[2]) facts.shops.emplace_back(c.values[2], c.line);
    if (name == "put_object_on_navpoint" && c.literal[1] && c.values[1] >= 0 && c.values[1] < zone_named_locs)
      facts.tile_moves.push_back({"put_object_on_navpoint", c.line, -1, static_cast<int16_t>(c.values[1])});
    for (const auto& [command, x] : tile_movers)
      if (name == command && c.literal[x] && c.literal[x + 1])
        facts.tile_moves.push_back(
            {command, c.line, static_cast<int16_t>(c.values[x]), static_cast<int16_t>(c.values[x + 1])});
  }
}

// ---- the campaign file ----------------------------------------------------------------------

// The tags a script's calls open conversations at (begin_talk_mode, talk_no_exit), each with
// the line of its call.
std::vector<std::pair<int16_t, int>> talk_tags(const script_facts& facts) {
  static const procedure_group talk_calls = group_of({"begin_talk_mode", "talk_no_exit"});
  std::vector<std::pair<int16_t, int>> tags;
  for (const script_call_seen& c : facts.calls)
    if (talk_calls.has(c.index) && c.is_literal[0]) tags.emplace_back(c.args.values[0], c.line);
  return tags;
}

// The script a placement names, as its owner's instance would open it: the name cut to what an
// owner keeps, and ".txt". Empty when it names none.
std::string owner_script_file(const char* name) {
  std::string base(name, strnlen(name, placement_script_chars));
  if (base.size() > static_cast<size_t>(owner_script_name_chars)) base.resize(owner_script_name_chars);
  return base.empty() ? base : base + ".txt";
}

// A zone read by the game's loader: its record's faults, and every file, type, state and tag it
// names.
std::string zone_place(int n) {
  return std::string(campaign_file_name) + ": zone " + std::to_string(n) + " (" +
         std::string(campaign_header.zones[n].name, strnlen(campaign_header.zones[n].name, zone_name_chars)) + ")";
}

// Whether a layer's bounds are a rectangle (reversed bounds are a fault of their own).
bool bounds_sound(const int_rect& b) { return b.left <= b.right && b.top <= b.bottom; }
// Whether a world position (256 units to a tile) lies in a layer's bounds, their edges included,
// as the game places and walks things.
bool in_layer_bounds(const int_rect& b, int32_t x, int32_t y) {
  return x / 256 >= b.left && x / 256 <= b.right && y / 256 >= b.top && y / 256 <= b.bottom;
}
std::string rect_text(const int_rect& r) {
  return "[" + std::to_string(r.top) + ", " + std::to_string(r.left) + ", " + std::to_string(r.bottom) + ", " +
         std::to_string(r.right) + "]";
}

// Why a thing placed at a world position of a layer is never seen or reached, or empty: a tile
// with no floor, or a place outside the layer's bounds (where `outside` tells what the game does
// with it). A position within the first tile both ways was most likely given in tiles.
std::string placement_fault(const zone_record& z, int16_t layer, int32_t x, int32_t y, const char* outside,
                            bool floor_matters) {
  if (layer < 0 || layer >= zone_layers || x < 0 || y < 0 || x >= zone_tiles * 256 || y >= zone_tiles * 256)
    return {};  // the record's own fault
  const zone_map& m = z.maps[layer];
  std::string fault;
  if (bounds_sound(m.bounds) && !in_layer_bounds(m.bounds, x, y))
    fault = "lies outside layer " + std::to_string(layer) + "'s bounds " + rect_text(m.bounds) + ": " + outside;
  else if (floor_matters && m.floor[x / 256][y / 256] == 255)
    fault = "lies on tile (" + std::to_string(x / 256) + ", " + std::to_string(y / 256) +
            "), which has no floor (255): it is never seen";
  if (fault.empty()) return {};
  const std::string at = "position (" + std::to_string(x) + ", " + std::to_string(y) + ") ";
  if (x < 256 && y < 256)
    return at + fault + " (positions are world units, 256 to a tile: tile (" + std::to_string(x) + ", " +
           std::to_string(y) + ") is (" + std::to_string(x * 256) + ", " + std::to_string(y * 256) + "))";
  return at + fault;
}

// Whether the author drew a layer at all: a layer the campaign source leaves out keeps a fresh
// layer's tiles, floor 0 and no terrain on every one of its 16,384, which the game draws as one
// endless plain of floor 0.
bool layer_is_fresh(const zone_map& m) {
  for (int x = 0; x < zone_tiles; ++x)
    for (int y = 0; y < zone_tiles; ++y)
      if (m.floor[x][y] != 0 || m.terrain[x][y] != 0) return false;
  return true;
}
std::string fresh_layer_text(int layer) {
  return "layer " + std::to_string(layer) +
         ", which the author never drew (every tile has floor 0 and no terrain, as a layer the source leaves out): "
         "an empty plain";
}

// The movement blockage a box (world units) meets on a layer, as the game builds it from the
// tiles under it: water and lava (floor-layer bits 3 and 4), each floor's and terrain's two
// rectangles that block movement, a bridge (trait 20) clearing what lies beneath it. A box that
// only touches a rectangle's edge is free. Names the first tile met, or answers empty.
std::string blockage_met(const zone_map& m, const int_rect& box) {
  const auto overlaps = [&](const int_rect& r) {
    return r.left < box.right && box.left < r.right && r.top < box.bottom && box.top < r.bottom;
  };
  for (int tx = std::max(0, box.left / 256); tx <= std::min(zone_tiles - 1, (box.right - 1) / 256); ++tx)
    for (int ty = std::max(0, box.top / 256); ty <= std::min(zone_tiles - 1, (box.bottom - 1) / 256); ++ty) {
      const int16_t terrain = m.terrain[tx][ty];
      const terrain_type_record* tr =
          terrain >= 0 && terrain < num_terrain_types ? &terrain_types[terrain] : &terrain_types[0];
      const bool bridge = tr->terrain_trait == terrain_trait_bridge;
      const int_rect tile{ty * 256, tx * 256, ty * 256 + 256, tx * 256 + 256};
      const std::string where = "tile (" + std::to_string(tx) + ", " + std::to_string(ty) + ")";
      if ((m.floor_layer[tx][ty] & 0x18) != 0 && !bridge && overlaps(tile)) return where + "'s water or lava";
      const auto blocks = [&](const int_rect& r, int16_t type) {
        if (r.right <= 0 || (type != 2 && type != 3)) return false;
        return overlaps(int_rect{r.top + tile.top, r.left + tile.left, r.bottom + tile.top, r.right + tile.left});
      };
      const uint8_t floor = m.floor[tx][ty];
      if (floor > 0 && tr->suppress_floor == 0 && !bridge) {
        const floor_type_record& f = floor_types[floor];
        if (blocks(f.block_rect1, f.blockage_type1) || blocks(f.block_rect2, f.blockage_type2))
          return where + "'s floor " + std::to_string(floor) + " (" + f.name + ")";
      }
      if (terrain > 0 && (blocks(tr->block_rect1, tr->blockage_type1) || blocks(tr->block_rect2, tr->blockage_type2)))
        return where + "'s terrain " + std::to_string(terrain) + " (" + tr->name + ")";
    }
  return {};
}

// Whether a box (world units, on the 64-unit grid) lies wholly in movement blockage: every
// 64-unit cell of it has its middle in some blocking rectangle. Names the first cell's tile, or
// answers empty.
std::string blockage_covers(const zone_map& m, const int_rect& box) {
  std::string first;
  for (int32_t x = box.left; x < box.right; x += 64)
    for (int32_t y = box.top; y < box.bottom; y += 64) {
      const std::string at = blockage_met(m, int_rect{y + 31, x + 31, y + 33, x + 33});
      if (at.empty()) return {};
      if (first.empty()) first = at;
    }
  return first;
}

// A creature's box where it appears: its place snapped to the 64-unit grid, its type's size.
int_rect creature_box(const creature_start_record& c) {
  const int32_t x = c.x / 64 * 64, y = c.y / 64 * 64, size = creature_types[c.type].size[0];
  return int_rect{y, x, y + size, x + size};
}

// Why the party never steps in a rectangle (in tiles) of a layer, or empty: it lies wholly
// outside the layer's bounds, or every tile of it that lies within them has no floor, and is
// never seen. A rectangle that is itself reversed or off the map is the record's own fault.
std::string unreachable_rect_fault(const zone_map& m, int layer, const int_rect& r) {
  const int_rect& b = m.bounds;
  if (r.left > r.right || r.top > r.bottom || r.left < 0 || r.top < 0 || r.right >= zone_tiles ||
      r.bottom >= zone_tiles || !bounds_sound(b))
    return {};
  if (r.right < b.left || r.left > b.right || r.bottom < b.top || r.top > b.bottom)
    return "its rectangle " + rect_text(r) + " lies wholly outside layer " + std::to_string(layer) + "'s bounds " +
           rect_text(b) + ": the party never steps in it";
  for (int x = std::max(r.left, b.left); x <= std::min(r.right, b.right); ++x)
    for (int y = std::max(r.top, b.top); y <= std::min(r.bottom, b.bottom); ++y)
      if (m.floor[x][y] != 255) return {};
  return "every tile of its rectangle " + rect_text(r) +
         " within the bounds has no floor (255): it is never seen, and the party never steps in it";
}

void check_zone(int n, zone_record& z) {
  const std::string at = zone_place(n);
  for (const std::string& fault : find_zone_record_faults(z)) report(at, fault);
  const bool fresh[zone_layers] = {layer_is_fresh(z.maps[0]), layer_is_fresh(z.maps[1])};

  // Every script the zone runs: its own, its dialogue, and those of what it places.
  std::vector<const script_facts*> zone_scripts;
  // A script the zone names must exist and be of the kind its owner runs.
  auto script_of_kind = [&](const std::string& file, int16_t kind, const std::string& owner) -> const script_facts* {
    static const char* const kinds[] = {"data", "dialogue", "creature", "object", "zone", "text library"};
    const auto it = scripts_read.find(lower_case(file));
    if (it != scripts_read.end()) it->second.used = 1;
    if (const auto other = other_text_files.find(lower_case(file));
        it == scripts_read.end() && other != other_text_files.end()) {
      other->second.second = true;
      report(at, owner + ": " + file + " is not a " + kinds[kind] +
                     " script: its first word names no kind of script the game runs, so it runs nothing");
      return nullptr;
    }
    if (it == scripts_read.end()) {
      report(at, owner + ": its script " + file + " does not exist in Scripts");
      return nullptr;
    }
    if (it->second.kind != kind) {
      report(at, owner + ": " + file + " is not a " + kinds[kind] + " script");
      return nullptr;
    }
    zone_scripts.push_back(&it->second);
    return &it->second;
  };

  // Naming the files cuts the record's script name to what the zone keeps.
  const std::string written(z.script, strnlen(z.script, sizeof z.script));
  const std::string zone_file = zone_script_file_name(z);
  const std::string dialogue_file = zone_dialogue_file_name(z);
  const script_facts* zone_script_facts = nullptr;
  const script_facts* dialogue = nullptr;
  if (!zone_file.empty()) {
    if (written.size() > static_cast<size_t>(owner_script_name_chars))
      report(at, "the zone's script name \"" + written + "\" is longer than the " +
                     std::to_string(owner_script_name_chars) + " characters the game keeps: it opens " + zone_file);
    zone_script_facts = script_of_kind(zone_file, script_kind_zone, "the zone");
    // The game opens the zone's dialogue by this name alone.
    dialogue = script_of_kind(dialogue_file, script_kind_dialogue, "the zone's dialogue");
  }
  auto check_tags = [&](const script_facts* facts, const std::string& file) {
    if (facts == nullptr || dialogue == nullptr) return;
    for (const auto& [tag, line] : talk_tags(*facts))
      if (!contains(dialogue->tags, tag))
        report(at, file + " line " + std::to_string(line) + ": opens the conversation at tag " + std::to_string(tag) +
                       ", which no node of " + dialogue_file + " has");
  };
  check_tags(zone_script_facts, zone_file);

  // Special rectangles: a code below 100 opens a conversation at that tag, 100 and above runs
  // the zone script's state code % 100; either only when the party steps in, within the bounds.
  for (int layer = 0; layer < zone_layers; ++layer)
    for (int i = 0; i < zone_special_rects; ++i) {
      const int16_t code = z.maps[layer].special_codes[i];
      if (code < 0) continue;
      // Named only in a fault: most rectangles of most zones are unused or sound.
      const auto rect = [&] {
        return "layer " + std::to_string(layer) + " special rectangle " + std::to_string(i) + ": code " +
               std::to_string(code);
      };
      if (code < 100 && dialogue != nullptr && !contains(dialogue->tags, code))
        report(at, rect() + " opens a conversation at a tag no node of " + dialogue_file + " has");
      const int16_t state = static_cast<int16_t>(code % 100);
      if (code >= 100 && zone_script_facts != nullptr && !contains(zone_script_facts->states, state))
        report(at, rect() + " runs state " + std::to_string(state) + ", which " + zone_file + " does not have");
      if (code >= 100 && zone_file.empty()) report(at, rect() + " runs a state, but the zone has no script");
      const std::string fault = unreachable_rect_fault(z.maps[layer], layer, z.maps[layer].special_rects[i]);
      if (!fault.empty()) report(at, rect() + ": " + fault);
    }
  // An exit the party never steps in never offers to leave the zone.
  for (int layer = 0; layer < zone_layers; ++layer)
    for (int i = 0; i < zone_exit_rects; ++i) {
      const int_rect& r = z.maps[layer].exit_rects[i];
      if (r.left == -1 && r.top == -1 && r.right == -1 && r.bottom == -1) continue;
      const std::string fault = unreachable_rect_fault(z.maps[layer], layer, r);
      if (!fault.empty()) report(at, "layer " + std::to_string(layer) + " exit " + std::to_string(i) + ": " + fault);
    }

  // A placed creature or object: its type defined, and the script it runs (its own, else its
  // type's default) present and of its kind, its name whole. Conversations a creature opens use
  // the zone's.
  auto placed = [&](const std::string& who, int16_t type, const char* type_name, const char* own,
                    const char* type_script, int16_t kind) {
    if (!type_defined(type_name)) {
      report(at, who + ": type " + std::to_string(type) + " is not defined");
      return;
    }
    const std::string file = owner_script_file(own[0] ? own : type_script);
    if (own[0] && strnlen(own, placement_script_chars) > static_cast<size_t>(owner_script_name_chars))
      report(at, who + ": its script name \"" + std::string(own, strnlen(own, placement_script_chars)) +
                     "\" is longer than the " + std::to_string(owner_script_name_chars) +
                     " characters the game keeps: it opens " + file);
    if (!file.empty()) check_tags(script_of_kind(file, kind, who), file);
  };
  for (int i = 0; i < zone_creature_starts; ++i) {
    const creature_start_record& c = z.creatures[i];
    if (c.type < 0 || c.type >= num_creature_types) continue;
    const creature_type_record& t = creature_types[c.type];
    placed("creature " + std::to_string(i), c.type, t.name, c.script, t.default_script, script_kind_creature);
    // Past the table is the record's own fault; types 0 and below are never given.
    for (const int16_t item : c.start_items) {
      if (item > 0 && item < num_item_types && !type_defined(item_types[item].name))
        report(at, "creature " + std::to_string(i) + ": start item type " + std::to_string(item) + " is not defined");
      item_used(item, "carried by creature " + std::to_string(i) + " of zone " + std::to_string(n));
    }
    for (const int16_t item : t.start_items) item_used(item, "carried by creature type " + std::to_string(c.type));
    // A creature that opens a conversation shows the portrait its copied value numbers.
    const auto own = scripts_read.find(lower_case(owner_script_file(c.script[0] ? c.script : t.default_script)));
    const int16_t portrait = talk_portrait_graphic(c.copied_value);
    if (own != scripts_read.end() && !talk_tags(own->second).empty() && portrait >= 0 && !graphic_present(portrait))
      report(at, "creature " + std::to_string(i) + ": its portrait " + std::to_string(c.copied_value) + " is picture " +
                     std::to_string(portrait) + ", which does not exist (G" + std::to_string(portrait) + " in " +
                     graphic_folder_name(portrait) + "): the talk screen shows none");
  }
  for (int i = 0; i < zone_object_placements; ++i) {
    const object_placement& o = z.objects[i];
    if (o.type < 0 || o.type >= num_object_types) continue;
    const object_type_record& t = object_types[o.type];
    const std::string who = "object " + std::to_string(i);
    placed(who, o.type, t.name, o.script, t.default_script, script_kind_object);
    // An object stands wherever it is put; outside the bounds nobody can walk up to use it.
    const std::string fault = placement_fault(z, o.layer, o.x, o.y, "the party can never reach it", false);
    if (!fault.empty()) report(at, who + ": " + fault);
    // Walls and sizes are the definitions': without all of them, every one would be wrong.
    if (definitions_whole && fault.empty() && o.layer >= 0 && o.layer < zone_layers && o.x >= 0 && o.y >= 0 &&
        o.x < zone_tiles * 256 && o.y < zone_tiles * 256) {
      const int32_t ox = o.x / 64 * 64, oy = o.y / 64 * 64;
      const int_rect box{oy, ox, oy + t.height, ox + t.width};
      // Wall pieces are drawn as walls themselves.
      const std::string wall = o.type >= 180 && o.type <= 187 ? std::string() : blockage_covers(z.maps[o.layer], box);
      if (!wall.empty())
        report(at, who + ": its box " + rect_text(box) + " (world units) lies wholly in movement blockage (" + wall +
                       ", the first): it stands inside a wall, where no one walks, and the party reaches it only "
                       "where the wall leaves room beside it");
    }
    // Only a standing object's script is created at entry: one placed destroyed runs none.
    if (o.initial_state != 0 && o.script[0] != 0)
      report(at, who + ": placed destroyed (state " + std::to_string(o.initial_state) + ") while it names script " +
                     owner_script_file(o.script) +
                     ": the game creates no script for a destroyed object, so it never "
                     "runs for it");
  }
  for (int i = 0; i < zone_item_placements; ++i) {
    const item_placement& p = z.items[i];
    if (p.type < 0 || p.type >= num_item_types) continue;
    const std::string who = "item " + std::to_string(i);
    const item_type_record& t = item_types[p.type];
    item_used(p.type, "placed as item " + std::to_string(i) + " of zone " + std::to_string(n));
    if ((p.flags & item_flag_put_away) == 0) items_placed_on_floor.push_back(p.type);
    if (!type_defined(t.name)) {
      report(at, who + ": type " + std::to_string(p.type) + " is not defined");
      continue;
    }
    // The floor takes no item outside the bounds: it is dropped at entry. One put away in a
    // container is never drawn on the floor.
    const bool on_floor = (p.flags & item_flag_put_away) == 0;
    const std::string fault =
        placement_fault(z, p.layer, p.x, p.y, "it is dropped at entry or lies out of reach", on_floor);
    if (!fault.empty()) report(at, who + ": " + fault);
    if (fault.empty() && on_floor && p.layer >= 0 && p.layer < zone_layers && fresh[p.layer])
      report(at, who + ": it lies on " + fresh_layer_text(p.layer));
    // A put-away item is listed only by the container whose box holds its own (64 x 64 on the
    // 64-unit grid), and never drawn on the floor: with no object around it, nobody ever sees it.
    if (definitions_whole && !on_floor && p.layer >= 0 && p.layer < zone_layers && p.x >= 0 && p.y >= 0) {
      const int32_t ix = p.x / 64 * 64, iy = p.y / 64 * 64;
      bool held = false;
      for (int k = 0; k < zone_object_placements && !held; ++k) {
        const object_placement& o = z.objects[k];
        if (o.type < 0 || o.type >= num_object_types || o.layer != p.layer) continue;
        const int32_t ox = o.x / 64 * 64, oy = o.y / 64 * 64;
        held = ix >= ox && iy >= oy && ix + 64 <= ox + object_types[o.type].width &&
               iy + 64 <= oy + object_types[o.type].height;
      }
      if (!held)
        report(at, who + ": it is put away (in a container), but no object on layer " + std::to_string(p.layer) +
                       " holds its place (" + std::to_string(p.x) + ", " + std::to_string(p.y) +
                       "): the game never draws it on the floor, and no container lists it");
    }
    // An amount halves the worth of a piece of a type with an ability, unless it is a stack.
    item_record item;
    construct_item_record(item);
    item.type = p.type;
    item.amount = p.amount;
    if (p.amount > 0 && t.ability > 0 && t.value > 0 && !item_is_stackable(item))
      report(at, who + ": amount " + std::to_string(p.amount) + " given to item type " + std::to_string(p.type) + " (" +
                     t.name + "), which has an ability: its worth becomes " + std::to_string(get_item_value(item)) +
                     " instead of " + std::to_string(t.value) + " (the README: a weapon is placed without an amount)");
  }

  // The tiles the zone's scripts move creatures and the party to: one that lies outside the
  // bounds, or on no floor, on every layer of the zone the author drew is a place nothing ever
  // stands (which layer is the current one, only play can tell).
  static std::vector<std::string> tiles_told;
  for (const script_facts* f : zone_scripts)
    for (const script_facts::tile_move& t : f->tile_moves) {
      const bool nav = t.x == -1;
      if (!nav && (t.x < 0 || t.y < 0 || t.x >= zone_tiles || t.y >= zone_tiles))
        continue;  // held to the map elsewhere
      std::string why;
      bool some_layer = false;
      for (int layer = 0; layer < zone_layers; ++layer) {
        const zone_map& m = z.maps[layer];
        if (fresh[layer]) continue;
        some_layer = true;
        // A nav point is a tile of each layer of its own.
        const point p = nav ? m.named_locs[t.y] : point{t.x, t.y};
        std::string fault = nav ? "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") " : std::string();
        if (p.x < 0 || p.y < 0 || p.x >= zone_tiles || p.y >= zone_tiles)
          fault += "lies off the map on layer " + std::to_string(layer);
        else if (bounds_sound(m.bounds) && !in_layer_bounds(m.bounds, p.x * 256, p.y * 256))
          fault += "lies outside layer " + std::to_string(layer) + "'s bounds " + rect_text(m.bounds);
        else if (m.floor[p.x][p.y] == 255)
          fault += "has no floor (255) on layer " + std::to_string(layer);
        else
          fault.clear();
        if (fault.empty()) {
          why.clear();
          break;
        }
        why += (why.empty() ? "" : " and ") + fault;
      }
      if (!some_layer || why.empty()) continue;
      const std::string what = nav ? "nav point " + std::to_string(t.y) + " at "
                                   : "tile (" + std::to_string(t.x) + ", " + std::to_string(t.y) + ") ";
      const std::string line =
          f->name + ": line " + std::to_string(t.line) + ": " + t.command + ": " + what + why + " in zone " +
          std::to_string(n) + " (" +
          std::string(campaign_header.zones[n].name, strnlen(campaign_header.zones[n].name, zone_name_chars)) +
          (nav ? "): the item lies where no one ever reaches it" : "): nothing ever stands there");
      if (contains(tiles_told, line)) continue;
      tiles_told.push_back(line);
      std::printf("%s\n", line.c_str());
      ++errors;
    }

  // Where the zone opens its dialogue: for the links between the dialogue's nodes.
  if (dialogue != nullptr) {
    static const procedure_group talk_calls = group_of({"begin_talk_mode", "talk_no_exit"});
    script_facts& d = scripts_read[lower_case(dialogue_file)];
    for (int layer = 0; layer < zone_layers; ++layer)
      for (int i = 0; i < zone_special_rects; ++i)
        if (const int16_t code = z.maps[layer].special_codes[i]; code >= 0 && code < 100) d.opened_tags.push_back(code);
    for (const script_facts* f : zone_scripts)
      if (f->kind != script_kind_dialogue)
        for (const script_call_seen& c : f->calls)
          if (talk_calls.has(c.index)) {
            if (c.is_literal[0])
              d.opened_tags.push_back(c.args.values[0]);
            else
              d.opened_anywhere = true;
          }
  }

  // Hidden creatures come in only when a script of the zone calls for their event code (or
  // their start by number): one nothing calls for never appears. Where they come in, they stand
  // at their start.
  bool computed_spawns = false;
  std::vector<int16_t> codes, starts;
  for (const script_facts* f : zone_scripts) {
    computed_spawns = computed_spawns || f->computed_spawns;
    codes.insert(codes.end(), f->hidden_codes.begin(), f->hidden_codes.end());
    starts.insert(starts.end(), f->spawned_starts.begin(), f->spawned_starts.end());
  }
  std::map<int16_t, std::vector<int>> never_called;  // event code -> creature starts
  for (int i = 0; i < zone_creature_starts; ++i) {
    const creature_start_record& c = z.creatures[i];
    if (c.type < 0 || c.type >= num_creature_types) continue;
    const bool called = c.event_code > 0 && contains(codes, c.event_code);
    if (c.event_code > 0 && !called) {
      if (!computed_spawns && !contains(starts, static_cast<int16_t>(i))) never_called[c.event_code].push_back(i);
      continue;
    }
    // Where it appears: the floor and the bounds of one placed at entry are the record's own
    // faults; a wall or a layer never drawn are asked of both.
    std::string fault = called ? placement_fault(z, c.layer, c.x, c.y, "it can never be reached", true) : "";
    if (!fault.empty() || c.layer < 0 || c.layer >= zone_layers || c.x < 0 || c.y < 0 || c.x >= zone_tiles * 256 ||
        c.y >= zone_tiles * 256 || !type_defined(creature_types[c.type].name)) {
      if (!fault.empty()) report(at, "creature " + std::to_string(i) + ": " + fault);
      continue;
    }
    const zone_map& m = z.maps[c.layer];
    if (m.floor[c.x / 256][c.y / 256] == 255 || (bounds_sound(m.bounds) && !in_layer_bounds(m.bounds, c.x, c.y)))
      continue;
    if (fresh[c.layer]) {
      report(at, "creature " + std::to_string(i) + ": it stands on " + fresh_layer_text(c.layer));
      continue;
    }
    const int_rect box = creature_box(c);
    const std::string wall = definitions_whole ? blockage_met(m, box) : std::string();
    if (!wall.empty())
      report(at, "creature " + std::to_string(i) + ": its box " + rect_text(box) +
                     " (world units) meets the movement blockage of " + wall +
                     ": it never stands where it is placed (appearing on the party's layer it is put beside it, or "
                     "left out when nothing beside is free; on the other it cannot move)");
  }
  for (const auto& [code, list] : never_called) {
    std::string who;
    for (const int i : list) who += (who.empty() ? "" : ", ") + std::to_string(i);
    warn(at, std::string(list.size() > 1 ? "creatures " : "creature ") + who + " (event code " + std::to_string(code) +
                 (list.size() > 1 ? ") never appear" : ") never appears") +
                 ": no script of the zone calls activate_hidden_group(" + std::to_string(code) + ")");
  }

  // Floors: a floor type never defined draws nothing and blocks nothing. Named once per layer
  // and type, with the first tile and how many share it.
  if (definitions_whole)
    for (int layer = 0; layer < zone_layers; ++layer) {
      std::map<int, std::pair<point, int>> undefined;
      for (int x = 0; x < zone_tiles; ++x)
        for (int y = 0; y < zone_tiles; ++y) {
          const uint8_t f = z.maps[layer].floor[x][y];
          if (f == 255 || type_defined(floor_types[f].name)) continue;
          auto& [first, tiles] = undefined[f];
          if (tiles++ == 0) first = point{x, y};
        }
      for (const auto& [type, found] : undefined)
        report(at, "layer " + std::to_string(layer) + " floor " + std::to_string(type) + " at (" +
                       std::to_string(found.first.x) + ", " + std::to_string(found.first.y) + ")" +
                       (found.second > 1 ? " and " + std::to_string(found.second - 1) + " more tiles" : std::string()) +
                       ": floor type " + std::to_string(type) + " is not defined");
    }

  // A new game starts the party on layer 1 of zone 3 at one fixed place, whatever its entry
  // points say: it must be a place the party can stand.
  if (n == new_game_zone) {
    const int32_t x = new_game_arrival_x, y = new_game_arrival_y;
    const zone_map& m = z.maps[1];
    const std::string start = "a new game starts the party on layer 1 at (" + std::to_string(x) + ", " +
                              std::to_string(y) + "), tile (" + std::to_string(x / 256) + ", " +
                              std::to_string(y / 256) + "): ";
    std::string fault;
    if (fresh[1])
      fault = "it lies on " + fresh_layer_text(1);
    else if (m.floor[x / 256][y / 256] == 255)
      fault = "it has no floor (255): the party stands where nothing is drawn";
    else if (bounds_sound(m.bounds) && !in_layer_bounds(m.bounds, x, y))
      fault = "it lies outside layer 1's bounds " + rect_text(m.bounds) +
              ": the party cannot be placed there (\"Couldn't place party when entering zone.\")";
    if (!fault.empty()) report(at, start + fault);
  }

  // A zone change a script asks for with literal numbers: the party arrives at the entry
  // point's tile, which must have a floor on that level, and on layer 1 lie in its bounds
  // (layer 0's hold every entry point, by the record's own rules).
  static const procedure_group level_calls = group_of({"change_level"});
  for (const auto& [file, facts] : scripts_read)
    for (const script_call_seen& c : facts.calls) {
      const argument_cell* v = c.args.values;
      if (!level_calls.has(c.index) || !c.is_literal[0] || !c.is_literal[1] || !c.is_literal[2] || v[0] != n ||
          v[1] < 0 || v[1] >= zone_layers || v[2] < 0 || v[2] >= zone_entry_points)
        continue;
      const point e = z.entry_points[v[2]];
      std::string fault = v[1] == 1 && bounds_sound(z.maps[1].bounds) ? entry_point_fault(z, 1, v[2]) : std::string();
      if (fault.empty() && fresh[v[1]]) fault = "it lies on " + fresh_layer_text(v[1]);
      if (fault.empty() && e.x >= 0 && e.x < zone_tiles && e.y >= 0 && e.y < zone_tiles &&
          z.maps[v[1]].floor[e.x][e.y] == 255)
        fault = "(" + std::to_string(e.x) + ", " + std::to_string(e.y) + ") has no floor (255) on layer " +
                std::to_string(v[1]) + ": the party arrives where nothing is drawn";
      if (!fault.empty())
        report_line(facts.name, c.line,
                    "change_level brings the party to entry point " + std::to_string(v[2]) + " of zone " +
                        std::to_string(n) + " on layer " + std::to_string(v[1]) + ": " + fault);
    }
}

// ---- the definitions' links ----------------------------------------------------------------

// The items a creature type starts with, given whenever one of the type appears: an item type
// never defined gives it an item of nothing but defaults, named "Unused".
void check_creature_start_items() {
  for (int t = 0; t < num_creature_types; ++t) {
    const creature_type_record& type = creature_types[t];
    const block_place& block = creature_blocks[t];
    if (!type_defined(type.name) || block.file == 0) continue;
    for (int k = 0; k < num_creature_start_items; ++k) {
      const int16_t item = type.start_items[k];
      // Types 0 and below are never given.
      if (item > 0 && (item >= num_item_types || !type_defined(item_types[item].name)))
        report_line(definition_file_names[block.file - 1], block.line,
                    "creature type " + std::to_string(t) + " (" + type.name + "): start item " + std::to_string(k) +
                        " is item type " + std::to_string(item) +
                        ", which is not defined (the creature carries an "
                        "item named \"Unused\")");
    }
  }
}

// The ability an item type grants or uses (0 and up): one no ability block defines has no
// name, no targeting and no effect, so using the item does nothing.
void check_item_abilities() {
  for (int t = 0; t < num_item_types; ++t) {
    const item_type_record& type = item_types[t];
    const block_place& block = item_blocks[t];
    if (!type_defined(type.name) || block.file == 0 || type.ability < 0) continue;
    if (type.ability < num_abilities && type_defined(abilities[type.ability].name)) continue;
    report_line(
        definition_file_names[block.file - 1], block.line,
        "item type " + std::to_string(t) + " (" + type.name + "): its ability " + std::to_string(type.ability) +
            (type.ability >= num_abilities ? " lies past the abilities (0 to " + std::to_string(num_abilities - 1) + ")"
                                           : std::string(" is defined by no ability block")) +
            ": the item's ability does nothing");
  }
}

// ---- pictures -------------------------------------------------------------------------------

// What a graphic file's header tells, read by the kit's own reader of picture headers, which
// guards what the decoders guard and holds the header to the file's length, as the game's
// decoders do before they reserve a picture. A file that cannot be opened tells nothing.
kit::image_header picture_header(const std::string& path) {
  file_handle f = open_file(path, 1, false);
  if (f == nullptr) return kit::image_header{};
  // A header's few bytes, read as asked: a buffer would first look the file over and fetch a
  // whole block.
  set_file_unbuffered(f);
  const kit::image_header header = kit::read_image_file_header(f);
  close_file(f);
  return header;
}

// A graphic file as the first look found it. Every placement and every terrain tile drawn from a
// sheet asks again, and the folder does not change while the checker runs, so each file is
// looked up and its header read once.
struct graphic_file_facts {
  bool present = false;
  kit::image_header header;
};

const graphic_file_facts& graphic_file(int16_t n) {
  static std::map<int16_t, graphic_file_facts> files;
  const auto [at, first_look] = files.try_emplace(n);
  if (first_look) {
    graphic_file_facts& file = at->second;
    const std::string path = graphic_file_path(n);
    file.present = !path.empty();
    if (file.present) file.header = picture_header(path);
  }
  return at->second;
}

bool graphic_present(int16_t n) { return graphic_file(n).present; }

// Why the cell (column, row) of sheet `sheet` of template `t` cannot be drawn, or empty when it
// can: the template out of its table or with 0 x 0 cells, the sheet's file missing, or the cell
// outside the file's picture. Cells lie at (1 + column x (width + 1), 1 + row x (height + 1)).
std::string picture_fault(int16_t t, int16_t sheet, int16_t column, int16_t row);

// The same for a sprite whose sheet picks the row instead on an all-in-one-sheet template.
std::string sprite_fault(int16_t t, int16_t sheet, int16_t column) {
  if (t >= 0 && t < num_graphic_templates && graphic_templates[t].all_in_one_sheet != 0)
    return picture_fault(t, 0, column, sheet);
  return picture_fault(t, sheet, column, 0);
}

std::string picture_fault(int16_t t, int16_t sheet, int16_t column, int16_t row) {
  if (t < 0 || t >= num_graphic_templates) return "its picture template " + std::to_string(t) + " is outside 0 to 399";
  const graphic_template_record& tmpl = graphic_templates[t];
  if (tmpl.icon_width <= 0 || tmpl.icon_height <= 0)
    return "its picture template " + std::to_string(t) + " has empty cells (" + std::to_string(tmpl.icon_width) +
           " x " + std::to_string(tmpl.icon_height) + ")";
  if (sheet < 0 || sheet > 9) return "its sheet " + std::to_string(sheet) + " is outside 0 to 9";
  const int16_t n = static_cast<int16_t>(1000 + t * 10 + sheet);
  // Named only in a fault: most cells of most maps are sound, and asked for again and again.
  const auto name = [&] {
    return "G" + std::to_string(n) + " (template " + std::to_string(t) + ", sheet " + std::to_string(sheet) + ")";
  };
  const graphic_file_facts& file = graphic_file(n);
  if (!file.present) return "its picture " + name() + " is missing from " + graphic_folder_name(n);
  if (!file.header.refusal.empty()) return "its picture " + name() + " cannot be read: " + file.header.refusal;
  if (!file.header.size_known) return std::string();
  const int32_t w = file.header.width, h = file.header.height;
  const int32_t right = 1 + (column + 1) * (tmpl.icon_width + 1) - 1;
  const int32_t bottom = 1 + (row + 1) * (tmpl.icon_height + 1) - 1;
  if (column < 0 || row < 0 || right > w || bottom > h)
    return "its cell (column " + std::to_string(column) + ", row " + std::to_string(row) + ") lies outside " + name() +
           ", " + std::to_string(w) + " x " + std::to_string(h) + " pixels";
  return std::string();
}

// Everything a zone places that is drawn from a picture: creatures, objects and items by their
// types' pictures, terrain by its own or, for the wall pieces, by the layer's wall style (as the
// map drawing chooses it). A terrain fault is named once per layer, terrain type and cause, with
// the first tile and how many tiles share it.
void check_zone_pictures(const std::string& at, const zone_record& z) {
  for (int i = 0; i < zone_creature_starts; ++i) {
    const creature_start_record& c = z.creatures[i];
    if (c.type < 0 || c.type >= num_creature_types || !type_defined(creature_types[c.type].name)) continue;
    const graphic_spec& g = creature_types[c.type].graphic;
    const std::string fault = sprite_fault(g.template_num, g.sheet, 0);
    if (!fault.empty())
      report(at, "creature " + std::to_string(i) + " (type " + std::to_string(c.type) + "): " + fault);
  }
  for (int i = 0; i < zone_object_placements; ++i) {
    const object_placement& o = z.objects[i];
    if (o.type < 0 || o.type >= num_object_types || !type_defined(object_types[o.type].name)) continue;
    const object_type_record& t = object_types[o.type];
    int16_t tmpl = t.graphic.template_num;
    // Wall pieces draw from the layer's wall style: the first style for 180-183, the second
    // for 184-187, each from the template after the style's own.
    if (o.type >= 180 && o.type <= 187 && o.layer >= 0 && o.layer < zone_layers) {
      const int16_t wall = wall_style_template(z.maps[o.layer].wall_graphic[o.type <= 183 ? 0 : 1]);
      if (wall >= 0) tmpl = static_cast<int16_t>(wall + 1);
    }
    const std::string fault = sprite_fault(tmpl, t.graphic.sheet, t.base_icon_num);
    if (!fault.empty()) report(at, "object " + std::to_string(i) + " (type " + std::to_string(o.type) + "): " + fault);
  }
  for (int i = 0; i < zone_item_placements; ++i) {
    const item_placement& p = z.items[i];
    if (p.type < 0 || p.type >= num_item_types || !type_defined(item_types[p.type].name)) continue;
    // One put away (in a container) is never drawn on the floor.
    if ((p.flags & item_flag_put_away) != 0) continue;
    const item_type_record& t = item_types[p.type];
    // A floor item is drawn from sheet 0, its sheet number choosing the row.
    const std::string fault =
        picture_fault(t.graphic.template_num, 0, t.which_icon_ground, std::max<int16_t>(0, t.graphic.sheet));
    if (!fault.empty()) report(at, "item " + std::to_string(i) + " (type " + std::to_string(p.type) + "): " + fault);
  }
  // Floors: a tile's floor picture that cannot be had ends the drawing of the map's tiles for
  // that frame, every tile after it left undrawn; floor 0 shows the ground alone. Named once per
  // layer and floor type, with the first tile and how many share it. Floor 59 takes its sheet
  // and cell from its neighbours: only its template is asked.
  for (int layer = 0; layer < zone_layers; ++layer) {
    std::map<int, std::pair<point, int>> used;
    for (int x = 0; x < zone_tiles; ++x)
      for (int y = 0; y < zone_tiles; ++y) {
        const uint8_t f = z.maps[layer].floor[x][y];
        if (f == 0 || f == 255) continue;
        auto& [first, tiles] = used[f];
        if (tiles++ == 0) first = point{x, y};
      }
    for (const auto& [f, found] : used) {
      const floor_type_record& type = floor_types[f];
      if (!type_defined(type.name) || graphic_spec_unset(type.graphic)) continue;
      const std::string fault = f == 59 ? sprite_fault(type.graphic.template_num, 0, 0)
                                        : sprite_fault(type.graphic.template_num, type.graphic.sheet, type.which_icon);
      if (!fault.empty())
        report(at, "layer " + std::to_string(layer) + " floor " + std::to_string(f) + " at (" +
                       std::to_string(found.first.x) + ", " + std::to_string(found.first.y) + ")" +
                       (found.second > 1 ? " and " + std::to_string(found.second - 1) + " more tiles" : std::string()) +
                       ": " + fault + ": the game stops drawing the map's tiles where it meets one");
    }
    // The ground under every tile: a sheet of nine cells, four to a row.
    const int16_t ground = ground_style_template(z.maps[layer].ground_graphic);
    if (ground >= 0) {
      // Drawn in tile-sized cells whatever its template says: the file alone is asked.
      const int16_t file_number = static_cast<int16_t>(1000 + ground * 10);
      const graphic_file_facts& file = graphic_file(file_number);
      const std::string name =
          "G" + std::to_string(file_number) + " (template " + std::to_string(ground) + ", sheet 0)";
      const std::string fault =
          !file.present ? "its picture " + name + " is missing from " + graphic_folder_name(file_number)
          : !file.header.refusal.empty() ? "its picture " + name + " cannot be read: " + file.header.refusal
                                         : std::string();
      if (!fault.empty())
        report(at, "layer " + std::to_string(layer) + " ground style " + std::to_string(z.maps[layer].ground_graphic) +
                       ": " + fault + ": the ground draws nothing there");
    }
  }

  // Whether each terrain type is defined, asked once and not at every tile.
  std::vector<uint8_t> terrain_defined(num_terrain_types);
  for (int t = 0; t < num_terrain_types; ++t) terrain_defined[t] = type_defined(terrain_types[t].name) ? 1 : 0;
  for (int layer = 0; layer < zone_layers; ++layer) {
    struct finding {
      point first;
      int tiles = 0;
    };
    std::map<std::pair<int16_t, std::string>, finding> found;
    const auto& terrain = z.maps[layer].terrain;
    for (int x = 0; x < zone_tiles; ++x) {
      // Most of a map is bare: a column without a terrain piece is passed over whole.
      int16_t highest = 0;
      for (const int16_t piece : terrain[x]) highest = std::max(highest, piece);
      if (highest <= 0) continue;
      for (int y = 0; y < zone_tiles; ++y) {
        const int16_t piece = terrain[x][y];
        if (piece <= 0) continue;
        std::string fault;
        if (piece >= num_terrain_types || terrain_defined[piece] == 0) {
          fault = "is not defined";
        } else {
          const wall_sprite ws = choose_wall_sprite(z.maps[layer], x, y, piece);
          // A terrain type without a picture draws nothing, as meant; a wall piece whose
          // style names no template draws nothing either, which an author never means.
          if (ws.template_num < 0 && terrain_types[piece].first_icon >= 0 && piece <= 70)
            fault = "its wall style " + std::to_string(z.maps[layer].wall_graphic[piece <= 35 ? 0 : 1]) +
                    " names no picture template";
          else if (ws.template_num >= 0)
            fault = sprite_fault(ws.template_num, ws.sheet, ws.column);
        }
        if (fault.empty()) continue;
        finding& f = found[{piece, fault}];
        if (f.tiles++ == 0) f.first = point{x, y};
      }
    }
    for (const auto& [key, f] : found)
      report(at, "layer " + std::to_string(layer) + " terrain " + std::to_string(key.first) + " at (" +
                     std::to_string(f.first.x) + ", " + std::to_string(f.first.y) + ")" +
                     (f.tiles > 1 ? " and " + std::to_string(f.tiles - 1) + " more tiles" : std::string()) + ": " +
                     key.second);
  }
}

// A text library's key written one off: a string a reader asks for is missing, and beside it
// stands one that no reader asks for. The readers known from the scripts: the journal asks a
// quest's name (string 10 x its number of the quests library), its description (+ 1) and the
// text of each state 2 to 9 a script sets; the inventory asks a special item's name (string n
// of the special items library) and its description (n + 100).
void check_library_neighbours() {
  struct library_asks {
    int16_t library;
    std::map<int16_t, std::string> keys;  // key -> who asks for it
  } asks[] = {{text_library_quests, {}}, {text_library_special_items, {}}};
  for (const auto& [key, facts] : scripts_read)
    for (const script_call_seen& c : facts.calls) {
      const std::string name = procedure_name(c.index);
      const std::string by = name + " in " + facts.name + " line " + std::to_string(c.line);
      const int16_t v = c.args.values[0];
      if (!c.is_literal[0]) continue;
      if ((name == "toggle_quest" || name == "toggle_quest_vis" || name == "mark_quest_dest") && v >= 0 &&
          v < num_quests) {
        asks[0].keys.try_emplace(static_cast<int16_t>(10 * v),
                                 "the journal, for the name of quest " + std::to_string(v) + " (" + by + ")");
        asks[0].keys.try_emplace(static_cast<int16_t>(10 * v + 1),
                                 "the journal, for the description of quest " + std::to_string(v) + " (" + by + ")");
        if (name == "toggle_quest" && c.is_literal[1] && c.args.values[1] >= 2 && c.args.values[1] <= 9)
          asks[0].keys.try_emplace(static_cast<int16_t>(10 * v + c.args.values[1]),
                                   "the journal, for quest " + std::to_string(v) + " in state " +
                                       std::to_string(c.args.values[1]) + " (" + by + ")");
      }
      if (name == "set_spec_item" && v >= 0 && v < num_special_items) {
        asks[1].keys.try_emplace(v,
                                 "the inventory, for the name of special item " + std::to_string(v) + " (" + by + ")");
        asks[1].keys.try_emplace(static_cast<int16_t>(v + 100), "the inventory, for the description of special item " +
                                                                    std::to_string(v) + " (" + by + ")");
      }
    }
  for (const library_asks& a : asks) {
    const std::string file = text_library_file_name(a.library);
    const auto& lines = library_key_lines[file];
    for (const auto& [key, by] : a.keys) {
      if (!library_text(a.library, key).empty()) continue;
      for (const int step : {-1, 1}) {
        const auto beside = lines.find(static_cast<int16_t>(key + step));
        if (beside == lines.end() || a.keys.count(beside->first) != 0) continue;
        report_line(file, beside->second,
                    "string " + std::to_string(beside->first) + " is one no reader asks for, and beside it string " +
                        std::to_string(key) + ", which " + by + " asks for, is missing: a key written one off?");
        break;
      }
    }
  }
}

// Every item type the campaign brings into play is drawn from its template's sheet 0: in the
// inventory and the shop at column it_which_icon_inven, on the floor at it_which_icon_ground,
// its sheet number choosing the row. Named at its definition, with its first use. The floor
// picture of an item placed on the floor is asked where it lies.
void check_item_pictures() {
  for (const auto& [type, use] : item_uses) {
    const item_type_record& t = item_types[type];
    const block_place& block = item_blocks[type];
    if (!type_defined(t.name) || block.file == 0) continue;
    const int16_t row = std::max<int16_t>(0, t.graphic.sheet);
    std::string fault = picture_fault(t.graphic.template_num, 0, t.which_icon_inven, row);
    std::string where = "in the inventory";
    if (fault.empty() && !contains(items_placed_on_floor, type)) {
      fault = picture_fault(t.graphic.template_num, 0, t.which_icon_ground, row);
      where = "on the floor";
    }
    if (!fault.empty())
      report_line(
          definition_file_names[block.file - 1], block.line,
          "item type " + std::to_string(type) + " (" + t.name + "), " + use + ": drawn " + where + ", " + fault);
  }
}

// Reads the campaign header with the game's loader and holds the file's size to the zones it
// lists. False when the zones cannot be read (each cause reported).
bool read_campaign_header(const std::string& folder) {
  // Only a plain file (or a link to one) has a size to hold the zones to.
  const long long length = kit::plain_file_length(folder + campaign_file_name);
  if (length < 0) {
    report(campaign_file_name, "missing: the game reads every zone from it");
    return false;
  }
  const uintmax_t size = static_cast<uintmax_t>(length);
  if (size < static_cast<uintmax_t>(campaign_header_bytes) || !load_campaign_header()) {
    report(campaign_file_name, "shorter than its " + std::to_string(campaign_header_bytes) + "-byte header");
    return false;
  }
  const int count = campaign_header.zone_count;
  if (count < 1 || count > max_zones) {
    report(campaign_file_name,
           "its header lists " + std::to_string(count) + " zones; 1 to " + std::to_string(max_zones) + " are possible");
    return false;
  }
  const uintmax_t held = (size - campaign_header_bytes) / campaign_zone_bytes;
  if ((size - campaign_header_bytes) % campaign_zone_bytes != 0 || held != static_cast<uintmax_t>(count)) {
    report(campaign_file_name, "its header lists " + std::to_string(count) + " zones, but it holds " +
                                   std::to_string(held) +
                                   ((size - campaign_header_bytes) % campaign_zone_bytes ? " and a part" : ""));
    if (held < static_cast<uintmax_t>(count)) return false;
  }
  zone_count = static_cast<int16_t>(count);
  if (count <= new_game_zone)
    report(campaign_file_name, "a new game starts in zone " + std::to_string(new_game_zone) +
                                   ", which the campaign lacks (zones 0 to " + std::to_string(count - 1) + ")");
  return true;
}

// The shops' stock as the game sets it up: the shop file read by the game's own reader (every
// value it refuses named), then every shop a script opens to buy from, and every row the file
// fills, held to the definitions: an item type never defined sells as an item named "Unused",
// and a shop whose row stocks nothing opens empty.
void check_shops() {
  std::vector<int16_t> file_rows;
  bool file_present = false;
  if (file_handle f = open_file(shop_file_name, 1, true)) {
    file_present = true;
    int16_t values[num_shops * shop_template_values];
    if (read_file_bytes(f, sizeof values, values) == 0)
      for (int s = 0; s < num_shops; ++s)
        if (values[s * shop_template_values] >= 0) file_rows.push_back(static_cast<int16_t>(s));
    close_file(f);
  }
  check_file(shop_file_name, [] {
    load_shop_templates();
    return true;
  });
  std::map<int16_t, std::pair<std::string, int>> opened;  // shop -> the first script and line opening it
  for (const auto& [key, facts] : scripts_read)
    for (const auto& [shop, line] : facts.shops) opened.try_emplace(shop, facts.name, line);
  for (int s = 0; s < num_shops; ++s) {
    const auto it = opened.find(static_cast<int16_t>(s));
    if (it == opened.end() && !contains(file_rows, static_cast<int16_t>(s))) continue;
    if (shop_template_value(s, 0) < 0) {
      if (it != opened.end() && !file_present)
        report(shop_file_name, "missing: shop " + std::to_string(s) + ", which " + it->second.first +
                                   " opens at line " + std::to_string(it->second.second) +
                                   ", stocks nothing without it");
      else if (it != opened.end())
        report_line(it->second.first, it->second.second,
                    "begin_shop_mode opens shop " + std::to_string(s) +
                        ", whose row stocks nothing (neither the game's table nor " + shop_file_name +
                        " fills it): the shop is empty");
      continue;
    }
    if (!definitions_whole) continue;
    for (int i = 0; i < shop_template_values; ++i) {
      const int16_t v = shop_template_value(s, i);
      const int16_t type = static_cast<int16_t>(v % 1000);
      if (v >= 0) item_used(type, "sold by shop " + std::to_string(s));
      if (v >= 0 && type < num_item_types && !type_defined(item_types[type].name))
        report(shop_file_name, "shop " + std::to_string(s) + " value " + std::to_string(i) + ": item type " +
                                   std::to_string(type) + " is not defined (the shop sells an item named \"Unused\")");
    }
  }
}

// Ends the run once its report is out. What the checks built (the tables, the scripts read, their
// maps and strings) is left for the system to take back with the process: taking it apart
// piece by piece would cost more than several of the checks.
// A report that could not be written is a failed run, whatever it would have said.
[[noreturn]] void finish(int code) {
  const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
  std::fflush(stderr);
  std::_Exit(written ? code : 1);
}

}  // namespace

int main(int argc, char** argv) {
  const bool strict = argc == 3 && std::strcmp(argv[1], "--strict") == 0;
  if (argc != 2 && !strict) {
    std::fprintf(stderr, "usage: dv2_check [--strict] DATA_FOLDER\n");
    return 2;
  }
  std::string folder = kit::program_arguments(argc, argv).back();
  if (folder.empty() || folder.back() != '/') folder += '/';
  // Everything the checks build lives on the heap, a zone's record too: in large pages, the
  // whole run takes a handful of page faults there instead of a few hundred.
  kit::prefer_large_heap_pages(heap_reserve_bytes);
  std::vector<std::string> names;
  if (int error = 0; !kit::list_plain_files(folder + "Scripts", names, error)) {
    std::fprintf(stderr, "dv2_check: cannot read %sScripts: %s\n", folder.c_str(), std::strerror(error));
    return 2;
  }
  std::sort(names.begin(), names.end());

  // No table is constructed. The checker is a fresh process: every table the readers use (the
  // definitions, the texts, the scripts, the message log) is as the program image holds it,
  // which is what its construction would put back, and writing each again would cost a page
  // fault apiece for nothing. The computed tables (directions and angles) are never read here.
  data_folder = folder;
  log_sink = collect_log_line;

  // Each file is read once: the text the first look read is held for the game's reader.
  script_text text;
  for (int file = 0; file < definition_file_count; ++file) {
    const char* name = definition_file_names[file];
    // Read whole when the game's reader took every statement; what the checker adds of its own
    // (a number cut, a text cut) still reads.
    bool whole = false;
    if (text_is_readable(name, text)) {
      // One that could not be opened is left to the game's reader and its line.
      if (text.cleaned != 0) hold_script_text(name, std::move(text));
      whole = check_file(name, [&] { return check_definition_file(file); });
    }
    if (!whole) definitions_whole = false;
  }
  if (definitions_whole) check_creature_start_items(), check_item_abilities();
  for (int n = 1; n < text_library_file_count; ++n) {
    const char* name = text_library_file_name(n);
    if (text_is_readable(name, text)) {
      // One that could not be opened is left to the game's reader and its line.
      if (text.cleaned != 0) check_library_keys(name, text.bytes);
      if (text.cleaned != 0) hold_script_text(name, std::move(text));
      check_file(name, [&] { return load_text_library(n); });
    }
  }

  // The minimap's quest marks: every row the game would refuse is reported.
  check_file(quest_mark_file_name, [] {
    load_quest_mark_table();
    return true;
  });

  // The campaign header first: scripts name zones by number.
  const bool campaign_readable = read_campaign_header(folder);
  // Two zones of one name are told apart nowhere: entering either logs its name, and a save
  // game's header names the zone it was made in.
  for (int n = 0; campaign_readable && n < zone_count; ++n)
    for (int m = 0; m < n; ++m)
      if (std::strncmp(campaign_header.zones[n].name, campaign_header.zones[m].name, zone_name_chars) == 0) {
        const std::string name(campaign_header.zones[n].name, strnlen(campaign_header.zones[n].name, zone_name_chars));
        warn(zone_place(n), "zone " + std::to_string(m) + " has the same name: entering either logs \"Now Entering: " +
                                name + ".\", and a save game made in either names the same zone");
        break;
      }
  // Without the zones, a script's zone numbers are held only to what the party record keeps:
  // the missing zones are reported already.
  if (!campaign_readable) campaign_header.zone_count = num_zones;

  int scripts = 0, dialogues = 0;
  const std::string_view marks_path = quest_mark_file_name;
  const std::string marks_name(marks_path.substr(marks_path.rfind('/') + 1));
  for (const std::string& name : names) {
    if (is_definition_file(name) || is_text_library(name)) continue;
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == marks_name) continue;
    if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".txt") != 0) continue;
    if (!text_is_readable(name, text)) continue;
    // A file that could not be read names no kind.
    const int16_t kind = text.cleaned != 0 ? script_kind_of(text) : int16_t{-1};
    if (kind >= 0) hold_script_text(name.c_str(), std::move(text));
    if (kind == script_kind_dialogue) {
      ++dialogues;
      check_file(name, [&] { return check_dialogue(name); });
    } else if (kind >= 0) {
      ++scripts;
      check_file(name, [&] { return check_script(name, kind); });
    } else if (text.cleaned != 0) {
      other_text_files[lower] = {name, false};
    } else {
      report(name, "cannot be read, so no kind of script can be told from it");
    }
  }

  if (campaign_readable) {
    // One opening serves every zone; a file that cannot be opened now is read zone by zone,
    // each read saying why it failed.
    file_handle campaign = open_file(campaign_file_name, 1, true);
    // Each zone is read whole: a buffer would only add a read of its own for its last bytes.
    set_file_unbuffered(campaign);
    auto zone = std::make_unique<zone_record>();
    for (int n = 0; n < zone_count; ++n)
      if (campaign != nullptr ? read_campaign_zone_from(campaign, n, *zone) : read_campaign_zone(n, *zone)) {
        check_zone(n, *zone);
        // Pictures are named by the definitions: without all of them, every one would fail.
        if (definitions_whole) check_zone_pictures(zone_place(n), *zone);
      }
    if (campaign != nullptr) close_file(campaign);
  }

  // A script no zone, placement or creature type names never runs: most often a misspelt name.
  if (campaign_readable) {
    for (const char* name : summon_script_names) {
      const auto it = scripts_read.find(std::string(name) + ".txt");
      if (it != scripts_read.end()) it->second.used = 1;
    }
    for (int t = 0; t < num_creature_types; ++t)
      if (type_defined(creature_types[t].name)) {
        const auto it = scripts_read.find(lower_case(owner_script_file(creature_types[t].default_script)));
        if (it != scripts_read.end()) it->second.used = 1;
      }
    for (const auto& [name, facts] : scripts_read)
      if (facts.used == 0 && facts.kind >= 0)
        warn(name, "no zone, creature or object of the campaign uses it, so it never runs");
    for (auto& [name, facts] : scripts_read)
      if (facts.kind == script_kind_dialogue) check_dialogue_reach(facts);
  }

  check_shops();
  // Pictures are asked of a whole folder, its campaign read, as the zones' are.
  if (definitions_whole && campaign_readable) check_item_pictures();
  check_library_neighbours();

  // A text file nothing names is the author's own (notes kept beside the scripts): the game
  // never opens it.
  for (const auto& [key, file] : other_text_files)
    if (!file.second)
      note(file.first,
           "the game never opens it: it is no zone, creature, object or dialogue script, and nothing names it");

  // Warnings after every error, apart from them.
  for (const std::string& line : warnings) std::printf("%s\n", line.c_str());
  for (const std::string& line : notes) std::printf("%s\n", line.c_str());
  const int warned = static_cast<int>(warnings.size());
  const std::string warning_count =
      warned > 0 ? " (" + std::to_string(warned) + " warning" + (warned == 1 ? "" : "s") + ")" : std::string();
  if (errors > 0) {
    std::printf("dv2_check: %d error%s in %s%s\n", errors, errors == 1 ? "" : "s", folder.c_str(),
                warning_count.c_str());
    finish(1);
  }
  if (strict && warned > 0) {
    std::printf("dv2_check: %d warning%s in %s, which --strict counts\n", warned, warned == 1 ? "" : "s",
                folder.c_str());
    finish(1);
  }
  std::printf("dv2_check: %s is clean: %d definition files, %d text libraries, %d scripts, %d dialogues, %d zones%s\n",
              folder.c_str(), definition_file_count, text_library_file_count - 1, scripts, dialogues, zone_count,
              warning_count.c_str());
  finish(0);
}
