#include "desktop_programs.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>

#include "support/campaign_files.h"
#include "support/machine_pace.h"
#include "support/xvfb.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace desktop {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::png_spec;
using test_support::wait_until;

namespace {

// The limits, in an idle machine's time. A first start under Wine makes the prefix first.
constexpr auto first_window_limit = 180s;
// The title's intro plays for about eight seconds before the menu.
constexpr auto title_limit = 60s;
// The opening story and the start zone's loading, the start zone drawn by Wine's OpenGL through
// a software renderer.
constexpr auto start_zone_limit = 120s;
constexpr auto end_limit = 60s;

std::string environment_value(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

Display* x(void* display) { return static_cast<Display*>(display); }

// The game's positions on a screen of screen_width x screen_height, where it fills the screen.
// New Game: the title's first button, 300 x 38 at (488, 411) of a 1280 x 960 art area centred in
// the window.
constexpr int new_game_x = (screen_width - 1280) / 2 + 488 + 150;
constexpr int new_game_y = (screen_height - 960) / 2 + 411 + 19;
// "Normal", the second row of the difficulty dialog, which stands in the middle of the screen.
constexpr int normal_x = screen_width / 2, normal_y = 329;
// A corner of the screen: the title's art, outside the character screen and the dialogs, the
// ground in the zone.
constexpr int corner_x = 2, corner_y = screen_height - 2;

// The demo's start zone, as the campaign file names it.
constexpr const char* start_zone_name = "Miller's Race";

// The save header's fields (its layout is the saved games' file format).
constexpr std::size_t header_bytes = 196732;
constexpr std::size_t zone_name_at = 40, magic_at = 80, thumbnail_at = 88, thumbnail_pixels = 256 * 192;

// Kills the program it holds when it goes, unless the program was collected.
class program_guard {
 public:
  explicit program_guard(pid_t pid) : pid_(pid) {}
  ~program_guard() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  program_guard(const program_guard&) = delete;
  program_guard& operator=(const program_guard&) = delete;

  int wait_for_end(std::chrono::milliseconds limit) { return desktop::wait_for_end(std::exchange(pid_, -1), limit); }

 private:
  pid_t pid_;
};

}  // namespace

std::string windows_build() { return environment_value("DRUVEL_WINDOWS_BUILD"); }
std::string packages_folder() { return environment_value("DRUVEL_PACKAGES_DIR"); }
std::string version() { return environment_value("DRUVEL_VERSION"); }
std::string windows_deps() { return environment_value("DRUVEL_WINDOWS_DEPS"); }

std::string pictures_folder() {
  const std::string build = windows_build();
  return (build.empty() ? std::string(DRUVEL_BINARY_DIR) : build) + "/test_pictures";
}

pid_t start(const launch& what) {
  const pid_t pid = fork();
  if (pid == 0) {
    // The program's own output is the test's; its errors are kept for the failure messages.
    if (!what.error_file.empty() && !std::freopen(what.error_file.c_str(), "w", stderr)) _exit(122);
    if (chdir(what.folder.c_str()) != 0) _exit(120);
    for (const std::string& setting : what.environment) putenv(strdup(setting.c_str()));
    std::vector<char*> argv;
    for (const std::string& part : what.command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(121);
  }
  return pid;
}

std::vector<std::string> under_wine(const std::string& state, const std::string& program) {
  return {"bash", std::string(DRUVEL_SOURCE_DIR) + "/tools/windows/wine-run.sh", state, program};
}

void end_wine(const std::string& state) {
  if (!fs::exists(state + "/prefix/system.reg")) return;
  launch kill_all;
  kill_all.command = {"/usr/lib/wine/wineserver", "-k"};
  kill_all.folder = state;
  kill_all.environment = {"WINEPREFIX=" + state + "/prefix"};
  const pid_t pid = start(kill_all);
  wait_for_end(pid, end_limit);
  // The server ends once its processes have; a new start then gets a fresh one.
  kill_all.command = {"/usr/lib/wine/wineserver", "-w"};
  wait_for_end(start(kill_all), end_limit);
}

std::string wine_documents(const std::string& state) {
  std::error_code error;
  for (const fs::directory_entry& user : fs::directory_iterator(state + "/prefix/drive_c/users", error))
    if (user.path().filename() != "Public" && fs::is_directory(user.path() / "Documents"))
      return (user.path() / "Documents").string();
  return "";
}

x_input::x_input(const std::string& display) {
  test_support::tolerate_vanished_x_windows();
  Display* d = XOpenDisplay(display.c_str());
  int event = 0, error = 0, major = 0, minor = 0;
  if (d && !XTestQueryExtension(d, &event, &error, &major, &minor)) {
    XCloseDisplay(d);
    d = nullptr;
  }
  display_ = d;
}

x_input::~x_input() {
  if (display_) XCloseDisplay(x(display_));
}

void x_input::key(unsigned long keysym, unsigned long modifier) {
  Display* d = x(display_);
  if (!d) return;
  const KeyCode held = modifier ? XKeysymToKeycode(d, modifier) : 0;
  const KeyCode code = XKeysymToKeycode(d, keysym);
  if (held) XTestFakeKeyEvent(d, held, True, CurrentTime);
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  if (held) XTestFakeKeyEvent(d, held, False, CurrentTime);
  XSync(d, False);
}

void x_input::move(int to_x, int to_y) {
  Display* d = x(display_);
  if (!d) return;
  XTestFakeMotionEvent(d, DefaultScreen(d), to_x, to_y, CurrentTime);
  XSync(d, False);
}

void x_input::click(int at_x, int at_y) {
  Display* d = x(display_);
  if (!d) return;
  move(at_x, at_y);
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  XSync(d, False);
}

bool x_input::close_window() {
  Display* d = x(display_);
  if (!d) return false;
  const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
  const Atom delete_window = XInternAtom(d, "WM_DELETE_WINDOW", False);
  Window root = 0, parent = 0, largest = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  long largest_area = 0;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes a;
      if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
      Atom* offered = nullptr;
      int offered_count = 0;
      bool takes_close = false;
      if (XGetWMProtocols(d, children[i], &offered, &offered_count)) {
        for (int k = 0; k < offered_count; ++k) takes_close = takes_close || offered[k] == delete_window;
        XFree(offered);
      }
      const long area = static_cast<long>(a.width) * a.height;
      if (takes_close && area > largest_area) {
        largest = children[i];
        largest_area = area;
      }
    }
    if (children) XFree(children);
  }
  if (largest == 0) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = largest;
  e.xclient.message_type = protocols;
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(delete_window);
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, largest, False, NoEventMask, &e);
  XSync(d, False);
  return true;
}

