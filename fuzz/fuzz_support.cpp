/*
 * Holds the harness every fuzz target links. start runs once from LLVMFuzzerInitialize: it
 * installs a clock that moves only when told, builds the global tables and mirrors the demo data
 * into a scratch folder of links. begin_input resets per-input state. Targets either write whole
 * inputs with put_file or describe changes as an edit stream that edited_files applies to mirrored
 * files and, through show, undoes before the next input, so show comes before apply each time.
 */
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "render/effect_drawing.h"
#include "world/attached_effects.h"
#include "render/markers.h"
#include "render/missiles.h"
#include "render/sfx.h"
#include "rules/combat.h"
#include "rules/main_loop.h"
#include "script/definition_files.h"
#include "script/instances.h"
#include "support/environment.h"
#include "support/scratch_folder.h"
#include "script/interpreter.h"
#include "ui/message_log.h"
#include "world/combat_turn.h"
#include "world/message_log.h"
#include "world/creatures.h"
#include "world/files.h"
#include "script/global_tables.h"
#include "rules/floor_tables.h"
#include "world/items.h"
#include "world/map_body.h"
#include "world/map_objects.h"
#include "world/party_record.h"
#include "world/pass_clock.h"
#include "rules/save_games.h"
#include "world/utilities.h"
#include "world/zone.h"

