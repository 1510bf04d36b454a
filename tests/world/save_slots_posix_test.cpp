// A saved-games folder that cannot be written: laid out with POSIX permissions, and run as a
// user whom they bind.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "save_slots_cases.h"

namespace {

class SlotStates : public SlotStateFixture {};

// A saved-games folder that cannot be written, with and without what a save cut short left: the
// slot lists and loads whole, a save is refused with the cause, and nothing moves. Run as a user
// whom the folder's permissions bind: the system's administrator writes anyway.
TEST_P(SlotStates, AReadOnlySavesFolderListsAndLoadsAndRefusesWithItsCause) {
  const folder_state states[] = {
      {"a read-only saves folder", [](SlotStateFixture&, const case_folders&) { return std::vector<std::string>{}; },
       "Save Error: Couldn't put the saved game in place. The folder for saved games can't be written to. Error 3.",
       "Earlier",
       "Save Error: Couldn't put the saved game in place. The folder for saved games can't be written to. Error 3.",
       nullptr},
      {"a read-only saves folder holding a save whose moves were cut short",
       [](SlotStateFixture& t, const case_folders&) {
         t.leave_save_waiting("New");
         return std::vector<std::string>{};
       },
       "Save Error: Couldn't finish putting this slot's last save in place. The folder for saved games can't be "
       "written "
       "to. Error 3.",
       "New",
       "Save Error: Couldn't finish putting this slot's last save in place. The folder for saved games can't be "
       "written "
       "to. Error 3.",
       "Save: Couldn't finish <slot>Save7.ready: the folder can't be written to."},
  };
  loaded_game("Earlier");
  loaded_game("New");
  for (const folder_state& s : states) {
    case_folders c(GetParam(), scripts_);
    ASSERT_TRUE(save("Earlier"));
    s.lay(*this, c);
    // Every file and folder of the saves, as it lies, is the player's now.
    const std::map<std::string, std::string> things = look_at({c.slots(), c.target()});
    const std::vector<std::string> shut = {c.slots(), c.holder(), c.target(), c.holder() + "/Save7.ready"};
    const bool administrator = geteuid() == 0;
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(report[0]);
      std::string said;
      bool can_run = true;
      if (administrator) {
        // Another user, who owns the folders, so that only their modes stop the writes.
        for (const std::string& top : c.tops())
          for (const auto& e : fs::recursive_directory_iterator(top)) lchown(e.path().c_str(), 65534, 65534);
        for (const std::string& top : c.tops()) lchown(top.c_str(), 65534, 65534);
        can_run = setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
        if (!can_run) said = "skip: the system's administrator cannot become another user here";
      }
      if (can_run) {
        for (const std::string& f : shut)
          if (fs::exists(f)) chmod(f.c_str(), 0555);
        clear_shown();
        for (const std::string& p : run_state(s, c, things)) said += p + "\n";
      }
      if (write(report[1], said.data(), said.size()) < 0) _exit(2);
      _exit(0);
    }
    close(report[1]);
    std::string said;
    char buffer[512];
    for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) > 0;)
      said.append(buffer, static_cast<size_t>(got));
    close(report[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << s.what << ": status " << status;
    if (said.rfind("skip: ", 0) == 0) GTEST_SKIP() << said.substr(6);
    EXPECT_EQ(said, "") << s.what;
    // Once the folder can be written again, the next start finishes what it could not.
    for (const std::string& f : shut)
      if (fs::exists(f)) chmod(f.c_str(), 0755);
    c.start_afresh();
    EXPECT_EQ(c.leftovers(), std::vector<std::string>{}) << s.what;
    EXPECT_EQ(listed(slot), s.listed) << s.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Places, SlotStates, ::testing::ValuesIn(places_to_test()),
                         [](const auto& info) { return place_name(info.param); });

}  // namespace