png_spec wait_for_screen(const std::string& display, pid_t pid, const std::string& name, const picture_test& shown,
                         std::chrono::milliseconds limit) {
  png_spec shot;
  wait_until(
      [&] {
        shot = test_support::capture_x_screen(display);
        return shown(shot) || has_ended(pid);
      },
      limit, 250ms);
  fs::create_directories(pictures_folder());
  if (!shot.rows.empty())
    test_support::write_bytes(pictures_folder() + "/" + name + ".png", test_support::png_file(shot));
  return shot;
}

bool window_shows(const png_spec& shot) { return test_support::lit_pixels(shot) > 5000; }

picture_test still(picture_test shown) {
  auto last = std::make_shared<std::vector<uint8_t>>();
  return [shown, last](const png_spec& shot) {
    const bool same = !shot.rows.empty() && shot.rows == *last;
    *last = shot.rows;
    return same && shown(shot);
  };
}

bool title_menu_shows(const png_spec& shot) {
  int red = 0;
  for (std::size_t i = 0; i + 2 < shot.rows.size(); i += 3) {
    const int r = shot.rows[i], g = shot.rows[i + 1], b = shot.rows[i + 2];
    red += r > 100 && r > 2 * g && r > 2 * b;
  }
  // The banner is some 60000 pixels at this size; the other red things of the game's screens
  // (a button, a shirt) are small.
  return red > 20000;
}

