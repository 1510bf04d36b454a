// What the data tools load when they start, as the system's dynamic linker lists it.
#include <gtest/gtest.h>

#include <string>

#include "support/campaign_files.h"

namespace {

// The tools run the game's code over the headless kit. A tool that loaded the window, sound or
// OpenGL libraries would spend most of its run loading them, and the checker runs on every save.
TEST(DataChecker, TheToolsLoadNoWindowSoundOrOpenGLLibrary) {
  for (const char* tool : {"dv2_check", "dv2_campaign", "dv2_sheets", "dv2_shops", "dv2_sounds"}) {
    const std::string libraries = test_support::run_program("/usr/bin/ldd", {test_support::built_program(tool)}).output;
    ASSERT_FALSE(libraries.empty()) << tool;
    for (const char* media : {"libSDL2", "libGL", "libOpenGL", "libEGL", "libasound", "libpulse", "libX11"})
      EXPECT_EQ(libraries.find(media), std::string::npos) << tool << " loads " << media << ":\n" << libraries;
  }
}

}  // namespace
