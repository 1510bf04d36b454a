// Save games (see rules/save_games.h).
#include "rules/save_games.h"
#include "rules/saved_scripts_seam.h"
#include "world/hint_state.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "kit/clock.h"
#include "kit/picture.h"
#include "kit/window.h"
#include "render/draw.h"
#include "world/error_routines.h"
#include "render/markers.h"
#include "render/missiles.h"
#include "render/sfx.h"
#include "world/char_slots.h"
#include "rules/combat.h"
#include "world/edition.h"
#include "world/message_log.h"
#include "world/game_window.h"
#include "world/creatures.h"
#include "world/definitions.h"
#include "world/items.h"
#include "world/map_objects.h"
#include "world/party_record.h"
#include "world/blockage.h"
#include "world/coordinates.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/save_slots.h"
#include "world/zone.h"

save_header_record current_save_header;
std::array<std::unique_ptr<save_header_record>, save_slot_count> save_slot_headers;
std::array<std::string, save_slot_count> save_slot_unreadable;
constinit saved_scripts_seam_table saved_scripts_seam;

namespace {

constexpr int script_block = saved_script_size;
constexpr int script_blocks = saved_script_count;

// The block a save error names for script block n: 12 a creature's, 13 a map object's, 14 the
// zone script, 15 the zone dialogue.
int script_block_number(int n) {
  return n < creature_slots ? 12 : n < creature_slots + map_object_slots ? 13 : n == script_blocks - 2 ? 14 : 15;
}

static_assert(sizeof(party_record) == save_data::creatures - save_data::party);
static_assert(sizeof(creature_record) * creature_slots == save_data::map_objects - save_data::creatures);
static_assert(sizeof(map_object_record) * map_object_slots == save_data::missiles - save_data::map_objects);
static_assert(sizeof(missile_record) * missile_slots == save_data::sfx - save_data::missiles);
static_assert(sizeof(sfx_record) * sfx_slots == save_data::markers - save_data::sfx);
static_assert(sizeof(marker_record) * marker_slots == save_data::floor_items - save_data::markers);
static_assert(sizeof(item_record) * floor_item_count == save_data::zone - save_data::floor_items);
static_assert(sizeof(zone_record) == save_data::explored_0 - save_data::zone);
static_assert(sizeof(explored_map) == save_data::explored_1 - save_data::explored_0);
static_assert(save_data::explored_1 + static_cast<long>(sizeof(explored_map)) == save_data::creature_scripts);
static_assert(sizeof(combat_state_block) == save_data::combat_block);
static_assert(save_data::creature_scripts + static_cast<long>(script_block) * creature_slots ==
              save_data::object_scripts);
static_assert(save_data::object_scripts + static_cast<long>(script_block) * map_object_slots == save_data::zone_script);
static_assert(save_data::dialogue_script + script_block == save_data::length);
static_assert(sizeof(zone_item_store) == save_data::items_length);
static_assert(2 + journal_entry_texts * save_data::journal_text_bytes == save_data::journal_record);

// The four files of a slot (world/save_slots.h), in the order they are written.
const char* const header_file = save_file_names[0];
const char* const data_file = save_file_names[1];
const char* const items_file = save_file_names[2];
const char* const journal_file = save_file_names[3];

// The data file is read in about 1500 records; a buffer of a megabyte turns them into a dozen
// system calls.
constexpr size_t file_buffer_bytes = 1 << 20;

// The preview: 256 x 256 pixels, bytes red, green, blue, alpha; rows 192-255 never written.
uint32_t preview_pixels[thumbnail_width * thumbnail_width];
std::unique_ptr<kit::picture> preview_picture;

void copy_cut_text(char* dest, size_t dest_size, const char* text) {
  std::memset(dest, 0, dest_size);
  if (!text) return;
  std::memcpy(dest, text, strnlen(text, dest_size - 1));
}

template <size_t n>
void terminate_text(char (&text)[n]) {
  text[n - 1] = '\0';
}

bool layer_ok(int16_t layer) { return layer == 0 || layer == 1; }
bool slot_or_none(int16_t v, int count) { return v >= -1 && v < count; }

// ---------------------------------------------------------------------------------------------
// Saving

// The data file's blocks, with the error number each failed write reports.
const char* save_block_error(int block) {
  static const char* const numbers[] = {"",   "5",  "6",  "7",   "8",  "9",  "10", "11",
                                        "12", "13", "13", "13b", "14", "15", "16", "17"};
  return numbers[block];
}

// What the player is told about a failure's cause: a full disk or a folder that cannot be
// written fails every slot alike, so another slot is suggested only for the other causes.
std::string cause_sentence(kit::file_failure cause) {
  switch (cause) {
    case kit::file_failure::no_room: return "There is no room left on the disk.";
    case kit::file_failure::read_only: return "The folder for saved games can't be written to.";
    case kit::file_failure::in_use: return "Another program is using the saved game. Save again in a moment.";
    default: return "Try saving in a different slot.";
  }
}

// A failed save is told where the player looks, and kept in the log as well: with the console
// hidden it shows only in the floating box, which the next key clears.
void report_save_failure(const std::string& text) {
  print_error_message(text.c_str());
  if (party.console_shown <= 0 || text.size() > static_cast<size_t>(log_longest_message))
    add_log_text(text.c_str(), log_kind_red);
}

void report_save_error(const char* what, const char* number, kit::file_failure cause) {
  report_save_failure(std::string("Save Error: ") + what + " " + cause_sentence(cause) + " Error " + number + ".");
}

// A failed file step reports what the disk said about it.
void report_save_error(const char* what, const char* number) { report_save_error(what, number, file_failure_cause()); }

// A buffer of the file's own, which the C library fills before it hands the bytes over: without
// one it keeps a few kilobytes of its own, and a save becomes thousands of system calls. None,
// when the memory cannot be had, only makes the file slower.
std::unique_ptr<char[]> file_buffer(file_handle f) {
  if (!f) return nullptr;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[file_buffer_bytes]);
  if (buffer && set_file_buffer(f, buffer.get(), file_buffer_bytes) != 0) buffer.reset();
  return buffer;
}

