// Putting a new save in place of a slot's earlier one: a program killed at any step of a save
// leaves the slot loading the earlier game or the new one, and no leftovers once the game
// starts again; the order in which files and folders reach the disk; whatever a player keeps in
// or beside a slot stays, in every state a slot's folder can be found in; two copies of the game.
#include "save_slots_cases.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "support/environment.h"

namespace {

std::vector<std::vector<uint8_t>> slot_files(int s) {
  std::vector<std::vector<uint8_t>> out;
  for (const char* name : save_file_names) out.push_back(file_bytes(save_file_path(s, name)));
  return out;
}
void put_slot_files(int s, const std::vector<std::vector<uint8_t>>& files) {
  for (int n = 0; n < save_file_count; ++n) put_file_bytes(save_file_path(s, save_file_names[n]), files[n]);
}

// Another copy of the game is this test program started again on the test that starts it, with
// its order in this variable: what to do, then the folder the game starts from and the save
// root (empty for none), a line each.
const char* const copy_order_variable = "DRUVEL_SAVE_SLOTS_COPY";

// Starts the copy of the game that does `what` in the case's folders: "kill <step>" saves the
// new game and is killed at the step, "pause" saves it and, at its two stops, says "paused" on a
// line of its own and waits for a line back.
bool start_copy(test_support::child_process& copy, const case_folders& c, const std::string& what,
                test_support::child_process::streams how) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  test_support::scoped_environment_variable order(copy_order_variable,
                                                  what + "\n" + c.start_folder() + "\n" + c.save_root());
  return copy.start(test_support::this_program(),
                    {std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()}, how);
}

// The copy of the game at work, in a test program started by start_copy: it lays out no case of
// its own, and ends here.
[[noreturn]] void work_as_copy(SaveSlotFixture& t, const std::string& order) {
  std::istringstream lines(order);
  std::string what, start, root;
  std::getline(lines, what);
  std::getline(lines, start);
  std::getline(lines, root);
  free_all_scripts();
  test_support::reset_world();
  init_file_paths_from(start, root.empty() ? std::nullopt : std::optional(root), std::nullopt);
  t.make_game("New");
  counter = step_counter{};
  if (what.rfind("kill ", 0) == 0) {
    counter.kill_at = std::atoi(what.c_str() + 5);
    file_fault_hook = count_step;
  } else {
    // Stops while writing its files (before it opens the items file) and while moving them in
    // (after the first move).
    file_fault_hook = [](file_operation op) {
      static int opens = 0, renames = 0;
      if ((op == file_operation::open && ++opens == 4) || (op == file_operation::rename && ++renames == 3)) {
        std::fputs("paused\n", stdout);
        std::fflush(stdout);
        char go[16];
        if (std::fgets(go, sizeof go, stdin) == nullptr) std::_Exit(3);
      }
      return false;
    };
  }
  const bool saved = save_game("New", slot);
  std::fflush(stdout);
  std::_Exit(saved ? 0 : 1);
}

// A test that starts copies of the game, when this program is one of them, does the copy's work
// instead of its own.
template <class Fixture>
class copies_at_work : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    if (const auto order = test_support::environment_variable(copy_order_variable)) work_as_copy(*this, *order);
  }
};

class SlotReplacement : public copies_at_work<SaveSlotFixture> {};

