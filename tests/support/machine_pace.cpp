/*
 * Reads the system load to stretch test waits: machine_slowdown turns /proc/loadavg into a factor,
 * and wait_until charges each poll's real time, divided by that factor read afresh at every poll,
 * against its limit.
 */
#include "support/machine_pace.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>

namespace test_support {

double machine_slowdown() {
  // "0.52 0.61 0.58 3/412 12345": the averages over one, five and fifteen minutes, then the
  // tasks runnable now (this one among them) over all tasks.
  std::ifstream in("/proc/loadavg");
  double last_minute = 0, five = 0, fifteen = 0;
  int runnable = 0;
  char slash = 0;
  // A missing file or a line of another layout gives 1.0, so waits are not stretched.
  if (!(in >> last_minute >> five >> fifteen >> runnable >> slash) || slash != '/') return 1.0;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // runnable counts this process too, hence the -1: with a last-minute load of 3.2, 9 runnable
  // tasks and 4 cores, 8 / 4 gives a slowdown of 2.
  const double wanting = std::max(last_minute, static_cast<double>(runnable - 1));
  return std::clamp(wanting / cores, 1.0, max_slowdown);
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds idle, std::chrono::milliseconds poll) {
  using clock = std::chrono::steady_clock;
  double left_ms = static_cast<double>(idle.count());
  auto last = clock::now();
  for (;;) {
    if (done()) return true;
    if (left_ms <= 0) return false;
    std::this_thread::sleep_for(poll);
    const auto now = clock::now();
    left_ms -= std::chrono::duration<double, std::milli>(now - last).count() / machine_slowdown();
    last = now;
  }
}

}  // namespace test_support
