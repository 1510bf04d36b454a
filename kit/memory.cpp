/*
 * Zeroes a block by writing only the partial pages at its ends and handing the whole pages between
 * them back to the system with madvise(MADV_DONTNEED). Small blocks, blocks holding no whole page,
 * and a failed madvise fall back to zeroing everything with memset.
 */
#include "kit/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace kit {

namespace {

// Below this, the system call costs more than the writes it saves.
constexpr std::size_t smallest_released_block = 64 * 1024;

std::uintptr_t page_bytes() {
  // Asked of the system once and cached; 4096 if sysconf gives no positive answer.
  static const std::uintptr_t size = [] {
    const long s = sysconf(_SC_PAGESIZE);
    return s > 0 ? static_cast<std::uintptr_t>(s) : std::uintptr_t{4096};
  }();
  return size;
}

}  // namespace

void clear_memory(void* block, std::size_t bytes) {
  auto* start = static_cast<unsigned char*>(block);
  if (bytes < smallest_released_block) {
    std::memset(start, 0, bytes);
    return;
  }
  const std::uintptr_t page = page_bytes();
  const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(start);
  const std::uintptr_t end = begin + bytes;
  // With 4096-byte pages, begin 0x1010 and 0x10000 bytes: end 0x11010, first_whole 0x2000,
  // last_whole 0x11000, so only 0xFF0 bytes at the front and 0x10 at the back are written.
  const std::uintptr_t first_whole = (begin + page - 1) & ~(page - 1);
  const std::uintptr_t last_whole = end & ~(page - 1);
  if (last_whole <= first_whole ||
      madvise(reinterpret_cast<void*>(first_whole), last_whole - first_whole, MADV_DONTNEED) != 0) {
    std::memset(start, 0, bytes);
    return;
  }
  std::memset(start, 0, first_whole - begin);
  std::memset(reinterpret_cast<void*>(last_whole), 0, end - last_whole);
}

}  // namespace kit
