// Reading the text libraries (see script/text_libraries.h).
#include "script/text_libraries.h"

#include <cstring>
#include <new>
#include <string>

#include "script/interpreter.h"
#include "script/script_errors.h"
#include "script/tokenizer.h"
#include "world/message_log.h"
#include "world/text_libraries.h"
#include "world/text_library_seam.h"

namespace {

// Libraries that failed to load this run; they are neither retried nor reported again.
std::array<bool, text_library_count> library_failed{};

// Writes "Text library error: <message><line>." in the normal colour, without the script's name in
// front, and flags the record.
void library_error(script_record& record, const char* message, int line) {
  add_log_line_parts_color("Text library error: ", message, "", "", line, ".", log_normal, 0);
  flag_script_error(record);
}

}  // namespace

// Returns false without flagging when the owner names no library table already made; the caller
// must make the table before parsing.
bool parse_text_library(script_record& record) {
  if (record.owner < 0 || record.owner >= text_library_count || !text_libraries[record.owner]) return false;
  text_library& library = *text_libraries[record.owner];
  if (record.kind != script_kind_text_library || !token_is_char(record, 0, tok_block)) {
    script_error_no_line(record, " Error: Tried to process invalid text library script.", log_red);
    return false;
  }
  if (!token_matches(record, 0, tok_block, block_text_library) || !token_is_char(record, 1, tok_semicolon)) {
    script_error_no_line(record, " Error: Text library script bad header.", log_red);
    return false;
  }
  const auto exists = [&](int32_t i) {
    return i < static_cast<int32_t>(record.tokens.size()) && record.tokens[i].kind != tok_end;
  };
  const auto line = [&](int32_t i) { return static_cast<int>(record.tokens[i].line); };
  // Every number token starts an entry: number, `=`, literal, `;`.
  for (int32_t i = 2; exists(i);) {
    // Tokens other than numbers are stepped over one at a time, so anything between entries is
    // ignored.
    if (record.tokens[i].kind != tok_number) {
      ++i;
      continue;
    }
    // Checks that all three following tokens exist before any of them is read; a tok_end counts as
    // missing.
    if (!exists(i + 1) || !exists(i + 2) || !exists(i + 3)) {
      library_error(record, "Unexpected EOF in line ", line(i));
      return false;
    }
    const int16_t n = record.tokens[i].value;
    if (n < 0 || n >= text_library_string_count) {
      library_error(record, "String # out of range in line ", line(i));
      return false;
    }
    if (!token_is_char(record, i + 1, tok_assign)) {
      library_error(record, "Missing '=' in line ", line(i + 1));
      return false;
    }
    if (!token_is_char(record, i + 2, tok_literal)) {
      library_error(record, "Missing string in line ", line(i + 2));
      return false;
    }
    if (!token_is_char(record, i + 3, tok_semicolon)) {
      library_error(record, "Missing semicolon in line ", line(i + 3));
      return false;
    }
    // A string that is already set for this number stops the whole parse; the strings read before
    // it stay in the table.
    if (library.strings[n]) {
      library_error(record, "Duplicate string in line ", line(i));
      return false;
    }
    const int16_t literal = record.tokens[i + 2].value;
    // An empty literal, or a literal index outside the table, leaves the string unset.
    if (literal >= 0 && literal < static_cast<int16_t>(record.literals.size()) && !record.literals[literal].empty())
      library.strings[n] = record.literals[literal];
    i += 4;
  }
  return true;
}

// Checks run in this order: range, already loaded, failed earlier. A failed library is not tried
// again until clear_text_library_tables resets the failure marks.
bool load_text_library(int n) {
  if (n < 0 || n >= text_library_count) {
    add_log_line("Error: Tried to load text library out of range.", log_red);
    return false;
  }
  if (text_libraries[n]) return true;
  if (library_failed[n]) return false;
  // The table is made before tokenizing because parse_text_library fills this slot and refuses a
  // null one.
  text_libraries[n].reset(new (std::nothrow) text_library);
  std::unique_ptr<script_record> record(new (std::nothrow) script_record);
  bool ok = text_libraries[n] && record;
  if (ok) {
    // parse_text_library reads the library number from the owner.
    record->owner = static_cast<int16_t>(n);
    ok = tokenize_script(*record, script_kind_text_library, text_library_file_name(n));
    record->owner = static_cast<int16_t>(n);
    ok = ok && parse_text_library(*record);
  }
  // Any failure, even a failed allocation, drops the partly filled table and marks the number
  // failed, so later calls return false at once.
  if (!ok) {
    text_libraries[n].reset();
    library_failed[n] = true;
  }
  return ok;
}

void fill_text_library_seam() { text_library_seam = {.load = load_text_library}; }

void clear_text_library_tables() {
  free_text_libraries();
  library_failed.fill(false);
}
