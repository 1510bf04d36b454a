#include "world/sound.h"

#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "kit/folders.h"
#include "kit/sound.h"
#include "kit/window.h"
#include "world/settings.h"
#include "world/char_slots.h"
#include "world/message_log.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/files.h"
#include "world/party_record.h"
#include "world/tile_maps.h"
#include "world/utilities.h"

kit::sound* sound_slots[sound_slot_count] = {};
uint8_t sounds_shut_down = 0;
delayed_sound_record delayed_sounds[delayed_sound_count];
uint8_t title_music_started = 0;
int16_t background_sound_wait = 0;
uint8_t silence_reported = 0;

// Ambience by zone (0-29) and layer.
const int8_t background_types[background_zone_count][2] = {
    {0, 0}, {4, 4},   {7, 7},   {1, -1},  {1, -1},  {1, -1},  {1, 3},   {1, -1},  {2, 4},   {2, -1},
    {2, 5}, {2, -1},  {2, 5},   {2, 3},   {2, 4},   {1, -1},  {1, -1},  {1, -1},  {2, 3},   {9, -1},
    {9, 4}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1},
};

// Parts of zones whose ambience differs from the rest of the layer; a later entry wins.
const background_region background_regions[background_region_count] = {
    {3, 1, 25, 0, 87, 127, 3},    {4, 0, 43, 29, 88, 91, 0},    {4, 0, 39, 91, 70, 127, 0},
    {4, 1, 0, 0, 32, 127, 0},     {4, 1, 35, 0, 127, 66, 4},    {4, 1, 44, 68, 85, 112, 4},
    {5, 1, 24, 33, 68, 77, 4},    {8, 1, 0, 98, 22, 127, 2},    {9, 1, 49, 54, 127, 127, 5},
    {11, 0, 0, 84, 127, 127, 7},  {0, 1, 63, 67, 98, 97, 5},    {0, 1, 22, 62, 53, 117, 4},
    {0, 0, 91, 69, 113, 111, 5},  {0, 0, 48, 1, 72, 21, 1},     {0, 0, 7, 7, 26, 44, 1},
    {0, 0, 6, 63, 36, 102, 1},    {11, 1, 0, 0, 53, 127, 5},    {11, 1, 54, 2, 82, 52, 5},
    {11, 1, 58, 72, 121, 109, 3}, {15, 0, 21, 41, 58, 108, 6},  {15, 0, 58, 61, 58, 80, 6},
    {15, 1, 51, 0, 127, 47, 3},   {15, 1, 41, 47, 127, 127, 5}, {16, 0, 46, 33, 85, 80, 0},
    {16, 1, 0, 0, 54, 28, 3},     {17, 0, 11, 45, 113, 94, -1}, {17, 1, 58, 17, 127, 127, 4},
    {19, 1, 44, 0, 89, 127, 4},   {19, 1, 18, 97, 55, 127, 4},  {19, 1, 0, 42, 34, 70, 3},
    {20, 1, 0, 64, 127, 127, 5},  {-1, 0, 0, 0, 0, 0, -1},      {-1, 0, 0, 0, 0, 0, -1},
    {-1, 0, 0, 0, 0, 0, -1},      {-1, 0, 0, 0, 0, 0, -1},      {-1, 0, 0, 0, 0, 0, -1},
    {-1, 0, 0, 0, 0, 0, -1},      {-1, 0, 0, 0, 0, 0, -1},      {-1, 0, 0, 0, 0, 0, -1},
    {-1, 0, 0, 0, 0, 0, -1},
};