namespace {

// The processes the process started, and those they started, and so on.
std::vector<pid_t> descendants(pid_t pid) {
  std::vector<std::pair<pid_t, pid_t>> parents;  // each process and its parent
  for (const fs::directory_entry& entry :
       fs::directory_iterator("/proc", fs::directory_options::skip_permission_denied)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // "pid (command) state ppid ...": the command may hold spaces and parentheses.
    const std::string stat = test_support::read_text_file(entry.path().string() + "/stat");
    const std::size_t end = stat.rfind(')');
    if (end == std::string::npos) continue;
    std::istringstream rest(stat.substr(end + 1));
    char state = 0;
    pid_t parent = 0;
    if (rest >> state >> parent) parents.emplace_back(std::stoi(name), parent);
  }
  std::vector<pid_t> found;
  std::vector<pid_t> from = {pid};
  while (!from.empty()) {
    const pid_t p = from.back();
    from.pop_back();
    for (const auto& [child, parent] : parents)
      if (parent == p) {
        found.push_back(child);
        from.push_back(child);
      }
  }
  return found;
}

}  // namespace

bool maps_opengl(pid_t pid) {
  std::vector<pid_t> processes = descendants(pid);
  processes.push_back(pid);
  for (const pid_t p : processes) {
    std::ifstream maps("/proc/" + std::to_string(p) + "/maps");
    std::string line;
    while (std::getline(maps, line))
      for (const char* library : {"opengl32", "libGL", "libEGL", "_dri.so", "libgallium"})
        if (line.find(library) != std::string::npos) return true;
  }
  return false;
}

namespace {

// What a first start goes on with once the title's menu shows: the private server's display, its
// input, the program and its guard, and the program's error output for failure messages.
using at_the_title = std::function<void(const std::string& display, x_input& input, pid_t pid, program_guard& guard,
                                        const std::function<std::string()>& errors)>;

// Asks the window to close (a window manager's close button, or Windows' Alt+F4 where no window
// takes the request) an idle machine's second apart until the program ends, with an Escape in
// turn with each close when `escape_between` (the Cancel of a question a close asks). A program
// still running then is photographed as <label>_not_ended; it must end with 0.
void close_until_ended(const std::string& display, x_input& input, pid_t pid, program_guard& guard,
                       const std::string& label, bool escape_between, const std::string& what_ends,
                       const std::function<std::string()>& errors) {
  const auto apart = std::chrono::milliseconds(static_cast<int>(1000 * test_support::machine_slowdown()));
  int turn = 0;
  const bool ended = wait_until(
      [&] {
        if (has_ended(pid)) return true;
        if (escape_between && turn++ % 2 == 1)
          input.key(XK_Escape);
        else if (!input.close_window())
          input.key(XK_F4, XK_Alt_L);
        return false;
      },
      end_limit, apart);
  if (!ended)
    wait_for_screen(
        display, pid, label + "_not_ended", [](const png_spec&) { return true; }, 0ms);
  EXPECT_EQ(guard.wait_for_end(end_limit), 0)
      << what_ends << " (the screen then: " << label << "_not_ended.png); " << errors();
}

// A first start on a private X server of a common desktop's size: no settings yet, so the start-up
// dialog, taken with Enter (its first resolution is the screen's own), then the title's menu once
// its intro has played, each photographed; then `then` goes on from the title.
void first_start_to_the_title(const launch& what, const std::string& label, const at_the_title& then) {
  test_support::xvfb_server server(
      (std::to_string(screen_width) + "x" + std::to_string(screen_height) + "x24").c_str());
  const std::string& display = server.display();
  ASSERT_FALSE(display.empty()) << "Xvfb did not start";
  x_input input(display);
  ASSERT_TRUE(input.ready()) << "the X server has no test extension";

  launch run = what;
  run.environment.push_back("DISPLAY=" + display);
  // The private server has no sound card: the dummy driver plays nothing.
  run.environment.push_back("SDL_AUDIODRIVER=dummy");
  const pid_t pid = start(run);
  // A failed expectation ends the test at once: the program must not outlive it.
  program_guard guard(pid);
  const std::function<std::string()> errors = [&] {
    return "its error output: " + test_support::read_text_file(what.error_file);
  };

  const png_spec dialog =
      wait_for_screen(display, pid, label + "_startup_dialog", still(window_shows), first_window_limit);
  ASSERT_TRUE(window_shows(dialog)) << "the start-up dialog never showed; " << errors();
  input.move(screen_width / 2, screen_height / 2);
  input.key(XK_Return);
  const png_spec title = wait_for_screen(display, pid, label + "_title", title_menu_shows, title_limit);
  ASSERT_TRUE(title_menu_shows(title)) << "the title's menu never showed; " << errors();
  then(display, input, pid, guard, errors);
}

}  // namespace

