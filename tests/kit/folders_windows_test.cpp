// The folder calls where only Windows can be asked: the shell's folders, either separator in a
// path, the names the system keeps for devices, and the file system's own blindness to case.
// folders_test.cpp holds what every system answers alike.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/folders.h"
#include "kit/wide_text.h"
#include "support/scratch_folder.h"

namespace {

// The shell's Documents and Application Data folders are answered as the game writes paths:
// '/' between the names and none at the end; saves go to the documents when there are any.
TEST(WindowsFolders, TheShellsFoldersInTheGamesOwnForm) {
  const std::optional<std::string> documents = kit::documents_folder();
  const std::optional<std::string> data = kit::data_home_folder();
  ASSERT_TRUE(data.has_value()) << "every user has an application data folder";
  for (const std::optional<std::string>& folder : {documents, data}) {
    if (!folder) continue;
    SCOPED_TRACE(*folder);
    EXPECT_TRUE(kit::folder_exists(*folder));
    EXPECT_EQ(folder->find('\\'), std::string::npos);
    EXPECT_NE(folder->back(), '/');
  }
  EXPECT_EQ(kit::save_root_folder(), documents ? documents : data);
}

// A place named to the player is written as Windows writes it: '\\' between the names, none at
// the end but for a drive's root.
TEST(WindowsFolders, PathsNamedToThePlayerInTheSystemsOwnForm) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:/Games/Druvel 2/Druvel 2 Files/", "C:\\Games\\Druvel 2\\Druvel 2 Files"},
      {"Z:/work/mixed\\parts", "Z:\\work\\mixed\\parts"},
      {"C:/", "C:\\"},
  };
  for (const auto& [game, shown] : cases) EXPECT_EQ(kit::system_path(game), shown) << game;
}

// The program's own file is there under its name; the current directory follows a change of it
// and is named with '/'.
TEST(WindowsFolders, TheProgramAndTheCurrentDirectory) {
  test_support::scratch_folder scratch;
  const std::string program = kit::program_folder();
  EXPECT_TRUE(kit::file_exists(program + "/kit_folders_windows_test.exe")) << program;
  const std::string before = kit::current_directory();
  const std::optional<std::wstring> wide = kit::to_wide(scratch.path());
  ASSERT_TRUE(wide.has_value());
  ASSERT_TRUE(SetCurrentDirectoryW(wide->c_str()));
  const std::string now = kit::current_directory();
  ASSERT_TRUE(SetCurrentDirectoryW(kit::to_wide(before)->c_str()));
  EXPECT_EQ(now.find('\\'), std::string::npos) << now;
  // The temporary folder may be named in its short form: the file system says whether the two
  // names are one folder.
  ASSERT_TRUE(kit::write_whole_file(scratch.file("here"), "h", 1));
  EXPECT_TRUE(kit::file_exists(now + "/here")) << now;
}

// A path may part its names with '\' as well as '/', in any mixture, as a player types it.
TEST(WindowsFolders, EitherSeparator) {
  test_support::scratch_folder scratch;
  const std::string base = scratch.path();
  ASSERT_TRUE(kit::make_directories(base + "\\one\\two/three"));
  EXPECT_TRUE(kit::folder_exists(base + "/one/two/three"));
  ASSERT_TRUE(kit::write_whole_file(base + "\\one\\two\\three\\file.txt", "bytes", 5));
  EXPECT_TRUE(kit::file_exists(base + "/one/two/three/file.txt"));
  EXPECT_EQ(kit::plain_file_length(base + "\\one/two\\three/file.txt"), 5);
  std::vector<std::string> names;
  int error = -1;
  ASSERT_TRUE(kit::list_plain_files(base + "\\one\\two\\three\\", names, error));
  EXPECT_EQ(names, std::vector<std::string>{"file.txt"});
  EXPECT_EQ(kit::find_path_ignoring_case(base, "ONE\\two/Three\\FILE.TXT"), base + "/one/two/three/file.txt");
  EXPECT_TRUE(kit::move_entry(base + "\\one\\two\\three\\file.txt", base + "/one/moved.txt"));
  EXPECT_TRUE(kit::remove_file(base + "\\one\\moved.txt"));
  EXPECT_TRUE(kit::remove_empty_folder(base + "\\one\\two\\three"));
  EXPECT_FALSE(kit::folder_exists(base + "/one/two/three"));
}

