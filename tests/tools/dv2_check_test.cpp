// The data checker, run as the program it is, on the project's demo data and on broken copies
// of it; and the demo data itself, read through the game's code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "script/definition_files.h"
#include "script/dialogue.h"
#include "world/dialogue_records.h"
#include "script/instances.h"
#include "world/text_libraries.h"
#include "script/tokenizer.h"
#include "support/campaign_files.h"
#include "support/image_files.h"
#include "support/scratch_folder.h"
#include "world/message_log.h"
#include "world/definitions.h"
#include "world/files.h"
#include "script/global_tables.h"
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
    // The checker reads the Scripts folder and the campaign file; the sounds stay behind.
    fs::create_directories(data_);
    fs::copy(demo_folder + "/Scripts", data_ + "/Scripts", fs::copy_options::recursive);
    fs::copy_file(demo_folder + "/Dv2ScenData.dat", campaign_path());
    fs::copy_file(demo_folder + "/Dv2ShopData.dat", data_ + "/Dv2ShopData.dat");
    for (const char* folder : graphics_folders) take_graphics(folder);
    if (!baseline_read) {
      std::istringstream lines(check().output);
      for (std::string line; std::getline(lines, line);) baseline.push_back(line);
      baseline_read = true;
    }
  }
  static inline std::vector<std::string> baseline;
  static inline bool baseline_read = false;
  void TearDown() override { stash_graphics(); }
  // The path of picture n in the copy. A picture a case names is taken to be changed by it.
  std::string graphic_path(int n) const {
    changed_graphics_.insert(n);
    return graphic_path_in(data_, n);
  }
  static std::string graphic_path_in(const std::string& data, int n) {
    return data + "/" + (n < 1000 ? "Graphics Core" : "Graphics A") + "/G" + std::to_string(n) + ".bmp";
  }

  // The graphics (some 80 MB in 140 files) as links, one per file, so a case can take one away or
  // put another in; copies where the system makes no links (the Windows build's C++ library makes
  // none). Made once a test program: between copies they wait in the stash, every picture a case
  // changed put back as the demo has it, and each copy takes them over by a rename.
  static constexpr const char* graphics_folders[] = {"Graphics A", "Graphics Core"};
  static const std::string& stash() {
    static const test_support::scratch_folder folder;
    return folder.path();
  }
  static void link_or_copy(const fs::path& from, const fs::path& to) {
    if (std::error_code refused; fs::create_symlink(from, to, refused), refused) fs::copy_file(from, to);
  }
  void take_graphics(const char* folder) const {
    const std::string mine = data_ + "/" + folder, kept = stash() + "/" + folder;
    std::error_code failed;
    if (fs::exists(kept, failed)) {
      fs::rename(kept, mine, failed);
      if (!failed) return;
      fs::remove_all(kept, failed);
    }
    fs::create_directories(mine);
    for (const fs::directory_entry& e : fs::directory_iterator(demo_folder + "/" + folder))
      link_or_copy(e.path(), mine + "/" + e.path().filename().string());
  }
  // Puts this copy's graphics in the stash, the changed pictures (and a JPEG made in one's place)
  // as the demo has them. Where one cannot be put back, the folders go with the copy and the next
  // copy makes its own.
  void stash_graphics() const {
    std::error_code failed;
    for (int n : changed_graphics_) {
      const std::string bmp = graphic_path_in(data_, n), demo_bmp = graphic_path_in(demo_folder, n);
      for (const std::string& path : {bmp, bmp.substr(0, bmp.size() - 4) + ".jpg"}) {
        fs::remove(path, failed);
        if (failed) return;
      }
      if (fs::exists(demo_bmp)) link_or_copy(demo_bmp, bmp);
    }
    changed_graphics_.clear();
    for (const char* folder : graphics_folders) fs::rename(data_ + "/" + folder, stash() + "/" + folder, failed);
  }

  // The error lines of a report that the unbroken copy does not give (the demo's own findings,
  // if any, are left out), its summary line and warnings aside.
  static int new_lines(const std::string& output) {
    int n = 0;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("dv2_check: ", 0) != 0 && line.find(": warning: ") == std::string::npos &&
          line.find(": note: ") == std::string::npos &&
          std::find(baseline.begin(), baseline.end(), line) == baseline.end())
        ++n;
    return n;
  }
  std::string campaign_path() const { return data_ + "/Dv2ScenData.dat"; }
  // Changes zone n of the copied campaign file in place, as its record lies in the file.
  template <class Edit>
  void edit_zone(int n, Edit edit) const {
    std::string bytes = read_text_file(campaign_path());
    auto z = std::make_unique<zone_record>();
    const size_t at = sizeof(campaign_header_record) + static_cast<size_t>(n) * sizeof(zone_record);
    std::memcpy(z.get(), bytes.data() + at, sizeof(zone_record));
    edit(*z);
    std::memcpy(bytes.data() + at, z.get(), sizeof(zone_record));
    write_text_file(campaign_path(), bytes);
  }
  std::string script_path(const std::string& name) const { return data_ + "/Scripts/" + name; }
  // Appends `text` to a script and answers the line number the first appended line gets.
  int append(const std::string& name, const std::string& text) const {
    std::string s = read_text_file(script_path(name));
    if (!s.empty() && s.back() != '\n') s += '\n';
    const int line = static_cast<int>(std::count(s.begin(), s.end(), '\n')) + 1;
    write_text_file(script_path(name), s + text);
    return line;
  }
  // One slip made in a fresh copy per case; the checker must fail and give the expected line.
  struct breakage_case {
    const char* name;
    std::function<void()> breakage;
    std::string expected;
  };
  template <size_t N>
  void expect_each_reported(const breakage_case (&cases)[N]) {
    for (const breakage_case& c : cases) {
      fresh_copy();
      c.breakage();
      const test_support::tool_result r = check();
      EXPECT_EQ(r.exit_code, 1) << c.name << "\n" << r.output;
      EXPECT_NE(r.output.find(c.expected), std::string::npos) << c.name << ": " << c.expected << "in:\n" << r.output;
    }
  }
  test_support::tool_result check() const { return run_tool("dv2_check", {data_}); }
  // A fresh copy of the demo for the next case, in a folder of a name not used before: on
  // Windows a file the checker had open can stay behind, marked for deletion, a moment after the
  // checker has ended, and a copy made to the same name meanwhile is refused.
  void fresh_copy() {
    stash_graphics();
    std::error_code ignored;
    fs::remove_all(data_, ignored);
    data_ = scratch_.path() + "/data" + std::to_string(++copies_);
    SetUp();
  }

  test_support::scratch_folder scratch_;
  std::string data_ = scratch_.path() + "/data";
  int copies_ = 0;
  mutable std::set<int> changed_graphics_;
};

