// Putting a new save in place of a slot's earlier one: a program killed at any step of a save
// leaves the slot loading the earlier game or the new one, and no leftovers once the game
// starts again; the order in which files and folders reach the disk; what earlier builds left.
#include "world/save_slots.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "rules/save_games.h"
#include "script/instances.h"
#include "support/log_lines.h"
#include "support/saved_games.h"
#include "support/scratch_folder.h"
#include "support/world_fixtures.h"
#include "world/files.h"
#include "world/utilities.h"

namespace fs = std::filesystem;
using test_support::clear_shown;
using test_support::file_bytes;
using test_support::put_file_bytes;
using test_support::shown_message;
using test_support::world_snapshot;

namespace {

// Where a case keeps its saves: below a save root, the new slot folder swapped in one step or,
// when the system refuses the swap, its files moved in one by one; or in the data folder.
enum class save_place { swapped_folder, files_moved_in, data_folder };

const char* place_name(save_place p) {
  switch (p) {
    case save_place::swapped_folder: return "SwappedFolder";
    case save_place::files_moved_in: return "FilesMovedIn";
    default: return "DataFolder";
  }
}

// The steps of a save as the file hook sees them; the hook kills the program at a chosen step.
struct step_counter {
  int steps = 0;
  int kill_at = 0;    // 0: never
  int refuse_at = 0;  // the step the disk refuses; 0: none
  bool refuse_renames_after_first = false;
  bool refuse_swaps = false;
  int renames = 0;
  std::vector<file_operation> seen;
};
step_counter counter;

bool count_step(file_operation op) {
  counter.seen.push_back(op);
  if (++counter.steps == counter.kill_at) kill(getpid(), SIGKILL);
  if (op == file_operation::rename && ++counter.renames > 1 && counter.refuse_renames_after_first) return true;
  return counter.steps == counter.refuse_at || (counter.refuse_swaps && op == file_operation::exchange);
}

const int slot = 7;

class SlotReplacement : public ::testing::TestWithParam<save_place> {
 protected:
  void SetUp() override {
    // The game's own layout: "Druvel 2 Files" in the folder it starts from, with the scripts
    // the test world uses, and the save root beside it.
    fs::create_directories(start_.path() + "/Druvel 2 Files");
    fs::copy(data_folder + "Scripts", start_.path() + "/Druvel 2 Files/Scripts", fs::copy_options::recursive);
    start_afresh();
    counter = step_counter{};
    counter.refuse_swaps = GetParam() == save_place::files_moved_in;
  }
  void TearDown() override { file_fault_hook = nullptr; }

  // What a new run of the program does before anything lists or loads a save: the paths and
  // folders set up, every slot settled; and a world that holds nothing yet.
  void start_afresh() {
    free_all_scripts();
    test_support::reset_world();
    init_file_paths_from(start_.path(),
                         GetParam() == save_place::data_folder ? std::nullopt : std::optional(root_.path()),
                         std::nullopt);
  }

  // The folder the slots live in (the saved-games folder, or the data folder).
  static std::string slots_folder() { return saved_games_folder(); }

  // Everything in the slots' folder that is not one of a slot's four files (or, below a save
  // root, a slot folder); the data folder's own Scripts folder is its own.
  static std::vector<std::string> leftovers() {
    std::vector<std::string> out;
    auto is_save_file = [](const std::string& name) {
      for (const char* f : save_file_names)
        if (name == f) return true;
      return false;
    };
    for (const auto& e : fs::directory_iterator(slots_folder())) {
      const std::string name = e.path().filename().string();
      if (!save_root_ok) {
        bool slot_file = false;
        for (int n = 0; n < save_slot_count; ++n)
          for (const char* f : save_file_names)
            if (name == "Save" + std::to_string(n) + f) slot_file = true;
        if (!slot_file && name != "Scripts") out.push_back(name);
        continue;
      }
      if (!e.is_directory() || name.rfind("Save", 0) != 0 || name.find('.') != std::string::npos) {
        out.push_back(name);
        continue;
      }
      for (const auto& f : fs::directory_iterator(e.path()))
        if (!is_save_file(f.path().filename().string())) out.push_back(name + "/" + f.path().filename().string());
    }
    return out;
  }

