// Child processes on Windows: CreateProcessW with pipes for its standard streams,
// TerminateProcess, WaitForSingleObject.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "kit/wide_text.h"
#include "support/processes.h"

namespace test_support {

namespace {

// The code a killed program ends with: TerminateProcess gives it, and nothing else here does.
constexpr DWORD killed_exit_code = 0x4B494C4C;

HANDLE handle_of(long long value) { return reinterpret_cast<HANDLE>(value); }

void close_end(long long& handle) {
  if (handle != -1) CloseHandle(handle_of(handle));
  handle = -1;
}

// One argument as the C library of the child splits its command line back into arguments: in
// quotes, a quote inside escaped, and the backslashes before a quote (or before the closing
// quote) doubled.
std::wstring quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
  std::wstring out = L"\"";
  for (std::size_t i = 0;; ++i) {
    std::size_t backslashes = 0;
    while (i < argument.size() && argument[i] == L'\\') {
      ++backslashes;
      ++i;
    }
    if (i == argument.size()) {
      out.append(backslashes * 2, L'\\');
      break;
    }
    if (argument[i] == L'"') {
      out.append(backslashes * 2 + 1, L'\\');
    } else {
      out.append(backslashes, L'\\');
    }
    out += argument[i];
  }
  return out + L"\"";
}

// A copy of one of this program's handles that a child can inherit.
HANDLE inheritable(HANDLE handle) {
  HANDLE copy = nullptr;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
    return nullptr;
  return copy;
}

// A pipe whose one end (the child's) is inherited and whose other (this program's) is not.
bool make_pipe(HANDLE& read_end, HANDLE& write_end, bool child_reads) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return false;
  SetHandleInformation(child_reads ? write_end : read_end, HANDLE_FLAG_INHERIT, 0);
  return true;
}

}  // namespace

std::string this_program() {
  std::vector<wchar_t> buffer(MAX_PATH);
  DWORD got = 0;
  while ((got = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()))) == buffer.size())
    buffer.resize(buffer.size() * 2);
  return kit::from_wide(buffer.data(), got).value_or(std::string());
}

long long system_writes_so_far() {
  // A test program has written to its output before it asks, so a count of none is a system
  // that does not count.
  IO_COUNTERS counters{};
  if (!GetProcessIoCounters(GetCurrentProcess(), &counters) || counters.WriteOperationCount == 0) return -1;
  return static_cast<long long>(counters.WriteOperationCount);
}

std::string with_plain_line_ends(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n') out += text[i];
  return out;
}

void kill_this_program() {
  TerminateProcess(GetCurrentProcess(), killed_exit_code);
  ExitProcess(killed_exit_code);  // never reached: the program ends in the call before
}

bool child_process::start(const std::string& program, const std::vector<std::string>& arguments, streams how) {
  if (started_) return false;
  start_error_.clear();
  const std::optional<std::wstring> wide_program = kit::to_wide(program);
  if (!wide_program) {
    start_error_ = "the program's path is not UTF-8";
    return false;
  }
  std::wstring command_line = quoted(*wide_program);
  for (const std::string& argument : arguments) {
    const std::optional<std::wstring> wide = kit::to_wide(argument);
    if (!wide) {
      start_error_ = "an argument is not UTF-8";
      return false;
    }
    command_line += L" " + quoted(*wide);
  }

  // The child's three streams, each a handle it inherits; this program keeps its ends of the
  // pipes.
  HANDLE child_in = nullptr, child_out = nullptr, child_err = nullptr, mine_in = nullptr, mine_out = nullptr;
  bool made = true;
  if (how == streams::talking) {
    made = make_pipe(child_in, mine_in, true);
  } else {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    child_in =
        CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    made = child_in != INVALID_HANDLE_VALUE;
    if (!made) child_in = nullptr;
  }
  if (made && how != streams::shared) made = make_pipe(mine_out, child_out, false);
  if (made && how == streams::shared) child_out = inheritable(GetStdHandle(STD_OUTPUT_HANDLE));
  if (made) {
    child_err = how == streams::captured ? inheritable(child_out) : inheritable(GetStdHandle(STD_ERROR_HANDLE));
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = child_in;
  startup.hStdOutput = child_out;
  startup.hStdError = child_err;
  PROCESS_INFORMATION info{};
  const bool created = made && CreateProcessW(wide_program->c_str(), command_line.data(), nullptr, nullptr, TRUE, 0,
                                              nullptr, nullptr, &startup, &info);
  // Taken before the handles close, whose calls may set it again.
  if (!created) {
    start_error_ = std::string(made ? "CreateProcessW" : "making the child's streams") + " failed: system error " +
                   std::to_string(GetLastError());
  }
  for (HANDLE h : {child_in, child_out, child_err})
    if (h != nullptr) CloseHandle(h);
  if (!created) {
    for (HANDLE h : {mine_in, mine_out})
      if (h != nullptr) CloseHandle(h);
    return false;
  }
  CloseHandle(info.hThread);
  started_ = true;
  process_ = reinterpret_cast<long long>(info.hProcess);
  input_ = mine_in ? reinterpret_cast<long long>(mine_in) : -1;
  output_ = mine_out ? reinterpret_cast<long long>(mine_out) : -1;
  return true;
}

bool child_process::send(const std::string& text) {
  if (input_ == -1) return false;
  for (std::size_t sent = 0; sent < text.size();) {
    DWORD wrote = 0;
    if (!WriteFile(handle_of(input_), text.data() + sent, static_cast<DWORD>(text.size() - sent), &wrote, nullptr) ||
        wrote == 0)
      return false;
    sent += wrote;
  }
  return true;
}

bool child_process::read_some(std::string& into) {
  if (output_ == -1) return false;
  char buffer[4096];
  DWORD got = 0;
  // The pipe answers "broken" once the child and every copy of its end are gone.
  if (!ReadFile(handle_of(output_), buffer, sizeof buffer, &got, nullptr) || got == 0) return false;
  into.append(buffer, got);
  return true;
}

process_end child_process::wait() {
  if (!started_ || ended_) return end_;
  close_end(input_);
  WaitForSingleObject(handle_of(process_), INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(handle_of(process_), &code);
  close_end(process_);
  close_end(output_);
  ended_ = true;
  end_.killed = code == killed_exit_code;
  end_.exit_code = end_.killed ? -1 : static_cast<int>(code);
  return end_;
}

process_end child_process::kill() {
  if (!started_ || ended_) return end_;
  TerminateProcess(handle_of(process_), killed_exit_code);
  return wait();
}

}  // namespace test_support
