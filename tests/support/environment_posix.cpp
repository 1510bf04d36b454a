// The environment on POSIX systems: the C library's one copy, which the programs a test starts
// inherit.
#include <cstdlib>

#include "support/environment.h"

namespace test_support {

std::optional<std::string> environment_variable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? std::optional<std::string>(value) : std::nullopt;
}

void set_environment_variable(const std::string& name, const std::string& value) {
  setenv(name.c_str(), value.c_str(), 1);
}

void unset_environment_variable(const std::string& name) { unsetenv(name.c_str()); }

}  // namespace test_support