  static std::vector<std::vector<uint8_t>> slot_files(int s) {
    std::vector<std::vector<uint8_t>> out;
    for (const char* name : save_file_names) out.push_back(file_bytes(save_file_path(s, name)));
    return out;
  }
  static void put_slot_files(int s, const std::vector<std::vector<uint8_t>>& files) {
    for (int n = 0; n < save_file_count; ++n) put_file_bytes(save_file_path(s, save_file_names[n]), files[n]);
  }

  // The two games: the earlier one exploring, the new one in combat (its data file is longer).
  // Each is made again and again over a run that may pass a minute: the header keeps one time.
  void make_game(int32_t coins, int16_t mode) {
    world_.build_game(coins);
    game_mode = mode;
    fill_save_header();
    current_save_header.day = 14;
    current_save_header.month = 3;
    current_save_header.year = 2024;
    current_save_header.hour = 12;
    current_save_header.minute = 30;
  }
  void make_earlier_game() { make_game(1111, game_mode_exploring); }
  void make_new_game() { make_game(2222, game_mode_combat); }
  // Saves the game into the slot, then loads it into a fresh world: what a load of it gives.
  std::string saved_and_loaded(int s, const char* title) {
    EXPECT_TRUE(save_game(title, s));
    start_afresh();
    EXPECT_TRUE(read_saved_game(s)) << last_load_refusal();
    return world_snapshot();
  }

