#pragma once
// The test programs' own environment variables (the drivers SDL is asked for, the folders the
// kit is shown), set and put back the same way on every system: POSIX's setenv in
// environment_posix.cpp, the C library's and the system's copies together on Windows in
// environment_windows.cpp.
#include <optional>
#include <string>

namespace test_support {

// The variable's value; nothing when it is not set.
std::optional<std::string> environment_variable(const std::string& name);
// Sets the variable for this program and the programs it starts.
void set_environment_variable(const std::string& name, const std::string& value);
// Sets the variable only where it is not set already.
void set_environment_default(const std::string& name, const std::string& value);
// Takes the variable away.
void unset_environment_variable(const std::string& name);

// A variable set (or taken away) while the object lives, and put back as it was afterwards.
class scoped_environment_variable {
 public:
  scoped_environment_variable(const std::string& name, const std::optional<std::string>& value);
  ~scoped_environment_variable();
  scoped_environment_variable(const scoped_environment_variable&) = delete;
  scoped_environment_variable& operator=(const scoped_environment_variable&) = delete;

 private:
  std::string name_;
  std::optional<std::string> before_;
};

}  // namespace test_support
