#pragma once
// The end of a program a POSIX test started itself with fork (the real game under a private X
// server, a download's start script): whether it has ended, and its collection with a limit
// that follows the machine's pace.
#include <sys/types.h>

#include <chrono>

namespace test_support {

// Whether the program has ended. It is left to be collected, with its exit status, by
// wait_for_end.
bool has_ended(pid_t pid);

// Waits for the program to end, for at most `limit` of an idle machine's time, and collects it:
// its exit status, -2 when a signal ended it. One still running at the limit is killed and
// collected, and -1 is answered.
int wait_for_end(pid_t pid, std::chrono::milliseconds limit);

}  // namespace test_support
