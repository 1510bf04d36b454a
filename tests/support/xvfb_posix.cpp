#include "support/xvfb.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "support/machine_pace.h"

namespace test_support {

// A server that says it is ready has, now and then on a busy machine, refused the first
// client all the same; such a server is replaced by a fresh one, so that a test never fails
// for want of a display the machine can give. The server never resets when its last client
// leaves (-noreset): a reset while the game connects would refuse the game.
xvfb_server::xvfb_server(const char* screen) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!start(screen)) {
      stop();
      display_.clear();
      return;  // no Xvfb here: the callers fall back to their offscreen window
    }
    const bool accepts = wait_until(
        [this] {
          Display* d = XOpenDisplay(display_.c_str());
          if (d) XCloseDisplay(d);
          return d != nullptr;
        },
        std::chrono::seconds(5));
    if (accepts) return;
    stop();
    display_.clear();
  }
}

void xvfb_server::stop() {
  if (pid_ > 0 && getpid() == owner_) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
}

bool xvfb_server::start(const char* screen) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  owner_ = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    // The server ends with the test process, however that ends, and says nothing on its
    // output (its start-up warnings are not the test's).
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != owner_) _exit(122);
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) {
      dup2(quiet, 1);
      dup2(quiet, 2);
    }
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
    _exit(121);
  }
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    return false;
  }
  // The server writes its display number and a newline once it accepts connections; a read
  // cut short by a signal is read again, and the pipe's end (no Xvfb) means no server.
  std::string number;
  char c = 0;
  for (;;) {
    const ssize_t n = read(fds[0], &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) return false;
  display_ = ":" + number;
  return true;
}

xvfb_server::~xvfb_server() { stop(); }

namespace {

png_spec capture(Display* d, Window w, int width, int height) {
  png_spec png;
  XImage* image = XGetImage(d, w, 0, 0, width, height, AllPlanes, ZPixmap);
  if (!image) return png;
  png.width = width;
  png.height = height;
  png.color_type = 2;
  png.rows.reserve(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      png.rows.push_back(static_cast<uint8_t>((p & image->red_mask) >> 16));
      png.rows.push_back(static_cast<uint8_t>((p & image->green_mask) >> 8));
      png.rows.push_back(static_cast<uint8_t>(p & image->blue_mask));
    }
  XDestroyImage(image);
  return png;
}

// Xlib's handler from before tolerate_vanished_x_windows(), for every other error.
XErrorHandler xlib_error_handler = nullptr;
int vanished_window_is_no_window(Display* d, XErrorEvent* e) {
  if (e->error_code == BadWindow || e->error_code == BadDrawable) return 0;
  return xlib_error_handler ? xlib_error_handler(d, e) : 0;
}
}  // namespace

void tolerate_vanished_x_windows() {
  static const bool installed = [] {
    xlib_error_handler = XSetErrorHandler(vanished_window_is_no_window);
    return true;
  }();
  (void)installed;
}

png_spec capture_x_screen(const std::string& display) {
  png_spec png;
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return png;
  const int screen = DefaultScreen(d);
  png = capture(d, RootWindow(d, screen), DisplayWidth(d, screen), DisplayHeight(d, screen));
  XCloseDisplay(d);
  return png;
}

png_spec capture_top_x_window(const std::string& display) {
  png_spec png;
  tolerate_vanished_x_windows();
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return png;
  // Everything the clients drew has reached the server before the picture is taken.
  XSync(d, False);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(d, RootWindow(d, DefaultScreen(d)), &root, &parent, &children, &count)) {
    // Children come bottom first: the last mapped one of some size is on top.
    for (unsigned int i = count; i-- > 0;) {
      XWindowAttributes a;
      if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable || a.width < 16 || a.height < 16)
        continue;
      png = capture(d, children[i], a.width, a.height);
      break;
    }
    if (children) XFree(children);
  }
  XCloseDisplay(d);
  return png;
}

}  // namespace test_support
