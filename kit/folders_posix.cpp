#include "kit/folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace kit {

namespace {

std::string without_trailing_separators(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// An environment variable's value when set to an absolute path.
std::optional<std::string> absolute_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return without_trailing_separators(value);
}

// A small text file's bytes, or nothing when it cannot be read. Read with the C library: a C++
// file stream would make every program that lists a folder set up the whole locale machinery.
std::string small_file_text(const std::string& path) {
  std::string text;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return text;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, got);
  std::fclose(file);
  return text;
}

// The documents entry of the user-dirs file: XDG_DOCUMENTS_DIR="$HOME/..." or an absolute
// quoted path.
std::optional<std::string> documents_from_user_dirs(const std::optional<std::string>& home) {
  std::optional<std::string> config = absolute_env("XDG_CONFIG_HOME");
  if (!config && home) config = *home + "/.config";
  if (!config) return std::nullopt;
  const std::string text = small_file_text(*config + "/user-dirs.dirs");
  const std::string key = "XDG_DOCUMENTS_DIR=\"";
  for (std::string::size_type at = 0; at < text.size();) {
    const std::string::size_type end = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.compare(0, key.size(), key) != 0) continue;
    std::string::size_type close = line.find('"', key.size());
    if (close == std::string::npos) continue;
    std::string value = line.substr(key.size(), close - key.size());
    if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
      if (!home) continue;
      value = *home + value.substr(5);
    }
    if (!value.empty() && value[0] == '/') return value;
  }
  return std::nullopt;
}

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size(); ++i) {
    if (b[i] == '\0' || lower_ascii(a[i]) != lower_ascii(b[i])) return false;
  }
  return b[i] == '\0';
}

bool is_plain_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

// Makes a folder and any missing parents, each with the given permissions (less the umask).
bool make_directories_with_mode(const std::string& path, mode_t mode) {
  for (std::string::size_type slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string part = slash == std::string::npos ? path : path.substr(0, slash);
    if (mkdir(part.c_str(), mode) != 0 && !(errno == EEXIST && folder_exists(part))) {
      return false;
    }
    if (slash == std::string::npos) return true;
  }
}

}  // namespace

std::string program_folder() {
  // The kernel names the running program's file; its folder is everything before the last
  // separator.
  std::vector<char> buffer(4096);
  ssize_t got = 0;
  while ((got = readlink("/proc/self/exe", buffer.data(), buffer.size())) >= 0 &&
         static_cast<std::size_t>(got) == buffer.size()) {
    if (buffer.size() > (1u << 20)) return {};
    buffer.resize(buffer.size() * 2);
  }
  if (got <= 0) return {};
  const std::string program(buffer.data(), static_cast<std::size_t>(got));
  const std::string::size_type slash = program.rfind('/');
  if (slash == std::string::npos) return {};
  return without_trailing_separators(program.substr(0, slash + 1));
}

std::string system_path(const std::string& path) { return path; }

std::string current_directory() {
  std::vector<char> buffer(4096);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE || buffer.size() > (1u << 20)) return {};
    buffer.resize(buffer.size() * 2);
  }
  return without_trailing_separators(buffer.data());
}

bool file_exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

long long plain_file_length(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return static_cast<long long>(info.st_size);
}

bool list_plain_files(const std::string& folder, std::vector<std::string>& names, int& error) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    error = errno;
    return false;
  }
  errno = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    bool plain = entry->d_type == DT_REG;
    // Only a link, or an entry the system does not type, needs a look at what it is.
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) plain = file_exists(folder + '/' + entry->d_name);
    if (plain) names.emplace_back(name);
    errno = 0;
  }
  // A listing the system broke off is a folder that cannot be read.
  error = errno;
  closedir(dir);
  return error == 0;
}

bool folder_exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

