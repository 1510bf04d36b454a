// The game's files and folders on Windows: every name goes through the system's wide-character
// calls, the user's folders come from the shell, and the file system's own case-blindness finds
// a name however its parts are written.
#include <windows.h>
#include <io.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kit/folders.h"
#include "kit/wide_text.h"

namespace kit {

namespace {

// A path as the game writes it: '/' between its parts and none at its end, but for a root
// ("C:/", "/"), which names a different folder without it.
std::string game_path(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  while (path.size() > 1 && path.back() == '/' && !(path.size() == 3 && path[1] == ':')) path.pop_back();
  return path;
}

std::optional<std::string> game_path(const wchar_t* path, std::size_t length) {
  std::optional<std::string> narrow = from_wide(path, length);
  if (!narrow || narrow->empty()) return std::nullopt;
  return game_path(*narrow);
}

// What lies at a path, seen through the system's handle to it: a link (a symbolic link or a
// junction) answers for what it leads to, as the system opens it there.
struct entry_info {
  bool folder = false;
  bool plain_file = false;  // a file on a disk: not a folder, a device or a pipe
  unsigned long long bytes = 0;
};

std::optional<entry_info> look_at(const std::string& path) {
  const std::optional<std::wstring> name = to_wide(path);
  if (!name || name->empty()) return std::nullopt;
  // No access asked for but the attributes: it opens whatever others hold the file open for.
  const HANDLE handle = CreateFileW(name->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(handle, &info) != 0;
  const DWORD type = GetFileType(handle);
  CloseHandle(handle);
  entry_info entry;
  if (known) {
    entry.folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.plain_file = !entry.folder && type == FILE_TYPE_DISK;
    entry.bytes = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  }
  return entry;
}

// The user's share of the disk is used up (ERROR_DISK_QUOTA_EXCEEDED, which the MinGW headers
// do not name).
constexpr DWORD error_disk_quota_exceeded = 1295;

// The errno number of a system error, for the callers that tell a missing folder from the rest.
int errno_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return ENOENT;
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    // The user's share of the disk is used up: for the player, as full as a full disk.
    case error_disk_quota_exceeded: return ENOSPC;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: return EEXIST;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    // Another program holds the file open without sharing it, or holds a lock on its bytes: it
    // is in use, not shut to this user.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EBUSY;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_INVALID_NAME: return EINVAL;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    default: return EIO;
  }
}

// Answers false, with errno set from the system's error, for last_file_failure.
bool failed_with_system_error() {
  errno = errno_of(GetLastError());
  return false;
}

char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether the last name of a path is one the system keeps for a device: opened, it reaches the
// console, a printer port or the null device in whatever folder it is named. The system reads
// the name up to its first '.' or ':', with the spaces at its end dropped, in any case: "nul",
// "Con.txt", "COM1 .dat" and "aux:" are all devices. The serial and printer ports take the
// superscript digits one to three as well as 0 to 9.
bool names_a_device(const std::string& path) {
  const std::string::size_type separator = path.find_last_of("/\\");
  std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
  // A drive-relative name ("C:nul") names the device as well.
  if (name.size() >= 2 && name[1] == ':') name.erase(0, 2);
  name = name.substr(0, name.find_first_of(".:"));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  for (char& c : name) c = upper_ascii(c);
  static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
  for (const char* device : devices)
    if (name == device) return true;
  if (name.compare(0, 3, "COM") != 0 && name.compare(0, 3, "LPT") != 0) return false;
  const std::string number = name.substr(3);
  return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\u00b9" || number == "\u00b2" ||
         number == "\u00b3";
}

// One name that cannot reach outside its folder or be read as more than a name: no separator,
// no drive or stream (':'), none of the characters FindFirstFileW takes as wildcards, no
// control character, not "." or "..", and no device.
bool is_plain_name(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name)
    if (c < 32 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
        c == '|')
      return false;
  return !names_a_device(name);
}

// The shell's folder for `id`; nothing when the shell has none or its path cannot be named in
// UTF-8.
std::optional<std::string> known_folder(REFKNOWNFOLDERID id, DWORD flags) {
  PWSTR path = nullptr;
  std::optional<std::string> answer;
  if (SUCCEEDED(SHGetKnownFolderPath(id, flags, nullptr, &path)) && path != nullptr)
    answer = game_path(path, std::wcslen(path));
  CoTaskMemFree(path);
  return answer;
}

