// The real programs: druvel2 and druvel2_dx start on the assembled demo folder in a real X
// window on a private Xvfb, reach the title screen, and end cleanly on a window close (SDL turns
// SIGTERM into its quit event, which the kit reports as a close request), writing the settings
// file. With the start-up dialog asked for, a close of the dialog is its Quit: no game window,
// the settings still written. Every wait ends on progress (a window showing, a program ending)
// and its limit follows the machine's pace (support/machine_pace.h): a machine loaded several
// times over starves the X server and the programs alike, and a working program still passes.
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
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/campaign_files.h"
#include "support/image_files.h"
#include "support/machine_pace.h"
#include "support/program_ends.h"
#include "support/scratch_folder.h"
#include "support/xvfb.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::capture_x_screen;
using test_support::has_ended;
using test_support::lit_pixels;
using test_support::wait_for_end;
using test_support::wait_until;
using test_support::xvfb_server;

// The limits of the waits, in an idle machine's time (the sanitizer build's pace included).
// A program's start to its window, or to its end.
constexpr auto start_limit = 60s;
// A program's shut-down after a close or an answered error box: the sounds' wait, the settings
// file, the sanitizers' leak check at exit.
constexpr auto end_limit = 60s;
// A screen's change after a key.
constexpr auto change_limit = 30s;

constexpr int settings_bytes = 446;
// The game's window: the size the settings below ask for fits the private server's screen.
constexpr int window_width = 1000, window_height = 600;

std::string settings_path(const std::string& home) {
  return home + "/docs/Brackmoor Software/Druvel 2 Saved Games/Druvel2Settings.dat";
}

// Settings as the game writes its defaults for a 1024 x 768 desktop, with word 4 (skip the
// dialog) as given and a window of 1000 x 600, or the private server's whole screen (1280 x 800)
// when not `windowed`.
void write_settings(const std::string& path, int16_t skip_dialog, bool windowed = true) {
  fs::create_directories(fs::path(path).parent_path());
  std::vector<int16_t> words(settings_bytes / 2, 0);
  words[0] = 1;
  words[2] = 0;  // sound off: the dummy driver needs none
  words[4] = skip_dialog;
  words[12] = windowed ? window_width : 1280;
  words[13] = windowed ? window_height : 800;
  words[14] = windowed ? 1 : 0;
  words[192] = 5;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(words.data()), settings_bytes);
}

struct run_result {
  bool alive_before_close = false;
  int exit_status = -1;  // -2: ended by a signal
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

// Closes a running program by SIGTERM (SDL makes it the window's close request) once SDL has
// started in it, and waits for it to end. A program that ignores the close fails the test.
run_result close_program(pid_t pid) {
  run_result r;
  wait_until([pid] { return has_ended(pid) || catches_sigterm(pid); }, start_limit);
  r.alive_before_close = !has_ended(pid);
  if (r.alive_before_close) kill(pid, SIGTERM);
  r.exit_status = wait_for_end(pid, end_limit);
  return r;
}

// Waits until the photograph of the whole screen shows what `shown` looks for, or the program
// has ended, and keeps the last photograph as a PNG under the build folder's test_pictures for
// a person to look at.
test_support::png_spec wait_and_capture(const std::string& display, pid_t pid, const std::string& name,
                                        const std::function<bool(const test_support::png_spec&)>& shown,
                                        std::chrono::milliseconds limit = start_limit) {
  test_support::png_spec shot;
  wait_until(
      [&] {
        shot = capture_x_screen(display);
        return shown(shot) || has_ended(pid);
      },
      limit, 200ms);
  const std::string folder = std::string(DRUVEL_BINARY_DIR) + "/test_pictures";
  fs::create_directories(folder);
  if (!shot.rows.empty()) test_support::write_bytes(folder + "/" + name + ".png", test_support::png_file(shot, true));
  return shot;
}

// A window of the game's shows something: the start-up dialog, an error box, the title.
bool window_shows(const test_support::png_spec& shot) { return lit_pixels(shot) > 5000; }

// What `shown` looks for, on a still screen (a dialog, a message box) drawn to its end: two
// photographs in a row the same.
std::function<bool(const test_support::png_spec&)> still(std::function<bool(const test_support::png_spec&)> shown) {
  auto last = std::make_shared<std::vector<uint8_t>>();
  return [shown, last](const test_support::png_spec& shot) {
    const bool same = !shot.rows.empty() && shot.rows == *last;
    *last = shot.rows;
    return same && shown(shot);
  };
}

// The title's menu shows: its background covers the whole window, where every picture of the
// intro leaves black round it.
bool menu_shows(const test_support::png_spec& shot) {
  return lit_pixels(shot, 8) > window_width * window_height * 95 / 100;
}

std::vector<int16_t> read_settings(const std::string& path) {
  std::vector<int16_t> words(settings_bytes / 2, -1);
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(words.data()), settings_bytes);
  if (in.gcount() != settings_bytes) words.clear();
  return words;
}