long open_file_length(std::FILE* file) {
  struct stat info;
  if (file == nullptr || fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return static_cast<long>(info.st_size);
}

std::optional<std::string> documents_folder() {
  std::optional<std::string> home = absolute_env("HOME");
  std::optional<std::string> documents = absolute_env("XDG_DOCUMENTS_DIR");
  if (!documents) documents = documents_from_user_dirs(home);
  if (!documents && home) documents = *home + "/Documents";
  if (!documents || !folder_exists(*documents)) return std::nullopt;
  return without_trailing_separators(*documents);
}

std::optional<std::string> data_home_folder() {
  // Made, where it is missing, private to the user.
  std::optional<std::string> data = absolute_env("XDG_DATA_HOME");
  if (!data) {
    std::optional<std::string> home = absolute_env("HOME");
    if (!home) return std::nullopt;
    data = *home + "/.local/share";
  }
  std::string folder = without_trailing_separators(*data);
  if (!folder_exists(folder) && !make_directories_with_mode(folder, 0700)) return std::nullopt;
  return folder;
}

bool make_directory(const std::string& path) {
  if (mkdir(path.c_str(), 0777) == 0) return true;
  return errno == EEXIST && folder_exists(path);
}

bool make_directories(const std::string& path) { return make_directories_with_mode(path, 0777); }

std::FILE* open_file(const std::string& path, const char* mode) {
  std::FILE* file = std::fopen(path.c_str(), mode);
  // A folder opens for reading here, only to fail at the first read; Windows refuses to open
  // one at all, and so does the kit everywhere.
  struct stat info;
  if (file != nullptr && fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(file);
    errno = EISDIR;
    return nullptr;
  }
  return file;
}

bool sync_file(std::FILE* file) {
  if (file == nullptr || std::fflush(file) != 0) return false;
  return fsync(fileno(file)) == 0;
}

bool sync_folder(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0;
  return close(fd) == 0 && synced;
}

entry_kind look_at_entry(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return entry_kind::missing;
  if (S_ISLNK(info.st_mode)) return entry_kind::link;
  if (S_ISDIR(info.st_mode)) return entry_kind::folder;
  if (S_ISREG(info.st_mode)) return entry_kind::file;
  return entry_kind::other;
}

bool move_entry(const std::string& from, const std::string& to) {
  // rename() would put an empty folder's place to a folder moved onto it: a folder there is
  // someone's, and stays.
  if (look_at_entry(from) == entry_kind::folder && look_at_entry(to) != entry_kind::missing) {
    errno = EEXIST;
    return false;
  }
  if (rename(from.c_str(), to.c_str()) == 0) return true;
  // Few POSIX systems refuse a move while a file is open, but a network or a fuse disk may say
  // it is busy: that is tried again as Windows' sharing refusals are.
  if (errno != EBUSY) return false;
  for (int pause : busy_retry_pauses()) {
    pause_before_retry(pause);
    if (rename(from.c_str(), to.c_str()) == 0) return true;
    if (errno != EBUSY) return false;
  }
  return false;
}

bool remove_file(const std::string& path) { return unlink(path.c_str()) == 0 || errno == ENOENT; }

bool remove_empty_folder(const std::string& path) {
  // rmdir refuses a folder with anything in it, and a link, which is no folder.
  return rmdir(path.c_str()) == 0 || errno == ENOENT;
}

lock_result folder_lock::take(const std::string& folder) {
  release();
  // Read-only: a folder the user cannot write can still be locked, and its saves still read.
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return lock_result::failed;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    if (error == EWOULDBLOCK) return lock_result::busy;
    return error == ENOLCK || error == EINVAL || error == EOPNOTSUPP ? lock_result::unsupported : lock_result::failed;
  }
  handle_ = fd;
  return lock_result::taken;
}

void folder_lock::release() {
  if (handle_ == -1) return;
  // Closing the folder's descriptor lets the lock go with it.
  close(static_cast<int>(handle_));
  handle_ = -1;
}

std::optional<std::string> find_file_ignoring_case(const std::string& folder, const std::string& name) {
  if (!is_plain_name(name)) return std::nullopt;
  std::string exact = folder + "/" + name;
  struct stat info;
  if (lstat(exact.c_str(), &info) == 0) return exact;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = readdir(dir)) {
    if (same_ignoring_case(name, entry->d_name) && (!best || *best > entry->d_name)) {
      best = entry->d_name;
    }
  }
  closedir(dir);
  if (!best) return std::nullopt;
  return folder + "/" + *best;
}

}  // namespace kit