  test_support::saved_game_world world_;
  test_support::scratch_folder start_, root_;
};

TEST_P(SlotReplacement, AProgramKilledAtAnyStepOfASaveLeavesTheEarlierGameOrTheNewOne) {
  make_new_game();
  const std::string new_game = saved_and_loaded(3, "New");
  make_earlier_game();
  const std::string earlier_game = saved_and_loaded(slot, "Earlier");
  const auto earlier_files = slot_files(slot);

  // Every step of a whole save, counted once.
  make_new_game();
  file_fault_hook = count_step;
  ASSERT_TRUE(save_game("New", 12));
  file_fault_hook = nullptr;
  const int total = counter.steps;
  int writes = 0;
  for (file_operation op : counter.seen) writes += op == file_operation::write;
  ASSERT_GT(writes, 1000);

  // Killed at every step but most writes: a write inside the run that fills one file leaves
  // the disk as the write before it did (a longer file in the new folder), and a load after each
  // of the thousand takes over half an hour (every one was tried once, and passed). The first
  // and the last write of each file stand for the rest.
  const std::vector<file_operation> ops = counter.seen;
  auto killed_at = [&](int step) {
    const int i = step - 1;
    if (ops[i] != file_operation::write) return true;
    return i == 0 || ops[i - 1] != file_operation::write || i + 1 == total || ops[i + 1] != file_operation::write;
  };
  int first_new = 0;
  bool slot_holds_earlier = true, loaded_once = false;
  for (int step = 1; step <= total; ++step) {
    if (!killed_at(step)) continue;
    if (!slot_holds_earlier) put_slot_files(slot, earlier_files);
    make_new_game();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      counter.steps = 0;
      counter.kill_at = step;
      file_fault_hook = count_step;
      save_game("New", slot);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "step " << step << " status " << status;

    start_afresh();
    EXPECT_EQ(leftovers(), std::vector<std::string>{}) << "step " << step;
    read_save_slot_headers();
    ASSERT_TRUE(save_slot_headers[slot]) << "step " << step << ": the slot lists as empty";
    const std::string title = save_slot_headers[slot]->title;
    ASSERT_TRUE(title == "Earlier" || title == "New") << title;
    // Once the new game is in place it stays; before it is, the slot's files are the earlier
    // save's, byte for byte, and load as the first of these loads showed.
    if (title == "New" && first_new == 0) first_new = step;
    if (first_new != 0) EXPECT_EQ(title, "New") << "step " << step;
    slot_holds_earlier = title == "Earlier";
    if (slot_holds_earlier) EXPECT_TRUE(slot_files(slot) == earlier_files) << "step " << step;
    if (!slot_holds_earlier || !loaded_once) {
      loaded_once = true;
      ASSERT_TRUE(read_saved_game(slot)) << "step " << step << ": " << last_load_refusal();
      EXPECT_TRUE(world_snapshot() == (slot_holds_earlier ? earlier_game : new_game)) << "step " << step;
    }
  }
  // The new game takes the slot in one step after every write, and the last steps only clear up.
  EXPECT_GT(first_new, writes);
  EXPECT_LT(first_new, total);

  // And the next save leaves nothing behind either.
  make_new_game();
  ASSERT_TRUE(save_game("Next", slot));
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

// The files and their folder reach the disk before the step that puts the save in place, and
// that step reaches it before anything of the earlier save is removed or replaced.
TEST_P(SlotReplacement, FilesAndFoldersReachTheDiskBeforeTheSaveIsPutInPlace) {
  using op = file_operation;
  make_earlier_game();
  ASSERT_TRUE(save_game("Earlier", slot));
  file_fault_hook = count_step;
  ASSERT_TRUE(save_game("New", slot));
  file_fault_hook = nullptr;
  // Runs of writes count as one.
  std::vector<op> steps;
  for (op o : counter.seen)
    if (o != op::write || steps.empty() || steps.back() != op::write) steps.push_back(o);
  std::vector<op> want = {op::make_folder};
  for (int f = 0; f < save_file_count; ++f) want.insert(want.end(), {op::open, op::write, op::sync});
  want.push_back(op::sync);  // the new folder
  switch (GetParam()) {
    case save_place::swapped_folder: want.insert(want.end(), {op::exchange, op::sync, op::remove}); break;
    case save_place::files_moved_in:
      want.push_back(op::exchange);  // refused
      [[fallthrough]];
    case save_place::data_folder:
      want.insert(want.end(), {op::rename, op::sync, op::rename, op::rename, op::rename, op::rename, op::sync,
                               op::remove, op::sync});
      break;
  }
  EXPECT_EQ(steps, want);
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

// A step the disk refuses: the save says so in its numbered line, and the slot holds the earlier
// save or, when the new one was already in place, the new one; a slot whose new files could not
// all be moved in yet lists as empty, refuses saves and loads, and is finished once it can be.
TEST_P(SlotReplacement, AStepTheDiskRefusesLeavesOneWholeSave) {
  // The two saves as their files: a slot holding one of them loads it (the test above shows
  // the loads).
  make_new_game();
  ASSERT_TRUE(save_game("New", 3));
  const auto new_files = slot_files(3);
  make_earlier_game();
  ASSERT_TRUE(save_game("Earlier", slot));
  const auto earlier_files = slot_files(slot);
  make_new_game();
  file_fault_hook = count_step;
  ASSERT_TRUE(save_game("New", 12));
  file_fault_hook = nullptr;
  const std::vector<file_operation> ops = counter.seen;

  for (int step = 1; step <= static_cast<int>(ops.size()); ++step) {
    // Every step but the writes, which one write shows for all.
    if (ops[step - 1] == file_operation::write && step != 3) continue;
    put_slot_files(slot, earlier_files);
    make_new_game();
    counter.steps = 0;
    counter.refuse_at = step;
    file_fault_hook = count_step;
    clear_shown();
    const bool saved = save_game("New", slot);
    file_fault_hook = nullptr;
    if (!saved) EXPECT_EQ(shown_message().rfind("Save Error: ", 0), 0u) << "step " << step << ": " << shown_message();
    start_afresh();
    EXPECT_EQ(leftovers(), std::vector<std::string>{}) << "step " << step;
    const auto now = slot_files(slot);
    EXPECT_TRUE(now == new_files || (!saved && now == earlier_files)) << "step " << step << " saved " << saved;
  }
}

// A save put in place whose files then cannot all be moved over the slot's: the slot lists as
// empty and refuses loads and saves, and nothing of it is lost; once the moves can be made, the
// next listing finishes them and the slot holds the new game.
TEST_P(SlotReplacement, ASlotWhoseNewFilesCannotBeMovedInWaitsUntilTheyCan) {
  make_new_game();
  const std::string new_game = saved_and_loaded(3, "New");
  make_earlier_game();
  ASSERT_TRUE(save_game("Earlier", slot));
  make_new_game();
  counter.refuse_swaps = true;
  counter.refuse_renames_after_first = true;
  file_fault_hook = count_step;
  clear_shown();
  EXPECT_FALSE(save_game("New", slot));
  EXPECT_EQ(shown_message(),
            "Save Error: Couldn't put the saved game in place. Try saving in a different slot. Error 3.");
  read_save_slot_headers();
  EXPECT_FALSE(save_slot_headers[slot]);
  EXPECT_FALSE(read_saved_game(slot));
  EXPECT_EQ(last_load_refusal(), "Load Error: Couldn't open header file.");
  EXPECT_FALSE(save_game("Other", slot));
  file_fault_hook = nullptr;

  read_save_slot_headers();
  ASSERT_TRUE(save_slot_headers[slot]);
  EXPECT_STREQ(save_slot_headers[slot]->title, "New");
  start_afresh();
  ASSERT_TRUE(read_saved_game(slot));
  EXPECT_TRUE(world_snapshot() == new_game);
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

// Earlier builds moved a save's four files in one at a time: the earlier files set aside as
// "*.old" (the header first), the new ones brought in from "*.new" (the header last), and a stop
// between left the slot listed as empty. The next start puts the earlier save back, or keeps
// the new one once its header is in, and clears what is left.
TEST_P(SlotReplacement, WhatEarlierBuildsLeftSetAsideIsPutRightAtTheNextStart) {
  make_new_game();
  const std::string new_game = saved_and_loaded(3, "New");
  const auto new_files = slot_files(3);
  make_earlier_game();
  const std::string earlier_game = saved_and_loaded(slot, "Earlier");
  const auto earlier_files = slot_files(slot);

  enum which { none, earlier, newer };
  struct left_over {
    const char* what;
    which in_place[save_file_count], set_aside[save_file_count], coming[save_file_count];
    bool loads_new;
  };
  const left_over cases[] = {
      {"stopped while writing", {earlier, earlier, earlier, earlier}, {}, {newer, newer, none, none}, false},
      {"the header set aside",
       {none, earlier, earlier, earlier},
       {earlier, none, none, none},
       {newer, newer, newer, newer},
       false},
      {"all set aside, two in",
       {none, newer, newer, none},
       {earlier, earlier, earlier, earlier},
       {none, none, none, newer},
       false},
      {"the header in last", {newer, newer, newer, newer}, {none, earlier, earlier, earlier}, {}, true},
  };
  for (const left_over& c : cases) {
    for (int n = 0; n < save_file_count; ++n) {
      const std::string path = save_file_path(slot, save_file_names[n]);
      auto lay = [&](const std::string& at, which w) {
        fs::remove(at);
        if (w != none) put_file_bytes(at, w == earlier ? earlier_files[n] : new_files[n]);
      };
      lay(path, c.in_place[n]);
      lay(path + ".old", c.set_aside[n]);
      lay(path + ".new", c.coming[n]);
    }
    start_afresh();
    EXPECT_EQ(leftovers(), std::vector<std::string>{}) << c.what;
    ASSERT_TRUE(read_saved_game(slot)) << c.what << ": " << last_load_refusal();
    EXPECT_TRUE(world_snapshot() == (c.loads_new ? new_game : earlier_game)) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Places, SlotReplacement,
                         ::testing::Values(save_place::swapped_folder, save_place::files_moved_in,
                                           save_place::data_folder),
                         [](const auto& info) { return std::string(place_name(info.param)); });

}  // namespace
