#include "support/campaign_files.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace test_support {

tool_result run_tool(const std::string& program, const std::string& args) {
  const std::string command = std::string("\"") + DRUVEL_BINARY_DIR + "/" + program + "\" " + args + " 2>&1";
  tool_result result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), n);
  const int status = pclose(pipe);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

tool_result run_campaign_tool(const std::string& args) { return run_tool("dv2_campaign", args); }

void build_campaign_file(const std::string& folder, const std::string& source, const std::string& name) {
  write_text_file(folder + name, source);
  const tool_result r = run_campaign_tool("build \"" + folder + name + "\" \"" + folder + "Dv2ScenData.dat\"");
  ASSERT_EQ(r.exit_code, 0) << r.output;
}

std::string numbered_campaign_source(int zones) {
  std::ostringstream s;
  s << "{\"zones\": [";
  for (int n = 0; n < zones; ++n) {
    if (n) s << ",";
    s << "{\"name\": \"Zone " << n << "\", \"script\": \"zone" << n << "\", \"layers\": [{\"floor\": [";
    for (int y = 0; y < 128; ++y) s << (y ? "," : "") << "\"" << n + 1 << "*128\"";
    s << "]}], \"items\": [{\"type\": " << 10 + n << ", \"x\": 1000, \"y\": 2000}]}";
  }
  s << "]}";
  return s.str();
}

std::string read_text_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_text_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace test_support
