// Saved games: the four files of a slot, loaded into a world of the demo. A load the game
// refuses must leave every table exactly as it was (a digest of them is compared).
//
// A load the game takes is rebuilt as the load screen rebuilds it, the party is ordered a few
// tiles away and the world runs for a moment: a damaged record that the load let through shows
// there, as it would in play.
//
// The bases are real saves the game makes at start-up of the target: the party just arrived in
// Miller's Race (the new game's start), on Mill Road after a while of the world running, and on
// Mill Road in combat (the longer data file). A whole save is 15 MB, far too big to mutate as
// one input, so the input's first byte picks a base and the rest edits its four files
// (fuzz::read_edits; file 0 header, 1 data, 2 items, 3 journal).
#include <algorithm>
#include <array>
#include <cstdio>

#include "fuzz/fuzz_support.h"
#include "world/char_slots.h"
#include "rules/combat.h"
#include "rules/pathfinding.h"
#include "rules/zones.h"
#include "ui/save_load_screen.h"
#include "world/creatures.h"
#include "world/files.h"
#include "rules/save_games.h"

namespace {

constexpr int base_count = 3;
constexpr int first_base_slot = 1;  // bases in slots 1-3; the fuzzed save goes in slot 0
constexpr int16_t fuzzed_slot = 0;
const char* const slot_files[4] = {"header", "data", "items", "journal"};

using save_files = std::array<fuzz::bytes, 4>;
std::array<save_files, base_count> bases;
fuzz::edited_files& fuzzed_files() {
  static fuzz::edited_files files(
      {save_file_path(fuzzed_slot, slot_files[0]), save_file_path(fuzzed_slot, slot_files[1]),
       save_file_path(fuzzed_slot, slot_files[2]), save_file_path(fuzzed_slot, slot_files[3])});
  return files;
}
// A load went in: the world is no longer the start one.
bool world_changed = false;

void make_bases() {
  fuzz::fresh_demo_world(4);
  load_campaign_header();
  enter_zone(3, 1, 1);
  fill_save_header();
  save_game("Arrived", first_base_slot);
  enter_zone(0, 0, 0);
  fuzz::run_world(200);
  fill_save_header();
  save_game("Mill Road", first_base_slot + 1);
  start_combat(false);
  fuzz::run_world(50);
  fill_save_header();
  save_game("Fight", first_base_slot + 2);
  for (int b = 0; b < base_count; ++b)
    for (int f = 0; f < 4; ++f) bases[b][f] = fuzz::file_contents(save_file_path(first_base_slot + b, slot_files[f]));
  // The third base stands for saves made in combat, whose data file is longer.
  if (bases[2][1].size() != static_cast<size_t>(save_data::length_in_combat))
    std::fprintf(stderr, "fuzz: the fight base was not saved in combat\n");
  // Every input starts from the first base loaded.
  read_saved_game(first_base_slot);
  rebuild_loaded_game();
}

}  // namespace

std::vector<fuzz::bytes> fuzz_seeds() {
  std::vector<fuzz::bytes> seeds;
  for (uint8_t b = 0; b < base_count; ++b) seeds.push_back(fuzz::write_edits(b, {}));
  // A creature slot's record cut into, a count at the start of the script states, a journal
  // record, each as a small edit for the fuzzer to grow from.
  fuzz::file_edit creature;
  creature.file = 1;
  creature.offset = save_data::creatures + 6600 + 40;
  creature.data = {0xff, 0x7f, 0xff, 0x7f};
  fuzz::file_edit journal;
  journal.file = 3;
  journal.offset = 0;
  journal.data = {0xff, 0xff};
  fuzz::file_edit cut;
  cut.file = 1;
  cut.cut = true;
  cut.offset = save_data::object_scripts;
  seeds.push_back(fuzz::write_edits(1, {creature}));
  seeds.push_back(fuzz::write_edits(2, {journal}));
  seeds.push_back(fuzz::write_edits(0, {cut}));
  return seeds;
}

void fuzz_prepare() { make_bases(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::begin_input();
  if (size < 1) return 0;
  if (world_changed) {
    read_saved_game(first_base_slot);
    rebuild_loaded_game();
    world_changed = false;
  }
  const int b = data[0] % base_count;
  std::vector<size_t> lengths;
  for (const fuzz::bytes& f : bases[b]) lengths.push_back(f.size());
  fuzzed_files().show({&bases[b][0], &bases[b][1], &bases[b][2], &bases[b][3]});
  fuzzed_files().apply(fuzz::read_edits(data + 1, size - 1, lengths));
  fuzz::begin_input();
  const uint64_t before = fuzz::world_digest();
  if (!read_saved_game(fuzzed_slot)) {
    if (fuzz::world_digest() != before) fuzz::finding("a refused save changed the world");
    return 0;
  }
  world_changed = true;
  rebuild_loaded_game();
  // The player's first click after loading, a few tiles from the first member (kept on the
  // map, whatever the save says of where that is): the party walks, so the loaded bodies go
  // through planning and stepping as well as the world's own turn.
  const int16_t first = get_first_pc();
  if (first >= 0) {
    const point at = creatures[first].body.position;
    const auto on_map = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, 128 * 256 - 1)); };
    order_party_move(point{on_map(int64_t{at.x} + 5 * 256), on_map(int64_t{at.y} + 3 * 256)});
  }
  fuzz::run_world(20);
  return 0;
}
