// Memory pages and mapped files on Windows.
#include <windows.h>

#include <cstring>
#include <optional>
#include <string>

#include "kit/memory.h"
#include "kit/wide_text.h"

namespace kit {

void clear_memory(void* block, std::size_t bytes) {
  // Windows hands zero-filled pages back only for memory reserved with VirtualAlloc and then
  // decommitted; the game's tables lie in the program's own zero-filled storage and in heap
  // blocks, whose pages cannot be decommitted from under the program or the heap, and the
  // calls that can drop such pages (an offer, a reset, a discard) leave whatever they like in
  // them. So the block is written: what the POSIX side saves is lost here, never a byte.
  std::memset(block, 0, bytes);
}

bool prefer_large_heap_pages(std::size_t bytes) {
  // Large pages on Windows need a privilege a player's account does not hold ("lock pages in
  // memory") and come only from VirtualAlloc, never from the heap: nothing is asked.
  (void)bytes;
  return false;
}

void prepare_pages_for_writing(std::vector<memory_block> blocks) {
  // Windows has no request that makes pages private and writable ahead of their first write
  // (PrefetchVirtualMemory only reads them in): they fault one by one as they are written.
  (void)blocks;
}

mapped_file::status mapped_file::map(const std::string& path, std::int64_t most_bytes) {
  release();
  const std::optional<std::wstring> name = to_wide(path);
  if (!name || name->empty()) return status::not_mapped;
  // Others may go on reading, writing or renaming the file while it is mapped, as on POSIX; the
  // view keeps the bytes it was given while the file stays as it is.
  const HANDLE file = CreateFileW(name->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return status::not_mapped;
  status answer = status::not_mapped;
  LARGE_INTEGER length;
  // A disk file only: a device or a pipe has no bytes to map. The system cannot map an empty
  // file at all.
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &length) && length.QuadPart > 0) {
    if (length.QuadPart > most_bytes) {
      answer = status::too_large;
    } else {
      // The view holds the mapping and the file on its own: both handles can go at once.
      const HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
      if (mapping != nullptr) {
        void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
        CloseHandle(mapping);
        if (view != nullptr) {
          view_ = view;
          size_ = static_cast<std::size_t>(length.QuadPart);
          answer = status::mapped;
        }
      }
    }
  }
  CloseHandle(file);
  return answer;
}

void mapped_file::release() {
  if (view_ != nullptr) UnmapViewOfFile(view_);
  view_ = nullptr;
  size_ = 0;
}

}  // namespace kit
