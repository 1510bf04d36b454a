#pragma once
// Test stand-ins for the game's clock and dice.
#include <cstdint>

namespace test_support {

// Puts a fake clock under get_time_ms while alive. Its time moves only when a test says so and
// while wait_ms waits (each sleep advances it by the time asked for), so waits end at once and
// timing tests are exact.
class fake_clock {
 public:
  explicit fake_clock(uint32_t start_ms = 20000);
  ~fake_clock();
  fake_clock(const fake_clock&) = delete;
  fake_clock& operator=(const fake_clock&) = delete;

  void set(uint32_t ms);
  void advance(uint32_t ms);
  uint32_t now() const;
  // Milliseconds advanced by waits since the clock was made.
  uint32_t slept() const;
};

// Puts the dice back on the random generator when it goes out of scope, so a scripted roll
// source never leaks into the next test.
class roll_source_guard {
 public:
  roll_source_guard() = default;
  ~roll_source_guard();
  roll_source_guard(const roll_source_guard&) = delete;
  roll_source_guard& operator=(const roll_source_guard&) = delete;
};

}  // namespace test_support
