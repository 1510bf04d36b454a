// Script instances (see script/instances.h).
#include "script/instances.h"

#include <cstring>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "rules/object_script_seam.h"
#include "rules/saved_scripts_seam.h"
#include "script/dialogue.h"
#include "script/interpreter.h"
#include "world/dialogue_records.h"
#include "script/script_errors.h"
#include "script/text_libraries.h"
#include "script/tokenizer.h"
#include "world/message_log.h"
#include "world/creatures.h"
#include "world/files.h"
#include "world/map_objects.h"
#include "world/party_record.h"
#include "world/text_libraries.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"
#include "script/script_world.h"

std::array<std::unique_ptr<script_record>, creature_slot_count> creature_scripts;
std::array<std::unique_ptr<script_record>, map_object_slot_count> object_scripts;
std::unique_ptr<script_record> zone_script;
std::unique_ptr<script_record> zone_dialogue_script;

namespace {

// Cuts an owner's script name in its record to what a file name can take.
void cut_script_name(char* name, int size) {
  if (size > owner_script_name_chars) name[owner_script_name_chars] = '\0';
}

bool same_name_ignoring_case(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    const char ca = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
    const char cb = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
    if (ca != cb) return false;
  }
  return *a == *b;
}

// The zone's script name after the 14-character cut (written back into the zone record), or
// empty when the zone has no scripts.
std::string zone_script_base_name(zone_record& zone) {
  char* name = zone.script;
  cut_script_name(name, sizeof zone.script);
  if (name[0] == '\0' || same_name_ignoring_case(name, null_zone_script_name)) return std::string();
  return name;
}

// A fresh record, or null after logging nothing (the caller names the owner in its message).
std::unique_ptr<script_record> new_script_record() {
  return std::unique_ptr<script_record>(new (std::nothrow) script_record);
}

// Tokenizes `file` into a new instance for an owner, runs its init state and moves it to the
// start state when the init state left it at 0.
template <class Exec>
void start_instance(std::unique_ptr<script_record>& slot, const std::string& file, int16_t kind, int16_t owner,
                    int16_t& state, Exec exec) {
  // A tokenizing failure leaves the instance without tokens; its first run reports it.
  tokenize_script(*slot, kind, file.c_str());
  slot->owner = owner;
  state = 0;
  std::strncpy(slot->name, file.c_str(), script_name_size - 1);
  slot->name[script_name_size - 1] = '\0';
  exec(*slot);
  if (state == 0) state = 2;
}

// A creature's or object's new instance: the old one goes; an owner that is not there or names
// no script gets none.
void create_owner_script(std::unique_ptr<script_record>& slot, int n, char* script_name, int name_size, bool owner_ok,
                         int16_t& state, int16_t kind, const char* failure, bool (*exec)(script_record&)) {
  delete_script(slot);
  cut_script_name(script_name, name_size);
  if (!owner_ok || script_name[0] == '\0') return;
  slot = new_script_record();
  if (!slot) {
    add_log_line_parts_color(failure, "", "", "", n, "!", log_red, 0);
    return;
  }
  start_instance(slot, std::string(script_name) + ".txt", kind, static_cast<int16_t>(n), state, exec);
}

// The shared tail of an on-demand run: the state word is saved, set to s, the state run and the
// saved state restored unless the run moved the state elsewhere.
template <class Exec>
bool run_state_on_demand(script_record& record, int16_t& state, int16_t s, Exec exec) {
  const int16_t saved = state;
  state = s;
  exec(record);
  if (state == s) state = saved;
  return true;
}

bool has_state(script_record& record, int16_t s) { return find_script_state(record, s) >= 0; }

}  // namespace

namespace {
// Instances deleted while one of their runs was in progress: the interpreter is still reading
// their tokens, so they wait here, stopped, until that run returns.
std::vector<std::unique_ptr<script_record>> stopped_scripts;
}  // namespace

void swap_char_scripts(int16_t a, int16_t b) {
  std::swap(creature_scripts[a], creature_scripts[b]);
  if (creature_scripts[a]) creature_scripts[a]->owner = a;
  if (creature_scripts[b]) creature_scripts[b]->owner = b;
}

