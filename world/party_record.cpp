/*
 * Keeps the game state that is saved apart from the live tables: the global party record, the two
 * per-layer explored maps, the zone item store and the journal, each with accessors that check
 * their indices. Most accessors that get a bad index add a red line to the message log and change
 * nothing, and readers then answer 0, false or null. The creature, object and tile tables pack one
 * bit per entry. The explored-map helpers read party.current_zone, so the zone must be set before
 * tiles are stored or restored. construct_party_record_tables builds everything at startup, and
 * clear_party_record resets the record for a new game.
 */
#include "world/party_record.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "kit/memory.h"
#include "world/text_libraries.h"
#include "world/message_log.h"
#include "world/game_window.h"
#include "world/creatures.h"
#include "world/map_body.h"
#include "world/blockage.h"
#include "world/tile_maps.h"

party_record party{};
explored_map explored_maps[2];
zone_item_store stored_zone_items{};
// An empty slot is a null pointer; add_journal_entry fills the first one, and the entry's index
// equals its slot.
std::array<std::unique_ptr<journal_entry_record>, max_journal_entries> journal_entries;

namespace {

constexpr int16_t log_normal = log_kind_normal;
constexpr int16_t log_red = log_kind_red;
constexpr int16_t log_green = log_kind_green;

constexpr int text_library_strings = 620;
constexpr int16_t special_item_library = 7;
constexpr int16_t quest_name_library = 11;

// Zone creature slots (after the party, before the summons); only these have creature-gone bits.
constexpr int first_zone_creature = party_slots;
constexpr int last_zone_creature = first_summon_slot - 1;
constexpr int num_map_objects = map_object_slot_count;

void log_error(const char* text) { add_log_line(text, log_red); }

bool zone_in_range(int zone) { return zone >= 0 && zone < num_zones; }

// String n of a text library; empty when missing. Library strings run to 511 characters.
std::string library_text(int16_t library, int n) {
  char text[512];
  get_text_library_string(text, sizeof text, library, static_cast<int16_t>(n));
  return text;
}

// A quest's name is string quest * 10 of its library. The library holds 620 strings, so quests
// from 62 on have no name: say so once and read nothing past the library.
std::string quest_name(int quest) {
  // For example, quest 3 reads string 30, and quest 62 asks for string 620, which is refused.
  const int n = quest * 10;
  if (n >= text_library_strings) {
    log_error("Error: Text string out of range.");
    return {};
  }
  return library_text(quest_name_library, n);
}

// Null and empty texts are the same text.
bool texts_equal(const char* a, const char* b) { return std::string_view(a ? a : "") == std::string_view(b ? b : ""); }

// Byte and bit of a creature's gone flag, counted from the start of the creature-gone rows.
// Slots 200-207 of a zone fall into the first byte of the next zone's row, where they share the
// bits of slots 0-7, which are never tested.
struct bit_place {
  uint8_t* byte;
  uint8_t mask;
};

bit_place creature_gone_bit(int zone, int slot) {
  // Each zone's row is 25 bytes (200 bits). For example, zone 2 slot 13 gives offset 51 and mask
  // 0x20. Zone 99 slot 200 gives offset 2500, which is one past the table.
  const int offset = zone * 25 + slot / 8;
  const uint8_t mask = static_cast<uint8_t>(1u << (slot % 8));
  // Zone 99 has no next row: its last creatures keep their bits in a word of their own
  // instead of spilling onto the object bits of zone 0.
  if (offset >= num_zones * 25) return {reinterpret_cast<uint8_t*>(&party.zone_99_last_creatures), mask};
  // The pointer steps across rows of the 2D array, which is how the slots 200-207 of zones 0-98
  // land in the next zone's row.
  return {&party.creature_gone[0][0] + offset, mask};
}

bool creature_bit_args_ok(int zone, int slot) {
  if (!zone_in_range(zone)) {
    log_error("Error: Zone out of range.");
    return false;
  }
  // Party and summon slots have no gone bits, so they are refused here rather than mapped onto
  // another zone's bits.
  if (slot < first_zone_creature || slot > last_zone_creature) {
    log_error("Error: Creature slot out of range.");
    return false;
  }
  return true;
}

bool object_bit_args_ok(int zone, int object) {
  if (!zone_in_range(zone)) {
    log_error("Error: Zone out of range.");
    return false;
  }
  if (object < 0 || object >= num_map_objects) {
    log_error("Error: Object slot out of range.");
    return false;
  }
  return true;
}

// Byte index of tile (x, y) of a zone in an explored map, or -1 off the map.
int explored_byte(int zone, int x, int y) {
  if (!zone_in_range(zone) || x < 0 || x >= zone_tiles || y < 0 || y >= zone_tiles) return -1;
  // Bytes run column-strip first: for example, zone 1, tile (19, 5) is byte 2048 + 2 * 128 + 5 =
  // 2309, and its bit is 19 % 8 = 3.
  return zone * explored_bytes_per_zone + (x / 8) * zone_tiles + y;
}

void announce_new_quest() {
  add_log_line("A new quest has been added to your list.", log_green);
  add_log_line("  (To see your quest list, press the Journal button.)", log_green);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The record

void construct_party_record() {
  // The zeroing must come first, because clear_party_record carries over the two panel words from
  // the record as it finds it, and they start at 0 here.
  std::memset(static_cast<void*>(&party), 0, sizeof party);
  clear_party_record();
}

void clear_party_record() {
  const int16_t console_shown = party.console_shown;
  const int16_t party_only_mode = party.party_only_mode;
  // The two kept words are copied out before the wipe and written back after it.
  std::memset(static_cast<void*>(&party), 0, sizeof party);
  party.console_shown = console_shown;
  party.party_only_mode = party_only_mode;

  // After the wipe every entry is 0, which would read as a real item, slot or quest, so the tables
  // whose empty value is -1 are refilled.
  for (auto& shop : party.shop_stock)
    for (int16_t& entry : shop) entry = -1;
  for (auto& group : party.creature_groups)
    for (int16_t& slot : group) slot = -1;
  for (int16_t& q : party.quest_mark_quests) q = -1;
  party.difficulty = 1;
  party.roster_panel[0] = 1;
  party.roster_panel[1] = 20;
  party.roster_panel[2] = 20;
  party.map_panel[0] = 1;
  // The map panel's x is set from the window's current width, so a new game places it against the
  // window as it is now.
  party.map_panel[1] = static_cast<int16_t>(rect_width(window_rect) - 299);
  party.map_panel[2] = 20;

  party.stuff_done_flags[sdf_row_new_game][0] = 1;
  // Quest 0 starts active.
  party.quest_states[0] = 2;
}

// ---------------------------------------------------------------------------------------------
// Stuff-done flags

bool flag_in_range(int row, int column) { return row >= 0 && row < sdf_rows && column >= 0 && column < sdf_columns; }

uint8_t get_flag(int row, int column) {
  if (!flag_in_range(row, column)) {
    log_error("Error: Accessed out of range Stuff Done Flag.");
    // A bad request reads as 0, the same as a clear flag.
    return 0;
  }
  return party.stuff_done_flags[row][column];
}

bool set_flag(int row, int column, int value) {
  if (!flag_in_range(row, column)) {
    log_error("Error: Attempted to change out of range Stuff Done Flag.");
    return false;
  }
  // For example, 300 is stored as 44 and -1 as 255.
  party.stuff_done_flags[row][column] = static_cast<uint8_t>(value & 0xFF);
  return true;
}

bool inc_flag(int row, int column, int amount) {
  if (!flag_in_range(row, column)) {
    log_error("Error: Attempted to change out of range Stuff Done Flag.");
    return false;
  }
  const int v = party.stuff_done_flags[row][column] + amount;
  // Unlike set_flag, this saturates: for example, 250 + 10 gives 255 and 3 - 5 gives 0.
  party.stuff_done_flags[row][column] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
  return true;
}

// ---------------------------------------------------------------------------------------------
// Special items, turns, coins

void set_spec_item(int item, int amount) {
  if (item < 0 || item >= num_special_items) {
    log_error("Error: Special item out of range.");
    return;
  }
  // A zero change logs nothing and leaves the count alone.
  if (amount == 0) return;
  const std::string name = library_text(special_item_library, item);
  const char* lead = amount > 0 ? "You gain something special: " : "You lose something special: ";
  add_log_line((lead + name + ".").c_str(), log_normal);
  // Counts saturate at the top of their 16-bit range rather than wrapping.
  int count = party.special_items[item] + amount;
  if (count < 0) count = 0;
  if (count > INT16_MAX) count = INT16_MAX;
  party.special_items[item] = static_cast<int16_t>(count);
}

void advance_current_tick() {
  // After 9999 the counter goes back to 0.
  party.current_tick = static_cast<int16_t>((party.current_tick + 1) % turn_counter_period);
}

bool tick_is_multiple_of(int n) {
  // A divisor below 1 is taken as 1, so such a call is always true and never divides by zero.
  if (n < 1) n = 1;
  return party.current_tick % n == 0;
}

void change_crime_level(int level) { (void)level; }

void alter_party_coins(int16_t amount) {
  // The sum is widened first so it cannot overflow before the clamp. For example, 29990 + 100
  // gives 30000.
  int64_t coins = static_cast<int64_t>(party.coins) + amount;
  if (coins < 0) coins = 0;
  if (coins > max_party_coins) coins = max_party_coins;
  party.coins = static_cast<int32_t>(coins);
}

// ---------------------------------------------------------------------------------------------
// Quests and zone states

void toggle_quest(int quest, int state) {
  if (quest < 0 || quest >= num_quests) {
    log_error("Error: Quest out of range.");
    return;
  }
  const int current = party.quest_states[quest];
  if (current >= quest_hidden_offset) {
    log_error("Error: Tried to change hidden quest.");
    return;
  }
  // A state is kept in one byte, and 100 and above mean hidden: a state outside 0-99 would
  // wrap into a hidden or unknown state, so it is refused.
  if (state < 0 || state >= quest_hidden_offset) {
    log_error("Error: Quest state out of range.");
    return;
  }

  uint8_t& stored = party.quest_states[quest];
  switch (state) {
    case 0: break;
    case 1:
    case 2:
      // A quest is only announced when it is first given (from 0), or when it moves from just
      // added to active. Asking for 1 or 2 again changes nothing.
      if (current == 0 || (state == 2 && current == 1)) {
        announce_new_quest();
        stored = static_cast<uint8_t>(state);
      }
      break;
    case 10:
      // A quest can be completed from any open state, even one never given, but the completion
      // line is only shown when it had been given.
      if (current <= 9) {
        if (current != 0) add_log_line("A quest has been completed.", log_green);
        stored = 10;
      }
      break;
    case 11:
      // A completed quest (10) stays completed rather than being closed.
      if (current < 10) stored = 11;
      break;
    default:
      // States 3-9 and 12-99 only ever move forward. For example, a quest at 4 ignores a request
      // for 3.
      if (current < state) {
        const std::string text = "Quest Advanced: " + quest_name(quest);
        print_message(text.c_str(), log_normal);
        stored = static_cast<uint8_t>(state);
      }
      break;
  }

  // The marks are cleared for any requested state above 2, whether or not the stored state
  // changed.
  if (state > 2) {
    for (int m = 0; m < num_quest_marks; ++m) {
      if (party.quest_mark_quests[m] != quest) continue;
      party.quest_places[m] = point{0, 0};
      party.quest_mark_quests[m] = -1;
    }
  }
}

void toggle_quest_vis(int quest, int flag) {
  if (quest < 0 || quest >= num_quests) {
    log_error("Error: Quest out of range.");
    return;
  }
  // The flag is read as one signed byte.
  const int8_t f = static_cast<int8_t>(flag & 0xFF);
  uint8_t& state = party.quest_states[quest];
  if (state < quest_hidden_offset && f > 0)
    state = static_cast<uint8_t>(state + quest_hidden_offset);
  else if (state >= quest_hidden_offset && f == 0)
    state = static_cast<uint8_t>(state - quest_hidden_offset);
}

void change_zone_state(int zone, int close) {
  if (zone == -1) zone = party.current_zone;
  if (!zone_in_range(zone)) {
    log_error("Error: Zone out of range.");
    return;
  }
  int16_t& s = party.zone_states[zone];
  if (close) {
    // When the zone is opened, states 2, 3 and any others outside 0, 1 and 4 are left as they are.
    s = s == 1 ? 0 : 4;
  } else if (s == 0 || s == 1) {
    s = 1;
  } else if (s == 4) {
    s = 3;
  }
}

// ---------------------------------------------------------------------------------------------
// Creature-gone and object-destroyed bits

void set_char_killed_in_zone(int zone, int slot, int clear) {
  if (!creature_bit_args_ok(zone, slot)) return;
  const bit_place b = creature_gone_bit(zone, slot);
  // Any nonzero clear turns the bit off; zero turns it on.
  if (clear)
    *b.byte = static_cast<uint8_t>(*b.byte & ~b.mask);
  else
    *b.byte = static_cast<uint8_t>(*b.byte | b.mask);
}

bool char_killed_in_zone(int zone, int slot) {
  if (!creature_bit_args_ok(zone, slot)) return false;
  const bit_place b = creature_gone_bit(zone, slot);
  return (*b.byte & b.mask) != 0;
}

void set_object_destroyed_in_zone(int zone, int object) {
  if (!object_bit_args_ok(zone, object)) return;
  // For example, object 13 is bit 5 of byte 1 of the zone's 75-byte row.
  party.object_destroyed[zone][object / 8] |= static_cast<uint8_t>(1u << (object % 8));
}

bool object_destroyed_in_zone(int zone, int object) {
  if (!object_bit_args_ok(zone, object)) return false;
  return (party.object_destroyed[zone][object / 8] >> (object % 8)) & 1;
}

// ---------------------------------------------------------------------------------------------
// Explored maps

// Through the kit, so that clearing a map nobody has drawn on costs no page writes.
void clear_explored_map(explored_map& map) { kit::clear_memory(map.bits, sizeof map.bits); }

explored_map* current_explored_map() {
  const int layer = party.current_layer;
  // The layer is checked here because it comes back from a save.
  if (layer < 0 || layer > 1) {
    log_error("Error: Layer out of range.");
    return nullptr;
  }
  return &explored_maps[layer];
}

bool tile_in_explored_map(const explored_map& map, int x, int y) {
  // The byte is found from the current zone, so the same map answers for whichever zone is current
  // at the time of the call.
  const int i = explored_byte(party.current_zone, x, y);
  return i >= 0 && ((map.bits[i] >> (x % 8)) & 1);
}

void set_tile_in_explored_map(explored_map& map, int x, int y) {
  const int i = explored_byte(party.current_zone, x, y);
  if (i >= 0) map.bits[i] |= static_cast<uint8_t>(1u << (x % 8));
}

void store_explored_tiles(explored_map& map) {
  // explored_byte would already skip every tile of a bad zone without a word; this check reports
  // it once.
  if (!zone_in_range(party.current_zone)) {
    log_error("Error: Zone out of range.");
    return;
  }
  for (int x = 0; x < zone_tiles; ++x)
    for (int y = 0; y < zone_tiles; ++y)
      if (tile_is_explored(x, y)) set_tile_in_explored_map(map, x, y);
}

void restore_explored_tiles(const explored_map& map) {
  if (!zone_in_range(party.current_zone)) {
    log_error("Error: Zone out of range.");
    return;
  }
  // This only adds marks, so tiles the live map already shows as explored stay explored.
  for (int x = 0; x < zone_tiles; ++x)
    for (int y = 0; y < zone_tiles; ++y)
      if (tile_in_explored_map(map, x, y)) mark_tile_explored(x, y);
}

// ---------------------------------------------------------------------------------------------
// Zone item store

void clear_zone_item_store() {
  std::memset(static_cast<void*>(&stored_zone_items), 0, sizeof stored_zone_items);
  // The item store is zeroed before the types are set to -1, so the bytes beyond each type are the
  // same on every clear.
  for (auto& row : stored_zone_items.items)
    for (item_record& item : row) item.type = -1;
}

item_record* get_zone_item_row(int zone) {
  if (!zone_in_range(zone)) {
    log_error("Error: Zone out of range.");
    return nullptr;
  }
  // The row holds zone_store_row_items entries; the caller must stay inside it.
  return stored_zone_items.items[zone];
}

// ---------------------------------------------------------------------------------------------
// Journal

void init_journal() {
  for (auto& entry : journal_entries) entry.reset();
}

int add_journal_entry(const std::array<const char*, journal_entry_texts>& texts) {
  int free_slot = -1;
  // The scan goes on past the first free slot, so a duplicate in a later slot is still found.
  for (int i = 0; i < max_journal_entries; ++i) {
    const journal_entry_record* e = journal_entries[i].get();
    if (!e) {
      if (free_slot < 0) free_slot = i;
      continue;
    }
    bool same = true;
    for (int t = 0; t < 5 && same; ++t) same = texts_equal(e->texts[t].c_str(), texts[t]);
    if (same) return -1;
  }
  if (free_slot < 0) return -1;

  auto entry = std::make_unique<journal_entry_record>();
  entry->index = static_cast<int16_t>(free_slot);
  for (int t = 0; t < journal_entry_texts; ++t)
    if (texts[t]) entry->texts[t] = texts[t];
  journal_entries[free_slot] = std::move(entry);
  return free_slot;
}

int16_t count_journal_entries() {
  int16_t n = 0;
  for (const auto& entry : journal_entries)
    if (entry) ++n;
  return n;
}

void delete_journal_entry(int n) {
  // Out-of-range numbers are ignored without a log line.
  if (n < 0 || n >= max_journal_entries) return;
  journal_entries[n].reset();
}

void clear_journal() {
  for (int i = 0; i < max_journal_entries; ++i) delete_journal_entry(i);
}

// ---------------------------------------------------------------------------------------------

void construct_party_record_tables() {
  // The record is built before the other stores; none of these steps depends on another.
  construct_party_record();
  clear_explored_map(explored_maps[0]);
  clear_explored_map(explored_maps[1]);
  clear_zone_item_store();
  clear_journal();
}
