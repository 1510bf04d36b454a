// The Windows build's two programs under Wine on a private X server, as a player starts them on a
// first start: the start-up dialog, the title, a new game to the start zone, photographed from the
// X server; the DirectX edition without OpenGL (desktop_programs.h). Each edition has Wine's state
// of its own in the Windows build folder (wine_desktop/<edition>), made on the first run and kept;
// its saved games and settings are cleared before each run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "desktop_programs.h"

namespace {

namespace fs = std::filesystem;

class WineProgram : public ::testing::TestWithParam<const char*> {};

TEST_P(WineProgram, GoesFromTheStartupDialogThroughTheTitleToTheStartZone) {
  const std::string build = desktop::windows_build();
  ASSERT_FALSE(build.empty()) << "DRUVEL_WINDOWS_BUILD names no Windows build: the Windows build's CTest runs this";
  const std::string edition = GetParam();
  const bool dx = edition == "dx";
  const std::string state = build + "/wine_desktop/" + edition;
  fs::create_directories(state);
  desktop::end_wine(state);
  struct wine_ender {
    std::string state;
    ~wine_ender() { desktop::end_wine(state); }
  } ender{state};
  const std::string documents = desktop::wine_documents(state);
  if (!documents.empty()) fs::remove_all(fs::path(documents) / "Brackmoor Software");

  desktop::launch run;
  run.command = desktop::under_wine(state, build + (dx ? "/druvel2_dx.exe" : "/druvel2.exe"));
  run.folder = build + "/demo";
  run.error_file = state + "/errors.txt";
  // Wine makes the prefix on the first start, and with it the Documents folder.
  ASSERT_NO_FATAL_FAILURE(desktop::play_first_start_to_the_start_zone(
      run, [state] { return desktop::wine_documents(state); }, dx, "wine_" + edition));
}

INSTANTIATE_TEST_SUITE_P(BothEditions, WineProgram, ::testing::Values("main", "dx"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