// The folder the build assembles (the README's own check command), without a warning either. The
// hand-written half in data/demo/ is no whole data folder: it lacks the campaign file and the
// shop file the build makes.
TEST(DataChecker, TheDemoDataIsClean) {
  const test_support::tool_result r = run_tool("dv2_check", {"--strict", demo_folder});
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_NE(r.output.find("is clean"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(", 6 zones\n"), std::string::npos) << r.output;
  const test_support::tool_result hand = run_tool("dv2_check", {std::string(DRUVEL_SOURCE_DIR) + "/data/demo"});
  EXPECT_EQ(hand.exit_code, 1) << hand.output;
  EXPECT_NE(hand.output.find("Dv2ScenData.dat: missing: the game reads every zone from it\n"), std::string::npos)
      << hand.output;
  EXPECT_NE(hand.output.find("Dv2ShopData.dat: missing: shop 2, which millroaddlg.txt opens at line 41, stocks "
                             "nothing without it\n"),
            std::string::npos)
      << hand.output;
  EXPECT_NE(hand.output.find("dv2_check: 2 errors in"), std::string::npos) << hand.output;
}

TEST_F(DemoCopy, BrokenFilesFailWithTheGamesErrorLines) {
  struct breakage {
    const char* file;
    const char* text;     // appended to the file
    const char* message;  // the game's line, before the line number
  };
  const breakage cases[] = {
      {"dv2objsmisc.txt", "begindefinesfx 300;\n",
       "dv2objsmisc.txt: Scenario script error: Value out of range in line "},
      {"dv2itemschars.txt", "begindefineitem 20; it_value = 5\n",
       "dv2itemschars.txt: Scenario script error: Missing semicolon in line "},
      {"textquests.txt", "0 = \"Twice\";\n", "textquests.txt: Text library error: Duplicate string in line "},
      {"oldmilldlg.txt", "begintalknode; tag 7;\n", "oldmilldlg.txt: Dialogue script error: Missing = in line "},
      {"oldmill.txt", "beginstate 11; x = 1; break;\n",
       "oldmill.txt: oldmill.txt script failure: Invalid identifier x in line "},
  };
  for (const breakage& b : cases) {
    fresh_copy();
    const int line = append(b.file, b.text);
    const test_support::tool_result r = check();
    EXPECT_EQ(r.exit_code, 1) << b.file << "\n" << r.output;
    const std::string expected = std::string(b.message) + std::to_string(line) + ".\n";
    EXPECT_NE(r.output.find(expected), std::string::npos) << expected << "in:\n" << r.output;
  }
}

// Each file is read once and the text handed to the game's reader: a fault in any kind of file
// is still reported once, at its line, after a comment and capitals that the reading cleans.
// (What the lost states and nodes then break elsewhere is reported too, as before.)
TEST_F(DemoCopy, AFaultInEachKindOfFileIsReportedOnceAtItsLine) {
  const struct {
    const char* file;
    const char* text;  // appended; the fault is on its second line
  } cases[] = {
      {"dv2objsmisc.txt", "// A Note @\nBEGINDEFINESFX 3; @\n"}, {"textquests.txt", "// A Note @\n@\n"},
      {"oldmill.txt", "// A Note @\nBEGINSTATE 20; @\n"},        {"miller.txt", "// A Note @\nBEGINSTATE 20; @\n"},
      {"oldmilldlg.txt", "// A Note @\nBEGINTALKNODE; @\n"},
  };
  for (const auto& c : cases) {
    fresh_copy();
    const int line = append(c.file, c.text) + 1;
    const test_support::tool_result r = check();
    EXPECT_EQ(r.exit_code, 1) << c.file << "\n" << r.output;
    const std::string expected =
        std::string(c.file) + ": " + c.file + " script failure: Invalid symbol in line " + std::to_string(line) + ".\n";
    const size_t at = r.output.find(expected);
    EXPECT_NE(at, std::string::npos) << expected << "in:\n" << r.output;
    EXPECT_EQ(r.output.find(expected, at + 1), std::string::npos) << expected << "twice in:\n" << r.output;
  }
}

// An author's notes kept beside the scripts are no error: the game never opens a file nothing
// names. Named by a placement, a text that is no script is one.
TEST_F(DemoCopy, MissingFilesAndUnknownScriptsAreReported) {
  fs::remove(script_path("textplot.txt"));
  write_text_file(script_path("notes.txt"), "Remember to feed the cat.\n");
  write_text_file(script_path("headless.txt"), "begincreaturescript;\nbody;\nbeginstate 2; break;\n");
  test_support::tool_result r = check();
  EXPECT_EQ(r.exit_code, 1) << r.output;
  EXPECT_NE(r.output.find("textplot.txt: Failed to load script text.\n"), std::string::npos) << r.output;
  const std::string notes_line =
      "notes.txt: note: the game never opens it: it is no zone, creature, object or dialogue script, and nothing "
      "names it\n";
  EXPECT_NE(r.output.find(notes_line), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("headless.txt: headless.txt Error: State not found - 0\n"), std::string::npos) << r.output;
  EXPECT_EQ(new_lines(r.output), 2) << r.output;

  // Alone, the notes leave the folder clean, --strict or not.
  fresh_copy();
  write_text_file(script_path("notes.txt"), "Remember to feed the cat.\n");
  r = run_tool("dv2_check", {"--strict", data_});
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_NE(r.output.find(notes_line), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("is clean"), std::string::npos) << r.output;

  // Named by Osk's start, it is an error, and no note.
  edit_zone(1, [](zone_record& z) { std::strcpy(z.creatures[0].script, "notes"); });
  r = check();
  EXPECT_EQ(r.exit_code, 1) << r.output;
  EXPECT_NE(r.output.find("Dv2ScenData.dat: zone 1 (Old Mill): creature 0: notes.txt is not a creature script: its "
                          "first word names no kind of script the game runs, so it runs nothing\n"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("note:"), std::string::npos) << r.output;
}

// The game's log keeps 60 lines of 79 characters; the checker keeps every line it is given,
// whole: 60 and 75 faults in one script are each reported, with their full text.
TEST_F(DemoCopy, EveryFaultIsReportedWholeHoweverMany) {
  for (const int faults : {60, 75}) {
    fresh_copy();
    // The longest name a script may have, so that every line passes 79 characters.
    const std::string name = "manyfaultsinone.txt";
    std::string text = "begincreaturescript;\nbody;\nbeginstate init_state;\nbreak;\nbeginstate start_state;\nbreak;\n";
    for (int i = 0; i < faults; ++i) text += "beginstate " + std::to_string(10 + i) + ";\n print_str(1);\nbreak;\n";
    write_text_file(script_path(name), text);
    const test_support::tool_result r = check();
    EXPECT_EQ(r.exit_code, 1) << r.output;
    for (int i = 0; i < faults; ++i) {
      const std::string expected = name + ": " + name + " Error: Wrong number/type of procedure parameters in line " +
                                   std::to_string(8 + 3 * i) + ".\n";
      EXPECT_NE(r.output.find(expected), std::string::npos) << expected << "in:\n" << r.output;
    }
    EXPECT_EQ(new_lines(r.output), faults) << r.output;
    EXPECT_EQ(r.output.find("could not be read"), std::string::npos) << r.output;
  }
}

// Faults the game meets only when a state first runs (and then never runs that script again)
// are found by reading every state of every script, and every node's condition and code.
TEST_F(DemoCopy, StatementFaultsAreFoundBeforeAnyStateRuns) {
  struct breakage {
    const char* file;
    const char* text;     // appended; its first line is line L
    const char* message;  // the game's line up to the line number
    int offset;           // the fault's line is L + offset
  };
  const breakage cases[] = {
      {"oldmill.txt", "beginstate 20;\n if (visits == 1) {\n  print_num(1);\nbreak;\n",
       "oldmill.txt: oldmill.txt Error: Unmatched left bracket in line ", 1},
      {"oldmill.txt", "beginstate 20;\n print_num(visits;\nbreak;\n",
       "oldmill.txt: oldmill.txt Error: Missing ) in line ", 1},
      {"oldmill.txt", "beginstate 20;\n visits = 2\n print_num(1);\nbreak;\n",
       "oldmill.txt: oldmill.txt Error: Bad term in expression in line ", 2},
      {"oldmill.txt", "beginstate 20;\n if (visits == 1 {\n  print_num(1);\n }\nbreak;\n",
       "oldmill.txt: oldmill.txt Error: Bad term in expression in line ", 2},
      {"oldmill.txt", "beginstate 20;\n print_num(1);\nbeginstate 21;\nbreak;\n",
       "oldmill.txt: oldmill.txt Error: State not ended properly in line ", 2},
      {"oldmill.txt", "beginstate 20;\n if (visits == 1) {\n  print_num(1);\n } } else { print_num(2); }\nbreak;\n",
       "oldmill.txt: oldmill.txt Error: Unmatched right bracket in line ", 3},
      {"oldmill.txt", "beginstate 20;\n if (visits == 1) print_num(1); else print_num(2)\nbreak;\n",
       "oldmill.txt: oldmill.txt Error: Missing semicolon in line ", 2},
      {"oldmill.txt", "beginstate 10;\nbreak;\n", "oldmill.txt: oldmill.txt Error: State 10 defined twice in line ", 0},
      {"oldmill.txt", "beginstate 20;\n print_str(1);\nbreak;\n",
       "oldmill.txt: oldmill.txt Error: Wrong number/type of procedure parameters in line ", 1},
      {"oldmill.txt", "beginstate 20;\n print_num(1, 2, 3, 4, 5, 6);\nbreak;\n",
       "oldmill.txt: oldmill.txt Error: Wrong number/type of procedure parameters in line ", 1},
      {"oldmill.txt", "beginstate 20;\n open_container();\nbreak;\n",
       "oldmill.txt: oldmill.txt Error: Procedure call error in line ", 1},
      {"miller.txt", "beginstate 20;\n add_string(1);\nbreak;\n",
       "miller.txt: miller.txt Error: Dialogue-only procedure in line ", 1},
      {"oldmill.txt", "beginstate 20;\n visits = get_ran(1, 2);\nbreak;\n",
       "oldmill.txt: oldmill.txt Error: Bad expression in line ", 1},
      {"oldmill.txt", "beginstate 20;\n visits = 1 + my_number;\nbreak;\n",
       "oldmill.txt: oldmill.txt Error: Creature/object-only function in line ", 1},
      {"milldoor.txt", "beginstate 20;\n if (get_target >= 0) print_num(1);\nbreak;\n",
       "milldoor.txt: milldoor.txt Error: Creature-only function in line ", 1},
      {"oldmill.txt", "beginstate 20;\n if (get_flag(10, 80) == 1) print_num(1);\nbreak;\n",
       "oldmill.txt: oldmill.txt Error: Bad SDF in line ", 1},
      // A break inside an if does not end the state: what follows is read too.
      {"oldmill.txt", "beginstate 20;\n if (visits == 1) break;\n print_num(2)\nbreak;\n",
       "oldmill.txt: oldmill.txt Error: Missing semicolon in line ", 3},
      // A conversation has no state of a zone, creature or object to set.
      {"oldmilldlg.txt", "begintalknode;\n tag = 40;\n code = set_state(3); break;\n",
       "oldmilldlg.txt: oldmilldlg.txt Error: Procedure call error in line ", 2},
      {"oldmilldlg.txt", "begintalknode;\n tag = 40;\n condition = 1 +;\n",
       "oldmilldlg.txt: oldmilldlg.txt Error: Bad expression in line ", 2},
      {"oldmilldlg.txt", "begintalknode;\n tag = 40;\n code = print_num(1) break;\n",
       "oldmilldlg.txt: oldmilldlg.txt Error: Missing semicolon in line ", 2},
  };
  for (const breakage& b : cases) {
    fresh_copy();
    const int line = append(b.file, b.text);
    const test_support::tool_result r = check();
    EXPECT_EQ(r.exit_code, 1) << b.text << "\n" << r.output;
    const std::string expected = std::string(b.message) + std::to_string(line + b.offset) + ".\n";
    EXPECT_NE(r.output.find(expected), std::string::npos) << expected << "in:\n" << r.output;
  }
}

// Slips in what a zone places and in the links between files, each alone in a copy of the
// demo: the campaign record is changed in place, or a script or dialogue is changed.
TEST_F(DemoCopy, CampaignAndLinkFaultsAreNamed) {
  // Zone 1 is the Old Mill (script oldmill, dialogue oldmilldlg); its creature start 0 is Osk.
  auto zone1 = [this](std::function<void(zone_record&)> edit) { return [this, edit] { edit_zone(1, edit); }; };
  auto append_to = [this](const char* file, const char* text) { return [this, file, text] { append(file, text); }; };
  // The lines a demo file has (its last ends with a line break).
  auto lines_of = [](const char* file) {
    const std::string text = read_text_file(demo_folder + "/Scripts/" + file);
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  };
  const breakage_case cases[] = {
      {"creature off the map", zone1([](zone_record& z) { z.creatures[0].x = 40000; }),
       "Dv2ScenData.dat: zone 1 (Old Mill): creature 0: position (40000, "},
      {"entry point off the map", zone1([](zone_record& z) {
         z.entry_points[3] = point{128, 64};
       }),
       "Dv2ScenData.dat: zone 1 (Old Mill): entry point 3: (128, 64) is off the map (tiles, 0 to 127)\n"},
      {"layer the zone lacks", zone1([](zone_record& z) { z.creatures[0].layer = 2; }),
       "Dv2ScenData.dat: zone 1 (Old Mill): creature 0: layer 2 (a zone has 0 and 1)\n"},
      {"attitude", zone1([](zone_record& z) { z.creatures[0].attitude_code = 7; }),
       "Dv2ScenData.dat: zone 1 (Old Mill): creature 0: attitude 7 is outside 0 to 5\n"},
      {"reversed rectangle", zone1([](zone_record& z) {
         z.maps[0].special_rects[0] = int_rect{20, 5, 10, 6};
       }),
       "Dv2ScenData.dat: zone 1 (Old Mill): layer 0 special rectangle 0: rectangle [20, 5, 10, 6] is reversed"},
      {"reversed bounds", zone1([](zone_record& z) {
         z.maps[0].bounds = int_rect{97, 97, 30, 30};
       }),
       "Dv2ScenData.dat: zone 1 (Old Mill): layer 0 bounds: rectangle [97, 97, 30, 30] is reversed"},
      {"entry point outside the bounds", zone1([](zone_record& z) {
         z.entry_points[2] = point{3, 64};
         z.maps[0].bounds.left = 4;
       }),
       "Dv2ScenData.dat: zone 1 (Old Mill): entry point 2: (3, 64) lies outside layer 0's bounds [0, 4, 127, 127]: the "
       "party cannot be placed there (\"Couldn't place party when entering zone.\")\n"},
      // Zone 1's layer 1 holds tiles 40 to 87 both ways.
      {"entry point outside layer 1's bounds",
       [this] {
         edit_zone(1, [](zone_record& z) { z.entry_points[3] = point{20, 64}; });
         append("oldmill.txt", "beginstate 20;\n change_level(1, 1, 3, 0, -1);\nbreak;\n");
       },
       "oldmill.txt: line " + std::to_string(lines_of("oldmill.txt") + 2) +
           ": change_level brings the party to entry point 3 of zone 1 on layer 1: (20, 64) lies outside layer 1's "
           "bounds [40, 40, 87, 87]: the party cannot be placed there (\"Couldn't place party when entering "
           "zone.\")\n"},
      {"creature on no floor", zone1([](zone_record& z) {
         creature_start_record& c = z.creatures[0];
         c.layer = 0, c.x = 20 * 256 + 100, c.y = 30 * 256 + 7;
         z.maps[0].floor[20][30] = 255;
       }),
       "Dv2ScenData.dat: zone 1 (Old Mill): creature 0: position (5220, 7687) lies on tile (20, 30), which has no "
       "floor "
       "(255): it is never seen\n"},
      {"creature outside the bounds", zone1([](zone_record& z) {
         z.creatures[0].layer = 1, z.creatures[0].x = 30 * 256, z.creatures[0].y = 60 * 256;
         z.maps[1].floor[30][60] = 4;
       }),
       "Dv2ScenData.dat: zone 1 (Old Mill): creature 0: position (7680, 15360) lies outside layer 1's bounds [40, 40, "
       "87, "
       "87]: it can never be reached\n"},
      {"creature group overfull", zone1([](zone_record& z) {
         for (int i = 0; i < 11; ++i) z.creatures[30 + i] = z.creatures[0], z.creatures[30 + i].group = 3;
       }),
       "Dv2ScenData.dat: zone 1 (Old Mill): creature 40: it is the 11th creature placed at entry given creature group "
       "3, "
       "which holds 10 (\"assigned to full group\")\n"},
      {"hidden creatures overfill their group", zone1([](zone_record& z) {
         for (int i = 0; i < 11; ++i)
           z.creatures[30 + i] = z.creatures[0], z.creatures[30 + i].group = 4, z.creatures[30 + i].event_code = 2;
       }),
       "Dv2ScenData.dat: zone 1 (Old Mill): creature 40: it is the 11th creature of event code 2 given creature group "
       "4, "
       "which holds 10 (\"assigned to full group\")\n"},
      {"type never defined", zone1([](zone_record& z) { z.creatures[0].type = 250; }),
       "Dv2ScenData.dat: zone 1 (Old Mill): creature 0: type 250 is not defined\n"},
      {"type past its table", zone1([](zone_record& z) { z.items[0].type = 600, z.items[0].x = z.items[0].y = 100; }),
       "Dv2ScenData.dat: zone 1 (Old Mill): item 0: type 600 lies past the table of 600\n"},
      {"script missing", zone1([](zone_record& z) { std::strcpy(z.creatures[0].script, "osk"); }),
       "Dv2ScenData.dat: zone 1 (Old Mill): creature 0: its script osk.txt does not exist in Scripts\n"},
      {"script of another kind", zone1([](zone_record& z) { std::strcpy(z.creatures[0].script, "milldoor"); }),
       "Dv2ScenData.dat: zone 1 (Old Mill): creature 0: milldoor.txt is not a creature script\n"},
      {"dialogue misnamed", [this] { fs::rename(script_path("oldmilldlg.txt"), script_path("oldmill_dlg.txt")); },
       "Dv2ScenData.dat: zone 1 (Old Mill): the zone's dialogue: its script oldmilldlg.txt does not exist in "
       "Scripts\n"},
      {"rectangle's tag", zone1([](zone_record& z) { z.maps[0].special_codes[0] = 77; }),
       "Dv2ScenData.dat: zone 1 (Old Mill): layer 0 special rectangle 0: code 77 opens a conversation at a tag no "
       "node of oldmilldlg.txt has\n"},
      {"rectangle's state", zone1([](zone_record& z) { z.maps[0].special_codes[0] = 150; }),
       "Dv2ScenData.dat: zone 1 (Old Mill): layer 0 special rectangle 0: code 150 runs state 50, which oldmill.txt "
       "does not have\n"},
      {"conversation tag", append_to("oldmill.txt", "beginstate 20;\n begin_talk_mode(77);\nbreak;\n"),
       "Dv2ScenData.dat: zone 1 (Old Mill): oldmill.txt line "},
      {"header count",
       [this] {
         std::string bytes = read_text_file(campaign_path());
         const int16_t count = 7;
         std::memcpy(bytes.data(), &count, sizeof count);
         write_text_file(campaign_path(), bytes);
       },
       "Dv2ScenData.dat: its header lists 7 zones, but it holds 6\n"},
      {"no campaign file", [this] { fs::remove(campaign_path()); },
       "Dv2ScenData.dat: missing: the game reads every zone from it\n"},
      {"flag off the table", append_to("oldmill.txt", "beginstate 20;\n set_flag(110, 0, 1);\nbreak;\n"),
       "oldmill.txt: oldmill.txt Error: Bad SDF parameters in line "},
      {"zone not in the campaign", append_to("oldmill.txt", "beginstate 20;\n change_level(6, 0, 0, 0, 0);\nbreak;\n"),
       "oldmill.txt: oldmill.txt Error: Zone out of range in line "},
      {"special item without a name", append_to("oldmill.txt", "beginstate 20;\n set_spec_item(59, 1);\nbreak;\n"),
       "special item 59 has no name in the special items library\n"},
      {"item type never defined", append_to("oldmill.txt", "beginstate 20;\n reward_give(599);\nbreak;\n"),
       "item type 599 is not defined\n"},
      {"number past 16 bits", append_to("oldmill.txt", "beginstate 20;\n print_num(40000);\nbreak;\n"),
       "a number outside -32768 to 32767, which the game cuts to another\n"},
      // A definition file cuts its numbers as a script does: 70000 would read as 4464.
      {"number past 16 bits in a definition file",
       append_to("dv2itemschars.txt", "begindefinecreature 45;\n cr_name = \"Hedda\";\n cr_base_health = 70000;\n"),
       "dv2itemschars.txt: line " + std::to_string(lines_of("dv2itemschars.txt") + 3) +
           ": a number outside -32768 to 32767, which the game cuts to another\n"},
      {"creature type's start item never defined",
       append_to("dv2itemschars.txt", "begindefinecreature 45;\n cr_name = \"Hedda\";\n cr_start_item 0 = 599;\n"),
       "dv2itemschars.txt: line " + std::to_string(lines_of("dv2itemschars.txt") + 1) +
           ": creature type 45 (Hedda): start item 0 is item type 599, which is not defined (the creature carries an "
           "item named \"Unused\")\n"},
      {"creature start's item never defined", zone1([](zone_record& z) { z.creatures[0].start_items[1] = 599; }),
       "Dv2ScenData.dat: zone 1 (Old Mill): creature 0: start item type 599 is not defined\n"},
  };
  expect_each_reported(cases);
}

// What the game meets only after the first run: the state each script moves to, and the flag
// a conversation's action touches.
TEST_F(DemoCopy, StatesAScriptMovesToAndFlagsAnActionTouchesAreChecked) {
  // The line a text appended to a demo file begins on.
  auto appended_line = [](const char* file) {
    const std::string text = read_text_file(demo_folder + "/Scripts/" + file);
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n')) + (text.back() == '\n' ? 0 : 1);
  };
  // The line of the demo file's init state.
  auto init_line = [](const char* file) {
    const std::string text = read_text_file(demo_folder + "/Scripts/" + file);
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + text.find("beginstate init_state;"), '\n'));
  };
  auto without_start_state = [this](const char* file) {
    return [this, file] {
      std::string text = read_text_file(script_path(file));
      const std::string start = "beginstate start_state;\nbreak;\n";
      ASSERT_NE(text.find(start), std::string::npos) << file;
      write_text_file(script_path(file), text.erase(text.find(start), start.size()));
    };
  };
  auto append_to = [this](const char* file, const char* text) { return [this, file, text] { append(file, text); }; };
  const std::string no_start =
      ": its init state leaves the state at 0, so the game runs start_state (2) next, which the "
      "script does not have (\"State not found - 2\")\n";
  const breakage_case cases[] = {
      {"zone script without its start state", without_start_state("oldmill.txt"),
       "oldmill.txt: line " + std::to_string(init_line("oldmill.txt")) + no_start},
      {"creature script without its start state", without_start_state("villager.txt"),
       "villager.txt: line " + std::to_string(init_line("villager.txt")) + no_start},
      {"object script without its start state", without_start_state("milldoor.txt"),
       "milldoor.txt: line " + std::to_string(init_line("milldoor.txt")) + no_start},
      {"set_state to a state the script lacks", append_to("miller.txt", "beginstate 20;\n set_state(7);\nbreak;\n"),
       "miller.txt: line " + std::to_string(appended_line("miller.txt") + 1) +
           ": set_state(7) moves to a state the script does not have (\"State not found - 7\")\n"},
      {"action setting a flag off the table",
       append_to("oldmilldlg.txt", "begintalknode;\n tag = 40;\n action = 2 200 0 1;\n"),
       "oldmilldlg.txt: line " + std::to_string(appended_line("oldmilldlg.txt") + 2) +
           ": its action set_sdf sets flag (200, 0), which is off the table of flags (rows 0 to 109, columns 0 to "
           "79)\n"},
      {"action reading a flag it leaves out",
       append_to("oldmilldlg.txt", "begintalknode;\n tag = 40;\n action = dep_on_sdf;\n"),
       "oldmilldlg.txt: line " + std::to_string(appended_line("oldmilldlg.txt") + 2) +
           ": its action dep_on_sdf reads flag (-1, -1), which is off the table of flags (rows 0 to 109, columns 0 to "
           "79)\n"},
      {"action setting a flag to 1 off the table",
       append_to("oldmilldlg.txt", "begintalknode;\n tag = 40;\n action = set_to_1 5 80;\n"),
       "oldmilldlg.txt: line " + std::to_string(appended_line("oldmilldlg.txt") + 2) +
           ": its action set_to_1 sets flag (5, 80), which is off the table of flags (rows 0 to 109, columns 0 to "
           "79)\n"},
  };
  expect_each_reported(cases);
}

