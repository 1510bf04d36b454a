#pragma once
// Small campaign files for tests, built by the project's own campaign builder from a source
// written in the test (into a test_support::scratch_folder).
#include <string>
#include <vector>

#include "support/processes.h"

namespace test_support {

// The file of one of the project's programs in the build folder, by its name without the
// system's ending for programs.
std::string built_program(const std::string& name);
// Runs one of the project's tools (a program of the build folder) with the given arguments,
// each handed over as it is.
tool_result run_tool(const std::string& program, const std::vector<std::string>& args);
// Runs the campaign builder with the given arguments.
tool_result run_campaign_tool(const std::vector<std::string>& args);

// Writes `source` to folder/name and builds folder/Dv2ScenData.dat from it (folder ends with
// "/"); the tool's exit code must be 0, else the test fails with the tool's message.
void build_campaign_file(const std::string& folder, const std::string& source,
                         const std::string& name = "campaign.json");

// A source of `zones` zones whose zone n is named "Zone <n>", has script "zone<n>", floor n + 1
// on every tile of layer 0, and one item placement of type 10 + n.
std::string numbered_campaign_source(int zones);

std::string read_text_file(const std::string& path);
void write_text_file(const std::string& path, const std::string& text);

}  // namespace test_support