namespace fuzz {

namespace {

namespace fs = std::filesystem;

// Each ends in a slash once start has run, so callers append names directly.
std::string demo_path, copy_path, scratch_path;

// The clock stands still unless a target moves it; waits move it by what they ask, so no
// input ever sleeps.
uint32_t clock_now = 100000;
uint32_t read_clock() { return clock_now; }
void sleep_clock(uint32_t ms) { clock_now += ms; }
// Given to set_clock_source by start: reads see clock_now, and a sleep adds to it instead of
// waiting.
const clock_source still_clock{read_clock, sleep_clock};

// FNV-1a over 64 bits: the digest only has to differ when a byte does.
struct digest {
  uint64_t h = 14695981039346656037ull;
  // Eight bytes a step: the tables are 15 MB, hashed twice for every input.
  void add(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    size_t i = 0;
    // Whole 8-byte words are xored in and multiplied once, so the value depends on host byte
    // order; a 20-byte block takes two word steps, then four byte steps.
    for (; i + 8 <= n; i += 8) {
      uint64_t word;
      std::memcpy(&word, b + i, 8);
      h = (h ^ word) * 1099511628211ull;
    }
    for (; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <class T>
  void add(const T& value) {
    // Adds the raw object bytes, so it suits plain data only; a pointer member would add just its
    // address.
    add(&value, sizeof value);
  }
  // A null record is hashed through the absent form, so it still adds a block of script_file::size
  // bytes.
  void add_script(const script_record* record) {
    uint8_t block[script_file::size];
    if (record)
      serialise_script_record(*record, block);
    else
      serialise_absent_script_record(block);
    add(block, sizeof block);
  }
};

}  // namespace

void start() {
  static bool started = false;
  if (started) return;
  started = true;
  test_support::set_environment_default("SDL_VIDEODRIVER", "offscreen");
  test_support::set_environment_default("SDL_AUDIODRIVER", "dummy");
  set_clock_source(&still_clock);
  construct_global_tables();

  demo_path = std::string(DRUVEL_DEMO_DATA_DIR) + "/";
  // Removed with everything in it when the program ends.
  static const test_support::scratch_folder scratch;
  scratch_path = scratch.path() + "/";
  // The mirror: folders made, files linked, so a target replaces one file without copying the
  // whole demo each run. Where the system will not make a link (Windows, for a user without the
  // right to), the file is copied.
  copy_path = scratch_path + "data/";
  fs::create_directories(copy_path);
  // The iterator reaches a folder before anything in it, so each folder exists before its files
  // are linked.
  for (const auto& entry : fs::recursive_directory_iterator(demo_path)) {
    const fs::path to = copy_path / fs::relative(entry.path(), demo_path);
    if (entry.is_directory())
      fs::create_directories(to);
    else if (std::error_code refused; fs::create_symlink(entry.path(), to, refused), refused)
      fs::copy_file(entry.path(), to);
  }
  fs::create_directories(copy_path + "Scripts");
  data_folder = copy_path;
  save_root = scratch_path + "saves/";
  fs::create_directories(save_root);
  save_root_ok = 1;
  create_save_folders();
  begin_input();
}

// Each shown target calls this first, so an input run twice meets the same quit flag, log, clocks
// and random sequence.
void begin_input() {
  quit_flag = 0;
  clear_message_log();
  clock_now = 100000;
  loop_now = clock_now;
  std::srand(1);
}

const std::string& demo_folder() { return demo_path; }
const std::string& data_folder_copy() { return copy_path; }
const std::string& scratch_folder() { return scratch_path; }

void put_file(const std::string& path, const uint8_t* data, size_t size) {
  std::error_code ignored;
  fs::remove(path, ignored);  // a link to the demo's file must not be written through
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  // A failed write aborts, rather than letting the target read a stale or half-written file.
  if (!out) finding("a scratch file could not be written");
}

void put_file(const std::string& path, std::string_view text) {
  put_file(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

bytes file_contents(const std::string& path) {
  // In one read: the save files are megabytes, and a byte-by-byte copy under the fuzzer's
  // instrumentation took seconds.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
  // Covers both a file that cannot be opened (size -1) and an empty one: each gives an empty
  // result.
  if (size <= 0) return {};
  bytes out(static_cast<size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
  out.resize(static_cast<size_t>(in.gcount()));
  return out;
}

// Sorted, so seeds come in the same order whatever order the file system lists; an unreadable
// folder gives an empty list.
std::vector<std::string> files_in(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored))
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void advance_clock(uint32_t ms) { clock_now += ms; }

// Tables and scenario are rebuilt first; then party_size creatures of type 40 take slots 0 upward,
// all placed alike.
void fresh_demo_world(int party_size) {
  construct_world_tables();
  construct_combat_tables();
  construct_main_loop_tables();
  free_all_scripts();
  load_scen_data();
  pending_zone = -1;
  game_mode = game_mode_exploring;
  for (int16_t n = 0; n < party_size; ++n) {
    creature_record& c = creatures[n];
    reset_char(c);
    c.slot = n;
    c.type = 40;
    init_char_from_type(c, true);
    init_char_abilities(c);
    c.presence = 2;
    place_map_body(c.body, 0, 0, 128, 128, 40, 60);
  }
}

// Each pass moves both clocks 16 ms before the tick, so 20 passes cover 320 ms; a set quit_flag
// ends the loop early.
void run_world(int passes) {
  for (int i = 0; i < passes && quit_flag == 0; ++i) {
    advance_clock(16);
    loop_now = clock_now;
    run_world_tick();
    if (is_combat()) run_combat_pass();
  }
}

// Each edit is a code byte (bits 0-1 pick the file modulo the file count, bit 2 marks a cut), four
// offset bytes taken modulo that file's length, then, for a write, a count byte and that many
// bytes. With one 1000-byte file, code 6 and offset 2500 give a cut at 500.
std::vector<file_edit> read_edits(const uint8_t* data, size_t size, const std::vector<size_t>& lengths) {
  std::vector<file_edit> edits;
  size_t at = 0;
  while (at + 5 <= size) {
    file_edit e;
    const uint8_t code = data[at];
    e.file = static_cast<int>((code & 3) % lengths.size());
    e.cut = (code & 4) != 0;
    uint32_t offset = 0;
    std::memcpy(&offset, data + at + 1, 4);
    at += 5;
    const size_t length = lengths[static_cast<size_t>(e.file)];
    // An empty file gets offset 0, since the modulo would divide by zero.
    e.offset = length > 0 ? offset % length : 0;
    if (!e.cut) {
      if (at >= size) break;
      const size_t count = data[at++];
      if (at + count > size) break;
      e.data.assign(data + at, data + at + count);
      at += count;
    }
    edits.push_back(std::move(e));
  }
  return edits;
}

edited_files::edited_files(std::vector<std::string> paths)
    : paths_(std::move(paths)), shown_(paths_.size(), nullptr), sizes_(paths_.size(), 0) {}

void edited_files::show(const std::vector<const bytes*>& contents) {
  std::vector<bool> whole(paths_.size(), false);
  // Compared by address: the same bytes object counts as unchanged, so callers must keep it alive
  // and unaltered, as a function-local static is.
  for (size_t f = 0; f < paths_.size(); ++f) whole[f] = shown_[f] != contents[f];
  for (const file_edit& e : applied_) {
    const auto f = static_cast<size_t>(e.file);
    if (whole[f]) continue;
    if (e.cut) {
      whole[f] = true;
      continue;
    }
    // Put the original bytes back where the edit wrote.
    const bytes& original = *contents[f];
    std::fstream out(paths_[f], std::ios::binary | std::ios::in | std::ios::out);
    const size_t end = std::min(e.offset + e.data.size(), original.size());
    out.seekp(static_cast<std::streamoff>(e.offset));
    out.write(reinterpret_cast<const char*>(original.data() + e.offset), static_cast<std::streamsize>(end - e.offset));
    if (!out) whole[f] = true;
  }
  applied_.clear();
  for (size_t f = 0; f < paths_.size(); ++f) {
    if (whole[f]) put_file(paths_[f], contents[f]->data(), contents[f]->size());
    shown_[f] = contents[f];
    sizes_[f] = contents[f]->size();
  }
}

// A cut shortens only when it lands inside the file; a write is clipped at the current end, so on
// 100 bytes an edit of 5 at offset 98 writes 2. Every edit is recorded for show to undo.
void edited_files::apply(const std::vector<file_edit>& edits) {
  for (const file_edit& e : edits) {
    const auto f = static_cast<size_t>(e.file);
    if (e.cut) {
      if (e.offset < sizes_[f]) {
        fs::resize_file(paths_[f], e.offset);
        sizes_[f] = e.offset;
      }
    } else if (e.offset < sizes_[f]) {
      // Bytes past the file's end are dropped: the file never grows.
      std::fstream out(paths_[f], std::ios::binary | std::ios::in | std::ios::out);
      out.seekp(static_cast<std::streamoff>(e.offset));
      out.write(reinterpret_cast<const char*>(e.data.data()),
                static_cast<std::streamsize>(std::min(e.data.size(), sizes_[f] - e.offset)));
    }
    applied_.push_back(e);
  }
}

// Encodes what read_edits decodes, after a leading selector byte that targets read as data[0];
// offsets go low byte first.
bytes write_edits(uint8_t selector, const std::vector<file_edit>& edits) {
  bytes out{selector};
  for (const file_edit& e : edits) {
    out.push_back(static_cast<uint8_t>(e.file | (e.cut ? 4 : 0)));
    const uint32_t offset = static_cast<uint32_t>(e.offset);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(offset >> (8 * i)));
    if (e.cut) continue;
    out.push_back(static_cast<uint8_t>(e.data.size()));
    out.insert(out.end(), e.data.begin(), e.data.end());
  }
  return out;
}

uint64_t world_digest() {
  digest d;
  d.add(party);
  d.add(creatures);
  d.add(map_objects);
  d.add(missile_table);
  d.add(sfx_table);
  d.add(marker_table);
  d.add(particle_table);
  d.add(floor_items);
  d.add(current_zone_record);
  d.add(explored_maps);
  d.add(stored_zone_items);
  d.add(current_save_header);
  d.add(game_mode);
  d.add(ui_mode);
  d.add(combat_order);
  d.add(combat_order_pos);
  d.add(active_combatant);
  d.add(last_chosen_combatant);
  d.add(idle_turn_calls);
  d.add(end_combat_requested);
  d.add(combat_turn_marker);
  for (const auto& e : journal_entries) {
    // A missing entry adds index -1, and each text adds its trailing null, so the texts ab and c
    // hash differently from a and bc.
    const int32_t index = e ? e->index : -1;
    d.add(index);
    if (e)
      for (const std::string& t : e->texts) d.add(t.data(), t.size() + 1);
  }
  for (const auto& s : creature_scripts) d.add_script(s.get());
  for (const auto& s : object_scripts) d.add_script(s.get());
  d.add_script(zone_script.get());
  d.add_script(zone_dialogue_script.get());
  return d.h;
}

void finding(const char* what) {
  std::fprintf(stderr, "fuzz finding: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

}  // namespace fuzz

// Runs once before any input; fuzz_prepare is called only when a target defines it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::start();
  if (fuzz_prepare != nullptr) fuzz_prepare();
  return 0;
}
