// Sound slots, sounds heard by distance, the delayed-sound queue, and the title music and
// zone ambience, under SDL's dummy audio driver (which plays in real time into nothing) and
// the fake clock. Every sound of the fixture folder is a 4-second tone, long enough to be
// still playing wherever a test looks.
#include "world/sound.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/sound.h"
#include "kit/window.h"
#include "support/environment.h"
#include "support/fake_clock.h"
#include "support/image_files.h"
#include "support/log_lines.h"
#include "support/scratch_folder.h"
#include "support/sound_files.h"
#include "support/world_fixtures.h"
#include "world/message_log.h"
#include "world/settings.h"
#include "world/files.h"
#include "world/map_body.h"
#include "world/party_record.h"
#include "world/utilities.h"

namespace {

class Sounds : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new test_support::scratch_folder;
    // Written in other letter cases than the game asks for: data made on Windows.
    const std::string sounds = folder_->file("DRUVEL 2 SOUNDS");
    std::filesystem::create_directories(sounds);
    const std::vector<uint8_t> tone = test_support::ogg_vorbis_file(1, 8000, 32000);
    for (int n = 0; n < sound_slot_count; ++n)
      test_support::write_bytes(sounds + "/snd" + std::to_string(n) + ".OGG", tone);
  }
  static void TearDownTestSuite() {
    construct_sound_tables();
    kit::close_audio();
    delete folder_;
  }

  void SetUp() override {
    test_support::reset_world();
    data_folder = folder_->path() + "/";
    saved_settings_ = settings;
    settings.words[sw_sound_volume] = 2;
    settings.words[sw_background_sounds_off] = 0;
  }
  void TearDown() override {
    test_support::reset_world();
    settings = saved_settings_;
    data_folder.clear();
  }

  static bool playing(int n) { return sound_slots[n] != nullptr && sound_slots[n]->is_playing(); }
  // The kit volume a sound was last played at, or -1 when it is not playing.
  static int played_volume(int n) { return playing(n) ? sound_slots[n]->volume() : -1; }

  // Puts party member 0, the leader, at a world position on the current layer.
  static void place_leader(int32_t x, int32_t y) {
    creature_record& c = test_support::make_creature(0);
    move_map_body_to(c.body, x, y);
    party.creature_groups[0][0] = 0;
  }

  test_support::fake_clock clock_;
  test_support::roll_source_guard rolls_;
  settings_record saved_settings_{};
  static test_support::scratch_folder* folder_;
};
test_support::scratch_folder* Sounds::folder_ = nullptr;

TEST_F(Sounds, InitLoadsTheFirstTwentyFromTheDataFolderWithoutRegardToCase) {
  EXPECT_EQ(sound_file_path(7), folder_->path() + "/DRUVEL 2 SOUNDS/snd7.OGG");
  init_sounds();
  for (int n = 0; n < sound_slot_count; ++n) {
    SCOPED_TRACE(n);
    if (n < preloaded_sound_count) {
      ASSERT_NE(sound_slots[n], nullptr);
      EXPECT_NEAR(sound_slots[n]->length_seconds(), 4.0, 0.01);
      EXPECT_EQ(sound_slots[n]->volume(), 100);
      EXPECT_FALSE(sound_slots[n]->loops());
      EXPECT_EQ(sound_slots[n]->buffer_count(), 1);
    } else {
      EXPECT_EQ(sound_slots[n], nullptr);
    }
  }
  EXPECT_FALSE(playing(3));
  data_folder.clear();
  EXPECT_EQ(sound_file_path(3), "./Druvel 2 Sounds/SND3.ogg") << "no data folder: never the root";
}