// What the game runs otherwise than written, within a script's states: a set_state that only
// some paths through the init state reach, statements no path reaches, an else that no if owns,
// a state number only another kind of owner runs, a first value the declaration cannot compute.
// Each is a creature script in place of the villagers' (which the Mill Road's creatures run), or
// an object script in place of the mill door's.
TEST_F(DemoCopy, WhatAScriptsStatesRunOtherwiseThanWrittenIsNamed) {
  const std::string talk = "beginstate talking_state;\n  begin_talk_mode(1);\nbreak;\n";
  auto villager = [this](const std::string& text) {
    return [this, text] { write_text_file(script_path("villager.txt"), "begincreaturescript;\n" + text); };
  };
  auto door = [this](const std::string& text) {
    return [this, text] { write_text_file(script_path("milldoor.txt"), "beginobjectscript;\n" + text); };
  };
  const std::string no_start =
      ": its init state leaves the state at 0, so the game runs start_state (2) next, which the script does not have "
      "(\"State not found - 2\")\n";
  const breakage_case cases[] = {
      {"set_state only in an if",
       villager("body;\nbeginstate init_state;\n  if (get_flag(0, 0) == 5) set_state(3);\n"
                "break;\nbeginstate 3;\nbreak;\n" +
                talk),
       "villager.txt: line 3" + no_start},
      {"a break before the set_state",
       villager("body;\nbeginstate init_state;\n  if (get_flag(0, 0) == 5)\n    break;\n  set_state(3);\n"
                "break;\nbeginstate 3;\nbreak;\n" +
                talk),
       "villager.txt: line 3" + no_start},
      {"set_state in one branch of two",
       villager("body;\nbeginstate init_state;\n  if (get_flag(0, 0) == 5) {\n    set_state(3);\n  } else {\n"
                "    print_num(1);\n  }\nbreak;\nbeginstate 3;\nbreak;\n" +
                talk),
       "villager.txt: line 3" + no_start},
      {"a statement after set_state",
       villager("body;\nbeginstate init_state;\n  set_state(3);\n  print_num(1);\nbreak;\nbeginstate 3;\nbreak;\n" +
                talk),
       "villager.txt: line 5: the game never runs this statement: every way to it ends the run first (line 4)\n"},
      {"a statement after a break in a block",
       villager("body;\nbeginstate init_state;\n  if (get_flag(0, 0) == 5) {\n    break;\n    print_num(1);\n  }\n"
                "break;\nbeginstate start_state;\nbreak;\n" +
                talk),
       "villager.txt: line 6: the game never runs this statement: every way to it ends the run first (line 5)\n"},
      {"statements after the state's break",
       villager("body;\nbeginstate init_state;\nbreak;\n  print_num(1);\nbreak;\nbeginstate start_state;\nbreak;\n" +
                talk),
       "villager.txt: line 5: the game never runs this: it follows the break that ends state 0 (line 4)\n"},
      {"an else a stray ';' detaches",
       villager("body;\nbeginstate init_state;\n  if (get_flag(0, 0) == 5) {\n    print_num(1);\n  };\n"
                "  else print_num(2);\nbreak;\nbeginstate start_state;\nbreak;\n" +
                talk),
       "villager.txt: line 7: an else that follows no if's statement (a ';' or a loop stands between them): the game "
       "skips what follows it every time\n"},
      {"a use state in a creature's script",
       villager("body;\nbeginstate init_state;\nbreak;\nbeginstate start_state;\nbreak;\nbeginstate use_state;\n"
                "break;\n" +
                talk),
       "villager.txt: line 7: state 100 (use_state) never runs in a creature script: a map object's script runs it "
       "(when the object is used or its lock picked), and no set_state of this script moves to it\n"},
      {"a talking state in an object's script",
       door("body;\nbeginstate init_state;\nbreak;\nbeginstate start_state;\nbreak;\nbeginstate talking_state;\n"
            "break;\nbeginstate use_state;\nbreak;\n"),
       "milldoor.txt: line 7: state 110 (talking_state) never runs in an object script: a creature's script runs it "
       "(when the party talks to the creature), and no set_state of this script moves to it\n"},
      {"an unlock state, which no owner runs",
       door("body;\nbeginstate init_state;\nbreak;\nbeginstate start_state;\nbreak;\nbeginstate unlock_state;\n"
            "break;\n"),
       "milldoor.txt: line 7: state 101 (unlock_state) never runs in an object script: the game runs it for no owner, "
       "and no set_state of this script moves to it\n"},
      {"a first value computed in a declaration",
       villager("variables;\nint a = 2 + 3, b = 1;\nbody;\nbeginstate init_state;\n  print_num(a + b);\nbreak;\n"
                "beginstate start_state;\nbreak;\n" +
                talk),
       "villager.txt: line 3: the first value of a is not a number written alone: the game computes nothing in a "
       "declaration, and gives a 3\n"},
      {"a number with a leading 0",
       villager("body;\nbeginstate init_state;\n  print_num(010);\nbreak;\nbeginstate start_state;\nbreak;\n" + talk),
       "villager.txt: line 4: the number 010 reads as 8: a number written with a leading 0 is octal to the game\n"},
  };
  expect_each_reported(cases);
}

