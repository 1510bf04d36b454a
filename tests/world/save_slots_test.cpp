// Putting a new save in place of a slot's earlier one: a program killed at any step of a save
// leaves the slot loading the earlier game or the new one, and no leftovers once the game
// starts again; the order in which files and folders reach the disk; whatever a player keeps in
// or beside a slot stays, in every state a slot's folder can be found in; two copies of the game.
#include "world/save_slots.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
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
using test_support::count_log_lines;
using test_support::file_bytes;
using test_support::put_file_bytes;
using test_support::shown_message;
using test_support::world_snapshot;

namespace {

// Where a case keeps its saves: below a save root in the slot's own folder, in a slot that is a
// link to a folder elsewhere, or in the data folder under names that start with the slot's.
enum class save_place { slot_folder, linked_slot, data_folder };

std::string place_name(save_place p) {
  switch (p) {
    case save_place::slot_folder: return "SlotFolder";
    case save_place::linked_slot: return "LinkedSlot";
    default: return "DataFolder";
  }
}

const int slot = 7;

// The steps of a save as the file hook sees them; the hook kills the program at a chosen step.
struct step_counter {
  int steps = 0;
  int kill_at = 0;    // 0: never
  int refuse_at = 0;  // the step the disk refuses; 0: none
  bool refuse_renames_after_first = false;
  int renames = 0;
  std::vector<file_operation> seen;
};
step_counter counter;

bool count_step(file_operation op) {
  counter.seen.push_back(op);
  if (++counter.steps == counter.kill_at) kill(getpid(), SIGKILL);
  if (op == file_operation::rename && ++counter.renames > 1 && counter.refuse_renames_after_first) return true;
  return counter.steps == counter.refuse_at;
}

// Everything that lies at a path, links not followed: kinds, names, bytes and where links lead.
std::string describe(const fs::path& p) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(p, ec);
  if (ec || st.type() == fs::file_type::not_found) return "missing";
  if (fs::is_symlink(st)) return "link to " + fs::read_symlink(p).string();
  if (fs::is_directory(st)) {
    std::vector<std::string> parts;
    for (const auto& e : fs::directory_iterator(p)) parts.push_back(e.path().filename().string() + describe(e.path()));
    std::sort(parts.begin(), parts.end());
    std::string out = "folder[";
    for (const std::string& part : parts) out += part + ";";
    return out + "]";
  }
  // A save's files are megabytes: their length and a hash of their bytes tell them apart.
  const std::vector<uint8_t> bytes = file_bytes(p.string());
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (bytes.size() > 64)
    return "file of " + std::to_string(bytes.size()) + " bytes, hash " +
           std::to_string(std::hash<std::string_view>{}(view));
  return "file:" + std::string(view);
}

// The folders of one case: the folder the game starts from, with "Druvel 2 Files" and its
// scripts; the save root; a folder elsewhere that a linked slot leads to.
class case_folders {
 public:
  case_folders(save_place place, const std::string& scripts) : place_(place) {
    fs::create_directories(start_.path() + "/Druvel 2 Files");
    fs::copy(scripts, start_.path() + "/Druvel 2 Files/Scripts", fs::copy_options::recursive);
    start_afresh();
    if (place == save_place::linked_slot) {
      fs::remove(slots() + "/Save" + std::to_string(slot));
      fs::create_directory(target());
      fs::create_directory_symlink(target(), slots() + "/Save" + std::to_string(slot));
    }
  }
  // Gives every folder of the case back to the user who runs the test, writable.
  ~case_folders() {
    for (const std::string& top : {start_.path(), root_.path(), outside_.path()}) {
      std::error_code ec;
      for (auto it = fs::recursive_directory_iterator(top, ec); !ec && it != fs::recursive_directory_iterator();
           it.increment(ec))
        if (it->is_directory() && !it->is_symlink()) chmod(it->path().c_str(), 0755);
    }
  }

  // What a new run of the program does before anything lists or loads a save: the paths and
  // folders set up, every slot settled; and a world that holds nothing yet.
  void start_afresh() {
    free_all_scripts();
    test_support::reset_world();
    init_file_paths_from(start_.path(), place_ == save_place::data_folder ? std::nullopt : std::optional(root_.path()),
                         std::nullopt);
  }