std::string edition_label(const std::string& program) { return program == DRUVEL2_DX_PROGRAM ? "dx" : "main"; }

class Program : public ::testing::TestWithParam<const char*> {};

TEST_P(Program, ReachesTheTitleScreenAndEndsOnAWindowCloseWritingTheSettings) {
  xvfb_server x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  test_support::scratch_folder home;
  const std::string path = settings_path(home.path());
  write_settings(path, 1);
  fs::remove(path + ".new");
  const auto before = fs::last_write_time(path);
  const std::string program = GetParam();
  const pid_t pid = start_program(program, home.path(), "x11", x.display());
  const test_support::png_spec title =
      wait_and_capture(x.display(), pid, "xvfb_" + edition_label(program) + "_title_before_close", window_shows);
  EXPECT_TRUE(window_shows(title)) << "the title's window shows";
  const run_result r = close_program(pid);
  EXPECT_TRUE(r.alive_before_close) << "it ended before the close";
  EXPECT_EQ(r.exit_status, 0);
  const std::vector<int16_t> words = read_settings(path);
  ASSERT_FALSE(words.empty());
  EXPECT_EQ(words[4], 1);
  EXPECT_EQ(words[12], window_width);
  EXPECT_GE(fs::last_write_time(path), before);
}

TEST_P(Program, ClosingTheStartupDialogQuitsWithoutAWindowAndWritesTheSettings) {
  xvfb_server x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  test_support::scratch_folder home;
  const std::string path = settings_path(home.path());
  write_settings(path, 0);
  fs::remove(path);
  ASSERT_FALSE(fs::exists(path));
  // No settings file: the defaults ask for the dialog, which the close answers with Quit.
  const std::string program = GetParam();
  const pid_t pid = start_program(program, home.path(), "x11", x.display());
  const test_support::png_spec dialog = wait_and_capture(
      x.display(), pid, "xvfb_" + edition_label(program) + "_dialog_before_close", still(window_shows));
  EXPECT_TRUE(window_shows(dialog)) << "the dialog's window shows";
  const run_result r = close_program(pid);
  EXPECT_TRUE(r.alive_before_close) << "the dialog waits for an answer";
  EXPECT_EQ(r.exit_status, 0);
  const std::vector<int16_t> words = read_settings(path);
  ASSERT_FALSE(words.empty()) << "settings written after Quit";
  EXPECT_EQ(words[4], 0);
}