void play_first_start_to_the_title(const launch& what, const std::string& label) {
  first_start_to_the_title(
      what, label,
      [&](const std::string& display, x_input& input, pid_t pid, program_guard& guard, const auto& errors) {
        // On the title a close quits at once; it is asked again until the program ends, so that a
        // close that came while the program was busy is not lost for it.
        close_until_ended(display, input, pid, guard, label, false, "the title's close ends the program", errors);
      });
}

void play_first_start_to_the_start_zone(const launch& what, const std::function<std::string()>& documents, bool dx,
                                        const std::string& label) {
  first_start_to_the_title(
      what, label,
      [&](const std::string& display, x_input& input, pid_t pid, program_guard& guard, const auto& errors) {
        // New Game, the character offered (Enter), the Normal difficulty, the opening story a page an
        // Enter, and in the start zone F3, which saves the game in the quicksave slot. The first click
        // on a window that is not yet the active one only activates it, as on Windows; so the round
        // begins with a click into a corner (where none of these screens has anything), and it is made
        // again each second until the save is there: every key and click of it is harmless on the
        // screens where another is meant (a click on New Game's place picks Hard in the difficulty
        // dialog, and walks in the zone).
        const fs::path slots = fs::path(documents()) / "Brackmoor Software" / "Druvel 2 Saved Games";
        const fs::path header = slots / "Save18" / "header";
        const bool saved = wait_until(
            [&] {
              if (fs::exists(header) || has_ended(pid)) return true;
              input.click(corner_x, corner_y);
              input.click(new_game_x, new_game_y);
              input.key(XK_Return);
              input.click(normal_x, normal_y);
              input.key(XK_Return);
              input.key(XK_F3);
              return false;
            },
            start_zone_limit, 1s);
        wait_for_screen(
            display, pid, label + "_start_zone", [](const png_spec&) { return true; }, 0ms);
        ASSERT_TRUE(saved && fs::exists(header))
            << "no quicksave in " << header << ": the party never reached the start zone; " << errors();

        // A save is written beside its slot and then takes the slot's place whole: the header is
        // complete once it is there.
        const std::string text = test_support::read_text_file(header.string());
        ASSERT_EQ(text.size(), header_bytes);
        const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
        EXPECT_EQ(bytes[magic_at] | bytes[magic_at + 1] << 8, 13145);
        EXPECT_EQ(std::string(text.c_str() + zone_name_at), start_zone_name);
        int shown_pixels = 0;
        for (std::size_t i = 0; i < thumbnail_pixels; ++i) {
          const uint8_t* p = bytes + thumbnail_at + 4 * i;
          shown_pixels += (p[0] | p[1] | p[2]) != 0;
        }
        if (dx) {
          EXPECT_EQ(shown_pixels, 0) << "the DirectX edition's thumbnail is black";
          EXPECT_FALSE(maps_opengl(pid)) << "the DirectX edition loaded OpenGL";
        } else {
          EXPECT_GT(shown_pixels, 10000) << "the main edition's thumbnail shows the map";
          EXPECT_TRUE(maps_opengl(pid)) << "the main edition draws through OpenGL";
        }

        // The window's close (a window manager's close button, or Windows' Alt+F4 where no window
        // takes the request) asks whether to save first; Escape is the question's Cancel, which quits
        // without saving. The game acts on a close at the end of the pass that read it, after that
        // pass's keys: when the key comes in the same pass, it opens the game menu, and the close,
        // finding a box open, asks nothing. So the close and the key go in turns, an idle machine's
        // second apart, until the program ends: an Escape closes whatever box the last one opened.
        close_until_ended(display, input, pid, guard, label, true, "the close and its Cancel end the program", errors);
      });
}

}  // namespace desktop
