// The folder calls where only POSIX systems can be asked: the variables that name the user's
// folders, links, pipes and the byte-exact case of names. folders_test.cpp holds what every
// system answers alike.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "kit/folders.h"
#include "support/campaign_files.h"
#include "support/image_files.h"
#include "support/scratch_folder.h"

namespace {

const char* const folder_variables[] = {"HOME", "XDG_DOCUMENTS_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};

// Sets the folder variables of one case and puts the originals back afterwards.
class FolderEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : folder_variables) {
      const char* value = std::getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i]) {
        setenv(folder_variables[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(folder_variables[i]);
      }
    }
  }
  void set(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }
  void make(const std::string& path) { ASSERT_TRUE(kit::make_directory(path)) << path; }

  test_support::scratch_folder scratch_;
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(FolderEnvironment, DocumentsFromTheEnvironment) {
  std::string docs = scratch_.file("My Docs");
  make(docs);
  make(scratch_.file("home"));
  make(scratch_.file("home/Documents"));
  set("HOME", scratch_.file("home"));
  set("XDG_DOCUMENTS_DIR", docs + "/");
  EXPECT_EQ(kit::documents_folder(), docs);
  EXPECT_EQ(kit::save_root_folder(), docs);

  set("XDG_DOCUMENTS_DIR", "relative/docs");  // not absolute: ignored
  EXPECT_EQ(kit::documents_folder(), scratch_.file("home/Documents"));

  set("XDG_DOCUMENTS_DIR", scratch_.file("missing"));  // named but absent: no documents
  EXPECT_EQ(kit::documents_folder(), std::nullopt);
}

TEST_F(FolderEnvironment, DocumentsFromTheUserDirsFile) {
  make(scratch_.file("home"));
  make(scratch_.file("home/Papers"));
  make(scratch_.file("home/Documents"));
  make(scratch_.file("home/.config"));
  set("HOME", scratch_.file("home"));
  const std::string entry =
      "# written by a tool\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
      "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
  test_support::write_bytes(scratch_.file("home/.config/user-dirs.dirs"),
                            std::vector<uint8_t>(entry.begin(), entry.end()));
  EXPECT_EQ(kit::documents_folder(), scratch_.file("home/Papers"));

  // XDG_CONFIG_HOME moves the file; one there naming an absolute folder.
  make(scratch_.file("config"));
  make(scratch_.file("elsewhere"));
  const std::string other = "XDG_DOCUMENTS_DIR=\"" + scratch_.file("elsewhere") + "\"\n";
  test_support::write_bytes(scratch_.file("config/user-dirs.dirs"), std::vector<uint8_t>(other.begin(), other.end()));
  set("XDG_CONFIG_HOME", scratch_.file("config"));
  EXPECT_EQ(kit::documents_folder(), scratch_.file("elsewhere"));

  // A config folder without the file: ~/Documents.
  set("XDG_CONFIG_HOME", scratch_.file("home"));
  EXPECT_EQ(kit::documents_folder(), scratch_.file("home/Documents"));
}

