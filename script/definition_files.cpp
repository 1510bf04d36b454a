// The definition-file reader (see script/definition_files.h).
#include "script/definition_files.h"

#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "ui/scenario_data_seam.h"
#include "script/interpreter.h"
#include "script/script_errors.h"
#include "script/token_reading.h"
#include "script/tokenizer.h"
#include "world/message_log.h"
#include "world/definitions.h"

// Passed to read_definition_file one at a time in this order by load_scen_data; each entry is the
// file name given to tokenize_script.
const char* const definition_file_names[definition_file_count] = {"dv2floorster.txt", "dv2itemschars.txt",
                                                                  "dv2objsmisc.txt"};

namespace {

// Set only when every file in definition_file_names got a record allocated, even if some of them
// failed to parse; cleared again by construct_definition_file_tables.
bool scen_data_loaded = false;

// The message for a block number outside its kind's table.
const char* range_error(int16_t kind) {
  // Only floor, terrain and ability blocks have their own wording; every other kind shares the
  // generic message.
  switch (kind) {
    case def_kind_floor: return "Scenario script error: Floor type out of range in line ";
    case def_kind_terrain: return "Scenario script error: Ter type out of range in line ";
    case def_kind_ability: return "Scenario script error: Abil type out of range in line ";
    default: return "Scenario script error: Value out of range in line ";
  }
}

// Walks one data-file token list from index 2, past the `beginscenscript ;` header that
// parse_scen_data has already checked. Each statement reader returns the index of the token that
// must be the statement's `;`, or -1 once it has logged an error. A reader is built per file, so
// its remembered records never cross files.
class scen_data_reader {
 public:
  explicit scen_data_reader(script_record& record) : r_(record) {
    for (int16_t& n : current_) n = -1;
  }

  bool read() {
    int32_t pos = 2;
    while (token(pos).kind != tok_end) {
      const script_token& t = token(pos);
      if (t.kind == tok_semicolon) {  // an empty statement
        ++pos;
        continue;
      }
      int32_t next = -1;
      switch (t.kind) {
        case tok_block: next = read_block(pos); break;
        case tok_numeric_field: next = read_numeric(pos); break;
        case tok_array_field: next = read_array(pos); break;
        case tok_string_field: next = read_string(pos); break;
        default: return fail("Scenario script error: Improper command in line ", pos);
      }
      // -1 means the statement reader already logged its error, so reading simply stops here.
      if (next < 0) return false;
      if (token(next).kind != tok_semicolon) return fail("Scenario script error: Missing semicolon in line ", next);
      pos = next + 1;
    }
    return true;
  }

 private:
  const script_token& token(int32_t i) const { return token_at(r_, i); }
  int line_at(int32_t i) const { return token_line_at(r_, i); }

  bool fail(const char* message, int32_t at) {
    add_log_line_parts_color(message, "", "", "", line_at(at), ".", log_normal, 0);
    return false;
  }
  // The reader's failures as a position: -1 always (the caller stops).
  int32_t fail_at(const char* message, int32_t at) {
    fail(message, at);
    return -1;
  }

