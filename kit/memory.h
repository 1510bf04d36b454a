#pragma once
#include <cstddef>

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

}  // namespace kit