// What the game does otherwise than meant with the values a script or a dialogue passes, the
// texts a library or a definition file holds, and what a zone places: each slip alone in a copy
// of the demo, named with its file and line (or place) and why.
TEST_F(DemoCopy, ValuesTextsAndPlacesTheGameTakesOtherwiseAreNamed) {
  auto zone1 = [this](std::function<void(zone_record&)> edit) { return [this, edit] { edit_zone(1, edit); }; };
  auto append_to = [this](const char* file, std::string text) { return [this, file, text] { append(file, text); }; };
  auto lines_of = [](const char* file) {
    const std::string text = read_text_file(demo_folder + "/Scripts/" + file);
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  };
  // A state appended to the Old Mill's zone script: its call is on the line after the first.
  const int mill = lines_of("oldmill.txt") + 2;
  const auto in_mill = [&](const std::string& call) {
    return append_to("oldmill.txt", "beginstate 20;\n  " + call + "\nbreak;\n");
  };
  const std::string at_mill = "oldmill.txt: line " + std::to_string(mill) + ": ";
  // A node appended to the Old Mill's dialogue: its begintalknode line, and each field's after it.
  const int node = lines_of("oldmilldlg.txt") + 1;
  const auto node_line = [&](int field) { return "oldmilldlg.txt: line " + std::to_string(node + field) + ": "; };
  const auto in_dialogue = [&](const std::string& fields) {
    return append_to("oldmilldlg.txt", "begintalknode;\n  tag = 40;\n" + fields);
  };
  const std::string place = "Dv2ScenData.dat: zone 1 (Old Mill): ";
  const breakage_case cases[] = {
      // Item types wherever a function or a condition names one, and in the shops' stock.
      {"an item type a function names", in_mill("if (party_has_item(599) == 1) print_num(1);"),
       at_mill + "party_has_item: item type 599 is not defined\n"},
      {"an item type a dialogue's condition names", in_dialogue("  condition = num_of_item(599) > 0;\n"),
       node_line(2) + "num_of_item: item type 599 is not defined\n"},
      {"an item type past the table", in_mill("if (take_all_of_item(600) > 0) print_num(1);"),
       at_mill + "take_all_of_item: item type 600 lies outside 0 to 599, so take_all_of_item names no item\n"},
      {"an item type a shop stocks",
       [this] {
         std::string bytes(100 * 25 * 2, '\xff');
         bytes[2 * 25 * 2] = static_cast<char>(599 & 0xFF), bytes[2 * 25 * 2 + 1] = static_cast<char>(599 >> 8);
         write_text_file(data_ + "/Dv2ShopData.dat", bytes);
       },
       "Dv2ShopData.dat: shop 2 value 0: item type 599 is not defined (the shop sells an item named \"Unused\")\n"},
      // The tags a dialogue turns to, and the states a quest is given.
      {"change_tag to a tag no node has", in_dialogue("  code = change_tag(77); break;\n"),
       node_line(2) + "change_tag(77): no node of this dialogue has tag 77, so its \"I have another question.\" ends "
                      "the conversation\n"},
      {"a dialogue opening a tag no node has", in_dialogue("  code = begin_talk_mode(77); break;\n"),
       node_line(2) + "begin_talk_mode(77): no node of this dialogue has tag 77 (\"Error: No dialogue node with "
                      "given tag.\")\n"},
      {"a quest state the journal never shows", in_mill("toggle_quest(0, 12);"),
       at_mill + "toggle_quest: quest state 12 is one the journal never shows: it lists a quest in states 2 to 9, and "
                 "10 and 11 end it\n"},
      {"a quest stage without its text", in_mill("toggle_quest(0, 5);"),
       at_mill + "toggle_quest: quest 0 in state 5 has no text for it (string 5 of textquests.txt), which the journal "
                 "shows\n"},
      {"a quest without a name", in_mill("toggle_quest(5, 2);"),
       at_mill + "toggle_quest: quest 5 has no name (string 50 of textquests.txt): the journal shows it as an empty "
                 "line\n"},
      // Values past what their record keeps.
      {"a flag's value past a byte", in_mill("set_flag(10, 0, 300);"),
       at_mill + "set_flag: the value 300 is kept in one byte, 0 to 255: the game keeps 44\n"},
      {"a memory cell's value below 0", in_mill("set_memory_cell(8, 2, -5);"),
       at_mill + "set_memory_cell: a memory cell keeps no value below 0: the game keeps 0\n"},
      {"a dialogue action's value past a byte", in_dialogue("  action = set_sdf 10 0 256;\n"),
       node_line(2) + "its action set_sdf sets flag (10, 0) to 256, but a flag keeps one byte, 0 to 255: the game "
                      "keeps 0\n"},
      {"an attitude of the campaign file's scale", in_mill("set_attitude(8, 5);"),
       at_mill + "set_attitude: attitude 5 is none of play's (1 to 3 the party's side, 4 neutral, 10 and 11 hostile; "
                 "the campaign file's attitude codes 0 to 5 are another scale): the creature stands on the party's "
                 "side\n"},
      {"a portrait picture that does not exist", in_dialogue("  code = set_dialogue_pic(999); break;\n"),
       node_line(2) + "set_dialogue_pic: picture 999 does not exist (G999 in Graphics Core): the talk screen shows "
                      "none\n"},
      {"a tile the game takes modulo 128", in_mill("set_floor_layer(0, 130, 2, 3, 1);"),
       at_mill + "set_floor_layer: tile (130, 2) lies off the map: the game takes it modulo 128, as tile (2, 2)\n"},
      {"a group past the groups a movement function takes", in_mill("if (move_to_loc(1050, 10, 10) == 1) end();"),
       at_mill + "move_to_loc: creature group 50 (1050) lies outside 0 to 39: it has no members\n"},
      {"a rectangle run_port refuses", in_mill("set_port_source(10, 10, 5, 20);"),
       at_mill + "set_port_source: the rectangle [10, 10, 5, 20] (tiles: top, left, bottom, right) is off the map or "
                 "reversed: run_port refuses it (\"Error: Bad rectangle for run_port.\")\n"},
      {"a statement after end() in a node's code", in_dialogue("  code = end(); set_flag(10, 0, 1); break;\n"),
       node_line(2) + "the game never runs this statement: every way to it ends the run first (line " +
           std::to_string(node + 2) + ")\n"},
      {"a library key past 16 bits", append_to("textquests.txt", "70000 = \"Far Too Far\";\n"),
       "textquests.txt: line " + std::to_string(lines_of("textquests.txt") + 1) +
           ": a number outside -32768 to 32767, which the game cuts to another\n"},
      {"a zone the campaign lacks", in_mill("close_zone(50);"),
       at_mill + "close_zone: zone 50 is not in the campaign (zones 0 to 5)\n"},
      {"a floor type never defined", in_mill("set_floor(0, 5, 5, 200);"),
       at_mill + "set_floor: floor type 200 is not defined\n"},
      {"a creature's name past its field", in_mill("set_name(8, \"Osk the Miller of the Brook Valley\");"),
       at_mill + "set_name: the name \"Osk the Miller of the Brook Valley\" is longer than the 23 characters a "
                 "creature's name keeps: the game cuts it to \"Osk the Miller of the B\"\n"},
      {"a definition's value past a byte",
       append_to("dv2itemschars.txt", "begindefinecreature 45;\n cr_name = \"Hedda\";\n cr_summonable = 300;\n"),
       "dv2itemschars.txt: line " + std::to_string(lines_of("dv2itemschars.txt") + 3) +
           ": cr_summonable = 300: the field keeps one byte, 0 to 255: the game keeps 44\n"},
      {"a definition's sound past the sounds",
       append_to("dv2itemschars.txt", "begindefinecreature 45;\n cr_name = \"Hedda\";\n cr_sound_when_slain = 300;\n"),
       "dv2itemschars.txt: line " + std::to_string(lines_of("dv2itemschars.txt") + 3) +
           ": cr_sound_when_slain = 300: sound 300 lies outside 0 to 299 (-1 none): the game plays nothing\n"},
      {"a definition's template past the templates",
       append_to("dv2itemschars.txt", "begindefineitem 50;\n it_name = \"Pebble\";\n it_graphic_template = 400;\n"),
       "dv2itemschars.txt: line " + std::to_string(lines_of("dv2itemschars.txt") + 3) +
           ": it_graphic_template = 400: template 400 lies past the 400 picture templates: the game draws nothing\n"},
      // Texts the game cuts or passes over.
      {"a definition's name past its field",
       append_to("dv2itemschars.txt", "begindefinecreature 45;\n cr_name = \"Hedda the Stallkeeper of Mill Road\";\n"),
       "dv2itemschars.txt: line " + std::to_string(lines_of("dv2itemschars.txt") + 2) +
           ": cr_name \"Hedda the Stallkeeper of Mill Road\" is longer than the 23 characters the game keeps: it "
           "reads \"Hedda the Stallkeeper o\"\n"},
      {"a library key that is not a number", append_to("textquests.txt", "\"30\" = \"A Quest Never Held\";\n"),
       "textquests.txt: line " + std::to_string(lines_of("textquests.txt") + 1) +
           ": an entry whose key is not a number: the game passes over it, and the library never holds its text\n"},
      // Numbers written twice.
      {"a definition block written twice", append_to("dv2itemschars.txt", "begindefinecreature 41;\n"),
       "dv2itemschars.txt: line " + std::to_string(lines_of("dv2itemschars.txt") + 1) +
           ": a second block of number 41 (the first is at dv2itemschars.txt line "},
      {"two dialogue nodes with one tag",
       append_to("oldmilldlg.txt", "begintalknode;\n  tag = 1;\n  text1 = \"Hm.\";\n"),
       "oldmilldlg.txt: line " + std::to_string(node) + ": tag 1 is also the tag of the node at line "},
      // Places: off the bounds, on no floor, in tiles, into a level with no floor.
      {"an item outside its layer's bounds", zone1([](zone_record& z) {
         z.items[0].layer = 1, z.items[0].x = 20 * 256, z.items[0].y = 60 * 256, z.items[0].flags = 0;
       }),
       place + "item 0: position (5120, 15360) lies outside layer 1's bounds [40, 40, 87, 87]: it is dropped at entry "
               "or lies out of reach\n"},
      {"an item given in tiles",
       zone1([](zone_record& z) { z.items[0].layer = 1, z.items[0].x = 50, z.items[0].y = 60, z.items[0].flags = 0; }),
       place + "item 0: position (50, 60) lies outside layer 1's bounds [40, 40, 87, 87]: it is dropped at entry or "
               "lies out of reach (positions are world units, 256 to a tile: tile (50, 60) is (12800, 15360))\n"},
      {"an object outside its layer's bounds",
       zone1([](zone_record& z) { z.objects[1].layer = 1, z.objects[1].x = 20 * 256, z.objects[1].y = 60 * 256; }),
       place + "object 1: position (5120, 15360) lies outside layer 1's bounds [40, 40, 87, 87]: the party can never "
               "reach it\n"},
      {"a special rectangle outside its layer's bounds", zone1([](zone_record& z) {
         z.maps[1].special_rects[3] = int_rect{10, 10, 12, 12}, z.maps[1].special_codes[3] = 110;
       }),
       place + "layer 1 special rectangle 3: code 110: its rectangle [10, 10, 12, 12] lies wholly outside layer 1's "
               "bounds [40, 40, 87, 87]: the party never steps in it\n"},
      {"a floor type never defined", zone1([](zone_record& z) { z.maps[0].floor[3][4] = 200; }),
       place + "layer 0 floor 200 at (3, 4): floor type 200 is not defined\n"},
      {"a change of level onto no floor",
       [this] {
         edit_zone(1, [](zone_record& z) { z.maps[0].floor[64][82] = 255; });
         append("oldmill.txt", "beginstate 20;\n  change_level(1, 0, 3, 0, -1);\nbreak;\n");
       },
       at_mill + "change_level brings the party to entry point 3 of zone 1 on layer 0: (64, 82) has no floor (255) on "
                 "layer 0: the party arrives where nothing is drawn\n"},
      {"a placed script's name past what the creature keeps",
       zone1([](zone_record& z) { std::strcpy(z.creatures[0].script, "millerofthemill"); }),
       place + "creature 0: its script name \"millerofthemill\" is longer than the 14 characters the game keeps: it "
               "opens millerofthemil.txt\n"},
      {"an amount that halves a weapon's worth",
       zone1([](zone_record& z) { z.items[0].type = 2, z.items[0].amount = 1; }),
       place + "item 0: amount 1 given to item type 2 (Broadsword), which has an ability: its worth becomes 45 instead "
               "of 90 (the README: a weapon is placed without an amount)\n"},
  };
  expect_each_reported(cases);
}

