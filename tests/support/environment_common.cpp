// The environment calls that stand on the system's own in environment_posix.cpp or
// environment_windows.cpp.
#include "support/environment.h"

namespace test_support {

// Any existing value counts as set, so an existing variable is never overwritten.
void set_environment_default(const std::string& name, const std::string& value) {
  if (!environment_variable(name)) set_environment_variable(name, value);
}

// before_ is read in the initialiser list, before the body changes anything, so the destructor can
// bring back the earlier state.
scoped_environment_variable::scoped_environment_variable(const std::string& name,
                                                         const std::optional<std::string>& value)
    : name_(name), before_(environment_variable(name)) {
  if (value)
    set_environment_variable(name, *value);
  else
    unset_environment_variable(name);
}

// Nested scopes on one name come back right only when they end in reverse order.
scoped_environment_variable::~scoped_environment_variable() {
  if (before_)
    set_environment_variable(name_, *before_);
  else
    unset_environment_variable(name_);
}

}  // namespace test_support
