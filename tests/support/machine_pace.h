#pragma once
// Waits that end on progress (a window appearing, a program ending), with limits that follow
// the machine's pace: a test on a machine loaded several times over gets as many times longer,
// so a working program is never failed for a starved machine, while a hung one still fails.
#include <chrono>
#include <functional>

namespace test_support {

// How many times slower than an idle machine this one runs now: the tasks that want a core
// (the load over the last minute, or those runnable at this moment when there are more) per
// core, at least 1 and at most max_slowdown. 1 where the load cannot be read.
double machine_slowdown();

// The most a limit is stretched: past it a wait ends as failed however busy the machine.
inline constexpr double max_slowdown = 10.0;

// Polls done() every `poll` until it holds, for at most `idle` of an idle machine's time: each
// stretch of waiting uses up the limit at the pace the machine runs then (a second of waiting
// at a slowdown of 4 uses a quarter second). True when done() held, false when the limit ran
// out first.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds idle,
                std::chrono::milliseconds poll = std::chrono::milliseconds(50));

}  // namespace test_support
