#include "world/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "rules/medals.h"
#include "support/campaign_files.h"
#include "support/log_lines.h"
#include "support/scratch_folder.h"
#include "support/world_fixtures.h"
#include "world/message_log.h"
#include "world/files.h"
#include "script/global_tables.h"
#include "world/notices.h"
#include "world/party_record.h"
#include "world/utilities.h"

namespace fs = std::filesystem;

namespace {

constexpr int desktop_w = 1920, desktop_h = 1080;

class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    construct_global_tables();
    quit_flag = 0;
    docs = scratch.file("docs");
    fs::create_directories(docs);
    init_file_paths_from(scratch.path(), docs, std::nullopt);
  }
  void TearDown() override { quit_flag = 0; }

  void write_file(const std::string& bytes) { test_support::write_text_file(settings_file_path(), bytes); }
  std::string file_bytes() { return test_support::read_text_file(settings_file_path()); }
  static std::string image_of(const settings_record& r) {
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
  }

  test_support::scratch_folder scratch;
  std::string docs;
};

// The defaults, written out word by word as the file holds them.
settings_record expected_defaults() {
  settings_record r{};
  r.words[0] = 1;
  r.words[2] = 2;
  r.words[3] = 1;
  r.words[12] = desktop_w;
  r.words[13] = desktop_h;
  const struct {
    int command, key, modifier;
  } keys[] = {{1, 1, 0},   {2, 80, 1},  {3, 9, 0},   {5, 7, 0},   {7, 6, 0},   {8, 6, 0},   {9, 54, 0},
              {10, 55, 0}, {11, 56, 0}, {12, 57, 0}, {13, 58, 0}, {14, 59, 0}, {15, 60, 0}, {16, 61, 0},
              {18, 50, 0}, {21, 23, 0}, {23, 52, 0}, {24, 53, 0}, {25, 81, 0}, {26, 30, 0}, {33, 37, 0},
              {34, 39, 0}, {35, 1, 0},  {58, 24, 0}, {59, 20, 0}};
  for (const auto& k : keys) {
    r.words[32 + k.command] = static_cast<int16_t>(k.key);
    r.words[112 + k.command] = static_cast<int16_t>(k.modifier);
  }
  for (int i = 0; i < 8; ++i) r.words[32 + 26 + i] = static_cast<int16_t>(30 + i);
  for (int i = 0; i < 24; ++i) r.words[32 + 35 + i] = static_cast<int16_t>(1 + i);
  r.words[192] = 5;
  return r;
}

TEST_F(Settings, FileLivesBesideTheSavedGames) {
  EXPECT_EQ(settings_file_path(), docs + "/Brackmoor Software/Druvel 2 Saved Games/Druvel2Settings.dat");
  init_file_paths_from(scratch.path(), std::nullopt, std::nullopt);
  EXPECT_EQ(settings_file_path(), data_folder + "Druvel2Settings.dat");
}

TEST_F(Settings, DefaultsWithoutAFile) {
  // A first start has no file to complain of.
  testing::internal::CaptureStderr();
  load_settings_for_desktop(desktop_w, desktop_h);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(title_faults_kept, 0);
  const settings_record want = expected_defaults();
  EXPECT_EQ(image_of(settings), image_of(want));
  EXPECT_EQ(sizeof settings, 446u);
}

TEST_F(Settings, WrittenFileIsTheRecordAndReadsBack) {
  load_settings_for_desktop(desktop_w, desktop_h);
  settings.words[0] = 7;
  settings.words[sw_text_size] = 1;
  ASSERT_TRUE(write_settings_file(settings));
  EXPECT_EQ(settings.words[0], 1);
  const std::string bytes = file_bytes();
  ASSERT_EQ(bytes.size(), 446u);
  EXPECT_EQ(bytes, image_of(settings));
  // Little-endian words at 2 x word: word 12 at byte 24.
  EXPECT_EQ(static_cast<uint8_t>(bytes[24]), desktop_w & 0xff);
  EXPECT_EQ(static_cast<uint8_t>(bytes[25]), desktop_w >> 8);

  settings_record read{};
  EXPECT_TRUE(read_settings_file(read));
  EXPECT_EQ(image_of(read), image_of(settings));
  EXPECT_FALSE(fs::exists(settings_file_path() + ".new"));
}

