#include "kit/folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/campaign_files.h"
#include "support/image_files.h"
#include "support/scratch_folder.h"

namespace {

TEST(Folders, MakeDirectoryCountsAnExistingFolderAsMade) {
  test_support::scratch_folder scratch;
  EXPECT_TRUE(kit::folder_exists(scratch.path()));
  EXPECT_FALSE(kit::file_exists(scratch.path())) << "a folder is no file";
  EXPECT_TRUE(kit::make_directory(scratch.file("Save0")));
  EXPECT_TRUE(kit::make_directory(scratch.file("Save0")));
  EXPECT_TRUE(kit::folder_exists(scratch.file("Save0")));
  test_support::write_bytes(scratch.file("taken"), {1});
  EXPECT_TRUE(kit::file_exists(scratch.file("taken")));
  EXPECT_FALSE(kit::folder_exists(scratch.file("taken"))) << "a file is no folder";
  EXPECT_FALSE(kit::make_directory(scratch.file("taken")));
  EXPECT_FALSE(kit::make_directory(scratch.file("no/such/parent")));
}

// The running program's folder holds the program; the current directory is a folder there is.
TEST(Folders, TheProgramsFolderAndTheCurrentDirectory) {
  const std::string program = kit::program_folder();
  ASSERT_FALSE(program.empty());
  EXPECT_TRUE(kit::folder_exists(program));
  EXPECT_NE(program.back(), '/');
  std::vector<std::string> names;
  int error = -1;
  ASSERT_TRUE(kit::list_plain_files(program, names, error));
  EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const std::string& name) {
    return name.rfind("kit_folders_test", 0) == 0;
  })) << program;
  const std::string current = kit::current_directory();
  ASSERT_FALSE(current.empty());
  EXPECT_TRUE(kit::folder_exists(current));
}

// A plain file's length is told from the open file, and telling it leaves the read position at
// the start.
TEST(Folders, OpenFileLengthIsAPlainFilesOwn) {
  test_support::scratch_folder scratch;
  struct sized {
    const char* name;
    std::size_t bytes;
  };
  for (const sized& c : {sized{"empty", 0}, sized{"one", 1}, sized{"pages", 3 * 4096 + 17}}) {
    test_support::write_bytes(scratch.file(c.name), std::vector<unsigned char>(c.bytes, 'a'));
    std::FILE* f = kit::open_file(scratch.file(c.name), "rb");
    ASSERT_NE(f, nullptr) << c.name;
    EXPECT_EQ(kit::open_file_length(f), static_cast<long>(c.bytes)) << c.name;
    EXPECT_EQ(std::ftell(f), 0) << c.name;
    std::fclose(f);
  }
  EXPECT_EQ(kit::open_file_length(nullptr), -1);
}

