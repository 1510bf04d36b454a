#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// The game's files and folders. One header for every system: folders_posix.cpp answers on
// Linux and the other POSIX systems, folders_windows.cpp on Windows, folders_common.cpp what is
// the same on both. Names are UTF-8 everywhere; on Windows they go through the system's
// wide-character calls, a path given here may separate its parts with '/' or '\', and a path
// answered here separates them with '/', as the game's own paths do.

namespace kit {

// Folder paths here never end in a separator (but for a root such as "/" or "C:/").

// The folder holding the running program; empty when the system cannot say.
std::string program_folder();

// The process's current directory; empty when it cannot be read.
std::string current_directory();

// A path as the player's system writes it, for the texts that name a place to the player: on
// Windows with '\\' between its parts (and none at the end but for a drive's root), elsewhere as
// it is.
std::string system_path(const std::string& path);

// True for an existing file (or a link to one); false for folders and missing paths.
bool file_exists(const std::string& path);
// True for an existing folder (or a link to one).
bool folder_exists(const std::string& path);
// The length in bytes of an existing plain file (or of the file a link leads to); -1 for a
// folder, anything else that is not a plain file, and a missing path.
long long plain_file_length(const std::string& path);

// The names of the plain files in `folder` (and of links to plain files), in the order the
// system lists them. A link that leads nowhere names no file. False, with an errno number in
// `error` (ENOENT for a missing folder), when the folder cannot be opened or its listing breaks
// off.
bool list_plain_files(const std::string& folder, std::vector<std::string>& names, int& error);
// The length in bytes of an open file, from one look at the file itself (no seeking, which
// makes a buffered reader fetch the file's last block only to throw it away); -1 for anything
// but a plain file (a pipe or a device has no length to tell) or when it cannot be told.
long open_file_length(std::FILE* file);

// The user's documents folder. POSIX: XDG_DOCUMENTS_DIR from the environment, else the one
// named in the user-dirs file (user-dirs.dirs in XDG_CONFIG_HOME, else in ~/.config), else
// ~/Documents; only absolute paths count. Windows: the shell's Documents folder. Only an
// existing folder is answered.
std::optional<std::string> documents_folder();

// The user's data home. POSIX: XDG_DATA_HOME when absolute, else ~/.local/share; made (with its
// parents, private to the user) when missing. Windows: the shell's (roaming) Application Data
// folder, made when missing. Nothing when it can be neither named nor made.
std::optional<std::string> data_home_folder();

// Where saves and settings go: the documents folder, else the data home.
std::optional<std::string> save_root_folder();

// Makes one folder; one that already exists counts as made (a link to a folder too). False, with
// last_file_failure set, when there is none.
bool make_directory(const std::string& path);
// Makes a folder and every missing folder above it; one that already exists counts as made.
bool make_directories(const std::string& path);

// Opens a file with a C library mode ("rb", "wb", "r+b" and so on). Every file the game, its
// tools and its tests open goes through here, so that a name in UTF-8 opens on every system (on
// Windows through the wide-character call). On Windows a path whose last name is one the system
// keeps for a device (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, with any extension, in any case)
// opens nothing: a name that came from data would reach the device, not a file. A folder opens
// nothing on any system. nullptr, with last_file_failure set, when the file cannot be opened.
std::FILE* open_file(const std::string& path, const char* mode);
// Reads a whole file into `bytes`. False when it cannot be opened or read to its end.
bool read_whole_file(const std::string& path, std::string& bytes);
// Makes `path` a file holding exactly `size` bytes from `bytes`, emptying one already there.
// False when it cannot be opened or the bytes cannot all be written and closed.
bool write_whole_file(const std::string& path, const void* bytes, std::size_t size);

// Sends what an open file was given to the disk: the C library's buffer to the system, then the
// system's copy to the device (fsync, FlushFileBuffers), so that the bytes outlast a power cut
// and not only a killed program. False, with last_file_failure set, when either step fails.
bool sync_file(std::FILE* file);
// Sends a folder's own entries to the disk (fsync of the folder): the names made, moved or
// removed in it outlast a power cut once this answers true. False for a missing path and for a
// file. Where Windows cannot flush a folder (a file system that refuses it), its answer rests
// on the file system's own journal of names and on moves made with write-through.
bool sync_folder(const std::string& path);

// Why a call on a file or a folder failed, in the terms a player can act on.
enum class file_failure {
  none,
  no_room,    // the disk, or the user's share of it, is full
  read_only,  // the folder or the disk cannot be written (permissions, a read-only disk)
  missing,    // a folder on the way is not there
  occupied,   // something else stands at the name, or a folder to be removed holds something
  in_use,     // another program holds it
  other,
};
// The cause of the last failed call on this thread: the kit's own file and folder calls below,
// and the C library's file calls (fopen, fwrite, fflush, fclose) when asked right after them.
file_failure last_file_failure();

// What stands at a path, looked at without following a link at its last part: a link is a link,
// whatever it leads to (on Windows a symbolic link or a junction; a cloud drive's placeholder is
// the file or folder it stands for). On Windows a name the system will not tell about (a file
// deleted while another program still holds it open, whose name stays taken until then) is
// `other`, never missing.
enum class entry_kind { missing, file, folder, link, other };
entry_kind look_at_entry(const std::string& path);

// Moves a file or a folder to another name in the same folder tree, on one disk. A file at `to`
// is replaced in the same step (a link there is replaced, never what it leads to; Windows' own
// rename in the C library refuses a name that is taken); a folder at `to` is never replaced,
// not even an empty one. On Windows the move is written through to the disk before it answers.
// A move refused because another program holds the file (a backup or sync tool, a virus
// scanner, the indexer: each opens new files for a moment) is tried again, a little later each
// time, for busy_retry_ms in all, before it fails as in_use. False, with last_file_failure set,
// when nothing moved.
bool move_entry(const std::string& from, const std::string& to);
// How long, in milliseconds, a move is tried again while another program holds what it moves.
inline constexpr int busy_retry_ms = 6000;
// The pause before each try again (milliseconds), and the pause itself; tests replace it to see
// the tries and to let go of a file they hold meanwhile. Null pauses on the system's clock.
extern void (*busy_retry_pause)(int ms);
// The pauses of one move's tries, in order: each longer than the one before, up to half a
// second, adding up to busy_retry_ms.
std::vector<int> busy_retry_pauses();
// Waits one such pause: through busy_retry_pause when it is set.
void pause_before_retry(int ms);
// Removes one file, or a link itself (never what it leads to); a missing one (its folder missing
// too) counts as removed. A folder is no file, and stays.
bool remove_file(const std::string& path);
// Removes a folder only when it is empty (a link is not a folder and stays); a missing one
// counts as removed. It can lose nothing.
bool remove_empty_folder(const std::string& path);

// A lock that one copy of the game holds on a folder while it changes what lies there, so that
// a second copy leaves its work alone. It is the system's own lock: it goes with the program,
// however the program ends. It can be taken on a folder that cannot be written.
enum class lock_result {
  taken,
  busy,         // another program holds it
  unsupported,  // the folder's disk keeps no such locks (some network disks)
  failed,       // the folder cannot be opened (see last_file_failure)
};
class folder_lock {
 public:
  folder_lock() = default;
  ~folder_lock() { release(); }
  folder_lock(const folder_lock&) = delete;
  folder_lock& operator=(const folder_lock&) = delete;
  // Tries once, without waiting. A lock already held is released first.
  lock_result take(const std::string& folder);
  void release();
  bool held() const { return handle_ != -1; }

 private:
  // The system's handle: of the open folder (POSIX, whose lock is on the folder itself), or of a
  // mutex named after the folder (Windows, which locks no folder).
  long long handle_ = -1;
};

// Finds the entry (file or folder) `name` inside `folder` ignoring ASCII case, since the
// game's data names files the way a case-blind system let its authors write them. The exact
// name wins; otherwise the first match in byte order (on Windows the file system itself
// ignores case and answers the entry's own spelling). Answers the full path, or nothing when no
// entry matches or `name` is not a single plain name (empty, ".", ".." or with a separator; on
// Windows also with a drive's ':' or a character the system takes as a wildcard).
std::optional<std::string> find_file_ignoring_case(const std::string& folder, const std::string& name);

// The same for a relative path of several names split by '/' or '\', each looked up in turn.
// Absolute paths and "." or ".." parts find nothing.
std::optional<std::string> find_path_ignoring_case(const std::string& folder, const std::string& relative_path);

}  // namespace kit