// The system's handle of an open C file; INVALID_HANDLE_VALUE when it has none.
HANDLE handle_of(std::FILE* file) {
  const int descriptor = _fileno(file);
  if (descriptor < 0) return INVALID_HANDLE_VALUE;
  return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

// Whether a reparse point is a link: a symbolic link or a junction names another entry (the
// system calls such a tag a name surrogate). The other reparse points are the file or folder
// itself, kept in another way: a cloud drive's placeholder (a Documents folder kept in the
// cloud holds nothing else), a deduplicated file. One that cannot be told is taken for a link,
// which nothing ever goes through.
bool is_link_point(const std::wstring& name) {
  const HANDLE handle =
      CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return true;
  FILE_ATTRIBUTE_TAG_INFO info;
  const bool known = GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info) != 0;
  CloseHandle(handle);
  return !known || (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 ||
         IsReparseTagNameSurrogate(info.ReparseTag);
}

// The attributes of the entry itself (a link's own), with the system's error when there are none.
DWORD own_attributes(const std::wstring& name) { return GetFileAttributesW(name.c_str()); }

}  // namespace

std::string program_folder() {
  // The system names the running program's file; its folder is everything before the last
  // separator. A name that fills the buffer may have been cut: the buffer grows and it is asked
  // again.
  std::vector<wchar_t> buffer(MAX_PATH);
  DWORD got = 0;
  while ((got = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()))) == buffer.size()) {
    if (buffer.size() > (1u << 16)) return {};
    buffer.resize(buffer.size() * 2);
  }
  if (got == 0) return {};
  const std::optional<std::string> program = game_path(buffer.data(), got);
  if (!program) return {};
  const std::string::size_type slash = program->rfind('/');
  if (slash == std::string::npos) return {};
  return game_path(program->substr(0, slash + 1));
}

std::string system_path(const std::string& path) {
  std::string shown = game_path(path);
  for (char& c : shown)
    if (c == '/') c = '\\';
  return shown;
}

std::string current_directory() {
  // Asked twice when the first buffer is too small: the answer then is the size it needs.
  std::vector<wchar_t> buffer(MAX_PATH);
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD got = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (got == 0) return {};
    if (got < buffer.size()) return game_path(buffer.data(), got).value_or(std::string());
    buffer.resize(got + 1);
  }
  return {};
}

bool file_exists(const std::string& path) {
  const std::optional<entry_info> entry = look_at(path);
  return entry && entry->plain_file;
}

bool folder_exists(const std::string& path) {
  const std::optional<entry_info> entry = look_at(path);
  return entry && entry->folder;
}

long long plain_file_length(const std::string& path) {
  const std::optional<entry_info> entry = look_at(path);
  if (!entry || !entry->plain_file || entry->bytes > static_cast<unsigned long long>(LLONG_MAX)) return -1;
  return static_cast<long long>(entry->bytes);
}

bool list_plain_files(const std::string& folder, std::vector<std::string>& names, int& error) {
  const std::optional<std::wstring> pattern = to_wide(folder + "/*");
  if (!pattern) {
    error = EINVAL;
    return false;
  }
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileExW(pattern->c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                         FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD why = GetLastError();
    const std::optional<entry_info> entry = look_at(folder);
    // A folder with nothing in it, not even "." (a drive's empty root), lists nothing; a file
    // where the folder should be is no folder, whatever the system answered.
    if (entry && entry->folder && why == ERROR_FILE_NOT_FOUND) {
      error = 0;
      return true;
    }
    error = entry && !entry->folder ? ENOTDIR : errno_of(why);
    return false;
  }
  error = 0;
  do {
    const std::optional<std::string> name = from_wide(found.cFileName, std::wcslen(found.cFileName));
    // A name UTF-8 cannot spell is one the game cannot ask for either.
    if (!name || *name == "." || *name == "..") continue;
    bool plain = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    // Only a link needs a look at what it leads to.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) plain = file_exists(folder + '/' + *name);
    if (plain) names.push_back(*name);
  } while (FindNextFileW(search, &found));
  // A listing the system broke off is a folder that cannot be read.
  const DWORD why = GetLastError();
  if (why != ERROR_NO_MORE_FILES) error = errno_of(why);
  FindClose(search);
  return error == 0;
}

