// The data checker constructs no tables: it is a fresh process, and it relies on every table it
// reads holding, in the program image, exactly what its construction would write. Each start
// value thus stands twice, once as the table's initial value and once in its construct
// function. This program is such a fresh process: it runs the reading tables' construction and
// fails on every byte of the program's own data that it changes, naming the table.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "script/global_tables.h"
#include "world/geometry.h"

// The bounds of the program's own initialised and zero-filled data, from the linker.
extern "C" char __data_start[];
extern "C" char _end[];

namespace {

// The sanitizer keeps poisoned gaps between the globals: this copy reads them too, on purpose.
[[gnu::no_sanitize_address]] std::vector<char> copy_program_data() {
  std::vector<char> image(static_cast<size_t>(_end - __data_start));
  const volatile char* from = __data_start;
  for (size_t i = 0; i < image.size(); ++i) image[i] = from[i];
  return image;
}

[[gnu::no_sanitize_address]] char program_data_at(size_t i) {
  const volatile char* from = __data_start;
  return from[i];
}

// The table that holds a byte: its exported name where the program exports one.
std::string table_at(const char* p) {
  Dl_info info{};
  if (dladdr(p, &info) != 0 && info.dli_sname != nullptr && info.dli_saddr != nullptr)
    return std::string(info.dli_sname) + " + " + std::to_string(p - static_cast<const char*>(info.dli_saddr));
  char text[64];
  std::snprintf(text, sizeof text, "data + %zu", static_cast<size_t>(p - __data_start));
  return text;
}

}  // namespace

TEST(CheckerTables, TheReadingTablesConstructionChangesNothingInAFreshProgramImage) {
  // The directions and angles are computed at construction, never held in the image; the
  // checker reads none of them, so they are filled before the image is taken.
  init_geometry_tables();
  const std::vector<char> image = copy_program_data();
  construct_reading_tables();
  std::vector<std::string> changed;
  for (size_t i = 0; i < image.size(); ++i) {
    if (program_data_at(i) == image[i]) continue;
    const std::string where = table_at(__data_start + i);
    if (changed.empty() || changed.back() != where) changed.push_back(where);
    while (i + 1 < image.size() && program_data_at(i + 1) != image[i + 1]) ++i;
  }
  std::string list;
  for (const std::string& where : changed) list += "\n  " + where;
  EXPECT_TRUE(changed.empty()) << "the construction wrote other values than the program image holds:" << list;
}
