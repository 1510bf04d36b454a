#include "kit/memory.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace kit {

namespace {

// Below this, the system call costs more than the writes it saves.
constexpr std::size_t smallest_released_block = 64 * 1024;

std::uintptr_t page_bytes() {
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

bool prefer_large_heap_pages(std::size_t bytes) {
#if defined(__GLIBC__)
  constexpr std::uintptr_t large = std::uintptr_t{2} << 20;
  // A block reaching up to the boundary, never touched and never freed (held here, so that a
  // leak check counts it as in use): the pages under it are never written, so it costs address
  // space only. Asked once in a run.
  static void* filler = nullptr;
  if (bytes < large || filler != nullptr) return false;
  // The allocator's own settings: blocks below `bytes` from the heap, not from maps of their own,
  // and no trimming of the heap's top, which would hand the large pages back.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(bytes + large));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * bytes + large));
  // The allocator is called through pointers the optimiser cannot see through: it may otherwise
  // drop or merge blocks whose addresses only this function looks at.
  void* (*volatile allocate)(std::size_t) = std::malloc;
  void (*volatile release)(void*) = std::free;
  // Where the next block will start: the heap's top, which ends at the system's break and
  // holds the allocator's free room there. Blocks freed earlier are not asked: the next block
  // is too large for any of them to be likely, and the check below finds it if one is.
  const struct mallinfo2 info = mallinfo2();
  const std::uintptr_t brk_end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  if (brk_end == static_cast<std::uintptr_t>(-1) || info.keepcost < 32 || info.keepcost > brk_end) return false;
  // A block's address is 16 bytes past the start of its room (the allocator's header).
  const std::uintptr_t next = brk_end - info.keepcost + 16;
  std::uintptr_t aligned = (next + large - 1) & ~(large - 1);
  if (aligned - next < 32) aligned += large;
  // Every header the allocator writes here stays outside the large pages until they are asked
  // for (a page touched before would stay small): the filler's room ends 16 bytes short of the
  // boundary, where the body's header goes, and the body ends past the pages asked for.
  filler = allocate(aligned - next - 8);
  void* body = allocate(bytes);
  if (filler == nullptr || reinterpret_cast<std::uintptr_t>(body) != aligned) {
    release(body);
    release(filler);
    filler = nullptr;
    return false;
  }
  const std::uintptr_t end = (aligned + bytes) & ~(large - 1);
  const bool asked = madvise(reinterpret_cast<void*>(aligned), end - aligned, MADV_HUGEPAGE) == 0;
  // Back to the heap's top: the next blocks are cut from the start of the large pages.
  release(body);
  return asked;
#else
  (void)bytes;
  return false;
#endif
}

void prepare_pages_for_writing(std::vector<memory_block> blocks) {
#if defined(MADV_POPULATE_WRITE)
  const std::uintptr_t page = page_bytes();
  std::vector<std::pair<std::uintptr_t, std::uintptr_t>> pages;
  pages.reserve(blocks.size());
  for (const memory_block& b : blocks) {
    if (b.start == nullptr || b.bytes == 0) continue;
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(b.start);
    pages.emplace_back(begin & ~(page - 1), (begin + b.bytes + page - 1) & ~(page - 1));
  }
  std::sort(pages.begin(), pages.end());
  for (std::size_t i = 0; i < pages.size();) {
    std::uintptr_t begin = pages[i].first, end = pages[i].second;
    for (++i; i < pages.size() && pages[i].first <= end; ++i) end = std::max(end, pages[i].second);
    // A refusal (an older system, memory not mapped) changes nothing: the writes fault as usual.
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
  }
#else
  (void)blocks;
#endif
}

mapped_file::status mapped_file::map(const std::string& path, std::int64_t most_bytes) {
  release();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return status::not_mapped;
  struct stat info {};
  status answer = status::not_mapped;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    if (info.st_size > most_bytes) {
      answer = status::too_large;
    } else {
      const std::size_t length = static_cast<std::size_t>(info.st_size);
      // The mapping holds the file on its own: the descriptor can go at once.
      void* view = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
      if (view != MAP_FAILED) {
        view_ = view;
        size_ = length;
        answer = status::mapped;
      }
    }
  }
  close(fd);
  return answer;
}

void mapped_file::release() {
  if (view_ != nullptr) munmap(view_, size_);
  view_ = nullptr;
  size_ = 0;
}

}  // namespace kit
