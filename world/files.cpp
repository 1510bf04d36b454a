#include "world/files.h"

#include <cctype>
#include <cstdio>
#include <memory>

#include "kit/folders.h"
#include "kit/window.h"
#include "world/error_routines.h"
#include "world/zone.h"

const char path_separator[] = "/";
std::string data_folder;
std::vector<std::string> data_folders_looked_in;
std::string save_root;
uint8_t save_root_ok = 1;
std::string save_place_note;
bool (*file_fault_hook)(file_operation operation) = nullptr;

namespace {

const char* const company_folder = "Brackmoor Software";
const char* const saved_games_folder_name = "Druvel 2 Saved Games";
const char* const data_folder_name = "Druvel 2 Files";

std::string with_separator(const std::string& folder) {
  if (!folder.empty() && folder.back() == '/') return folder;
  return folder + path_separator;
}

// Closes the file when one is open, raises the fatal error and answers false.
bool give_up(file_handle f, const char* text) {
  if (f) close_file(f);
  fatal_error(text);
  return false;
}

std::string without_separator(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

void choose_data_folder(const std::string& current_dir, const std::string& program_dir) {
  data_folders_looked_in.clear();
  const std::string here = with_separator(current_dir) + data_folder_name + path_separator;
  data_folder = here;
  data_folders_looked_in.push_back(here);
  if (program_dir.empty() || kit::folder_exists(without_separator(here))) return;
  const std::string beside = with_separator(program_dir) + data_folder_name + path_separator;
  if (beside == here) return;
  data_folders_looked_in.push_back(beside);
  if (kit::folder_exists(without_separator(beside))) data_folder = beside;
}

// The Documents folder first, then the application data folder: the first where the game's
// folders can be made is the save root. Saves kept anywhere but in the Documents folder, where
// the player's documentation says they are, are named once on the title.
void choose_save_root(const std::optional<std::string>& documents, const std::optional<std::string>& app_data) {
  save_root.clear();
  save_root_ok = 0;
  save_place_note.clear();
  const bool has_documents = documents && !documents->empty();
  for (const std::optional<std::string>* root : {&documents, &app_data}) {
    if (!*root || (*root)->empty()) continue;
    save_root = **root;
    save_root_ok = 1;
    create_save_folders();
    if (save_root_ok) break;
  }
  if (save_root_ok && has_documents && save_root == *documents) return;
  const std::string where = "\"" + shown_path(saved_games_folder()) + "\"";
  if (!save_root_ok)
    save_place_note = "Saved games and settings are kept in the game's own folder, " + where +
                      ": the game could not make its folder in your Documents folder or in the application data "
                      "folder. Removing or replacing the game's folder deletes them.";
  else if (has_documents)
    save_place_note = "Saved games and settings are kept in " + where +
                      ": the game could not make its folder in your Documents folder.";
  else
    save_place_note = "Saved games and settings are kept in " + where + ": there is no Documents folder.";
}

}  // namespace

std::string shown_path(const std::string& path) { return kit::system_path(without_separator(path)); }

void init_file_paths_from(const std::string& current_dir, const std::optional<std::string>& documents,
                          const std::optional<std::string>& app_data, const std::string& program_dir) {
  choose_data_folder(current_dir, program_dir);
  choose_save_root(documents, app_data);
}

void init_file_paths() {
  std::string current = kit::current_directory();
  if (current.empty()) current = ".";
  init_file_paths_from(current, kit::documents_folder(), kit::data_home_folder(), kit::program_folder());
}

bool create_save_folders() {
  std::string path = with_separator(save_root) + company_folder;
  bool ok = kit::make_directory(path);
  if (ok) {
    path.append(path_separator).append(saved_games_folder_name);
    ok = kit::make_directory(path);
  }
  if (!ok) {
    save_root_ok = 0;
    return false;
  }
  // One slot folder that cannot be made (a read-only folder that lost it) must not send the
  // settings and every other save to the data folder: only that slot is affected.
  for (int n = 0; n < save_slot_count; ++n)
    if (!kit::make_directory(path + path_separator + "Save" + std::to_string(n))) ok = false;
  return ok;
}

bool ensure_save_slot_folder(int slot) {
  if (!save_root_ok) return true;
  const std::string folder = saved_games_folder() + "Save" + std::to_string(slot);
  if (kit::folder_exists(folder)) return true;
  if (!make_folder(folder)) return false;
  // The new folder's name reaches the disk before a save is put in it.
  std::string parent = saved_games_folder();
  parent.pop_back();
  return sync_folder(parent);
}

std::string saved_games_folder() {
  if (!save_root_ok) return data_folder;
  return with_separator(save_root) + company_folder + path_separator + saved_games_folder_name + path_separator;
}

std::string save_file_path(int slot, const char* file_name) {
  const std::string n = std::to_string(slot);
  if (!save_root_ok) return data_folder + "Save" + n + file_name;
  return saved_games_folder() + "Save" + n + path_separator + file_name;
}

std::string sanitize_data_name(const std::string& name) {
  std::string out;
  for (unsigned char c : name) {
    c = static_cast<unsigned char>(std::tolower(c));
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == ' ')
      out += static_cast<char>(c);
  }
  if (out.find("..") != std::string::npos) return std::string();
  if (out.find_first_not_of(". ") == std::string::npos) return std::string();
  return out;
}