TEST_P(SlotReplacement, AProgramKilledAtAnyStepOfASaveLeavesTheEarlierGameOrTheNewOne) {
  const std::string& new_game = loaded_game("New");
  const std::string& earlier_game = loaded_game("Earlier");
  case_folders c(GetParam(), scripts_);
  ASSERT_TRUE(save("Earlier"));
  const auto earlier_files = slot_files(slot);
  // A player's file in the slot, which every save and every start leaves where it is.
  const std::string player_file = c.holder() + "/notes.txt";
  put_file_bytes(player_file, {'m', 'i', 'n', 'e'});
  const std::vector<std::string> only_notes = {GetParam() == save_place::data_folder ? "notes.txt" : "Save7/notes.txt"};

  // Every step of a whole save, counted once.
  make_game("New");
  file_fault_hook = count_step;
  ASSERT_TRUE(save_game("New", 12));
  file_fault_hook = nullptr;
  const int total = counter.steps;
  int writes = 0;
  for (file_operation op : counter.seen) writes += op == file_operation::write;
  ASSERT_GT(writes, 1000);

  // Killed at every step but most writes: a write inside the run that fills one file leaves
  // the disk as the write before it did (a longer file in the work folder), and a load after
  // each of the thousand takes over half an hour. The first and the last write of each file
  // stand for the rest.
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
    test_support::child_process copy;
    ASSERT_TRUE(start_copy(copy, c, "kill " + std::to_string(step), test_support::child_process::streams::captured))
        << "step " << step << ": " << copy.start_error();
    const std::string said = copy.read_all();
    const test_support::process_end end = copy.wait();
    ASSERT_TRUE(end.killed) << "step " << step << ": exit code " << end.exit_code << "\n" << said;

    c.start_afresh();
    EXPECT_EQ(c.leftovers(), only_notes) << "step " << step;
    const std::string title = listed(slot);
    ASSERT_TRUE(title == "Earlier" || title == "New") << "step " << step << ": " << title;
    // Once the new game is in place it stays; before it is, the slot's files are the earlier
    // save's, byte for byte, and load as the first of these loads showed.
    if (title == "New" && first_new == 0) first_new = step;
    if (first_new != 0) {
      EXPECT_EQ(title, "New") << "step " << step;
    }
    slot_holds_earlier = title == "Earlier";
    if (slot_holds_earlier) {
      EXPECT_TRUE(slot_files(slot) == earlier_files) << "step " << step;
    }
    if (!slot_holds_earlier || !loaded_once) {
      loaded_once = true;
      ASSERT_TRUE(read_saved_game(slot)) << "step " << step << ": " << last_load_refusal();
      EXPECT_TRUE(world_snapshot() == (slot_holds_earlier ? earlier_game : new_game)) << "step " << step;
    }
    EXPECT_EQ(describe(player_file), "file:mine") << "step " << step;
  }
  // The new game takes the slot in one step after every write, and the last steps only clear up.
  EXPECT_GT(first_new, writes);
  EXPECT_LT(first_new, total);

  // And the next save leaves nothing behind either.
  ASSERT_TRUE(save("Later"));
  EXPECT_EQ(c.leftovers(), only_notes);
  if (GetParam() == save_place::linked_slot) {
    EXPECT_TRUE(fs::is_symlink(c.slots() + "/Save7"));
  }
}

// The files and their folder reach the disk before the step that puts the save in place, and
// that step reaches it before any of the slot's files is replaced; the mark goes only after.
TEST_P(SlotReplacement, FilesAndFoldersReachTheDiskBeforeTheSaveIsPutInPlace) {
  using op = file_operation;
  case_folders c(GetParam(), scripts_);
  ASSERT_TRUE(save("Earlier"));
  file_fault_hook = count_step;
  ASSERT_TRUE(save("New"));
  file_fault_hook = nullptr;
  // Runs of writes count as one.
  std::vector<op> steps;
  for (op o : counter.seen)
    if (o != op::write || steps.empty() || steps.back() != op::write) steps.push_back(o);
  // The mark written beside the work folder's name and sent to the disk, the folder, the mark
  // moved in and sent to the disk with the folder's entry for it.
  std::vector<op> want = {op::open, op::write, op::sync, op::make_folder, op::rename, op::sync};
  for (int f = 0; f < save_file_count; ++f) want.insert(want.end(), {op::open, op::write, op::sync});
  // The work folder, renamed ready, the holder; the four moves, the holder; the mark moved out
  // beside the folder, the folder, the mark.
  want.insert(want.end(), {op::sync, op::rename, op::sync, op::rename, op::rename, op::rename, op::rename, op::sync,
                           op::rename, op::remove, op::remove});
  EXPECT_EQ(steps, want);
  EXPECT_EQ(c.leftovers(), std::vector<std::string>{});
}

// A step the disk refuses: the save says so in its "Save Error" line, and the slot holds the
// earlier save or, when the new one was already in place, the new one, which a fresh start
// finishes moving in.
TEST_P(SlotReplacement, AStepTheDiskRefusesLeavesOneWholeSave) {
  case_folders c(GetParam(), scripts_);
  ASSERT_TRUE(save("New", 3));
  const auto new_files = slot_files(3);
  ASSERT_TRUE(save("Earlier"));
  const auto earlier_files = slot_files(slot);
  file_fault_hook = count_step;
  ASSERT_TRUE(save("New", 12));
  file_fault_hook = nullptr;
  const std::vector<file_operation> ops = counter.seen;

  for (int step = 1; step <= static_cast<int>(ops.size()); ++step) {
    // Every step but the writes, which two writes (the mark's and the header's) show for all.
    if (ops[step - 1] == file_operation::write && step != 2 && step != 8) continue;
    put_slot_files(slot, earlier_files);
    make_game("New");
    counter = step_counter{};
    counter.refuse_at = step;
    file_fault_hook = count_step;
    clear_shown();
    const bool saved = save_game("New", slot);
    file_fault_hook = nullptr;
    if (!saved) {
      EXPECT_EQ(shown_message().rfind("Save Error: ", 0), 0u) << "step " << step << ": " << shown_message();
    }
    c.start_afresh();
    EXPECT_EQ(c.leftovers(), std::vector<std::string>{}) << "step " << step;
    const auto now = slot_files(slot);
    EXPECT_TRUE(now == new_files || (!saved && now == earlier_files)) << "step " << step << " saved " << saved;
  }
}

