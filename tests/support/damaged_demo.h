#pragma once
// The demo's data folder as the build assembles it, with some of its files damaged: a scratch
// folder whose entries link to the demo's own files (which stay as they are), or copy them where
// the system makes no links, but for the files named, which hold bytes no picture or sound
// decoder takes.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/scratch_folder.h"

namespace test_support {

// Random-looking bytes that are no picture and no sound.
std::vector<uint8_t> noise_bytes(std::size_t count);

class damaged_demo_folder {
 public:
  // Paths inside "Druvel 2 Files", such as "Graphics Core/G158.bmp".
  explicit damaged_demo_folder(std::initializer_list<std::string> damaged);
  // The folder the program starts in, which holds "Druvel 2 Files".
  const std::string& path() const { return folder_.path(); }
  // The data folder as the game holds it, with its closing slash.
  std::string data_folder() const { return folder_.path() + "/Druvel 2 Files/"; }

 private:
  scratch_folder folder_;
};

}  // namespace test_support
