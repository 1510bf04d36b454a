#include "world/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kit/folders.h"
#include "support/campaign_files.h"
#include "support/image_files.h"
#include "support/log_lines.h"
#include "support/scratch_folder.h"
#include "ui/message_log.h"
#include "script/global_tables.h"
#include "world/message_log.h"
#include "world/utilities.h"
#include "world/zone.h"

namespace fs = std::filesystem;
using test_support::read_text_file;
using test_support::write_text_file;

namespace {

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    construct_global_tables();
    quit_flag = 0;
    // The data folder is "<current dir>/Druvel 2 Files/"; no save root.
    init_file_paths_from(scratch.path(), std::nullopt, std::nullopt);
    fs::create_directories(data_folder);
  }
  void TearDown() override { quit_flag = 0; }

  test_support::scratch_folder scratch;
};

TEST_F(Files, PathsWithoutASaveRoot) {
  EXPECT_EQ(data_folder, scratch.path() + "/Druvel 2 Files/");
  EXPECT_EQ(save_root_ok, 0);
  EXPECT_EQ(save_file_path(3, "data"), data_folder + "Save3data");
  EXPECT_EQ(save_file_path(19, "journal"), data_folder + "Save19journal");
  EXPECT_EQ(saved_games_folder(), data_folder);
}

TEST_F(Files, SaveFoldersBelowTheDocumentsFolder) {
  const std::string docs = scratch.file("docs");
  const std::string appdata = scratch.file("appdata");
  fs::create_directories(docs);
  init_file_paths_from(scratch.path(), docs, appdata);
  EXPECT_EQ(save_root_ok, 1);
  EXPECT_EQ(save_root, docs);
  const std::string games = docs + "/Brackmoor Software/Druvel 2 Saved Games/";
  EXPECT_EQ(saved_games_folder(), games);
  EXPECT_EQ(save_file_path(0, "header"), games + "Save0/header");
  for (int n = 0; n < 20; ++n) EXPECT_TRUE(fs::is_directory(games + "Save" + std::to_string(n))) << n;
  // Made again over existing folders: still fine.
  EXPECT_TRUE(create_save_folders());
  EXPECT_EQ(save_root_ok, 1);

  // Without documents the application data folder serves.
  fs::create_directories(appdata);
  init_file_paths_from(scratch.path(), std::nullopt, appdata);
  EXPECT_EQ(save_root, appdata);
  EXPECT_TRUE(fs::is_directory(appdata + "/Brackmoor Software/Druvel 2 Saved Games/Save19"));
}

TEST_F(Files, ASaveFolderThatCannotBeMadeClearsTheFlag) {
  const std::string docs = scratch.file("docs");
  fs::create_directories(docs);
  write_text_file(docs + "/Brackmoor Software", "a file where the folder should be");
  init_file_paths_from(scratch.path(), docs, std::nullopt);
  EXPECT_EQ(save_root_ok, 0);
  EXPECT_EQ(save_file_path(3, "data"), data_folder + "Save3data");
}

// The data folder is the current directory's; only when that has none is the one beside the
// program taken, so a shortcut or a launcher that starts the game in another folder finds it.
// Every place looked in is kept, in order, for the message that names them when nothing is found.
TEST_F(Files, TheDataFolderIsTheCurrentDirectorysElseTheOneBesideTheProgram) {
  const std::string here = scratch.file("here"), beside = scratch.file("program");
  const std::string here_data = here + "/Druvel 2 Files/", beside_data = beside + "/Druvel 2 Files/";
  struct data_case {
    const char* what;
    bool here_has, beside_has;
    std::string program_dir;
    std::string chosen;
    std::vector<std::string> looked_in;
  };
  const data_case cases[] = {
      {"both have one", true, true, beside, here_data, {here_data}},
      {"only the program's folder has one", false, true, beside, beside_data, {here_data, beside_data}},
      {"neither has one", false, false, beside, here_data, {here_data, beside_data}},
      {"the program's folder is unknown", false, true, "", here_data, {here_data}},
      {"started in the program's folder", false, false, here, here_data, {here_data}},
  };
  for (const data_case& c : cases) {
    fs::remove_all(here);
    fs::remove_all(beside);
    fs::create_directories(here);
    fs::create_directories(beside);
    if (c.here_has) fs::create_directories(here_data);
    if (c.beside_has) fs::create_directories(beside_data);
    init_file_paths_from(here, std::nullopt, std::nullopt, c.program_dir);
    EXPECT_EQ(data_folder, c.chosen) << c.what;
    EXPECT_EQ(data_folders_looked_in, c.looked_in) << c.what;
  }
}

