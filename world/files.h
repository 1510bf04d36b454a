#pragma once
// Where the game's files live and the five wrappers every file access goes through.
//
// Paths are std::string with "/" between parts. The data folder holds the campaign file, the
// Scripts folder and, when no save root can be used, the save games and the settings file.
// Data written on Windows names files without regard to case, so names that come from data are
// cleaned (sanitize_data_name) and looked up case-insensitively (find_in_folder).

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "kit/folders.h"

struct zone_record;

// The separator between path parts.
extern const char path_separator[];
// The data folder, ending with the separator.
extern std::string data_folder;
// Every data folder looked for at start-up, in the order looked, each ending with the separator:
// the one in the current directory, then, when that is missing, the one beside the program.
extern std::vector<std::string> data_folders_looked_in;
// The user's save root (documents, else application data); empty when none.
extern std::string save_root;
// 1 while save games and settings go below the save root; cleared when no save root can be
// found or the company or saved-games folder cannot be made.
extern uint8_t save_root_ok;
// Where the saves went when that is not the Documents folder (no Documents folder, or the game's
// folder could not be made there), with the folder, for the title's message line; empty when
// they are where the player's documentation says. The title clears it once play begins, so the
// player is told once a run.
extern std::string save_place_note;

constexpr int save_slot_count = 20;

// At start-up: data folder (the working folder's, else the one beside the program), save root,
// save folders. The slots are settled after a save that was interrupted (world/save_slots.h)
// once the message log is set up.
void init_file_paths();
// The same from given folders (the platform look-ups answer these); a look-up that found
// nothing is passed as std::nullopt. Tests use it directly.
//
// The data folder is "Druvel 2 Files" in the current directory; when there is none there, the
// one beside the program (`program_dir`, empty for none), so that a shortcut or a launcher that
// starts the game in another folder finds it. When neither is there, the current directory's.
// The save root is the Documents folder; when the game's folders cannot be made there (no
// Documents folder, a file in the way, a folder the system keeps programs from writing), the
// application data folder; when they cannot be made there either, saves go to the data folder.
void init_file_paths_from(const std::string& current_dir, const std::optional<std::string>& documents,
                          const std::optional<std::string>& app_data, const std::string& program_dir = "");
// Creates the company folder, the saved-games folder and Save0 to Save19 below the save root.
// A folder that already exists counts as made. When either of the first two cannot be made the
// save root is unusable (save_root_ok cleared); a slot folder that cannot be made affects only
// its own slot, which ensure_save_slot_folder tries again when the slot is saved into. False
// when any folder is missing.
bool create_save_folders();
// Whether the slot's folder is there to save into, making it when it is not (always true while
// the saves go to the data folder).
bool ensure_save_slot_folder(int slot);

// The path of one of a save slot's four files ("header", "data", "items", "journal").
std::string save_file_path(int slot, const char* file_name);
// The folder that holds the saved-games folders and the settings file, ending with the
// separator, or the data folder when the save root is unusable.
std::string saved_games_folder();

// A file or folder as the player's system writes it, for a text that names it: without a
// closing separator, and on Windows with '\\' between the names.
std::string shown_path(const std::string& path);

// A name from data made safe to use as a file name: lower-case ASCII letters, digits, '_',
// '-', '.' and space only (other characters dropped), no ".." and no separators. Empty when
// nothing usable is left.
std::string sanitize_data_name(const std::string& name);
// The path of `name` inside `folder` (folder ends with the separator), matched without regard
// to case when the exact name is missing. Answers folder + name when nothing matches.
std::string find_in_folder(const std::string& folder, const std::string& name);

using file_handle = std::FILE*;

// Opens the data folder + name when in_data_folder is set, else name itself; mode 1 reads
// ("rb"), any other mode writes ("wb", emptying the file). nullptr when it cannot be opened.
// Reading inside the data folder matches the name's parts without regard to case.
file_handle open_file(const std::string& name, int mode, bool in_data_folder);
// Each answers 0 on success and 1 on failure; a count of bytes is read or written whole.
int read_file_bytes(file_handle f, size_t count, void* buffer);
int write_file_bytes(file_handle f, size_t count, const void* buffer);
int close_file(file_handle f);
// Mode 1 from the start, 2 from the end, 3 from the current position; another mode does
// nothing and answers 0.
int set_file_pos(file_handle f, int mode, long offset);
// The length in bytes of a file opened for reading, its position untouched; -1 when it is not a
// plain file or its length cannot be told.
long file_length(file_handle f);
// Gives an open file the caller's buffer of `bytes` (before its first read or write), so a file
// read or written in many records goes to the system in few large pieces. The buffer must
// outlive the file: the C library keeps using it until the file is closed. 0 on success, 1 on
// failure.
int set_file_buffer(file_handle f, char* buffer, size_t bytes);
// Sends an open file's reads straight to the system (before its first read), for a file read
// whole in one piece: a buffer would only be sized with a look at the file and then copied
// from. 0 on success, 1 on failure.
int set_file_unbuffered(file_handle f);
// Removes a file (a link itself, never what it leads to); true when it is gone (or was never
// there).
bool delete_file(const std::string& path);
// Moves a finished file (or a folder) into place over any older file, in one step; a folder at
// the new name is never replaced. True on success.
bool rename_file(const std::string& from, const std::string& to);
// Whether a plain file is there.
bool file_exists(const std::string& path);
// Whether a folder is there.
bool folder_exists(const std::string& path);
// Makes one folder; one that is already there counts as made.
bool make_folder(const std::string& path);
// Removes a folder only when it is empty; true when it is gone (or was never there).
bool remove_empty_folder(const std::string& path);
// Sends an open file's bytes, or a folder's entries, to the disk so that they outlast a power
// cut, not only a killed program; true on success.
bool sync_file(file_handle f);
bool sync_folder(const std::string& path);
// Why the last wrapper above that failed (opening for writing, a write, a close, a sync, a move,
// a removal, a folder made) failed; asked right after the failure.
kit::file_failure file_failure_cause();

// Failures the disk can give, made on purpose, and the points at which a program can be
// stopped: tests set this to see what an interrupted save leaves behind. When set, it is asked
// before every step that changes what lies on the disk (opening a file for writing, each
// write_file_bytes, each sync of a file or a folder, each move and removal, each folder made);
// when it answers true that step fails at once, changes nothing, and gives file_fault_cause as
// its cause. Null in the game.
enum class file_operation { open, write, sync, rename, remove, make_folder };
extern bool (*file_fault_hook)(file_operation operation);
extern kit::file_failure file_fault_cause;

// The campaign file and its layout.
constexpr const char* campaign_file_name = "Dv2ScenData.dat";
constexpr long campaign_header_bytes = 4456;
constexpr long campaign_zone_bytes = 284652;

// Reads the campaign header; a failure is fatal. True when it was read.
bool load_campaign_header();
// Reads zone n into the current zone record. On any failure the record is left as it was
// (a fatal error is raised) and the answer is false.
bool load_campaign_zone(int n);
// Reads zone n as the file holds it, placements naming no type included, into out, with the same
// fatal errors. On failure out may hold part of the zone: read into a scratch record. The checker
// reads through this so it can name each such placement where the game would only leave it out.
bool read_campaign_zone(int n, zone_record& out);
// The same from a campaign file the caller opened (open_file) and still owns, so that one who
// reads every zone opens the file once. The file stays open whatever the answer.
bool read_campaign_zone_from(file_handle f, int n, zone_record& out);

// Asks the window to show the finished frame at once (the loading screen's progress).
void present_window();