  // The folder the slots live in (the saved-games folder, or the data folder).
  static std::string slots() {
    std::string s = saved_games_folder();
    s.pop_back();
    return s;
  }
  // The folder that holds the slot's files.
  std::string holder() const {
    return place_ == save_place::data_folder ? slots() : slots() + "/Save" + std::to_string(slot);
  }
  // The folder a linked slot leads to.
  std::string target() const { return outside_.path() + "/Slot seven"; }
  save_place place() const { return place_; }
  // Every folder of the case, for a case that runs as another user.
  std::vector<std::string> tops() const { return {start_.path(), root_.path(), outside_.path()}; }

  // Everything in the slots' folder that is not one of a slot's four files (or, below a save
  // root, a slot folder), and, for a linked slot, in the folder it leads to; the data folder's
  // own Scripts folder is its own.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> out;
    auto is_save_file = [](const std::string& name) {
      for (const char* f : save_file_names)
        if (name == f) return true;
      return false;
    };
    for (const auto& e : fs::directory_iterator(slots())) {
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

 private:
  save_place place_;
  test_support::scratch_folder start_, root_, outside_;
};

std::vector<std::vector<uint8_t>> slot_files(int s) {
  std::vector<std::vector<uint8_t>> out;
  for (const char* name : save_file_names) out.push_back(file_bytes(save_file_path(s, name)));
  return out;
}
void put_slot_files(int s, const std::vector<std::vector<uint8_t>>& files) {
  for (int n = 0; n < save_file_count; ++n) put_file_bytes(save_file_path(s, save_file_names[n]), files[n]);
}

// Loads the slot as the game loads, into a world whose scripts are gone.
bool loaded(int s) {
  free_all_scripts();
  test_support::reset_world();
  return read_saved_game(static_cast<int16_t>(s));
}

// The title the slot lists under, or "Empty".
std::string listed(int s) {
  read_save_slot_headers();
  const std::string title = save_slot_headers[s] ? save_slot_headers[s]->title : "Empty";
  free_save_slot_headers();
  return title;
}

class SaveSlotFixture : public ::testing::TestWithParam<save_place> {
 public:
  void SetUp() override {
    scripts_ = data_folder + "Scripts";
    counter = step_counter{};
    clear_shown();
  }
  void TearDown() override {
    file_fault_hook = nullptr;
    file_fault_cause = kit::file_failure::other;
  }

  // The games a case saves, each known by its title: the new one in combat (its data file is
  // longer), the others exploring. Each is made again and again over a run that may pass a
  // minute: the header keeps one time.
  void make_game(const std::string& title) {
    static const std::map<std::string, int32_t> coins = {
        {"Earlier", 1111}, {"New", 2222}, {"Between", 3333}, {"Later", 4444}, {"Stranger", 5555}};
    world_.build_game(coins.at(title));
    game_mode = title == "New" ? game_mode_combat : game_mode_exploring;
    fill_save_header();
    current_save_header.day = 14;
    current_save_header.month = 3;
    current_save_header.year = 2024;
    current_save_header.hour = 12;
    current_save_header.minute = 30;
  }
  bool save(const std::string& title, int s = slot) {
    make_game(title);
    return save_game(title.c_str(), static_cast<int16_t>(s));
  }
  // What a load of the game gives: saved into a slot of a case of its own and loaded into a
  // fresh world. Asked first before a case is laid out: it sets up folders of its own.
  const std::string& loaded_game(const std::string& title) {
    std::string& snapshot = loaded_[title];
    if (snapshot.empty()) {
      case_folders c(save_place::slot_folder, scripts_);
      EXPECT_TRUE(save(title, 3));
      c.start_afresh();
      EXPECT_TRUE(read_saved_game(3)) << last_load_refusal();
      snapshot = world_snapshot();
    }
    return snapshot;
  }
  // A save made while every move of its files into the slot is refused: it stays the slot's in
  // its ready folder, holding all four files.
  void leave_save_waiting(const std::string& title) {
    counter = step_counter{};
    counter.refuse_renames_after_first = true;
    file_fault_hook = count_step;
    EXPECT_TRUE(save(title));
    file_fault_hook = nullptr;
  }

 protected:
  test_support::saved_game_world world_;
  std::string scripts_;
  // The games as their loads give them, the same whatever folders they were saved in.
  static inline std::map<std::string, std::string> loaded_;
};

class SlotReplacement : public SaveSlotFixture {};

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
    make_game("New");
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