void delete_script(std::unique_ptr<script_record>& instance) {
  if (!instance) return;
  if (instance->run_depth > 0) {
    instance->stopped = 1;
    stopped_scripts.push_back(std::move(instance));
    instance.reset();
    return;
  }
  destroy_script(*instance);
  instance.reset();
}

void delete_char_script(int n) {
  if (creature_slot_in_range(n)) delete_script(creature_scripts[n]);
}

void release_stopped_script(script_record& record) {
  for (auto it = stopped_scripts.begin(); it != stopped_scripts.end(); ++it) {
    if (it->get() != &record) continue;
    destroy_script(record);
    stopped_scripts.erase(it);
    return;
  }
}

void clear_script_tables() {
  // Through delete_script: a reset asked for from inside a run must not free that run's record.
  for (auto& s : creature_scripts) delete_script(s);
  for (auto& s : object_scripts) delete_script(s);
  delete_script(zone_script);
  delete_script(zone_dialogue_script);
  clear_text_library_tables();
  construct_dialogue_tables();
}

void fill_object_script_seam() {
  object_script_seam = {
      .run_zone = run_zone_script,
      .run_char = run_char_script,
      .run_object = run_object_script,
      .run_zone_state = run_zone_script_state,
      .run_char_state = run_char_script_state,
      .run_object_state = run_object_script_state,
      .create_zone = create_zone_script,
      .create_zone_dialogue = create_zone_dialogue_script,
      .create_char = create_char_script,
      .create_object = create_object_script,
      .free_char = delete_char_script,
      .swap_chars = swap_char_scripts,
      .free_all = free_all_scripts,
  };
}

void free_all_scripts() {
  for (auto& s : creature_scripts) delete_script(s);
  for (auto& s : object_scripts) delete_script(s);
  delete_script(zone_script);
  delete_script(zone_dialogue_script);
  free_text_libraries();
}

std::string zone_script_file_name(zone_record& zone) {
  const std::string base = zone_script_base_name(zone);
  return base.empty() ? base : base + ".txt";
}

std::string zone_dialogue_file_name(zone_record& zone) {
  const std::string base = zone_script_base_name(zone);
  return base.empty() ? base : base.substr(0, dialogue_base_name_chars) + "dlg.txt";
}

std::string zone_script_file_name() { return zone_script_file_name(current_zone_record); }
std::string zone_dialogue_file_name() { return zone_dialogue_file_name(current_zone_record); }

void create_zone_script() {
  delete_script(zone_script);
  const std::string file = zone_script_file_name();
  if (file.empty()) return;
  zone_script = new_script_record();
  if (!zone_script) {
    add_log_line_parts_color("Error: Couldn't create an AI for zone. Script: ", file.c_str(), "", "", -1, "", log_red,
                             0);
    return;
  }
  start_instance(zone_script, file, script_kind_zone, party.current_zone, party.zone_script_state, exec_zone_script);
}

void create_zone_dialogue_script() {
  delete_script(zone_dialogue_script);
  // The previous zone's nodes index into the script just deleted: they go even when this zone
  // has no dialogue or its dialogue cannot be read.
  free_dialogue_nodes();
  const std::string file = zone_dialogue_file_name();
  if (file.empty()) return;
  zone_dialogue_script = new_script_record();
  if (!zone_dialogue_script) {
    add_log_line("Error: Couldn't create a zone dialogue script.", log_red);
    return;
  }
  tokenize_script(*zone_dialogue_script, script_kind_dialogue, file.c_str());
  zone_dialogue_script->owner = -1;
  parse_dialogue_script(*zone_dialogue_script);
}

void create_char_script(int n) {
  if (!creature_slot_in_range(n)) return;
  creature_record& c = creatures[n];
  create_owner_script(creature_scripts[n], n, c.script_name, sizeof c.script_name, char_ok(c), c.script_state,
                      script_kind_creature, "Error: Couldn't create an AI for creature ", exec_new_char_script);
}