// Started where there is no data folder, and with none beside the program either, the program
// cannot load a picture: it ends by itself, with the failure in its exit status and both places
// it looked in named in its message, which sends the player to the README.
TEST_P(Program, WithoutItsDataFolderItEndsWithAFailureNamingThePlacesLookedIn) {
  test_support::scratch_folder home, elsewhere;
  write_settings(settings_path(home.path()), 1);
  const std::string err = home.file("stderr.txt");
  const std::string program = GetParam();
  const pid_t pid = start_program(program, home.path(), "offscreen", "", elsewhere.path(), err);
  const int status = wait_for_end(pid, end_limit);
  ASSERT_NE(status, -1) << "the program kept running without its data";
  EXPECT_EQ(status, 1);
  const std::string text = test_support::read_text_file(err);
  const std::string beside = fs::path(program).parent_path().string();
  EXPECT_NE(text.find("DRUVEL 2 ERROR: Druvel 2 was unable to load any of the graphics. The game is unable to "
                      "locate the files on the hard drive. Throw away the Druvel 2 folder and download a fresh copy "
                      "using the account you'll use to play the game. The game looked for its files in \"" +
                      elsewhere.path() + "/Druvel 2 Files\" and in \"" + beside +
                      "/Druvel 2 Files\". For help, read the README.txt that comes with the game.\n"),
            std::string::npos)
      << text;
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
  test_support::tolerate_vanished_x_windows();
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

// The programs as a player starts them on a desktop: first the start-up dialog, then, with the
// dialog turned off in the settings, the title screen's intro, which a key skips to the menu.
// Each is photographed from the X server itself.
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
  const test_support::png_spec dialog =
      wait_and_capture(x.display(), pid, "xvfb_" + label + "_startup_dialog", still(window_shows));
  EXPECT_TRUE(window_shows(dialog)) << "the dialog's window shows";
  EXPECT_EQ(close_program(pid).exit_status, 0) << "the dialog's close quits";

  write_settings(path, 1);
  pid = start_program(program, home.path(), "x11", x.display());
  const test_support::png_spec intro =
      wait_and_capture(x.display(), pid, "xvfb_" + label + "_title_intro", window_shows);
  EXPECT_TRUE(window_shows(intro)) << "the title's window shows";
  EXPECT_FALSE(menu_shows(intro)) << "the intro comes first";
  // A key skips the intro to the menu.
  press_space(x.display());
  const test_support::png_spec menu =
      wait_and_capture(x.display(), pid, "xvfb_" + label + "_title_menu", menu_shows, change_limit);
  EXPECT_TRUE(menu_shows(menu)) << "the menu's background fills the window";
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
  const test_support::png_spec box =
      wait_and_capture(x.display(), pid, "xvfb_" + label + "_resolution_error", still(window_shows));
  EXPECT_TRUE(window_shows(box)) << "the error box shows";
  EXPECT_TRUE(press_return_in_top_window(x.display())) << "no window to answer";
  if (!wait_until([pid] { return has_ended(pid); }, end_limit)) {
    wait_and_capture(x.display(), pid, "xvfb_" + label + "_after_resolution_error",
                     [](const test_support::png_spec&) { return true; });
    close_program(pid);
    FAIL() << "the program still runs after the fatal error was answered";
  }
  EXPECT_EQ(wait_for_end(pid, end_limit), 1);
  const std::string text = test_support::read_text_file(err);
  EXPECT_NE(text.find("Resolution Error: Druvel 2 requires a resolution of at least 1024 x 600"), std::string::npos)
      << text;
}

// Started in another folder (a shortcut's or a launcher's), the program finds the data folder
// beside itself and reaches the title. The program is copied beside a data folder of its own: the
// system names a program by the file it runs, whatever link started it.
TEST_P(Program, StartedInAnotherFolderItFindsTheDataFolderBesideItself) {
  xvfb_server x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  test_support::scratch_folder home, game, elsewhere;
  write_settings(settings_path(home.path()), 1);
  const std::string program = GetParam();
  const std::string copy = game.file(fs::path(program).filename().string());
  fs::copy_file(program, copy);
  fs::create_directory_symlink(std::string(DRUVEL_BINARY_DIR) + "/demo/Druvel 2 Files", game.file("Druvel 2 Files"));
  const std::string err = home.file("stderr.txt");
  const pid_t pid = start_program(copy, home.path(), "x11", x.display(), elsewhere.path(), err);
  const test_support::png_spec intro =
      wait_and_capture(x.display(), pid, "xvfb_" + edition_label(program) + "_title_started_elsewhere", window_shows);
  EXPECT_TRUE(window_shows(intro)) << "the title's window shows; " << test_support::read_text_file(err);
  press_space(x.display());
  const test_support::png_spec menu = wait_and_capture(
      x.display(), pid, "xvfb_" + edition_label(program) + "_title_menu_started_elsewhere", menu_shows, change_limit);
  EXPECT_TRUE(menu_shows(menu)) << "the title's pictures were found";
  EXPECT_EQ(close_program(pid).exit_status, 0) << test_support::read_text_file(err);
}