std::string find_in_folder(const std::string& folder, const std::string& name) {
  if (kit::file_exists(folder + name) || kit::folder_exists(folder + name)) return folder + name;
  std::string base = folder;
  if (base.size() > 1 && base.back() == '/') base.pop_back();
  if (auto found = kit::find_path_ignoring_case(base, name)) return *found;
  return folder + name;
}

namespace {

kit::file_failure failure_cause = kit::file_failure::none;

// Keeps the system's word on the call that just failed; answers `result`, the failure.
template <class T>
T failed_with(T result) {
  failure_cause = kit::last_file_failure();
  return result;
}

bool fault_made(file_operation operation) {
  if (!file_fault_hook || !file_fault_hook(operation)) return false;
  failure_cause = file_fault_cause;
  return true;
}

}  // namespace

kit::file_failure file_fault_cause = kit::file_failure::other;

kit::file_failure file_failure_cause() { return failure_cause; }

file_handle open_file(const std::string& name, int mode, bool in_data_folder) {
  if (mode != 1 && fault_made(file_operation::open)) return nullptr;
  file_handle f = nullptr;
  if (!in_data_folder) {
    f = kit::open_file(name, mode == 1 ? "rb" : "wb");
  } else if (mode != 1) {
    f = kit::open_file(data_folder + name, "wb");
  } else {
    // The name as written is tried first: it is almost always right, and opening it answers what
    // looking it up first would. Only a miss looks for it without regard to case.
    f = kit::open_file(data_folder + name, "rb");
    if (!f) {
      const std::string found = find_in_folder(data_folder, name);
      if (found == data_folder + name) return nullptr;
      f = kit::open_file(found, "rb");
    }
  }
  return f ? f : failed_with(f);
}

int read_file_bytes(file_handle f, size_t count, void* buffer) {
  if (!f) return 1;
  if (count == 0) return 0;
  // Byte by byte, so a short read leaves exactly the bytes that were there in the buffer.
  return std::fread(buffer, 1, count, f) == count ? 0 : 1;
}

int write_file_bytes(file_handle f, size_t count, const void* buffer) {
  if (!f) return 1;
  if (fault_made(file_operation::write)) return 1;
  if (count == 0) return 0;
  return std::fwrite(buffer, count, 1, f) == 1 ? 0 : failed_with(1);
}

int close_file(file_handle f) {
  if (!f) return 1;
  return std::fclose(f) == 0 ? 0 : failed_with(1);
}

int set_file_pos(file_handle f, int mode, long offset) {
  int whence;
  switch (mode) {
    case 1: whence = SEEK_SET; break;
    case 2: whence = SEEK_END; break;
    case 3: whence = SEEK_CUR; break;
    default: return 0;
  }
  if (!f) return 1;
  return std::fseek(f, offset, whence) == 0 ? 0 : 1;
}

long file_length(file_handle f) { return kit::open_file_length(f); }

bool file_exists(const std::string& path) { return kit::file_exists(path); }

int set_file_buffer(file_handle f, char* buffer, size_t bytes) {
  if (!f || !buffer || bytes == 0) return 1;
  return std::setvbuf(f, buffer, _IOFBF, bytes) == 0 ? 0 : 1;
}

int set_file_unbuffered(file_handle f) {
  if (!f) return 1;
  return std::setvbuf(f, nullptr, _IONBF, 0) == 0 ? 0 : 1;
}

bool delete_file(const std::string& path) {
  if (fault_made(file_operation::remove)) return false;
  return kit::remove_file(path) || failed_with(false);
}

