// The data checker, run as the program it is, on the project's demo data and on broken copies
// of it; and the demo data itself, read through the game's code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "script/definition_files.h"
#include "script/dialogue.h"
#include "script/instances.h"
#include "script/text_libraries.h"
#include "script/tokenizer.h"
#include "support/campaign_files.h"
#include "support/scratch_folder.h"
#include "ui/message_log.h"
#include "world/definitions.h"
#include "world/files.h"
#include "world/global_tables.h"
#include "world/party_record.h"
#include "world/zone.h"

namespace fs = std::filesystem;
using test_support::read_text_file;
using test_support::run_tool;
using test_support::write_text_file;

namespace {

// The demo data folder as the build assembles it, with every library under its game name.
const std::string demo_folder = std::string(DRUVEL_BINARY_DIR) + "/demo/Druvel 2 Files";

// A copy of the demo data folder in a scratch folder.
class DemoCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    // The checker reads only the Scripts folder; the graphics and sounds stay behind.
    fs::create_directories(scratch_.path() + "/data");
    fs::copy(demo_folder + "/Scripts", scratch_.path() + "/data/Scripts", fs::copy_options::recursive);
  }
  std::string script_path(const std::string& name) const { return scratch_.path() + "/data/Scripts/" + name; }
  // Appends `text` to a script and answers the line number the first appended line gets.
  int append(const std::string& name, const std::string& text) const {
    std::string s = read_text_file(script_path(name));
    if (!s.empty() && s.back() != '\n') s += '\n';
    const int line = static_cast<int>(std::count(s.begin(), s.end(), '\n')) + 1;
    write_text_file(script_path(name), s + text);
    return line;
  }
  test_support::tool_result check() const { return run_tool("dv2_check", "\"" + scratch_.path() + "/data\""); }

  test_support::scratch_folder scratch_;
};

// Both the hand-written folder (the README's own check command) and the folder the build
// assembles from it: every file lies in data/demo/ under the name the game reads.
TEST(DataChecker, TheDemoDataIsClean) {
  for (const std::string& folder : {std::string(DRUVEL_SOURCE_DIR) + "/data/demo", demo_folder}) {
    const test_support::tool_result r = run_tool("dv2_check", "\"" + folder + "\"");
    EXPECT_EQ(r.exit_code, 0) << folder << "\n" << r.output;
    EXPECT_NE(r.output.find("is clean"), std::string::npos) << folder << "\n" << r.output;
  }
}

TEST_F(DemoCopy, BrokenFilesFailWithTheGamesErrorLines) {
  struct breakage {
    const char* file;
    const char* text;       // appended to the file
    const char* message;    // the game's line, before the line number
  };
  const breakage cases[] = {
      {"dv2objsmisc.txt", "begindefinesfx 300;\n", "dv2objsmisc.txt: Scenario script error: Value out of range in line "},
      {"dv2itemschars.txt", "begindefineitem 20; it_value = 5\n", "dv2itemschars.txt: Scenario script error: Missing semicolon in line "},
      {"textquests.txt", "0 = \"Twice\";\n", "textquests.txt: Text library error: Duplicate string in line "},
      {"oldmilldlg.txt", "begintalknode; tag 7;\n", "oldmilldlg.txt: Dialogue script error: Missing = in line "},
      {"oldmill.txt", "beginstate 11; x = 1; break;\n", "oldmill.txt: oldmill.txt script failure: Invalid identifier x in line "},
  };
  for (const breakage& b : cases) {
    fs::remove_all(scratch_.path() + "/data");
    SetUp();
    const int line = append(b.file, b.text);
    const test_support::tool_result r = check();
    EXPECT_EQ(r.exit_code, 1) << b.file << "\n" << r.output;
    const std::string expected = std::string(b.message) + std::to_string(line) + ".\n";
    EXPECT_NE(r.output.find(expected), std::string::npos) << expected << "in:\n" << r.output;
  }
}