// Warnings stand apart, after every error; they leave the exit code at 0, unless --strict
// counts them. A dialogue node no conversation reaches and a hidden group nothing brings in
// are what the game accepts and an author may mean.
TEST_F(DemoCopy, WarningsStandApartAndCountOnlyUnderStrict) {
  append("oldmilldlg.txt", "begintalknode;\n  state = 99;\n  question = \"Why?\";\n  text1 = \"Because.\";\n");
  edit_zone(1, [](zone_record& z) { z.creatures[5] = z.creatures[0], z.creatures[5].event_code = 7; });
  const std::string dialogue = read_text_file(demo_folder + "/Scripts/oldmilldlg.txt");
  const std::string node_warning = "oldmilldlg.txt: warning: line " +
                                   std::to_string(std::count(dialogue.begin(), dialogue.end(), '\n') + 1) +
                                   ": no conversation reaches this node: no node's nextstate leads to its state 99, "
                                   "and it has no tag\n";
  const std::string group_warning =
      "Dv2ScenData.dat: zone 1 (Old Mill): warning: creature 5 (event code 7) never appears: no script of the zone "
      "calls activate_hidden_group(7)\n";
  test_support::tool_result r = check();
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_NE(r.output.find(node_warning), std::string::npos) << node_warning << "in:\n" << r.output;
  EXPECT_NE(r.output.find(group_warning), std::string::npos) << group_warning << "in:\n" << r.output;
  EXPECT_NE(r.output.find("is clean"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("(2 warnings)\n"), std::string::npos) << r.output;

  r = run_tool("dv2_check", {"--strict", data_});
  EXPECT_EQ(r.exit_code, 1) << r.output;
  EXPECT_NE(r.output.find("dv2_check: 2 warnings in "), std::string::npos) << r.output;

  // With an error, the warnings follow it, and the code is 1 for the error.
  append("oldmill.txt", "beginstate 20;\n  print_num(010);\nbreak;\n");
  r = check();
  EXPECT_EQ(r.exit_code, 1) << r.output;
  const size_t error = r.output.find("oldmill.txt: line ");
  ASSERT_NE(error, std::string::npos) << r.output;
  EXPECT_LT(error, r.output.find(": warning: ")) << r.output;
  EXPECT_NE(r.output.find("dv2_check: 1 error in "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("(2 warnings)\n"), std::string::npos) << r.output;
}

// Every value a procedure or a function refuses in play, given as a literal, is reported before
// play with the game's own words: after the file's name, the line the game would log, or for a
// message the game logs without the script's line, the line of the call and the message. Each
// case is a script of its own, its call on line 6 (a dialogue's code on line 5).
TEST_F(DemoCopy, LiteralArgumentsAreHeldToWhatTheGameRefuses) {
  const struct {
    const char* kind;  // zone, creature, object or talk
    const char* call;
    const char* expected;  // after "literal.txt: "
  } cases[] = {
      {"zone", "change_level(1, 0, 4, 0, 0);", "line 6: Error: Zone entry 4 out of range.\n"},
      {"zone", "change_level(1, 2, 0, 0, 0);", "line 6: Error: Zone level 2 out of range.\n"},
      {"zone", "change_level(6, 0, 0, 0, 0);", "literal.txt Error: Zone out of range in line 6.\n"},
      {"zone", "set_facing(0, 8);", "literal.txt Error: Facing out of range in line 6.\n"},
      {"zone", "toggle_quest(300, 1);", "literal.txt Error: Bad quest 300 in line 6.\n"},
      {"zone", "toggle_quest(0, 100);", "line 6: Error: Quest state out of range.\n"},
      {"zone", "play_sound(300);", "literal.txt Error: Sound out of range in line 6.\n"},
      {"zone", "set_terrain(0, 128, 5, 4);", "literal.txt Error: Bad tile 128005 in line 6.\n"},
      {"zone", "add_ability(0, 40, 1, 1);", "line 6: Abil slot out of range.\n"},
      {"zone", "teach_codex(62);", "literal.txt Error: Bad codex entry 62 in line 6.\n"},
      {"zone", "begin_sell_mode(100);", "literal.txt Error: Shop out of range in line 6.\n"},
      {"zone", "set_state(1);", "line 6: Error: Can't use set_state with value below 2.\n"},
      {"creature", "set_memory_cell(me, 10, 1);", "literal.txt Error: Procedure call error in line 6.\n"},
      {"zone", "alter_stat(0, 100, 1);", "literal.txt Error: Procedure call error in line 6.\n"},
      {"zone", "set_courage(me, 3);", "literal.txt Error: Procedure call error in line 6.\n"},
      {"zone", "kill_char(230, 0);", "literal.txt Error: Procedure call error in line 6.\n"},
      {"zone", "kill_object(600, 0);", "literal.txt Error: Procedure call error in line 6.\n"},
      {"zone", "add_char_to_group(0, 40);", "line 6: Creature assigned to group out of range.\n"},
      {"zone", "set_flag(10, 80, 1);", "literal.txt Error: Bad SDF parameters in line 6.\n"},
      {"talk", "add_string(9);", "literal.txt Error: Procedure call error in line 5.\n"},
      {"zone", "x = has_spec_item(60);", "literal.txt Error: Function call error (unary) in line 6.\n"},
      {"creature", "x = get_stat(me, 100);", "literal.txt Error: Function call error (binary) in line 6.\n"},
      {"zone", "x = get_level(me);", "literal.txt Error: Function call error (unary) in line 6.\n"},
      {"zone", "x = get_terrain(0, 128, 0);", "literal.txt Error: Function call error (trinary) in line 6.\n"},
      {"zone", "x = current_personality;", "literal.txt Error: Function call error (no parameters) in line 6.\n"},
      {"object", "x = can_see_char(0);", "literal.txt Error: Function call error (unary) in line 6.\n"},
      {"zone", "l = my_loc(0);", "literal.txt Error: Location-returning function error in line 6.\n"},
      {"zone", "l = character_loc(230);", "literal.txt Error: Location-returning function error in line 6.\n"},
  };
  for (const auto& c : cases) {
    fresh_copy();
    const std::string kind = c.kind;
    write_text_file(
        script_path("literal.txt"),
        kind == "talk" ? "begintalkscript;\nbegintalknode;\ntag = 1;\ntext1 = \"Hm.\";\ncode = " + std::string(c.call) +
                             " break;\n"
                       : "begin" + kind + "script;\nvariables;\nint x; location l;\nbody;\nbeginstate 0;\n" + c.call +
                             "\nbreak;\nbeginstate 2;\nbreak;\n");
    const test_support::tool_result r = check();
    EXPECT_EQ(r.exit_code, 1) << c.call << "\n" << r.output;
    const std::string expected = std::string("literal.txt: ") + c.expected;
    EXPECT_NE(r.output.find(expected), std::string::npos) << expected << "in:\n" << r.output;
    EXPECT_EQ(new_lines(r.output), 1) << r.output;
  }
}

// The same procedures and functions with values at the edges of what the game accepts, and
// the owner where the script has one, pass clean (the last quest that can have a name, named, the
// last terrain type, defined, and the second layer of the last zone, drawn, as a campaign that
// uses them has them).
TEST_F(DemoCopy, ValuesAtTheEdgesOfTheirRangesPass) {
  append("textquests.txt", "610 = \"The Last Quest\";\n");
  edit_zone(5, [](zone_record& z) { z.maps[1].floor[38][22] = 1; });
  append("dv2floorster.txt", "begindefineterrain 369;\n tr_name = \"Edge\";\n");
  write_text_file(script_path("edges.txt"),
                  "begincreaturescript;\nvariables;\nint x; location l;\nbody;\nbeginstate 0;\n"
                  "  change_level(5, 1, 3, 0, 0);\n  set_facing(me, 7);\n  set_facing(1039, 0);\n"
                  "  toggle_quest(61, 1);\n  play_sound(299);\n  set_terrain(1, 127, 127, 369);\n"
                  "  add_ability(229, 39, -1, 1);\n  teach_codex(61);\n  set_memory_cell(me, 9, 1);\n"
                  "  alter_stat(me, 99, 1);\n  kill_object(599, 0);\n  add_char_to_group(me, 39);\n"
                  "  set_flag(109, 79, 1);\n  x = has_spec_item(59) + get_stat(me, 99) + get_level(me);\n"
                  "  x = get_terrain(-1, 127, 0) + can_see_char(1000) + zone_clear(-1);\n"
                  "  l = my_loc(0);\n  l = character_loc(229);\n  set_state(2);\n"
                  "break;\nbeginstate 2;\nbreak;\n");
  const test_support::tool_result r = check();
  EXPECT_EQ(r.output.find("edges.txt: edges.txt"), std::string::npos) << r.output;
  EXPECT_EQ(new_lines(r.output), 0) << r.output;
}

// A script nothing names never runs: a warning, not an error (the game accepts it), and one a
// creature type names, or a summons runs, is in use.
TEST_F(DemoCopy, AScriptNothingNamesIsAWarning) {
  write_text_file(script_path("unused.txt"),
                  "begincreaturescript;\nbody;\nbeginstate 0; break;\nbeginstate 2; break;\n");
  const test_support::tool_result r = check();
  EXPECT_NE(
      r.output.find("unused.txt: warning: no zone, creature or object of the campaign uses it, so it never runs\n"),
      std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("mobpet.txt:"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("mobbasic.txt:"), std::string::npos) << r.output;
  if (r.output.find("is clean") != std::string::npos) {
    EXPECT_NE(r.output.find("(1 warning)\n"), std::string::npos) << r.output;
    EXPECT_EQ(r.exit_code, 0) << r.output;
  }
}

// What a zone places must have a picture to be drawn from: a sheet that exists, a template with
// cells, a cell inside the sheet. Wall pieces take the layer's wall style's template.
TEST_F(DemoCopy, PlacedThingsWithoutAPictureAreNamed) {
  // The pictures the demo's types name, read as the game reads them.
  construct_global_tables();
  const std::string previous = data_folder;
  data_folder = demo_folder + "/";
  load_scen_data();
  data_folder = previous;
  auto mill = std::make_unique<zone_record>();
  const std::string bytes = read_text_file(campaign_path());
  std::memcpy(mill.get(), bytes.data() + sizeof(campaign_header_record) + sizeof(zone_record), sizeof(zone_record));
  const creature_start_record& osk = mill->creatures[0];
  const graphic_spec g = creature_types[osk.type].graphic;
  const int osk_sheet = 1000 + g.template_num * 10 + g.sheet;
  const std::string osk_sheet_name = "G" + std::to_string(osk_sheet) + " (template " + std::to_string(g.template_num) +
                                     ", sheet " + std::to_string(g.sheet) + ")";
  // A 2 x 2 picture in place of a sheet: every cell of a real template lies outside it.
  auto tiny_sheet = [this](int n) {
    std::string bmp(54 + 16, '\0');
    auto put32 = [&](int at, uint32_t v) {
      for (int b = 0; b < 4; ++b) bmp[at + b] = static_cast<char>(v >> (8 * b));
    };
    bmp[0] = 'B', bmp[1] = 'M';
    put32(2, static_cast<uint32_t>(bmp.size())), put32(10, 54), put32(14, 40), put32(18, 2), put32(22, 2);
    bmp[26] = 1, bmp[28] = 24;
    fs::remove(graphic_path(n));
    write_text_file(graphic_path(n), bmp);
  };
  // The same with the lowest 32-bit height, which a top-down picture's reader must not negate:
  // the game refuses the picture, and the checker says why.
  auto sheet_of_lowest_height = [&](int n) {
    tiny_sheet(n);
    std::string bmp = read_text_file(graphic_path(n));
    bmp[22] = bmp[23] = bmp[24] = 0, bmp[25] = static_cast<char>(0x80);
    write_text_file(graphic_path(n), bmp);
  };
  // The sheet cut to its first 64 bytes, its header whole and its pixels gone, as the game
  // refuses it when it loads it.
  const std::string sheet = read_text_file(graphic_path(osk_sheet));
  auto le32 = [&](size_t at) {
    uint32_t v = 0;
    for (size_t b = 4; b-- > 0;) v = v << 8 | static_cast<uint8_t>(sheet[at + b]);
    return v;
  };
  const std::string sheet_size = std::to_string(le32(18)) + " x " + std::to_string(le32(22));
  auto cut_sheet = [&](int n) {
    fs::remove(graphic_path(n));
    write_text_file(graphic_path(n), sheet.substr(0, 64));
  };
  // A 2 x 2 JPEG in the sheet's place: its size lies in its frame header, past the others.
  auto jpeg_sheet = [this](int n) {
    fs::remove(graphic_path(n));
    const std::string bmp = graphic_path(n);
    test_support::write_bytes(bmp.substr(0, bmp.size() - 4) + ".jpg",
                              test_support::jpeg_file(test_support::patterned_image(2, 2, 2), 75));
  };
  const breakage_case cases[] = {
      {"JPEG sheet too small for its cells", [&] { jpeg_sheet(osk_sheet); },
       "Dv2ScenData.dat: zone 1 (Old Mill): creature 0 (type " + std::to_string(osk.type) +
           "): its cell (column 0, row 0) lies outside " + osk_sheet_name + ", 2 x 2 pixels\n"},
      {"sheet cut to its first 64 bytes", [&] { cut_sheet(osk_sheet); },
       "Dv2ScenData.dat: zone 1 (Old Mill): creature 0 (type " + std::to_string(osk.type) + "): its picture " +
           osk_sheet_name + " cannot be read: BMP: the file is too short for its " + sheet_size + " pixels\n"},
      {"sheet's header refused", [&] { sheet_of_lowest_height(osk_sheet); },
       "Dv2ScenData.dat: zone 1 (Old Mill): creature 0 (type " + std::to_string(osk.type) + "): its picture " +
           osk_sheet_name + " cannot be read: BMP: the image is too large\n"},
      {"sheet missing", [&] { fs::remove(graphic_path(osk_sheet)); },
       "Dv2ScenData.dat: zone 1 (Old Mill): creature 0 (type " + std::to_string(osk.type) + "): its picture " +
           osk_sheet_name + " is missing from Graphics A\n"},
      {"cell outside the sheet", [&] { tiny_sheet(osk_sheet); },
       "Dv2ScenData.dat: zone 1 (Old Mill): creature 0 (type " + std::to_string(osk.type) +
           "): its cell (column 0, row 0) lies outside " + osk_sheet_name + ", 2 x 2 pixels\n"},
      {"template with empty cells",
       [&] {
         append("dv2objsmisc.txt",
                "begindefinetemplate " + std::to_string(g.template_num) + ";\n tmp_icon_width = 0;\n");
       },
       "Dv2ScenData.dat: zone 1 (Old Mill): creature 0 (type " + std::to_string(osk.type) + "): its picture template " +
           std::to_string(g.template_num) + " has empty cells (0 x "},
      {"wall style outside its table",
       [&] { edit_zone(1, [](zone_record& z) { z.maps[0].wall_graphic[0] = 20, z.maps[0].terrain[0][4] = 1; }); },
       ": its wall style 20 names no picture template\n"},
      {"terrain never defined", [&] { edit_zone(1, [](zone_record& z) { z.maps[0].terrain[3][4] = 369; }); },
       "Dv2ScenData.dat: zone 1 (Old Mill): layer 0 terrain 369 at (3, 4): is not defined\n"},
  };
  expect_each_reported(cases);
}

// Every statement form, written correctly, passes: both branches, nesting, loops, a break
// inside a branch, location assignments and string variables as arguments.
TEST_F(DemoCopy, EveryStatementFormWrittenWellPasses) {
  write_text_file(script_path("forms.txt"),
                  "begincreaturescript;\n"
                  "variables;\n"
                  "int i = 0, j;\n"
                  "location spot;\n"
                  "string greeting = \"Well met.\";\n"
                  "body;\n"
                  "beginstate init_state;\n"
                  "  if (i == 0) i = 1; else i = 2;\n"
                  "  if (i > 1) {\n"
                  "    j = 1;\n"
                  "  } else if (i < 0) {\n"
                  "    j = 2;\n"
                  "  } else {\n"
                  "    if (j == 0)\n"
                  "      break;\n"
                  "    j = 3;\n"
                  "  }\n"
                  "  while (i < 5) { i = i + 1; if (i == 4) { break; } }\n"
                  "  spot = my_loc(0);\n"
                  "  print_str(greeting);\n"
                  "  print_loc(spot);\n"
                  "  ;;\n"
                  "  set_state(start_state);\n"
                  "break;\n"
                  "beginstate start_state;\n"
                  "  get_ran(1, 1, 6);\n"
                  "break;\n");
  const test_support::tool_result r = check();
  EXPECT_EQ(r.output.find("forms.txt: forms.txt"), std::string::npos) << r.output;
  EXPECT_EQ(new_lines(r.output), 0) << r.output;
}

// Scripts at the edges of what the game accepts, each in place of the villagers' script (which
// the Mill Road's creatures run): the checker must find nothing in any.
TEST_F(DemoCopy, LegalButUnusualScriptsPassClean) {
  std::string twenty = "int v0";
  for (int i = 1; i < 20; ++i) twenty += ", v" + std::to_string(i);
  const std::string states =
      "beginstate start_state;\nbreak;\nbeginstate talking_state;\n  begin_talk_mode(1);\nbreak;\n";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"twenty variables", "begincreaturescript;\nvariables;\n" + twenty +
                               ";\nbody;\nbeginstate init_state;\n  v19 = v0 + 1;\nbreak;\n" + states},
      {"a 510-character string", "begincreaturescript;\nbody;\nbeginstate init_state;\n  print_str(\"" +
                                     std::string(510, 'w') + "\");\nbreak;\n" + states},
      {"else if",
       "begincreaturescript;\nvariables;\nint n = 2;\nbody;\nbeginstate init_state;\n"
       "  if (n == 1) print_num(1);\n  else if (n == 2) {\n    print_num(2);\n  } else if (n == 3)\n    print_num(3);\n"
       "  else print_num(4);\nbreak;\n" +
           states},
      {"no final line break",
       "begincreaturescript;\nbody;\nbeginstate init_state;\nbreak;\n" + states + "beginstate 3;\nbreak;"},
      {"upper-case keywords",
       "BeginCreatureScript;\nVARIABLES;\nINT Count = 1;\nBODY;\nBEGINSTATE INIT_STATE;\n  IF (COUNT == 1) "
       "PRINT_STR(\"Kept As Written\");\n"
       "BREAK;\nBEGINSTATE START_STATE;\nBREAK;\nBeginState Talking_State;\n  Begin_Talk_Mode(1);\nBreak;\n"},
      {"a comment in UTF-8",
       "// Hedda \xe2\x80\x94 caf\xc3\xa9 na\xc3\xafve \xe2\x9c\x93\nbegincreaturescript;\nbody;\n"
       "beginstate init_state; // \xc3\xa9t\xc3\xa9\nbreak;\n" +
           states},
      {"several ints in one declaration",
       "begincreaturescript;\nvariables;\nint a = 1, b, c = -2;\nshort d = me;\nlocation spot = 3 4;\nbody;\n"
       "beginstate init_state;\n  print_num(a + b + c + d);\n  print_loc(spot);\nbreak;\n" +
           states},
      {"a break inside an if before a set_state",
       "begincreaturescript;\nbody;\nbeginstate init_state;\n  if (get_flag(0, 0) == 1)\n    break;\n"
       "  set_state(3);\nbreak;\nbeginstate 3;\nbreak;\n" +
           states},
      {"a set_state in both branches, and no start state",
       "begincreaturescript;\nbody;\nbeginstate init_state;\n  if (get_flag(0, 0) == 1) {\n    set_state(3);\n"
       "  } else\n    set_state(4);\nbreak;\nbeginstate 3;\nbreak;\nbeginstate 4;\nbreak;\n"
       "beginstate talking_state;\n  begin_talk_mode(1);\nbreak;\n"},
      {"a loop that ends the run from inside",
       "begincreaturescript;\nvariables;\nint n;\nbody;\nbeginstate init_state;\n  while (n < 5) {\n    n = n + 1;\n"
       "    if (n == 3) {\n      set_state(3);\n      break;\n    }\n  }\n  print_num(n);\nbreak;\n"
       "beginstate 3;\nbreak;\n" +
           states},
      {"a group as a creature's target",
       "begincreaturescript;\nbody;\nbeginstate init_state;\n  set_foe_target(me, 1003);\n"
       "  set_friend_target(me, 1000);\nbreak;\n" +
           states},
  };
  for (const auto& c : cases) {
    fresh_copy();
    write_text_file(script_path("villager.txt"), c.text);
    const test_support::tool_result r = check();
    EXPECT_EQ(r.exit_code, 0) << c.name << "\n" << r.output;
    EXPECT_EQ(new_lines(r.output), 0) << c.name << "\n" << r.output;
    EXPECT_EQ(r.output.find("warning"), std::string::npos) << c.name << "\n" << r.output;
  }
  // Data at the same edges: an empty text in a library, a script whose file name has capitals
  // (the game finds names without regard to case), and the demo built again with the same values.
  const struct {
    const char* name;
    std::function<void()> change;
  } data[] = {
      {"an empty library text", [this] { append("textquests.txt", "30 = \"\";\n"); }},
      {"a mixed-case script name",
       [this] {
         fs::rename(script_path("villager.txt"), script_path("Villager.txt"));
         edit_zone(0, [](zone_record& z) { std::strcpy(z.creatures[0].script, "VILLAGER"); });
       }},
  };
  for (const auto& d : data) {
    fresh_copy();
    d.change();
    const test_support::tool_result r = run_tool("dv2_check", {"--strict", data_});
    EXPECT_EQ(r.exit_code, 0) << d.name << "\n" << r.output;
    EXPECT_NE(r.output.find("is clean"), std::string::npos) << d.name << "\n" << r.output;
  }
}

// Files the game cannot read whole: the checker names the cause, where the game's own line
// would be vague or, for a script whose kind cannot be read, missing.
TEST_F(DemoCopy, ScriptsTheGameCannotReadAreReportedByTheirCause) {
  const std::string oversized = "beginzonescript;\n" + std::string(16 << 20, ' ');
  const std::string many_tokens = "beginzonescript;\n" + std::string((4 << 20) + 10, ';');
  const std::string mill = read_text_file(demo_folder + "/Scripts/oldmill.txt");
  // The demo's scripts end their lines with LF alone.
  const int nul_line = 1 + static_cast<int>(std::count(mill.begin(), mill.end(), '\n'));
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
    fresh_copy();
    write_text_file(script_path(c.file), c.text);
    const test_support::tool_result r = check();
    EXPECT_EQ(r.exit_code, 1) << c.file << "\n" << r.output;
    EXPECT_NE(r.output.find(c.expected), std::string::npos) << c.expected << "in:\n" << r.output;
    EXPECT_EQ(r.output.find(c.not_expected), std::string::npos) << c.not_expected << "in:\n" << r.output;
    EXPECT_EQ(new_lines(r.output), 1) << r.output;
  }
}

