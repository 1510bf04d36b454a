// dv2_check: reads a data folder the way the game does and reports every error the game would.
//
//   dv2_check DATA_FOLDER
//
// The folder is the one the game calls "Druvel 2 Files": its Scripts folder holds the three
// definition files, the eleven text libraries, and the zone, creature, object and dialogue
// scripts. Everything is read through the game's own code: the definition files into the type
// tables, each text library, each script tokenized as the kind its header names (with its
// init state looked up, as creating its instance does), and each dialogue read into nodes.
// Every line the game writes to its message log is printed after the file's name, exactly as
// the game words it. The exit code is 0 when nothing was reported, 1 otherwise, 2 when the
// folder cannot be read.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "script/definition_files.h"
#include "script/dialogue.h"
#include "script/instances.h"
#include "script/interpreter.h"
#include "script/text_libraries.h"
#include "script/tokenizer.h"
#include "ui/message_log.h"
#include "ui/panels.h"
#include "world/files.h"
#include "world/global_tables.h"

namespace fs = std::filesystem;

namespace {

int errors = 0;

// Prints the log lines written since `first` (the ring's write position before the file was
// read), each after the file's name, and counts them.
void report_since(int16_t first, const std::string& file) {
  int16_t slot = first;
  int lines = 0;
  while (slot != log_next_line && lines < log_line_count) {
    std::string line = log_lines[slot];
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty()) {
      std::printf("%s: %s\n", file.c_str(), line.c_str());
      ++errors;
    }
    slot = static_cast<int16_t>((slot + 1) % log_line_count);
    ++lines;
  }
}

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

// Names what keeps the game from reading a file's text, where the game's own line would not: it
// says only "Failed to load script text." or "Failed to allocate memory for token list.", and
// for a script nothing at all, since its kind cannot be read. False when the file is not to be
// checked further. A file that cannot be opened is left to the game's readers and their lines.
bool text_is_readable(const std::string& name) {
  script_text text;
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
  if (estimate_token_count(text) > max_script_tokens) {
    report(name, "more tokens than the " + std::to_string(max_script_tokens) + " a script may have");
    return false;
  }
  return true;
}

// Runs one check and reports what it logged. A check that fails without a line of its own
// (there is none such in the game's readers, but a tool should not stay silent) is reported.
template <class Check>
void check_file(const std::string& file, Check check) {
  clear_message_log();
  const int16_t first = log_next_line;
  const int before = errors;
  const bool ok = check();
  report_since(first, file);
  if (!ok && errors == before) {
    report(file, "could not be read");
  }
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

// The script kind a file's first word names; -1 when it names none the game runs.
int16_t script_kind_of(const std::string& name) {
  script_text text;
  if (!load_script_text(text, name.c_str())) return -1;
  clean_script_text(text);
  const std::string& s = text.bytes;
  size_t start = s.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return -1;
  size_t end = start;
  while (end < s.size() && (std::isalnum(static_cast<unsigned char>(s[end])) || s[end] == '_')) ++end;
  const std::string word = s.substr(start, end - start);
  if (word == "beginzonescript") return script_kind_zone;
  if (word == "begincreaturescript") return script_kind_creature;
  if (word == "beginobjectscript") return script_kind_object;
  if (word == "begintalkscript") return script_kind_dialogue;
  return -1;
}

// A zone, creature or object script: tokenized, its header checked and its init state found,
// as creating the instance does before the first run.
bool check_script(const std::string& name, int16_t kind) {
  script_record record;
  if (!tokenize_script(record, kind, name.c_str())) return false;
  const int16_t header = kind == script_kind_zone ? block_zone_script
                         : kind == script_kind_creature ? block_creature_script
                                                        : block_object_script;
  const char* bad_header = kind == script_kind_zone ? " Error: Zone file bad header."
                           : kind == script_kind_creature ? " Error: Creature script bad header."
                                                          : " Error: Object file bad header.";
  if (!token_matches(record, 0, tok_block, header) || !token_is_char(record, 1, tok_semicolon)) {
    add_log_line_parts_color(record.name, bad_header, "", "", -1, "", log_kind_red, 0);
    return false;
  }
  if (find_script_state(record, 0) < 0) {
    if (record.error_flag == 0)
      add_log_line_parts_color(record.name, " Error: State not found - ", "0", "", -1, "", log_kind_red, 0);
    return false;
  }
  // Every state read as its first run would read it, so a fault shows here and not in play.
  return check_script_states(record, nullptr);
}

// A dialogue script, read into nodes as the zone dialogue.
bool check_dialogue(const std::string& name) {
  zone_dialogue_script = std::make_unique<script_record>();
  tokenize_script(*zone_dialogue_script, script_kind_dialogue, name.c_str());
  zone_dialogue_script->owner = -1;
  bool ok = parse_dialogue_script(*zone_dialogue_script);
  ok = check_dialogue_nodes(*zone_dialogue_script, nullptr) && ok;
  delete_script(zone_dialogue_script);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dv2_check DATA_FOLDER\n");
    return 2;
  }
  std::string folder = argv[1];
  if (folder.empty() || folder.back() != '/') folder += '/';
  std::error_code ec;
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(folder + "Scripts", ec))
    if (e.is_regular_file(ec)) names.push_back(e.path().filename().string());
  if (ec) {
    std::fprintf(stderr, "dv2_check: cannot read %sScripts: %s\n", folder.c_str(), ec.message().c_str());
    return 2;
  }
  std::sort(names.begin(), names.end());

  // Only the tables the readers use: the world's large tables (creatures, objects, the zone item
  // store, blockage) would cost most of the run in page faults and are never looked at here.
  construct_reading_tables();
  data_folder = folder;

  for (const char* name : definition_file_names)
    if (text_is_readable(name)) check_file(name, [&] { return load_definition_file(name); });
  for (int n = 1; n < text_library_file_count; ++n)
    if (text_is_readable(text_library_file_name(n)))
      check_file(text_library_file_name(n), [&] { return load_text_library(n); });

  // The minimap's quest marks: every row the game would refuse is reported.
  check_file(quest_mark_file_name, [] {
    load_quest_mark_table();
    return true;
  });

  int scripts = 0, dialogues = 0;
  const std::string marks_name = fs::path(quest_mark_file_name).filename().string();
  for (const std::string& name : names) {
    if (is_definition_file(name) || is_text_library(name)) continue;
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == marks_name) continue;
    if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".txt") != 0) continue;
    if (!text_is_readable(name)) continue;
    const int16_t kind = script_kind_of(name);
    if (kind == script_kind_dialogue) {
      ++dialogues;
      check_file(name, [&] { return check_dialogue(name); });
    } else if (kind >= 0) {
      ++scripts;
      check_file(name, [&] { return check_script(name, kind); });
    } else {
      report(name, "not a zone, creature, object or dialogue script");
    }
  }

  if (errors > 0) {
    std::printf("dv2_check: %d error%s in %s\n", errors, errors == 1 ? "" : "s", folder.c_str());
    return 1;
  }
  std::printf("dv2_check: %s is clean: %d definition files, %d text libraries, %d scripts, %d dialogues\n",
              folder.c_str(), definition_file_count, text_library_file_count - 1, scripts, dialogues);
  return 0;
}