bool rename_file(const std::string& from, const std::string& to) {
  if (fault_made(file_operation::rename)) return false;
  return kit::move_entry(from, to) || failed_with(false);
}

bool folder_exists(const std::string& path) { return kit::folder_exists(path); }

bool make_folder(const std::string& path) {
  if (fault_made(file_operation::make_folder)) return false;
  return kit::make_directory(path) || failed_with(false);
}

bool remove_empty_folder(const std::string& path) {
  if (fault_made(file_operation::remove)) return false;
  return kit::remove_empty_folder(path) || failed_with(false);
}

bool sync_file(file_handle f) {
  if (!f || fault_made(file_operation::sync)) return false;
  return kit::sync_file(f) || failed_with(false);
}

bool sync_folder(const std::string& path) {
  if (fault_made(file_operation::sync)) return false;
  return kit::sync_folder(path) || failed_with(false);
}

bool load_campaign_header() {
  file_handle f = open_file(campaign_file_name, 1, true);
  if (!f) return give_up(f, "Couldn't open campaign file.");
  // One read of the header's size, not two of a buffer's.
  set_file_unbuffered(f);
  // Read into a scratch copy first: a short file leaves the header in use untouched.
  auto header = std::make_unique<campaign_header_record>();
  if (read_file_bytes(f, sizeof(campaign_header_record), header.get()) != 0)
    return give_up(f, "Couldn't read from campaign file.");
  close_file(f);
  terminate_campaign_texts(*header);
  campaign_header = *header;
  return true;
}

bool read_campaign_zone_from(file_handle f, int n, zone_record& out) {
  const auto fail = [](const char* text) {
    fatal_error(text);
    return false;
  };
  // A position that cannot be set stops the load: reading from wherever the file happens to
  // stand would fill the zone with the wrong bytes. A negative zone has no position at all, and
  // one past the header's last is not sought: its position would not fit the offset where a long
  // is 32 bits (Windows), and could wrap round into another zone's bytes.
  if (n < 0 ||
      (n < max_zones && set_file_pos(f, 1, campaign_header_bytes + static_cast<long>(n) * campaign_zone_bytes) != 0))
    return fail("Load zone error: Couldn't set campaign file position.");
  // A zone beyond the 100 the header can list lies beyond any campaign file's end: it fails as
  // the read past the end would. Read straight into the caller's record: the game's loader
  // passes a scratch record and puts it in play only once the read succeeded, and the checker
  // looks at no zone that failed.
  if (n >= max_zones || read_file_bytes(f, sizeof(zone_record), &out) != 0) {
    // The player is told which file to look at, and whether it was cut short.
    const std::string file = shown_path(data_folder + campaign_file_name);
    const long length = file_length(f);
    const long long end = campaign_header_bytes + (static_cast<long long>(n) + 1) * campaign_zone_bytes;
    const std::string text = length >= 0 && length < end ? "Load zone error: Couldn't read zone. The campaign file \"" +
                                                               file + "\" ends before zone " + std::to_string(n) + "."
                                                         : "Load zone error: Couldn't read zone. The campaign file \"" +
                                                               file + "\" could not be read.";
    return fail(text.c_str());
  }
  terminate_zone_texts(out);
  return true;
}

bool read_campaign_zone(int n, zone_record& out) {
  file_handle f = open_file(campaign_file_name, 1, true);
  if (!f) return give_up(f, "Couldn't open campaign file.");
  // The zone is read whole: a buffer would only add a read of its own for the last bytes.
  set_file_unbuffered(f);
  if (!read_campaign_zone_from(f, n, out)) {
    close_file(f);
    return false;
  }
  if (close_file(f) != 0) fatal_error("Load zone error: Couldn't close zone.");
  return true;
}

bool load_campaign_zone(int n) {
  auto zone = std::make_unique<zone_record>();
  if (!read_campaign_zone(n, *zone)) return false;
  // A placement naming no type would be saved with the zone and make the save unloadable; it
  // is left out here, where it comes in, and the player is told once.
  if (clear_unknown_placements(*zone) > 0) print_error_message("Load zone error: Unknown placements were left out.");
  current_zone_record = *zone;
  return true;
}

void present_window() {
  // The loading screen calls this between steps of long work; with no window open (tests,
  // tools) there is nothing to show.
  if (kit::window* w = kit::window::current()) w->flip();
}
