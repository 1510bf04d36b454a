#pragma once
#include <cstddef>
#include <vector>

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

}  // namespace kit
