// The running program on Windows: its arguments come again from the wide-character command line.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cwchar>
#include <optional>

#include "kit/process.h"
#include "kit/wide_text.h"

namespace kit {

namespace {

// A wide text as the ANSI code page spells it, the way the C library made main()'s arguments.
std::string ansi_of(const wchar_t* text) {
  const int bytes = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string narrow(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, narrow.data(), bytes, nullptr, nullptr);
  narrow.pop_back();  // the terminating NUL
  return narrow;
}

}  // namespace

std::vector<std::string> program_arguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 0; i < argc && argv != nullptr && argv[i] != nullptr; ++i) {
    // The wide form stands in for an argument only when it is the one main() was given: a
    // program may hand its own arguments to a main() of another name (the fuzz targets do).
    std::optional<std::string> utf8;
    if (wide != nullptr && i < count && ansi_of(wide[i]) == argv[i]) utf8 = from_wide(wide[i], std::wcslen(wide[i]));
    arguments.push_back(utf8 ? *utf8 : std::string(argv[i]));
  }
  LocalFree(wide);
  return arguments;
}

unsigned long process_id() { return GetCurrentProcessId(); }

}  // namespace kit
