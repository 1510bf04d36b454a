#pragma once
// Putting a new save in place of a slot's earlier one, so that an interruption at any point (a
// crash, a killed program, a power cut) leaves the slot holding either the earlier save or the
// new one, whole, never a mixture and never nothing.
//
// A save is written into a fresh folder beside the slot, "SaveN.new" in the folder that holds the
// slots (the saved-games folder, or the data folder when the saves go there), and its files and
// that folder are sent to the disk. Then one step puts it in place:
//  - where the system can swap two folders in one step, the new folder and the slot's folder
//    change places, and the earlier save, left under the new folder's name, is removed;
//  - elsewhere, and for saves in the data folder (whose slots are file names, not folders), the
//    new folder is renamed "SaveN.ready": from that instant the new save is the slot's, and its
//    files are moved over the slot's files one by one.
// Whatever an interruption leaves is settled before a slot is listed, loaded or saved into, and
// at start-up: a "SaveN.ready" folder has the files it still holds moved into place, and a
// "SaveN.new" folder (a save cut short, or the earlier save after a swap) is removed. Files that
// earlier builds of the game left set aside ("header.old", "data.new") are put back or removed
// the same way.
#include <string>

inline constexpr int save_file_count = 4;
// The four files of a save, in the order a save writes them.
extern const char* const save_file_names[save_file_count];

// Settles the slot and makes its empty "SaveN.new" folder. False, with nothing written, when the
// slot cannot be settled or the folder cannot be made.
bool begin_slot_replacement(int slot);
// Where file `name` of the save being written goes.
std::string staged_save_file_path(int slot, const char* name);
// Sends the written save's folder to the disk and puts the save in place of the slot's earlier
// one. False when the earlier save stays the slot's (the written one is removed), and also when
// the new save became the slot's but its files could not all be moved yet (the next settling
// finishes them).
bool commit_slot_replacement(int slot);
// Removes the save being written, which will not be put in place.
void abandon_slot_replacement(int slot);

// Brings the slot back to one whole save (or none) after an interrupted replacement and removes
// what the replacement left. False when that could not be finished: the slot then holds no save
// that can be read, and refuses new ones, until it can.
bool settle_save_slot(int slot);
// Every slot; at start-up.
void settle_save_slots();
