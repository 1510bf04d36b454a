// The environment on Windows, which keeps two copies: the C library's (getenv) and the system's
// (GetEnvironmentVariableW, which SDL reads and the programs a test starts inherit). Both are set
// alike, through the wide-character calls. An empty value is no value here: the C library takes
// the variable away for it.
#include <windows.h>

#include <cstdlib>
#include <vector>

#include "kit/wide_text.h"
#include "support/environment.h"

namespace test_support {

std::optional<std::string> environment_variable(const std::string& name) {
  const std::optional<std::wstring> wide = kit::to_wide(name);
  if (!wide) return std::nullopt;
  // Asked twice: the first answer is the size the value needs.
  const DWORD needed = GetEnvironmentVariableW(wide->c_str(), nullptr, 0);
  if (needed == 0) return std::nullopt;
  std::vector<wchar_t> value(needed);
  const DWORD got = GetEnvironmentVariableW(wide->c_str(), value.data(), needed);
  if (got >= needed) return std::nullopt;
  return kit::from_wide(value.data(), got).value_or(std::string());
}

void set_environment_variable(const std::string& name, const std::string& value) {
  const std::optional<std::wstring> wide = kit::to_wide(name), wide_value = kit::to_wide(value);
  if (!wide || !wide_value) return;
  SetEnvironmentVariableW(wide->c_str(), wide_value->c_str());
  _wputenv_s(wide->c_str(), wide_value->c_str());
}

void unset_environment_variable(const std::string& name) {
  const std::optional<std::wstring> wide = kit::to_wide(name);
  if (!wide) return;
  SetEnvironmentVariableW(wide->c_str(), nullptr);
  _wputenv_s(wide->c_str(), L"");
}

}  // namespace test_support