TEST_F(Sounds, VolumeFollowsTheSettingOnTheKitsScale) {
  struct volume_case {
    int16_t setting;
    int16_t volume;
    int expected;  // kit volume, -1 not played
  };
  const volume_case cases[] = {
      {2, 255, 100}, {1, 255, 49}, {0, 255, -1},  {2, 128, 50}, {1, 128, 25},
      {2, 1, 0},     {2, 0, 0},    {2, 400, 100}, {2, -5, 0},   {1, 3, 0},
  };
  for (const volume_case& c : cases) {
    SCOPED_TRACE(testing::Message() << "setting " << c.setting << ", volume " << c.volume);
    settings.words[sw_sound_volume] = c.setting;
    stop_sound(30);
    play_sound_volume(30, c.volume);
    EXPECT_EQ(played_volume(30), c.expected);
  }
  settings.words[sw_sound_volume] = 1;
  play_sound(31);
  EXPECT_EQ(played_volume(31), 49) << "quiet: 127 x 100 / 255";
}

TEST_F(Sounds, PlayingLoadsAnEmptySlotButTheLowLevelPlayDoesNot) {
  play_sound_at_volume(50, 255);
  EXPECT_EQ(sound_slots[50], nullptr);
  play_sound(50);
  ASSERT_NE(sound_slots[50], nullptr);
  EXPECT_TRUE(playing(50));
  stop_sound(50);
  EXPECT_FALSE(playing(50));
  EXPECT_FALSE(sound_is_playing(50));
}

TEST_F(Sounds, NothingPlaysWhileTheGameWindowIsInTheBackground) {
  kit::window w(kit::renderer_2d);
  ASSERT_TRUE(w.create(64, 48, 32, true, "sound test")) << w.last_error();
  while (w.process_events()) {
  }
  ASSERT_TRUE(w.has_focus());
  play_sound(32);
  EXPECT_TRUE(playing(32));
  stop_sound(32);

  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  for (Uint32 id = 1; id < 1000; ++id) {
    SDL_Window* sdl = SDL_GetWindowFromID(id);
    if (sdl != nullptr && SDL_strcmp(SDL_GetWindowTitle(sdl), "sound test") == 0) e.window.windowID = id;
  }
  SDL_PushEvent(&e);
  while (w.process_events()) {
  }
  ASSERT_FALSE(w.has_focus());
  play_sound(32);
  play_sound(33);
  EXPECT_FALSE(playing(32));
  EXPECT_FALSE(playing(33));
  EXPECT_NE(sound_slots[33], nullptr) << "loaded on request all the same";
}

TEST_F(Sounds, NumbersOutOfRangeChangeNothing) {
  party.console_shown = 1;  // the messages go to the log
  clear_message_log();
  for (int16_t n : {int16_t{-1}, int16_t{300}, int16_t{-32768}, int16_t{32767}}) {
    SCOPED_TRACE(n);
    play_sound(n);  // -1 is "none" everywhere in the data: silence, no message
    pc_heard_sound(n, 0, 0);
    load_sound(n);
    stop_sound(n);
    EXPECT_EQ(test_support::newest_log_line(), "");
  }
  play_sound_at_volume(300, 255);
  EXPECT_EQ(test_support::newest_log_line(), "Error: Played sound out of range.");
  EXPECT_EQ(test_support::newest_log_kind(), log_kind_red);
  clear_message_log();
  EXPECT_FALSE(sound_is_playing(300));
  EXPECT_EQ(test_support::newest_log_line(), "Error: Checked sound out of range.");
  play_sound(5);
  for (auto [first, last] : {std::pair<int16_t, int16_t>{-1, 5}, {5, 300}}) {
    clear_message_log();
    EXPECT_FALSE(any_sound_playing(first, last));
    EXPECT_EQ(test_support::newest_log_line(), "Error: Checked sound out of range.");
    EXPECT_EQ(test_support::newest_log_kind(), log_kind_red);
  }
  EXPECT_TRUE(any_sound_playing(0, 299));
  EXPECT_FALSE(any_sound_playing(6, 299));
  for (int n = 0; n < sound_slot_count; ++n)
    if (n != 5) {
      EXPECT_EQ(sound_slots[n], nullptr) << n;
    }
}

TEST_F(Sounds, AMissingFileLeavesASilentSoundInItsSlot) {
  test_support::scratch_folder empty;
  data_folder = empty.path() + "/";
  play_sound(40);
  ASSERT_NE(sound_slots[40], nullptr) << "kept, so the file is not looked for again";
  EXPECT_FALSE(playing(40));
  EXPECT_FALSE(sound_is_playing(40));
}

