// The running program on POSIX systems: its arguments are already the bytes of their names.
#include <unistd.h>

#include "kit/process.h"

namespace kit {

std::vector<std::string> program_arguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc && argv != nullptr && argv[i] != nullptr; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

unsigned long process_id() { return static_cast<unsigned long>(getpid()); }

}  // namespace kit