  // `begindefine<kind> N` (or `begindefinescendata`): makes the block current.
  int32_t read_block(int32_t pos) {
    const int16_t kind = token(pos).value;
    if (kind == block_scen_script) return fail_at("Scenario script error: Extra beginscenscript in line ", pos);
    // Refuses any definer from outside the definition files, such as the dialogue words.
    if (kind >= definition_block_kinds) return fail_at("Scenario script error: Improper block definer in line ", pos);
    // The scen-data block takes no number. While it is current, import, numeric and string fields
    // are all refused.
    if (kind == block_define_scen_data) {
      current_kind_ = kind;
      return pos + 1;
    }
    if (token(pos + 1).kind != tok_number) return fail_at("Scenario script error: Missing number in line ", pos + 1);
    const int16_t n = token(pos + 1).value;
    // Block numbers are checked against the table size for that kind, so `begindefineitem N` needs
    // 0 <= N < definition_table_size(item).
    if (n < 0 || n >= definition_table_size(kind)) return fail_at(range_error(kind), pos + 1);
    // Each block starts as a copy of the previous block of its kind in this file, so families
    // of similar types write only what differs. Templates are always written out whole.
    if (kind != def_kind_template && current_[kind] >= 0) copy_definition_record(kind, current_[kind], n);
    // Effect steps never carry over: each ability lists its own.
    if (kind == def_kind_ability)
      for (ability_node& node : abilities[n].nodes) reset_ability_node(node);
    // Remembered so that the next block of this kind copies from it. For example, `begindefineitem
    // 5;` followed by `begindefineitem 6;` copies item 5 into item 6 before item 6's own fields
    // are read.
    current_[kind] = n;
    current_kind_ = kind;
    // pos + 1 is the number, so pos + 2 is the token that must be `;`.
    return pos + 2;
  }

  bool in_data_block() const { return current_kind_ == block_define_scen_data; }
  // Only called once current_kind_ is at least 0, which the three field readers check first.
  int16_t current_record() const { return current_[current_kind_]; }

  // `field = value;`
  int32_t read_numeric(int32_t pos) {
    // A field that comes before any block definer has no record to go into.
    if (current_kind_ < 0) return fail_at("Scenario script error: Unexpected variable definer in line ", pos);
    if (token(pos + 1).kind != tok_assign) return fail_at("Scenario script error: Missing = in line ", pos + 1);
    if (token(pos + 2).kind != tok_number) return fail_at("Scenario script error: Missing value in line ", pos + 2);
    const int16_t field = token(pos).value;
    const int16_t value = token(pos + 2).value;
    // The value names the source record of the same kind, and the whole of it overwrites the
    // current record. For example, `import = 3;` inside item block 7 copies item 3 over item 7. A
    // bad source number makes copy_definition_record fail, which is reported as an assignment
    // error.
    if (field == definition_field_import) {
      if (current_kind_ == def_kind_template || in_data_block())
        return fail_at("Scenario script error: Out of place import command in line ", pos);
      if (!copy_definition_record(current_kind_, value, current_record()))
        return fail_at("Scenario script error: Assignment error in line ", pos);
      return pos + 3;
    }
    if (in_data_block()) return fail_at("Scenario script error: Out of place variable definer in line ", pos);
    // set_definition_number decides whether the field index belongs to the current kind and
    // whether the value fits. If it returns false, that is logged as an assignment error.
    if (!set_definition_number(current_kind_, current_record(), field, value))
      return fail_at("Scenario script error: Assignment error in line ", pos);
    return pos + 3;
  }

  // `field index = value;`
  int32_t read_array(int32_t pos) {
    if (current_kind_ < 0) return fail_at("Scenario script error: Unexpected array definer in line ", pos);
    if (token(pos + 1).kind != tok_number)
      return fail_at("Scenario script error: Missing array member in line ", pos + 1);
    if (token(pos + 2).kind != tok_assign) return fail_at("Scenario script error: Missing = in line ", pos + 2);
    if (token(pos + 3).kind != tok_number) return fail_at("Scenario script error: Missing value in line ", pos + 3);
    // Only these four kinds hold indexed fields; array fields in any other block are refused.
    const bool has_arrays = current_kind_ == def_kind_creature || current_kind_ == def_kind_item ||
                            current_kind_ == def_kind_ability || current_kind_ == def_kind_template;
    if (!has_arrays) return fail_at("Scenario script error: Out of place array definer in line ", pos);
    // The arguments are the field index from the keyword token, the member index, then the value.
    // Range checks are left to set_definition_array.
    if (!set_definition_array(current_kind_, current_record(), token(pos).value, token(pos + 1).value,
                              token(pos + 3).value))
      return fail_at("Scenario script error: Array assignment error in line ", pos);
    return pos + 4;
  }