namespace {

const char* const sounds_folder_name = "Druvel 2 Sounds";
constexpr int16_t opening_music = 2;
constexpr int16_t title_music_loop = 22;
// Weather words of the party record that change the ambience of a zone's ground layer.
constexpr int16_t weather_snow = 4;
constexpr int16_t weather_rain = 2;

// Volumes heard at 0-9 whole tiles from the nearest party member.
constexpr int16_t heard_volumes[10] = {255, 220, 200, 170, 140, 110, 90, 70, 60, 50};

struct loop_wait {
  int16_t sound;
  int16_t seconds;
};
constexpr loop_wait loop_waits[] = {
    {130, 8},  {131, 12}, {132, 14}, {133, 13}, {134, 12}, {135, 5},  {140, 7},  {141, 9},  {142, 6},
    {143, 5},  {230, 3},  {231, 5},  {232, 10}, {233, 13}, {234, 9},  {235, 9},  {236, 6},  {240, 8},
    {241, 9},  {242, 16}, {245, 20}, {246, 36}, {247, 15}, {248, 8},  {249, 12}, {250, 12}, {253, 10},
    {254, 10}, {255, 6},  {258, 19}, {259, 12}, {260, 32}, {261, 40}, {264, 50}, {265, 10}, {266, 8},
    {267, 13}, {268, 12}, {269, 18}, {272, 8},  {273, 9},  {274, 12}, {275, 10}, {276, 12},
};

bool sound_in_range(int32_t n) { return n >= 0 && n < sound_slot_count; }

void delete_slot(int n) {
  delete sound_slots[n];
  sound_slots[n] = nullptr;
}

void free_delayed_entry(delayed_sound_record& d) { d = delayed_sound_record{}; }

// Sound files that are there but could not be read, by number: each is named once a run, however
// often its slot is emptied and the sound asked for again.
bool unreadable_sounds_named[sound_slot_count] = {};

// A sound file that exists but does not decode (damaged, cut short, not a sound) is a fault in
// the data folder the player or author must hear of, as a damaged picture is: named where the
// player looks (report_file_fault), and the same on standard error followed by the decoder's
// reason with the whole path. A sound that is simply missing stays quiet: a campaign need not
// have every number.
void name_unreadable_sound(int16_t n, const std::string& path, const std::string& reason) {
  if (unreadable_sounds_named[n] || !kit::file_exists(path)) return;
  unreadable_sounds_named[n] = true;
  const size_t file = path.rfind('/');
  const std::string shown =
      std::string(sounds_folder_name) + "/" + path.substr(file == std::string::npos ? 0 : file + 1);
  char line[160];
  std::snprintf(line, sizeof line, "Error: Sound %d couldn't be read (%s).", n, shown.c_str());
  report_file_fault(line);
  std::fprintf(stderr, "%s %s\n", line, reason.empty() ? ("\"" + path + "\"").c_str() : reason.c_str());
  std::fflush(stderr);
}

// Sounds are heard only while the game window is the active one. Without a window (tools,
// tests) nothing is in the way.
bool window_allows_sound() {
  const kit::window* w = kit::window::current();
  return w == nullptr || w->has_focus();
}

// One uniform roll in low..high.
int16_t g(int16_t low, int16_t high) { return get_ran(1, low, high); }

// The ambient sounds of a type's list are all silent: the wait no longer holds a new loop
// back. A new loop may start while the wait is 0.
bool loop_may_start(std::initializer_list<std::pair<int16_t, int16_t>> ranges) {
  bool playing = false;
  for (const auto& [first, last] : ranges) playing |= any_sound_playing(first, last);
  if (!playing) background_sound_wait = 0;
  return background_sound_wait == 0;
}

// The rare one-shots over some ambiences: three rolls in this order, the last that comes up
// 1 deciding.
int16_t extra_sound(int16_t a, int16_t c, int16_t d, int16_t e) {
  const int16_t f = g(0, 900), h = g(0, a), k = g(0, c);
  if (k == 1) return d;
  if (h == 1) return e;
  if (f == 1) return 291;
  return -1;
}

int16_t extra_when_one(int16_t range, int16_t sound) { return g(0, range) == 1 ? sound : -1; }

void update_title_music() {
  if (!title_music_started) {
    title_music_started = 1;
    play_sound(opening_music);
  } else if (!sound_is_playing(opening_music) && !sound_is_playing(title_music_loop)) {
    play_sound(title_music_loop);
  }
}

}  // namespace

void construct_sound_tables() {
  for (int n = 0; n < sound_slot_count; ++n) delete_slot(n);
  sounds_shut_down = 0;
  clear_delayed_sounds();
  title_music_started = 0;
  background_sound_wait = 0;
  silence_reported = 0;
  for (bool& named : unreadable_sounds_named) named = false;
}

std::string sound_file_path(int16_t n) {
  std::string folder = data_folder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty()) folder = ".";  // no data folder yet: never the file system's root
  const std::string name = std::string(sounds_folder_name) + "/SND" + std::to_string(static_cast<int>(n)) + ".ogg";
  if (std::optional<std::string> found = kit::find_path_ignoring_case(folder, name)) return *found;
  return folder + "/" + name;
}

void init_sounds() {
  for (int n = 0; n < sound_slot_count; ++n) delete_slot(n);
  for (int16_t n = 0; n < preloaded_sound_count; ++n) load_sound(n);
}