    c.start_afresh();
    EXPECT_EQ(c.leftovers(), only_notes) << "step " << step;
    const std::string title = listed(slot);
    ASSERT_TRUE(title == "Earlier" || title == "New") << "step " << step << ": " << title;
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
    EXPECT_EQ(describe(player_file), "file:mine") << "step " << step;
  }
  // The new game takes the slot in one step after every write, and the last steps only clear up.
  EXPECT_GT(first_new, writes);
  EXPECT_LT(first_new, total);

  // And the next save leaves nothing behind either.
  ASSERT_TRUE(save("Later"));
  EXPECT_EQ(c.leftovers(), only_notes);
  if (GetParam() == save_place::linked_slot) EXPECT_TRUE(fs::is_symlink(c.slots() + "/Save7"));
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
  // The work folder, its mark sent to the disk with the folder's entry for it.
  std::vector<op> want = {op::make_folder, op::open, op::write, op::sync, op::sync};
  for (int f = 0; f < save_file_count; ++f) want.insert(want.end(), {op::open, op::write, op::sync});
  // The work folder, renamed ready, the holder; the four moves, the holder; the mark, the folder.
  want.insert(want.end(), {op::sync, op::rename, op::sync, op::rename, op::rename, op::rename, op::rename, op::sync,
                           op::remove, op::remove});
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
    if (ops[step - 1] == file_operation::write && step != 3 && step != 7) continue;
    put_slot_files(slot, earlier_files);
    make_game("New");
    counter = step_counter{};
    counter.refuse_at = step;
    file_fault_hook = count_step;
    clear_shown();
    const bool saved = save_game("New", slot);
    file_fault_hook = nullptr;
    if (!saved) EXPECT_EQ(shown_message().rfind("Save Error: ", 0), 0u) << "step " << step << ": " << shown_message();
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
  counter.refuse_renames_after_first = true;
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

INSTANTIATE_TEST_SUITE_P(Places, SlotReplacement,
                         ::testing::Values(save_place::slot_folder, save_place::linked_slot, save_place::data_folder),
                         [](const auto& info) { return place_name(info.param); });

// ---------------------------------------------------------------------------------------------
// What a player, a backup or a sync program keeps in or beside a slot: each state of the folders
// runs a save, a listing, a load and a fresh start through the real save code, then a second
// save; nothing of the player's moves, every whole save lists and loads, and every refusal
// names its cause.

class SlotStates : public SaveSlotFixture {
 protected:
  // One state of the folders.
  struct folder_state {
    const char* what;
    // Lays the state out once the earlier save is in the slot; answers the player's things.
    std::vector<std::string> (*lay)(SlotStates& t, const case_folders& c);
    const char* first_save;   // the refusal of the new game's save; null when it saves
    const char* listed;       // the title listed after it
    const char* second_save;  // the refusal of a later save; null when it saves
    const char* named;        // a line the log names once (<slot> for where the slot's work lies)
  };

  // The player's things, each as it lies.
  static std::map<std::string, std::string> look_at(const std::vector<std::string>& things) {
    std::map<std::string, std::string> out;
    for (const std::string& t : things) out[t] = describe(t);
    return out;
  }

  // Runs the case's steps; answers what went wrong, so that a case run as another user in a
  // child process can tell its parent.
  std::vector<std::string> run_state(const folder_state& s, case_folders& c,
                                     const std::map<std::string, std::string>& things) {
    std::vector<std::string> problems;
    auto check = [&](bool ok, const std::string& what) {
      if (!ok) problems.push_back(what);
    };
    auto things_stay = [&](const char* when) {
      for (const auto& [path, seen] : things)
        check(describe(path) == seen, std::string("after ") + when + ", " + path + " is " + describe(path));
    };
    auto lists_and_loads = [&](const std::string& title, const char* when) {
      check(listed(slot) == title, std::string(when) + ": lists " + listed(slot) + ", not " + title);
      const bool ok = loaded(slot);
      check(ok, std::string(when) + ": " + last_load_refusal());
      if (ok) check(world_snapshot() == loaded_game(title), std::string(when) + ": loads another game");
    };
    auto saves = [&](const char* title, const char* refusal, const char* when) {
      clear_shown();
      const bool saved = save(title);
      if (refusal) {
        check(!saved, std::string(when) + " is not refused");
        check(shown_message() == refusal, std::string(when) + " says \"" + shown_message() + "\"");
      } else {
        check(saved, std::string(when) + " says \"" + shown_message() + "\"");
      }
    };

    // A folder the game cannot clear or finish is named once, when the save first finds it, and
    // not again, however often it is found later.
    std::string named;
    if (s.named) {
      named = s.named;
      const std::string at = "<slot>";
      named.replace(named.find(at), at.size(), c.place() == save_place::data_folder ? "" : "Save7/");
    }
    saves("New", s.first_save, "the save");
    if (!named.empty()) check(count_log_lines(named) == 1, "the save does not name: " + named);
    things_stay("the save");
    lists_and_loads(s.listed, "after the save");
    things_stay("the listing and the load");
    c.start_afresh();
    things_stay("a fresh start");
    lists_and_loads(s.listed, "after a fresh start");
    if (!named.empty()) check(count_log_lines(named) == 0, "named again: " + named);
    saves("Later", s.second_save, "a later save");
    check(listed(slot) == (s.second_save ? s.listed : "Later"), "after a later save: lists " + listed(slot));
    things_stay("a later save");
    return problems;
  }