TEST_F(Settings, BlockMarkerIsForcedToFive) {
  settings_record r = expected_defaults();
  r.words[192] = 9;
  r.words[sw_scroll_speed] = 2;
  write_file(image_of(r));
  testing::internal::CaptureStderr();
  load_settings_for_desktop(desktop_w, desktop_h);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a good file is read without a word";
  EXPECT_EQ(settings.words[192], 5);
  EXPECT_EQ(settings.words[sw_scroll_speed], 2);  // the rest is used as read
}

TEST_F(Settings, ShortFileGivesTheDefaultsButKeepsItsMedals) {
  settings_record r = expected_defaults();
  r.words[sw_window_width] = 1600;
  r.words[sw_sound_volume] = 0;
  r.words[sw_first_key + 23] = 25;  // Quick Save on Y
  r.words[sw_first_medal + 3] = 1;
  r.words[sw_first_medal + 29] = 1;  // its low byte is the file's last byte but one
  write_file(image_of(r).substr(0, 445));
  settings_record partial{};
  EXPECT_FALSE(read_settings_file(partial));

  // Said once, naming the file: on standard error with its whole path, and kept for the title
  // screen, since the window does not exist yet and a player never sees standard error.
  testing::internal::CaptureStderr();
  load_settings_for_desktop(desktop_w, desktop_h);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Druvel Error: The preferences file \"" + settings_file_path() +
                "\" is damaged. The default settings are used; its medals are kept.\n");
  ASSERT_EQ(title_faults_kept, 1);
  EXPECT_STREQ(title_faults[0], "Error: Druvel2Settings.dat couldn't be read; defaults used, medals kept.");
  settings_record want = expected_defaults();
  want.words[sw_first_medal + 3] = 1;
  want.words[sw_first_medal + 29] = 1;
  EXPECT_EQ(image_of(settings), image_of(want));
  // The damaged file stays until the next write replaces it.
  EXPECT_TRUE(fs::exists(settings_file_path()));
}

TEST_F(Settings, ShortFileOfAnotherKindKeepsNoMedals) {
  std::string junk(300, '\x01');
  write_file(junk);
  load_settings_for_desktop(desktop_w, desktop_h);
  EXPECT_EQ(image_of(settings), image_of(expected_defaults()));
}

TEST_F(Settings, ValuesReadBackAreChecked) {
  struct {
    int word;
    int16_t stored, loaded;
  } cases[] = {
      {sw_sound_volume, 3, 2},   {sw_sound_volume, 1, 1},   {sw_difficulty, -1, 1},      {sw_difficulty, 3, 3},
      {sw_game_area_size, 7, 0}, {sw_game_area_size, 2, 2}, {sw_graphics_detail, -4, 0}, {sw_windowed, 1, 1},
      {sw_colour_depth, 3, 0},   {sw_no_cheats, 12, 12},
  };
  for (const auto& c : cases) {
    settings_record r = expected_defaults();
    r.words[c.word] = c.stored;
    write_file(image_of(r));
    load_settings_for_desktop(desktop_w, desktop_h);
    EXPECT_EQ(settings.words[c.word], c.loaded) << "word " << c.word << " stored " << c.stored;
  }

  // A window too small, too large or negative gives the desktop's size.
  const int16_t sizes[][2] = {{0, 0}, {320, 200}, {1280, -5}, {32000, 1000}};
  for (const auto& s : sizes) {
    settings_record r = expected_defaults();
    r.words[12] = s[0];
    r.words[13] = s[1];
    write_file(image_of(r));
    load_settings_for_desktop(desktop_w, desktop_h);
    EXPECT_EQ(settings.words[12], desktop_w);
    EXPECT_EQ(settings.words[13], desktop_h);
  }
  settings_record r = expected_defaults();
  r.words[12] = 1280;
  r.words[13] = 720;
  write_file(image_of(r));
  load_settings_for_desktop(desktop_w, desktop_h);
  EXPECT_EQ(settings.words[12], 1280);
  EXPECT_EQ(settings.words[13], 720);
}

