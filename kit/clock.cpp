// The kit's clock over the standard library's steady clock, which every system serves from its
// own monotonic counter (QueryPerformanceCounter on Windows). The local time is the system's
// own: clock_posix.cpp, clock_windows.cpp.
#include "kit/clock.h"

#include <chrono>
#include <thread>

namespace kit {

namespace {
constexpr uint32_t clock_base_ms = 16384;

std::chrono::steady_clock::time_point start_point() {
  static const auto start = std::chrono::steady_clock::now();
  return start;
}
}  // namespace

uint32_t tick_ms() {
  auto elapsed = std::chrono::steady_clock::now() - start_point();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  // Wraps after about 49 days, as a 32-bit millisecond counter does.
  return clock_base_ms + static_cast<uint32_t>(ms);
}

void sleep_ms(uint32_t ms) {
  if (ms == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace kit
