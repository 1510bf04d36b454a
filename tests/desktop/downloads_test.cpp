// The player's downloads as tools/package.sh makes them: what each holds, and each unpacked into
// a fresh folder and started as a player starts it (the zip's programs under Wine with a fresh
// prefix, the tar's through its start script), from the start-up dialog through the title to the
// start zone in both editions (desktop_programs.h). The fresh folders are made in the Windows
// build folder (downloads_test/<case>) and removed afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "desktop_programs.h"
#include "support/campaign_files.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Unpacking a download (some 300 MB of data), in an idle machine's time.
constexpr auto unpack_limit = 300s;

std::string zip_name() { return "Druvel2-" + desktop::version() + "-windows-x64"; }
std::string tar_name() { return "Druvel2-" + desktop::version() + "-linux-x64"; }
std::string zip_path() { return desktop::packages_folder() + "/" + zip_name() + ".zip"; }
std::string tar_path() { return desktop::packages_folder() + "/" + tar_name() + ".tar.gz"; }

// A folder of the Windows build's own, empty at first and removed with what it holds when the
// object goes.
class fresh_folder {
 public:
  explicit fresh_folder(const std::string& name) : path_(desktop::windows_build() + "/downloads_test/" + name) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~fresh_folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  fresh_folder(const fresh_folder&) = delete;
  fresh_folder& operator=(const fresh_folder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Runs a command in the folder and answers its exit status and its output (its standard output
// and its errors, together).
struct command_result {
  int status = -1;
  std::string output;
};
command_result run(const std::vector<std::string>& command, const std::string& folder,
                   const std::vector<std::string>& environment = {}) {
  const std::string output = folder + "/.command_output";
  desktop::launch what;
  what.command = {"sh", "-c", "exec \"$0\" \"$@\" >\"$DRUVEL_COMMAND_OUTPUT\" 2>&1"};
  what.command.insert(what.command.end(), command.begin(), command.end());
  what.folder = folder;
  what.environment = environment;
  what.environment.push_back("DRUVEL_COMMAND_OUTPUT=" + output);
  command_result r;
  r.status = desktop::wait_for_end(desktop::start(what), unpack_limit);
  r.output = test_support::read_text_file(output);
  fs::remove(output);
  return r;
}

std::set<std::string> lines_of(const std::string& text) {
  std::set<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.insert(line);
  return lines;
}

// The files of an archive's listing, each without the download's own top folder, which every
// entry must be in; folders left out.
std::set<std::string> files_under(const std::set<std::string>& listing, const std::string& top) {
  std::set<std::string> files;
  for (const std::string& entry : listing) {
    EXPECT_EQ(entry.rfind(top + "/", 0), 0u) << entry << " lies outside the download's folder " << top;
    if (entry.back() != '/') files.insert(entry.substr(top.size() + 1));
  }
  return files;
}

void expect_holds(const std::set<std::string>& files, const std::vector<std::string>& wanted, const std::string& what) {
  for (const std::string& name : wanted) EXPECT_TRUE(files.count(name)) << what << " lacks " << name;
}

// The text without the carriage returns of Windows' line ends.
std::string without_returns(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

// The Debian package that holds each file, asked of dpkg under the names a merged /usr gives it,
// all in one question (dpkg reads its whole database for each). A file no package holds is
// left out.
std::map<std::string, std::string> packages_holding(const std::set<std::string>& files, const std::string& folder) {
  std::map<std::string, std::vector<std::string>> names;
  std::vector<std::string> question = {"dpkg-query", "-S"};
  for (const std::string& file : files) {
    std::error_code error;
    std::vector<std::string>& n = names[file];
    n = {fs::path(file).lexically_normal().string(), fs::canonical(file, error).string(), "/usr" + file};
    if (file.rfind("/usr/", 0) == 0) n.push_back(file.substr(4));
    for (const std::string& name : n)
      if (!name.empty()) question.push_back(name);
  }
  // "package[:architecture][, package...]: path" for each name found; dpkg's own words for the
  // rest, and its exit status 1.
  std::map<std::string, std::string> owner;
  for (const std::string& line : lines_of(run(question, folder).output)) {
    const std::size_t colon = line.find(": /");
    if (colon == std::string::npos || line.rfind("dpkg-query:", 0) == 0 || line.rfind("diversion", 0) == 0) continue;
    owner.emplace(line.substr(colon + 2), line.substr(0, line.find_first_of(":,")));
  }
  std::map<std::string, std::string> holding;
  for (const auto& [file, n] : names)
    for (const std::string& name : n)
      if (owner.count(name)) {
        holding[file] = owner[name];
        break;
      }
  return holding;
}

// The source package of each package the map names.
std::map<std::string, std::string> source_packages(const std::map<std::string, std::string>& holding,
                                                   const std::string& folder) {
  std::vector<std::string> question = {"dpkg-query", "-W", "-f=${Package} ${source:Package}\\n"};
  for (const auto& [file, package] : holding) question.push_back(package);
  std::map<std::string, std::string> sources;
  std::istringstream in(run(question, folder).output);
  for (std::string package, source; in >> package >> source;) sources[package] = source;
  return sources;
}

// The library files of others that lld's record of a link names (tools/windows/link-record.sh),
// each once: the archives a member of which was loaded, and the object files linked whole. A
// loaded member's archive is named by its file name alone, the path of which its "Reading" line
// gives. The project's own files are named relative to its build folder, and left out.
std::set<std::string> linked_files(const std::string& record) {
  std::set<std::string> files;
  std::map<std::string, std::string> path;  // by the file name
  std::istringstream in(record);
  for (std::string line; std::getline(in, line);) {
    const std::string reading = "ld.lld: Reading /", loaded = "ld.lld: Loaded ";
    if (line.rfind(reading, 0) == 0) {
      const std::string file = line.substr(reading.size() - 1);
      const std::string name = fs::path(file).filename().string();
      EXPECT_TRUE(!path.count(name) || path[name] == file) << "two files named " << name << " are linked";
      path[name] = file;
      if (file.size() < 2 || file.compare(file.size() - 2, 2, ".a") != 0)
        files.insert(fs::path(file).lexically_normal().string());
    } else if (line.rfind(loaded, 0) == 0) {
      const std::string name = line.substr(loaded.size(), line.find('(') - loaded.size());
      if (path.count(name)) files.insert(fs::path(path[name]).lexically_normal().string());
    }
  }
  return files;
}

// What one download says of a library: the name of its notice in licenses/, and the copyright
// file whose text the notice must be.
struct notice {
  std::string name;
  std::string copyright_file;
};

class Downloads : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(desktop::windows_build().empty()) << "DRUVEL_WINDOWS_BUILD names no Windows build";
    ASSERT_FALSE(desktop::version().empty()) << "DRUVEL_VERSION names no version";
    ASSERT_TRUE(fs::exists(zip_path())) << zip_path() << " is missing: tools/package.sh makes it";
    ASSERT_TRUE(fs::exists(tar_path())) << tar_path() << " is missing: tools/package.sh makes it";
  }
};

// Both programs, the whole demo data folder, the player's README; the tar also its start script
// and its list of Debian packages. Both carry the same data folder.
TEST_F(Downloads, HoldBothProgramsTheDataFolderAndThePlayersReadme) {
  fresh_folder work("contents");
  const command_result zip = run({"unzip", "-Z1", zip_path()}, work.path());
  ASSERT_EQ(zip.status, 0) << zip.output;
  const command_result tar = run({"tar", "-tzf", tar_path()}, work.path());
  ASSERT_EQ(tar.status, 0) << tar.output;
  const std::set<std::string> windows = files_under(lines_of(zip.output), zip_name());
  const std::set<std::string> linux = files_under(lines_of(tar.output), tar_name());
  const std::vector<std::string> data = {"Druvel 2 Files/Dv2ScenData.dat", "Druvel 2 Files/Dv2ShopData.dat",
                                         "Druvel 2 Files/Scripts/dv2itemschars.txt",
                                         "Druvel 2 Files/Druvel 2 Sounds/SND0.ogg"};
  expect_holds(windows, {"druvel2.exe", "druvel2_dx.exe", "README.txt"}, "the zip");
  expect_holds(windows, data, "the zip");
  expect_holds(linux, {"druvel2", "druvel2_dx", "play.sh", "README.txt", "debian-packages.txt"}, "the tar");
  expect_holds(linux, data, "the tar");

  const auto data_files = [](const std::set<std::string>& files) {
    std::set<std::string> in_data;
    for (const std::string& f : files)
      if (f.rfind("Druvel 2 Files/", 0) == 0) in_data.insert(f);
    return in_data;
  };
  EXPECT_EQ(data_files(windows), data_files(linux)) << "the two downloads carry different data";
  EXPECT_GT(data_files(windows).size(), 300u) << "the data folder is the whole demo's";
}

// The Windows programs are linked static: what they load is Windows' own, so the zip needs no
// DLL beside them.
TEST_F(Downloads, TheWindowsProgramsLoadOnlyWindowsOwnLibraries) {
  const std::set<std::string> windows_own = {
      "advapi32.dll", "bcrypt.dll",   "cfgmgr32.dll", "comdlg32.dll", "gdi32.dll",    "hid.dll",
      "imm32.dll",    "kernel32.dll", "msvcrt.dll",   "ole32.dll",    "oleaut32.dll", "setupapi.dll",
      "shell32.dll",  "user32.dll",   "version.dll",  "winmm.dll",    "ws2_32.dll"};
  fresh_folder work("libraries");
  for (const char* program : {"druvel2.exe", "druvel2_dx.exe"}) {
    const command_result unpacked =
        run({"unzip", "-q", zip_path(), zip_name() + "/" + program, "-d", "."}, work.path());
    ASSERT_EQ(unpacked.status, 0) << unpacked.output;
    const command_result headers = run({"x86_64-w64-mingw32-objdump", "-p", zip_name() + "/" + program}, work.path());
    ASSERT_EQ(headers.status, 0) << headers.output;
    int imports = 0;
    std::istringstream in(headers.output);
    for (std::string line; std::getline(in, line);) {
      const std::size_t at = line.find("DLL Name: ");
      if (at == std::string::npos) continue;
      std::string dll = line.substr(at + 10);
      std::transform(dll.begin(), dll.end(), dll.begin(), [](unsigned char c) { return std::tolower(c); });
      ++imports;
      EXPECT_TRUE(windows_own.count(dll) || dll.rfind("api-ms-win-", 0) == 0)
          << program << " loads " << dll << ", which Windows does not bring and the zip does not hold";
    }
    EXPECT_GT(imports, 0) << program << ": no import table read";
    // The stripped program keeps its manifest, icon and version information
    // (tests/ui/program_resources_windows_test.cpp reads them from the built programs).
    EXPECT_NE(headers.output.find("Resource Directory [.rsrc]"), std::string::npos)
        << program << " in the zip carries no resources";
  }
}

// Every library of others linked into a program has its notice in each download, as
// licenses/<name>.txt, the very copyright file of the Debian package it comes from: in the zip,
// each library file lld's records of the Windows programs' links name, with the source package
// the dependency cache built it from or the installed package that holds it (the MinGW-w64
// runtime, winpthreads, GCC's runtime libraries); in the tar, each library the Linux programs ask
// the loader for, with the package that holds it, and each package of debian-packages.txt.
// Both READMEs point to the folder and carry the Independent JPEG Group's sentence.
TEST_F(Downloads, CarryTheNoticeOfEveryLibraryTheirProgramsLink) {
  fresh_folder work("notices");
  const std::string ijg = "This software is based in part on the work of the Independent JPEG Group.";

  // The zip.
  const std::string deps = desktop::windows_deps();
  ASSERT_FALSE(deps.empty()) << "DRUVEL_WINDOWS_DEPS names no dependency prefix";
  const std::string archives = test_support::read_text_file(deps + "/licenses/archives.txt");
  ASSERT_FALSE(archives.empty()) << deps << "/licenses/archives.txt: tools/windows-deps.sh keeps it";
  std::set<std::string> linked;
  for (const char* program : {"druvel2", "druvel2_dx"}) {
    const std::string record = test_support::read_text_file(desktop::windows_build() + "/" + program + ".linked");
    ASSERT_FALSE(record.empty()) << program << ".linked: the Windows build's link writes it";
    const std::set<std::string> files = linked_files(record);
    linked.insert(files.begin(), files.end());
  }
  std::set<std::string> outside_the_cache;
  for (const std::string& file : linked)
    if (file.rfind(deps + "/", 0) != 0) outside_the_cache.insert(file);
  const std::map<std::string, std::string> holding = packages_holding(outside_the_cache, work.path());
  std::map<std::string, std::string> sources = source_packages(holding, work.path());
  std::map<std::string, notice> windows;  // by the library file
  for (const std::string& file : linked) {
    notice n;
    if (!outside_the_cache.count(file)) {
      std::istringstream in(archives);
      for (std::string archive, source; in >> archive >> source;)
        if (deps + "/" + archive == file) n = {source, deps + "/licenses/" + source + ".copyright"};
    } else if (holding.count(file)) {
      const std::string& package = holding.at(file);
      n = {sources[package], "/usr/share/doc/" + package + "/copyright"};
    }
    EXPECT_FALSE(n.name.empty()) << "a Windows program links " << file << ", which no package is known to hold";
    if (!n.name.empty()) windows[file] = n;
  }
  std::set<std::string> windows_names;
  for (const auto& [file, n] : windows) windows_names.insert(n.name);
  // The records are read right: these are the libraries the game is known to link.
  for (const char* known : {"libsdl2", "libsdl2-mixer", "libogg", "libvorbis", "libjpeg-turbo", "libpng1.6", "zlib",
                            "mingw-w64", "gcc-mingw-w64"})
    EXPECT_TRUE(windows_names.count(known)) << "the Windows programs' link records name nothing of " << known;
  const command_result zip = run({"unzip", "-Z1", zip_path()}, work.path());
  ASSERT_EQ(zip.status, 0) << zip.output;
  const std::set<std::string> zipped = files_under(lines_of(zip.output), zip_name());
  for (const auto& [file, n] : windows) {
    const std::string inside = "licenses/" + n.name + ".txt";
    if (!zipped.count(inside)) {
      ADD_FAILURE() << "the zip lacks " << inside << ", the notice of " << file;
      continue;
    }
    const command_result text = run({"unzip", "-p", zip_path(), zip_name() + "/" + inside}, work.path());
    const std::string wanted = test_support::read_text_file(n.copyright_file);
    EXPECT_FALSE(wanted.empty()) << n.copyright_file;
    EXPECT_EQ(without_returns(text.output), wanted) << inside << " is not " << n.copyright_file;
  }
  const command_result zip_readme = run({"unzip", "-p", zip_path(), zip_name() + "/README.txt"}, work.path());
  EXPECT_NE(without_returns(zip_readme.output).find("The folder licenses holds"), std::string::npos);
  EXPECT_NE(without_returns(zip_readme.output).find(ijg), std::string::npos) << "the zip's README";

  // The tar: all of it but the data folder.
  const std::string top = tar_name() + "/";
  const command_result unpacked = run({"tar", "-xzf", tar_path(), "--wildcards", top + "druvel2", top + "druvel2_dx",
                                       top + "README.txt", top + "debian-packages.txt", top + "licenses/*"},
                                      work.path());
  ASSERT_EQ(unpacked.status, 0) << unpacked.output;
  const std::string folder = work.path() + "/" + tar_name();
  std::set<std::string> packages = lines_of(test_support::read_text_file(folder + "/debian-packages.txt"));
  EXPECT_FALSE(packages.empty());
  std::set<std::string> loaded_files;
  for (const char* program : {"druvel2", "druvel2_dx"}) {
    const command_result needed = run({"readelf", "-d", program}, folder);
    ASSERT_EQ(needed.status, 0) << needed.output;
    const command_result loaded = run({"ldd", program}, folder);
    ASSERT_EQ(loaded.status, 0) << loaded.output;
    int libraries = 0;
    for (const std::string& line : lines_of(needed.output)) {
      const std::size_t open = line.find("(NEEDED)");
      if (open == std::string::npos) continue;
      const std::size_t from = line.find('[', open), to = line.find(']', open);
      const std::string name = line.substr(from + 1, to - from - 1);
      ++libraries;
      std::string path;
      for (const std::string& l : lines_of(loaded.output)) {
        std::istringstream words(l);
        std::string first, arrow, where;
        if (words >> first >> arrow >> where && first == name && arrow == "=>") path = where;
      }
      EXPECT_FALSE(path.empty()) << program << " needs " << name << ", which the loader does not find";
      if (!path.empty()) loaded_files.insert(path);
    }
    EXPECT_GT(libraries, 3) << program << ": no libraries read from its dynamic section";
  }
  const std::map<std::string, std::string> loaded_packages = packages_holding(loaded_files, work.path());
  for (const std::string& file : loaded_files) {
    EXPECT_TRUE(loaded_packages.count(file)) << "the Linux programs load " << file << ", which no package holds";
    if (loaded_packages.count(file)) packages.insert(loaded_packages.at(file));
  }
  for (const std::string& package : packages) {
    const std::string wanted = test_support::read_text_file("/usr/share/doc/" + package + "/copyright");
    EXPECT_FALSE(wanted.empty()) << package << " has no copyright file";
    EXPECT_EQ(test_support::read_text_file(folder + "/licenses/" + package + ".txt"), wanted)
        << "the tar's notice of " << package;
  }
  const std::string tar_readme = test_support::read_text_file(folder + "/README.txt");
  EXPECT_NE(tar_readme.find("The folder licenses holds"), std::string::npos);
  EXPECT_NE(tar_readme.find(ijg), std::string::npos) << "the tar's README";
}

// The start script names the Debian packages that are missing, with the command that installs
// them, and starts nothing.
TEST_F(Downloads, TheLinuxStartScriptNamesTheMissingPackages) {
  fresh_folder work("missing_packages");
  const command_result unpacked =
      run({"tar", "-xzf", tar_path(), tar_name() + "/play.sh", tar_name() + "/debian-packages.txt"}, work.path());
  ASSERT_EQ(unpacked.status, 0) << unpacked.output;
  const std::string folder = work.path() + "/" + tar_name();
  const std::string list = test_support::read_text_file(folder + "/debian-packages.txt");
  EXPECT_TRUE(lines_of(list).count("libsdl2-2.0-0")) << list;
  test_support::write_text_file(folder + "/debian-packages.txt", list + "druvel2-no-such-package\n");
  const command_result started = run({"./play.sh"}, folder);
  EXPECT_EQ(started.status, 1);
  EXPECT_NE(
      started.output.find("Druvel 2 needs these Debian packages, which are not installed: druvel2-no-such-package"),
      std::string::npos)
      << started.output;
  EXPECT_NE(started.output.find("sudo apt install druvel2-no-such-package"), std::string::npos) << started.output;
}

// A download unpacked into a fresh folder, and the launch of one of its programs there: `which`
// is "windows_main", "windows_dx", "linux_main" or "linux_dx". A Windows program runs under Wine
// with a prefix made for the run in the fresh folder (ended with the object), a Linux program with
// a fresh home of its own. The launch starts the program itself in the download's folder.
class unpacked_download {
 public:
  unpacked_download(const std::string& which, const std::string& case_name)
      : work_(case_name), windows_(which.rfind("windows", 0) == 0), dx_(which.find("_dx") != std::string::npos) {
    const command_result unpacked = windows_ ? run({"unzip", "-q", zip_path(), "-d", "."}, work_.path())
                                             : run({"tar", "-xzf", tar_path()}, work_.path());
    unpacked_ = unpacked.status == 0;
    EXPECT_TRUE(unpacked_) << unpacked.output;
    folder_ = work_.path() + "/" + (windows_ ? zip_name() : tar_name());
    start_.folder = folder_;
    start_.error_file = work_.path() + "/errors.txt";
    if (windows_) {
      state_ = work_.path() + "/wine";
      start_.command = desktop::under_wine(state_, folder_ + (dx_ ? "/druvel2_dx.exe" : "/druvel2.exe"));
    } else {
      const std::string home = work_.path() + "/home";
      fs::create_directories(home + "/Documents");
      start_.command = {folder_ + (dx_ ? "/druvel2_dx" : "/druvel2")};
      start_.environment = {"HOME=" + home, "XDG_DOCUMENTS_DIR=" + home + "/Documents",
                            "XDG_DATA_HOME=" + home + "/.local/share", "XDG_CONFIG_HOME=" + home + "/.config"};
    }
  }
  ~unpacked_download() {
    if (windows_) desktop::end_wine(state_);
  }
  unpacked_download(const unpacked_download&) = delete;
  unpacked_download& operator=(const unpacked_download&) = delete;

  bool unpacked() const { return unpacked_; }
  bool windows() const { return windows_; }
  bool dx() const { return dx_; }
  const std::string& work() const { return work_.path(); }
  desktop::launch& start() { return start_; }
  // Where the program keeps its saved games once it has started (Wine makes the folder with its
  // prefix).
  std::function<std::string()> documents() const {
    if (windows_) return [state = state_] { return desktop::wine_documents(state); };
    return [home = work_.path() + "/home"] { return home + "/Documents"; };
  }

 private:
  fresh_folder work_;
  bool windows_, dx_;
  bool unpacked_ = false;
  std::string folder_, state_;
  desktop::launch start_;
};

// Each download unpacked into a fresh folder and started as a player starts it: the zip's programs
// under Wine, the tar's through its start script.
class UnpackedDownload : public Downloads, public ::testing::WithParamInterface<const char*> {};

TEST_P(UnpackedDownload, GoesFromTheStartupDialogThroughTheTitleToTheStartZone) {
  const std::string which = GetParam();
  unpacked_download download(which, which);
  ASSERT_TRUE(download.unpacked());
  if (!download.windows()) {
    download.start().command = {"./play.sh"};
    if (download.dx()) download.start().command.push_back("--dx");
  }
  ASSERT_NO_FATAL_FAILURE(desktop::play_first_start_to_the_start_zone(download.start(), download.documents(),
                                                                      download.dx(), "download_" + which));
}

// Each program of each download started in another folder, as a shortcut whose "Start in" is
// elsewhere or a launcher starts it: the working folder holds no "Druvel 2 Files", so the program
// finds the one beside itself, and its first start reaches the title's menu. The Linux programs
// are started themselves, without the start script, which would change to their folder.
class DownloadStartedElsewhere : public Downloads, public ::testing::WithParamInterface<const char*> {};

TEST_P(DownloadStartedElsewhere, FindsTheDataFolderBesideItsProgramAndReachesTheTitle) {
  const std::string which = GetParam();
  unpacked_download download(which, "elsewhere_" + which);
  ASSERT_TRUE(download.unpacked());
  const std::string elsewhere = download.work() + "/elsewhere";
  fs::create_directories(elsewhere);
  download.start().folder = elsewhere;
  ASSERT_NO_FATAL_FAILURE(desktop::play_first_start_to_the_title(download.start(), "elsewhere_" + which));
  EXPECT_FALSE(fs::exists(elsewhere + "/Druvel 2 Files")) << "nothing is made in the working folder";
}

INSTANTIATE_TEST_SUITE_P(BothDownloadsBothEditions, DownloadStartedElsewhere,
                         ::testing::Values("windows_main", "windows_dx", "linux_main", "linux_dx"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

INSTANTIATE_TEST_SUITE_P(BothDownloadsBothEditions, UnpackedDownload,
                         ::testing::Values("windows_main", "windows_dx", "linux_main", "linux_dx"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