TEST_F(Settings, AFileOfAnotherFormatGivesTheDefaults) {
  // The format word is always written as 1: anything else is no settings file of this game,
  // and none of its words (medals included) can be trusted.
  settings_record other = expected_defaults();
  other.words[sw_format] = 2;
  other.words[sw_first_medal + 4] = 1;
  other.words[sw_sound_volume] = 0;
  for (const std::string& bytes : {std::string(sizeof(settings_record), '\xFF'), image_of(other)}) {
    write_file(bytes);
    testing::internal::CaptureStderr();
    load_settings_for_desktop(desktop_w, desktop_h);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Druvel Error: The preferences file \"" + settings_file_path() +
                                                          "\" is damaged. The default settings are used.\n");
    EXPECT_EQ(image_of(settings), image_of(expected_defaults()));
    EXPECT_STREQ(title_faults[title_faults_kept - 1],
                 "Error: Druvel2Settings.dat couldn't be read; the default settings are used.");
  }
  EXPECT_EQ(title_faults_kept, 2) << "once for each load";
}

TEST_F(Settings, DamagedMedalAndKeyWordsAreMended) {
  // A medal is earned (1) or not (0); a key is a game key number 0-99. Any other value is damage:
  // the medal counts as not earned, the command gets its default key and modifier back.
  settings_record r = expected_defaults();
  r.words[sw_first_medal + 2] = -1;
  r.words[sw_first_medal + 5] = 1;
  r.words[sw_first_medal + 9] = 7;
  r.words[sw_first_key + 23] = -1;  // Quick Save: F3 by default
  r.words[sw_first_modifier + 23] = 2;
  r.words[sw_first_key + 4] = -32768;  // no key by default
  r.words[sw_first_key + 2] = 100;     // "/" with Shift by default
  r.words[sw_first_modifier + 2] = 0;
  r.words[sw_first_key + 24] = 25;  // Quick Load rebound to Y with Control: kept
  r.words[sw_first_modifier + 24] = 2;
  write_file(image_of(r));
  load_settings_for_desktop(desktop_w, desktop_h);
  settings_record want = expected_defaults();
  want.words[sw_first_medal + 5] = 1;
  want.words[sw_first_key + 24] = 25;
  want.words[sw_first_modifier + 24] = 2;
  for (int w = 0; w < settings_word_count; ++w) EXPECT_EQ(settings.words[w], want.words[w]) << "word " << w;
}

TEST_F(Settings, RestoreDefaultKeysAfterRebinding) {
  settings_record r = expected_defaults();
  r.words[sw_first_key + 23] = 25;  // Quick Save on Shift + Y
  r.words[sw_first_modifier + 23] = 1;
  r.words[sw_first_key + 70] = 12;  // a command with no default key
  set_default_keys(r);
  EXPECT_EQ(r.words[sw_first_key + 23], 52);  // F3
  EXPECT_EQ(r.words[sw_first_modifier + 23], 0);
  EXPECT_EQ(r.words[sw_first_key + 70], 0);
  EXPECT_EQ(image_of(r), image_of(expected_defaults()));
}

// The file holds every medal: it reaches the disk before it takes the old one's place, and that
// place reaches the disk before the work folder goes.
TEST_F(Settings, TheFileIsOnTheDiskBeforeItReplacesTheOldOne) {
  load_settings_for_desktop(desktop_w, desktop_h);
  ASSERT_TRUE(write_settings_file(settings));
  static std::vector<file_operation> seen;
  seen.clear();
  file_fault_hook = [](file_operation op) {
    seen.push_back(op);
    return false;
  };
  settings.words[sw_first_medal + 3] = 1;
  const bool written = write_settings_file(settings);
  file_fault_hook = nullptr;
  ASSERT_TRUE(written);
  using op = file_operation;
  // The work folder's mark (written beside its name, the folder made, the mark moved in, the
  // folder on the disk); the file, written and sent to the disk; moved over the old one, and its
  // folder sent to the disk; then the work folder goes (its mark moved out, the folder, the mark).
  const std::vector<op> want = {op::open,  op::write, op::sync,   op::make_folder, op::rename, op::sync,   op::open,
                                op::write, op::sync,  op::rename, op::sync,        op::rename, op::remove, op::remove};
  EXPECT_EQ(seen, want);
  settings_record read{};
  ASSERT_TRUE(read_settings_file(read));
  EXPECT_EQ(read.words[sw_first_medal + 3], 1);
  const std::string folder = docs + "/Brackmoor Software/Druvel 2 Saved Games";
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind("Save", 0) != 0) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"Druvel2Settings.dat"});
}

