// The folder calls that are the same on every system: they stand on the system's own calls in
// folders_posix.cpp or folders_windows.cpp.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>
#include <optional>
#include <string>

#include "kit/folders.h"

namespace kit {

// The C library's errno: the POSIX calls set it themselves, and the Windows side sets it from
// the system's own error when one of its calls fails, as the C library's file calls do there.
file_failure last_file_failure() {
  switch (errno) {
    case 0: return file_failure::none;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return file_failure::no_room;
    case EROFS:
    case EACCES:
    case EPERM: return file_failure::read_only;
    case ENOENT:
    case ENOTDIR: return file_failure::missing;
    case EEXIST:
    case ENOTEMPTY:
    case EISDIR: return file_failure::occupied;
    case EBUSY:
#if defined(EWOULDBLOCK) && EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EAGAIN: return file_failure::in_use;
    default: return file_failure::other;
  }
}

void (*busy_retry_pause)(int ms) = nullptr;

std::vector<int> busy_retry_pauses() {
  // A program that looks at a new file lets go within a moment, so the first tries come quickly;
  // one that copies it (a backup, a sync to the network) may take seconds, and later tries wait
  // longer.
  std::vector<int> pauses;
  int total = 0;
  for (int pause = 10; total < busy_retry_ms; pause = pause < 500 ? pause * 2 : 500) {
    const int next = std::min(pause, busy_retry_ms - total);
    pauses.push_back(next);
    total += next;
  }
  return pauses;
}

void pause_before_retry(int ms) {
  if (busy_retry_pause)
    busy_retry_pause(ms);
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::optional<std::string> save_root_folder() {
  std::optional<std::string> root = documents_folder();
  return root ? root : data_home_folder();
}

bool read_whole_file(const std::string& path, std::string& bytes) {
  bytes.clear();
  std::FILE* file = open_file(path, "rb");
  if (file == nullptr) return false;
  char buffer[65536];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, got);
  const bool read = std::ferror(file) == 0;
  std::fclose(file);
  return read;
}

bool write_whole_file(const std::string& path, const void* bytes, std::size_t size) {
  std::FILE* file = open_file(path, "wb");
  if (file == nullptr) return false;
  const bool written = size == 0 || std::fwrite(bytes, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

std::optional<std::string> find_path_ignoring_case(const std::string& folder, const std::string& relative_path) {
  if (relative_path.empty() || relative_path[0] == '/' || relative_path[0] == '\\') {
    return std::nullopt;
  }
  std::string path = folder;
  std::string::size_type start = 0;
  while (start <= relative_path.size()) {
    std::string::size_type end = relative_path.find_first_of("/\\", start);
    if (end == std::string::npos) end = relative_path.size();
    std::string part = relative_path.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;  // doubled or trailing separators
    // Each part is one plain name (find_file_ignoring_case refuses "..", a drive and the like),
    // so the path found never leaves the folder.
    std::optional<std::string> found = find_file_ignoring_case(path, part);
    if (!found) return std::nullopt;
    path = *found;
  }
  return path;
}

}  // namespace kit