// With a file of the player's where the company's folder goes in the Documents folder, the
// program keeps its settings (and saves) in the data home, says so on the title, and leaves the
// file alone.
TEST_P(Program, WithTheDocumentsFolderBlockedItKeepsItsSettingsInTheDataHome) {
  xvfb_server x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  test_support::scratch_folder home;
  fs::create_directories(home.file("docs"));
  test_support::write_text_file(home.file("docs/Brackmoor Software"), "the player's own file");
  const std::string path = home.file("data/Brackmoor Software/Druvel 2 Saved Games/Druvel2Settings.dat");
  write_settings(path, 1);
  const auto before = fs::last_write_time(path);
  const std::string program = GetParam();
  const pid_t pid = start_program(program, home.path(), "x11", x.display());
  EXPECT_TRUE(window_shows(
      wait_and_capture(x.display(), pid, "xvfb_" + edition_label(program) + "_intro_saves_elsewhere", window_shows)));
  press_space(x.display());
  const test_support::png_spec menu = wait_and_capture(
      x.display(), pid, "xvfb_" + edition_label(program) + "_title_saves_elsewhere", menu_shows, change_limit);
  EXPECT_TRUE(menu_shows(menu));
  EXPECT_EQ(close_program(pid).exit_status, 0);
  EXPECT_GT(fs::last_write_time(path), before) << "the settings are written where they were read";
  EXPECT_EQ(test_support::read_text_file(home.file("docs/Brackmoor Software")), "the player's own file");
}

// The display going away under the running game (its X server ended, as at a logout, a crash of
// the desktop or a dropped remote session) ends the program within seconds, with a failure and a
// line that says why, and nothing is written on the way out: the settings file stays as it was.
// The game fills the screen, as a player's first start chooses: the full-screen window's
// destruction is what waited for ever on the dead server.
TEST_P(Program, EndsPromptlyWhenItsDisplayGoesAwayWritingNothing) {
  xvfb_server x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  test_support::scratch_folder home;
  const std::string path = settings_path(home.path());
  write_settings(path, 1, false);
  const auto before = fs::last_write_time(path);
  const std::string err = home.file("stderr.txt");
  const std::string program = GetParam();
  const pid_t pid = start_program(program, home.path(), "x11", x.display(), "", err);
  const test_support::png_spec title =
      wait_and_capture(x.display(), pid, "xvfb_" + edition_label(program) + "_title_before_display_lost", window_shows);
  ASSERT_TRUE(window_shows(title)) << test_support::read_text_file(err);
  // The main loop runs once SDL has taken SIGTERM for its own.
  wait_until([pid] { return has_ended(pid) || catches_sigterm(pid); }, start_limit);
  x.stop();
  // A program that stays (waiting on the dead display, a core busy) is killed at the limit.
  const int status = wait_for_end(pid, 15s);
  EXPECT_EQ(status, 1) << "-1: it was still running 15 seconds (an idle machine's) after its display went away";
  const std::string text = test_support::read_text_file(err);
  EXPECT_NE(text.find("Druvel 2: The display went away (its X server ended): the game ended at once, without "
                      "saving.\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(fs::last_write_time(path), before) << "the settings file was written on the way out";
  EXPECT_FALSE(fs::exists(path + ".new"));
}

INSTANTIATE_TEST_SUITE_P(BothEditions, Program, ::testing::Values(DRUVEL2_PROGRAM, DRUVEL2_DX_PROGRAM));

}  // namespace