// A sound file that is there but cannot be read (random bytes; an Ogg stream whose Vorbis header
// is overwritten) is named once a run, as a damaged picture is: a red log line kept for the
// title, and standard error with the decoder's reason and the whole path, however often its slot
// is emptied and the sound asked for again. A missing file says nothing.
TEST_F(Sounds, AFileThatCannotBeReadIsNamedOnce) {
  test_support::scratch_folder folder;
  data_folder = folder.path() + "/";
  const std::string sounds = folder.file("Druvel 2 Sounds");
  std::filesystem::create_directories(sounds);
  std::vector<uint8_t> noise(4000);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>((i * 7919 + 13) % 251);
  test_support::write_bytes(sounds + "/SND25.ogg", noise);
  std::vector<uint8_t> damaged = test_support::ogg_vorbis_file(1, 8000, 8000);
  for (size_t i = 40; i < 120; ++i) damaged[i] = 0x5A;
  test_support::write_bytes(sounds + "/SND26.ogg", damaged);
  test_support::write_bytes(sounds + "/SND28.ogg", test_support::ogg_vorbis_file(1, 8000, 8000));
  game_mode = game_mode_title;
  clear_message_log();

  ::testing::internal::CaptureStderr();
  for (int round = 0; round < 3; ++round) {
    for (int16_t n : {25, 26, 27, 28}) play_sound(n);
    purge_unused_sounds();
  }
  const std::string said = ::testing::internal::GetCapturedStderr();

  const std::string first = "Error: Sound 25 couldn't be read (Druvel 2 Sounds/SND25.ogg).";
  const std::string second = "Error: Sound 26 couldn't be read (Druvel 2 Sounds/SND26.ogg).";
  EXPECT_EQ(test_support::newest_log_line(1), first);
  EXPECT_EQ(test_support::newest_log_kind(1), log_kind_red);
  EXPECT_EQ(test_support::newest_log_line(0), second);
  EXPECT_EQ(test_support::newest_log_line(2), "") << "nothing else was logged";
  ASSERT_EQ(title_faults_kept, 2) << "kept for the title's message line";
  EXPECT_EQ(std::string(title_faults[0]), first);
  EXPECT_EQ(std::string(title_faults[1]), second);
  for (const std::string& line : {first, second}) {
    const size_t at = said.find(line + " " + sounds + "/SND");
    ASSERT_NE(at, std::string::npos) << "the whole path after the line: " << said;
    EXPECT_EQ(said.find(line, at + 1), std::string::npos) << "named twice: " << said;
  }
  EXPECT_NE(said.find("SND25.ogg: not a WAV or Ogg Vorbis file"), std::string::npos) << said;
  // Looked for by the file's name: the scratch folder's path may hold any digits.
  EXPECT_EQ(said.find("SND27"), std::string::npos) << "a missing file is not named: " << said;
  EXPECT_EQ(said.find("SND28"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
}

TEST_F(Sounds, WithNoDeviceTheGameSaysOnceThatItRunsSilent) {
  kit::close_audio();
  {
    test_support::scoped_environment_variable driver("SDL_AUDIODRIVER", "no-such-device");
    init_sounds();
    for (int16_t n : {30, 31, 40}) play_sound(n);
    EXPECT_FALSE(kit::audio_is_open());
    EXPECT_EQ(test_support::count_log_lines(silent_game_message), 1);
    EXPECT_FALSE(playing(3));
  }
  kit::close_audio();
}

TEST_F(Sounds, HeardVolumeFallsByWholeTilesFromTheNearestPartyMember) {
  // The centre of tile (10, 10) is (2688, 2688); the leader stands `distance` units east.
  struct heard_case {
    int32_t distance;
    int expected;  // kit volume, -1 silent
  };
  const heard_case cases[] = {
      {0, 100}, {255, 100}, {256, 86}, {511, 86}, {512, 78}, {2303, 23}, {2559, 19}, {2560, -1}, {9000, -1},
  };
  for (const heard_case& c : cases) {
    SCOPED_TRACE(c.distance);
    place_leader(2688 + c.distance, 2688 - c.distance / 2);
    stop_sound(60);
    pc_heard_sound(60, 10, 10);
    EXPECT_EQ(played_volume(60), c.expected);
  }
  // A second member nearer by: the nearest one counts.
  creature_record& near = test_support::make_creature(1);
  move_map_body_to(near.body, 2688, 2688 + 300);
  stop_sound(60);
  pc_heard_sound(60, 10, 10);
  EXPECT_EQ(played_volume(60), 86);
}

TEST_F(Sounds, NoPartyMemberOnTheLayerOrAFarTileIsSilent) {
  place_leader(2688, 2688);
  creatures[0].body.layer = 1;  // the party's current layer is 0
  pc_heard_sound(61, 10, 10);
  EXPECT_FALSE(playing(61));

  creatures[0].body.layer = 0;
  place_leader(0, 0);
  // 51328 units away: past the 16-bit range the distances are compared in.
  pc_heard_sound(61, 200, 0);
  EXPECT_FALSE(playing(61));
  pc_heard_sound(61, 100000000, -100000000);
  EXPECT_FALSE(playing(61));
  pc_heard_sound(61, 0, 0);
  EXPECT_EQ(played_volume(61), 100);
}

TEST_F(Sounds, DelayedSoundsPlayInTheOrderTheyFallDue) {
  play_sound_delay(70, 500);
  play_sound_delay(71, 100);
  int started_71 = -1, started_70 = -1;
  for (int t = 32; t <= 640; t += 32) {
    clock_.advance(32);
    update_delayed_sounds();
    if (started_71 < 0 && playing(71)) started_71 = t;
    if (started_70 < 0 && playing(70)) started_70 = t;
  }
  EXPECT_EQ(started_71, 128);
  EXPECT_EQ(started_70, 512);
  for (const delayed_sound_record& d : delayed_sounds) EXPECT_EQ(d.sound, -1);
}

TEST_F(Sounds, ASeventhDelayedSoundIsDroppedAndABadNumberTakesNoEntry) {
  for (int16_t n = 80; n < 85; ++n) play_sound_delay(n, 300);
  play_sound_delay(300, 300);  // never playable: must not hold the last entry
  play_sound_delay(-1, 300);
  play_sound_delay(85, 300);
  play_sound_delay(86, 300);  // the seventh
  clock_.advance(300);
  update_delayed_sounds();
  for (int16_t n = 80; n <= 85; ++n) EXPECT_TRUE(playing(n)) << n;
  EXPECT_EQ(sound_slots[86], nullptr);
}

TEST_F(Sounds, DelaysSurviveTheClockWrappingAndNegativeDelaysPlayAtOnce) {
  clock_.set(4294967295u - 40);
  play_sound_delay(90, 100);  // start + delay passes 2^32: a small number
  play_sound_delay(91, -20);
  clock_.advance(32);
  update_delayed_sounds();
  EXPECT_FALSE(playing(90)) << "32 of 100 ms have passed";
  EXPECT_TRUE(playing(91));
  clock_.advance(64);
  update_delayed_sounds();
  EXPECT_FALSE(playing(90));
  clock_.advance(32);
  update_delayed_sounds();
  EXPECT_TRUE(playing(90));
}

TEST_F(Sounds, ALongDelayWaitsItsWholeTime) {
  // Ten seconds lies past the deadline guard's reach (deadlines far ahead fire at once): a
  // scripted delay that long must still be waited out.
  play_sound_delay(92, 10000);
  for (int t = 32; t < 10000; t += 32) {
    clock_.advance(32);
    update_delayed_sounds();
  }
  EXPECT_FALSE(playing(92)) << "9984 of 10000 ms have passed";
  clock_.advance(32);
  update_delayed_sounds();
  EXPECT_TRUE(playing(92));
}

TEST_F(Sounds, DelayedSoundsFromATileAreHeardByDistanceAndClearingFreesThem) {
  place_leader(2688 + 600, 2688);  // two tiles from the centre of tile (10, 10)
  pc_heard_sound_delay(95, 10, 10, 50);
  // A tile at x = -1 is a real place: still heard by distance, not played at full volume.
  pc_heard_sound_delay(96, -1, 10, 50);
  clock_.advance(64);
  update_delayed_sounds();
  EXPECT_EQ(played_volume(95), 200 * 100 / 255);
  EXPECT_FALSE(playing(96)) << "tile -1 lies 12 tiles from the leader";

  play_sound_delay(97, 10);
  pc_heard_sound_delay(98, 10, 10, 10);
  clear_delayed_sounds();
  clock_.advance(64);
  update_delayed_sounds();
  EXPECT_EQ(sound_slots[97], nullptr);
  EXPECT_EQ(sound_slots[98], nullptr);
}

TEST_F(Sounds, PurgeKeepsTheFirstTwentyAndWhatPlays) {
  init_sounds();
  play_sound(25);
  load_sound(26);
  purge_unused_sounds();
  for (int n = 0; n < preloaded_sound_count; ++n) EXPECT_NE(sound_slots[n], nullptr) << n;
  EXPECT_NE(sound_slots[25], nullptr);
  EXPECT_EQ(sound_slots[26], nullptr);
}

TEST_F(Sounds, AfterShutDownNothingLoadsOrPlays) {
  init_sounds();
  play_sound(3);
  play_sound(150);
  shut_down_sounds();
  EXPECT_EQ(clock_.slept(), 500u);
  EXPECT_EQ(sounds_shut_down, 1);
  for (int n = 0; n < sound_slot_count; ++n) EXPECT_EQ(sound_slots[n], nullptr) << n;
  play_sound(3);
  load_sound(4);
  play_sound_delay(5, 0);
  update_delayed_sounds();
  update_background_sounds();
  for (int n = 0; n < sound_slot_count; ++n) EXPECT_EQ(sound_slots[n], nullptr) << n;
}

TEST_F(Sounds, StoppingTheBackgroundLeavesTheOtherSounds) {
  const int background[] = {2, 22, 130, 149, 230, 299};
  for (int n : background) play_sound(static_cast<int16_t>(n));
  play_sound(10);
  play_sound(150);
  play_sound(229);
  stop_background_sounds();
  for (int n : background) EXPECT_FALSE(playing(n)) << n;
  EXPECT_TRUE(playing(10));
  EXPECT_TRUE(playing(150));
  EXPECT_TRUE(playing(229));
}

TEST_F(Sounds, BackgroundTypeByZoneLayerWeatherAndRegion) {
  struct type_case {
    int16_t zone, layer, weather;
    int32_t leader_x, leader_y;  // tile, -1 no leader
    int16_t expected;
  };
  const type_case cases[] = {
      {0, 0, 0, -1, -1, 0},
      {0, 1, 0, -1, -1, 0},
      {6, 1, 0, -1, -1, 3},
      {3, 1, 0, -1, -1, -1},
      {20, 0, 0, -1, -1, 9},
      {21, 0, 0, -1, -1, -1},
      {29, 1, 0, -1, -1, -1},
      {35, 0, 0, -1, -1, -1},
      {35, 0, 4, -1, -1, 9},
      {1, 0, 2, -1, -1, 8},
      {1, 1, 2, -1, -1, 4},
      {1, 0, 3, -1, -1, 4},
      {3, 1, 0, 0, 25, 3},
      {3, 1, 0, 127, 87, 3},
      {3, 1, 0, 0, 24, -1},
      {3, 1, 0, 0, 88, -1},
      {17, 0, 0, 50, 20, -1},
      {17, 0, 0, 44, 20, 1},
      {17, 0, 4, 100, 120, 9},
      {17, 0, 4, 50, 20, -1},
      {11, 0, 0, 84, 0, 7},
      {15, 0, 0, 70, 58, 6},
      {-3, 0, 0, 5, 5, -1},
      {0, 7, 0, 5, 5, -1},
      // Zone 15's upper layer: two regions share column 47; the later one (type 5) wins.
      {15, 1, 0, 46, 60, 3},
      {15, 1, 0, 47, 60, 5},
      {15, 1, 0, 47, 45, 5},
      {99, 1, 0, 5, 5, -1},
  };
  for (const type_case& c : cases) {
    SCOPED_TRACE(testing::Message() << "zone " << c.zone << " layer " << c.layer << " weather " << c.weather
                                    << " leader " << c.leader_x << "," << c.leader_y);
    test_support::reset_world();
    party.current_zone = c.zone;
    party.current_layer = c.layer;
    party.misc_words[misc_zone_ambience] = c.weather;
    if (c.leader_x >= 0) place_leader(c.leader_x * 256 + 128, c.leader_y * 256 + 128);
    EXPECT_EQ(get_background_type(), c.expected);
  }
}

TEST_F(Sounds, TitleMusicPlaysTheOpeningOnceThenItsLoop) {
  game_mode = game_mode_title;
  update_background_sounds();
  EXPECT_TRUE(playing(2));
  EXPECT_EQ(title_music_started, 1);
  update_background_sounds();
  EXPECT_FALSE(playing(22)) << "the opening piece still plays";
  stop_sound(2);
  update_background_sounds();
  EXPECT_TRUE(playing(22));
  EXPECT_FALSE(playing(2));

  // Back to the title from a zone later in the run: the loop, never the opening again.
  stop_background_sounds();
  game_mode = game_mode_exploring;
  party.current_zone = 2;  // type 7: silence
  update_background_sounds();
  game_mode = game_mode_title;
  update_background_sounds();
  EXPECT_TRUE(playing(22));
  EXPECT_FALSE(playing(2));

  // Exploring without a current zone counts as the title.
  stop_background_sounds();
  game_mode = game_mode_exploring;
  party.current_zone = -1;
  update_background_sounds();
  EXPECT_TRUE(playing(22));
  stop_background_sounds();
  party.current_zone = num_zones;  // past the zone table: no zone either
  update_background_sounds();
  EXPECT_TRUE(playing(22));

  // The story slides over a zone count as the title.
  stop_background_sounds();
  party.current_zone = 2;
  ui_mode = 28;
  update_background_sounds();
  EXPECT_TRUE(playing(22));
}

TEST_F(Sounds, NoBackgroundWhenSwitchedOffOrOnTheTravelMap) {
  settings.words[sw_background_sounds_off] = 1;
  update_background_sounds();
  EXPECT_FALSE(any_sound_playing(0, 299));
  settings.words[sw_background_sounds_off] = 0;
  game_mode = game_mode_travel_map;
  update_background_sounds();
  EXPECT_FALSE(any_sound_playing(0, 299));
  EXPECT_EQ(title_music_started, 0);
}

TEST_F(Sounds, AmbientLoopsWaitTheirTimeEvenWhileThePreviousOnePlays) {
  game_mode = game_mode_exploring;
  party.current_zone = 10;  // layer 1: type 5, loops 272-276
  party.current_layer = 1;
  use_queued_rolls({2});  // 274; the extra's rolls then show 0: none
  update_background_sounds();
  EXPECT_TRUE(playing(274));
  EXPECT_EQ(background_sound_wait, 12);
  for (int n = 0; n < sound_slot_count; ++n)
    if (n != 274) {
      EXPECT_FALSE(playing(n)) << n;
    }

  use_queued_rolls({0});
  update_background_sounds();
  EXPECT_FALSE(playing(272)) << "the wait holds the next loop back";
  for (int s = 0; s < 11; ++s) tick_background_sound_wait();
  update_background_sounds();
  EXPECT_FALSE(playing(272));
  tick_background_sound_wait();
  tick_background_sound_wait();
  EXPECT_EQ(background_sound_wait, 0);
  use_queued_rolls({0});
  update_background_sounds();
  EXPECT_TRUE(playing(272)) << "wait over: a new loop although 274 still plays";
  EXPECT_TRUE(playing(274));
  EXPECT_EQ(background_sound_wait, 8);

  // Nothing playing frees the wait at once.
  stop_background_sounds();
  use_queued_rolls({4});
  update_background_sounds();
  EXPECT_TRUE(playing(276));
  clear_background_sound_wait();
  EXPECT_EQ(background_sound_wait, 0);

  // The loop chosen is the one already playing: it goes on as it was and sets no wait.
  stop_background_sounds();
  play_sound_volume(273, 128);
  use_queued_rolls({1});
  update_background_sounds();
  EXPECT_EQ(played_volume(273), 50) << "not restarted";
  EXPECT_EQ(background_sound_wait, 0);
}

TEST_F(Sounds, LoopChoicesAndRareExtrasFollowTheirRolls) {
  // Every roll here is g(0..x), so faces left unlisted show 0 as a dry queue would.
  struct roll_case {
    int16_t zone, layer, weather;
    std::array<int, 6> faces;
    int loop, extra;  // -1 none
  };
  const roll_case cases[] = {
      // Type 5, X(900, 900, 295, 293): rolls f, h, k after the loop's.
      {10, 1, 0, {0, 0, 0, 1}, 272, 295},
      {10, 1, 0, {0, 1, 1, 0}, 272, 293},
      {10, 1, 0, {0, 1, 0, 0}, 272, 291},
      {10, 1, 0, {0, 0, 1, 1}, 272, 295},
      // Type 4: 240-242 from 40 up, then a quarter of the time 245-246 instead.
      {1, 0, 0, {40, 1, 24, 1}, 246, -1},
      {1, 0, 0, {40, 1, 25}, 241, -1},
      {1, 0, 0, {39, 6, 25}, 236, -1},
      {1, 0, 0, {39, 6, 25, 0, 0, 1}, 236, 296},
      // Type 0: 272-274 on a nonzero coin, else 140-143; X(900, 1200, 295, 292).
      {0, 0, 0, {1, 2, 0, 1}, 274, 292},
      {0, 0, 0, {0, 3}, 143, -1},
      // Type 3: 285-286 from 80 up, else 230-236; no extras.
      {6, 1, 0, {80, 1}, 286, -1},
      {6, 1, 0, {79, 0}, 230, -1},
      // Type 6 (a region of zone 15, where the leader stands): 140-143 from 50 up, else 130-135.
      {15, 0, 0, {50, 3}, 143, -1},
      {15, 0, 0, {49, 5, 0, 0, 1}, 135, 293},
      // Types 1, 2, 8 and 9 with their one-roll extras.
      {3, 0, 0, {5, 1}, 269, 290},
      {8, 0, 0, {0, 1}, 245, 290},
      {9, 0, 0, {5, 0}, 250, -1},
      {3, 0, 2, {2, 1}, 255, 294},
      {19, 0, 0, {3, 1}, 261, -1},
      // Type 7: nothing.
      {2, 0, 0, {1, 1, 1, 1}, -1, -1},
  };
  game_mode = game_mode_exploring;
  for (const roll_case& c : cases) {
    SCOPED_TRACE(testing::Message() << "zone " << c.zone << " layer " << c.layer << " loop " << c.loop << " extra "
                                    << c.extra);
    for (int n = 0; n < sound_slot_count; ++n) stop_sound(static_cast<int16_t>(n));
    clear_background_sound_wait();
    party.current_zone = c.zone;
    party.current_layer = c.layer;
    party.misc_words[misc_zone_ambience] = c.weather;
    place_leader(50 * 256 + 128, 30 * 256 + 128);  // inside zone 15's region of type 6 only
    const std::array<int, 6>& f = c.faces;
    use_queued_rolls({f[0], f[1], f[2], f[3], f[4], f[5]});
    update_background_sounds();
    for (int n = 0; n < sound_slot_count; ++n) {
      const bool expected = n == c.loop || n == c.extra;
      EXPECT_EQ(playing(n), expected) << n;
    }
  }
}

}  // namespace
