/*
 * Helpers that find the project's built programs by name, run them, and turn JSON text written in
 * a test into a campaign data file through the campaign builder. build_campaign_file writes the
 * source to disk first and then hands its path to the builder's "build" command.
 * numbered_campaign_source produces a campaign whose zone contents follow from the zone number, so
 * tests can check them.
 */
#include "support/campaign_files.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "kit/folders.h"

namespace test_support {

std::string built_program(const std::string& name) {
  // The name gets the build folder in front and the system's program suffix behind, so
  // run_tool("dv2_campaign", ...) reaches the builder.
  return std::string(DRUVEL_BINARY_DIR) + "/" + name + DRUVEL_PROGRAM_SUFFIX;
}

tool_result run_tool(const std::string& program, const std::vector<std::string>& args) {
  return run_program(built_program(program), args);
}

tool_result run_campaign_tool(const std::vector<std::string>& args) { return run_tool("dv2_campaign", args); }

void build_campaign_file(const std::string& folder, const std::string& source, const std::string& name) {
  write_text_file(folder + name, source);
  // Paths are joined by plain concatenation, so `folder` must end with "/".
  const tool_result r = run_campaign_tool({"build", folder + name, folder + "Dv2ScenData.dat"});
  // On failure the tool's own output is printed with the assertion.
  ASSERT_EQ(r.exit_code, 0) << r.output;
}

std::string numbered_campaign_source(int zones) {
  std::ostringstream s;
  s << "{\"zones\": [";
  for (int n = 0; n < zones; ++n) {
    if (n) s << ",";
    s << "{\"name\": \"Zone " << n << "\", \"script\": \"zone" << n << "\", \"layers\": [{\"floor\": [";
    // Each zone gets 128 floor rows of "<n+1>*128". Zone 0, for example, gets 128 copies of
    // "1*128".
    for (int y = 0; y < 128; ++y) s << (y ? "," : "") << "\"" << n + 1 << "*128\"";
    s << "]}], \"items\": [{\"type\": " << 10 + n << ", \"x\": 1000, \"y\": 2000}]}";
  }
  s << "]}";
  return s.str();
}

std::string read_text_file(const std::string& path) {
  std::string bytes;
  // A file that cannot be read comes back as an empty string.
  if (!kit::read_whole_file(path, bytes)) bytes.clear();
  return bytes;
}

void write_text_file(const std::string& path, const std::string& text) {
  // A failed write is a non-fatal expectation that names the path, so the test goes on.
  EXPECT_TRUE(kit::write_whole_file(path, text.data(), text.size())) << path;
}

}  // namespace test_support
