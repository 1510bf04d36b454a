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
// the game words it and whole (the log itself would cut it to 79 characters). The exit code is
// 0 when nothing was reported, 1 otherwise, 2 when the folder cannot be read.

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
#include "render/draw_list.h"
#include "render/map_drawing.h"
#include "render/sprite_cache.h"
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
#include "world/files.h"
#include "world/definitions.h"
#include "world/items.h"
#include "world/party_record.h"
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

int warnings = 0;

// What the game accepts but an author almost never means: printed, and the exit code stays 0.
void warn(const std::string& file, const std::string& text) {
  std::printf("%s: warning: %s\n", file.c_str(), text.c_str());
  ++warnings;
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
// not stay silent) is reported.
template <class Check>
void check_file(const std::string& file, Check check) {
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
};
std::map<std::string, script_facts> scripts_read;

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

bool is_set_state(int16_t procedure) {
  return procedure >= 0 && procedure < procedure_count &&
         std::strcmp(procedure_row_of(procedure)->name, "set_state") == 0;
}

// The states a script moves to, each of which it must have: the start state, which the game
// runs from the init state on unless the init state sets another, and every state a literal
// set_state names (a value below 2 is set_state's own refusal).
void check_state_moves(const script_record& record, int32_t init, const script_facts& facts) {
  bool init_sets_state = false;
  for (int32_t i = init; !init_sets_state && token_at(record, i).kind != tok_end; ++i) {
    const script_token& t = token_at(record, i);
    if (t.kind == tok_block && t.value == block_begin_state) break;
    init_sets_state = t.kind == tok_procedure && is_set_state(t.value);
  }
  const auto has_state = [&](int16_t n) {
    return std::find(facts.states.begin(), facts.states.end(), n) != facts.states.end();
  };
  if (!init_sets_state && !has_state(2))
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
  check_state_moves(record, init, facts);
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

// A definition file read into the tables as the game reads it, with the numbers it had to cut
// to 16 bits named (`wrapped` counts them: a cut number still reads).
bool check_definition_file(int file, int& wrapped) {
  const char* name = definition_file_names[file];
  script_record record;
  if (!tokenize_script(record, script_kind_data, name)) return false;
  report_wrapped_numbers(record);
  wrapped += static_cast<int>(record.wrapped_number_lines.size());
  static const int16_t creature_block = static_cast<int16_t>(find_block_definer("begindefinecreature"));
  for (int32_t i = 0; token_at(record, i).kind != tok_end; ++i)
    if (token_matches(record, i, tok_block, creature_block) && token_is_char(record, i + 1, tok_number)) {
      const int16_t t = record.tokens[i + 1].value;
      if (t >= 0 && t < num_creature_types)
        creature_blocks[t] = block_place{record.tokens[i].line, static_cast<uint8_t>(file + 1)};
    }
  return parse_scen_data(record);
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
  for (const auto& node : dialogue_nodes)
    if (node) facts.tags.push_back(node->tag);
  delete_script(zone_dialogue_script);
  free_dialogue_nodes();
  return ok;
}

// ---- the values scripts pass ----------------------------------------------------------------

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

int16_t zone_count = 0;  // the campaign header's, once read (0: no campaign file)

// Types keep their default name until a definition gives them one. When a definition file
// could not be read whole, every type counts as defined: its own error says enough.
bool definitions_whole = true;
bool type_defined(const char* name) { return !definitions_whole || std::strcmp(name, "Unused") != 0; }

// Literal arguments against the procedures' own rows: every value the game would refuse at the
// call is reported as the game would tell it, through the very checks the dispatcher makes.
// Beyond those, what the game accepts but does to no effect: an item type never defined, a
// special item without a name (the journal shows nothing for it).
void check_call_values(const std::string& file, const script_facts& facts) {
  static const procedure_group special_item_calls = group_of({"set_spec_item"});
  static const procedure_group item_calls = group_of({"reward_give", "drop_item", "take_item", "take_num_of_item"});
  static const procedure_group placed_item_calls = group_of({"put_object_on_navpoint"});
  const char* script = facts.name.c_str();
  for (const script_call_seen& c : facts.calls) {
    const std::vector<refusal_line> refused = literal_argument_refusals(c, script, facts.kind);
    for (const refusal_line& r : refused) {
      if (r.names_script)
        report(file, r.text);
      else
        report_line(file, c.line, r.text);
    }
    if (!refused.empty() || !c.is_literal[0]) continue;
    const int16_t v = c.args.values[0];
    if (special_item_calls.has(c.index)) {
      char text[64] = {};
      get_text_library_string(text, sizeof text, text_library_special_items, v);
      if (text[0] == '\0')
        report_line(file, c.line, "special item " + std::to_string(v) + " has no name in the special items library");
    }
    if ((item_calls.has(c.index) || placed_item_calls.has(c.index)) && !type_defined(item_types[v].name))
      report_line(file, c.line, "item type " + std::to_string(v) + " is not defined");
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

template <class T>
bool contains(const std::vector<T>& list, const T& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// A zone read by the game's loader: its record's faults, and every file, type, state and tag it
// names.
std::string zone_place(int n) {
  return std::string(campaign_file_name) + ": zone " + std::to_string(n) + " (" +
         std::string(campaign_header.zones[n].name, strnlen(campaign_header.zones[n].name, zone_name_chars)) + ")";
}

void check_zone(int n, zone_record& z) {
  const std::string at = zone_place(n);
  for (const std::string& fault : find_zone_record_faults(z)) report(at, fault);

  // A script the zone names must exist and be of the kind its owner runs.
  auto script_of_kind = [&](const std::string& file, int16_t kind, const std::string& owner) -> const script_facts* {
    static const char* const kinds[] = {"data", "dialogue", "creature", "object", "zone", "text library"};
    const auto it = scripts_read.find(lower_case(file));
    if (it != scripts_read.end()) it->second.used = 1;
    if (it == scripts_read.end()) {
      report(at, owner + ": its script " + file + " does not exist in Scripts");
      return nullptr;
    }
    if (it->second.kind != kind) {
      report(at, owner + ": " + file + " is not a " + kinds[kind] + " script");
      return nullptr;
    }
    return &it->second;
  };

  const std::string zone_file = zone_script_file_name(z);
  const std::string dialogue_file = zone_dialogue_file_name(z);
  const script_facts* zone_script_facts = nullptr;
  const script_facts* dialogue = nullptr;
  if (!zone_file.empty()) {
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
  // the zone script's state code % 100.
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
    }

  // A placed creature or object: its type defined, and the script it runs (its own, else its
  // type's default) present and of its kind. Conversations a creature opens use the zone's.
  auto placed = [&](const std::string& who, int16_t type, const char* type_name, const char* own,
                    const char* type_script, int16_t kind) {
    if (!type_defined(type_name)) {
      report(at, who + ": type " + std::to_string(type) + " is not defined");
      return;
    }
    const std::string file = owner_script_file(own[0] ? own : type_script);
    if (!file.empty()) check_tags(script_of_kind(file, kind, who), file);
  };
  for (int i = 0; i < zone_creature_starts; ++i) {
    const creature_start_record& c = z.creatures[i];
    if (c.type < 0 || c.type >= num_creature_types) continue;
    const creature_type_record& t = creature_types[c.type];
    placed("creature " + std::to_string(i), c.type, t.name, c.script, t.default_script, script_kind_creature);
    // Past the table is the record's own fault; types 0 and below are never given.
    for (const int16_t item : c.start_items)
      if (item > 0 && item < num_item_types && !type_defined(item_types[item].name))
        report(at, "creature " + std::to_string(i) + ": start item type " + std::to_string(item) + " is not defined");
  }
  for (int i = 0; i < zone_object_placements; ++i) {
    const object_placement& o = z.objects[i];
    if (o.type < 0 || o.type >= num_object_types) continue;
    const object_type_record& t = object_types[o.type];
    placed("object " + std::to_string(i), o.type, t.name, o.script, t.default_script, script_kind_object);
  }
  for (int i = 0; i < zone_item_placements; ++i) {
    const item_placement& p = z.items[i];
    if (p.type >= 0 && p.type < num_item_types && !type_defined(item_types[p.type].name))
      report(at, "item " + std::to_string(i) + ": type " + std::to_string(p.type) + " is not defined");
  }

  // The party arrives on layer 1 only where a script's change_level brings it: the entry point
  // it names must lie in layer 1's bounds (layer 0's hold every entry point, by the record's own
  // rules). Reversed bounds are a fault of their own.
  static const procedure_group level_calls = group_of({"change_level"});
  const int_rect& lower = z.maps[1].bounds;
  if (lower.left > lower.right || lower.top > lower.bottom) return;
  for (const auto& [file, facts] : scripts_read)
    for (const script_call_seen& c : facts.calls) {
      const int16_t* v = c.args.values;
      if (!level_calls.has(c.index) || !c.is_literal[0] || !c.is_literal[1] || !c.is_literal[2] || v[0] != n ||
          v[1] != 1 || v[2] < 0 || v[2] >= zone_entry_points)
        continue;
      const std::string fault = entry_point_fault(z, 1, v[2]);
      if (!fault.empty())
        report_line(file, c.line,
                    "change_level brings the party to entry point " + std::to_string(v[2]) + " of zone " +
                        std::to_string(n) + " on layer 1: " + fault);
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

// ---- pictures -------------------------------------------------------------------------------

// What a graphic file's header tells, read by the kit's own reader of picture headers, which
// guards what the decoders guard. A file that cannot be opened tells nothing.
kit::image_header picture_header(const std::string& path) {
  file_handle f = open_file(path, 1, false);
  if (f == nullptr) return kit::image_header{};
  // A header's few bytes, read as asked: a buffer would first look the file over and fetch a
  // whole block.
  set_file_unbuffered(f);
  uint8_t h[kit::image_header_bytes] = {};
  const size_t got = std::fread(h, 1, sizeof h, f);
  close_file(f);
  return kit::read_image_header(h, got);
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
  return true;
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
  if (argc != 2) {
    std::fprintf(stderr, "usage: dv2_check DATA_FOLDER\n");
    return 2;
  }
  std::string folder = argv[1];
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
    const int before = errors;
    int wrapped = 0;
    if (text_is_readable(name, text)) {
      // One that could not be opened is left to the game's reader and its line.
      if (text.cleaned != 0) hold_script_text(name, std::move(text));
      check_file(name, [&] { return check_definition_file(file, wrapped); });
    }
    if (errors - wrapped != before) definitions_whole = false;
  }
  if (definitions_whole) check_creature_start_items();
  for (int n = 1; n < text_library_file_count; ++n) {
    const char* name = text_library_file_name(n);
    if (text_is_readable(name, text)) {
      // One that could not be opened is left to the game's reader and its line.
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
    } else {
      report(name, "not a zone, creature, object or dialogue script");
    }
  }

  for (const auto& [name, facts] : scripts_read) check_call_values(name, facts);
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
  }

  if (errors > 0) {
    std::printf("dv2_check: %d error%s in %s\n", errors, errors == 1 ? "" : "s", folder.c_str());
    finish(1);
  }
  std::printf("dv2_check: %s is clean: %d definition files, %d text libraries, %d scripts, %d dialogues, %d zones",
              folder.c_str(), definition_file_count, text_library_file_count - 1, scripts, dialogues, zone_count);
  if (warnings > 0) std::printf(" (%d warning%s)", warnings, warnings == 1 ? "" : "s");
  std::printf("\n");
  finish(0);
}
