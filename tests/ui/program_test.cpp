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
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/campaign_files.h"
#include "support/image_files.h"
#include "support/scratch_folder.h"
#include "support/xvfb.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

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

// Starts the program in the demo folder with a scratch home, on the given SDL video driver
// (and X display, for x11).
pid_t start_program(const std::string& program, const std::string& home, const char* driver,
                    const std::string& display = "", const std::string& folder = "",
                    const std::string& error_file = "") {
  const pid_t pid = fork();
  if (pid == 0) {
    if (!error_file.empty() && !std::freopen(error_file.c_str(), "w", stderr)) _exit(122);
    const std::string demo = folder.empty() ? std::string(DRUVEL_BINARY_DIR) + "/demo" : folder;
    if (chdir(demo.c_str()) != 0) _exit(120);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (home + "/docs").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("SDL_VIDEODRIVER", driver, 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    // The tests' runs say no one is at the screen; a real program shows its error boxes.
    unsetenv("DRUVEL_UNATTENDED");
    // Under the sanitizer build the leak checker's tracer has crashed (signal 11 while stopping
    // the threads) at the exit of a program whose graphics driver threads were still ending,
    // failing a run on a busy 2-core machine. These runs are about the window and the clean
    // exit; every other test keeps the leak check.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string options = asan && *asan ? std::string(asan) + ":detect_leaks=0" : "detect_leaks=0";
    setenv("ASAN_OPTIONS", options.c_str(), 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(121);
  }
  return pid;
}

// Whether the process catches SIGTERM yet: SDL turns it into the quit event once it has
// started, and before that the signal would simply end the program.
bool catches_sigterm(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("SigCgt:", 0) == 0) {
      const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
      return (mask >> (SIGTERM - 1)) & 1;
    }
  return false;
}

// Whether the program has ended. It is left to be collected, with its exit status, by
// close_program.
bool has_ended(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Waits (up to a minute: a loaded machine, the sanitizers) until SDL has started in the
// program, or the program has ended.
void wait_for_sdl(pid_t pid) {
  for (int i = 0; i < 600 && !has_ended(pid) && !catches_sigterm(pid); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// Closes a running program by SIGTERM (SDL makes it the window's close request) and waits
// for it. A program that ignores the close is killed after a minute, and fails the test: its
// shut-down (the sounds' wait, the settings file, the sanitizers' leak check at exit) can take
// many seconds on a loaded machine.
run_result close_program(pid_t pid) {
  run_result r;
  int status = 0;
  wait_for_sdl(pid);
  r.alive_before_close = waitpid(pid, &status, WNOHANG) == 0;
  if (r.alive_before_close) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 600 && waitpid(pid, &status, WNOHANG) == 0; ++i)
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

// Starts the program offscreen, lets it run for run_ms once SDL has started (the start itself
// takes a while on a loaded machine or under the sanitizers), then closes it.
run_result run_and_close(const std::string& program, const std::string& home, int run_ms) {
  const pid_t pid = start_program(program, home, "offscreen");
  wait_for_sdl(pid);
  std::this_thread::sleep_for(std::chrono::milliseconds(run_ms));
  return close_program(pid);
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
  const run_result r = run_and_close(program, home.path(), 2000);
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
  const run_result r = run_and_close(program, home.path(), 1000);
  EXPECT_TRUE(r.alive_before_close) << "the dialog waits for an answer";
  EXPECT_EQ(r.exit_status, 0);
  const std::vector<int16_t> words = read_settings(path);
  ASSERT_FALSE(words.empty()) << "settings written after Quit";
  EXPECT_EQ(words[4], 0);
}

// Started where there is no data folder, the program cannot load a picture: it ends by itself,
// with the failure in its exit status and the folder it looked for in its message.
TEST_P(Program, WithoutItsDataFolderItEndsWithAFailureNamingTheFolder) {
  test_support::scratch_folder home, elsewhere;
  write_settings(settings_path(home.path()), 1);
  const std::string err = home.file("stderr.txt");
  const pid_t pid = start_program(GetParam(), home.path(), "offscreen", "", elsewhere.path(), err);
  int status = 0;
  for (int i = 0; i < 600 && waitpid(pid, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (kill(pid, 0) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "the program kept running without its data";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string text = test_support::read_text_file(err);
  EXPECT_NE(text.find("DRUVEL 2 ERROR: Druvel 2 was unable to load any of the graphics."), std::string::npos) << text;
  EXPECT_NE(text.find("The game looked for its files in \"" + elsewhere.path()), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(BothEditions, Program, ::testing::Values(DRUVEL2_PROGRAM, DRUVEL2_DX_PROGRAM));

using test_support::capture_x_screen;
using test_support::lit_pixels;
using test_support::xvfb_server;

// Waits until the screen shows something (the program's window drawn), lets it settle, and
// keeps the picture as a PNG under the build folder for a person to look at.
test_support::png_spec wait_and_capture(const std::string& display, const std::string& name) {
  test_support::png_spec shot;
  for (int i = 0; i < 150; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    shot = capture_x_screen(display);
    if (lit_pixels(shot) > 5000) break;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  shot = capture_x_screen(display);
  const std::string folder = std::string(DRUVEL_BINARY_DIR) + "/test_pictures";
  fs::create_directories(folder);
  if (!shot.rows.empty()) test_support::write_bytes(folder + "/" + name + ".png", test_support::png_file(shot));
  return shot;
}

// Sends a press and a release of the key to the window, as a player's key would arrive there.
void send_key(Display* d, Window to, KeySym key) {
  for (const int type : {KeyPress, KeyRelease}) {
    XKeyEvent e{};
    e.type = type;
    e.display = d;
    e.window = to;
    e.root = RootWindow(d, DefaultScreen(d));
    e.time = CurrentTime;
    e.same_screen = True;
    e.keycode = XKeysymToKeycode(d, key);
    XSendEvent(d, to, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, reinterpret_cast<XEvent*>(&e));
  }
  XFlush(d);
}

// Presses and releases the space bar in the window that has the keyboard focus.
void press_space(const std::string& display) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return;
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  if (focus == None || focus == PointerRoot) focus = RootWindow(d, DefaultScreen(d));
  send_key(d, focus, XK_space);
  XCloseDisplay(d);
}

// Presses and releases Return in the topmost window of the screen (a message box takes its keys
// in its own window, whatever holds the focus). False when there is no such window.
bool press_return_in_top_window(const std::string& display) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  Window root = 0, parent = 0, top = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(d, RootWindow(d, DefaultScreen(d)), &root, &parent, &children, &count)) {
    for (unsigned int i = count; i-- > 0 && top == 0;) {
      XWindowAttributes a;
      if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) top = children[i];
    }
    if (children) XFree(children);
  }
  if (top != 0) send_key(d, top, XK_Return);
  XCloseDisplay(d);
  return top != 0;
}

std::string edition_label(const std::string& program) { return program == DRUVEL2_DX_PROGRAM ? "dx" : "main"; }

// The programs as a player starts them on a desktop: a real X window (through Xvfb), first the
// start-up dialog, then, with the dialog turned off in the settings, the title screen. Both
// are photographed from the X server itself.
TEST_P(Program, ShowsTheDialogThenTheTitleInARealWindow) {
  xvfb_server x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  const std::string program = GetParam();
  const std::string label = edition_label(program);

  test_support::scratch_folder home;
  const std::string path = settings_path(home.path());
  write_settings(path, 0);
  fs::remove(path);
  pid_t pid = start_program(program, home.path(), "x11", x.display());
  const test_support::png_spec dialog = wait_and_capture(x.display(), "xvfb_" + label + "_startup_dialog");
  EXPECT_GT(lit_pixels(dialog), 5000) << "the dialog's window shows";
  close_program(pid);

  write_settings(path, 1);
  pid = start_program(program, home.path(), "x11", x.display());
  const test_support::png_spec intro = wait_and_capture(x.display(), "xvfb_" + label + "_title_intro");
  EXPECT_GT(lit_pixels(intro), 5000) << "the title's window shows";
  // A key skips the intro to the menu.
  press_space(x.display());
  const test_support::png_spec menu = wait_and_capture(x.display(), "xvfb_" + label + "_title_menu");
  EXPECT_GT(lit_pixels(menu), lit_pixels(intro)) << "the menu fills more of the window";
  const run_result r = close_program(pid);
  EXPECT_TRUE(r.alive_before_close);
  EXPECT_EQ(r.exit_status, 0);
}

// On a display smaller than every mode the game can use (800 x 600), a first start (no
// settings file) tells the player in the "Resolution Error" box, and once that is answered the
// program ends with a failure: no start-up dialog with an empty list waits for a second answer.
// The box, and the screen after it, are kept under test_pictures.
TEST_P(Program, TheResolutionErrorEndsTheProgramWithoutTheStartupDialog) {
  xvfb_server x("800x600x24");
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  const std::string program = GetParam();
  const std::string label = edition_label(program);
  test_support::scratch_folder home;
  const std::string err = home.file("stderr.txt");
  const pid_t pid = start_program(program, home.path(), "x11", x.display(), "", err);
  const test_support::png_spec box = wait_and_capture(x.display(), "xvfb_" + label + "_resolution_error");
  EXPECT_GT(lit_pixels(box), 5000) << "the error box shows";
  EXPECT_TRUE(press_return_in_top_window(x.display())) << "no window to answer";
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 100 && !ended; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ended = waitpid(pid, &status, WNOHANG) == pid;
  }
  if (!ended) {
    wait_and_capture(x.display(), "xvfb_" + label + "_after_resolution_error");
    close_program(pid);
    FAIL() << "the program still runs after the fatal error was answered";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string text = test_support::read_text_file(err);
  EXPECT_NE(text.find("Resolution Error: Druvel 2 requires a resolution of at least 1024 x 600"), std::string::npos)
      << text;
}

}  // namespace
