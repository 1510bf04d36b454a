#include "world/save_slots.h"

#include <set>

#include "world/files.h"
#include "world/message_log.h"

const char* const save_file_names[save_file_count] = {"header", "data", "items", "journal"};
const char* const save_work_mark_name = "made by Druvel 2";

namespace {

// What the mark says to a player who opens the folder.
constexpr char mark_text[] =
    "Druvel 2 puts a saved game in place through this folder, and removes the folder once the save is in place.\n";

// The order in which a ready folder's files are moved in: the header, which names the save in
// the list, comes last, after the files it describes.
constexpr int move_order[save_file_count] = {1, 2, 3, 0};

// How many names a work or ready folder may take, one after another, while things of the
// player's hold the first ones.
constexpr int work_names = 9;

kit::folder_lock lock;
int lock_depth = 0;
bool lock_held = false;

slot_failure last_failure;

// The folder the save being written goes to, once begin_slot_replacement made it. Made on first
// use: a text at namespace scope would be set up by every program at start-up.
std::string& work_folder() {
  static std::string folder;
  return folder;
}
int work_slot = -1;

// The folder that holds the slots (the saved-games folder, or the data folder), without its
// closing separator, as a folder is locked and synced by that name.
std::string slots_folder() {
  std::string folder = saved_games_folder();
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string slot_name(int slot) { return "Save" + std::to_string(slot); }

// The folder that holds the slot's own files: its folder, or the data folder itself.
std::string holder(int slot) {
  if (!save_root_ok) return slots_folder();
  return slots_folder() + path_separator + slot_name(slot);
}

// The k-th name (0 first) a work ("new") or ready folder of the slot may take in its holder.
std::string work_name(int slot, const char* kind, int k) {
  std::string name = slot_name(slot) + "." + kind;
  if (k > 0) name += std::to_string(k + 1);
  return holder(slot) + path_separator + name;
}

// A name as the player finds it below the saved-games folder, for the log.
std::string shown_name(const std::string& path) {
  const std::string root = slots_folder() + path_separator;
  return path.compare(0, root.size(), root) == 0 ? path.substr(root.size()) : path;
}

bool is_folder(const std::string& path) { return kit::look_at_entry(path) == kit::entry_kind::folder; }

// A folder is the game's own only when it is a folder (not a link to one) holding the mark.
bool game_owned(const std::string& folder) {
  return is_folder(folder) &&
         kit::look_at_entry(folder + path_separator + save_work_mark_name) == kit::entry_kind::file;
}

void fail(slot_problem problem, kit::file_failure cause = kit::file_failure::none) { last_failure = {problem, cause}; }
void fail_on_disk() { fail(slot_problem::disk, file_failure_cause()); }

const char* cause_words(kit::file_failure cause) {
  switch (cause) {
    case kit::file_failure::no_room: return "there is no room left on the disk";
    case kit::file_failure::read_only: return "the folder can't be written to";
    case kit::file_failure::missing: return "a folder is missing";
    case kit::file_failure::in_use: return "another program is using it";
    case kit::file_failure::occupied: return "something of yours is in the way";
    default: return "the system refused";
  }
}

// One red log line for a folder of the game's that stays, the first time this run finds it.
void name_once(const std::string& folder, const std::string& text) {
  static std::set<std::string> named;
  if (named.insert(folder + '\n' + text).second) add_log_line(text.c_str(), log_kind_red);
}

// Removes the game's mark from a folder whose save files are gone, and the folder when nothing
// else is in it. A folder that stays holds the player's things, and from now on is theirs.
void clear_game_folder(const std::string& folder) {
  if (!delete_file(folder + path_separator + save_work_mark_name)) {
    name_once(folder, "Save: Couldn't clear " + shown_name(folder) + ": " + cause_words(file_failure_cause()) + ".");
    return;
  }
  if (remove_empty_folder(folder)) return;
  if (file_failure_cause() == kit::file_failure::occupied)
    name_once(folder, "Save: Kept " + shown_name(folder) + ": it holds files that are not the game's.");
  else
    name_once(folder, "Save: Couldn't clear " + shown_name(folder) + ": " + cause_words(file_failure_cause()) + ".");
}

// Removes a work folder of the game's with the files it put there; the mark goes last, so that
// a folder stopped halfway is still known as the game's.
void remove_work_folder(const std::string& folder) {
  for (const char* name : save_file_names) {
    const std::string path = folder + path_separator + name;
    if (kit::look_at_entry(path) != kit::entry_kind::missing && !delete_file(path)) {
      name_once(folder, "Save: Couldn't clear " + shown_name(folder) + ": " + cause_words(file_failure_cause()) + ".");
      return;
    }
  }
  clear_game_folder(folder);
}

// Moves the files a ready folder still holds over the slot's, the header last, stopping at the
// first that will not move, then sends the moves to the disk. True when all are in.
bool move_ready_files(int slot, const std::string& ready) {
  for (int n : move_order) {
    const std::string from = ready + path_separator + save_file_names[n];
    // Only a file surely gone (moved in before) is passed over: one that cannot be looked at
    // is tried, and stops the moves if it will not go, so the header never comes in ahead of
    // the files it describes.
    if (kit::look_at_entry(from) == kit::entry_kind::missing) continue;
    if (!rename_file(from, save_file_path(slot, save_file_names[n]))) {
      fail_on_disk();
      return false;
    }
  }
  if (!sync_folder(holder(slot))) {
    fail_on_disk();
    return false;
  }
  return true;
}

// Finishes a ready folder of the game's. Only once its moves are on the disk does the mark go:
// a power cut before that leaves the folder known as the game's, to be finished again.
bool finish_ready_folder(int slot, const std::string& ready) {
  if (!move_ready_files(slot, ready)) {
    name_once(ready, "Save: Couldn't finish " + shown_name(ready) + ": " + cause_words(last_failure.cause) + ".");
    return false;
  }
  clear_game_folder(ready);
  return true;
}

// The first name of the kind that nothing holds, or "" when all are taken.
std::string free_name(int slot, const char* kind) {
  for (int k = 0; k < work_names; ++k) {
    std::string path = work_name(slot, kind, k);
    if (kit::look_at_entry(path) == kit::entry_kind::missing) return path;
  }
  return std::string();
}

}  // namespace

saves_lock::saves_lock() {
  if (lock_depth == 0) {
    const kit::lock_result r = lock.take(slots_folder());
    // A disk that keeps no locks leaves a second copy unguarded, but saving must still work; a
    // folder that cannot be opened fails every later step with its own cause.
    lock_held = r != kit::lock_result::busy;
  }
  ++lock_depth;
  held_ = lock_held;
}

saves_lock::~saves_lock() {
  if (--lock_depth == 0) {
    lock.release();
    lock_held = false;
  }
}

slot_failure last_slot_failure() { return last_failure; }

bool settle_save_slot(int slot) {
  if (slot < 0 || slot >= save_slot_count) return false;
  saves_lock held;
  if (!held.held()) return false;
  if (!folder_exists(holder(slot))) return true;
  bool whole = true;
  for (int k = 0; k < work_names; ++k) {
    const std::string ready = work_name(slot, "ready", k);
    if (!is_folder(ready)) continue;
    if (game_owned(ready))
      whole = finish_ready_folder(slot, ready) && whole;
    else
      remove_empty_folder(ready);  // an empty folder can lose nothing; one with anything in it stays
  }
  for (int k = 0; k < work_names; ++k) {
    const std::string work = work_name(slot, "new", k);
    if (!is_folder(work)) continue;
    if (game_owned(work))
      remove_work_folder(work);
    else
      remove_empty_folder(work);
  }
  return whole;
}

void settle_save_slots() {
  saves_lock held;
  if (!held.held()) return;
  for (int slot = 0; slot < save_slot_count; ++slot) settle_save_slot(slot);
}

std::string saved_file_to_read(int slot, const char* name) {
  for (int k = 0; k < work_names; ++k) {
    const std::string ready = work_name(slot, "ready", k);
    if (!game_owned(ready)) continue;
    const std::string path = ready + path_separator + name;
    if (kit::look_at_entry(path) == kit::entry_kind::file) return path;
  }
  return save_file_path(slot, name);
}

bool begin_slot_replacement(int slot) {
  last_failure = {};
  work_folder().clear();
  work_slot = -1;
  saves_lock held;
  if (!held.held()) {
    fail(slot_problem::busy, kit::file_failure::in_use);
    return false;
  }
  if (!settle_save_slot(slot)) {
    if (last_failure.problem == slot_problem::none) fail(slot_problem::unsettled);
    last_failure.problem = slot_problem::unsettled;
    return false;
  }
  const std::string work = free_name(slot, "new");
  if (work.empty()) {
    fail(slot_problem::no_name);
    return false;
  }
  if (!make_folder(work)) {
    fail_on_disk();
    return false;
  }
  work_folder() = work;
  work_slot = slot;
  // The mark first, and on the disk before any save file: a folder holding save files without
  // it would never be taken for the game's.
  const std::string mark = work + path_separator + save_work_mark_name;
  file_handle f = open_file(mark, 2, false);
  bool ok = f != nullptr && write_file_bytes(f, sizeof mark_text - 1, mark_text) == 0 && sync_file(f);
  if (!ok) fail_on_disk();
  if (f && close_file(f) != 0 && ok) {
    fail_on_disk();
    ok = false;
  }
  if (ok && !sync_folder(work)) {
    fail_on_disk();
    ok = false;
  }
  if (!ok) {
    abandon_slot_replacement(slot);
    return false;
  }
  return true;
}

std::string staged_save_file_path(int slot, const char* name) {
  if (slot != work_slot) return std::string();
  return work_folder() + path_separator + name;
}

void abandon_slot_replacement(int slot) {
  if (slot != work_slot || work_folder().empty()) return;
  const slot_failure kept = last_failure;
  // A folder whose mark could not be written is empty, and goes the same way.
  remove_work_folder(work_folder());
  last_failure = kept;
  work_folder().clear();
  work_slot = -1;
}

commit_result commit_slot_replacement(int slot, const long long (&lengths)[save_file_count]) {
  if (slot != work_slot || work_folder().empty()) return commit_result::failed;
  const std::string work = work_folder();
  auto give_up = [&] {
    abandon_slot_replacement(slot);
    return commit_result::failed;
  };
  // Only a whole save may become the slot's.
  for (int n = 0; n < save_file_count; ++n) {
    if (kit::plain_file_length(work + path_separator + save_file_names[n]) != lengths[n]) {
      fail(slot_problem::incomplete, kit::file_failure::other);
      return give_up();
    }
  }
  // Each file was sent to the disk as it was closed; their names in the work folder go now, so
  // the folder is whole on the disk before it becomes the slot's.
  if (!sync_folder(work)) {
    fail_on_disk();
    return give_up();
  }
  const std::string ready = free_name(slot, "ready");
  if (ready.empty()) {
    fail(slot_problem::no_name);
    return give_up();
  }
  if (!rename_file(work, ready)) {
    fail_on_disk();
    return give_up();
  }
  // The rename reaches the disk before any of the slot's files is replaced, so that a power cut
  // cannot leave replaced files without the folder that finishes them. A rename that cannot be
  // sent there is taken back: the save failed.
  if (!sync_folder(holder(slot))) {
    fail_on_disk();
    if (rename_file(ready, work)) return give_up();
    work_folder().clear();
    work_slot = -1;
    return commit_result::failed;
  }
  work_folder().clear();
  work_slot = -1;
  return finish_ready_folder(slot, ready) ? commit_result::placed : commit_result::placed_waiting;
}
