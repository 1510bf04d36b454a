// Saving and loading a full game: every creature, object and floor-item slot in use, half the
// zone item store filled, a full journal and 500 scripts. Saving is measured beside a plain
// copy of the same four files; loading together with the rebuild of everything derived.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "render/markers.h"
#include "render/missiles.h"
#include "render/sfx.h"
#include "script/instances.h"
#include "ui/save_load_screen.h"
#include "world/creatures.h"
#include "world/files.h"
#include "script/global_tables.h"
#include "world/items.h"
#include "world/map_objects.h"
#include "world/party_record.h"
#include "rules/save_games.h"
#include "world/utilities.h"
#include "world/zone.h"

namespace fs = std::filesystem;

namespace {

// The four file names of one save slot, as passed to save_file_path; the plain-copy benchmark
// copies each of them in turn.
const char* const slot_files[] = {"header", "data", "items", "journal"};

// The run's scratch folder: the saves in it come to 32 MB, so it goes with the process.
struct scratch_folder {
  // Stays empty when mkdtemp fails; the destructor then removes nothing and bench_folder falls
  // back to /tmp.
  std::string path;
  scratch_folder() {
    // mkdtemp rewrites the trailing XXXXXX in place, so the template must be a writable array, not
    // a pointer to a literal.
    char name[] = "/tmp/druvel_save_bench_XXXXXX";
    if (const char* made = mkdtemp(name)) path = made;
  }
  ~scratch_folder() {
    // The error_code overload of remove_all keeps a failed removal from throwing out of a
    // destructor.
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

std::string bench_folder() {
  // A function-local static: created on the first call, shared by every benchmark in the run, and
  // removed at process exit.
  static const scratch_folder folder;
  return folder.path.empty() ? "/tmp" : folder.path;
}

void write_script(const std::string& name, const std::string& text) {
  // data_folder must already be set and its Scripts folder made, as build_full_game does before
  // its first call here.
  std::ofstream out(data_folder + "Scripts/" + name, std::ios::binary | std::ios::trunc);
  out << text;
}

item_record bench_item(int16_t type, int16_t amount) {
  item_record item;
  // construct_item_record fills the defaults first, so only type and amount differ from a fresh
  // record.
  construct_item_record(item);
  item.type = type;
  item.amount = amount;
  return item;
}

void build_full_game() {
  // The order matters: scripts are freed and tables rebuilt first, the folders are pointed at
  // scratch, and the script files are written before any create_*_script call reads them.
  free_all_scripts();
  construct_global_tables();
  const std::string root = bench_folder();
  data_folder = root + "/data/";
  fs::create_directories(data_folder + "Scripts");
  save_root = root + "/saves";
  fs::create_directories(save_root);
  save_root_ok = 1;
  create_save_folders();
  // One body of three states, shared by the creature, object and zone scripts below; only the
  // leading begin line differs.
  const std::string states =
      "variables;\nint runs, deaths, seen;\nlocation home;\nbody;\n"
      "beginstate init_state; break;\nbeginstate dead_state; deaths = deaths + 1; break;\n"
      "beginstate start_state; runs = runs + 1; if (runs > 3) { seen = seen + 1; } break;\n";
  write_script("guard.txt", "begincreaturescript;\n" + states);
  write_script("lever.txt", "beginobjectscript;\n" + states);
  write_script("keep.txt", "beginzonescript;\n" + states);
  write_script("keepdlg.txt", "begintalkscript;\nbegintalknode; tag = 1; text1 = \"Well met.\";\n");

  campaign_header.zone_count = 5;
  std::strcpy(campaign_header.zones[2].name, "Mill Road");
  party.current_zone = 2;
  party.coins = 5000;
  game_mode = game_mode_exploring;
  ui_mode = ui_mode_idle;
  std::strcpy(current_zone_record.script, "keep");
  // Creatures are laid out in rows of 20, 512 apart, each carrying ten items in slots 20 to 29.
  // Slot 0 gets role 0, the other party slots 10 plus n mod 5, and the rest -1. Non-party slots
  // below 208 run the guard script.
  for (int16_t n = 0; n < creature_slots; ++n) {
    creature_record& c = creatures[n];
    reset_char(c);
    c.slot = n;
    c.type = static_cast<int16_t>(n % 4);
    c.role = n < party_slots ? static_cast<int16_t>(n == 0 ? 0 : 10 + n % 5) : -1;
    init_char_from_type(c, true);
    init_char_abilities(c);
    if (n < party_slots) c.presence = 2;
    move_map_body_to(c.body, 2560 + (n % 20) * 512, 2560 + (n / 20) * 512);
    for (int i = 20; i < 30; ++i) c.items[i] = bench_item(static_cast<int16_t>(i), 1);
    if (n >= party_slots && n < 208) {
      std::strcpy(c.script_name, "guard");
      create_char_script(n);
    }
  }
  for (int16_t n = 0; n < map_object_slots; ++n) {
    // Objects are set in rows of 25, 1200 apart. The first 300 name the lever script and get an
    // instance; the rest have an empty script name and no instance.
    init_object_of_type(map_objects[n], 1, 1000 + (n % 25) * 1200, 1000 + (n / 25) * 1200, 0, n < 300 ? "lever" : "",
                        0);
    if (n < 300) create_object_script(n);
  }
  create_zone_script();
  create_zone_dialogue_script();
  // Floor items go in rows of 40, with types cycling through 0 to 599.
  for (int n = 0; n < floor_item_count; ++n) {
    floor_items[n] = bench_item(static_cast<int16_t>(n % 600), 1);
    move_map_body_to(floor_items[n].body, 1000 + (n % 40) * 700, 1000 + (n / 40) * 1200);
  }
  // Only every other zone row is filled, which gives half the zone item store.
  for (int z = 0; z < num_zones; z += 2)
    for (int i = 0; i < zone_store_row_items; ++i)
      stored_zone_items.items[z][i] = bench_item(static_cast<int16_t>(i % 600), 1);
  // Every fourth missile, effect and marker slot is given a type.
  for (int m = 0; m < missile_slots; m += 4) missile_table[m].type = 1;
  for (int s = 0; s < sfx_slots; s += 4) sfx_table[s].type = 1001;
  for (int m = 0; m < marker_slots; m += 4) marker_table[m].type = 2;
  for (int n = 0; n < max_journal_entries; ++n) {
    const std::string title = "Entry " + std::to_string(n);
    // Each entry sets a title and two lines; its remaining text fields are null.
    add_journal_entry({title.c_str(), "A long day on the road to the mill, with rain.", "And then more rain.", nullptr,
                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
  }
  // The header is filled last, after all the game state above is in place.
  fill_save_header();
}

void save_full_game(benchmark::State& state) {
  build_full_game();
  // Each round overwrites slot 0.
  for (auto _ : state) benchmark::DoNotOptimize(save_game("Bench", 0));
  // The byte figure is the same sum in the plain-copy benchmark, so the two throughputs compare
  // directly.
  state.SetBytesProcessed(state.iterations() *
                          (save_data::length + save_data::items_length + 196732 + 200 * save_data::journal_record));
}
BENCHMARK(save_full_game)->Unit(benchmark::kMillisecond);

// The same four files copied as they are: what writing 15 MB costs on this disk at best.
void plain_copy_of_the_files(benchmark::State& state) {
  build_full_game();
  // One real save first, so the four files exist to be copied.
  save_game("Bench", 0);
  const fs::path copy = bench_folder() + "/copy";
  fs::create_directories(copy);
  for (auto _ : state)
    for (const char* name : slot_files)
      fs::copy_file(save_file_path(0, name), copy / name, fs::copy_options::overwrite_existing);
  state.SetBytesProcessed(state.iterations() *
                          (save_data::length + save_data::items_length + 196732 + 200 * save_data::journal_record));
}
BENCHMARK(plain_copy_of_the_files)->Unit(benchmark::kMillisecond);

void load_and_rebuild_full_game(benchmark::State& state) {
  build_full_game();
  save_game("Bench", 1);
  for (auto _ : state) {
    // After a failed read, the skip ends the loop at its next check, but the rebuild still runs
    // for that round.
    if (!read_saved_game(1)) state.SkipWithError("the load failed");
    rebuild_loaded_game();
  }
}
BENCHMARK(load_and_rebuild_full_game)->Unit(benchmark::kMillisecond);

// The two halves of the load: the files read, checked and installed (with the 500 scripts
// tokenized again), and the derived maps rebuilt.
void read_saved_game_only(benchmark::State& state) {
  build_full_game();
  save_game("Bench", 1);
  for (auto _ : state)
    if (!read_saved_game(1)) state.SkipWithError("the load failed");
}
BENCHMARK(read_saved_game_only)->Unit(benchmark::kMillisecond);

void rebuild_only(benchmark::State& state) {
  build_full_game();
  // No load happens here: each round rebuilds from the freshly built game, so only the derived-map
  // rebuild is timed.
  for (auto _ : state) rebuild_loaded_game();
}
BENCHMARK(rebuild_only)->Unit(benchmark::kMillisecond);

}  // namespace
