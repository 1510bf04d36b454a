/*
 * Polls a forked child without collecting it, then collects it within a pace-scaled limit, killing
 * it past that.
 */
#include "support/program_ends.h"

#include <signal.h>
#include <sys/wait.h>

#include "support/machine_pace.h"

namespace test_support {

bool has_ended(pid_t pid) {
  siginfo_t info{};
  // With nothing ended yet, waitid still returns 0 but leaves si_pid zero.
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

int wait_for_end(pid_t pid, std::chrono::milliseconds limit) {
  int status = 0;
  if (!wait_until([pid] { return has_ended(pid); }, limit)) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

}  // namespace test_support
