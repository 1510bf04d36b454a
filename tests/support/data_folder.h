#pragma once
// A scratch data folder with its Scripts folder, made the game's data folder for the life of
// the object, so tests can write small script files and load them through the game's own code.
#include <string>
#include <string_view>

#include "support/scratch_folder.h"

namespace test_support {

class scratch_data_folder {
 public:
  scratch_data_folder();
  ~scratch_data_folder();
  scratch_data_folder(const scratch_data_folder&) = delete;
  scratch_data_folder& operator=(const scratch_data_folder&) = delete;

  // Writes Scripts/<name> with the given text (replacing any earlier file of that name).
  void write_script(const std::string& name, std::string_view text) const;
  const std::string& path() const { return folder_.path(); }

 private:
  scratch_folder folder_;
  std::string previous_;
};

}  // namespace test_support