// The Documents folder takes the saves when the game's folders can be made there. When they
// cannot (a file where the company folder goes, as here; a folder the system keeps unknown
// programs from writing), the application data folder takes them, and then the game's own data
// folder; wherever they go but the Documents folder, the title is given a note naming the folder.
// Whatever stands in the game's way in the Documents folder is left as it is.
TEST_F(Files, SavesGoToTheApplicationDataFolderWhenTheDocumentsFolderCannotTakeThem) {
  const std::string docs = scratch.file("docs"), appdata = scratch.file("appdata");
  const std::string in_docs = docs + "/Brackmoor Software/Druvel 2 Saved Games/";
  const std::string in_appdata = appdata + "/Brackmoor Software/Druvel 2 Saved Games/";
  struct place_case {
    const char* what;
    bool docs_blocked, appdata_blocked, no_docs;
    std::string games;
    std::string note;
  };
  // The note names the folder as the player's system writes it ('\\' between the names on
  // Windows).
  const std::string data = kit::system_path(scratch.path() + "/Druvel 2 Files");
  const std::string appdata_games = kit::system_path(appdata + "/Brackmoor Software/Druvel 2 Saved Games");
  const place_case cases[] = {
      {"the Documents folder takes them", false, false, false, in_docs, ""},
      {"a file stands in the Documents folder", true, false, false, in_appdata,
       "Saved games and settings are kept in \"" + appdata_games +
           "\": the game could not make its folder in your Documents folder."},
      {"there is no Documents folder", false, false, true, in_appdata,
       "Saved games and settings are kept in \"" + appdata_games + "\": there is no Documents folder."},
      {"neither folder takes them", true, true, false, data_folder,
       "Saved games and settings are kept in the game's own folder, \"" + data +
           "\": the game could not make its folder in your Documents folder or in the application data folder. "
           "Removing or replacing the game's folder deletes them."},
  };
  for (const place_case& c : cases) {
    fs::remove_all(docs);
    fs::remove_all(appdata);
    fs::create_directories(docs);
    fs::create_directories(appdata);
    if (c.docs_blocked) write_text_file(docs + "/Brackmoor Software", "the player's own file");
    if (c.appdata_blocked) write_text_file(appdata + "/Brackmoor Software", "the player's own file");
    init_file_paths_from(scratch.path(), c.no_docs ? std::nullopt : std::optional(docs), appdata);
    EXPECT_EQ(saved_games_folder(), c.games) << c.what;
    EXPECT_EQ(save_place_note, c.note) << c.what;
    if (c.games != data_folder) {
      for (int n = 0; n < save_slot_count; ++n)
        EXPECT_TRUE(fs::is_directory(c.games + "Save" + std::to_string(n))) << c.what << ": slot " << n;
    }
    if (c.docs_blocked) {
      EXPECT_EQ(read_text_file(docs + "/Brackmoor Software"), "the player's own file") << c.what;
    }
  }
}

// One slot's folder that cannot be made (here a file stands in its place; a read-only folder
// that lost it does the same) leaves the settings and every other slot below the save root.
TEST_F(Files, ASlotFolderThatCannotBeMadeAffectsOnlyItsSlot) {
  const std::string docs = scratch.file("docs");
  const std::string games = docs + "/Brackmoor Software/Druvel 2 Saved Games/";
  fs::create_directories(games + "Save1");
  write_text_file(games + "Save5", "a file where the folder should be");
  init_file_paths_from(scratch.path(), docs, std::nullopt);
  EXPECT_EQ(save_root_ok, 1);
  EXPECT_EQ(saved_games_folder(), games);
  EXPECT_EQ(save_file_path(1, "header"), games + "Save1/header");
  EXPECT_TRUE(fs::is_directory(games + "Save6"));
  EXPECT_FALSE(ensure_save_slot_folder(5));
  EXPECT_TRUE(ensure_save_slot_folder(1));
  fs::remove(games + "Save5");
  EXPECT_TRUE(ensure_save_slot_folder(5)) << "made when it can be";
  EXPECT_TRUE(fs::is_directory(games + "Save5"));
}