  // `field = "text";`
  int32_t read_string(int32_t pos) {
    if (current_kind_ < 0) return fail_at("Scenario script error: Unexpected string definer in line ", pos);
    if (token(pos + 1).kind != tok_assign) return fail_at("Scenario script error: Missing = in line ", pos + 1);
    if (token(pos + 2).kind != tok_literal) return fail_at("Scenario script error: Missing string in line ", pos + 2);
    if (in_data_block()) return fail_at("Scenario script error: Out of place string in line ", pos);
    const int16_t literal = token(pos + 2).value;
    // The literal index comes from the tokenizer's own table, so a value out of range is logged
    // without a line number rather than through fail.
    if (literal < 0 || literal >= static_cast<int16_t>(r_.literals.size())) {
      add_log_line("Internal string error 1", log_normal);
      return -1;
    }
    if (!set_definition_string(current_kind_, current_record(), token(pos).value, r_.literals[literal]))
      return fail_at("Scenario script error: String assignment error in line ", pos);
    return pos + 3;
  }

  script_record& r_;
  int16_t current_kind_ = -1;                // the block definer of the current block; -1 before any
  // Starts at -1 for every kind, meaning no block of that kind has been begun yet, so the first
  // block of a kind is not a copy.
  int16_t current_[definition_block_kinds];  // per kind, the record last begun in this file
};

}  // namespace

// Rejects a record that is not a data script, that is empty, or that does not start with
// `beginscenscript ;`. Each of these is logged without a line number.
bool parse_scen_data(script_record& record) {
  if (record.kind != script_kind_data || record.tokens.empty() || record.tokens[0].kind == tok_end) {
    add_log_line("Error: Tried to parse invalid scenario data file.", log_normal);
    return false;
  }
  if (!token_matches(record, 0, tok_block, block_scen_script) || !token_is_char(record, 1, tok_semicolon)) {
    add_log_line("Error: Scenario data file bad header.", log_normal);
    return false;
  }
  // The records the blocks will write, each block's definer followed by its number.
  std::vector<std::pair<int, int>> written;
  // A first pass over the tokens collects each (definer, number) pair before any field is set. The
  // pairs are not range-checked here; read_block checks them later.
  for (std::size_t i = 0; i + 1 < record.tokens.size() && record.tokens[i].kind != tok_end; ++i)
    if (record.tokens[i].kind == tok_block && record.tokens[i + 1].kind == tok_number)
      written.emplace_back(record.tokens[i].value, record.tokens[i + 1].value);
  prepare_definition_records(written);
  // A fresh reader per call is what keeps block-to-block copying within one file.
  return scen_data_reader(record).read();
}

namespace {

// no_record is kept apart from failed because only a failed allocation stops load_scen_data.
enum class file_result { read, failed, no_record };

file_result read_definition_file(const char* name) {
  // A nothrow new gives null on allocation failure instead of throwing.
  std::unique_ptr<script_record> record(new (std::nothrow) script_record);
  if (!record) {
    add_log_line("Major Error 1: Couldn't initialize scen data.", log_normal);
    return file_result::no_record;
  }
  if (!tokenize_script(*record, script_kind_data, name)) return file_result::failed;
  return parse_scen_data(*record) ? file_result::read : file_result::failed;
}

}  // namespace

// True only when both tokenizing and parsing succeed.
bool load_definition_file(const char* name) { return read_definition_file(name) == file_result::read; }

void load_scen_data() {
  if (scen_data_loaded) return;
  // A file that fails keeps what it stored before its error and does not stop the next one.
  for (const char* name : definition_file_names)
    if (read_definition_file(name) == file_result::no_record) return;
  // Reached even if some files stopped at an error. Only a failed record allocation leaves the
  // flag clear, so that a later call tries all three files again.
  scen_data_loaded = true;
}

void fill_scenario_data_seam() { scenario_data_seam = {.load = load_scen_data}; }

void construct_definition_file_tables() { scen_data_loaded = false; }
