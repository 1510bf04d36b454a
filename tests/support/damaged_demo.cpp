#include "support/damaged_demo.h"

#include <filesystem>
#include <set>
#include <system_error>

#include "support/image_files.h"

namespace test_support {

namespace fs = std::filesystem;

namespace {

// `to` becomes the demo's `from` without a copy where the system allows a symbolic link, else a
// copy, not a hard link: Wine keeps a file's state by the file, not by its name, and refuses all
// of a file's names to every program at the moment one of them goes, while the tests running
// beside this one read the demo's files by their own names.
void link_or_copy(const fs::path& from, const fs::path& to) {
  std::error_code failed;
  if (fs::is_directory(from)) {
    fs::create_directory_symlink(from, to, failed);
    if (!failed) return;
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(from))
      link_or_copy(entry.path(), to / entry.path().filename());
    return;
  }
  fs::create_symlink(from, to, failed);
  if (failed) fs::copy_file(from, to);
}

}  // namespace

std::vector<uint8_t> noise_bytes(std::size_t count) {
  std::vector<uint8_t> bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>((i * 7919 + 13) % 251);
  return bytes;
}

damaged_demo_folder::damaged_demo_folder(std::initializer_list<std::string> damaged) {
  const fs::path demo = fs::path(DRUVEL_BINARY_DIR) / "demo" / "Druvel 2 Files";
  const fs::path mine = fs::path(folder_.path()) / "Druvel 2 Files";
  std::set<fs::path> folders_with_damage;
  for (const std::string& file : damaged) folders_with_damage.insert(fs::path(file).parent_path());
  fs::create_directories(mine);
  for (const fs::directory_entry& entry : fs::directory_iterator(demo)) {
    const fs::path name = entry.path().filename();
    if (!folders_with_damage.count(name)) {
      link_or_copy(entry.path(), mine / name);
      continue;
    }
    // A folder holding a damaged file is a folder of its own, the demo's other files in it.
    fs::create_directories(mine / name);
    for (const fs::directory_entry& file : fs::directory_iterator(entry.path()))
      link_or_copy(file.path(), mine / name / file.path().filename());
  }
  for (const std::string& file : damaged) {
    fs::remove(mine / file);
    write_bytes((mine / file).string(), noise_bytes(4000));
  }
}

}  // namespace test_support