TEST_F(Files, Wrappers) {
  const std::string path = scratch.file("bytes.bin");
  file_handle f = open_file(path, 2, false);
  ASSERT_NE(f, nullptr);
  const char text[] = "0123456789";
  EXPECT_EQ(write_file_bytes(f, 10, text), 0);
  EXPECT_EQ(close_file(f), 0);

  f = open_file(path, 1, false);
  ASSERT_NE(f, nullptr);
  char buffer[16] = {};
  EXPECT_EQ(set_file_pos(f, 1, 4), 0);
  EXPECT_EQ(read_file_bytes(f, 3, buffer), 0);
  EXPECT_STREQ(buffer, "456");
  EXPECT_EQ(set_file_pos(f, 3, -2), 0);
  EXPECT_EQ(read_file_bytes(f, 1, buffer), 0);
  EXPECT_EQ(buffer[0], '5');
  EXPECT_EQ(set_file_pos(f, 2, -1), 0);
  EXPECT_EQ(read_file_bytes(f, 1, buffer), 0);
  EXPECT_EQ(buffer[0], '9');
  // Mode 4 does nothing and answers 0: the next read goes on from where the file stood.
  EXPECT_EQ(set_file_pos(f, 4, 0), 0);
  EXPECT_EQ(read_file_bytes(f, 1, buffer), 1);  // at the end: a read past it fails
  EXPECT_EQ(set_file_pos(f, 1, -5), 1);         // before the start
  EXPECT_EQ(set_file_pos(f, 1, 8), 0);
  std::memset(buffer, '-', sizeof buffer);
  EXPECT_EQ(read_file_bytes(f, 5, buffer), 1);  // only 2 bytes left: the whole count or failure
  EXPECT_EQ(std::string(buffer, 5), "89---");   // what was there stays in the buffer
  EXPECT_EQ(close_file(f), 0);

  // Mode 2 on an existing file empties it.
  f = open_file(path, 2, false);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(close_file(f), 0);
  EXPECT_EQ(fs::file_size(path), 0u);

  EXPECT_EQ(open_file(scratch.file("missing"), 1, false), nullptr);
  EXPECT_EQ(read_file_bytes(nullptr, 1, buffer), 1);
  EXPECT_EQ(write_file_bytes(nullptr, 1, buffer), 1);
  EXPECT_EQ(close_file(nullptr), 1);
}

// Saving writes beside the old file and renames over it; clearing a slot deletes. A file already
// gone counts as deleted, a rename from nowhere fails and leaves its target as it was.
TEST_F(Files, DeletingAndRenaming) {
  const std::string a = scratch.file("a.bin"), b = scratch.file("b.bin");
  test_support::write_bytes(a, std::vector<unsigned char>(3, 'a'));
  test_support::write_bytes(b, std::vector<unsigned char>(5, 'b'));
  EXPECT_TRUE(rename_file(a, b));
  EXPECT_FALSE(fs::exists(a));
  EXPECT_EQ(fs::file_size(b), 3u) << "the rename replaces the old file";
  EXPECT_FALSE(rename_file(a, b));
  EXPECT_EQ(fs::file_size(b), 3u);
  EXPECT_TRUE(delete_file(b));
  EXPECT_FALSE(fs::exists(b));
  EXPECT_TRUE(delete_file(b)) << "already gone";
  EXPECT_TRUE(delete_file(scratch.file("no_such_folder/c.bin"))) << "gone with its folder";
  // A folder with something in it is not deleted.
  fs::create_directory(scratch.file("full"));
  test_support::write_bytes(scratch.file("full/c.bin"), std::vector<unsigned char>(1, 'c'));
  EXPECT_FALSE(delete_file(scratch.file("full")));
  EXPECT_TRUE(fs::exists(scratch.file("full/c.bin")));
}

TEST_F(Files, DataNamesAreSanitisedAndFoundWithoutRegardToCase) {
  struct {
    const char* in;
    const char* out;
  } cases[] = {{"Town Hall.TXT", "town hall.txt"}, {"../../etc/passwd", ""}, {"a\\b/c", "abc"}, {"..", ""},
               {"dlg_Inn-2", "dlg_inn-2"},         {"\xe9t\xe9", "t"},       {" . ", ""}};
  for (const auto& c : cases) EXPECT_EQ(sanitize_data_name(c.in), c.out) << c.in;

  fs::create_directories(data_folder + "Scripts");
  write_text_file(data_folder + "Scripts/TownHall.txt", "begin");
  // The name found opens the player's file: the very name where names differ by case, either
  // spelling where the system's own lookup ignores case (Windows).
  const std::string found = find_in_folder(data_folder, "scripts/townhall.txt");
  const auto lower = [](std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
  };
  EXPECT_EQ(lower(found), lower(data_folder + "Scripts/TownHall.txt"));
  EXPECT_TRUE(kit::file_exists(found)) << found;
  file_handle f = open_file("SCRIPTS/townhall.TXT", 1, true);
  ASSERT_NE(f, nullptr);
  close_file(f);
  EXPECT_EQ(find_in_folder(data_folder, "nothing.txt"), data_folder + "nothing.txt");
  EXPECT_EQ(open_file("Scripts/nothing.txt", 1, true), nullptr);

  // The name as written wins over another spelling of it.
  write_text_file(data_folder + "Scripts/townhall.txt", "exact");
  f = open_file("Scripts/townhall.txt", 1, true);
  ASSERT_NE(f, nullptr);
  char read[6] = {};
  EXPECT_EQ(read_file_bytes(f, 5, read), 0);
  EXPECT_STREQ(read, "exact");
  close_file(f);
}