TEST(Folders, SyncingAFileAndAFolder) {
  test_support::scratch_folder scratch;
  std::FILE* file = std::fopen(scratch.file("f").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("bytes", file);
  EXPECT_TRUE(kit::sync_file(file));
  std::fclose(file);
  EXPECT_EQ(kit::plain_file_length(scratch.file("f")), 5);
  EXPECT_FALSE(kit::sync_file(nullptr));
  EXPECT_TRUE(kit::sync_folder(scratch.path()));
  EXPECT_FALSE(kit::sync_folder(scratch.file("missing")));
  EXPECT_FALSE(kit::sync_folder(scratch.file("f")));  // a file is no folder
}

// Every file the game opens, moves or removes goes by its name in UTF-8, whatever the system's
// calls take: characters of one, two, three and four bytes (the last a pair of halves in the
// UTF-16 of Windows) open, list, move and go as they were written.
TEST(Folders, FilesGoByTheirUtf8Names) {
  test_support::scratch_folder scratch;
  const std::string names[] = {"plain.txt", "caf\u00e9 cr\u00e8me", "\u4e2d\u6587.sav", "\U0001f409 dragon"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string path = scratch.file(name);
    std::FILE* file = kit::open_file(path, "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fwrite("seven b", 1, 7, file), 7u);
    ASSERT_EQ(std::fclose(file), 0);
    std::vector<std::string> listed;
    int error = -1;
    ASSERT_TRUE(kit::list_plain_files(scratch.path(), listed, error));
    EXPECT_EQ(listed, std::vector<std::string>{name});
    EXPECT_EQ(kit::plain_file_length(path), 7);

    const std::string moved = scratch.file(name + " (2)");
    ASSERT_TRUE(kit::move_entry(path, moved));
    std::string bytes;
    ASSERT_TRUE(kit::read_whole_file(moved, bytes));
    EXPECT_EQ(bytes, "seven b");
    EXPECT_FALSE(kit::file_exists(path));
    EXPECT_EQ(kit::find_file_ignoring_case(scratch.path(), name + " (2)"), moved);
    EXPECT_TRUE(kit::remove_file(moved));
    EXPECT_FALSE(kit::file_exists(moved));
  }
}

// A move puts a file in place of one of the same name in one step (the C library's rename on
// Windows refuses a name that is taken); a folder moves only to a free name, never onto another
// folder, even an empty one. A move that cannot be made changes nothing.
TEST(Folders, MovingReplacesAFileButNeverAFolder) {
  test_support::scratch_folder scratch;
  const std::string a = scratch.file("a"), b = scratch.file("b"), folder = scratch.file("folder");
  ASSERT_TRUE(kit::write_whole_file(a, "new", 3));
  ASSERT_TRUE(kit::write_whole_file(b, "older", 5));
  EXPECT_EQ(kit::look_at_entry(a), kit::entry_kind::file);
  EXPECT_TRUE(kit::move_entry(a, b));
  EXPECT_EQ(kit::look_at_entry(a), kit::entry_kind::missing);
  std::string bytes;
  ASSERT_TRUE(kit::read_whole_file(b, bytes));
  EXPECT_EQ(bytes, "new");

  EXPECT_FALSE(kit::move_entry(a, b)) << "from nowhere";
  EXPECT_EQ(kit::last_file_failure(), kit::file_failure::missing);
  EXPECT_EQ(kit::plain_file_length(b), 3);

  ASSERT_TRUE(kit::make_directory(folder));
  EXPECT_EQ(kit::look_at_entry(folder), kit::entry_kind::folder);
  ASSERT_TRUE(kit::write_whole_file(folder + "/inside", "i", 1));
  EXPECT_FALSE(kit::move_entry(b, folder)) << "a file over a folder";
  EXPECT_EQ(kit::last_file_failure(), kit::file_failure::occupied);
  EXPECT_TRUE(kit::file_exists(b));
  EXPECT_TRUE(kit::file_exists(folder + "/inside"));

  const std::string empty = scratch.file("empty");
  ASSERT_TRUE(kit::make_directory(empty));
  for (const std::string& taken : {empty, folder, b}) {
    SCOPED_TRACE(taken);
    const std::string work = scratch.file("work");
    ASSERT_TRUE(kit::make_directory(work));
    EXPECT_FALSE(kit::move_entry(work, taken));
    EXPECT_EQ(kit::look_at_entry(work), kit::entry_kind::folder);
    ASSERT_TRUE(kit::remove_empty_folder(work));
  }
  EXPECT_EQ(kit::look_at_entry(empty), kit::entry_kind::folder);
  EXPECT_EQ(kit::plain_file_length(b), 3);

  EXPECT_TRUE(kit::move_entry(folder, scratch.file("moved")));
  EXPECT_TRUE(kit::file_exists(scratch.file("moved/inside")));
  EXPECT_FALSE(kit::folder_exists(folder));
}

// Removing takes one file; a file already gone, even with its folder, counts as removed, and a
// folder is never taken for a file.
TEST(Folders, RemovingAFileTakesOnlyThatFile) {
  test_support::scratch_folder scratch;
  ASSERT_TRUE(kit::write_whole_file(scratch.file("f"), "f", 1));
  ASSERT_TRUE(kit::write_whole_file(scratch.file("g"), "g", 1));
  EXPECT_TRUE(kit::remove_file(scratch.file("f")));
  EXPECT_FALSE(kit::file_exists(scratch.file("f")));
  EXPECT_TRUE(kit::file_exists(scratch.file("g")));
  EXPECT_TRUE(kit::remove_file(scratch.file("f"))) << "already gone";
  EXPECT_TRUE(kit::remove_file(scratch.file("no_such_folder/f"))) << "gone with its folder";
  ASSERT_TRUE(kit::make_directory(scratch.file("empty")));
  EXPECT_FALSE(kit::remove_file(scratch.file("empty")));
  EXPECT_TRUE(kit::folder_exists(scratch.file("empty")));
}

// Only an empty folder is removed, so removing one can lose nothing; one already gone counts as
// removed, and a file is no folder.
TEST(Folders, RemovingAFolderOnlyWhenItIsEmpty) {
  test_support::scratch_folder scratch;
  const std::string full = scratch.file("full"), empty = scratch.file("empty");
  ASSERT_TRUE(kit::make_directory(full));
  ASSERT_TRUE(kit::write_whole_file(full + "/kept", "k", 1));
  ASSERT_TRUE(kit::make_directory(empty));
  EXPECT_FALSE(kit::remove_empty_folder(full));
  EXPECT_EQ(kit::last_file_failure(), kit::file_failure::occupied);
  EXPECT_TRUE(kit::file_exists(full + "/kept"));
  EXPECT_FALSE(kit::remove_empty_folder(full + "/kept")) << "a file";
  EXPECT_TRUE(kit::file_exists(full + "/kept"));
  EXPECT_TRUE(kit::remove_empty_folder(empty));
  EXPECT_EQ(kit::look_at_entry(empty), kit::entry_kind::missing);
  EXPECT_TRUE(kit::remove_empty_folder(empty)) << "already gone";
}

// The causes a player can act on come through from the system, whichever call failed.
TEST(Folders, FailuresNameTheirCause) {
  test_support::scratch_folder scratch;
  EXPECT_FALSE(kit::make_directory(scratch.file("no/such/parent")));
  EXPECT_EQ(kit::last_file_failure(), kit::file_failure::missing);
  EXPECT_EQ(kit::open_file(scratch.file("no/such/file"), "wb"), nullptr);
  EXPECT_EQ(kit::last_file_failure(), kit::file_failure::missing);
  ASSERT_TRUE(kit::write_whole_file(scratch.file("taken"), "t", 1));
  EXPECT_FALSE(kit::make_directory(scratch.file("taken")));
  EXPECT_EQ(kit::last_file_failure(), kit::file_failure::occupied);
  // A folder where a file is asked for is in the way, not a folder that cannot be written.
  for (const char* mode : {"rb", "wb"}) {
    EXPECT_EQ(kit::open_file(scratch.path(), mode), nullptr) << mode;
    EXPECT_EQ(kit::last_file_failure(), kit::file_failure::occupied) << mode;
  }
  EXPECT_FALSE(kit::remove_file(scratch.path()));
  EXPECT_EQ(kit::last_file_failure(), kit::file_failure::occupied);
}

// One holder at a time, even within one program; a lock let go can be taken again, and a folder
// that is not there cannot be locked.
TEST(Folders, AFolderLockHasOneHolder) {
  test_support::scratch_folder scratch;
  kit::folder_lock first, second;
  EXPECT_EQ(first.take(scratch.path()), kit::lock_result::taken);
  EXPECT_TRUE(first.held());
  EXPECT_EQ(second.take(scratch.path()), kit::lock_result::busy);
  EXPECT_FALSE(second.held());
  first.release();
  EXPECT_EQ(second.take(scratch.path()), kit::lock_result::taken);
  {
    kit::folder_lock gone;
    EXPECT_EQ(gone.take(scratch.file("missing")), kit::lock_result::failed);
  }
  second.release();
}

// Whole files read and written in one call, and folders made with those above them, as the data
// tools write a data folder.
TEST(Folders, WholeFilesAndFoldersWithTheirParents) {
  test_support::scratch_folder scratch;
  const std::string deep = scratch.file("one/two/three");
  EXPECT_TRUE(kit::make_directories(deep));
  EXPECT_TRUE(kit::folder_exists(scratch.file("one/two/three")));
  EXPECT_TRUE(kit::make_directories(deep)) << "already made";

  std::string bytes = "stale";
  const std::string file = deep + "/file.bin";
  ASSERT_TRUE(kit::write_whole_file(file, "", 0));
  ASSERT_TRUE(kit::read_whole_file(file, bytes));
  EXPECT_EQ(bytes, "");
  const std::string binary("a\0\r\n\x1a z", 7);
  ASSERT_TRUE(kit::write_whole_file(file, binary.data(), binary.size()));
  ASSERT_TRUE(kit::read_whole_file(file, bytes));
  EXPECT_EQ(bytes, binary) << "bytes go through untranslated";

  EXPECT_FALSE(kit::read_whole_file(scratch.file("missing"), bytes));
  EXPECT_FALSE(kit::read_whole_file(deep, bytes)) << "a folder";
  EXPECT_EQ(kit::open_file(deep, "rb"), nullptr) << "a folder opens nothing";
  EXPECT_FALSE(kit::write_whole_file(scratch.file("missing/file"), "x", 1));
  EXPECT_FALSE(kit::make_directories(file + "/below")) << "a file stands in the way";
}

}  // namespace