using save_file = save_transaction::file;

// One file of the save through the transaction: its writer reports a failed write itself (it
// knows the block); a file that cannot be opened or closed is reported here.
bool write_save_file(save_transaction& save, const char* name, bool (*contents)(save_file&)) {
  switch (save.write_file(name, contents)) {
    case save_transaction::file_result::written: return true;
    case save_transaction::file_result::contents_failed: return false;
    case save_transaction::file_result::not_closed: report_save_error("Couldn't close file.", "2"); return false;
    case save_transaction::file_result::not_opened: break;
  }
  std::string text = std::string("Save Error: Couldn't open ") + name + " file.";
  const kit::file_failure cause = file_failure_cause();
  if (cause == kit::file_failure::no_room || cause == kit::file_failure::read_only ||
      cause == kit::file_failure::in_use)
    text += " " + cause_sentence(cause);
  report_save_failure(text);
  return false;
}

bool write_header_contents(save_file& w) {
  if (w.write(&current_save_header, sizeof current_save_header)) return true;
  report_save_error("Couldn't write to file.", "1");
  return false;
}

bool write_data_contents(save_file& w) {
  int block = 0;
  auto put = [&](int b, const void* data, size_t bytes) {
    block = b;
    return w.write(data, bytes);
  };
  bool ok = put(1, &party, sizeof party);
  for (int n = 0; ok && n < creature_slots; ++n) ok = put(2, &creatures[n], sizeof creatures[n]);
  ok = ok && put(3, map_objects, sizeof map_objects);
  ok = ok && put(4, missile_table, sizeof missile_table);
  ok = ok && put(5, sfx_table, sizeof sfx_table);
  ok = ok && put(6, marker_table, sizeof marker_table);
  ok = ok && put(7, floor_items, sizeof floor_items);
  ok = ok && put(8, &current_zone_record, sizeof current_zone_record);
  ok = ok && put(9, &explored_maps[0], sizeof explored_maps[0]);
  ok = ok && put(10, &explored_maps[1], sizeof explored_maps[1]);
  if (ok && party.misc_words[misc_saved_in_combat] == 1) {
    combat_state_block combat;
    std::memset(&combat, 0, sizeof combat);
    store_combat_state(combat);
    ok = put(11, &combat, sizeof combat);
  }
  // Script states go through one staging block in their file layout; it owns nothing.
  uint8_t staging[script_block];
  for (int n = 0; ok && n < script_blocks; ++n) {
    block = script_block_number(n);
    ok = saved_scripts_seam.save_block(n, staging) && put(block, staging, sizeof staging);
  }
  if (!ok) {
    report_save_error("Couldn't save some data.", save_block_error(block));
    return false;
  }
  return true;
}