TEST_F(DemoCopy, MissingFilesAndUnknownScriptsAreReported) {
  fs::remove(script_path("textplot.txt"));
  write_text_file(script_path("notes.txt"), "Remember to feed the cat.\n");
  write_text_file(script_path("headless.txt"), "begincreaturescript;\nbody;\nbeginstate 2; break;\n");
  const test_support::tool_result r = check();
  EXPECT_EQ(r.exit_code, 1) << r.output;
  EXPECT_NE(r.output.find("textplot.txt: Failed to load script text.\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("notes.txt: not a zone, creature, object or dialogue script\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("headless.txt: headless.txt Error: State not found - 0\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("dv2_check: 3 errors in"), std::string::npos) << r.output;
}

// Files the game cannot read whole: the checker names the cause, where the game's own line
// would be vague or, for a script whose kind cannot be read, missing.
TEST_F(DemoCopy, ScriptsTheGameCannotReadAreReportedByTheirCause) {
  const std::string oversized = "beginzonescript;\n" + std::string(16 << 20, ' ');
  const std::string many_tokens = "beginzonescript;\n" + std::string((4 << 20) + 10, ';');
  const std::string mill = read_text_file(demo_folder + "/Scripts/oldmill.txt");
  // Lines as the game counts them: every CR and every LF starts one.
  const int nul_line = 1 + static_cast<int>(std::count_if(mill.begin(), mill.end(),
                                                          [](char ch) { return ch == '\r' || ch == '\n'; }));
  const struct {
    const char* file;
    std::string text;
    std::string expected;
    const char* not_expected;
  } cases[] = {
      {"big.txt", oversized, "big.txt: larger than the 16777216 bytes a script may have\n", "big.txt: not a zone"},
      {"textcodex.txt", oversized, "textcodex.txt: larger than the 16777216 bytes a script may have\n",
       "Failed to load script text."},
      {"many.txt", many_tokens, "many.txt: more tokens than the 4194304 a script may have\n",
       "Failed to allocate memory for token list."},
      {"dv2objsmisc.txt", many_tokens, "dv2objsmisc.txt: more tokens than the 4194304 a script may have\n",
       "Failed to allocate memory for token list."},
      {"odd name!.txt", "beginzonescript;\nbody;\nbeginstate 0; break;\n",
       "odd name!.txt: a file name the game refuses (only letters, digits, '_', '-', '.' and spaces)\n",
       "odd name!.txt: not a zone"},
      {"oldmill.txt", mill + std::string(1, '\0') + "beginstate 11; x = 1; break;\n",
       "oldmill.txt: a NUL byte in line " + std::to_string(nul_line) + ": the game reads the script only up to it\n",
       "Invalid identifier"},
  };
  for (const auto& c : cases) {
    fs::remove_all(scratch_.path() + "/data");
    SetUp();
    write_text_file(script_path(c.file), c.text);
    const test_support::tool_result r = check();
    EXPECT_EQ(r.exit_code, 1) << c.file << "\n" << r.output;
    EXPECT_NE(r.output.find(c.expected), std::string::npos) << c.expected << "in:\n" << r.output;
    EXPECT_EQ(r.output.find(c.not_expected), std::string::npos) << c.not_expected << "in:\n" << r.output;
    EXPECT_NE(r.output.find("dv2_check: 1 error in"), std::string::npos) << r.output;
  }
}

TEST(DataChecker, AFolderWithoutScriptsCannotBeChecked) {
  test_support::scratch_folder empty;
  const test_support::tool_result r = run_tool("dv2_check", "\"" + empty.path() + "\"");
  EXPECT_EQ(r.exit_code, 2) << r.output;
}

// The demo content as the game reads it: the classes of character creation, a monster, the
// library strings the world code asks for, and the miller's conversation.
TEST(DemoData, ReadsAsTheGameExpects) {
  construct_global_tables();
  const std::string previous = data_folder;
  data_folder = demo_folder + "/";
  load_scen_data();
  const int16_t class_types[] = {1, 6, 11, 16, 22};
  const char* const class_names[] = {"Duelist", "Stalker", "Shaman", "Sorcerer", "Artificer"};
  for (int c = 0; c < 5; ++c) {
    EXPECT_STREQ(creature_types[class_types[c]].name, class_names[c]);
    // Female characters draw from the template 25 higher: both must exist.
    const int16_t tmpl = creature_types[class_types[c]].graphic.template_num;
    EXPECT_GT(graphic_templates[tmpl].icon_width, 0) << class_names[c];
    EXPECT_GT(graphic_templates[tmpl + 25].icon_width, 0) << class_names[c];
  }
  EXPECT_STREQ(creature_types[33].name, "Bandit Archer");
  EXPECT_EQ(creature_types[33].base_health, 16);  // from the Bandit before it
  EXPECT_EQ(creature_types[34].size[0], 64);      // 100 rounds down
  EXPECT_EQ(terrain_types[6].terrain_trait, terrain_trait_bridge);

  char buf[64];
  get_text_library_string(buf, sizeof buf, text_library_skills, 28);
  EXPECT_STREQ(buf, "Backstab");
  get_text_library_string(buf, sizeof buf, text_library_quests, 0);
  EXPECT_STREQ(buf, "The Missing Carts");

  // Osk greets a first meeting, and another one after that. His personality is the value his
  // creature start copies into the creature (its spawn code), which the talk screen hands over.
  const nlohmann::json campaign = nlohmann::json::parse(
      read_text_file(std::string(DRUVEL_SOURCE_DIR) + "/data/sources/campaign.json"), nullptr, true, true);
  int16_t personality = -1;
  for (const auto& zone : campaign["zones"])
    for (const auto& creature : zone.value("creatures", nlohmann::json::array()))
      if (creature.value("script", std::string()) == "miller") personality = creature.value("copied_value", int16_t{-1});
  std::memcpy(current_zone_record.script, "oldmill", 8);
  create_zone_dialogue_script();
  ASSERT_TRUE(dialogue_script_usable());
  for (int meeting = 0; meeting < 2; ++meeting) {
    conversation = conversation_state{};
    conversation.start_tag = 1;
    conversation.personality = personality;
    enter_dialogue_node(find_dialogue_node(1));
    EXPECT_EQ(conversation.text_numbers[0] >= 0, meeting == 0);
    EXPECT_EQ(conversation.text_numbers[4] >= 0, meeting == 1);
    EXPECT_STREQ(conversation.answers[0].text, "What happened to the grain carts?");
  }
  EXPECT_STREQ(conversation.texts[5], "\"Back again. What can I do for you?\"");
  data_folder = previous;
}

// Every quest and special item the demo's scripts and dialogues change has the texts the journal
// shows for it: the quest's name, its description and the text of each listed stage it is set
// to; the item's name and description.
TEST(DemoData, EveryQuestAndSpecialItemTheScriptsNameHasItsTexts) {
  construct_global_tables();
  const std::string previous = data_folder;
  data_folder = demo_folder + "/";
  auto has_string = [](int16_t library, int n) {
    char buf[512];
    get_text_library_string(buf, sizeof buf, library, static_cast<int16_t>(n));
    return buf[0] != '\0';
  };
  const std::regex quest(R"(toggle_quest\s*\(\s*(\d+)\s*,\s*(-?\d+)\s*\))");
  const std::regex item(R"((set|has)_spec_item\s*\(\s*(\d+))");
  int quests = 0, items = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(demo_folder + "/Scripts")) {
    const std::string name = e.path().filename().string();
    const std::string text = read_text_file(e.path().string());
    for (std::sregex_iterator m(text.begin(), text.end(), quest), end; m != end; ++m, ++quests) {
      const int q = std::stoi((*m)[1]);
      const int state = std::stoi((*m)[2]);
      EXPECT_TRUE(has_string(text_library_quests, 10 * q)) << name << ": quest " << q << " has no name";
      EXPECT_TRUE(has_string(text_library_quests, 10 * q + 1)) << name << ": quest " << q << " has no description";
      if (state >= 2 && state <= 9) {
        EXPECT_TRUE(has_string(text_library_quests, 10 * q + state)) << name << ": quest " << q << " stage " << state;
      }
    }
    for (std::sregex_iterator m(text.begin(), text.end(), item), end; m != end; ++m, ++items) {
      const int i = std::stoi((*m)[2]);
      EXPECT_TRUE(has_string(text_library_special_items, i)) << name << ": special item " << i;
      EXPECT_TRUE(has_string(text_library_special_items, i + 100)) << name << ": special item " << i;
    }
  }
  EXPECT_GT(quests, 0);
  EXPECT_GT(items, 0);
  data_folder = previous;
}

// Everything the demo campaign's zones name exists in the demo data: their scripts, and the
// creature, item and object types of their placements.
TEST(DemoData, TheCampaignNamesOnlyWhatTheDataDefines) {
  construct_global_tables();
  const std::string previous = data_folder;
  data_folder = demo_folder + "/";
  load_scen_data();
  std::string source = read_text_file(std::string(DRUVEL_SOURCE_DIR) + "/data/sources/campaign.json");
  const nlohmann::json campaign = nlohmann::json::parse(source, nullptr, true, true);
  auto script_exists = [](const std::string& name) { return fs::exists(demo_folder + "/Scripts/" + name + ".txt"); };
  for (const auto& zone : campaign["zones"]) {
    const std::string name = zone["name"];
    EXPECT_TRUE(script_exists(zone["script"])) << name;
    for (const auto& item : zone.value("items", nlohmann::json::array()))
      EXPECT_STRNE(item_types[item["type"].get<int>()].name, "Unused") << name;
    for (const auto& object : zone.value("objects", nlohmann::json::array())) {
      EXPECT_STRNE(object_types[object["type"].get<int>()].name, "Unused") << name;
      if (object.contains("script")) {
        EXPECT_TRUE(script_exists(object["script"])) << name;
      }
    }
    for (const auto& creature : zone.value("creatures", nlohmann::json::array())) {
      const creature_type_record& type = creature_types[creature["type"].get<int>()];
      EXPECT_STRNE(type.name, "Unused") << name;
      EXPECT_TRUE(script_exists(creature.value("script", std::string(type.default_script)))) << name;
    }
  }
  data_folder = previous;
}

}  // namespace