TEST_F(FolderEnvironment, SaveRootFallsBackToTheDataHome) {
  make(scratch_.file("home"));
  set("HOME", scratch_.file("home"));
  // No Documents folder: the data home, made on the way.
  EXPECT_EQ(kit::documents_folder(), std::nullopt);
  EXPECT_EQ(kit::save_root_folder(), scratch_.file("home/.local/share"));
  EXPECT_TRUE(kit::folder_exists(scratch_.file("home/.local/share")));
  struct stat info;
  ASSERT_EQ(stat(scratch_.file("home/.local").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0077, 0u) << "made folders are the user's own";

  set("XDG_DATA_HOME", scratch_.file("data/deep"));
  EXPECT_EQ(kit::save_root_folder(), scratch_.file("data/deep"));
  set("XDG_DATA_HOME", "data");  // relative: ignored
  EXPECT_EQ(kit::data_home_folder(), scratch_.file("home/.local/share"));
}

TEST_F(FolderEnvironment, NoHomeAndNoVariables) {
  EXPECT_EQ(kit::documents_folder(), std::nullopt);
  EXPECT_EQ(kit::data_home_folder(), std::nullopt);
  EXPECT_EQ(kit::save_root_folder(), std::nullopt);

  set("XDG_DATA_HOME", scratch_.file("data"));
  EXPECT_EQ(kit::save_root_folder(), scratch_.file("data"));
}

TEST_F(FolderEnvironment, DataHomeThatCannotBeMade) {
  test_support::write_bytes(scratch_.file("file"), {1});
  set("XDG_DATA_HOME", scratch_.file("file/data"));
  EXPECT_EQ(kit::data_home_folder(), std::nullopt);
}

// The program's folder holds this program's own file, and the current directory follows a
// change of it, as the system names the folder.
// A place named to the player is written as the game writes it: a '\\' is part of a POSIX name.
TEST(Folders, PathsNamedToThePlayerAreTheGamesOwn) {
  for (const char* path : {"/home/player/Druvel 2/Druvel 2 Files", "/odd\\name", "/"})
    EXPECT_EQ(kit::system_path(path), path);
}

TEST(Folders, FileExistsAndTheProcessFolders) {
  test_support::scratch_folder scratch;
  test_support::write_bytes(scratch.file("a.txt"), {1});
  EXPECT_TRUE(kit::file_exists(scratch.file("a.txt")));
  EXPECT_FALSE(kit::file_exists(scratch.file("b.txt")));
  EXPECT_FALSE(kit::file_exists(scratch.path())) << "a folder is no file";
  EXPECT_TRUE(kit::folder_exists(scratch.path()));

  std::string program = kit::program_folder();
  ASSERT_FALSE(program.empty());
  EXPECT_TRUE(kit::folder_exists(program));
  EXPECT_NE(program.back(), '/');
  EXPECT_TRUE(kit::file_exists(program + "/kit_folders_posix_test")) << program;

  std::string before = kit::current_directory();
  ASSERT_EQ(chdir(scratch.path().c_str()), 0);
  std::string now = kit::current_directory();
  ASSERT_EQ(chdir(before.c_str()), 0);
  char resolved[4096];
  ASSERT_NE(realpath(scratch.path().c_str(), resolved), nullptr);
  EXPECT_EQ(now, resolved);
}

// A folder and a pipe, which POSIX lets a program open as files, have no length to tell.
TEST(Folders, OpenFileLengthIsNoneButAPlainFilesOwn) {
  test_support::scratch_folder scratch;
  std::FILE* folder = std::fopen(scratch.path().c_str(), "rb");
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(kit::open_file_length(folder), -1) << "a folder";
  std::fclose(folder);

  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::FILE* pipe_end = fdopen(ends[0], "rb");
  ASSERT_NE(pipe_end, nullptr);
  EXPECT_EQ(kit::open_file_length(pipe_end), -1) << "a pipe";
  std::fclose(pipe_end);
  close(ends[1]);
}

// A listing names the plain files and the links that lead to one; a folder, a link to a folder
// and a link that leads nowhere name none, wherever the system lists them, first or last.
TEST(Folders, ListingNamesThePlainFilesAndTheLinksToThem) {
  test_support::scratch_folder scratch;
  test_support::write_bytes(scratch.file("a.txt"), std::vector<unsigned char>(5, 'a'));
  test_support::write_bytes(scratch.file("b.txt"), std::vector<unsigned char>(7, 'b'));
  kit::make_directory(scratch.file("inner"));
  ASSERT_EQ(symlink(scratch.file("a.txt").c_str(), scratch.file("to_a").c_str()), 0);
  ASSERT_EQ(symlink(scratch.file("inner").c_str(), scratch.file("to_inner").c_str()), 0);
  for (const char* name : {"gone_first", "zz_gone_last"})
    ASSERT_EQ(symlink(scratch.file("missing").c_str(), scratch.file(name).c_str()), 0);
  std::vector<std::string> names;
  int error = -1;
  ASSERT_TRUE(kit::list_plain_files(scratch.path(), names, error));
  EXPECT_EQ(error, 0);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "to_a"}));

  EXPECT_EQ(kit::plain_file_length(scratch.file("b.txt")), 7);
  EXPECT_EQ(kit::plain_file_length(scratch.file("to_a")), 5);
  for (const char* name : {"inner", "to_inner", "gone_first", "no_such_file"})
    EXPECT_EQ(kit::plain_file_length(scratch.file(name)), -1) << name;

  // Alone in its folder, the link leading nowhere is surely the last entry listed.
  kit::make_directory(scratch.file("only_gone"));
  ASSERT_EQ(symlink(scratch.file("missing").c_str(), scratch.file("only_gone/gone").c_str()), 0);
  names.clear();
  EXPECT_TRUE(kit::list_plain_files(scratch.file("only_gone"), names, error));
  EXPECT_TRUE(names.empty());

  names.clear();
  EXPECT_FALSE(kit::list_plain_files(scratch.file("no_such_folder"), names, error));
  EXPECT_NE(error, 0);
  EXPECT_TRUE(names.empty());
}

