#pragma once
// Small helpers every subsystem calls: the game's only dice, clamps and signs, rounding, the
// millisecond clock with its deadline test and busy wait, and the tests on the two mode words.
#include <cstdint>
#include <initializer_list>

// ---------------------------------------------------------------------------------------------
// The mode words. Subsystems 3 and 5 switch them; the loop and the drawing read them.

// game_mode values.
constexpr int16_t game_mode_title = 0;
constexpr int16_t game_mode_exploring = 10;
constexpr int16_t game_mode_combat = 15;
constexpr int16_t game_mode_travel_map = 20;

// ui_mode values. A saved game's header holds the word, so the numbers never change.
constexpr int16_t ui_mode_idle = 0;
// 1 to 7 hold an ability aimed by the next click; the world still runs under them.
constexpr int16_t ui_mode_targeting_first = 1;
constexpr int16_t ui_mode_pick_friend = 2;        // a friendly character
constexpr int16_t ui_mode_pick_creature = 3;      // a target creature
constexpr int16_t ui_mode_pick_creature_alt = 4;  // aimed like 3; the rules test it, nothing sets it
constexpr int16_t ui_mode_pick_object = 5;        // a usable object; tested, never set
constexpr int16_t ui_mode_pick_space = 6;         // an empty spot (a summons, a teleport)
constexpr int16_t ui_mode_pick_area = 7;          // the centre of an area of effect
constexpr int16_t ui_mode_targeting_last = 7;
// 8 and 9 are never set; 10 and above are the modal screens, which stop the world.
constexpr int16_t ui_mode_screen_first = 10;
constexpr int16_t ui_mode_inventory = 10;
constexpr int16_t ui_mode_character_screen = 15;
constexpr int16_t ui_mode_training = 16;  // tested with 15, never set
constexpr int16_t ui_mode_medals = 17;
constexpr int16_t ui_mode_talking = 18;
constexpr int16_t ui_mode_game_menu = 19;
constexpr int16_t ui_mode_confirm = 20;
constexpr int16_t ui_mode_save_screen = 21;  // 21 + the save and load screen's mode
constexpr int16_t ui_mode_load_screen = 22;
constexpr int16_t ui_mode_text_entry = 24;
constexpr int16_t ui_mode_choice = 25;
constexpr int16_t ui_mode_journal = 26;
constexpr int16_t ui_mode_shop = 27;
constexpr int16_t ui_mode_story_slides = 28;
constexpr int16_t ui_mode_place_map_panel = 31;     // the next click puts the map panel down
constexpr int16_t ui_mode_place_roster_panel = 32;  // the same for the roster panel
constexpr int16_t ui_mode_settings = 33;
constexpr int16_t ui_mode_choose_group = 34;
constexpr int16_t ui_mode_highest = 34;

// The ranges the loop and the input read the word by.
constexpr bool ui_mode_is_targeting(int16_t m) { return m >= ui_mode_targeting_first && m <= ui_mode_targeting_last; }
// Idle or targeting: the world tick and the combat pass run.
constexpr bool ui_mode_lets_world_run(int16_t m) { return m >= ui_mode_idle && m <= ui_mode_targeting_last; }
// Below the modal screens: the keys of play and the party's own input are taken.
constexpr bool ui_mode_below_screens(int16_t m) { return m >= ui_mode_idle && m < ui_mode_screen_first; }
constexpr bool ui_mode_is_screen(int16_t m) { return m >= ui_mode_screen_first; }
constexpr bool ui_mode_is_character_screen(int16_t m) { return m == ui_mode_character_screen || m == ui_mode_training; }

extern int16_t game_mode;
extern int16_t ui_mode;
// Held-key views, set by the keyboard poll each pass in play: Tab shows the whole map, Shift
// the creatures' names.
extern uint8_t whole_map_view;
extern uint8_t show_creature_names;
// Set while a script's cut-scene runs (toggle_cutscene): the panels hide and input waits.
extern uint8_t cutscene_running;

// Set when the program is to end: by the fatal error routine, the quit commands and a close of
// the title screen. The main loop stops at the end of its pass.
extern uint8_t quit_flag;
// Set by the first fatal error of the run and never cleared by the game: the program ends with
// a failure status, and the steps that follow a fatal failure add no further boxes to it.
extern uint8_t fatal_error_raised;

bool is_combat();
bool is_exploring();
bool is_talking();
bool is_world_ui_idle();
bool is_modal_window_open();

// ---------------------------------------------------------------------------------------------
// Dice. Every roll of the game goes through the one roll source below, so that tests can
// script it. Game values are 16-bit: sums are computed wide and cut or held as each rule says.

