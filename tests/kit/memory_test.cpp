#include "kit/memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kit/folders.h"
#include "support/scratch_folder.h"

namespace {

// Whether blocks come from the C library's own allocator: a sanitizer brings its own, which the
// large-page request leaves alone.
#if defined(__SANITIZE_ADDRESS__)
#define MEMORY_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MEMORY_TEST_SANITIZED 1
#endif
#endif
#if defined(__GLIBC__) && !defined(MEMORY_TEST_SANITIZED)
constexpr bool system_allocator = true;
#else
constexpr bool system_allocator = false;
#endif
#undef MEMORY_TEST_SANITIZED

// Zero-initialised static storage, the kind the game's large tables live in.
uint8_t static_table[3 * 1024 * 1024 + 123];

// The first byte in [from, to) that is not `value`, or -1.
std::ptrdiff_t first_not(const uint8_t* block, std::size_t from, std::size_t to, uint8_t value) {
  for (std::size_t i = from; i < to; ++i)
    if (block[i] != value) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

// Every case clears [offset, offset + bytes) of a block filled with 0xA5 and checks that
// exactly those bytes became zero: the pages handed back inside, the partial pages at both
// ends written, and not one byte outside the range touched.
struct clear_case {
  const char* what;
  std::size_t offset;
  std::size_t bytes;
};

const clear_case clear_cases[] = {
    {"small block, written", 5, 100},
    {"just below the size that hands pages back", 1, 64 * 1024 - 1},
    {"page-aligned whole pages", 0, 1024 * 1024},
    {"unaligned at both ends", 4095, 1024 * 1024 + 3},
    {"under two pages across a boundary", 4000, 70 * 1024},
    {"nothing", 77, 0},
};

TEST(ClearMemory, ZeroesExactlyTheBlockInStaticStorageAndOnTheHeap) {
  std::vector<uint8_t> heap(3 * 1024 * 1024 + 123);
  for (uint8_t* block : {static_table, heap.data()}) {
    const std::size_t size = block == static_table ? sizeof static_table : heap.size();
    for (const clear_case& c : clear_cases) {
      SCOPED_TRACE(c.what);
      std::fill(block, block + size, uint8_t{0xA5});
      kit::clear_memory(block + c.offset, c.bytes);
      EXPECT_EQ(first_not(block, 0, c.offset, 0xA5), -1) << "a byte before the block was changed";
      EXPECT_EQ(first_not(block, c.offset, c.offset + c.bytes, 0), -1) << "a byte inside was left";
      EXPECT_EQ(first_not(block, c.offset + c.bytes, size, 0xA5), -1) << "a byte after the block was changed";
    }
  }
}

TEST(ClearMemory, ClearedPagesCanBeWrittenAndClearedAgain) {
  auto block = std::make_unique<uint8_t[]>(512 * 1024);
  for (int round = 0; round < 3; ++round) {
    std::fill(block.get(), block.get() + 512 * 1024, static_cast<uint8_t>(round + 1));
    kit::clear_memory(block.get(), 512 * 1024);
    ASSERT_EQ(first_not(block.get(), 0, 512 * 1024, 0), -1) << "round " << round;
  }
}

}  // namespace

// The large-page request cuts the heap at a 2 MB boundary with blocks of its own: a slip in that
// arithmetic would corrupt the allocator's bookkeeping, which the next allocations and frees
// (of every size class, around the boundary and past it) would show.
TEST(LargeHeapPages, TheHeapStillHandsOutSoundBlocksAfterTheRequest) {
  EXPECT_FALSE(kit::prefer_large_heap_pages(4096)) << "less than one large page asks for nothing";
  // A program has allocated and freed before it asks (the checker its folder's name): the
  // allocator keeps those blocks and hands them out first, which must not stop the request.
  for (std::size_t size : {1, 24, 40, 100, 500, 3000}) std::make_unique<char[]>(size).reset();
  const bool asked = kit::prefer_large_heap_pages(std::size_t{6} << 20);
  EXPECT_TRUE(asked || !system_allocator) << "the system's own allocator cuts the heap for large pages";
  std::vector<std::unique_ptr<uint8_t[]>> blocks;
  std::vector<std::size_t> sizes;
  for (std::size_t size = 1; size <= (std::size_t{3} << 20); size = size * 3 + 7) {
    for (int copy = 0; copy < 3; ++copy) {
      blocks.emplace_back(new uint8_t[size]);
      sizes.push_back(size);
      std::fill_n(blocks.back().get(), size, static_cast<uint8_t>(blocks.size()));
    }
    blocks[blocks.size() - 2].reset();  // a hole among the live blocks
  }
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (!blocks[i]) continue;
    EXPECT_EQ(first_not(blocks[i].get(), 0, sizes[i], static_cast<uint8_t>(i + 1)), -1) << i;
  }
}