class CampaignFile : public Files {
 protected:
  std::string campaign_path() { return data_folder + campaign_file_name; }
};

TEST_F(CampaignFile, ReadsZoneTwoOfThree) {
  test_support::build_campaign_file(data_folder, test_support::numbered_campaign_source(3));
  EXPECT_EQ(fs::file_size(campaign_path()), 4456u + 3u * 284652u);

  ASSERT_TRUE(load_campaign_header());
  EXPECT_EQ(campaign_header.zone_count, 3);
  EXPECT_STREQ(campaign_header.zones[2].name, "Zone 2");
  EXPECT_STREQ(campaign_header.zones[3].name, "Zone Name");

  ASSERT_TRUE(load_campaign_zone(2));
  EXPECT_STREQ(current_zone_record.script, "zone2");
  EXPECT_EQ(current_zone_record.maps[0].floor[0][0], 3);
  EXPECT_EQ(current_zone_record.maps[0].floor[127][127], 3);
  EXPECT_EQ(current_zone_record.maps[1].floor[5][5], 0);
  EXPECT_EQ(current_zone_record.items[0].type, 12);
  EXPECT_EQ(current_zone_record.items[0].x, 1000);
  EXPECT_EQ(current_zone_record.items[1].type, -1);
  EXPECT_EQ(current_zone_record.entry_points[3].x, 120);
  EXPECT_EQ(quit_flag, 0);

  ASSERT_TRUE(load_campaign_zone(0));
  EXPECT_STREQ(current_zone_record.script, "zone0");
}

// A zone carries its placements into every save made in it, and a save naming an unknown type
// cannot be loaded: such placements are left out as the zone comes in, with one red line.
// One opening serves zones read in any order, and a zone that cannot be read leaves the file
// fit for the next.
TEST_F(CampaignFile, OneOpeningReadsEveryZone) {
  test_support::build_campaign_file(data_folder, test_support::numbered_campaign_source(3));
  file_handle f = open_file(campaign_file_name, 1, true);
  ASSERT_NE(f, nullptr);
  auto zone = std::make_unique<zone_record>();
  struct step {
    int zone;
    bool read;
    const char* script;
  } steps[] = {{2, true, "zone2"}, {0, true, "zone0"}, {3, false, ""},
               {1, true, "zone1"}, {-1, false, ""},    {2, true, "zone2"}};
  for (const step& s : steps) {
    quit_flag = 0;
    EXPECT_EQ(read_campaign_zone_from(f, s.zone, *zone), s.read) << s.zone;
    EXPECT_EQ(quit_flag, s.read ? 0 : 1) << s.zone;
    if (s.read) {
      EXPECT_STREQ(zone->script, s.script) << s.zone;
    }
  }
  EXPECT_EQ(close_file(f), 0);
}

TEST_F(CampaignFile, PlacementsNamingNoTypeAreLeftOutWithOneRedLine) {
  test_support::build_campaign_file(data_folder, test_support::numbered_campaign_source(1));
  std::string bytes = read_text_file(campaign_path());
  auto put16 = [&](size_t at, int16_t v) { std::memcpy(&bytes.at(4456 + at), &v, 2); };
  put16(offsetof(zone_record, items) + offsetof(item_placement, type), 600);
  put16(offsetof(zone_record, objects) + sizeof(object_placement) + offsetof(object_placement, type), 369);
  put16(offsetof(zone_record, objects) + sizeof(object_placement) + offsetof(object_placement, layer), 2);
  put16(offsetof(zone_record, creatures) + offsetof(creature_start_record, type), -2);
  put16(offsetof(zone_record, creatures) + sizeof(creature_start_record) + offsetof(creature_start_record, type), 255);
  write_text_file(campaign_path(), bytes);

  clear_message_log();
  party.console_shown = 1;  // short messages go to the log
  ASSERT_TRUE(load_campaign_zone(0));
  EXPECT_EQ(current_zone_record.items[0].type, -1);
  EXPECT_EQ(current_zone_record.objects[1].type, -1);
  EXPECT_EQ(current_zone_record.creatures[0].type, -1);
  EXPECT_EQ(current_zone_record.creatures[1].type, 255) << "the last type of the table is kept";
  EXPECT_TRUE(zone_placements_ok(current_zone_record));
  EXPECT_EQ(test_support::newest_log_line(), "Load zone error: Unknown placements were left out.");
  EXPECT_EQ(test_support::newest_log_kind(), log_kind_red);
  EXPECT_EQ(quit_flag, 0);
}