  static std::string join(const std::vector<std::string>& problems) {
    std::string out;
    for (const std::string& p : problems) out += "\n  " + p;
    return out;
  }

  // The state laid out in a fresh case, its steps run there.
  void run_in_process(const folder_state& s) {
    case_folders c(GetParam(), scripts_);
    ASSERT_TRUE(save("Earlier"));
    const std::map<std::string, std::string> things = look_at(s.lay(*this, c));
    clear_shown();
    const std::vector<std::string> problems = run_state(s, c, things);
    EXPECT_TRUE(problems.empty()) << s.what << ":" << join(problems);
  }
};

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

TEST_P(SlotStates, NothingOfThePlayersIsLostAndEveryWholeSaveListsAndLoads) {
  loaded_game("Earlier");
  loaded_game("New");
  const folder_state states[] = {
      {"a player's file and folder in the slot",
       [](SlotStates&, const case_folders& c) {
         put_text(c.holder() + "/notes.txt", "my notes");
         put_text(c.holder() + "/pictures/shot.txt", "a shot");
         fs::create_directories(c.holder() + "/pictures/older");
         return std::vector<std::string>{c.holder() + "/notes.txt", c.holder() + "/pictures"};
       },
       nullptr, "New", nullptr, nullptr},
      {"a player's Save7.new file",
       [](SlotStates&, const case_folders& c) {
         std::vector<std::string> things = inside_and_beside(c, "Save7.new");
         for (const std::string& t : things) put_text(t, "mine");
         return things;
       },
       nullptr, "New", nullptr, nullptr},
      {"a player's Save7.new folder with a folder in it",
       [](SlotStates&, const case_folders& c) {
         std::vector<std::string> things = inside_and_beside(c, "Save7.new");
         for (const std::string& t : things) put_text(t + "/inner/kept.txt", "kept");
         return things;
       },
       nullptr, "New", nullptr, nullptr},
      {"a Save7.ready that is not the game's, holding part of another save",
       [](SlotStates& t, const case_folders& c) {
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
       [](SlotStates& t, const case_folders& c) {
         t.leave_save_waiting("Between");
         put_text(c.holder() + "/Save7.ready/mine.txt", "mine");
         return std::vector<std::string>{c.holder() + "/Save7.ready/mine.txt"};
       },
       nullptr, "New", nullptr, "Save: Kept <slot>Save7.ready: it holds files that are not the game's."},
      {"the game's work folder that a player put a file in",
       [](SlotStates&, const case_folders& c) {
         const std::string work = c.holder() + "/Save7.new";
         put_text(work + "/" + save_work_mark_name, "");
         put_text(work + "/header", "half a header");
         put_text(work + "/mine.txt", "mine");
         return std::vector<std::string>{work + "/mine.txt"};
       },
       nullptr, "New", nullptr, "Save: Kept <slot>Save7.new: it holds files that are not the game's."},
      {"a player's folder under the name of a save file",
       [](SlotStates&, const case_folders&) {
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

// A saved-games folder that cannot be written, with and without what a save cut short left: the
// slot lists and loads whole, a save is refused with the cause, and nothing moves. Run as a user
// whom the folder's permissions bind: the system's administrator writes anyway.
TEST_P(SlotStates, AReadOnlySavesFolderListsAndLoadsAndRefusesWithItsCause) {
  const folder_state states[] = {
      {"a read-only saves folder", [](SlotStates&, const case_folders&) { return std::vector<std::string>{}; },
       "Save Error: Couldn't put the saved game in place. The folder for saved games can't be written to. Error 3.",
       "Earlier",
       "Save Error: Couldn't put the saved game in place. The folder for saved games can't be written to. Error 3.",
       nullptr},
      {"a read-only saves folder holding a save whose moves were cut short",
       [](SlotStates& t, const case_folders&) {
         t.leave_save_waiting("New");
         return std::vector<std::string>{};
       },
       "Save Error: Couldn't finish putting this slot's last save in place. The folder for saved games can't be "
       "written "
       "to. Error 3.",
       "New",
       "Save Error: Couldn't finish putting this slot's last save in place. The folder for saved games can't be "
       "written "
       "to. Error 3.",
       "Save: Couldn't finish <slot>Save7.ready: the folder can't be written to."},
  };
  loaded_game("Earlier");
  loaded_game("New");
  for (const folder_state& s : states) {
    case_folders c(GetParam(), scripts_);
    ASSERT_TRUE(save("Earlier"));
    s.lay(*this, c);
    // Every file and folder of the saves, as it lies, is the player's now.
    const std::map<std::string, std::string> things = look_at({c.slots(), c.target()});
    const std::vector<std::string> shut = {c.slots(), c.holder(), c.target(), c.holder() + "/Save7.ready"};
    const bool administrator = geteuid() == 0;
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(report[0]);
      std::string said;
      bool can_run = true;
      if (administrator) {
        // Another user, who owns the folders, so that only their modes stop the writes.
        for (const std::string& top : c.tops())
          for (const auto& e : fs::recursive_directory_iterator(top)) lchown(e.path().c_str(), 65534, 65534);
        for (const std::string& top : c.tops()) lchown(top.c_str(), 65534, 65534);
        can_run = setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
        if (!can_run) said = "skip: the system's administrator cannot become another user here";
      }
      if (can_run) {
        for (const std::string& f : shut)
          if (fs::exists(f)) chmod(f.c_str(), 0555);
        clear_shown();
        for (const std::string& p : run_state(s, c, things)) said += p + "\n";
      }
      if (write(report[1], said.data(), said.size()) < 0) _exit(2);
      _exit(0);
    }
    close(report[1]);
    std::string said;
    char buffer[512];
    for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) > 0;)
      said.append(buffer, static_cast<size_t>(got));
    close(report[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << s.what << ": status " << status;
    if (said.rfind("skip: ", 0) == 0) GTEST_SKIP() << said.substr(6);
    EXPECT_EQ(said, "") << s.what;
    // Once the folder can be written again, the next start finishes what it could not.
    for (const std::string& f : shut)
      if (fs::exists(f)) chmod(f.c_str(), 0755);
    c.start_afresh();
    EXPECT_EQ(c.leftovers(), std::vector<std::string>{}) << s.what;
    EXPECT_EQ(listed(slot), s.listed) << s.what;
  }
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
  int paused[2], resume[2];
  ASSERT_EQ(pipe(paused), 0);
  ASSERT_EQ(pipe(resume), 0);
  make_game("New");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    static int opens = 0, renames = 0, paused_fd = paused[1], resume_fd = resume[0];
    file_fault_hook = [](file_operation op) {
      const bool stop =
          (op == file_operation::open && ++opens == 4) || (op == file_operation::rename && ++renames == 3);
      if (stop) {
        char go = 0;
        if (write(paused_fd, "p", 1) != 1 || read(resume_fd, &go, 1) != 1) _exit(3);
      }
      return false;
    };
    _exit(save_game("New", slot) ? 0 : 1);
  }
  close(paused[1]);
  close(resume[0]);
  auto wait_for_pause = [&] {
    char p = 0;
    return read(paused[0], &p, 1) == 1;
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

  ASSERT_EQ(write(resume[1], "g", 1), 1);
  ASSERT_TRUE(wait_for_pause());
  // Part of the new save is in the slot, the rest in its ready folder: it reads whole.
  EXPECT_EQ(listed(slot), "New");
  ASSERT_TRUE(loaded(slot)) << last_load_refusal();
  EXPECT_TRUE(world_snapshot() == loaded_game("New"));
  clear_shown();
  EXPECT_FALSE(save("Later"));
  EXPECT_EQ(shown_message(), busy);

  ASSERT_EQ(write(resume[1], "g", 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  close(paused[0]);
  close(resume[1]);
  EXPECT_EQ(c.leftovers(), std::vector<std::string>{});
  EXPECT_EQ(listed(slot), "New");
  EXPECT_TRUE(save("Later"));
  EXPECT_EQ(listed(slot), "Later");
}

INSTANTIATE_TEST_SUITE_P(Places, SlotStates,
                         ::testing::Values(save_place::slot_folder, save_place::linked_slot, save_place::data_folder),
                         [](const auto& info) { return place_name(info.param); });

}  // namespace
