// The script files only POSIX can make: a pipe under a script's name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <string>

#include "kit/folders.h"
#include "script/tokenizer.h"
#include "support/scratch_folder.h"
#include "world/files.h"

namespace {

// A pipe under a script's name is unreadable, and reading it never waits for a writer's bytes.
TEST(ScriptFilesOnPosix, APipeIsNoScript) {
  test_support::scratch_folder root;
  const std::string scripts = root.file("Druvel 2 Files/Scripts");
  ASSERT_TRUE(kit::make_directories(scripts));
  init_file_paths_from(root.path(), std::nullopt, std::nullopt);
  ASSERT_TRUE(kit::write_whole_file(scripts + "/guard.txt", "beginzonescript;", 16));
  const std::string pipe = scripts + "/pipe.txt";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // A writer holds the pipe open, so opening it to read does not wait.
  std::FILE* writer = std::fopen(pipe.c_str(), "r+");
  ASSERT_NE(writer, nullptr);
  script_text text;
  EXPECT_EQ(read_script_text(text, "pipe.txt"), script_text_status::unreadable);
  EXPECT_TRUE(text.bytes.empty());
  std::fclose(writer);
  EXPECT_EQ(read_script_text(text, "guard.txt"), script_text_status::ok);
  EXPECT_EQ(text.bytes, "beginzonescript;");
}

}  // namespace
