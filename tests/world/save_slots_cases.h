#pragma once
// The folders, games and fixtures of the save-slot tests: save_slots_test.cpp runs their cases
// on every system, save_slots_posix_test.cpp the ones only POSIX permissions can lay out.
#include "world/save_slots.h"

#include <gtest/gtest.h>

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
#include "support/processes.h"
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

// The places the cases run in. A linked slot needs a link the test can make and see as one: the
// Windows build's C++ library makes none, and Wine shows none, so that build leaves the linked
// slot's cases out (CMakeLists.txt says so).
#ifndef DRUVEL_LINKED_SLOT_CASES
#define DRUVEL_LINKED_SLOT_CASES 1
#endif
std::vector<save_place> places_to_test() {
  if (!DRUVEL_LINKED_SLOT_CASES) return {save_place::slot_folder, save_place::data_folder};
  return {save_place::slot_folder, save_place::linked_slot, save_place::data_folder};
}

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
  // Every rename after the first two (the mark moved into the work folder, the work folder
  // renamed ready) is refused: the save's files never move into the slot.
  bool refuse_moves_in = false;
  int renames = 0;
  std::vector<file_operation> seen;
};
step_counter counter;

bool count_step(file_operation op) {
  counter.seen.push_back(op);
  if (++counter.steps == counter.kill_at) test_support::kill_this_program();
  if (op == file_operation::rename && ++counter.renames > 2 && counter.refuse_moves_in) return true;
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
  static constexpr fs::perms writable_folder = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                               fs::perms::others_read | fs::perms::others_exec;
  ~case_folders() {
    for (const std::string& top : {start_.path(), root_.path(), outside_.path()}) {
      std::error_code ec;
      for (auto it = fs::recursive_directory_iterator(top, ec); !ec && it != fs::recursive_directory_iterator();
           it.increment(ec))
        if (it->is_directory() && !it->is_symlink()) fs::permissions(it->path(), writable_folder, ec);
    }
  }

  // What a new run of the program does before anything lists or loads a save: the paths and
  // folders set up, every slot settled; and a world that holds nothing yet.
  void start_afresh() {
    free_all_scripts();
    test_support::reset_world();
    init_file_paths_from(start_.path(), place_ == save_place::data_folder ? std::nullopt : std::optional(root_.path()),
                         std::nullopt);
    settle_save_slots();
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
  // The folder the game starts from, and the save root (empty where the slots are in the data
  // folder): what another copy of the game is told to run in this case.
  const std::string& start_folder() const { return start_.path(); }
  std::string save_root() const { return place_ == save_place::data_folder ? std::string() : root_.path(); }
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
    counter.refuse_moves_in = true;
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

class SlotStateFixture : public SaveSlotFixture {
 protected:
  // One state of the folders.
  struct folder_state {
    const char* what;
    // Lays the state out once the earlier save is in the slot; answers the player's things.
    std::vector<std::string> (*lay)(SlotStateFixture& t, const case_folders& c);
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

}  // namespace
