#pragma once
// What every loader's fuzz target shares: a private copy of the demo data folder whose files a
// target may replace with the input, a clock that only moves when told to, the input's own
// ways of describing damage to a large file, and a digest of every table a load may change.
//
// Each target file defines LLVMFuzzerTestOneInput over its loader and fuzz_seeds(), the inputs
// it starts from, made from the demo's own built files. The fuzzers (built with the fuzz option)
// and the replay programs (built with the tests, run by CTest) link the same target file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

using bytes = std::vector<uint8_t>;

// Once per process: a fresh world, the clock held still, the dice seeded, the demo data folder
// mirrored into a scratch folder (every entry a link to the built demo's, so a target may put
// its own file in place of one) made the game's data folder, and a scratch save root.
void start();
// Before each input: no quit request, an empty message log, the dice and clock as at start, so
// that one input cannot change what the next one does.
void begin_input();

// The built demo data folder ("Druvel 2 Files", ending with the separator), and the scratch
// mirror that start() made the game's data folder (also ending with the separator).
const std::string& demo_folder();
const std::string& data_folder_copy();
// The scratch folder the save root and any other scratch files go in (ending with "/").
const std::string& scratch_folder();

// Writes a file whole, replacing a link or file of that name.
void put_file(const std::string& path, const uint8_t* data, size_t size);
void put_file(const std::string& path, std::string_view text);
bytes file_contents(const std::string& path);
// The names of the regular files of a folder, sorted.
std::vector<std::string> files_in(const std::string& folder);

// The demo's definitions, read once, and a fresh world around them: every world table as a
// run starts it, no scripts, no combat, `party_size` villagers (type 40) standing in the party
// slots, exploring. The data folder stays the scratch mirror.
void fresh_demo_world(int party_size);
// Passes of the world as the main loop runs them, 16 ms apart (with the combat pass in combat).
void run_world(int passes);

// Moves the game clock on by ms (what the world tick reads and what waits advance).
void advance_clock(uint32_t ms);

// Damage to a large file, described compactly: a file of 10 MB mutated byte by byte wastes
// the fuzzer's time copying, so the input names where to change a known good file instead.
// After a first selector byte (read by the caller), the input is a list of edits
//   [code] [offset: 4 bytes, little-endian] [count] [count bytes]
// Code bits 0-1 name one of up to four files; bit 2 set cuts the file at the offset instead
// (no count or bytes follow). Offsets are taken modulo the file's length. A partial edit at the
// input's end is dropped.
struct file_edit {
  int file = 0;
  bool cut = false;
  size_t offset = 0;
  bytes data;
};
std::vector<file_edit> read_edits(const uint8_t* data, size_t size, const std::vector<size_t>& lengths);
// Files on disk that hold known contents and take an input's edits in place: rewriting 15 MB
// for every input would cost more than the load being fuzzed. `show` puts the contents there
// (writing only what differs from what the disk already holds), `apply` makes the edits, and
// the next `show` undoes them.
class edited_files {
 public:
  explicit edited_files(std::vector<std::string> paths);
  void show(const std::vector<const bytes*>& contents);
  void apply(const std::vector<file_edit>& edits);

 private:
  std::vector<std::string> paths_;
  std::vector<const bytes*> shown_;  // what each file holds before the edits (null unknown)
  std::vector<size_t> sizes_;        // each file's length now
  std::vector<file_edit> applied_;   // edits made since the last show
};

// An edit list as an input (the inverse of read_edits), for seeds.
bytes write_edits(uint8_t selector, const std::vector<file_edit>& edits);

// A digest of every table a saved game loads into: the party, the creature, object and visual
// tables, floor items, the zone, the explored maps, the zone item store, the journal, every
// script instance in its file layout, the combat order, the current header and the modes.
uint64_t world_digest();

// Stops the run the way a fuzzer counts a finding.
[[noreturn]] void finding(const char* what);

}  // namespace fuzz

// Each target's seeds (fuzz/<target>.cpp).
std::vector<fuzz::bytes> fuzz_seeds();
// A target's own set-up beyond fuzz::start, if it has one, run before the first input so that
// its time is never counted against an input (the saved-games target makes its bases here).
void fuzz_prepare() __attribute__((weak));

// Run once before the first input, by libFuzzer and by the replay: start, then fuzz_prepare.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