// What a campaign author writes wrong next, each slip alone in a copy of the demo, named with
// its file and line (or place) and what the game does with it.
TEST_F(DemoCopy, WhatAnAuthorWritesWrongNextIsNamed) {
  auto append_to = [this](const char* file, std::string text) { return [this, file, text] { append(file, text); }; };
  auto lines_of = [](const char* file) {
    const std::string text = read_text_file(demo_folder + "/Scripts/" + file);
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  };
  const std::string items_at = "dv2itemschars.txt: line " + std::to_string(lines_of("dv2itemschars.txt") + 1) + ": ";
  const std::string objects_at = "dv2objsmisc.txt: line " + std::to_string(lines_of("dv2objsmisc.txt") + 3) + ": ";
  auto zone = [this](int n, std::function<void(zone_record&)> edit) { return [this, n, edit] { edit_zone(n, edit); }; };
  // Zone 0 (Mill Road) has no layer 1 drawn; zone 1 (Old Mill) has both, layer 1 within [40, 40, 87, 87];
  // zone 3 (Miller's Race) is where a new game starts, on layer 1.
  const std::string road = "Dv2ScenData.dat: zone 0 (Mill Road): ", mill_place = "Dv2ScenData.dat: zone 1 (Old Mill): ";
  const std::string never_drawn =
      "layer 1, which the author never drew (every tile has floor 0 and no terrain, as a layer the source leaves "
      "out): an empty plain\n";
  // A state appended to the Old Mill's zone script: its call is on the line after the first.
  const int mill = lines_of("oldmill.txt") + 2;
  const auto in_mill = [&](const std::string& call) {
    return append_to("oldmill.txt", "beginstate 20;\n  " + call + "\nbreak;\n");
  };
  const std::string at_mill = "oldmill.txt: line " + std::to_string(mill) + ": ";
  // A node appended to the Old Mill's dialogue, its begintalknode line named.
  const std::string at_node = "oldmilldlg.txt: line " + std::to_string(lines_of("oldmilldlg.txt") + 1) + ": ";
  const auto in_dialogue = [&](const std::string& fields) {
    return append_to("oldmilldlg.txt", "begintalknode;\n  tag = 40;\n" + fields);
  };
  const std::string long_question(70, 'q');
  // Tile (10, 10) of the Old Mill without a floor on layer 0 (and outside layer 1's bounds), and
  // a call of the zone's script.
  const auto with_no_floor_at_10_10 = [&](std::string call) {
    return [this, call] {
      edit_zone(1, [](zone_record& z) { z.maps[0].floor[10][10] = 255; });
      append("oldmill.txt", "beginstate 20;\n  " + call + "\nbreak;\n");
    };
  };
  const std::string nowhere =
      "tile (10, 10) has no floor (255) on layer 0 and lies outside layer 1's bounds [40, 40, 87, 87] in zone 1 (Old "
      "Mill): nothing ever stands there\n";
  // A text appended to a file, and a call to the Old Mill's zone script.
  const auto in_mill_with = [&](const char* file, std::string text, std::string call) {
    return [this, file, text, call] {
      append(file, text);
      append("oldmill.txt", "beginstate 20;\n  " + call + "\nbreak;\n");
    };
  };
  const std::string pebble =
      "begindefineitem 50;\n it_name = \"Pebble\";\n it_graphic_template = 5;\n it_graphic_sheet = 0;\n";
  const std::string pebble_given =
      items_at + "item type 50 (Pebble), given by reward_give in oldmill.txt line " + std::to_string(mill) + ": ";
  // A library's key written one off: the first line appended to it holds the key beside the one asked for.
  const auto one_off = [&](const char* library, int beside, int missing, const std::string& asker) {
    return std::string(library) + ": line " + std::to_string(lines_of(library) + 1) + ": string " +
           std::to_string(beside) + " is one no reader asks for, and beside it string " + std::to_string(missing) +
           ", which " + asker + " in oldmill.txt line " + std::to_string(mill) +
           ") asks for, is missing: a key written one off?\n";
  };
  const breakage_case cases[] = {
      // Places nothing reaches or sees.
      {"an exit outside its layer's bounds",
       zone(1,
            [](zone_record& z) {
              z.maps[1].exit_rects[0] = int_rect{10, 10, 12, 12};
            }),
       mill_place + "layer 1 exit 0: its rectangle [10, 10, 12, 12] lies wholly outside layer 1's bounds [40, 40, 87, "
                    "87]: the party never steps in it\n"},
      {"an exit on no floor",
       zone(1,
            [](zone_record& z) {
              for (int x = 58; x <= 69; ++x) z.maps[0].floor[x][90] = 255;
            }),
       mill_place +
           "layer 0 exit 0: every tile of its rectangle [90, 58, 90, 69] within the bounds has no floor (255): "
           "it is never seen, and the party never steps in it\n"},
      {"a special rectangle on no floor",
       zone(1,
            [](zone_record& z) {
              z.maps[1].special_rects[3] = int_rect{50, 50, 51, 51}, z.maps[1].special_codes[3] = 110;
              for (int x = 50; x <= 51; ++x) z.maps[1].floor[x][50] = z.maps[1].floor[x][51] = 255;
            }),
       mill_place + "layer 1 special rectangle 3: code 110: every tile of its rectangle [50, 50, 51, 51] within the "
                    "bounds has no floor (255): it is never seen, and the party never steps in it\n"},
      {"a creature inside a wall", zone(1, [](zone_record& z) { z.maps[0].terrain[66][60] = 4; }),
       mill_place +
           "creature 0: its box [15488, 17024, 15616, 17152] (world units) meets the movement blockage of tile "
           "(66, 60)'s terrain 4 (Stone Wall): it never stands where it is placed (appearing on the party's "
           "layer it is put beside it, or left out when nothing beside is free; on the other it cannot move)\n"},
      {"an object inside a wall", zone(1, [](zone_record& z) { z.maps[0].terrain[59][73] = 4; }),
       mill_place + "object 1: its box [18688, 15104, 18816, 15232] (world units) lies wholly in movement blockage "
                    "(tile (59, 73)'s terrain 4 (Stone Wall), the first): it stands inside a wall, where no one walks, "
                    "and the party reaches it only where the wall leaves room beside it\n"},
      {"a creature on a layer never drawn", zone(0, [](zone_record& z) { z.creatures[0].layer = 1; }),
       road + "creature 0: it stands on " + never_drawn},
      {"an item on a layer never drawn", zone(0, [](zone_record& z) { z.items[0].layer = 1; }),
       road + "item 0: it lies on " + never_drawn},
      {"a new game's start on a layer never drawn",
       zone(3,
            [](zone_record& z) {
              std::memset(z.maps[1].floor, 0, sizeof z.maps[1].floor);
              std::memset(z.maps[1].terrain, 0, sizeof z.maps[1].terrain);
            }),
       "Dv2ScenData.dat: zone 3 (Miller's Race): a new game starts the party on layer 1 at (3072, 3328), tile (12, "
       "13): "
       "it lies on " +
           never_drawn},
      {"a new game's start on no floor", zone(3, [](zone_record& z) { z.maps[1].floor[12][13] = 255; }),
       "Dv2ScenData.dat: zone 3 (Miller's Race): a new game starts the party on layer 1 at (3072, 3328), tile (12, "
       "13): "
       "it has no floor (255): the party stands where nothing is drawn\n"},
      {"a change of level onto a layer never drawn", in_mill("change_level(0, 1, 0, 0, -1);"),
       at_mill + "change_level brings the party to entry point 0 of zone 0 on layer 1: it lies on " + never_drawn},
      // What a placement names that nothing holds or runs.
      {"an item put away where no container stands",
       zone(1, [](zone_record& z) { z.items[0].x = 10000, z.items[0].y = 10000; }),
       mill_place + "item 0: it is put away (in a container), but no object on layer 0 holds its place (10000, 10000): "
                    "the game never draws it on the floor, and no container lists it\n"},
      {"an object placed destroyed that names a script",
       zone(1, [](zone_record& z) { z.objects[0].initial_state = 1; }),
       mill_place + "object 0: placed destroyed (state 1) while it names script milldoor.txt: the game creates no "
                    "script for a destroyed object, so it never runs for it\n"},
      // Values known before play.
      {"a division by 0", in_mill("print_num(5 / 0);"), at_mill + "a division by 0: the game answers 0 for it\n"},
      {"a remainder by 0", in_mill("print_num(get_ran(1, 1, 6) % 0);"),
       at_mill + "a remainder by 0: the game answers 0 for it\n"},
      {"numbers past 16 bits", in_mill("print_num(250 * 200);"),
       at_mill + "numbers whose product, 50000, lies outside -32768 to 32767: the game keeps -15536\n"},
      {"a computed value past what its field keeps", in_mill("set_flag(10, 0, 150 * 2);"),
       at_mill + "set_flag: the value 300 is kept in one byte, 0 to 255: the game keeps 44\n"},
      {"a computed value the game refuses", in_mill("set_flag(55 * 2, 0, 1);"),
       "oldmill.txt: oldmill.txt Error: Bad SDF parameters in line " + std::to_string(mill)},
      {"a computed function argument out of its table", in_mill("print_num(get_ran(1, 1, 6) + char_ok(100 * 3));"),
       at_mill + "char_ok: creature 300 lies outside 0 to 229, so char_ok answers 0 (me is no creature here)\n"},
      // Ranges the wrong way round.
      {"a random range reversed", in_mill("print_num(get_ran(1, 6, 1));"),
       at_mill + "get_ran: its range of each roll runs from 6 down to 1 (the lower comes first): the game answers 0\n"},
      {"a computed random range reversed", in_mill("print_num(get_ran(1, 10, 2 * 2));"),
       at_mill +
           "get_ran: its range of each roll runs from 10 down to 4 (the lower comes first): the game answers 0\n"},
      {"a range of distances reversed", in_mill("nav_point_damage_party(0, 5, 2, 1, 1);"),
       at_mill + "nav_point_damage_party: its range of distances runs from 5 down to 2 (the lower comes first): no "
                 "party member is ever hurt\n"},
      {"a range of creatures reversed", in_mill("add_range_to_group(20, 10, 3);"),
       at_mill + "add_range_to_group: its range of creatures runs from 20 down to 10 (the lower comes first): no "
                 "creature joins the group\n"},
      // Tiles a creature or the party is moved to.
      {"the party moved onto no floor", with_no_floor_at_10_10("teleport_party(10, 10, 0);"),
       at_mill + "teleport_party: " + nowhere},
      {"a creature walked to no floor", with_no_floor_at_10_10("if (move_to_loc(8, 10, 10) == 1) end();"),
       at_mill + "move_to_loc: " + nowhere},
      {"an item put on a nav point on no floor",
       [&, this] {
         edit_zone(1, [](zone_record& z) {
           z.maps[0].named_locs[3] = z.maps[1].named_locs[3] = point{0, 0};
           z.maps[0].floor[0][0] = 255;
         });
         append("oldmill.txt", "beginstate 20;\n  put_object_on_navpoint(2, 3);\nbreak;\n");
       },
       at_mill +
           "put_object_on_navpoint: nav point 3 at (0, 0) has no floor (255) on layer 0 and (0, 0) lies outside "
           "layer 1's bounds [40, 40, 87, 87] in zone 1 (Old Mill): the item lies where no one ever reaches it\n"},
      // Texts the game cuts.
      {"a text bubble past its 39 characters",
       in_mill("give_char_text_bubble(8, \"Osk waves his floury arms and shouts at you\");"),
       at_mill +
           "give_char_text_bubble: the text \"Osk waves his floury arms and shouts at you\" is longer than the 39 "
           "characters a text bubble or floating text keeps: the game cuts it to \"Osk waves his floury arms and "
           "shouts at\"\n"},
      {"a question past what an answer keeps",
       in_dialogue("  state = 5;\n  question = \"" + long_question + "\";\n  text1 = \"Hm.\";\n"),
       at_node + "its question \"" + long_question +
           "\" is longer than the 63 characters an answer keeps: the talk "
           "screen shows \"" +
           long_question.substr(0, 63) + "\"\n"},
      // Actions that do nothing of what they say.
      {"a shop action with no shop", in_dialogue("  action = shop;\n  text1 = \"Hm.\";\n"),
       at_node + "its action shop opens no shop: the game only ends the conversation (a shop opens with "
                 "begin_shop_mode or begin_sell_mode in the node's code)\n"},
      {"a pay action", in_dialogue("  action = pay;\n  text1 = \"Hm.\";\n"),
       at_node + "its action pay does nothing: the game takes no coins for it\n"},
      // Pictures the game draws beyond what is placed.
      {"a floor whose picture is missing",
       [this] {
         append("dv2floorster.txt",
                "begindefinefloor 20;\n fl_name = \"Mosaic\";\n fl_graphic_template = 1;\n"
                " fl_graphic_sheet = 7;\n");
         edit_zone(1, [](zone_record& z) { z.maps[0].floor[3][4] = 20; });
       },
       mill_place + "layer 0 floor 20 at (3, 4): its picture G1017 (template 1, sheet 7) is missing from Graphics A: "
                    "the game stops drawing the map's tiles where it meets one\n"},
      {"a ground whose picture is missing", zone(1, [](zone_record& z) { z.maps[0].ground_graphic = 3; }),
       mill_place + "layer 0 ground style 3: its picture G1930 (template 93, sheet 0) is missing from Graphics A: the "
                    "ground draws nothing there\n"},
      {"an item a script gives without its inventory picture",
       in_mill_with("dv2itemschars.txt", pebble + " it_which_icon_inven = 60;\n", "reward_give(50);"),
       pebble_given + "drawn in the inventory, its cell (column 60, row 0) lies outside G1050 (template 5, sheet 0), "},
      {"an item a script gives without its floor picture",
       in_mill_with("dv2itemschars.txt", pebble + " it_which_icon_inven = 0;\n it_which_icon_ground = 60;\n",
                    "reward_give(50);"),
       pebble_given + "drawn on the floor, its cell (column 60, row 0) lies outside G1050 (template 5, sheet 0), "},
      {"a portrait that does not exist", zone(1, [](zone_record& z) { z.creatures[0].copied_value = 5; }),
       mill_place + "creature 0: its portrait 5 is picture 399, which does not exist (G399 in Graphics Core): the talk "
                    "screen shows none\n"},
      // Library keys written one off.
      {"a special item's name one off",
       in_mill_with("textspecitems.txt", "11 = \"Hut Key\";\n110 = \"A heavy iron key.\";\n", "set_spec_item(10, 1);"),
       one_off("textspecitems.txt", 11, 10, "the inventory, for the name of special item 10 (set_spec_item")},
      {"a quest's name one off",
       in_mill_with("textquests.txt", "29 = \"Lost Sheep\";\n31 = \"Find them.\";\n32 = \"Look.\";\n",
                    "toggle_quest(3, 2);"),
       one_off("textquests.txt", 29, 30, "the journal, for the name of quest 3 (toggle_quest")},
      // Definitions: footprints the reader rounds or holds to 64-256, an ability no block defines.
      {"a footprint past 256 that rounds down to it",
       append_to("dv2objsmisc.txt", "begindefineobject 300;\n ob_name = \"Crate\";\n ob_width = 300;\n"),
       objects_at + "ob_width = 300: a footprint is a multiple of 64 from 64 to 256 world units: the game keeps 256\n"},
      {"a footprint that is no multiple of 64",
       append_to("dv2objsmisc.txt", "begindefineobject 300;\n ob_name = \"Crate\";\n ob_height = 100;\n"),
       objects_at + "ob_height = 100: a footprint is a multiple of 64 from 64 to 256 world units: the game keeps 64\n"},
      {"an item's ability no block defines",
       append_to("dv2itemschars.txt", "begindefineitem 50;\n it_name = \"Pebble\";\n it_ability = 5;\n"),
       items_at + "item type 50 (Pebble): its ability 5 is defined by no ability block: the item's ability does "
                  "nothing\n"},
      {"an item's ability past the abilities",
       append_to("dv2itemschars.txt", "begindefineitem 50;\n it_name = \"Pebble\";\n it_ability = 400;\n"),
       items_at + "item type 50 (Pebble): its ability 400 lies past the abilities (0 to 309): the item's ability does "
                  "nothing\n"},
  };
  expect_each_reported(cases);
}

