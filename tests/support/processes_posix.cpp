// Child processes on POSIX systems: fork and exec, pipes, SIGKILL.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/processes.h"

namespace test_support {

namespace {

void close_end(long long& fd) {
  if (fd >= 0) close(static_cast<int>(fd));
  fd = -1;
}

}  // namespace

std::string this_program() {
  char path[PATH_MAX];
  const ssize_t got = readlink("/proc/self/exe", path, sizeof path - 1);
  return got > 0 ? std::string(path, static_cast<std::size_t>(got)) : std::string();
}

long long system_writes_so_far() {
  // Linux counts them in the process's io file; other systems have none.
  std::FILE* io = std::fopen("/proc/self/io", "r");
  long long calls = -1;
  if (!io) return calls;
  char line[128];
  while (std::fgets(line, sizeof line, io))
    if (std::sscanf(line, "syscw: %lld", &calls) == 1) break;
  std::fclose(io);
  return calls;
}

std::string with_plain_line_ends(std::string text) { return text; }

void kill_this_program() {
  kill(getpid(), SIGKILL);
  _exit(137);  // never reached: the kill ends the program first
}

bool child_process::start(const std::string& program, const std::vector<std::string>& arguments, streams how) {
  if (started_) return false;
  start_error_.clear();
  // A child that stops reading must not end this program with SIGPIPE at its next send.
  static const bool pipes_quiet = [] {
    signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)pipes_quiet;
  int to_child[2] = {-1, -1}, from_child[2] = {-1, -1};
  if (how == streams::talking && pipe2(to_child, O_CLOEXEC) != 0) {
    start_error_ = std::string("pipe2 failed: ") + std::strerror(errno);
    return false;
  }
  if (how != streams::shared && pipe2(from_child, O_CLOEXEC) != 0) {
    start_error_ = std::string("pipe2 failed: ") + std::strerror(errno);
    if (to_child[0] >= 0) {
      close(to_child[0]);
      close(to_child[1]);
    }
    return false;
  }
  // Everything the child needs is made before the fork: after it, only calls that are safe in a
  // copy of a program with threads.
  std::vector<std::string> words = arguments;
  words.insert(words.begin(), program);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int null_input = how == streams::talking ? -1 : open("/dev/null", O_RDONLY | O_CLOEXEC);

  const pid_t pid = fork();
  const int fork_error = errno;  // before the closes below, which may set it again
  if (pid == 0) {
    if (how == streams::talking) dup2(to_child[0], 0);
    if (null_input >= 0) dup2(null_input, 0);
    if (how != streams::shared) dup2(from_child[1], 1);
    if (how == streams::captured) dup2(from_child[1], 2);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  if (null_input >= 0) close(null_input);
  if (to_child[0] >= 0) close(to_child[0]);
  if (from_child[1] >= 0) close(from_child[1]);
  if (pid < 0) {
    start_error_ = std::string("fork failed: ") + std::strerror(fork_error);
    if (to_child[1] >= 0) close(to_child[1]);
    if (from_child[0] >= 0) close(from_child[0]);
    return false;
  }
  started_ = true;
  process_ = pid;
  input_ = to_child[1];
  output_ = from_child[0];
  return true;
}

bool child_process::send(const std::string& text) {
  if (input_ < 0) return false;
  for (std::size_t sent = 0; sent < text.size();) {
    const ssize_t n = write(static_cast<int>(input_), text.data() + sent, text.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

bool child_process::read_some(std::string& into) {
  if (output_ < 0) return false;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(static_cast<int>(output_), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    into.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
}

process_end child_process::wait() {
  if (!started_ || ended_) return end_;
  close_end(input_);
  int status = 0;
  while (waitpid(static_cast<pid_t>(process_), &status, 0) < 0 && errno == EINTR) {
  }
  close_end(output_);
  ended_ = true;
  end_.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  end_.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return end_;
}

process_end child_process::kill() {
  if (!started_ || ended_) return end_;
  ::kill(static_cast<pid_t>(process_), SIGKILL);
  return wait();
}

}  // namespace test_support
