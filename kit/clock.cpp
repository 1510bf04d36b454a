#include "kit/clock.h"

#include <chrono>
#include <ctime>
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

local_time get_local_time() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  local_time t;
  t.year = parts.tm_year + 1900;
  t.month = parts.tm_mon + 1;
  t.day = parts.tm_mday;
  t.hour = parts.tm_hour;
  t.minute = parts.tm_min;
  t.second = parts.tm_sec;
  t.weekday = parts.tm_wday;
  return t;
}

}  // namespace kit
