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
//  3. a work folder "SaveN.new" is made in the holder, and the game's mark is written in it
//     first: only a folder holding the mark is the game's own;
//  4. the four files are written there, each sent to the disk;
//  5. once all four are there and whole, the work folder is renamed "SaveN.ready" and the holder
//     sent to the disk: from that instant the new save is the slot's;
//  6. each file is moved over the slot's own (the header last), the holder sent to the disk, and
//     only then the mark removed, and the folder with it when nothing else is in it.
// A name the game would use that is held by something not its own (a player's "SaveN.new" file,
// or a folder without the mark) is left alone, and the next name ("SaveN.new2", ...) taken.
//
// Reading sees the slot as its own files overlaid by those a ready folder of the game's still
// holds, so a save whose moves were cut short lists and loads whole even where nothing can be
// tidied (a read-only folder, another copy holding the lock). Settling, at start-up and before
// a slot is listed, loaded or saved into, finishes a ready folder's moves and clears a work
// folder that never became ready, removing only the game's own files and folders that are then
// empty. A folder that cannot be cleared is named once in the log and hides nothing.
#include <string>

#include "kit/folders.h"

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

// The caller holds the lock. Settles the slot and makes its work folder with the mark in it.
// False, with nothing of the new save left, when the slot cannot be settled or the folder made.
bool begin_slot_replacement(int slot);
// Where file `name` of the save being written goes.
std::string staged_save_file_path(int slot, const char* name);
enum class commit_result {
  failed,          // the earlier save stays the slot's; the written one is gone
  placed,          // the new save is the slot's, its files in place
  placed_waiting,  // the new save is the slot's and reads whole, but some of its files wait in
                   // its ready folder to be moved in (the next settling tries again)
};
// Checks that the four files are there with the lengths written, sends the work folder to the
// disk and puts the save in place of the slot's earlier one.
commit_result commit_slot_replacement(int slot, const long long (&lengths)[save_file_count]);
// Removes the save being written, which will not be put in place.
void abandon_slot_replacement(int slot);

// The path a slot's file is read from: the one a ready folder of the game's still holds, else the
// slot's own.
std::string saved_file_to_read(int slot, const char* name);

// Takes the lock if it can, finishes a ready folder's moves and clears the game's leftovers.
// False when a ready folder of the game's remains (its save still reads whole) or the lock is
// another copy's.
bool settle_save_slot(int slot);
// Every slot; at start-up.
void settle_save_slots();