// A name the system keeps for a device opens nothing, whatever its extension, case or trailing
// spaces, and is never found in a folder: a script or zone name from data could otherwise reach
// the console or a port. Names that only begin like a device are files like any other.
TEST(WindowsFolders, DeviceNamesOpenNothing) {
  test_support::scratch_folder scratch;
  const char* const devices[] = {"con",           "CON",      "Con.txt", "nul",        "NUL.dat",
                                 "aux",           "prn.x.y",  "com1",    "COM9.sav",   "lpt1",
                                 "LPT0.txt",      "con .txt", "nul   ",  "aux:stream", "COM\u00b9",
                                 "lpt\u00b3.txt", "conin$",   "CONOUT$", "clock$.x",   "C:nul"};
  for (const char* name : devices) {
    SCOPED_TRACE(name);
    EXPECT_EQ(kit::open_file(scratch.file(name), "wb"), nullptr);
    EXPECT_EQ(kit::open_file(scratch.file(name), "rb"), nullptr);
    EXPECT_EQ(kit::find_file_ignoring_case(scratch.path(), name), std::nullopt);
  }
  const char* const files[] = {"console.txt", "com10", "nullable", "lpt", "com", "auxiliary.dat", "conin", "a con"};
  for (const char* name : files) {
    SCOPED_TRACE(name);
    std::FILE* file = kit::open_file(scratch.file(name), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_EQ(kit::find_file_ignoring_case(scratch.path(), name), scratch.file(name));
  }
  std::vector<std::string> names;
  int error = -1;
  ASSERT_TRUE(kit::list_plain_files(scratch.path(), names, error));
  EXPECT_EQ(names.size(), std::size(files)) << "only the plain names became files";
  // A device is something at every name of it, never a free name to work under.
  EXPECT_EQ(kit::look_at_entry(scratch.file("nul")), kit::entry_kind::other);
  EXPECT_EQ(kit::look_at_entry(scratch.file("Com1.sav")), kit::entry_kind::other);
}

// One folder has one lock however its path is written: in another case, with either separator,
// with a separator at its end.
TEST(WindowsFolders, AFoldersLockWhateverItsSpelling) {
  test_support::scratch_folder scratch;
  ASSERT_TRUE(kit::make_directory(scratch.file("Saved Games")));
  kit::folder_lock first;
  ASSERT_EQ(first.take(scratch.file("Saved Games")), kit::lock_result::taken);
  std::string other = scratch.file("SAVED games\\");
  for (char& c : other)
    if (c == '/') c = '\\';
  kit::folder_lock second;
  EXPECT_EQ(second.take(other), kit::lock_result::busy) << other;
  first.release();
  EXPECT_EQ(second.take(other), kit::lock_result::taken) << other;
}

// The file system ignores case itself: a lookup answers the entry's own spelling, and a name
// that the system would read as a pattern, a drive or a stream finds nothing.
TEST(WindowsFolders, CaseBlindLookupAnswersTheEntrysSpelling) {
  test_support::scratch_folder scratch;
  ASSERT_TRUE(kit::make_directory(scratch.file("Druvel 2 Sounds")));
  ASSERT_TRUE(kit::write_whole_file(scratch.file("Druvel 2 Sounds/SND12.ogg"), "s", 1));
  ASSERT_TRUE(kit::write_whole_file(scratch.file("Zone.txt"), "z", 1));
  struct lookup_case {
    const char* name;
    std::optional<std::string> want;  // relative to the scratch folder
  };
  const lookup_case cases[] = {
      {"zone.TXT", "Zone.txt"},          {"DRUVEL 2 SOUNDS", "Druvel 2 Sounds"},
      {"*.txt", std::nullopt},           {"Zone.tx?", std::nullopt},
      {"Zone<txt", std::nullopt},        {"C:zone.txt", std::nullopt},
      {"zone.txt:stream", std::nullopt}, {"..", std::nullopt},
  };
  for (const lookup_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kit::find_file_ignoring_case(scratch.path(), c.name),
              c.want ? std::optional<std::string>(scratch.file(*c.want)) : std::nullopt);
  }
  EXPECT_EQ(kit::find_path_ignoring_case(scratch.path(), "druvel 2 sounds\\snd12.OGG"),
            scratch.file("Druvel 2 Sounds/SND12.ogg"));
  EXPECT_EQ(kit::find_path_ignoring_case(scratch.path(), "druvel 2 sounds\\..\\zone.txt"), std::nullopt);
}

// A move refused while another program holds the file open (the file moved, or the one it
// replaces) is tried again, a little later each time, and goes through once the file is let go;
// held through every try, for several seconds in all, it fails as the other program's hold.
HANDLE held_handle = INVALID_HANDLE_VALUE;
int pauses = 0, paused_ms = 0, let_go_at = 0;

void count_and_let_go(int ms) {
  ++pauses;
  paused_ms += ms;
  if (pauses == let_go_at && held_handle != INVALID_HANDLE_VALUE) {
    CloseHandle(held_handle);
    held_handle = INVALID_HANDLE_VALUE;
  }
}

TEST(WindowsFolders, AMoveWaitsForAFileAnotherProgramHolds) {
  test_support::scratch_folder scratch;
  kit::busy_retry_pause = count_and_let_go;
  for (const char* held : {"from", "to"}) {
    for (int let_go : {3, 0}) {
      SCOPED_TRACE(std::string(held) + (let_go ? ", let go" : ", held through"));
      ASSERT_TRUE(kit::write_whole_file(scratch.file("from"), "new", 3));
      ASSERT_TRUE(kit::write_whole_file(scratch.file("to"), "old", 3));
      const std::optional<std::wstring> name = kit::to_wide(scratch.file(held));
      ASSERT_TRUE(name.has_value());
      held_handle = CreateFileW(name->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(held_handle, INVALID_HANDLE_VALUE);
      pauses = paused_ms = 0;
      let_go_at = let_go;
      const bool moved = kit::move_entry(scratch.file("from"), scratch.file("to"));
      const kit::file_failure why = kit::last_file_failure();
      if (held_handle != INVALID_HANDLE_VALUE) CloseHandle(held_handle);
      held_handle = INVALID_HANDLE_VALUE;
      std::string text;
      ASSERT_TRUE(kit::read_whole_file(scratch.file("to"), text));
      if (let_go) {
        EXPECT_TRUE(moved);
        EXPECT_EQ(pauses, let_go);
        EXPECT_EQ(text, "new");
      } else {
        EXPECT_FALSE(moved);
        EXPECT_EQ(why, kit::file_failure::in_use);
        EXPECT_GE(paused_ms, 5000);
        EXPECT_EQ(text, "old");
      }
    }
  }
  kit::busy_retry_pause = nullptr;
}

}  // namespace