long open_file_length(std::FILE* file) {
  if (file == nullptr) return -1;
  const HANDLE handle = handle_of(file);
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) return -1;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return -1;
  const unsigned long long bytes = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  // Windows' long has 32 bits: a longer file's length cannot be told in one.
  if (bytes > static_cast<unsigned long long>(LONG_MAX)) return -1;
  return static_cast<long>(bytes);
}

std::optional<std::string> documents_folder() {
  std::optional<std::string> documents = known_folder(FOLDERID_Documents, KF_FLAG_DEFAULT);
  if (!documents || !folder_exists(*documents)) return std::nullopt;
  return documents;
}

std::optional<std::string> data_home_folder() {
  // The roaming folder: a player's saves follow them to another machine of their network.
  std::optional<std::string> data = known_folder(FOLDERID_RoamingAppData, KF_FLAG_CREATE);
  if (!data || !folder_exists(*data)) return std::nullopt;
  return data;
}

bool make_directory(const std::string& path) {
  const std::optional<std::wstring> name = to_wide(path);
  if (!name || name->empty()) {
    errno = EINVAL;
    return false;
  }
  if (CreateDirectoryW(name->c_str(), nullptr)) return true;
  const DWORD why = GetLastError();
  if (why == ERROR_ALREADY_EXISTS && folder_exists(path)) return true;
  errno = errno_of(why);
  return false;
}

bool make_directories(const std::string& path) {
  if (path.empty()) return false;
  if (folder_exists(path)) return true;
  // The folder above first, down to the root ("C:/", "/"), a drive ("C:") or a relative path's
  // first name, none of which is made here. Either separator parts the names.
  const std::string::size_type cut = path.find_last_of("/\\");
  if (cut != std::string::npos && cut > 0) {
    const std::string parent = path.substr(0, cut);
    const bool drive = parent.size() == 2 && parent[1] == ':';
    if (!drive && !make_directories(parent)) return false;
  }
  return make_directory(path);
}

std::FILE* open_file(const std::string& path, const char* mode) {
  const std::optional<std::wstring> name = to_wide(path);
  if (mode == nullptr || names_a_device(path) || !name || name->empty()) {
    errno = EINVAL;
    return nullptr;
  }
  // The mode is plain ASCII ("rb", "r+b"): each letter widens as it is.
  std::wstring wide_mode;
  for (const char* c = mode; *c != '\0'; ++c) wide_mode += static_cast<wchar_t>(static_cast<unsigned char>(*c));
  _doserrno = 0;
  std::FILE* file = _wfopen(name->c_str(), wide_mode.c_str());
  if (file != nullptr) return file;
  // The C library answers EACCES alike for a file another program holds, a folder and a file
  // this user may not write; the system's own error, kept beside it, tells them apart.
  const unsigned long why = _doserrno;
  if (why == ERROR_ACCESS_DENIED && folder_exists(path))
    errno = EISDIR;
  else if (why != 0)
    errno = errno_of(why);
  return nullptr;
}

bool sync_file(std::FILE* file) {
  if (file == nullptr || std::fflush(file) != 0) return false;
  const HANDLE handle = handle_of(file);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return false;
  }
  return FlushFileBuffers(handle) != 0 || failed_with_system_error();
}

bool sync_folder(const std::string& path) {
  if (!folder_exists(path)) {
    errno = ENOENT;
    return false;
  }
  const std::optional<std::wstring> name = to_wide(path);
  if (!name) {
    errno = EINVAL;
    return false;
  }
  // Windows has no documented flush of a folder's entries: NTFS takes a folder opened for
  // writing, most other file systems (and a folder this user may not write) refuse. A refusal is
  // no failure here: the names stand as the file system's own journal keeps them, and the game
  // makes the moves that matter with write-through. A flush that was tried and broke is one.
  const HANDLE handle =
      CreateFileW(name->c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return true;
  const bool flushed = FlushFileBuffers(handle) != 0;
  const DWORD why = flushed ? ERROR_SUCCESS : GetLastError();
  CloseHandle(handle);
  if (flushed || why == ERROR_ACCESS_DENIED || why == ERROR_INVALID_FUNCTION || why == ERROR_NOT_SUPPORTED ||
      why == ERROR_INVALID_PARAMETER)
    return true;
  errno = errno_of(why);
  return false;
}

entry_kind look_at_entry(const std::string& path) {
  const std::optional<std::wstring> name = to_wide(path);
  if (!name || name->empty()) return entry_kind::missing;
  if (names_a_device(path)) return entry_kind::other;
  const DWORD attributes = own_attributes(*name);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // Only a name the system knows to be free is missing; one it will not tell about (a file
    // being deleted while another program still holds it, a folder this user may not list) is
    // something, which no save takes for free or passes over.
    const DWORD why = GetLastError();
    return errno_of(why) == ENOENT || why == ERROR_INVALID_NAME ? entry_kind::missing : entry_kind::other;
  }
  // A symbolic link or a junction: the entry itself, whatever it leads to.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && is_link_point(*name)) return entry_kind::link;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return entry_kind::folder;
  return attributes & FILE_ATTRIBUTE_DEVICE ? entry_kind::other : entry_kind::file;
}

