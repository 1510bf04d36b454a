/*
 * Builds a test world that fills the tables a save holds, turns that world into comparable bytes,
 * and draws the load screen of one save for pixel tests. saved_game_world points the global save
 * root at its own scratch folder for its lifetime and puts the earlier root back when it goes, so
 * one must end before another takes over. build_game fills the tables that world_snapshot reads,
 * so a save, a change and a load can be checked by comparing two snapshots. The file helpers read
 * and write a whole file in one call.
 */
#include "support/saved_games.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "render/markers.h"
#include "render/missiles.h"
#include "render/sfx.h"
#include "script/instances.h"
#include "script/interpreter.h"
#include "support/map_canvas.h"
#include "ui/save_load_screen.h"
#include "ui/screen_layout.h"
#include "ui/widgets.h"
#include "ui/windows.h"
#include "support/world_fixtures.h"
#include "world/creatures.h"
#include "world/files.h"
#include "world/items.h"
#include "world/map_objects.h"
#include "world/party_record.h"
#include "rules/save_games.h"
#include "world/tile_maps.h"
#include "world/utilities.h"
#include "world/zone.h"
#include "world/window_slots.h"

namespace test_support {

namespace {

// The start state adds one to runs and the dead state one to deaths, so a test can read from an
// instance how often each ran; the header chooses a creature or an object script.
std::string counting_script(const char* header) {
  return std::string(header) +
         ";\nvariables;\nint runs, deaths;\nlocation home;\nstring said;\nbody;\n"
         "beginstate init_state; break;\n"
         "beginstate dead_state; deaths = deaths + 1; break;\n"
         "beginstate start_state; runs = runs + 1; break;\n";
}

template <class T>
void append_bytes(std::string& out, const T& value) {
  // Copies sizeof bytes of the object as they lie in memory, padding included, so whole tables
  // compare byte for byte.
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// An absent instance still adds a block of script_file::size bytes, so each script slot keeps the
// same offset in the snapshot whether or not it holds a script.
void append_script(std::string& out, const script_record* record) {
  uint8_t block[script_file::size];
  if (record)
    serialise_script_record(*record, block);
  else
    serialise_absent_script_record(block);
  out.append(reinterpret_cast<const char*>(block), sizeof block);
}

}  // namespace

// The earlier root is taken in the initialiser, before the body points save_root at the scratch
// folder, so the destructor can put back what was there.
saved_game_world::saved_game_world() : previous_root_(save_root), previous_root_ok_(save_root_ok) {
  reset_world();
  data_.write_script("guard.txt", counting_script("begincreaturescript"));
  data_.write_script("lever.txt", counting_script("beginobjectscript"));
  data_.write_script("keep.txt",
                     "beginzonescript;\nvariables;\nint visits;\nbody;\n"
                     "beginstate init_state; visits = visits + 1; break;\n"
                     "beginstate exit_state; break;\nbeginstate start_state; break;\n");
  data_.write_script("keepdlg.txt", "begintalkscript;\nbegintalknode; tag = 1; text1 = \"Well met.\";\n");
  save_root = saves_.path();
  save_root_ok = 1;
  create_save_folders();
}

// Scripts and slot headers are freed before the root is put back, and the fault hook is cleared so
// a hook a test installed does not outlive it.
saved_game_world::~saved_game_world() {
  free_all_scripts();
  free_save_slot_headers();
  save_root = previous_root_;
  save_root_ok = previous_root_ok_;
  file_fault_hook = nullptr;
}

void saved_game_world::build_game(int32_t coins) {
  // Scripts are freed and the world reset first, so a second call with other coins builds a fresh
  // game instead of adding to the first.
  free_all_scripts();
  reset_world();
  campaign_header.zone_count = 5;
  std::strcpy(campaign_header.zones[2].name, "Mill Road");
  party.current_zone = 2;
  party.current_layer = 0;
  party.coins = coins;
  party.current_tick = 77;
  party.console_shown = 1;  // short messages go to the log
  set_flag(5, 6, 7);
  set_flag(sdf_row_campaign, 0, 3);
  party.quest_states[12] = 2;
  party.creature_groups[3][0] = 9;
  game_mode = game_mode_exploring;
  ui_mode = ui_mode_idle;

  // Creatures 0 to 3 stand 256 apart from x 2560: creature 1 at 2816, creature 3 at 3328; each
  // carries an item in slot 20.
  for (int16_t n = 0; n < 4; ++n) {
    creature_record& c = make_creature(n, 0, n == 0 ? 0 : static_cast<int16_t>(10 + n));
    move_map_body_to(c.body, 2560 + n * 256, 2560);
    c.items[20] = make_item(static_cast<int16_t>(3 + n), 2);
  }
  std::strcpy(creatures[0].script_name, "Guard");  // names written on Windows keep their case
  create_char_script(0);
  // Creatures 8 to 19 stand 128 apart, from x 6144 for 8 to 7552 for 19; only 8 to 11 get the
  // lowercase guard script and run it once, while 12 to 19 have no script.
  for (int16_t n = 8; n < 20; ++n) {
    creature_record& c = make_creature(n, 1);
    move_map_body_to(c.body, 5120 + n * 128, 3840);
    c.attitude = 10;
    if (n < 12) {
      std::strcpy(c.script_name, "guard");
      create_char_script(n);
      run_char_script(n);
    }
  }
  // Objects 0 and 1 get the lever script; objects 2 to 4 have an empty script name and no
  // instance.
  for (int16_t n = 0; n < 5; ++n) {
    map_object_record& o = map_objects[n];
    init_object_of_type(o, 1, 3000 + n * 512, 6000, 0, n < 2 ? "lever" : "", 0);
    if (n < 2) create_object_script(n);
  }
  missile_table[3].type = 5;
  missile_table[3].homing_target = 9;
  move_map_body_to(missile_table[3].body, 4000, 4000);
  sfx_table[7].type = 1001;
  sfx_table[7].owner = 9;
  std::strcpy(sfx_table[7].text, "-12");
  marker_table[2].type = 2;
  marker_table[2].owner = 0;
  for (int n = 0; n < 6; ++n) {
    floor_items[n] = make_item(static_cast<int16_t>(10 + n), static_cast<int16_t>(n + 1));
    move_map_body_to(floor_items[n].body, 2000 + n * 100, 2100);
  }
  std::strcpy(current_zone_record.script, "keep");
  current_zone_record.maps[0].floor[10][11] = 4;
  current_zone_record.maps[1].terrain[3][4] = 12;
  create_zone_script();
  create_zone_dialogue_script();
  set_tile_in_explored_map(explored_maps[0], 10, 10);
  set_tile_in_explored_map(explored_maps[1], 20, 21);
  mark_tile_explored(11, 12);
  stored_zone_items.items[4][0] = make_item(3, 1);
  stored_zone_items.items[junk_bag_row][5] = make_item(7, 3);
  // Three entries are added and one deleted, leaving a gap in the journal that a load has to bring
  // back as it was.
  add_journal_entry({"Day one", "We set out.", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
  add_journal_entry({"Day two", "Rain.", "More rain.", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
  add_journal_entry({"Day three", "The mill.", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr});
  delete_journal_entry(1);
  // Filled last, so the header describes the finished world.
  fill_save_header();
}

// Reserves 16 MiB (16 << 20 bytes) up front for the tables; journal entries go in as their index
// and texts, or "none" for an empty slot, so no pointer value enters the comparison.
std::string world_snapshot() {
  std::string out;
  out.reserve(16u << 20);
  append_bytes(out, party);
  append_bytes(out, creatures);
  append_bytes(out, map_objects);
  append_bytes(out, missile_table);
  append_bytes(out, sfx_table);
  append_bytes(out, marker_table);
  append_bytes(out, floor_items);
  append_bytes(out, current_zone_record);
  append_bytes(out, explored_maps);
  append_bytes(out, stored_zone_items);
  append_bytes(out, current_save_header);
  append_bytes(out, game_mode);
  append_bytes(out, ui_mode);
  for (const auto& e : journal_entries) {
    out += e ? "entry:" + std::to_string(e->index) : std::string("none");
    if (e)
      for (const std::string& t : e->texts) out += "|" + t;
  }
  for (const auto& s : creature_scripts) append_script(out, s.get());
  for (const auto& s : object_scripts) append_script(out, s.get());
  append_script(out, zone_script.get());
  append_script(out, zone_dialogue_script.get());
  return out;
}

// Read in one piece: the items file alone is 4.8 MB, and a byte-at-a-time read of it took
// seconds per call in the sanitizer build.
std::vector<uint8_t> file_bytes(const std::string& path) {
  // Opened at the end so tellg gives the size; a missing or empty file gives an empty vector, and
  // a short read is trimmed to what gcount reports.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
  if (size <= 0) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

void put_file_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// save_root is left at the folder; a caller that needs the earlier root keeps and restores it.
void set_up_save_screen(const std::string& save_folder) {
  save_root = save_folder;
  save_root_ok = 1;
  create_save_folders();
  layout_play_screen();
  init_window_slots();
  game_mode = game_mode_exploring;
  ui_mode = ui_mode_idle;
}

load_screen_shots draw_load_screen_of_save(int renderer_kind, const std::string& name,
                                           const std::function<uint32_t(int x, int y)>& thumbnail) {
  load_screen_shots out;
  map_canvas canvas(1024, 768, renderer_kind);
  // Without a canvas or the demo data nothing can be drawn, so the error is returned before any
  // global is changed.
  if (!canvas.ready() || !canvas.use_demo_data()) {
    out.error = canvas.error();
    return out;
  }
  scratch_folder saves;
  // Kept here because set_up_save_screen leaves save_root at the scratch folder; both are restored
  // at the end.
  const std::string previous_root = save_root;
  const uint8_t previous_ok = save_root_ok;
  set_up_save_screen(saves.path());
  fill_save_header();
  // Cells are stored column by column: cell x 1, y 2 sits at index thumbnail_height + 2.
  for (int x = 0; x < thumbnail_width; ++x)
    for (int y = 0; y < thumbnail_height; ++y)
      current_save_header.thumbnail[x * thumbnail_height + y] = thumbnail(x, y);
  free_save_preview();
  if (!save_game("Before the Mill", 1)) out.error = "the game was not saved";
  open_save_load_screen(ui_mode_idle, 1);
  // The preview rectangle is relative to the window, so it is moved by the window's top left
  // corner: a preview left of 10 in a window at 200 lands at 210.
  const short_rect window = get_window_rect(save_load_window_kind);
  out.preview = save_preview_rect;
  offset_rect(out.preview, window.left, window.top);
  out.preview_made = save_preview_picture() != nullptr;
  // Cleared before each draw so the two shots differ only in what the screen draws over its
  // background.
  canvas.clear();
  draw_save_load_screen(window.left, window.top);
  out.chosen = canvas.read_all();
  const std::string folder = std::string(DRUVEL_BINARY_DIR) + "/test_pictures";
  std::filesystem::create_directories(folder);
  canvas.save_png(folder + "/" + name + ".png");
  canvas.clear();
  draw_window_background(window.left, window.top, 2);
  out.plain = canvas.read_all();

  // Teardown mirrors the set-up: the screen closed, slot headers and preview freed, then the save
  // root put back.
  close_save_load_screen(true);
  free_save_slot_headers();
  free_save_preview();
  save_root = previous_root;
  save_root_ok = previous_ok;
  return out;
}

}  // namespace test_support