TEST(Folders, CaseInsensitiveLookup) {
  test_support::scratch_folder scratch;
  kit::make_directory(scratch.file("Druvel 2 Sounds"));
  test_support::write_bytes(scratch.file("Druvel 2 Sounds/SND12.ogg"), {1});
  test_support::write_bytes(scratch.file("Zone.txt"), {1});
  test_support::write_bytes(scratch.file("zone.TXT"), {1});
  test_support::write_bytes(scratch.file("exact.txt"), {1});
  test_support::write_bytes(scratch.file("EXACT.txt"), {1});

  struct lookup_case {
    std::string name;
    std::optional<std::string> want;  // relative to the scratch folder
  };
  auto wanted = [&](const lookup_case& c) {
    return c.want ? std::optional<std::string>(scratch.file(*c.want)) : std::nullopt;
  };
  const std::vector<lookup_case> cases = {
      {"druvel 2 sounds", "Druvel 2 Sounds"},
      {"ZONE.TXT", "Zone.txt"},    // two matches: the first in byte order
      {"exact.txt", "exact.txt"},  // the exact name wins
      {"EXACT.TXT", "EXACT.txt"},
      {"missing.txt", std::nullopt},
      {"zone.tx", std::nullopt},
      {"", std::nullopt},
      {".", std::nullopt},
      {"..", std::nullopt},
      {"druvel 2 sounds/snd12.ogg", std::nullopt},
      {"..\\zone.txt", std::nullopt},
  };
  for (const lookup_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kit::find_file_ignoring_case(scratch.path(), c.name), wanted(c));
  }

  const std::vector<lookup_case> paths = {
      {"druvel 2 sounds\\snd12.OGG", "Druvel 2 Sounds/SND12.ogg"},
      {"DRUVEL 2 SOUNDS/snd12.ogg", "Druvel 2 Sounds/SND12.ogg"},
      {"Druvel 2 Sounds//SND12.ogg", "Druvel 2 Sounds/SND12.ogg"},
      {"druvel 2 sounds/../zone.txt", std::nullopt},
      {"druvel 2 sounds/snd13.ogg", std::nullopt},
      {"/etc/passwd", std::nullopt},
      {"", std::nullopt},
  };
  for (const lookup_case& c : paths) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kit::find_path_ignoring_case(scratch.path(), c.name), wanted(c));
  }
  EXPECT_EQ(kit::find_file_ignoring_case(scratch.file("nowhere"), "a"), std::nullopt);
}

// Moves and removals never reach through a link: a link is moved, replaced or removed itself,
// and what it leads to stays, whether it leads to a file, a folder or nowhere.
TEST(Folders, MovesAndRemovalsStopAtLinks) {
  test_support::scratch_folder scratch;
  const std::string elsewhere = scratch.file("elsewhere");
  ASSERT_TRUE(kit::make_directory(elsewhere));
  test_support::write_text_file(elsewhere + "/kept", "kept");
  test_support::write_text_file(scratch.file("file"), "new");
  ASSERT_EQ(symlink(elsewhere.c_str(), scratch.file("to_folder").c_str()), 0);
  ASSERT_EQ(symlink((elsewhere + "/kept").c_str(), scratch.file("to_file").c_str()), 0);
  ASSERT_EQ(symlink(scratch.file("missing").c_str(), scratch.file("to_nothing").c_str()), 0);
  for (const char* link : {"to_folder", "to_file", "to_nothing"})
    EXPECT_EQ(kit::look_at_entry(scratch.file(link)), kit::entry_kind::link) << link;

  // A file moved over a link replaces the link; the file it led to stays.
  EXPECT_TRUE(kit::move_entry(scratch.file("file"), scratch.file("to_file")));
  EXPECT_EQ(kit::look_at_entry(scratch.file("to_file")), kit::entry_kind::file);
  EXPECT_EQ(test_support::read_text_file(elsewhere + "/kept"), "kept");
  // A link to a folder is no folder to remove, and goes as a link.
  EXPECT_FALSE(kit::remove_empty_folder(scratch.file("to_folder")));
  for (const char* link : {"to_folder", "to_nothing"}) {
    EXPECT_TRUE(kit::remove_file(scratch.file(link))) << link;
    EXPECT_EQ(kit::look_at_entry(scratch.file(link)), kit::entry_kind::missing) << link;
  }
  EXPECT_EQ(test_support::read_text_file(elsewhere + "/kept"), "kept");
  EXPECT_TRUE(kit::folder_exists(elsewhere));
}

// The causes only POSIX can make here: a full device, and a folder its mode shuts (not for the
// system's administrator, whom no mode stops).
TEST(Folders, FailuresOfAFullDiskAndAShutFolder) {
  test_support::scratch_folder scratch;
  std::FILE* full = std::fopen("/dev/full", "wb");
  if (full != nullptr) {
    std::fputs("bytes", full);
    EXPECT_FALSE(kit::sync_file(full));
    EXPECT_EQ(kit::last_file_failure(), kit::file_failure::no_room);
    std::fclose(full);
  }
  const std::string shut = scratch.file("shut");
  ASSERT_TRUE(kit::make_directory(shut));
  chmod(shut.c_str(), 0555);
  if (geteuid() != 0) {
    EXPECT_FALSE(kit::make_directory(shut + "/inner"));
    EXPECT_EQ(kit::last_file_failure(), kit::file_failure::read_only);
  }
  // A folder that cannot be written can still be locked.
  kit::folder_lock lock;
  EXPECT_EQ(lock.take(shut), kit::lock_result::taken);
  chmod(shut.c_str(), 0755);
}

}  // namespace
