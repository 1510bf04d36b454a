#pragma once
// Programs a test starts and ends: the project's tools run as the programs they are, and the test
// program itself started again as a child that another copy of the game is, or that is killed
// at a chosen step. One header for every system: processes_posix.cpp starts them with fork and
// exec and kills them with SIGKILL, processes_windows.cpp with CreateProcessW and
// TerminateProcess.
#include <string>
#include <vector>

namespace test_support {

// The file of the running test program, to be started again as a child.
std::string this_program();

// How a child ended: killed (by another program, or by itself through kill_this_program), or by
// itself with an exit code.
struct process_end {
  bool killed = false;
  int exit_code = -1;  // when it was not killed
};

// How many writes the running program has asked of the system so far, as the system counts them
// (files, pipes and the console alike); -1 where it counts none (Wine, which answers nothing).
long long system_writes_so_far();

// Ends the running program at once, as a kill from outside would: no exit handlers run and no
// buffer of the C library reaches the disk. Its parent's wait() sees it killed.
[[noreturn]] void kill_this_program();

// A program started by a test. One still running when the object goes is killed and waited for.
class child_process {
 public:
  // Where the child's standard streams go.
  enum class streams {
    shared,    // this program's own (the child reads nothing)
    captured,  // its standard output and error together into a pipe: read_all, read_line
    talking,   // its standard input from a pipe (send) and its output into one (read_line); its
               // standard error this program's own
  };

  child_process() = default;
  ~child_process();
  child_process(const child_process&) = delete;
  child_process& operator=(const child_process&) = delete;

  // Starts `program` with `arguments`, each handed over as it is (no shell reads them). False
  // when it cannot be started.
  bool start(const std::string& program, const std::vector<std::string>& arguments, streams how = streams::shared);
  // Sends text to the child's standard input.
  bool send(const std::string& text);
  // Reads the child's output up to the end of its next line (without it), waiting as long as
  // the child writes nothing. False once the child's output has ended.
  bool read_line(std::string& line);
  // Reads the child's output until it ends.
  std::string read_all();
  // Waits for the child to end.
  process_end wait();
  // Kills the child, if it is still running, and waits for it.
  process_end kill();
  bool started() const { return started_; }
  // Why the last start failed, in the system's words with its error number; empty after a start
  // that worked.
  const std::string& start_error() const { return start_error_; }

 private:
  bool read_some(std::string& into);

  bool started_ = false;
  bool ended_ = false;
  std::string start_error_;
  process_end end_;
  std::string pending_;                 // read from the child's output, past the last line read
  long long process_ = -1;              // the system's number or handle of the child
  long long input_ = -1, output_ = -1;  // this program's ends of the pipes
};

// Text a child wrote, with the line ends of this system's programs turned into "\n".
std::string with_plain_line_ends(std::string text);

// The result of a program run to its end: its exit code (-1 when it was killed or could not be
// started) and what it wrote to its standard output and error, together.
struct tool_result {
  int exit_code = -1;
  std::string output;
};
// Runs a program to its end, with each argument handed over as it is. Its text comes back with
// each line ending in "\n", as it does on POSIX systems: a Windows program's C library ends its
// lines in "\r\n".
tool_result run_program(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace test_support
