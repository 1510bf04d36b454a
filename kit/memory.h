#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Memory pages and files mapped into memory. One header for every system: memory_posix.cpp
// answers on Linux and the other POSIX systems, memory_windows.cpp on Windows.

namespace kit {

// Sets a block of memory to zero bytes without writing its whole pages: they are handed back
// to the system, which gives zero-filled pages again on the next touch. A large table that
// was never written (static storage starts zero-filled) therefore costs nothing to clear, and
// one that was costs a page fault only where it is used again. The partial pages at either
// end are written as usual.
//
// Only for memory that starts zero-filled: zero-initialised static storage and heap blocks.
// Never for an object with a non-zero static initialiser, whose returned pages would come
// back as the program file holds them rather than as zero.
void clear_memory(void* block, std::size_t bytes);

// Asks that the next `bytes` of the heap come in large (2 MB) pages, for a short-lived program
// that fills many small tables: the system then takes one page fault per 2 MB it touches rather
// than one per 4 KB, and on a virtual machine each fault is dear. Blocks of up to `bytes` stay
// in the heap, and freed memory is kept rather than handed back, so that what is asked for is
// what gets used. Where the allocator is not the system's own (a sanitizer's) or the system
// will not give large pages, nothing but those two settings changes. True when the large pages
// were asked for.
bool prefer_large_heap_pages(std::size_t bytes);

// A stretch of memory a program is about to write.
struct memory_block {
  void* start = nullptr;
  std::size_t bytes = 0;
};

// Makes the pages under the blocks ready for writing (their own copies, for a program's
// initialised data) in one request per run of neighbouring pages, before the program writes
// them. Each page's first write would otherwise take a page fault of its own, and on a virtual
// machine a fault costs about twice what the same page costs inside one request. Where the
// system cannot (before Linux 5.14) the pages are left to fault as usual.
void prepare_pages_for_writing(std::vector<memory_block> blocks);

// A whole file's bytes, read-only, straight from the system's file cache: nothing is copied, and
// the pages come in as they are read, a run of them at a time. Moves, never copies; the bytes go
// when it does.
class mapped_file {
 public:
  enum class status {
    mapped,      // bytes() holds the whole file
    too_large,   // the file holds more than the caller takes; nothing was mapped
    not_mapped,  // a missing, empty or not plain file, or one the system would not map
  };

  mapped_file() = default;
  ~mapped_file() { release(); }
  mapped_file(mapped_file&& other) noexcept
      : view_(std::exchange(other.view_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  mapped_file& operator=(mapped_file&& other) noexcept {
    if (this != &other) {
      release();
      view_ = std::exchange(other.view_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  mapped_file(const mapped_file&) = delete;
  mapped_file& operator=(const mapped_file&) = delete;

  // Maps the plain file at `path` (UTF-8) whole, unless it holds more than `most_bytes`. Any
  // earlier mapping goes first. A caller given not_mapped reads the file as usual, which
  // answers for a missing or unreadable one.
  status map(const std::string& path, std::int64_t most_bytes);
  const std::uint8_t* bytes() const { return static_cast<const std::uint8_t*>(view_); }
  std::size_t size() const { return size_; }

 private:
  void release();  // unmaps what is mapped
  void* view_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace kit