// A player's own file or folder under the name the game would work under is never written over
// or removed: the game works under the next name.
TEST_F(Settings, APlayersThingsUnderTheWorkNameAreLeftAlone) {
  for (bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "a folder" : "a file");
    load_settings_for_desktop(desktop_w, desktop_h);
    const std::string work = settings_file_path() + ".new";
    if (folder) {
      fs::create_directories(work);  // empty: still the player's
    } else {
      test_support::write_text_file(work, "my own settings");
    }
    settings.words[sw_text_size] = folder ? 1 : 0;
    ASSERT_TRUE(write_settings_file(settings));
    settings_record read{};
    ASSERT_TRUE(read_settings_file(read));
    EXPECT_EQ(read.words[sw_text_size], folder ? 1 : 0);
    if (folder) {
      EXPECT_TRUE(fs::is_directory(work));
      EXPECT_TRUE(fs::is_empty(work));
    } else {
      EXPECT_EQ(test_support::read_text_file(work), "my own settings");
    }
    EXPECT_FALSE(fs::exists(work + "2"));
    EXPECT_FALSE(fs::exists(work + "2.mark"));
    fs::remove_all(work);
  }
}

// A write that fails keeps the old file whole, does not end the game, and is told where the
// player looks, with its cause: on the title's message line from the title, in the log (and the
// floating box, the console hidden) in play.
TEST_F(Settings, AFailedWriteIsToldWhereThePlayerLooks) {
  struct failure {
    kit::file_failure cause;
    int16_t mode;
    const char* told;
  } failures[] = {
      {kit::file_failure::no_room, game_mode_exploring,
       "Couldnt write preferences file: there is no room left on the disk."},
      {kit::file_failure::read_only, game_mode_title,
       "Couldnt write preferences file: its folder can't be written to."},
      {kit::file_failure::other, game_mode_exploring, "Couldnt write preferences file."},
  };
  for (const failure& f : failures) {
    SCOPED_TRACE(f.told);
    load_settings_for_desktop(desktop_w, desktop_h);
    ASSERT_TRUE(write_settings_file(settings));
    const std::string before = file_bytes();
    clear_title_faults();
    clear_message_log();
    terrain_string[0] = '\0';
    game_mode = f.mode;
    party.console_shown = 0;
    // The disk refuses the first step that makes anything.
    file_fault_cause = f.cause;
    file_fault_hook = [](file_operation) { return true; };
    settings.words[sw_text_size] = 1;
    testing::internal::CaptureStderr();
    const bool written = write_settings_file(settings);
    file_fault_hook = nullptr;
    file_fault_cause = kit::file_failure::other;
    EXPECT_NE(testing::internal::GetCapturedStderr().find(f.told), std::string::npos);
    EXPECT_FALSE(written);
    EXPECT_EQ(quit_flag, 0);
    EXPECT_EQ(file_bytes(), before);  // the old file is whole
    EXPECT_EQ(test_support::newest_log_line(), f.told);
    if (f.mode == game_mode_title) {
      ASSERT_EQ(title_faults_kept, 1);
      EXPECT_STREQ(title_faults[0], f.told);
    } else {
      EXPECT_STREQ(terrain_string, f.told);
    }
  }
  game_mode = game_mode_title;
}

TEST_F(Settings, AMissingFolderDoesNotEndTheGame) {
  init_file_paths_from(scratch.file("nowhere"), std::nullopt, std::nullopt);
  load_settings_for_desktop(desktop_w, desktop_h);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(write_settings_file(settings));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(quit_flag, 0);
}

