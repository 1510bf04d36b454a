#include "support/scratch_folder.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "kit/folders.h"
#include "kit/process.h"

namespace test_support {

namespace {

// The system's temporary folder in UTF-8, as the kit names every path.
std::string temporary_folder() {
  const std::u8string name = std::filesystem::temp_directory_path().u8string();
  std::string folder(name.begin(), name.end());
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return folder;
}

}  // namespace

scratch_folder::scratch_folder() {
  // The process's number makes the name its own among the tests running now; a folder an
  // earlier run of the same number left behind is passed over, never reused.
  static int made = 0;
  const std::string base = temporary_folder() + "/druvel-test-" + std::to_string(kit::process_id()) + "-";
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::string candidate = base + std::to_string(made++);
    if (kit::folder_exists(candidate) || kit::file_exists(candidate)) continue;
    if (!kit::make_directory(candidate)) break;
    path_ = candidate;
    return;
  }
  throw std::runtime_error("no scratch folder could be made below " + temporary_folder());
}

scratch_folder::~scratch_folder() {
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(std::u8string(path_.begin(), path_.end())), ignored);
}

}  // namespace test_support
