#pragma once
// The game's programs as a player's desktop starts them, for the tests of tests/desktop/: a
// Windows program under Wine (tools/windows/wine-run.sh), or a Linux download's start script, on
// a private X server (support/xvfb.h) of a common desktop's size, driven by that server's own
// keyboard and mouse (the X test extension: a key goes where a player's would, to the window
// under the pointer) and photographed from it. Every wait ends on progress (a window showing, a
// save written, a program ending), its limit following the machine's pace
// (support/machine_pace.h).
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/image_files.h"
#include "support/program_ends.h"

namespace desktop {

// The private X server's screen: the start-up dialog offers its size first, so the game fills it.
inline constexpr int screen_width = 1280, screen_height = 800;

// Where a test finds what it starts, from the environment the Windows build's CTest entries give
// it: the Windows build folder, the downloads' folder and their version, and the dependency
// cache's prefix the Windows build links (tools/windows-deps.sh). Empty when not set.
std::string windows_build();
std::string packages_folder();
std::string version();
std::string windows_deps();

// Where the tests keep their photographs: test_pictures in the Windows build folder.
std::string pictures_folder();

// A program to start: its command, the folder it starts in (the one that holds "Druvel 2
// Files"), NAME=value settings over the test's own environment, and the file that keeps its
// error output.
struct launch {
  std::vector<std::string> command;
  std::string folder;
  std::vector<std::string> environment;
  std::string error_file;
};

pid_t start(const launch& what);
// Whether the program has ended, and its collection with a limit (support/program_ends.h).
using test_support::has_ended;
using test_support::wait_for_end;

// The command that runs a Windows program under Wine with Wine's state (its prefix and a home of
// its own) in the folder `state`; Wine makes the prefix there on first use.
std::vector<std::string> under_wine(const std::string& state, const std::string& program);
// Ends every Wine process of the state's prefix and waits for them (a run that failed half way
// leaves the game and Wine's own services behind).
void end_wine(const std::string& state);
// The Documents folder of the prefix's user, where a Windows program of the prefix keeps its
// saved games (Wine names the user after the Linux one).
std::string wine_documents(const std::string& state);

// The keyboard and the mouse of an X server, as a player uses them.
class x_input {
 public:
  explicit x_input(const std::string& display);
  ~x_input();
  x_input(const x_input&) = delete;
  x_input& operator=(const x_input&) = delete;

  bool ready() const { return display_ != nullptr; }
  // A press and a release of the key (an X keysym), with the modifier (a keysym, 0 for none) held.
  void key(unsigned long keysym, unsigned long modifier = 0);
  void move(int x, int y);
  // The pointer moved to the point, the left button pressed and released there.
  void click(int x, int y);
  // Asks the largest window on the screen to close, as a window manager's close button does.
  // False when there is no window that takes such a request.
  bool close_window();

 private:
  void* display_ = nullptr;
};

using picture_test = std::function<bool(const test_support::png_spec&)>;

// Photographs the whole screen until a photograph shows what `shown` looks for, the program has
// ended or the limit runs out, and keeps the last photograph as <pictures_folder>/<name>.png.
test_support::png_spec wait_for_screen(const std::string& display, pid_t pid, const std::string& name,
                                       const picture_test& shown, std::chrono::milliseconds limit);

// A window shows something: the start-up dialog, an error box, the title.
bool window_shows(const test_support::png_spec& shot);
// What `shown` looks for, on a still screen (a dialog) drawn to its end: two photographs in a row
// the same.
picture_test still(picture_test shown);
// The title's menu shows: the red banner of the game's name stands above it, and nothing of the
// intro is red.
bool title_menu_shows(const test_support::png_spec& shot);

// Whether the process, or one it started (the program under Wine's runner), has loaded OpenGL:
// Wine's opengl32 or a Linux OpenGL or EGL library or driver is mapped into it.
bool maps_opengl(pid_t pid);

// A first start of an edition as far as the title: the start-up dialog (no settings yet) taken
// with Enter, the title's menu once its intro has played, photographed as <label>_startup_dialog
// and <label>_title; then the window's close, and the program ends with 0.
void play_first_start_to_the_title(const launch& what, const std::string& label);

// A first start of an edition, as a player makes it: the start-up dialog (no settings yet) taken
// with Enter, the title's menu once its intro has played, New Game, the character offered, the
// Normal difficulty, the opening story paged through with Enter, and in the start zone a
// quicksave (F3), whose header names the zone. Then the window's close and the quit without
// saving, and the program ends with 0. The DirectX edition loads no OpenGL on the way and saves a
// black thumbnail; the main edition loads OpenGL and its thumbnail shows the map. The dialog, the
// title and the start zone are photographed as <label>_startup_dialog, <label>_title and
// <label>_start_zone. `documents` tells where the program keeps its saved games, once it has
// started (Wine makes the folder with its prefix).
void play_first_start_to_the_start_zone(const launch& what, const std::function<std::string()>& documents, bool dx,
                                        const std::string& label);

}  // namespace desktop