// A save put in place whose files then cannot be moved over the slot's is the slot's all the
// same: it lists and loads from its ready folder, the log names the folder once, and a later
// save into the slot is refused with the cause until the moves can be made; then the next
// listing finishes them.
TEST_P(SlotReplacement, ASaveWhoseFilesCannotBeMovedInStillListsAndLoads) {
  const std::string& new_game = loaded_game("New");
  case_folders c(GetParam(), scripts_);
  ASSERT_TRUE(save("Earlier"));
  counter.refuse_moves_in = true;
  file_fault_hook = count_step;
  ASSERT_TRUE(save("New"));
  const std::string waiting = (GetParam() == save_place::data_folder ? "" : "Save7/") + std::string("Save7.ready");
  const std::string named = "Save: Couldn't finish " + waiting + ": the system refused.";
  EXPECT_EQ(listed(slot), "New");
  // Named once, however often the folder is found again.
  EXPECT_EQ(count_log_lines(named), 1);
  c.start_afresh();
  ASSERT_TRUE(read_saved_game(slot)) << last_load_refusal();
  EXPECT_TRUE(world_snapshot() == new_game);
  EXPECT_EQ(count_log_lines(named), 0);
  clear_shown();
  EXPECT_FALSE(save("Later"));
  EXPECT_EQ(
      shown_message(),
      "Save Error: Couldn't finish putting this slot's last save in place. Try saving in a different slot. Error 3.");
  file_fault_hook = nullptr;

  EXPECT_EQ(listed(slot), "New");
  EXPECT_EQ(c.leftovers(), std::vector<std::string>{});
  c.start_afresh();
  ASSERT_TRUE(read_saved_game(slot));
  EXPECT_TRUE(world_snapshot() == new_game);
}

INSTANTIATE_TEST_SUITE_P(Places, SlotReplacement, ::testing::ValuesIn(places_to_test()),
                         [](const auto& info) { return place_name(info.param); });

// ---------------------------------------------------------------------------------------------
// What a player, a backup or a sync program keeps in or beside a slot: each state of the folders
// runs a save, a listing, a load and a fresh start through the real save code, then a second
// save; nothing of the player's moves, every whole save lists and loads, and every refusal
// names its cause.