namespace {

// Initialised static storage, the kind the game's definition tables live in: its pages start as
// the program file's, and getting them ready for writing must keep every byte.
uint8_t initialised_table[5 * 4096 + 77] = {1, 2, 3};

}  // namespace

// Preparing pages only changes when they are faulted in: what they hold, on the heap or in
// initialised data, stays; blocks in any order, overlapping, empty or null are all taken.
TEST(PreparePagesForWriting, KeepsEveryByteAndLeavesThePagesWritable) {
  // The table is not written before: its pages are still the program file's.
  std::vector<uint8_t> heap(300 * 1024);
  for (std::size_t i = 0; i < heap.size(); ++i) heap[i] = static_cast<uint8_t>(i * 13 + 5);
  kit::prepare_pages_for_writing({{initialised_table + 3 * 4096 + 10, 4096},
                                  {heap.data() + 1000, 200 * 1024},
                                  {initialised_table + 5, 100},
                                  {initialised_table + 3 * 4096, 3},
                                  {nullptr, 4096},
                                  {heap.data(), 0},
                                  {heap.data() + 150 * 1024, 100 * 1024}});
  EXPECT_EQ(initialised_table[0], 1);
  EXPECT_EQ(initialised_table[1], 2);
  EXPECT_EQ(initialised_table[2], 3);
  EXPECT_EQ(first_not(initialised_table, 3, sizeof initialised_table, 0), -1) << "initialised data changed";
  for (std::size_t i = 0; i < heap.size(); ++i)
    ASSERT_EQ(heap[i], static_cast<uint8_t>(i * 13 + 5)) << "heap, byte " << i;
  std::fill(std::begin(initialised_table), std::end(initialised_table), uint8_t{9});
  EXPECT_EQ(first_not(initialised_table, 0, sizeof initialised_table, 9), -1);
}

// A mapped file holds the file's bytes exactly, moves to another owner without a copy, and is
// refused where reading is the way: a file over the caller's limit (told apart, so that the
// caller can say so), an empty file, a folder, a missing file.
TEST(MappedFile, HoldsTheWholeFileOrSaysWhyNot) {
  test_support::scratch_folder scratch;
  std::string bytes(3 * 65536 + 17, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 1);
  const std::string path = scratch.file("sheet \u00e9.bmp");
  ASSERT_TRUE(kit::write_whole_file(path, bytes.data(), bytes.size()));
  ASSERT_TRUE(kit::write_whole_file(scratch.file("empty"), "", 0));

  kit::mapped_file mapped;
  ASSERT_EQ(mapped.map(path, static_cast<std::int64_t>(bytes.size())), kit::mapped_file::status::mapped);
  ASSERT_EQ(mapped.size(), bytes.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapped.bytes()), mapped.size()), bytes);

  kit::mapped_file owner = std::move(mapped);
  EXPECT_EQ(mapped.size(), 0u);
  EXPECT_EQ(mapped.bytes(), nullptr);
  ASSERT_EQ(owner.size(), bytes.size());
  EXPECT_EQ(owner.bytes()[bytes.size() - 1], static_cast<uint8_t>(bytes.back()));

  struct refusal {
    const char* what;
    std::string path;
    std::int64_t most_bytes;
    kit::mapped_file::status want;
  };
  const refusal refusals[] = {
      {"one byte over the limit", path, static_cast<std::int64_t>(bytes.size()) - 1,
       kit::mapped_file::status::too_large},
      {"empty", scratch.file("empty"), 100, kit::mapped_file::status::not_mapped},
      {"a folder", scratch.path(), 100, kit::mapped_file::status::not_mapped},
      {"missing", scratch.file("missing"), 100, kit::mapped_file::status::not_mapped},
  };
  for (const refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    // A refusal also lets go of what the object held before.
    EXPECT_EQ(owner.map(r.path, r.most_bytes), r.want);
    EXPECT_EQ(owner.size(), 0u);
    EXPECT_EQ(owner.bytes(), nullptr);
  }
}