TEST_F(CampaignFile, FailuresLeaveTheCurrentZoneWhole) {
  test_support::build_campaign_file(data_folder, test_support::numbered_campaign_source(1));
  ASSERT_TRUE(load_campaign_zone(0));
  auto before = std::make_unique<zone_record>(current_zone_record);
  auto unchanged = [&] { return std::memcmp(before.get(), &current_zone_record, sizeof(zone_record)) == 0; };

  // A one-zone file holds zone 0 only: zone 1 fails at the read, and the player is told which
  // file ends too soon, as the system writes its path.
  const std::string cut_short = "Druvel Error: Load zone error: Couldn't read zone. The campaign file \"" +
                                kit::system_path(campaign_path()) + "\" ends before zone ";
  testing::internal::CaptureStderr();
  EXPECT_FALSE(load_campaign_zone(1));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), cut_short + "1.\n");
  EXPECT_EQ(quit_flag, 1);
  EXPECT_TRUE(unchanged());

  // A zone cut short by the end of the file never reaches the live record.
  quit_flag = 0;
  fs::resize_file(campaign_path(), 4456 + 284652 - 1);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(load_campaign_zone(0));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), cut_short + "0.\n");
  EXPECT_EQ(quit_flag, 1);
  EXPECT_TRUE(unchanged());

  // A zone with no position stops at the move; one the header cannot list lies beyond the
  // file's end and fails as the read. Neither reads anything.
  const struct {
    int zone;
    const char* message;
  } bad_zones[] = {{-1, "Load zone error: Couldn't set campaign file position."},
                   {-40000, "Load zone error: Couldn't set campaign file position."},
                   {100, "Load zone error: Couldn't read zone."},
                   {40000, "Load zone error: Couldn't read zone."}};
  for (const auto& c : bad_zones) {
    quit_flag = 0;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(load_campaign_zone(c.zone)) << c.zone;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(c.message), std::string::npos) << c.zone << ": " << said;
    EXPECT_EQ(quit_flag, 1);
    EXPECT_TRUE(unchanged());
  }

  // No campaign file at all.
  fs::remove(campaign_path());
  quit_flag = 0;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(load_campaign_zone(0));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Couldn't open campaign file."), std::string::npos);
  EXPECT_TRUE(unchanged());
}

TEST_F(CampaignFile, ShortHeaderIsRefusedWhole) {
  write_text_file(campaign_path(), std::string(4455, 'x'));
  construct_campaign_header(campaign_header);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(load_campaign_header());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Couldn't read from campaign file."), std::string::npos);
  EXPECT_EQ(quit_flag, 1);
  EXPECT_EQ(campaign_header.zone_count, 1);
  EXPECT_STREQ(campaign_header.zones[0].name, "Zone Name");
}

TEST_F(CampaignFile, NamesWithoutTheirEndAreCutAtTheField) {
  // A zone name and a script name that fill their fields entirely.
  std::string bytes(4456 + 284652, '\0');
  std::memset(bytes.data() + 4, 'N', 32);
  std::memset(bytes.data() + 4456 + 214960, 'S', 16);
  write_text_file(campaign_path(), bytes);
  ASSERT_TRUE(load_campaign_header());
  EXPECT_EQ(std::strlen(campaign_header.zones[0].name), 31u);
  ASSERT_TRUE(load_campaign_zone(0));
  EXPECT_EQ(std::strlen(current_zone_record.script), 15u);
}

TEST_F(CampaignFile, TheFileNameIsFoundWhateverItsCase) {
  test_support::build_campaign_file(data_folder, test_support::numbered_campaign_source(1));
  fs::rename(campaign_path(), data_folder + "DV2SCENDATA.DAT");
  EXPECT_TRUE(load_campaign_zone(0));
}

}  // namespace
