/*
 * Backs fake_clock with file-level time and sleep totals, handed to the game's clock hook as one
 * clock_source of read and sleep functions. Building a fake_clock installs the hook and zeroes the
 * sleep total; destroying it removes the hook. Because the state is shared, a second live
 * fake_clock would reset the first's time.
 */
#include "support/fake_clock.h"

#include "world/utilities.h"

namespace test_support {

namespace {
uint32_t fake_now = 0;
uint32_t fake_slept = 0;

uint32_t read_fake() { return fake_now; }
void sleep_fake(uint32_t ms) {
  fake_now += ms;
  fake_slept += ms;
}
const clock_source fake_source{read_fake, sleep_fake};
}  // namespace

fake_clock::fake_clock(uint32_t start_ms) {
  fake_now = start_ms;
  fake_slept = 0;
  set_clock_source(&fake_source);
}

fake_clock::~fake_clock() { set_clock_source(nullptr); }

void fake_clock::set(uint32_t ms) { fake_now = ms; }
void fake_clock::advance(uint32_t ms) { fake_now += ms; }
uint32_t fake_clock::now() const { return fake_now; }
uint32_t fake_clock::slept() const { return fake_slept; }

roll_source_guard::~roll_source_guard() { use_random_rolls(); }

}  // namespace test_support