void load_sound(int16_t n) {
  if (!sound_in_range(n) || sounds_shut_down || sound_slots[n] != nullptr) return;
  sound_slots[n] = new kit::sound;
  std::string error;
  const std::string path = sound_file_path(n);
  // A failure leaves the object silent in its slot, so the file is not tried again each time.
  if (sound_slots[n]->load(path, 100, false, 1, error)) return;
  if (error.rfind("no audio", 0) == 0) {
    // No device at all (the kit tries it once): every later load fails the same way, and the
    // player is told once that the game goes on without sound.
    if (!silence_reported) {
      silence_reported = 1;
      std::fprintf(stderr, "%s; the game runs silent.\n", error.c_str());
      add_log_line(silent_game_message, log_kind_normal);
    }
    return;
  }
  name_unreadable_sound(n, path, error);
}

void play_sound(int16_t n) { play_sound_volume(n, full_sound_volume); }

void play_sound_volume(int16_t n, int16_t volume) {
  if (!sound_in_range(n)) return;
  const int16_t setting = settings.words[sw_sound_volume];
  if (setting == 0) return;
  if (sound_slots[n] == nullptr) load_sound(n);
  play_sound_at_volume(n, setting == 1 ? static_cast<int16_t>(volume / 2) : volume);
}

void play_sound_at_volume(int16_t n, int16_t volume) {
  if (sounds_shut_down || !window_allows_sound()) return;
  if (!sound_in_range(n)) {
    print_message("Error: Played sound out of range.", log_kind_red);
    return;
  }
  kit::sound* s = sound_slots[n];
  if (s == nullptr) return;
  // Callers speak 0-255; anything outside is held there before scaling to the kit's 0-100.
  const int32_t v = clamp_int(0, full_sound_volume, volume);
  s->stop();
  s->set_volume(v * 100 / full_sound_volume);
  s->play();
}

int16_t heard_volume(int32_t distance) {
  // A negative distance is a far one that wrapped in 16-bit arithmetic: out of hearing.
  if (distance < 0) return 0;
  const int32_t tiles = distance / sound_tile_units;
  return tiles < 10 ? heard_volumes[tiles] : 0;
}

void pc_heard_sound(int16_t n, int32_t tile_x, int32_t tile_y) {
  // Tiles beyond the 16-bit range are far off every map (and their centres would not fit).
  if (tile_x < -32768 || tile_x > 32767 || tile_y < -32768 || tile_y > 32767) return;
  const point centre = get_tile_center(tile_x, tile_y);
  const int16_t volume = heard_volume(party_dist_max_axis(centre.x, centre.y));
  if (volume > 0) play_sound_volume(n, volume);
}

namespace {

void queue_delayed_sound(int16_t n, bool has_tile, int32_t tile_x, int32_t tile_y, int32_t delay) {
  // A number that could never play would only hold an entry that a real sound needs.
  if (!sound_in_range(n)) return;
  for (delayed_sound_record& d : delayed_sounds) {
    if (d.sound >= 0) continue;
    d = delayed_sound_record{n, static_cast<uint8_t>(has_tile ? 1 : 0), get_time_ms(), delay, point{tile_x, tile_y}};
    return;
  }
}

}  // namespace

void play_sound_delay(int16_t n, int32_t delay) { queue_delayed_sound(n, false, 0, 0, delay); }

void pc_heard_sound_delay(int16_t n, int32_t tile_x, int32_t tile_y, int32_t delay) {
  queue_delayed_sound(n, true, tile_x, tile_y, delay);
}

void update_delayed_sounds() {
  const uint32_t now = get_time_ms();
  for (delayed_sound_record& d : delayed_sounds) {
    if (d.sound < 0) continue;
    // Elapsed time in unsigned arithmetic survives the clock passing 2^32; start + delay
    // would not.
    const uint32_t elapsed = now - d.start;
    if (d.delay > 0 && elapsed < static_cast<uint32_t>(d.delay)) continue;
    const delayed_sound_record due = d;
    free_delayed_entry(d);
    if (due.has_tile) {
      pc_heard_sound(due.sound, due.tile.x, due.tile.y);
    } else {
      play_sound(due.sound);
    }
  }
}

void clear_delayed_sounds() {
  for (delayed_sound_record& d : delayed_sounds) free_delayed_entry(d);
}

bool sound_is_playing(int16_t n) {
  if (!sound_in_range(n)) {
    print_message("Error: Checked sound out of range.", log_kind_red);
    return false;
  }
  return sound_slots[n] != nullptr && sound_slots[n]->is_playing();
}

bool any_sound_playing(int16_t first, int16_t last) {
  if (!sound_in_range(first) || !sound_in_range(last)) {
    print_message("Error: Checked sound out of range.", log_kind_red);
    return false;
  }
  for (int n = first; n <= last; ++n)
    if (sound_slots[n] != nullptr && sound_slots[n]->is_playing()) return true;
  return false;
}