TEST_F(Settings, MedalsAreAwardedOnceAndKeptInTheFile) {
  load_settings_for_desktop(desktop_w, desktop_h);
  award_medal(4);
  EXPECT_EQ(settings.words[sw_first_medal + 4], 1);
  EXPECT_EQ(get_flag(sdf_row_medals, 4), 1);
  // The notice: the medal's name (from a text library, empty here) after the fixed words.
  EXPECT_STREQ(terrain_string, "Medal Earned: ");
  EXPECT_EQ(terrain_string_range, 6);
  std::string bytes = file_bytes();
  ASSERT_EQ(bytes.size(), 446u);
  EXPECT_EQ(static_cast<uint8_t>(bytes[2 * (193 + 4)]), 1);

  // Earned in an earlier game: nothing new happens.
  test_support::write_text_file(settings_file_path(), "");
  award_medal(4);
  EXPECT_EQ(file_bytes(), "");

  for (int n : {-1, 30, 1000}) {
    clear_message_log();
    award_medal(n);
    EXPECT_EQ(test_support::newest_log_line(), "Error: Medal out of range.") << n;
  }
  EXPECT_EQ(settings.words[sw_first_medal + 29], 0);
  EXPECT_EQ(settings.words[192], 5);
}

TEST_F(Settings, AMedalEarnedInAnEarlierGameIsNotFlaggedAgain) {
  settings_record r = expected_defaults();
  r.words[sw_first_medal + 12] = 1;
  write_file(image_of(r));
  load_settings_for_desktop(desktop_w, desktop_h);
  award_medal(12);
  EXPECT_EQ(get_flag(sdf_row_medals, 12), 0);
  award_medal(13);
  EXPECT_EQ(get_flag(sdf_row_medals, 13), 1);
  EXPECT_EQ(settings.words[sw_first_medal + 13], 1);
}

// Plays a game at the given difficulties in turn, wins it and answers the medals earned.
std::string medals_after(std::initializer_list<int> difficulties, int defeat_kind, int cheated) {
  construct_global_tables();
  delete_settings_file();  // medals of the previous game stay out
  load_settings_for_desktop(desktop_w, desktop_h);
  test_support::make_creature(0, 0, 0);
  for (int d : difficulties) {
    party.difficulty = static_cast<int16_t>(d);
    check_medals();
  }
  set_flag(sdf_row_campaign, 16, 1);
  set_flag(sdf_row_campaign, 23, defeat_kind);
  party.misc_words[misc_cheat_used] = static_cast<int16_t>(cheated);
  check_medals();
  std::string earned;
  for (int n = 0; n < medal_count; ++n)
    if (settings.words[sw_first_medal + n]) earned += std::to_string(n) + " ";
  return earned;
}

TEST_F(Settings, MedalsForWinningByTheLowestDifficultyPlayed) {
  EXPECT_EQ(medals_after({0, 1}, 0, 0), "");  // part played on Casual: L stays 1
  EXPECT_EQ(medals_after({1}, 0, 0), "10 13 ");
  EXPECT_EQ(medals_after({2}, 1, 0), "10 11 14 ");
  EXPECT_EQ(medals_after({3}, 0, 0), "10 11 12 13 ");
  EXPECT_EQ(medals_after({3, 2}, 0, 1), "10 11 ");
  EXPECT_EQ(party.misc_words[misc_lowest_difficulty], 3);
}

TEST_F(Settings, MedalsForProgressFlags) {
  load_settings_for_desktop(desktop_w, desktop_h);
  set_flag(0, 28, 9);
  check_medals();  // nobody stands: nothing
  EXPECT_EQ(settings.words[sw_first_medal + 17], 0);
  test_support::make_creature(0, 0, 0);
  set_flag(0, 28, 5);
  set_flag(5, 13, 1);
  check_medals();
  EXPECT_EQ(settings.words[sw_first_medal + 17], 0);
  EXPECT_EQ(settings.words[sw_first_medal + 20], 0);
  set_flag(0, 28, 6);
  set_flag(15, 25, 1);
  check_medals();
  EXPECT_EQ(settings.words[sw_first_medal + 17], 1);
  EXPECT_EQ(settings.words[sw_first_medal + 20], 1);
}

TEST_F(Settings, DeleteSettingsFile) {
  load_settings_for_desktop(desktop_w, desktop_h);
  ASSERT_TRUE(write_settings_file(settings));
  EXPECT_TRUE(delete_settings_file());
  EXPECT_FALSE(fs::exists(settings_file_path()));
  EXPECT_TRUE(delete_settings_file());
}

}  // namespace