// The legal edges of the same: footprints of 64, 128 and 256, an item of ability 100 (defined)
// and one without (-1) pass clean.
TEST_F(DemoCopy, WhatAnAuthorWritesRightAtTheEdgesPasses) {
  append("dv2objsmisc.txt",
         "begindefineobject 300;\n ob_name = \"Crate\";\n ob_width = 256;\n ob_height = 64;\n"
         "begindefineobject 301;\n ob_name = \"Barrel\";\n ob_width = 128;\n");
  append("dv2itemschars.txt",
         "begindefineitem 50;\n it_name = \"Pebble\";\n it_ability = -1;\n"
         "begindefineitem 51;\n it_name = \"Club\";\n it_ability = 100;\n");
  const test_support::tool_result r = check();
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(new_lines(r.output), 0) << r.output;
}

// What the game accepts and an author seldom means: warnings, which only --strict counts.
TEST_F(DemoCopy, WhatAnAuthorMaySeldomMeanIsAWarning) {
  const std::string dialogue = read_text_file(demo_folder + "/Scripts/oldmilldlg.txt");
  const int dialogue_lines = static_cast<int>(std::count(dialogue.begin(), dialogue.end(), '\n'));
  const struct {
    const char* name;
    std::function<void()> slip;
    std::string expected;
  } cases[] = {
      {"a conversation opened at a tag nothing opens",
       [this] {
         append("oldmilldlg.txt",
                "begintalknode;\n  tag = 40;\n  nextstate = 41;\n  text1 = \"Hm.\";\n"
                "begintalknode;\n  state = 41;\n  question = \"Why?\";\n  text1 = \"So.\";\n");
       },
       "oldmilldlg.txt: warning: line " + std::to_string(dialogue_lines + 1) +
           ": no conversation reaches this node: nothing opens a conversation at its tag 40 (no special rectangle, "
           "script or node of a zone that uses it)\n"},
      {"a state only an unreached node leads to",
       [this] {
         append("oldmilldlg.txt",
                "begintalknode;\n  tag = 40;\n  nextstate = 41;\n  text1 = \"Hm.\";\n"
                "begintalknode;\n  state = 41;\n  question = \"Why?\";\n  text1 = \"So.\";\n");
       },
       "oldmilldlg.txt: warning: line " + std::to_string(dialogue_lines + 5) +
           ": no conversation reaches this node: its state 41 follows only nodes no conversation reaches\n"},
      {"more answers to a state than the talk screen shows",
       [this] {
         std::string nodes;
         for (int i = 0; i < 10; ++i)
           nodes += "begintalknode;\n  state = 41;\n  question = \"Why " + std::to_string(i) + "?\";\n";
         append("oldmilldlg.txt", nodes);
       },
       "oldmilldlg.txt: warning: state 41 has 10 answers, and the talk screen shows 8, the first in the file: the "
       "nodes "
       "at lines " +
           std::to_string(dialogue_lines + 1 + 8 * 3) + ", " + std::to_string(dialogue_lines + 1 + 9 * 3) +
           " never show while the first eight are offered (unvisited, their conditions true)\n"},
      {"two zones of one name",
       [this] {
         std::string bytes = read_text_file(campaign_path());
         // Zone 4's name, in the header's list of zones.
         std::memcpy(bytes.data() + 4 + 4 * 44, "Old Mill\0", 9);
         write_text_file(campaign_path(), bytes);
       },
       "Dv2ScenData.dat: zone 4 (Old Mill): warning: zone 1 has the same name: entering either logs \"Now Entering: "
       "Old Mill.\", and a save game made in either names the same zone\n"},
  };
  for (const auto& c : cases) {
    fresh_copy();
    c.slip();
    test_support::tool_result r = check();
    EXPECT_EQ(r.exit_code, 0) << c.name << "\n" << r.output;
    EXPECT_NE(r.output.find(c.expected), std::string::npos) << c.name << ": " << c.expected << "in:\n" << r.output;
    r = run_tool("dv2_check", {"--strict", data_});
    EXPECT_EQ(r.exit_code, 1) << c.name << "\n" << r.output;
  }
}