namespace {

// The folder a path lies in ("." for a bare name).
std::wstring parent_of(const std::wstring& path) {
  const std::wstring::size_type at = path.find_last_of(L"/\\");
  if (at == std::wstring::npos) return L".";
  return path.substr(0, at == 0 || (at == 2 && path[1] == L':') ? at + 1 : at);
}

// Whether this user can make a file in the folder: a file of the game's own name, made new and
// gone again as it is closed. A name already taken tells nothing, and counts as no.
bool can_make_file_in(const std::wstring& folder) {
  const std::wstring probe = folder + L"\\made by Druvel 2.probe";
  const HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

}  // namespace

bool move_entry(const std::string& from, const std::string& to) {
  const std::optional<std::wstring> source = to_wide(from), target = to_wide(to);
  if (!source || !target || source->empty() || target->empty()) {
    errno = EINVAL;
    return false;
  }
  // A file replaces a file in one step, and the move is on the disk before the call answers: the
  // save's order of moves is the order a power cut can leave. A folder (or a link to one) moves
  // only to a free name: the replacing flag is for files, and a folder there is someone's, and
  // stays.
  const DWORD attributes = own_attributes(*source);
  DWORD flags = MOVEFILE_WRITE_THROUGH;
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    flags |= MOVEFILE_REPLACE_EXISTING;
  // A backup or sync tool, a virus scanner or the indexer opens a file just written, or one in a
  // folder just made, for a moment, and a folder cannot be renamed while any file in it is open:
  // a move refused while another program holds it is tried again, a little later each time.
  const std::vector<int> pauses = busy_retry_pauses();
  DWORD why = ERROR_SUCCESS;
  bool held = false;
  for (std::size_t attempt = 0;; ++attempt) {
    if (MoveFileExW(source->c_str(), target->c_str(), flags)) return true;
    why = GetLastError();
    if (why != ERROR_SHARING_VIOLATION && why != ERROR_LOCK_VIOLATION && why != ERROR_ACCESS_DENIED) break;
    // A folder at the new name refuses a file with "access denied" every time: it is in the way.
    const DWORD there = own_attributes(*target);
    if (there != INVALID_FILE_ATTRIBUTES && (there & FILE_ATTRIBUTE_DIRECTORY)) {
      why = ERROR_ALREADY_EXISTS;
      break;
    }
    // "Access denied" also means a read-only file in the way, or a folder this user may not
    // change: only where neither is so is it another program's hold, worth waiting for.
    if (why == ERROR_ACCESS_DENIED && !held &&
        ((there != INVALID_FILE_ATTRIBUTES && (there & FILE_ATTRIBUTE_READONLY)) ||
         !can_make_file_in(parent_of(*target))))
      break;
    held = true;
    if (attempt == pauses.size()) break;
    pause_before_retry(pauses[attempt]);
  }
  errno = held ? EBUSY : errno_of(why);
  return false;
}

bool remove_file(const std::string& path) {
  const std::optional<std::wstring> name = to_wide(path);
  if (!name) {
    errno = EINVAL;
    return false;
  }
  // A link goes as a link: what it leads to stays.
  if (DeleteFileW(name->c_str())) return true;
  const DWORD why = GetLastError();
  if (why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND) return true;
  const DWORD attributes = own_attributes(*name);
  if (why == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    // A link to a folder is a folder to DeleteFileW; the folder call takes the link away and
    // never what it leads to. A folder itself is no file.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && is_link_point(*name))
      return RemoveDirectoryW(name->c_str()) != 0 || failed_with_system_error();
    errno = EISDIR;
    return false;
  }
  errno = errno_of(why);
  return false;
}

bool remove_empty_folder(const std::string& path) {
  const std::optional<std::wstring> name = to_wide(path);
  if (!name) {
    errno = EINVAL;
    return false;
  }
  // RemoveDirectoryW would take a junction or a folder link away: a link is no folder here.
  const entry_kind kind = look_at_entry(path);
  if (kind == entry_kind::missing) return true;
  if (kind != entry_kind::folder) {
    errno = ENOTDIR;
    return false;
  }
  if (RemoveDirectoryW(name->c_str())) return true;
  const DWORD why = GetLastError();
  if (why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND) return true;
  errno = errno_of(why);
  return false;
}

namespace {

// The lock's names held by this program: the system's mutex is its thread's to take again, and a
// second holder in one program must find it busy as another program would.
std::set<std::wstring>& names_held() {
  static std::set<std::wstring> names;
  return names;
}
std::map<long long, std::wstring>& name_of_handle() {
  static std::map<long long, std::wstring> names;
  return names;
}

// A mutex name for a folder: one per folder within the user's session, however its path is
// written (another case, either separator, a short name, a link or a mapped drive): the
// folder's own number on its disk names it. A disk that numbers no folders (some network disks
// answer 0) names it by its path, case and separators aside.
std::optional<std::wstring> lock_name(const std::string& folder) {
  const std::optional<std::wstring> path = to_wide(game_path(folder));
  if (!path) return std::nullopt;
  std::wstring name = L"Local\\Druvel 2 saved games ";
  const HANDLE handle =
      CreateFileW(path->c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    if (known && (info.nFileIndexHigh != 0 || info.nFileIndexLow != 0)) {
      wchar_t number[64];
      std::swprintf(number, 64, L"%08lx-%08lx%08lx", static_cast<unsigned long>(info.dwVolumeSerialNumber),
                    static_cast<unsigned long>(info.nFileIndexHigh), static_cast<unsigned long>(info.nFileIndexLow));
      return name + number;
    }
  }
  // The kernel's names take no '\' after the namespace; the path's length is cut to what they
  // hold.
  for (wchar_t c : *path) name += c == L'\\' ? L'/' : static_cast<wchar_t>(towlower(c));
  if (name.size() > MAX_PATH) name.resize(MAX_PATH);
  return name;
}

}  // namespace

lock_result folder_lock::take(const std::string& folder) {
  release();
  // A folder lock cannot be a lock on the folder itself here (Windows locks bytes of files, and
  // a file in a read-only folder cannot be made): a named mutex stands for it. The system
  // releases it when its program ends, however it ends.
  if (!folder_exists(folder)) {
    errno = ENOENT;
    return lock_result::failed;
  }
  const std::optional<std::wstring> name = lock_name(folder);
  if (!name) {
    errno = EINVAL;
    return lock_result::failed;
  }
  if (names_held().count(*name)) {
    errno = EBUSY;
    return lock_result::busy;
  }
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, name->c_str());
  if (mutex == nullptr) {
    failed_with_system_error();
    return lock_result::failed;
  }
  const DWORD waited = WaitForSingleObject(mutex, 0);
  // An abandoned mutex is one whose holder ended without letting it go: it is this one's now.
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    CloseHandle(mutex);
    errno = EBUSY;
    return lock_result::busy;
  }
  handle_ = reinterpret_cast<long long>(mutex);
  names_held().insert(*name);
  name_of_handle()[handle_] = *name;
  return lock_result::taken;
}

void folder_lock::release() {
  if (handle_ == -1) return;
  const HANDLE mutex = reinterpret_cast<HANDLE>(handle_);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  names_held().erase(name_of_handle()[handle_]);
  name_of_handle().erase(handle_);
  handle_ = -1;
}

std::optional<std::string> find_file_ignoring_case(const std::string& folder, const std::string& name) {
  if (!is_plain_name(name)) return std::nullopt;
  // The file system ignores case itself; the listing of the one name answers the entry's own
  // spelling.
  const std::optional<std::wstring> pattern = to_wide(folder + '/' + name);
  if (!pattern) return std::nullopt;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileExW(pattern->c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  FindClose(search);
  const std::optional<std::string> spelled = from_wide(found.cFileName, std::wcslen(found.cFileName));
  if (!spelled || !is_plain_name(*spelled)) return std::nullopt;
  return folder + '/' + *spelled;
}

}  // namespace kit