void create_object_script(int n) {
  if (!object_slot_in_range(n)) return;
  map_object_record& o = map_objects[n];
  create_owner_script(object_scripts[n], n, o.script_name, sizeof o.script_name, object_exists(o), o.script_state,
                      script_kind_object, "Error: Couldn't create an AI for object ", exec_object_script);
}

void run_zone_script() {
  if (zone_script) exec_zone_script(*zone_script);
}

void run_char_script(int n) {
  if (!creature_slot_in_range(n)) return;
  creature_record& c = creatures[n];
  if (!char_on_current_layer(c)) return;
  // Below ground, creatures beyond the party's region wait until the party comes near.
  if (party.current_layer == 1 && get_tile_region(c.body.tile.x, c.body.tile.y) != get_party_region()) return;
  if (is_exploring() && (c.statuses[14] > 0 || c.statuses[15] > 0)) return;
  if (!creature_scripts[n]) return;
  if (c.act_at_distance == 0 && party_dist_max_axis(c.body.position.x, c.body.position.y) > creature_script_reach)
    return;
  exec_char_script(*creature_scripts[n]);
  c.last_attacker = -1;
  c.script_message = -1;
}

void run_object_script(int n) {
  if (!object_slot_in_range(n)) return;
  map_object_record& o = map_objects[n];
  if (!object_exists(o) || o.state > 0) return;
  if (!object_scripts[n]) return;
  if (o.act_at_distance == 0 && party_dist_max_axis(o.body.position.x, o.body.position.y) > object_script_reach) return;
  exec_object_script(*object_scripts[n]);
  o.pending_script_message = -1;
}

bool run_zone_script_state(int16_t s) {
  if (!zone_script || !has_state(*zone_script, s)) return false;
  return run_state_on_demand(*zone_script, party.zone_script_state, s, exec_zone_script);
}

bool run_char_script_state(int n, int16_t s) {
  if (!creature_slot_in_range(n) || !char_on_current_layer(creatures[n])) return false;
  script_record* record = creature_scripts[n].get();
  if (record == nullptr || !has_state(*record, s)) return false;
  // While talking, only a death may interrupt: the conversation holds the creature.
  if (is_talking() && s != 1) return false;
  return run_state_on_demand(*record, creatures[n].script_state, s, exec_char_script);
}

bool run_object_script_state(int n, int16_t s) {
  if (!object_slot_in_range(n)) return false;
  const map_object_record& o = map_objects[n];
  if (!object_exists(o) || o.state > 0) return false;
  script_record* record = object_scripts[n].get();
  if (record == nullptr || !has_state(*record, s)) return false;
  return run_state_on_demand(*record, map_objects[n].script_state, s, exec_object_script);
}

namespace {
// The texts kept by the live script_text_cache, by lower-cased file name; null when none is.
std::map<std::string, std::string>* cached_script_texts = nullptr;

bool tokenize_with_cache(script_record& record, int16_t kind, const char* name) {
  if (!cached_script_texts) return tokenize_script(record, kind, name);
  std::string key = name;
  for (char& c : key) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  auto found = cached_script_texts->find(key);
  if (found == cached_script_texts->end()) {
    script_text text;
    // A file that cannot be read goes the usual way, with its usual message, every time.
    if (!load_script_text(text, name)) return tokenize_script(record, kind, name);
    found = cached_script_texts->emplace(key, std::move(text.bytes)).first;
  }
  return tokenize_script_text(record, kind, name, found->second);
}
}  // namespace

script_text_cache::script_text_cache() {
  if (cached_script_texts) return;
  cached_script_texts = new std::map<std::string, std::string>;
  owner_ = true;
}

script_text_cache::~script_text_cache() {
  if (!owner_) return;
  delete cached_script_texts;
  cached_script_texts = nullptr;
}

