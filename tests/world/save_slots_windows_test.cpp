// A file of a save that another program holds open without sharing it (a backup or sync tool, a
// virus scanner, the indexer), as only Windows refuses it: a save waits for it to be let go and
// finishes, says so with the right words when it is not, and never loses the slot for good; a
// header held that way lists as unreadable, never as empty.
#include <windows.h>

#include "kit/wide_text.h"
#include "save_slots_cases.h"

namespace {

// A file held open for reading as another program would hold it: others may read it, but not
// write, move or remove it.
class held_file {
 public:
  ~held_file() { release(); }
  bool hold(const std::string& path, DWORD sharing) {
    release();
    const std::optional<std::wstring> name = kit::to_wide(path);
    if (!name) return false;
    handle_ = CreateFileW(name->c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return handle_ != INVALID_HANDLE_VALUE;
  }
  void release() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }
  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// What the save's moves meet: the file held from the first move of the save's files into the
// slot, and the pauses the moves ask for while it is held.
held_file holder_of_data;
std::string file_to_hold;
int renames_seen = 0;
bool let_go_at_first_pause = false;
int pauses_asked = 0;
int paused_ms = 0;

bool hold_at_first_move_in(file_operation op) {
  // The first two renames put the mark in the work folder and make the folder ready; the third
  // moves the data file in.
  if (op == file_operation::rename && ++renames_seen == 3) holder_of_data.hold(file_to_hold, FILE_SHARE_READ);
  return false;
}

void count_pause(int ms) {
  ++pauses_asked;
  paused_ms += ms;
  if (let_go_at_first_pause) holder_of_data.release();
}

class HeldFiles : public SaveSlotFixture {
 protected:
  void SetUp() override {
    SaveSlotFixture::SetUp();
    renames_seen = 0;
    pauses_asked = 0;
    paused_ms = 0;
    let_go_at_first_pause = false;
    kit::busy_retry_pause = count_pause;
  }
  void TearDown() override {
    kit::busy_retry_pause = nullptr;
    holder_of_data.release();
    SaveSlotFixture::TearDown();
  }
  // The ready folder's data file, and the name the log gives the ready folder.
  static std::string ready_data(const case_folders& c) { return c.holder() + "/Save7.ready/data"; }
  std::string ready_shown() const {
    return GetParam() == save_place::data_folder ? "Save7.ready" : "Save7/Save7.ready";
  }
};

// Let go while the move waits: the save finishes, whole and in place, and says nothing else.
TEST_P(HeldFiles, ASaveWaitsForAFileHeldForAMomentAndFinishes) {
  case_folders c(GetParam(), scripts_);
  ASSERT_TRUE(save("Earlier"));
  file_to_hold = ready_data(c);
  let_go_at_first_pause = true;
  file_fault_hook = hold_at_first_move_in;
  clear_shown();
  EXPECT_TRUE(save("New"));
  file_fault_hook = nullptr;
  EXPECT_GE(pauses_asked, 1) << "the move was refused while the file was held";
  EXPECT_EQ(test_support::newest_log_line(), "Save: Game saved.");
  EXPECT_EQ(c.leftovers(), std::vector<std::string>{});
  EXPECT_EQ(listed(slot), "New");
}

// Held through every try: the moves wait for several seconds in all, the save is the slot's all
// the same, the log and a later save say that another program is using it, and once it is let
// go the next save finishes the earlier one's moves and puts its own in place.
TEST_P(HeldFiles, AFileHeldThroughEveryTryIsToldAndTheNextSaveFinishesIt) {
  const std::string& new_game = loaded_game("New");
  case_folders c(GetParam(), scripts_);
  ASSERT_TRUE(save("Earlier"));
  file_to_hold = ready_data(c);
  file_fault_hook = hold_at_first_move_in;
  clear_shown();
  EXPECT_TRUE(save("New"));
  file_fault_hook = nullptr;
  ASSERT_TRUE(holder_of_data.held());
  EXPECT_GE(paused_ms, 5000) << "tried again for several seconds";
  EXPECT_EQ(count_log_lines("Save: Couldn't finish " + ready_shown() + ": another program is using it."), 1);
  EXPECT_EQ(listed(slot), "New");
  ASSERT_TRUE(loaded(slot)) << last_load_refusal();
  EXPECT_TRUE(world_snapshot() == new_game);

  clear_shown();
  EXPECT_FALSE(save("Later"));
  EXPECT_EQ(test_support::shown_message(),
            "Save Error: Couldn't finish putting this slot's last save in place. Another program is using the saved "
            "game. Save again in a moment. Error 3.");

  holder_of_data.release();
  EXPECT_TRUE(save("Later"));
  EXPECT_EQ(listed(slot), "Later");
  EXPECT_EQ(c.leftovers(), std::vector<std::string>{});
}

// A header another program holds without sharing it is not an empty slot: it lists as
// unreadable, and loading it says why; once let go, it lists and loads.
TEST_P(HeldFiles, AHeaderHeldWithoutSharingListsAsUnreadable) {
  const std::string& earlier_game = loaded_game("Earlier");
  case_folders c(GetParam(), scripts_);
  ASSERT_TRUE(save("Earlier"));
  held_file header;
  ASSERT_TRUE(header.hold(save_file_path(slot, "header"), 0));
  const std::string why =
      "Load Error: Couldn't open header file. Another program is using the saved game. Try again in a moment.";
  read_save_slot_headers();
  EXPECT_EQ(save_slot_headers[slot], nullptr);
  EXPECT_EQ(save_slot_unreadable[slot], why);
  free_save_slot_headers();
  EXPECT_FALSE(loaded(slot));
  EXPECT_EQ(last_load_refusal(), why);

  header.release();
  EXPECT_EQ(listed(slot), "Earlier");
  ASSERT_TRUE(loaded(slot)) << last_load_refusal();
  EXPECT_TRUE(world_snapshot() == earlier_game);
}

INSTANTIATE_TEST_SUITE_P(Places, HeldFiles, ::testing::ValuesIn(places_to_test()),
                         [](const auto& info) { return place_name(info.param); });

}  // namespace
