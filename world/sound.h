#pragma once
// Sounds: 300 numbered slots of kit sound objects, the queue of sounds that play after a
// delay, and the title music and zone ambience chosen every 32 ms.
//
// Sound n is the file "SND<n>.ogg" in the data folder's "Druvel 2 Sounds" folder, found
// without regard to case (like all data, it comes from the data folder and never from the
// program's own folder). It is loaded on first use, at volume 100, without looping; a file
// that is missing or damaged leaves a silent object in its slot, so it is not tried again.
//
// Volumes: callers speak 0-255; the kit's scale is 0-100 (volume x 100 / 255, rounded down).
#include <cstdint>
#include <string>

#include "world/geometry.h"

namespace kit {
class sound;
}

constexpr int sound_slot_count = 300;
// Sounds 0-19 are loaded at start-up and never purged.
constexpr int preloaded_sound_count = 20;
constexpr int delayed_sound_count = 6;
constexpr int16_t full_sound_volume = 255;
// World units in a tile, the step of the heard-volume table.
constexpr int32_t sound_tile_units = 256;

// The slots, index = sound number; null = not loaded. Each owns its object (deleted by
// purge_unused_sounds, shut_down_sounds and construct_sound_tables).
extern kit::sound* sound_slots[sound_slot_count];
// Set by shut_down_sounds: afterwards nothing is loaded or played.
extern uint8_t sounds_shut_down;

// A sound queued to play later. sound -1 = free. Delays are measured from `start` on the
// game clock (get_time_ms).
struct delayed_sound_record {
  int16_t sound = -1;
  // 1: heard from `tile` (pc_heard_sound), 0: at full volume. A flag of its own rather than
  // x = -1 for "no tile", so that a sound queued at tile x = -1 is heard by distance as it
  // would be without the delay, not at full volume.
  uint8_t has_tile = 0;
  uint32_t start = 0;
  int32_t delay = 0;  // ms; a negative delay counts as 0
  point tile{0, 0};
};
extern delayed_sound_record delayed_sounds[delayed_sound_count];

// Set once sound 2 (the opening piece) has started; it plays once per run.
extern uint8_t title_music_started;
// Seconds before another ambient loop may start.
extern int16_t background_sound_wait;
// Set once the log has said that no sound device answers; said once per run.
extern uint8_t silence_reported;
inline constexpr const char* silent_game_message = "No sound device answers: the game runs silent.";

// Background types: 0-9, -1 none.
constexpr int background_zone_count = 30;
constexpr int background_region_count = 40;
struct background_region {
  int16_t zone;  // -1 = empty entry
  int16_t layer;
  int16_t top, left, bottom, right;  // tiles, edges included
  int16_t type;
};
extern const int8_t background_types[background_zone_count][2];
extern const background_region background_regions[background_region_count];

// Start-of-run state: every slot empty (objects deleted), the queue free, no title music yet,
// no wait, not shut down.
void construct_sound_tables();

// The path the game reads sound n from (found without regard to case when it exists).
std::string sound_file_path(int16_t n);

// Clears the 300 slots and loads sounds 0-19.
void init_sounds();
// Nothing for n outside 0-299, after shut-down, or when loaded; else loads the file.
void load_sound(int16_t n);

// Plays sound n at full volume. n outside 0-299 does nothing (-1 is every table's "none").
void play_sound(int16_t n);
// Plays n at a volume 0-255 scaled by the Sound Volume setting: off plays nothing, quiet
// halves it. Loads the slot when it is empty.
void play_sound_volume(int16_t n, int16_t volume);
// Restarts a loaded sound at a volume 0-255 (the kit's 0-100 is volume x 100 / 255). Nothing
// after shut-down or while the game window does not have the focus; n outside 0-299 logs
// "Error: Played sound out of range.".
void play_sound_at_volume(int16_t n, int16_t volume);
// Plays n as heard by the nearest party member on the current layer from the centre of tile
// (x, y): full volume on the tile, fainter by whole tiles, silent from 10 tiles on.
void pc_heard_sound(int16_t n, int32_t tile_x, int32_t tile_y);
// The volume heard at a larger-axis distance in world units: 0 when too far to hear.
int16_t heard_volume(int32_t distance);

// Queues n to play after delay ms, at full volume or as heard from the tile. A full queue
// (six waiting) drops the new sound; so does a number outside 0-299.
void play_sound_delay(int16_t n, int32_t delay);
void pc_heard_sound_delay(int16_t n, int32_t tile_x, int32_t tile_y, int32_t delay);
// In the 32 ms movement step: plays and frees every entry whose delay has passed.
void update_delayed_sounds();
// Frees the six entries (zone reset).
void clear_delayed_sounds();

// n outside 0-299 logs "Error: Checked sound out of range." and answers false.
bool sound_is_playing(int16_t n);
// Any loaded sound first..last playing; a bound outside 0-299 logs as sound_is_playing does.
bool any_sound_playing(int16_t first, int16_t last);
// Stops slot n when it is loaded and playing.
void stop_sound(int16_t n);
// Sounds 20-299 that are not playing are deleted (zone entry, game load).
void purge_unused_sounds();
// Stops all, waits 500 ms, sets the shut-down flag and deletes every object (program exit).
void shut_down_sounds();

// Stops the title music (2, 22) and the ambient loops (130-149, 230-299).
void stop_background_sounds();
// Every 32 ms: title music on the title and menus, the zone's ambience in a zone.
void update_background_sounds();
// Every second: the ambient-loop wait counts down.
void tick_background_sound_wait();
void clear_background_sound_wait();
// The ambience of the party's place: the zone and layer's type, the weather on layer 0, then
// the regions holding the leader's tile. -1 none.
int16_t get_background_type();
// Seconds an ambient loop holds off the next one; 0 for sounds without a wait.
int16_t sound_loop_wait(int16_t n);
