/*
 * Holds the mode words and flags, the one roll source behind every die, small numeric helpers and
 * the millisecond clock. All dice go through roll_die, which reads one function-local
 * roll_source_state; the use_*_rolls calls switch its kind and clear or fill its queue, and
 * get_ran and the percent helpers draw one die at a time from it. The clock reads current_clock,
 * which starts as the kit's timer and is swapped by set_clock_source; the stopwatch, wait_ms and
 * get_time_ms all go through it. construct_utilities_tables resets the mode words, the quit and
 * fatal flags and the stopwatch at the start of a run.
 */
#include "world/utilities.h"

#include <cmath>
#include <cstdlib>
#include <deque>
#include <limits>
#include <random>

#include "kit/clock.h"
#include "world/message_log.h"

int16_t game_mode = game_mode_title;
int16_t ui_mode = ui_mode_idle;
uint8_t whole_map_view = 0;
uint8_t show_creature_names = 0;
uint8_t cutscene_running = 0;
uint8_t quit_flag = 0;
uint8_t fatal_error_raised = 0;

namespace {

// ---- roll source ----------------------------------------------------------------------------

struct roll_source_state {
  // The generator starts seeded with 1, so rolls repeat from run to run until seed_rolls is
  // called; the queue is read only by the queue kind.
  roll_source_kind kind = roll_source_kind::random;
  std::mt19937 generator{1};
  std::deque<int> queue;
};

roll_source_state& rolls() {
  // Built on first use, so a die rolled while other files' statics are being initialised still
  // finds it ready.
  static roll_source_state state;
  return state;
}

// One die of `range` faces (range >= 1) starting at low.
int32_t roll_die(int32_t low, int32_t range) {
  roll_source_state& s = rolls();
  switch (s.kind) {
    case roll_source_kind::all_minimum: return low;
    case roll_source_kind::all_maximum: return low + range - 1;
    case roll_source_kind::queue: {
      if (s.queue.empty()) return low;
      int64_t face = s.queue.front();
      s.queue.pop_front();
      // A face outside the range wraps from low: with low 1 and 6 faces, face 7 shows 1 and face 0
      // shows 6.
      int64_t r = (face - low) % range;
      if (r < 0) r += range;
      return low + static_cast<int32_t>(r);
    }
    case roll_source_kind::random: break;
  }
  // A non-negative value of the generator, as the C library's rand() gives.
  uint32_t r = s.generator() >> 1;
  // A shifted value of 1000 on a die with low 2 and range 6 shows 2 + 1000 % 6 = 6.
  return low + static_cast<int32_t>(r % static_cast<uint32_t>(range));
}

int16_t saturate_short(int32_t v) {
  if (v > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  if (v < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  return static_cast<int16_t>(v);
}

// ---- clock ----------------------------------------------------------------------------------

uint32_t kit_now() { return kit::tick_ms(); }
void kit_sleep(uint32_t ms) { kit::sleep_ms(ms); }
// The default clock; set_clock_source(nullptr) puts it back, and clock_is_kit_clock compares
// against its address.
const clock_source kit_clock{kit_now, kit_sleep};
const clock_source* current_clock = &kit_clock;

// Shared by start_stopwatch, get_stopwatch_ms and wait_ms.
uint32_t stopwatch_start = 0;

}  // namespace

// ---- mode tests -----------------------------------------------------------------------------

bool is_combat() { return game_mode == game_mode_combat; }
bool is_exploring() { return game_mode == game_mode_exploring; }
bool is_talking() { return ui_mode == ui_mode_talking; }

bool is_world_ui_idle() {
  return (game_mode == game_mode_exploring || game_mode == game_mode_combat) && ui_mode == ui_mode_idle;
}

bool is_modal_window_open() {
  // The travel map always counts as modal; on the title, any screen mode does; in play, every
  // screen does except the two panel-placing modes, which wait for a click to place a panel; any
  // other game mode never counts.
  if (game_mode == game_mode_travel_map) return true;
  if (game_mode == game_mode_title) return ui_mode_is_screen(ui_mode);
  if (game_mode == game_mode_exploring || game_mode == game_mode_combat)
    return ui_mode_is_screen(ui_mode) && ui_mode != ui_mode_place_map_panel && ui_mode != ui_mode_place_roster_panel;
  return false;
}

// ---- dice -----------------------------------------------------------------------------------

int16_t get_ran(int16_t n, int16_t low, int16_t high) {
  // The range is computed in 32 bits, so low -32768 and high 32767 give 65536 faces without
  // overflow.
  int32_t range = int32_t{high} - int32_t{low} + 1;
  // A reversed range (high below low) is as empty as one of size 0: a die cannot show faces
  // outside the two numbers it was given.
  if (n <= 0 || range <= 0) return 0;
  int32_t sum = 0;  // at most 32767 dice of at most 32767: fits in 32 bits
  for (int16_t i = 0; i < n; ++i) sum += roll_die(low, range);
  return static_cast<int16_t>(sum);  // cut to 16 bits, as the dice always were
}

int16_t roll_percent_of(int16_t amount, int16_t chance) {
  // An amount of zero or below comes back unchanged with no dice rolled; chance 0 keeps no units
  // and 100 or more keeps all.
  if (amount <= 0) return amount;
  int16_t survivors = 0;
  for (int16_t i = 0; i < amount; ++i)
    if (get_ran(1, 1, 100) <= chance) ++survivors;
  return survivors;
}

int16_t roll_percent_change(int16_t amount, int16_t change) {
  if (change == 0) return amount;
  // A negative change keeps each unit at 100 + change percent, so change -30 keeps each with
  // chance 70; -100 or below gives 0.
  if (change < 0) return change > -100 ? roll_percent_of(amount, int16_t(change + 100)) : 0;
  // Whole hundreds add whole copies; the rest is rolled. Held at the 16-bit limits rather
  // than wrapping when a large amount is multiplied.
  int32_t result = amount;
  int32_t rest = change;
  // Change 250 on amount 10 adds two whole copies to make 30, then rolls 50 percent of 10 for
  // about 5 more; change 100 skips the loop, and the roll keeps all 10, giving 20.
  while (rest > 100) {
    result += amount;
    rest -= 100;
  }
  result += roll_percent_of(amount, static_cast<int16_t>(rest));
  return saturate_short(result);
}

int16_t roll_percent_reduction(int16_t amount, int16_t percent) {
  if (amount == 0) return 0;
  // Taken in 32 bits, so -32768 has all 32768 units rolled; a unit goes on rolls 0 to percent - 1
  // out of 101 faces.
  int32_t units = std::abs(int32_t{amount});
  int32_t kept = units;
  for (int32_t i = 0; i < units; ++i)
    if (get_ran(1, 0, 100) < percent) --kept;
  return static_cast<int16_t>(amount < 0 ? -kept : kept);
}

void seed_rolls(uint32_t seed) { rolls().generator.seed(seed); }

void use_random_rolls() {
  // Every switch of kind empties the queue, so faces left over from one test do not leak into the
  // next.
  rolls().kind = roll_source_kind::random;
  rolls().queue.clear();
}

void use_minimum_rolls() {
  rolls().kind = roll_source_kind::all_minimum;
  rolls().queue.clear();
}

void use_maximum_rolls() {
  rolls().kind = roll_source_kind::all_maximum;
  rolls().queue.clear();
}

void use_queued_rolls(std::initializer_list<int> faces) {
  rolls().kind = roll_source_kind::queue;
  rolls().queue.assign(faces.begin(), faces.end());
}

roll_source_kind get_roll_source_kind() { return rolls().kind; }

int queued_rolls_left() { return static_cast<int>(rolls().queue.size()); }

// ---- numbers --------------------------------------------------------------------------------

int16_t clamp_short(int16_t low, int16_t high, int16_t value) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

int32_t clamp_int(int32_t low, int32_t high, int32_t value) {
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

int16_t step_toward_zero(int16_t v) {
  if (v < 0) return static_cast<int16_t>(v + 1);
  if (v > 0) return static_cast<int16_t>(v - 1);
  return 0;
}

int16_t abs_short(int16_t v) { return saturate_short(std::abs(int32_t{v})); }

int16_t sign_short(int16_t v) { return static_cast<int16_t>((v > 0) - (v < 0)); }

int32_t int_pow(int16_t base, int16_t exponent) { return whole_part_int32(std::pow(double(base), double(exponent))); }

void swap_ints(int32_t& a, int32_t& b) {
  int32_t t = a;
  a = b;
  b = t;
}

int32_t hold_int32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

int32_t whole_part_int32(double v) {
  // The range checks come before the cast because converting a double outside int32 is undefined
  // behaviour; NaN fails every comparison, so it is tested first.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

int32_t round_half_up(double x) {
  double whole = 0;
  // modf gives the fraction with the sign of x: -2.6 splits into -2 and -0.6, and since -0.6 <
  // -0.5 the result is -3.
  double fraction = std::modf(x, &whole);
  if (x >= 0) return whole_part_int32(fraction >= 0.5 ? whole + 1 : whole);
  return whole_part_int32(fraction < -0.5 ? whole - 1 : whole);
}

// ---- clock ----------------------------------------------------------------------------------

uint32_t get_time_ms() { return current_clock->now(); }

void (*resync_broken_timers)() = nullptr;

bool time_reached(uint32_t now, uint32_t deadline) {
  if (deadline == deadline_always_due) return true;
  // A deadline more than 8192 ms ahead was pushed there by mistake: fire it now.
  if (now > 8192 && now < deadline - 8192) return true;
  // A deadline still more than 10000 ms ahead at this point is taken as a broken time: two log
  // lines, a resync through the hook when one is installed, and not due this time.
  if (now < deadline && deadline - now > 10000) {
    add_log_line("ERROR: Just had to reset times because they seemed messed", 1);
    add_log_line("  up. Report this message and say what was going on.", 1);
    if (resync_broken_timers) resync_broken_timers();
    return false;
  }
  return now >= deadline;
}

void start_stopwatch() { stopwatch_start = get_time_ms(); }

// Unsigned subtraction keeps the elapsed time right across a wrap of the millisecond counter.
uint32_t get_stopwatch_ms() { return get_time_ms() - stopwatch_start; }

void wait_ms(int32_t ms) {
  if (ms <= 0) return;
  uint32_t wanted = static_cast<uint32_t>(ms < longest_wait_ms ? ms : longest_wait_ms);
  // This restarts the shared stopwatch, so a stopwatch a caller started earlier measures from here
  // afterwards.
  start_stopwatch();
  // The clock's own sleep stands in for spinning: nothing else runs either way.
  for (uint32_t waited = get_stopwatch_ms(); waited < wanted; waited = get_stopwatch_ms())
    current_clock->sleep(wanted - waited);
}

void debug_error_hook(int16_t) {}

void set_clock_source(const clock_source* source) { current_clock = source != nullptr ? source : &kit_clock; }

bool clock_is_kit_clock() { return current_clock == &kit_clock; }

void construct_utilities_tables() {
  // The held-key views, the cut-scene flag and the roll source are left as they are.
  game_mode = game_mode_title;
  ui_mode = ui_mode_idle;
  quit_flag = 0;
  fatal_error_raised = 0;
  stopwatch_start = 0;
}

char plain_text_char(unsigned char c) {
  // Bytes below 128 pass through unchanged.
  switch (c) {
    case 196:
    case 208: return '-';
    case 210:
    case 211: return '"';
    case 212:
    case 213: return '\'';
    default: return c >= 128 ? ' ' : static_cast<char>(c);
  }
}
