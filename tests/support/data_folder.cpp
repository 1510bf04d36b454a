/*
 * Points the global data_folder at a fresh scratch folder with a Scripts subfolder while the
 * object lives. The destructor restores the earlier value.
 */
#include "support/data_folder.h"

#include <filesystem>
#include <fstream>

#include "world/files.h"

namespace test_support {

// The old folder is saved before the constructor body overwrites it.
scratch_data_folder::scratch_data_folder() : previous_(data_folder) {
  std::filesystem::create_directories(folder_.path() + "/Scripts");
  data_folder = folder_.path() + "/";
}

scratch_data_folder::~scratch_data_folder() { data_folder = previous_; }

void scratch_data_folder::write_script(const std::string& name, std::string_view text) const {
  // The file is opened with truncation and written in binary mode, so the text lands byte for
  // byte.
  std::ofstream out(folder_.path() + "/Scripts/" + name, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace test_support