// A file with the text in the folder (made when missing).
void put_text(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  put_file_bytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// The places a player's thing of the name may stand: in the slot's holder and, below a save
// root, beside the slot too.
std::vector<std::string> inside_and_beside(const case_folders& c, const std::string& name) {
  std::vector<std::string> out = {c.holder() + "/" + name};
  if (c.place() != save_place::data_folder) out.push_back(c.slots() + "/" + name);
  return out;
}

class SlotStates : public copies_at_work<SlotStateFixture> {};

TEST_P(SlotStates, NothingOfThePlayersIsLostAndEveryWholeSaveListsAndLoads) {
  loaded_game("Earlier");
  loaded_game("New");
  const folder_state states[] = {
      {"a player's file and folder in the slot",
       [](SlotStateFixture&, const case_folders& c) {
         put_text(c.holder() + "/notes.txt", "my notes");
         put_text(c.holder() + "/pictures/shot.txt", "a shot");
         fs::create_directories(c.holder() + "/pictures/older");
         return std::vector<std::string>{c.holder() + "/notes.txt", c.holder() + "/pictures"};
       },
       nullptr, "New", nullptr, nullptr},
      {"a player's Save7.new file",
       [](SlotStateFixture&, const case_folders& c) {
         std::vector<std::string> things = inside_and_beside(c, "Save7.new");
         for (const std::string& t : things) put_text(t, "mine");
         return things;
       },
       nullptr, "New", nullptr, nullptr},
      {"a player's Save7.new folder with a folder in it",
       [](SlotStateFixture&, const case_folders& c) {
         std::vector<std::string> things = inside_and_beside(c, "Save7.new");
         for (const std::string& t : things) put_text(t + "/inner/kept.txt", "kept");
         return things;
       },
       nullptr, "New", nullptr, nullptr},
      {"a player's empty folders under the names the game works under",
       [](SlotStateFixture&, const case_folders& c) {
         std::vector<std::string> things;
         for (const char* name : {"Save7.new", "Save7.new3", "Save7.ready"})
           for (const std::string& t : inside_and_beside(c, name)) things.push_back(t);
         for (const std::string& t : things) fs::create_directories(t);
         return things;
       },
       nullptr, "New", nullptr, nullptr},
      {"a Save7.ready that is not the game's, holding part of another save",
       [](SlotStateFixture& t, const case_folders& c) {
         EXPECT_TRUE(t.save("Stranger", 3));
         std::vector<std::string> things = inside_and_beside(c, "Save7.ready");
         for (const std::string& r : things) {
           fs::create_directories(r);
           put_file_bytes(r + "/header", file_bytes(save_file_path(3, "header")));
           std::vector<uint8_t> data = file_bytes(save_file_path(3, "data"));
           data.resize(1000);
           put_file_bytes(r + "/data", data);
         }
         return things;
       },
       nullptr, "New", nullptr, nullptr},
      {"the game's ready folder that a player put a file in",
       [](SlotStateFixture& t, const case_folders& c) {
         t.leave_save_waiting("Between");
         put_text(c.holder() + "/Save7.ready/mine.txt", "mine");
         return std::vector<std::string>{c.holder() + "/Save7.ready/mine.txt"};
       },
       nullptr, "New", nullptr, "Save: Kept <slot>Save7.ready: it holds files that are not the game's."},
      {"the game's work folder that a player put a file in",
       [](SlotStateFixture&, const case_folders& c) {
         const std::string work = c.holder() + "/Save7.new";
         put_text(work + "/" + save_work_mark_name, "");
         put_text(work + "/header", "half a header");
         put_text(work + "/mine.txt", "mine");
         return std::vector<std::string>{work + "/mine.txt"};
       },
       nullptr, "New", nullptr, "Save: Kept <slot>Save7.new: it holds files that are not the game's."},
      {"a player's folder under the name of a save file",
       [](SlotStateFixture&, const case_folders&) {
         const std::string journal = save_file_path(slot, "journal");
         fs::remove(journal);
         put_text(journal + "/diary.txt", "my diary");
         return std::vector<std::string>{journal};
       },
       nullptr, "New",
       "Save Error: Couldn't finish putting this slot's last save in place. Try saving in a different slot. Error 3.",
       "Save: Couldn't finish <slot>Save7.ready: something of yours is in the way."},
  };
  for (const folder_state& s : states) run_in_process(s);
}

// Two copies of the game at once: while one saves, the other lists and loads the slot whole
// without touching the first one's work, and its own saves are refused with the reason; once
// the first is done, the second sees its save.
TEST_P(SlotStates, TwoCopiesOfTheGameKeepOutOfEachOthersWork) {
  loaded_game("Earlier");
  loaded_game("New");
  case_folders c(GetParam(), scripts_);
  ASSERT_TRUE(save("Earlier"));
  // The saving copy stops twice and waits for a word from the other: while writing its files
  // (before it opens the items file) and while moving them in (after the first move).
  test_support::child_process copy;
  ASSERT_TRUE(start_copy(copy, c, "pause", test_support::child_process::streams::talking)) << copy.start_error();
  auto wait_for_pause = [&] {
    for (std::string line; copy.read_line(line);)
      if (line == "paused") return true;
    return false;
  };
  const std::string busy = "Save Error: Another copy of the game is using the saved games. Save again in a moment.";

  ASSERT_TRUE(wait_for_pause());
  const std::string work = c.holder() + "/Save7.new";
  EXPECT_TRUE(fs::exists(work + "/" + save_work_mark_name));
  EXPECT_EQ(listed(slot), "Earlier");
  ASSERT_TRUE(loaded(slot)) << last_load_refusal();
  EXPECT_TRUE(world_snapshot() == loaded_game("Earlier"));
  for (int s : {slot, 2}) {
    clear_shown();
    EXPECT_FALSE(save("Later", s));
    EXPECT_EQ(shown_message(), busy);
  }
  c.start_afresh();
  EXPECT_TRUE(fs::exists(work + "/header")) << "the other copy's work is left alone";

  ASSERT_TRUE(copy.send("go\n"));
  ASSERT_TRUE(wait_for_pause());
  // Part of the new save is in the slot, the rest in its ready folder: it reads whole.
  EXPECT_EQ(listed(slot), "New");
  ASSERT_TRUE(loaded(slot)) << last_load_refusal();
  EXPECT_TRUE(world_snapshot() == loaded_game("New"));
  clear_shown();
  EXPECT_FALSE(save("Later"));
  EXPECT_EQ(shown_message(), busy);

  ASSERT_TRUE(copy.send("go\n"));
  copy.read_all();
  const test_support::process_end end = copy.wait();
  EXPECT_TRUE(!end.killed && end.exit_code == 0) << end.exit_code;
  EXPECT_EQ(c.leftovers(), std::vector<std::string>{});
  EXPECT_EQ(listed(slot), "New");
  EXPECT_TRUE(save("Later"));
  EXPECT_EQ(listed(slot), "Later");
}

INSTANTIATE_TEST_SUITE_P(Places, SlotStates, ::testing::ValuesIn(places_to_test()),
                         [](const auto& info) { return place_name(info.param); });

}  // namespace
