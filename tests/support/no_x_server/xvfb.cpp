// The private X server where the tests have none of their own: the Windows build, whose test
// programs Wine runs on the display it is given. No server starts, no picture is taken, and the
// player's window falls back to its offscreen form, as it does on Linux without Xvfb.
#include "support/xvfb.h"

namespace test_support {

xvfb_server::xvfb_server(const char*) {}

xvfb_server::~xvfb_server() = default;

bool xvfb_server::start(const char*) { return false; }

void xvfb_server::stop() {}

png_spec capture_x_screen(const std::string&) { return {}; }

png_spec capture_top_x_window(const std::string&) { return {}; }

}  // namespace test_support