void stop_sound(int16_t n) {
  if (!sound_in_range(n) || sound_slots[n] == nullptr) return;
  sound_slots[n]->stop();
}

void purge_unused_sounds() {
  for (int n = preloaded_sound_count; n < sound_slot_count; ++n)
    if (sound_slots[n] != nullptr && !sound_slots[n]->is_playing()) delete_slot(n);
}

void shut_down_sounds() {
  for (int16_t n = 0; n < sound_slot_count; ++n) stop_sound(n);
  wait_ms(500);
  sounds_shut_down = 1;
  for (int n = 0; n < sound_slot_count; ++n) delete_slot(n);
}

void stop_background_sounds() {
  stop_sound(opening_music);
  stop_sound(title_music_loop);
  for (int16_t n = 130; n <= 149; ++n) stop_sound(n);
  for (int16_t n = 230; n <= 299; ++n) stop_sound(n);
}

void tick_background_sound_wait() {
  if (background_sound_wait > 0) --background_sound_wait;
}

void clear_background_sound_wait() { background_sound_wait = 0; }

int16_t sound_loop_wait(int16_t n) {
  for (const loop_wait& w : loop_waits)
    if (w.sound == n) return w.seconds;
  return 0;
}

int16_t get_background_type() {
  // Zone and layer come back from saved games: read the tables only inside them.
  const int16_t zone = party.current_zone, layer = party.current_layer;
  int16_t type = -1;
  if (zone >= 0 && zone < background_zone_count && (layer == 0 || layer == 1)) type = background_types[zone][layer];
  if (layer == 0) {
    const int16_t weather = party.misc_words[misc_zone_ambience];
    if (weather == weather_snow) type = 9;
    if (weather == weather_rain) type = 8;
  }
  const int16_t leader = first_group_member(0);
  if (leader < 0 || !char_ok(creatures[leader])) return type;
  const point tile = creatures[leader].body.tile;
  for (const background_region& r : background_regions) {
    if (r.zone < 0 || r.zone != zone || r.layer != layer) continue;
    if (tile.x >= r.left && tile.x <= r.right && tile.y >= r.top && tile.y <= r.bottom) type = r.type;
  }
  return type;
}

void update_background_sounds() {
  if (settings.words[sw_background_sounds_off] > 0 || game_mode == game_mode_travel_map) return;
  // A zone number outside the zone table (a damaged save) is no current zone either.
  if (game_mode < game_mode_exploring || party.current_zone < 0 || party.current_zone >= num_zones ||
      ui_mode == ui_mode_story_slides) {
    update_title_music();
    return;
  }
  int16_t loop = -1, extra = -1;
  switch (get_background_type()) {
    case 0:
      if (loop_may_start({{140, 143}, {272, 274}})) loop = g(0, 1) != 0 ? 272 + g(0, 2) : 140 + g(0, 3);
      extra = extra_sound(900, 1200, 295, 292);
      break;
    case 1:
      if (loop_may_start({{264, 269}})) loop = 264 + g(0, 5);
      extra = extra_when_one(900, 290);
      break;
    case 2:
      if (loop_may_start({{245, 250}})) loop = 245 + g(0, 5);
      extra = extra_when_one(900, 290);
      break;
    case 3:
      if (loop_may_start({{230, 236}, {285, 286}})) loop = g(0, 100) >= 80 ? 285 + g(0, 1) : 230 + g(0, 6);
      break;
    case 4:
      if (loop_may_start({{230, 236}, {240, 242}, {245, 246}})) {
        loop = g(0, 100) >= 40 ? 240 + g(0, 2) : 230 + g(0, 6);
        if (g(0, 100) < 25) loop = 245 + g(0, 1);
      }
      extra = extra_sound(1200, 1200, 296, 295);
      break;
    case 5:
      if (loop_may_start({{272, 276}})) loop = 272 + g(0, 4);
      extra = extra_sound(900, 900, 295, 293);
      break;
    case 6:
      if (loop_may_start({{130, 135}, {140, 143}})) loop = g(0, 100) >= 50 ? 140 + g(0, 3) : 130 + g(0, 5);
      extra = extra_sound(900, 900, 293, 292);
      break;
    case 8:
      if (loop_may_start({{253, 255}})) loop = 253 + g(0, 2);
      extra = extra_when_one(600, 294);
      break;
    case 9:
      if (loop_may_start({{258, 261}})) loop = 258 + g(0, 3);
      break;
    default:  // 7 and none: silence
      break;
  }
  if (loop >= 0 && !sound_is_playing(loop)) {
    play_sound(loop);
    background_sound_wait = sound_loop_wait(loop);
  }
  if (extra >= 0 && !sound_is_playing(extra)) play_sound(extra);
}
