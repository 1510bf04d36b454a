#pragma once
// A running game spread over every table a save holds, with scratch folders for its scripts
// and its save slots, and ways to compare what a load did or did not change.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/data_folder.h"
#include "support/scratch_folder.h"
#include "world/geometry.h"

namespace test_support {

class saved_game_world {
 public:
  // A fresh world; the scripts of the game in a scratch data folder; the save slots below a
  // scratch save root.
  saved_game_world();
  ~saved_game_world();
  saved_game_world(const saved_game_world&) = delete;
  saved_game_world& operator=(const saved_game_world&) = delete;

  // Fills the party, creatures (with scripts, some mixed-case), map objects, every visual
  // pool, floor items, the zone with its scripts and dialogue, both explored maps, the zone
  // item store and a journal with a gap; exploring in zone 2 ("Mill Road"), the header filled.
  // `coins` marks which game this is.
  void build_game(int32_t coins = 1234);

 private:
  scratch_data_folder data_;
  scratch_folder saves_;
  std::string previous_root_;
  uint8_t previous_root_ok_;
};

// Every byte of the running game that a save holds or a load sets: the tables, the item store,
// the journal, the script instances in their file layout, the current header and the modes.
std::string world_snapshot();

// The save root at the folder (its folders made), the play screen laid out with no window
// open, exploring and idle: the save and load screen can open.
void set_up_save_screen(const std::string& save_folder);

// The load screen of the edition under test with one save in it (slot 1, under a scratch save
// root), whose thumbnail cells hold thumbnail(x, y) as 0x00RRGGBB, drawn on a 1024 x 768
// window of the renderer over the demo data: `chosen` with the save chosen as the screen opens
// (written as <name>.png under test_pictures), `plain` the same window with nothing but the
// screen's background. `preview` is where a preview would be drawn, in window pixels.
struct load_screen_shots {
  std::vector<uint8_t> chosen, plain;  // RGBA rows from the top
  short_rect preview{};
  bool preview_made = false;  // whether the screen had a preview picture to draw
  std::string error;
};
load_screen_shots draw_load_screen_of_save(int renderer_kind, const std::string& name,
                                           const std::function<uint32_t(int x, int y)>& thumbnail);

std::vector<uint8_t> file_bytes(const std::string& path);
void put_file_bytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace test_support
