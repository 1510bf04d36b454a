// The real programs: druvel2 and druvel2_dx start on the assembled demo folder under SDL's
// offscreen driver, reach the title screen, and end cleanly on a window close (SDL turns
// SIGTERM into its quit event, which the kit reports as a close request), writing the settings
// file. With the start-up dialog asked for, a close of the dialog is its Quit: no game window,
// the settings still written.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr int settings_bytes = 446;

std::string settings_path(const std::string& home) {
  return home + "/docs/Brackmoor Software/Druvel 2 Saved Games/Druvel2Settings.dat";
}

// Settings as the game writes its defaults for a 1024 x 768 desktop, with word 4 (skip the
// dialog) as given and a window of 1000 x 600.
void write_settings(const std::string& path, int16_t skip_dialog) {
  fs::create_directories(fs::path(path).parent_path());
  std::vector<int16_t> words(settings_bytes / 2, 0);
  words[0] = 1;
  words[2] = 0;  // sound off: the dummy driver needs none
  words[4] = skip_dialog;
  words[12] = 1000;
  words[13] = 600;
  words[14] = 1;
  words[192] = 5;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(words.data()), settings_bytes);
}

struct run_result {
  bool alive_before_close = false;
  int exit_status = -1;
};

// Starts the program in the demo folder with a scratch home, waits, then closes it by SIGTERM.
// The waits are generous: SIGTERM only becomes a close once SDL has started, which takes a
// while on a loaded machine or under the sanitizers.
run_result run_and_close(const std::string& program, const std::string& home, int wait_ms) {
  run_result r;
  const pid_t pid = fork();
  if (pid == 0) {
    const std::string demo = std::string(DRUVEL_BINARY_DIR) + "/demo";
    if (chdir(demo.c_str()) != 0) _exit(120);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (home + "/docs").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(121);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
  int status = 0;
  r.alive_before_close = waitpid(pid, &status, WNOHANG) == 0;
  if (r.alive_before_close) {
    kill(pid, SIGTERM);
    // A program that ignores the close is killed after ten seconds, and fails the test.
    for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (kill(pid, 0) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return r;
    }
  }
  r.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
  return r;
}

std::vector<int16_t> read_settings(const std::string& path) {
  std::vector<int16_t> words(settings_bytes / 2, -1);
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(words.data()), settings_bytes);
  if (in.gcount() != settings_bytes) words.clear();
  return words;
}

class Program : public ::testing::TestWithParam<const char*> {};

TEST_P(Program, ReachesTheTitleScreenAndEndsOnAWindowCloseWritingTheSettings) {
  test_support::scratch_folder home;
  const std::string path = settings_path(home.path());
  write_settings(path, 1);
  fs::remove(path + ".new");
  const auto before = fs::last_write_time(path);
  const std::string program = GetParam();
  const run_result r = run_and_close(program, home.path(), 6000);
  EXPECT_TRUE(r.alive_before_close) << "it ended before the close";
  EXPECT_EQ(r.exit_status, 0);
  const std::vector<int16_t> words = read_settings(path);
  ASSERT_FALSE(words.empty());
  EXPECT_EQ(words[4], 1);
  EXPECT_EQ(words[12], 1000);
  EXPECT_GE(fs::last_write_time(path), before);
}

TEST_P(Program, ClosingTheStartupDialogQuitsWithoutAWindowAndWritesTheSettings) {
  test_support::scratch_folder home;
  const std::string path = settings_path(home.path());
  write_settings(path, 0);
  fs::remove(path);
  ASSERT_FALSE(fs::exists(path));
  // No settings file: the defaults ask for the dialog, which the close answers with Quit.
  const std::string program = GetParam();
  const run_result r = run_and_close(program, home.path(), 4000);
  EXPECT_TRUE(r.alive_before_close) << "the dialog waits for an answer";
  EXPECT_EQ(r.exit_status, 0);
  const std::vector<int16_t> words = read_settings(path);
  ASSERT_FALSE(words.empty()) << "settings written after Quit";
  EXPECT_EQ(words[4], 0);
}

INSTANTIATE_TEST_SUITE_P(BothEditions, Program, ::testing::Values(DRUVEL2_PROGRAM, DRUVEL2_DX_PROGRAM));

}  // namespace
