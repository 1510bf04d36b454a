// The parts of a child process that are the same on every system: they stand on the system's
// own calls in processes_posix.cpp or processes_windows.cpp.
#include "support/processes.h"

namespace test_support {

child_process::~child_process() {
  if (started_ && !ended_) kill();
}

bool child_process::read_line(std::string& line) {
  for (;;) {
    const std::string::size_type end = pending_.find('\n');
    if (end != std::string::npos) {
      line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      // A line a Windows program wrote ends in "\r\n".
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    if (!read_some(pending_)) {
      line = pending_;
      pending_.clear();
      return !line.empty();
    }
  }
}

std::string child_process::read_all() {
  std::string all = pending_;
  pending_.clear();
  while (read_some(all)) {
  }
  return all;
}

tool_result run_program(const std::string& program, const std::vector<std::string>& arguments) {
  tool_result result;
  child_process child;
  if (!child.start(program, arguments, child_process::streams::captured)) return result;
  result.output = with_plain_line_ends(child.read_all());
  const process_end end = child.wait();
  result.exit_code = end.killed ? -1 : end.exit_code;
  return result;
}

}  // namespace test_support