// What a campaign author does with the README alone: a zone of one's own added to the demo's
// campaign source (a walled room, a door with a script, a creature with a script, the zone's
// script and dialogue, and the key the door wants in the special items library), built, printed
// back to its source and rebuilt to the same bytes, and the whole folder checked: no errors and
// no warnings. The door's script is written with Windows line endings, as an author's editor
// may leave it.
TEST_F(DemoCopy, AnAuthorsOwnZoneIsBuiltRoundTrippedAndCheckedClean) {
  write_text_file(
      script_path("hermithut.txt"),
      "// The hermit's hut: one stone room, its door on the south wall.\n"
      "beginzonescript;\n\nvariables;\n\nbody;\n\n"
      "beginstate init_state;\n  print_str(\"A hut of stone, and a fire in the hearth.\");\nbreak;\n\n"
      "beginstate start_state;\nbreak;\n\n"
      "beginstate exit_state;\nbreak;\n\n"
      "// Special rectangle 1 (code 110), by the door.\n"
      "beginstate 10;\n  if (has_spec_item(10) == 0)\n    print_str(\"The hermit watches you.\");\nbreak;\n");
  write_text_file(script_path("hermithutdlg.txt"),
                  "// The hermit talks from tag 1; the hearth (special rectangle 0, code 2) from tag 2.\n"
                  "begintalkscript;\n\n"
                  "begintalknode;\n  tag = 1;\n  nextstate = 1;\n"
                  "  text1 = \"An old man looks up from the fire.\";\n"
                  "  text2 = \"_You will want the key. Everyone does._\";\n\n"
                  "begintalknode;\n  state = 1;\n  question = \"May I have the key?\";\n  action = end_talk;\n"
                  "  text1 = \"_Take it, and shut the door behind you._\";\n"
                  "  code = set_spec_item(10, 1); break;\n\n"
                  "begintalknode;\n  tag = 2;\n  action = end_talk;\n  text1 = \"The fire crackles.\";\n");
  write_text_file(script_path("hermit.txt"),
                  "// The hermit: sits by his fire and talks when spoken to.\n"
                  "begincreaturescript;\n\nvariables;\n\nbody;\n\n"
                  "beginstate init_state;\nbreak;\n\nbeginstate dead_state;\nbreak;\n\n"
                  "beginstate start_state;\nbreak;\n\n"
                  "beginstate talking_state;\n  begin_talk_mode(1);\nbreak;\n");
  write_text_file(
      script_path("hutdoor.txt"),
      "// The hut's door opens only with the hermit's key (special item 10).\r\n"
      "beginobjectscript;\r\n\r\nvariables;\r\n\r\nbody;\r\n\r\n"
      "beginstate init_state;\r\nbreak;\r\n\r\nbeginstate start_state;\r\nbreak;\r\n\r\n"
      "beginstate use_state;\r\n  if (has_spec_item(10) == 0)\r\n    print_str(\"The door is locked.\");\r\n"
      "  else\r\n    print_str(\"The key turns.\");\r\nbreak;\r\n");
  append("textspecitems.txt", "10 = \"Hut Key\";\n110 = \"A heavy iron key from the hermit's belt.\";\n");

  // The room fills tiles 20 to 30 both ways: floorboards (floor 4) walled with stone (terrain
  // 4), a gap in the south wall at (25, 30) where the door stands; no floor (255) elsewhere.
  nlohmann::json floor = nlohmann::json::array(), terrain = nlohmann::json::array();
  for (int y = 0; y < 128; ++y) {
    const bool room = y >= 20 && y <= 30;
    floor.push_back(room ? "255*20 4*11 255*97" : "255*128");
    terrain.push_back(!room     ? "0*128"
                      : y == 20 ? "0*20 4*11 0*97"
                      : y == 30 ? "0*20 4*5 0 4*5 0*97"
                                : "0*20 4 0*9 4 0*97");
  }
  nlohmann::json zone = nlohmann::json::parse(R"({
    "name": "Hermit's Hut", "travel_group": 1, "script": "hermithut",
    "entry_points": [[25, 28], [25, 28], [25, 28], [25, 28]],
    "layers": [{"bounds": [19, 19, 31, 31],
                "special_rects": [{"index": 0, "rect": [22, 22, 22, 23], "code": 2},
                                  {"index": 1, "rect": [28, 24, 29, 26], "code": 110}],
                "texts": [{"index": 0, "at": [25, 25], "text": "A hermit's hut."}]}, {}],
    "objects": [{"index": 0, "type": 1, "x": 6528, "y": 7808, "script": "hutdoor"}],
    "creatures": [{"index": 0, "type": 40, "x": 6272, "y": 5760, "script": "hermit", "attitude_code": 3}]
  })");
  zone["layers"][0]["floor"] = floor;
  zone["layers"][0]["terrain"] = terrain;
  nlohmann::json source = nlohmann::json::parse(
      read_text_file(std::string(DRUVEL_SOURCE_DIR) + "/data/sources/campaign.json"), nullptr, true, true);
  source["zones"].push_back(zone);
  source["zone_count"] = 7;

  test_support::build_campaign_file(scratch_.path() + "/", source.dump(2));
  write_text_file(campaign_path(), read_text_file(scratch_.path() + "/Dv2ScenData.dat"));
  // Printed back, the source builds the same file, and that file prints the same source.
  auto run = [](const std::vector<std::string>& args) {
    const test_support::tool_result r = test_support::run_campaign_tool(args);
    EXPECT_EQ(r.exit_code, 0) << args[0] << " " << args[1] << "\n" << r.output;
  };
  const std::string printed = scratch_.path() + "/printed.json", again = scratch_.path() + "/again.dat";
  run({"print", campaign_path(), printed});
  run({"build", printed, again});
  EXPECT_EQ(read_text_file(again), read_text_file(campaign_path()));
  run({"print", again, scratch_.path() + "/printed_again.json"});
  EXPECT_EQ(read_text_file(scratch_.path() + "/printed_again.json"), read_text_file(printed));
  EXPECT_EQ(nlohmann::json::parse(read_text_file(printed))["zones"][6]["creatures"][0]["script"], "hermit");

  const test_support::tool_result r = check();
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_NE(r.output.find(", 7 zones"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("warning"), std::string::npos) << r.output;
  EXPECT_EQ(new_lines(r.output), 0) << r.output;
}

TEST(DataChecker, AFolderWithoutScriptsCannotBeChecked) {
  test_support::scratch_folder empty;
  const test_support::tool_result r = run_tool("dv2_check", {empty.path()});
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
      if (creature.value("script", std::string()) == "miller")
        personality = creature.value("copied_value", int16_t{-1});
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

  // Osk's hail as the party steps into his yard is their first meeting: speaking to him after it
  // greets the party as already known, and the hail records that he told of the rats.
  std::memset(party.personalities_met, 0, sizeof party.personalities_met);
  set_flag(10, 4, 0);
  for (const int16_t tag : {int16_t{3}, int16_t{1}}) {
    conversation = conversation_state{};
    conversation.start_tag = tag;
    conversation.personality = personality;
    enter_dialogue_node(find_dialogue_node(tag));
  }
  EXPECT_LT(conversation.text_numbers[0], 0);
  EXPECT_GE(conversation.text_numbers[4], 0);
  EXPECT_EQ(get_flag(10, 4), 1);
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
