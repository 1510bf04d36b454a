#include "world/save_slots.h"

#include "world/files.h"

const char* const save_file_names[save_file_count] = {"header", "data", "items", "journal"};

namespace {

// Earlier builds moved the four files one at a time, setting the earlier ones aside under this
// suffix and bringing the new ones in from the other.
constexpr const char* legacy_old_suffix = ".old";
constexpr const char* legacy_new_suffix = ".new";

// The folder that holds the slots, without its closing separator (a folder is synced by that
// name).
std::string slots_folder() {
  std::string folder = saved_games_folder();
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string slot_name(int slot) { return "Save" + std::to_string(slot); }

// The save being written, and the written save whose files are on their way into the slot.
std::string stage_folder(int slot) { return slots_folder() + path_separator + slot_name(slot) + ".new"; }
std::string ready_folder(int slot) { return slots_folder() + path_separator + slot_name(slot) + ".ready"; }

// The folder that holds the slot's own files: its folder, or the data folder itself.
std::string slot_files_folder(int slot) {
  if (!save_root_ok) return slots_folder();
  return slots_folder() + path_separator + slot_name(slot);
}

// Moves the files a "ready" folder still holds over the slot's files, the header last, then
// removes the folder. True when nothing is left to move.
bool finish_ready_save(int slot) {
  const std::string ready = ready_folder(slot);
  if (!folder_exists(ready)) return true;
  if (!ensure_save_slot_folder(slot)) return false;
  bool moved = true;
  for (int n = 1; n <= save_file_count; ++n) {
    const char* name = save_file_names[n % save_file_count];
    const std::string from = ready + path_separator + name;
    if (file_exists(from) && !rename_file(from, save_file_path(slot, name))) moved = false;
  }
  if (!moved) return false;
  // The moves reach the disk before the folder that marks them as still due goes.
  sync_folder(slot_files_folder(slot));
  if (!remove_folder(ready)) return false;
  sync_folder(slots_folder());
  return true;
}

// What an earlier build left when it was stopped while moving files one at a time: with the new
// header not yet in place (it came last) the earlier files are put back over whatever came in;
// with it in place the new save is whole and the earlier files go. Files that never came in go.
bool settle_legacy_files(int slot) {
  bool ok = true;
  const bool new_header_in = file_exists(save_file_path(slot, save_file_names[0]));
  for (const char* name : save_file_names) {
    const std::string path = save_file_path(slot, name);
    const std::string old_path = path + legacy_old_suffix;
    if (file_exists(old_path)) ok = (new_header_in ? delete_file(old_path) : rename_file(old_path, path)) && ok;
    if (file_exists(path + legacy_new_suffix)) ok = delete_file(path + legacy_new_suffix) && ok;
  }
  return ok;
}

}  // namespace

bool settle_save_slot(int slot) {
  if (slot < 0 || slot >= save_slot_count) return false;
  const bool finished = finish_ready_save(slot);
  const bool cleared = !folder_exists(stage_folder(slot)) || remove_folder(stage_folder(slot));
  return settle_legacy_files(slot) && finished && cleared;
}

void settle_save_slots() {
  for (int slot = 0; slot < save_slot_count; ++slot) settle_save_slot(slot);
}

bool begin_slot_replacement(int slot) {
  if (!settle_save_slot(slot)) return false;
  return make_folder(stage_folder(slot));
}

std::string staged_save_file_path(int slot, const char* name) { return stage_folder(slot) + path_separator + name; }

void abandon_slot_replacement(int slot) { remove_folder(stage_folder(slot)); }

bool commit_slot_replacement(int slot) {
  const std::string stage = stage_folder(slot);
  // The written files were each sent to the disk as they were closed; their names in the new
  // folder go now, so that the folder is whole on the disk before it is put anywhere.
  if (!sync_folder(stage)) {
    abandon_slot_replacement(slot);
    return false;
  }
  if (save_root_ok && exchange_folders(stage, slot_files_folder(slot))) {
    sync_folder(slots_folder());
    // The earlier save now lies under the new folder's name; a leftover is settled later.
    abandon_slot_replacement(slot);
    return true;
  }
  // The rename is the moment the new save becomes the slot's; it reaches the disk before any of
  // the slot's files is replaced, so that a power cut cannot leave replaced files without the
  // folder that finishes them.
  if (!rename_file(stage, ready_folder(slot))) {
    abandon_slot_replacement(slot);
    return false;
  }
  sync_folder(slots_folder());
  return finish_ready_save(slot);
}