bool write_items_contents(save_file& w) {
  if (w.write(&stored_zone_items, sizeof stored_zone_items)) return true;
  report_save_error("Couldn't save some data.", "41");
  return false;
}

bool write_journal_contents(save_file& w) {
  uint8_t record[save_data::journal_record];
  for (int slot = 0; slot < max_journal_entries; ++slot) {
    const journal_entry_record* e = journal_entries[slot].get();
    if (!e) continue;
    std::memset(record, 0, sizeof record);
    const int16_t index = static_cast<int16_t>(slot);
    std::memcpy(record, &index, sizeof index);
    for (int t = 0; t < journal_entry_texts; ++t) {
      const std::string& text = e->texts[t];
      const size_t n = std::min(text.size(), static_cast<size_t>(save_data::journal_text_bytes - 1));
      std::memcpy(record + 2 + t * save_data::journal_text_bytes, text.data(), n);
    }
    if (!w.write(record, sizeof record)) {
      report_save_error("Couldn't save some data.", "51");
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Loading

// Everything a save holds, read and checked here before any of it replaces the running game.
struct loaded_game {
  save_header_record header;
  party_record party_state;
  creature_record creature_table[creature_slots];
  map_object_record object_table[map_object_slots];
  missile_record missiles[missile_slots];
  sfx_record effects[sfx_slots];
  marker_record markers[marker_slots];
  item_record floor[floor_item_count];
  zone_record zone;
  explored_map explored[2];
  uint8_t in_combat;
  combat_state_block combat;
  // The saved states of the instances that exist, one after another; the slot's place in the
  // store, or -1 for a slot without an instance (most of them).
  std::vector<uint8_t> script_store;
  int32_t script_at[script_blocks];
  zone_item_store items;
  std::vector<std::array<std::string, journal_entry_texts>> journal_texts;
  std::vector<int16_t> journal_slots;
};

// Made on first use, as most runs refuse nothing: a text at namespace scope would be set up, and
// its page written, by every program at start-up.
std::string& last_refusal() {
  static std::string text;
  return text;
}

// Every refused load is told through here: a red line for the running game, and the text kept
// for a screen that draws no log (the title screen).
void refuse_load(const char* text) {
  last_refusal() = text;
  print_error_message(text);
}

void report_load_error(const char* number) {
  const std::string text =
      std::string("Load Error: Couldn't load some data. This saved game is damaged. Error ") + number + ".";
  refuse_load(text.c_str());
}

const char* load_block_error(int block) {
  static const char* const numbers[] = {"",   "25", "26", "27", "28", "29", "30", "31",
                                        "32", "33", "33", "33", "34", "35", "36", "37"};
  return numbers[block];
}

// --- the checks: every value that later indexes a table, every count --------------------------

bool header_ok(const save_header_record& h) {
  if (h.magic != save_header_magic) return false;
  const int16_t g = h.game_mode;
  if (g != game_mode_exploring && g != game_mode_combat && g != game_mode_travel_map) return false;
  return h.ui_mode >= ui_mode_idle && h.ui_mode <= ui_mode_highest;
}

bool party_ok(const party_record& p) {
  if (p.current_zone < 0 || p.current_zone >= num_zones || !layer_ok(p.current_layer)) return false;
  if (p.coins < 0 || p.coins > max_party_coins) return false;
  if (p.current_tick < 0 || p.current_tick >= turn_counter_period) return false;
  if (p.difficulty < 0 || p.difficulty > 3) return false;
  const int16_t combat_flag = p.misc_words[misc_saved_in_combat];
  if (combat_flag != 0 && combat_flag != 1) return false;
  for (const auto& group : p.creature_groups)
    for (int16_t member : group)
      if (!slot_or_none(member, creature_slots)) return false;
  for (int16_t quest : p.quest_mark_quests)
    if (!slot_or_none(quest, num_quests)) return false;
  return true;
}

// Every position the game gives a body, path point or target goes through a 16-bit world
// coordinate (the map is 32768 units a side), and every footprint it makes is at most 256 units
// a side (creature and object sizes are cut to 64-256 where they are defined; items, effects,
// missiles and markers are 64 or their owner's size). A save holding more was not written by the
// game, and loading it would hand the movement and search loops lengths they were never meant
// to run.
bool coordinate_ok(int32_t v) { return v >= INT16_MIN && v <= INT16_MAX; }
bool point_ok(const point& p) { return coordinate_ok(p.x) && coordinate_ok(p.y); }
bool extent_ok(int32_t low, int32_t high) {
  return coordinate_ok(low) && int64_t{high} - low >= 0 && int64_t{high} - low <= largest_footprint;
}

bool body_ok(const map_body& b) {
  if (!layer_ok(b.layer) || b.direction < 0 || b.direction >= direction_count) return false;
  if (!point_ok(b.position)) return false;
  const point tile = world_to_tile(b.position.x, b.position.y);
  if (b.tile.x != tile.x || b.tile.y != tile.y) return false;
  return extent_ok(b.box.left, b.box.right) && extent_ok(b.box.top, b.box.bottom);
}

bool item_ok(const item_record& item) {
  if (!slot_or_none(item.type, num_item_types)) return false;
  if (item.type < 0) return true;
  return body_ok(item.body);
}

bool who_or_none(int16_t who) { return who == -1 || who_is_char(who) || who_is_object(who); }

bool creature_ok(const creature_record& c) {
  if (!slot_or_none(c.type, num_creature_types)) return false;
  if (c.type < 0) return true;
  if (!body_ok(c.body) || !point_ok(c.step_goal) || !point_ok(c.start_loc)) return false;
  for (const point& p : c.path)
    if (!point_ok(p)) return false;
  for (const point& p : c.destinations)
    if (!point_ok(p)) return false;
  for (int16_t target : c.threat_targets)
    if (!who_or_none(target)) return false;
  if (!who_or_none(c.summoner)) return false;
  for (const item_record& item : c.items)
    if (!item_ok(item)) return false;
  for (const ability_slot& a : c.abilities)
    if (!slot_or_none(a.ability, num_abilities)) return false;
  return true;
}

bool map_object_ok(const map_object_record& o) {
  if (!slot_or_none(o.type, num_object_types)) return false;
  return o.type < 0 || body_ok(o.body);
}

bool missile_ok(const missile_record& m) {
  if (!slot_or_none(m.type, num_projectile_types)) return false;
  if (m.type < 0) return true;
  return body_ok(m.body) && who_or_none(m.homing_target);
}

bool sfx_ok(const sfx_record& s) {
  if (s.type < -1 || (s.type >= num_sfx_types && (s.type < 1000 || s.type > 1005))) return false;
  return s.type < 0 || body_ok(s.body);
}

bool marker_ok(const marker_record& m) {
  if (m.type < -1 || m.type > 16 || !slot_or_none(m.owner, creature_slots)) return false;
  return m.type < 0 || body_ok(m.body);
}

bool combat_ok(const combat_state_block& b) {
  if (b.order_pos < 0 || b.order_pos > creature_slots) return false;
  for (int16_t slot : b.order)
    if (!slot_or_none(slot, creature_slots)) return false;
  return slot_or_none(b.active, creature_slots) && slot_or_none(b.last_chosen, creature_slots);
}

template <class T, size_t n, class Check>
bool all_ok(const T (&table)[n], Check check) {
  for (const T& record : table)
    if (!check(record)) return false;
  return true;
}

// --- reading the four files into the scratch game ----------------------------------------------

const char* const damaged_header = "Load Error: Couldn't load from file. This saved game is damaged. Error 21.";

// Why a header could not be opened: a file another program holds is no damage, and is said so.
std::string header_refusal(kit::file_failure cause) {
  std::string text = "Load Error: Couldn't open header file.";
  if (cause == kit::file_failure::in_use) text += " Another program is using the saved game. Try again in a moment.";
  return text;
}

class load_file_reader {
 public:
  // The slot's file as a save whose moves were cut short still holds it (world/save_slots.h).
  load_file_reader(int16_t slot, const char* name) {
    f_ = open_file(saved_file_to_read(slot, name), 1, false);
    buffer_ = file_buffer(f_);
  }
  ~load_file_reader() {
    if (f_) close_file(f_);
  }
  bool is_open() const { return f_ != nullptr; }
  bool read(void* data, size_t bytes) { return read_file_bytes(f_, bytes, data) == 0; }
  // Whether the file ends here: a file longer than its blocks is not one this game wrote.
  bool at_end() {
    uint8_t extra;
    if (read_file_bytes(f_, 1, &extra) != 0) return true;
    set_file_pos(f_, 3, -1);
    return false;
  }

 private:
  // Declared first, so it outlives the file that uses it.
  std::unique_ptr<char[]> buffer_;
  file_handle f_ = nullptr;
};

bool read_header_file(int16_t slot, save_header_record& header) {
  load_file_reader r(slot, header_file);
  if (!r.is_open()) {
    refuse_load(header_refusal(file_failure_cause()).c_str());
    return false;
  }
  if (!r.read(&header, sizeof header) || !r.at_end() || !header_ok(header)) {
    refuse_load(damaged_header);
    return false;
  }
  terminate_text(header.title);
  terminate_text(header.zone_name);
  return true;
}

bool read_data_file(int16_t slot, loaded_game& g) {
  load_file_reader r(slot, data_file);
  if (!r.is_open()) {
    refuse_load("Load Error: Couldn't open data file.");
    return false;
  }
  int block = 1;
  auto fail = [&]() {
    report_load_error(load_block_error(block));
    return false;
  };
  if (!r.read(&g.party_state, sizeof g.party_state) || !party_ok(g.party_state)) return fail();
  block = 2;
  for (int n = 0; n < creature_slots; ++n)
    if (!r.read(&g.creature_table[n], sizeof g.creature_table[n]) || !creature_ok(g.creature_table[n])) return fail();
  block = 3;
  if (!r.read(g.object_table, sizeof g.object_table) || !all_ok(g.object_table, map_object_ok)) return fail();
  block = 4;
  if (!r.read(g.missiles, sizeof g.missiles) || !all_ok(g.missiles, missile_ok)) return fail();
  block = 5;
  if (!r.read(g.effects, sizeof g.effects) || !all_ok(g.effects, sfx_ok)) return fail();
  block = 6;
  if (!r.read(g.markers, sizeof g.markers) || !all_ok(g.markers, marker_ok)) return fail();
  block = 7;
  if (!r.read(g.floor, sizeof g.floor) || !all_ok(g.floor, item_ok)) return fail();
  block = 8;
  if (!r.read(&g.zone, sizeof g.zone) || !zone_placements_ok(g.zone)) return fail();
  block = 9;
  if (!r.read(&g.explored[0], sizeof g.explored[0])) return fail();
  block = 10;
  if (!r.read(&g.explored[1], sizeof g.explored[1])) return fail();
  g.in_combat = g.party_state.misc_words[misc_saved_in_combat] == 1 ? 1 : 0;
  if (g.in_combat) {
    block = 11;
    if (!r.read(&g.combat, sizeof g.combat) || !combat_ok(g.combat)) return fail();
  }
  uint8_t staging[script_block];
  for (int n = 0; n < script_blocks; ++n) {
    block = script_block_number(n);
    if (!r.read(staging, script_block) || !saved_scripts_seam.block_kind_ok(staging)) return fail();
    g.script_at[n] = -1;
    if (saved_scripts_seam.block_absent(staging)) continue;
    g.script_at[n] = static_cast<int32_t>(g.script_store.size());
    g.script_store.insert(g.script_store.end(), staging, staging + script_block);
  }
  if (!r.at_end()) {
    report_load_error("38");
    return false;
  }
  return true;
}

bool read_items_file(int16_t slot, loaded_game& g) {
  load_file_reader r(slot, items_file);
  if (!r.is_open()) {
    refuse_load("Load Error: Couldn't open items file.");
    return false;
  }
  bool ok = r.read(&g.items, sizeof g.items) && r.at_end();
  for (int z = 0; ok && z < num_zones; ++z) ok = all_ok(g.items.items[z], item_ok);
  if (!ok) report_load_error("41");
  return ok;
}

// A missing journal is an empty one; a journal whose length is not whole records, holds more
// than 200 of them, or whose slots repeat or lie outside 0-199, is damaged.
bool read_journal_file(int16_t slot, loaded_game& g) {
  load_file_reader r(slot, journal_file);
  if (!r.is_open()) return true;
  uint8_t record[save_data::journal_record];
  bool used[max_journal_entries] = {};
  while (!r.at_end()) {
    int16_t index;
    bool ok = g.journal_slots.size() < static_cast<size_t>(max_journal_entries) && r.read(record, sizeof record);
    if (ok) {
      std::memcpy(&index, record, sizeof index);
      ok = index >= 0 && index < max_journal_entries && !used[index];
    }
    if (!ok) {
      refuse_load("Load Error: Couldn't load the journal. This saved game is damaged. Error 51.");
      return false;
    }
    used[index] = true;
    g.journal_slots.push_back(index);
    auto& texts = g.journal_texts.emplace_back();
    for (int t = 0; t < journal_entry_texts; ++t) {
      const char* text = reinterpret_cast<const char*>(record + 2 + t * save_data::journal_text_bytes);
      texts[t].assign(text, strnlen(text, save_data::journal_text_bytes - 1));
    }
  }
  return true;
}

}  // namespace

namespace {

// Cuts every text of the scratch game to its buffer, so nothing read from the file runs past one.
void terminate_loaded_texts(loaded_game& g) {
  for (creature_record& c : g.creature_table) {
    terminate_text(c.name);
    terminate_text(c.script_name);
  }
  for (map_object_record& o : g.object_table) terminate_text(o.script_name);
  for (sfx_record& s : g.effects) terminate_text(s.text);
  terminate_zone_texts(g.zone);
}

// The checked scratch game replaces the running one. Only the combat order can still refuse,
// and it is unpacked before anything else is touched.
bool install_loaded_game(loaded_game& g) {
  if (g.in_combat) {
    if (!restore_combat_state(g.combat)) {
      report_load_error("33");
      return false;
    }
  } else {
    // A game saved out of combat has no combat order: the running game's goes.
    combat_state_block idle;
    std::memset(&idle, 0, sizeof idle);
    idle.active = -1;
    restore_combat_state(idle);
  }
  current_save_header = g.header;
  party = g.party_state;
  for (int n = 0; n < creature_slots; ++n) {
    creatures[n] = g.creature_table[n];
    creatures[n].slot = static_cast<int16_t>(n);
  }
  std::memcpy(map_objects, g.object_table, sizeof map_objects);
  std::memcpy(missile_table, g.missiles, sizeof missile_table);
  std::memcpy(sfx_table, g.effects, sizeof sfx_table);
  std::memcpy(marker_table, g.markers, sizeof marker_table);
  std::memcpy(floor_items, g.floor, sizeof floor_items);
  current_zone_record = g.zone;
  explored_maps[0] = g.explored[0];
  explored_maps[1] = g.explored[1];
  stored_zone_items = g.items;
  // Entries go back into the slots they were saved from, so the journal reads as it did and
  // saves again unchanged.
  clear_journal();
  for (size_t n = 0; n < g.journal_slots.size(); ++n) {
    auto entry = std::make_unique<journal_entry_record>();
    entry->index = g.journal_slots[n];
    for (int t = 0; t < journal_entry_texts; ++t) entry->texts[t] = std::move(g.journal_texts[n][t]);
    journal_entries[g.journal_slots[n]] = std::move(entry);
  }
  // Script instances: each slot's saved state is rebuilt with its kind and owner from the slot.
  const uint8_t* saved_states[script_blocks];
  for (int n = 0; n < script_blocks; ++n)
    saved_states[n] = g.script_at[n] < 0 ? nullptr : g.script_store.data() + g.script_at[n];
  saved_scripts_seam.restore(saved_states, party.current_zone);
  return true;
}

void fill_preview_pixels(const save_header_record& header) {
  if (!edition_save_thumbnails()) {
    for (uint32_t& p : preview_pixels) p = 0xFF000000u;
    return;
  }
  for (int x = 0; x < thumbnail_width; ++x)
    for (int y = 0; y < thumbnail_height; ++y) {
      const uint32_t v = header.thumbnail[x * thumbnail_height + y];
      const uint32_t red = (v >> 16) & 0xFF, green = (v >> 8) & 0xFF, blue = v & 0xFF;
      preview_pixels[y * thumbnail_width + x] = red | green << 8 | blue << 16 | 0xFF000000u;
    }
}

}  // namespace

void init_save_header(save_header_record& header) {
  std::memset(&header, 0, sizeof header);
  header.magic = save_header_magic;
  header.one_a = 1;
  header.one_b = 1;
}

void fill_save_header() {
  save_header_record& h = current_save_header;
  h.magic = save_header_magic;
  h.one_a = 1;
  h.one_b = 1;
  std::memset(h.padding_86, 0, sizeof h.padding_86);
  std::memset(h.reserved, 0, sizeof h.reserved);
  std::memset(h.padding_196730, 0, sizeof h.padding_196730);
  copy_cut_text(h.title, sizeof h.title, "Saved Game");
  const int16_t zone = party.current_zone;
  copy_cut_text(h.zone_name, sizeof h.zone_name, zone >= 0 && zone < max_zones ? campaign_header.zones[zone].name : "");
  // The campaign's name field need not end inside its 32 bytes: cut it there.
  h.zone_name[zone_name_chars] = '\0';
  const kit::local_time now = kit::get_local_time();
  h.day = static_cast<int16_t>(now.day);
  h.month = static_cast<int16_t>(now.month);
  h.year = static_cast<int16_t>(now.year);
  h.hour = static_cast<int16_t>(now.hour);
  h.minute = static_cast<int16_t>(now.minute);
  h.game_mode = game_mode;
  h.ui_mode = ui_mode;
}

void capture_save_thumbnail() {
  uint32_t* thumbnail = current_save_header.thumbnail;
  if (!edition_save_thumbnails()) {
    std::memset(thumbnail, 0, sizeof current_save_header.thumbnail);
    return;
  }
  const kit::window* w = kit::window::current();
  if (!w || !w->is_open()) return;
  const int width = w->width(), height = w->height();
  const short_rect& a = game_area_rect;
  const int32_t area_width = rect_width(a), area_height = rect_height(a);
  std::vector<uint8_t> row;
  try {
    row.resize(static_cast<size_t>(width) * 4 + 40);
  } catch (const std::bad_alloc&) {
    return;
  }
  for (int i = 0; i < thumbnail_height; ++i) {
    // Sampled rows and columns of the game area; the kit reads the frame last drawn.
    const int r = clamp_int(1, height - 2, a.top + i * area_height / thumbnail_height);
    if (!w->read_pixels(0, r, width, 1, row.data())) return;
    for (int j = 0; j < thumbnail_width; ++j) {
      const int x = clamp_int(0, width - 1, a.left + j * area_width / thumbnail_width);
      const uint8_t* p = row.data() + static_cast<size_t>(x) * 4;
      thumbnail[j * thumbnail_height + i] = p[2] + 256u * p[1] + 65536u * p[0];
    }
  }
}

void make_save_preview(const save_header_record& header) {
  free_save_preview();
  fill_preview_pixels(header);
  preview_picture = std::make_unique<kit::picture>();
  preview_picture->set_colour_key(true, 255, 255, 255);
  preview_picture->set_linear_filtering(true);
  preview_picture->load_pixels(preview_pixels, thumbnail_width, thumbnail_width);
}

kit::picture* save_preview_picture() { return preview_picture.get(); }
const uint32_t* save_preview_array() { return preview_pixels; }
void free_save_preview() { preview_picture.reset(); }

void quicksave_game() {
  fill_save_header();
  capture_save_thumbnail();
  mark_hint_done(7, 1);
  if (save_game("Quicksave (F4 to load)", quicksave_slot))
    print_message("Quicksave: Done. (Press F4 to load Quicksave game.)", 1);
}

void autosave_game() {
  if (is_combat()) {
    add_log_line("Autosave: Left zone in combat mode. Couldn't autosave.", log_kind_red);
    return;
  }
  fill_save_header();
  capture_save_thumbnail();
  if (save_game("Autosave", autosave_slot)) add_log_line("Autosave: Done.", log_kind_blue);
}

bool save_game(const char* title, int16_t slot) {
  if (slot < 0 || slot >= save_slot_count) {
    print_error_message("Save Error: There is no such save slot.");
    return false;
  }
  party.misc_words[misc_saved_in_combat] = is_combat() ? 1 : 0;
  if (explored_map* map = current_explored_map()) store_explored_tiles(*map);
  copy_cut_text(current_save_header.title, sizeof current_save_header.title, title);

  // The new save is written whole into a work folder and put in place of the earlier one in one
  // step: a save that fails, or a program stopped at any point, leaves the slot holding one of
  // the two whole (world/save_slots.h). The lock it holds keeps a second copy of the game out.
  save_transaction save(slot);
  if (!save.begun()) {
    const slot_failure why = last_slot_failure();
    switch (why.problem) {
      case slot_problem::busy:
        report_save_failure("Save Error: Another copy of the game is using the saved games. Save again in a moment.");
        break;
      case slot_problem::no_folder: report_save_error("Couldn't make the folder for this slot.", "4", why.cause); break;
      case slot_problem::unsettled:
        report_save_error("Couldn't finish putting this slot's last save in place.", "3", why.cause);
        break;
      default: report_save_error("Couldn't put the saved game in place.", "3", why.cause); break;
    }
    return false;
  }
  if (!write_save_file(save, header_file, write_header_contents) ||
      !write_save_file(save, data_file, write_data_contents) ||
      !write_save_file(save, items_file, write_items_contents) ||
      !write_save_file(save, journal_file, write_journal_contents))
    return false;
  // A save whose files wait in its ready folder is the slot's all the same, and reads whole; the
  // log has named the folder, and the next listing or save moves them in.
  if (save.commit() == commit_result::failed) {
    report_save_error("Couldn't put the saved game in place.", "3", last_slot_failure().cause);
    return false;
  }

  add_log_line("Save: Game saved.", log_kind_blue);
  run_text_on_char(get_main_pc(), "Game saved.", 0);
  return true;
}

const std::string& last_load_refusal() { return last_refusal(); }

bool read_saved_game(int16_t slot) {
  if (slot < 0 || slot >= save_slot_count) {
    refuse_load("Load Error: There is no such save slot.");
    return false;
  }
  // Held while the files are read, when it can be: another copy's save does not change them
  // under the load. A save whose moves were cut short is finished first where it can be; where
  // not, it reads whole all the same.
  saves_lock lock;
  settle_save_slot(slot);
  std::unique_ptr<loaded_game> g(new (std::nothrow) loaded_game);
  if (!g) {
    refuse_load("Load Error: Not enough memory to load the game.");
    return false;
  }
  if (!read_header_file(slot, g->header)) return false;
  if (!read_data_file(slot, *g)) return false;
  // The header's mode must agree with the combat block the data file holds.
  if ((g->header.game_mode == game_mode_combat) != (g->in_combat == 1)) {
    refuse_load("Load Error: Couldn't load from file. This saved game is damaged. Error 21.");
    return false;
  }
  if (!read_items_file(slot, *g)) return false;
  if (!read_journal_file(slot, *g)) return false;
  terminate_loaded_texts(*g);
  return install_loaded_game(*g);
}

void read_save_slot_headers() {
  free_save_slot_headers();
  saves_lock lock;
  for (int slot = 0; slot < save_slot_count; ++slot) {
    // Tidying is tried, but never decides what is listed: a slot reads whole either way.
    settle_save_slot(slot);
    const std::string path = saved_file_to_read(slot, header_file);
    // Only a slot with nothing at its header's name is empty: one whose header is there but
    // cannot be read (another program holds it, it was cut short, a cloud folder cannot fetch
    // it) is listed as unreadable, so that it is never taken for a free slot and saved over.
    if (kit::look_at_entry(path) == kit::entry_kind::missing) continue;
    file_handle f = open_file(path, 1, false);
    if (!f) {
      save_slot_unreadable[slot] = header_refusal(file_failure_cause());
      continue;
    }
    std::unique_ptr<save_header_record> h(new (std::nothrow) save_header_record);
    if (h) {
      init_save_header(*h);
      if (read_file_bytes(f, sizeof *h, h.get()) != 0) h->magic = 0;
    }
    close_file(f);
    if (!h) continue;
    if (h->magic != save_header_magic) {
      save_slot_unreadable[slot] = damaged_header;
      continue;
    }
    terminate_text(h->title);
    terminate_text(h->zone_name);
    save_slot_headers[slot] = std::move(h);
  }
}

void free_save_slot_headers() {
  for (auto& h : save_slot_headers) h.reset();
  for (std::string& why : save_slot_unreadable) why.clear();
}
