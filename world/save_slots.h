#pragma once
// Putting a new save in place of a slot's earlier one, so that an interruption at any point (a
// crash, a killed program, a power cut) leaves the slot holding either the earlier save or the
// new one, whole, never a mixture and never nothing; and so that a save replaces the slot's four
// files and nothing else: whatever a player, a backup or a sync program keeps in or beside a
// slot stays, and nothing is ever removed through a link.
//
// The slot's files lie in its holder: the slot's folder "SaveN" in the saved-games folder (a
// link to a folder elsewhere serves like any folder), or the data folder itself, where the files
// are named "SaveN" followed by the file's name. The work of a save is done inside the holder,
// so every move stays on one disk:
//  1. the saved-games lock is taken (saves_lock), so a second copy of the game leaves it alone;
//  2. the slot is settled (below);
//  3. a work folder "SaveN.new" is made in the holder with the game's mark in it before anything
//     else: the mark is written beside the folder's name first ("SaveN.new.mark") and moved in
//     once the folder is made. Only a folder holding the mark, or an empty one with the mark
//     beside it, is the game's own: a player's folder of the same name, even an empty one,
//     stays;
//  4. the four files are written there, each sent to the disk;
//  5. once all four are there and whole, the work folder is renamed "SaveN.ready" and the holder
//     sent to the disk: from that instant the new save is the slot's;
//  6. each file is moved over the slot's own (the header last), the holder sent to the disk, and
//     only then the mark moved out beside the folder, the folder removed when nothing else is in
//     it, and the mark after it.
// A move refused because another program holds a file is tried again for several seconds
// (kit::move_entry) before the save says that another program is using it; what is left waits
// for the next settling, which finishes or clears it once the file is let go.
// A name the game would use that is held by something not its own (a player's "SaveN.new" file,
// or a folder without the mark) is left alone, and the next name ("SaveN.new2", ...) taken.
//
// Reading sees the slot as its own files overlaid by those a ready folder of the game's still
// holds, so a save whose moves were cut short lists and loads whole even where nothing can be
// tidied (a read-only folder, another copy holding the lock). Settling, at start-up and before
// a slot is listed, loaded or saved into, finishes a ready folder's moves and clears a work
// folder that never became ready, removing only the game's own files and folders that are then
// empty. A folder that cannot be cleared is named once in the log and hides nothing.
#include <cstddef>
#include <memory>
#include <string>

#include "kit/folders.h"
#include "world/files.h"

inline constexpr int save_file_count = 4;
// The four files of a save, in the order a save writes them.
extern const char* const save_file_names[save_file_count];
// The file by which a work folder is known as the game's own.
extern const char* const save_work_mark_name;

// Holds the saved-games folder's lock while it lives, when it can be had at once; nested locks
// in one copy of the game share the one lock.
class saves_lock {
 public:
  saves_lock();
  ~saves_lock();
  saves_lock(const saves_lock&) = delete;
  saves_lock& operator=(const saves_lock&) = delete;
  // Whether this copy may change what lies in the saved-games folder: it holds the lock, or the
  // folder's disk keeps no locks (or the folder cannot be opened, and any change fails on its
  // own).
  bool held() const { return held_; }
  // Another copy of the game holds the lock.
  bool busy() const { return !held_; }

 private:
  bool held_ = false;
};

// Why the last step of a replacement failed.
enum class slot_problem {
  none,
  busy,        // another copy of the game holds the lock
  no_folder,   // the slot's folder is missing and cannot be made: see cause
  unsettled,   // an earlier save of the slot's could not be moved in yet
  no_name,     // every name the game could work under is taken by something of the player's
  disk,        // a step on the disk failed: see cause
  incomplete,  // a written file is not all there
};
struct slot_failure {
  slot_problem problem = slot_problem::none;
  kit::file_failure cause = kit::file_failure::none;
};
slot_failure last_slot_failure();

enum class commit_result {
  failed,          // the earlier save stays the slot's; the written one is gone
  placed,          // the new save is the slot's, its files in place
  placed_waiting,  // the new save is the slot's and reads whole, but some of its files wait in
                   // its ready folder to be moved in (the next settling tries again)
};

// One save of a slot, read as it runs: begun (steps 1-3 above), each of the four files written
// in order, committed (steps 5-6). A save dropped before it is committed leaves nothing of
// itself: the slot holds its earlier save.
class save_transaction {
 public:
  // Takes the lock, makes the slot's folder when it is missing, settles the slot and makes the
  // work folder with the mark in it. See begun() and last_slot_failure().
  explicit save_transaction(int slot);
  ~save_transaction();
  save_transaction(const save_transaction&) = delete;
  save_transaction& operator=(const save_transaction&) = delete;
  bool begun() const { return !work_.empty(); }

  // One file being written: what its writer hands on, in the pieces the writer chooses.
  class file {
   public:
    // False when the disk refuses the piece (file_failure_cause says why).
    bool write(const void* data, size_t bytes);

   private:
    friend class save_transaction;
    file_handle f_ = nullptr;
    long long written_ = 0;
  };
  // Where writing a file stopped.
  enum class file_result { written, not_opened, contents_failed, not_closed };
  // Writes the next of the four files: opened in the work folder, filled by `contents` (which
  // answers false on a write that failed), sent to the disk and closed. The causes of failures
  // on the disk are in file_failure_cause().
  file_result write_file(const char* name, bool (*contents)(file& out));
  // Checks that the four files are there with the lengths written, and puts the save in place
  // of the slot's earlier one.
  commit_result commit();

 private:
  int slot_;
  saves_lock lock_;
  std::string work_;
  // The files' buffer: a save's data file goes out in about 1500 records, which a buffer of a
  // megabyte turns into a dozen calls on the system.
  std::unique_ptr<char[]> buffer_;
  int files_written_ = 0;
  long long lengths_[save_file_count] = {};
};

// The path a slot's file is read from: the one a ready folder of the game's still holds, else the
// slot's own.
std::string saved_file_to_read(int slot, const char* name);

// Takes the lock if it can, finishes a ready folder's moves and clears the game's leftovers.
// False when a ready folder of the game's remains (its save still reads whole) or the lock is
// another copy's.
bool settle_save_slot(int slot);
// Every slot; at start-up, once the message log can hold what it names.
void settle_save_slots();

// A file that holds what the player earned (the settings file, with every medal) replaced as a
// save is, so that a power cut leaves the earlier file or the new one, whole: written into a
// work folder of the game's own beside it ("<name>.new", marked as the game's; the next name when
// something of the player's holds that one), sent to the disk, moved over the earlier file in
// one step, the folder holding both sent to the disk, and the work folder removed. A work folder
// of the game's that an interruption left is cleared first. `folder` ends with the separator.
// False, with last_slot_failure() saying why, when the earlier file stays.
bool replace_earned_file(const std::string& folder, const char* name, const void* bytes, size_t size);