// The sum of n dice, each low + (r mod (high - low + 1)). 0 when n <= 0 or the range is empty
// (high < low). The sum is cut to 16 bits.
int16_t get_ran(int16_t n, int16_t low, int16_t high);
// Each unit of amount survives a 1-100 roll at or under chance; answers the survivors.
int16_t roll_percent_of(int16_t amount, int16_t chance);
// amount scaled by (100 + change) percent with random rounding.
int16_t roll_percent_change(int16_t amount, int16_t change);
// Each of the abs(amount) units is removed when a 0-100 roll falls under percent; keeps the sign.
int16_t roll_percent_reduction(int16_t amount, int16_t percent);

// The roll source: random by default (the standard generator), or scripted for tests.
enum class roll_source_kind { random, all_minimum, all_maximum, queue };
// Seeds the generator; the program entry calls it once at start-up.
void seed_rolls(uint32_t seed);
// Back to the seeded generator.
void use_random_rolls();
// Every die shows its lowest (or highest) face.
void use_minimum_rolls();
void use_maximum_rolls();
// The dice show these faces in order. A face outside a die's range is taken modulo the range
// from the low end, as a generator value would be; once the queue runs dry every die shows its
// lowest face, so a test never turns random by accident.
void use_queued_rolls(std::initializer_list<int> faces);
roll_source_kind get_roll_source_kind();
// Faces still queued.
int queued_rolls_left();

// ---------------------------------------------------------------------------------------------
// Numbers.

int16_t clamp_short(int16_t low, int16_t high, int16_t value);
int32_t clamp_int(int32_t low, int32_t high, int32_t value);
// Game values are 16-bit: a sum or product computed wide is held at the 16-bit limits
// rather than wrapped.
inline int16_t saturate16(int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }
int16_t step_toward_zero(int16_t v);
// abs(-32768) has no 16-bit answer: it gives 32767.
int16_t abs_short(int16_t v);
int16_t sign_short(int16_t v);
// The whole part of pow(base, exponent); results beyond 32 bits (0 to a negative power among
// them) are held at the int32 limits.
int32_t int_pow(int16_t base, int16_t exponent);
void swap_ints(int32_t& a, int32_t& b);
// A wide value held at the int32 limits, for sums and products of 32-bit values.
int32_t hold_int32(int64_t v);
// The whole part of a double (toward zero) held at the int32 limits; not-a-number gives 0.
int32_t whole_part_int32(double v);
// To the nearest integer, halves toward plus infinity: 2.5 -> 3, -2.5 -> -2. Held at the int32
// limits.
int32_t round_half_up(double x);

// ---------------------------------------------------------------------------------------------
// Clock. Times are unsigned 32-bit milliseconds of the kit's counter, which never runs
// backward and starts at a base of at least 16384.

// A deadline of this value is always due.
constexpr uint32_t deadline_always_due = 4294967294u;

uint32_t get_time_ms();
// Whether the deadline is due at now, with the guards against deadlines far ahead (fire at
// once) and times that look broken (log, resynchronise, not due).
bool time_reached(uint32_t now, uint32_t deadline);
// How time_reached resynchronises every deadline of the game when it finds the clock broken:
// the main loop's resync_timers, which the start-of-run construction installs here (the loop
// stands above the records, so it hands its repair down rather than being called up). Unset,
// the broken time is only logged.
extern void (*resync_broken_timers)();
void start_stopwatch();
uint32_t get_stopwatch_ms();
// Waits ms milliseconds and lets nothing else run. A negative or zero wait returns at once and
// a wait is never longer than the longest a script can ask for (32767 ms), so a bad value from
// a script cannot hang the game.
void wait_ms(int32_t ms);
// The longest wait_ms will wait.
constexpr int32_t longest_wait_ms = 32767;
// The byte as the fonts can show it: the old code page's dashes (196, 208), curly quotes (210,
// 211) and apostrophes (212, 213) in their plain forms, any other byte of 128 or above a space.
char plain_text_char(unsigned char c);
// A place to hang a breakpoint for rare drawing faults; does nothing.
void debug_error_hook(int16_t error_number);

// Where the clock reads its time. Tests put a fake clock here; nullptr puts the kit's back.
// `sleep` is called while wait_ms waits: the kit's sleeps, a fake clock advances.
struct clock_source {
  uint32_t (*now)();
  void (*sleep)(uint32_t ms);
};
void set_clock_source(const clock_source* source);
// Whether the clock is the kit's own (no test or benchmark clock in its place): only then may
// the loop idle by waiting on the window, whose waits a replaced clock would not see.
bool clock_is_kit_clock();

// Start-of-run state of this module: the mode words, the quit flag, the stopwatch.
void construct_utilities_tables();