bool retokenize_script(script_record& record) {
  // Tokens, literals and string texts are rebuilt from the file; variable names and values stay.
  char name[script_name_size];
  std::memcpy(name, record.name, sizeof name);
  name[script_name_size - 1] = '\0';
  const int16_t kind = record.kind;
  const int16_t owner = record.owner;
  const bool ok = tokenize_with_cache(record, kind, name);
  record.kind = kind;
  record.owner = owner;
  std::memcpy(record.name, name, sizeof name);
  return ok;
}

void restore_saved_script(std::unique_ptr<script_record>& instance, const uint8_t* block, int16_t kind, int16_t owner) {
  delete_script(instance);
  std::unique_ptr<script_record> record = new_script_record();
  if (!record || !deserialise_script_record(block, *record)) return;
  // A save file is outside input: the slot decides what the script is and whom it serves, and
  // the name is cleaned like any name from data before it becomes a file name.
  std::string name = sanitize_data_name(record->name);
  if (name.empty() || name.size() >= static_cast<size_t>(script_name_size)) return;
  // A name that differs from its cleaned form only in case is kept as written: files are
  // looked up without regard to case anyway, and the game then saves again exactly as loaded.
  const std::string saved = record->name;
  if (saved.size() == name.size() && same_name_ignoring_case(saved.c_str(), name.c_str())) name = saved;
  std::memset(record->name, 0, sizeof record->name);
  std::memcpy(record->name, name.data(), name.size());
  record->kind = kind;
  record->owner = owner;
  retokenize_script(*record);
  instance = std::move(record);
}

void restore_zone_dialogue_script(const uint8_t* block) {
  restore_saved_script(zone_dialogue_script, block, script_kind_dialogue, -1);
  free_dialogue_nodes();
  if (zone_dialogue_script) parse_dialogue_script(*zone_dialogue_script);
}

static_assert(saved_script_size == script_file::size);

namespace {

int16_t saved_kind(const uint8_t* block) {
  int16_t kind;
  std::memcpy(&kind, block + script_file::kind, sizeof kind);
  return kind;
}

}  // namespace

bool save_script_block(int n, uint8_t* out) {
  const script_record* instance = nullptr;
  if (n >= 0 && n < creature_slot_count)
    instance = creature_scripts[n].get();
  else if (n >= creature_slot_count && n < creature_slot_count + map_object_slot_count)
    instance = object_scripts[n - creature_slot_count].get();
  else if (n == saved_script_count - 2)
    instance = zone_script.get();
  else if (n == saved_script_count - 1)
    instance = zone_dialogue_script.get();
  if (instance)
    serialise_script_record(*instance, out);
  else
    serialise_absent_script_record(out);
  return true;
}

bool saved_script_kind_ok(const uint8_t* block) {
  const int16_t kind = saved_kind(block);
  return kind >= script_kind_none && kind <= script_kind_text_library;
}

bool saved_script_absent(const uint8_t* block) { return saved_kind(block) == script_kind_none; }

void restore_saved_scripts(const uint8_t* const blocks[saved_script_count], int16_t zone) {
  // Each slot's saved state is rebuilt with its kind and owner from the slot.
  free_all_scripts();
  script_text_cache texts;
  uint8_t absent[saved_script_size];
  serialise_absent_script_record(absent);
  auto saved_state = [&](int n) { return blocks[n] ? blocks[n] : absent; };
  for (int n = 0; n < creature_slot_count; ++n)
    restore_saved_script(creature_scripts[n], saved_state(n), script_kind_creature, static_cast<int16_t>(n));
  for (int n = 0; n < map_object_slot_count; ++n)
    restore_saved_script(object_scripts[n], saved_state(creature_slot_count + n), script_kind_object,
                         static_cast<int16_t>(n));
  restore_saved_script(zone_script, saved_state(saved_script_count - 2), script_kind_zone, zone);
  restore_zone_dialogue_script(saved_state(saved_script_count - 1));
}

void fill_saved_scripts_seam() {
  saved_scripts_seam = {
      .save_block = save_script_block,
      .block_kind_ok = saved_script_kind_ok,
      .block_absent = saved_script_absent,
      .restore = restore_saved_scripts,
  };
}
