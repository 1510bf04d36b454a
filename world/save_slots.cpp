#include "world/save_slots.h"

#include <new>
#include <set>
#include <vector>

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

// The buffer of a file being written.
constexpr size_t file_buffer_bytes = 1 << 20;

kit::folder_lock lock;
int lock_depth = 0;
bool lock_held = false;

slot_failure last_failure;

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

// Where a replacement works: the folder its work folders are made in, the name they start with
// ("Save7", "Druvel2Settings.dat"), the names of the files a work folder of it holds, and the
// slot whose save it is (-1 for another file).
struct work_place {
  std::string holder;
  std::string base;
  std::vector<std::string> files;
  int slot = -1;
};

work_place slot_place(int slot) {
  return {holder(slot), slot_name(slot), std::vector<std::string>(save_file_names, save_file_names + save_file_count),
          slot};
}

// The k-th name (0 first) a work ("new") or ready folder of the place may take in its holder.
std::string work_name(const work_place& place, const char* kind, int k) {
  std::string name = place.base + "." + kind;
  if (k > 0) name += std::to_string(k + 1);
  return place.holder + path_separator + name;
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

// One red line for a folder of the game's that stays, the first time this run finds it, where
// the player looks: the log, and the title's message line while the title is up.
void name_once(const std::string& folder, const std::string& text) {
  static std::set<std::string> named;
  if (named.insert(folder + '\n' + text).second) report_file_fault(text.c_str());
}

void name_uncleared(const std::string& folder, kit::file_failure cause) {
  name_once(folder, "Save: Couldn't clear " + shown_name(folder) + ": " + cause_words(cause) + ".");
}

// The name beside a folder of the game's where its mark stands while the folder is made and
// while it goes, so that an empty folder is never left without a mark to tell it from a
// player's.
std::string beside_mark(const std::string& folder) { return folder + ".mark"; }

// Whether a file beside a folder is the game's mark: a plain file holding the mark's text, or
// nothing yet (a program stopped as it wrote it).
bool is_beside_mark(const std::string& path) {
  if (kit::look_at_entry(path) != kit::entry_kind::file) return false;
  const long long length = kit::plain_file_length(path);
  if (length == 0) return true;
  if (length != static_cast<long long>(sizeof mark_text - 1)) return false;
  std::string text;
  return kit::read_whole_file(path, text) && text == mark_text;
}

// Removes the game's mark from a folder whose files are gone, and the folder when nothing else
// is in it. The mark is moved out beside the folder first and removed after it, so a program
// stopped at any point leaves either a folder holding the mark or an empty one with the moved
// mark beside it, both known as the game's. A folder that stays holds the player's things, and
// from now on is theirs. A file of the game's that another program still holds keeps its name
// after it is removed (Windows), and the mark stays with it, so that the next settling clears
// the folder once it is let go.
void clear_game_folder(const std::string& folder, const std::vector<std::string>& files) {
  for (const std::string& name : files) {
    if (kit::look_at_entry(folder + path_separator + name) != kit::entry_kind::missing) {
      name_uncleared(folder, kit::file_failure::in_use);
      return;
    }
  }
  const std::string mark = folder + path_separator + save_work_mark_name;
  const std::string gone = beside_mark(folder);
  // A name beside the folder that something of the player's holds is never written over: the
  // mark is then removed where it is.
  const bool moved = kit::look_at_entry(gone) == kit::entry_kind::missing && rename_file(mark, gone);
  if (!moved && !delete_file(mark)) {
    name_uncleared(folder, file_failure_cause());
    return;
  }
  const bool removed = remove_empty_folder(folder);
  const kit::file_failure cause = file_failure_cause();
  if (moved && (removed || cause == kit::file_failure::occupied)) delete_file(gone);
  if (removed) return;
  if (cause == kit::file_failure::occupied)
    name_once(folder, "Save: Kept " + shown_name(folder) + ": it holds files that are not the game's.");
  else
    name_uncleared(folder, cause);
}

// A folder of the game's whose mark stands beside it, as a program stopped while making or
// removing it left it: it goes when it is empty (one the player has put something in is
// theirs), or is missing, and the mark after it.
void clear_folder_beside_mark(const std::string& folder) {
  const std::string mark = beside_mark(folder);
  if (!is_beside_mark(mark)) return;
  if (!remove_empty_folder(folder) && file_failure_cause() != kit::file_failure::occupied) {
    name_uncleared(folder, file_failure_cause());
    return;
  }
  if (!delete_file(mark)) name_uncleared(folder, file_failure_cause());
}

// Removes a work folder of the game's with the files it put there; the mark goes last, so that
// a folder stopped halfway is still known as the game's.
void remove_work_folder(const std::string& folder, const std::vector<std::string>& files) {
  for (const std::string& name : files) {
    const std::string path = folder + path_separator + name;
    if (kit::look_at_entry(path) != kit::entry_kind::missing && !delete_file(path)) {
      name_uncleared(folder, file_failure_cause());
      return;
    }
  }
  clear_game_folder(folder, files);
}

// Clears every work folder of the game's at the place, and, given `finish`, finishes its ready
// folders first with it. Folders without the mark are the player's, however they are named, and
// stay untouched. False when a ready folder remains.
bool settle_place(const work_place& place, bool (*finish)(const work_place&, const std::string&)) {
  bool whole = true;
  if (finish) {
    for (int k = 0; k < work_names; ++k) {
      const std::string ready = work_name(place, "ready", k);
      if (game_owned(ready)) whole = finish(place, ready) && whole;
    }
  }
  for (int k = 0; k < work_names; ++k) {
    const std::string work = work_name(place, "new", k);
    if (game_owned(work)) remove_work_folder(work, place.files);
  }
  for (const char* kind : {"ready", "new"})
    for (int k = 0; k < work_names; ++k) clear_folder_beside_mark(work_name(place, kind, k));
  return whole;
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
bool finish_ready_folder(const work_place& place, const std::string& ready) {
  if (!move_ready_files(place.slot, ready)) {
    name_once(ready, "Save: Couldn't finish " + shown_name(ready) + ": " + cause_words(last_failure.cause) + ".");
    return false;
  }
  clear_game_folder(ready, place.files);
  return true;
}

// The first name of the kind that nothing holds, beside it neither, or "" when all are taken.
std::string free_name(const work_place& place, const char* kind) {
  for (int k = 0; k < work_names; ++k) {
    std::string path = work_name(place, kind, k);
    if (kit::look_at_entry(path) == kit::entry_kind::missing &&
        kit::look_at_entry(beside_mark(path)) == kit::entry_kind::missing)
      return path;
  }
  return std::string();
}

// A step on the disk, whose failure's cause is kept in last_failure; answers whether it was done.
bool step_done(bool done) {
  if (!done) fail_on_disk();
  return done;
}

// Makes a file holding the bytes, sent to the disk and closed; false, with the cause kept, when
// any of that fails.
bool write_small_file(const std::string& path, const void* bytes, size_t size) {
  file_handle f = open_file(path, 2, false);
  bool ok = step_done(f != nullptr && write_file_bytes(f, size, bytes) == 0 && sync_file(f));
  if (f && close_file(f) != 0 && ok) ok = step_done(false);
  return ok;
}

// Makes a work folder at the place with the mark in it, both on the disk. The mark is written
// beside the folder's name first and moved in once the folder is made: a folder holding files
// without it would never be taken for the game's, and an empty one is known by the mark beside
// it. The folder's path, or "" (with last_failure set, and nothing left) when it cannot be made.
std::string make_work_folder(const work_place& place) {
  const std::string work = free_name(place, "new");
  if (work.empty()) {
    fail(slot_problem::no_name);
    return work;
  }
  const std::string beside = beside_mark(work);
  const bool marked = write_small_file(beside, mark_text, sizeof mark_text - 1);
  const bool made = marked && step_done(make_folder(work));
  const bool ok = made && step_done(rename_file(beside, work + path_separator + save_work_mark_name)) &&
                  step_done(sync_folder(work));
  if (ok) return work;
  // What was made goes: the folder with its mark, or the folder and the mark beside it.
  const slot_failure kept = last_failure;
  if (game_owned(work)) {
    remove_work_folder(work, place.files);
  } else {
    // The name beside was free before the mark was written there: what stands there now is the
    // game's.
    if (made) remove_empty_folder(work);
    if (kit::look_at_entry(beside) != kit::entry_kind::missing) delete_file(beside);
  }
  last_failure = kept;
  return std::string();
}

// Removes a work folder whose save will not be put in place, keeping the failure that stopped it.
void drop_work_folder(const work_place& place, const std::string& work) {
  const slot_failure kept = last_failure;
  remove_work_folder(work, place.files);
  last_failure = kept;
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
  return settle_place(slot_place(slot), finish_ready_folder);
}

void settle_save_slots() {
  saves_lock held;
  if (!held.held()) return;
  for (int slot = 0; slot < save_slot_count; ++slot) settle_save_slot(slot);
}

std::string saved_file_to_read(int slot, const char* name) {
  const work_place place = slot_place(slot);
  for (int k = 0; k < work_names; ++k) {
    const std::string ready = work_name(place, "ready", k);
    if (!game_owned(ready)) continue;
    const std::string path = ready + path_separator + name;
    if (kit::look_at_entry(path) == kit::entry_kind::file) return path;
  }
  return save_file_path(slot, name);
}

save_transaction::save_transaction(int slot) : slot_(slot) {
  last_failure = {};
  if (!lock_.held()) {
    fail(slot_problem::busy, kit::file_failure::in_use);
    return;
  }
  if (!ensure_save_slot_folder(slot)) {
    fail(slot_problem::no_folder, file_failure_cause());
    return;
  }
  if (!settle_save_slot(slot)) {
    if (last_failure.problem == slot_problem::none) fail(slot_problem::unsettled);
    last_failure.problem = slot_problem::unsettled;
    return;
  }
  work_ = make_work_folder(slot_place(slot));
  buffer_.reset(new (std::nothrow) char[file_buffer_bytes]);
}

save_transaction::~save_transaction() {
  if (!work_.empty()) drop_work_folder(slot_place(slot_), work_);
}

bool save_transaction::file::write(const void* data, size_t bytes) {
  if (write_file_bytes(f_, bytes, data) != 0) return false;
  written_ += static_cast<long long>(bytes);
  return true;
}

save_transaction::file_result save_transaction::write_file(const char* name, bool (*contents)(file& out)) {
  if (work_.empty() || files_written_ >= save_file_count) return file_result::not_opened;
  file out;
  out.f_ = open_file(work_ + path_separator + name, 2, false);
  if (!out.f_) return file_result::not_opened;
  // Without a buffer of its own the C library keeps a few kilobytes, and a save becomes
  // thousands of system calls; none, when the memory cannot be had, only makes the file slower.
  if (buffer_) set_file_buffer(out.f_, buffer_.get(), file_buffer_bytes);
  if (!contents(out)) {
    close_file(out.f_);
    return file_result::contents_failed;
  }
  // Sent to the disk as it is closed, so the folder is whole on the disk before it is put in
  // place.
  const bool synced = sync_file(out.f_);
  const bool closed = close_file(out.f_) == 0;
  if (!synced || !closed) return file_result::not_closed;
  lengths_[files_written_++] = out.written_;
  return file_result::written;
}

commit_result save_transaction::commit() {
  if (work_.empty()) return commit_result::failed;
  const work_place place = slot_place(slot_);
  const std::string work = work_;
  auto give_up = [&] {
    drop_work_folder(place, work);
    work_.clear();
    return commit_result::failed;
  };
  // Only a whole save may become the slot's.
  for (int n = 0; n < save_file_count; ++n) {
    if (n >= files_written_ || kit::plain_file_length(work + path_separator + save_file_names[n]) != lengths_[n]) {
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
  const std::string ready = free_name(place, "ready");
  if (ready.empty()) {
    fail(slot_problem::no_name);
    return give_up();
  }
  if (!rename_file(work, ready)) {
    fail_on_disk();
    return give_up();
  }
  work_.clear();
  // The rename reaches the disk before any of the slot's files is replaced, so that a power cut
  // cannot leave replaced files without the folder that finishes them. A rename that cannot be
  // sent there is taken back: the save failed.
  if (!sync_folder(place.holder)) {
    fail_on_disk();
    if (rename_file(ready, work)) drop_work_folder(place, work);
    return commit_result::failed;
  }
  return finish_ready_folder(place, ready) ? commit_result::placed : commit_result::placed_waiting;
}

bool replace_earned_file(const std::string& folder, const char* name, const void* bytes, size_t size) {
  last_failure = {};
  std::string holder_folder = folder;
  if (holder_folder.size() > 1 && holder_folder.back() == '/') holder_folder.pop_back();
  const work_place place = {holder_folder, name, {name}};
  // Another copy of the game may be writing the same file: its work folder is left to it, and
  // this copy works under the next free name.
  {
    saves_lock held;
    if (held.held()) settle_place(place, nullptr);
  }
  const std::string work = make_work_folder(place);
  if (work.empty()) return false;
  const std::string written = work + path_separator + name;
  // The move reaches the disk before the work folder goes: a power cut in between leaves the
  // new file in place and an empty work folder of the game's, cleared by the next write.
  const bool ok = write_small_file(written, bytes, size) &&
                  step_done(rename_file(written, holder_folder + path_separator + name)) &&
                  step_done(sync_folder(holder_folder));
  drop_work_folder(place, work);
  return ok;
}
