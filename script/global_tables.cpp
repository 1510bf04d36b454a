#include "script/global_tables.h"

#include "render/draw.h"
#include "rules/floor_tables.h"
#include "world/sound.h"
#include "render/text.h"
#include "render/sprite_cache.h"
#include "script/definition_files.h"
#include "script/dialogue.h"
#include "script/instances.h"
#include "script/text_libraries.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/run_loop.h"
#include "ui/journal_screen.h"
#include "ui/settings_screen.h"
#include "ui/talk_screen.h"
#include "ui/character_screen.h"
#include "ui/story_screens.h"
#include "ui/travel_map.h"
#include "ui/hints.h"
#include "ui/mouse.h"
#include "ui/title_screen.h"
#include "world/message_log.h"
#include "ui/save_load_screen.h"
#include "ui/panels.h"
#include "ui/widgets.h"
#include "world/definitions.h"
#include "world/geometry.h"
#include "world/utilities.h"

namespace {

// Each seam's table filled by the floor that answers it (the *_seam.h headers): the lower floors
// reach up through these tables alone, so they link and test without the floors above. Not a
// reading table: the checker, which constructs nothing, reads with the tables unfilled.
void fill_seam_tables() {
  fill_text_library_seam();
  fill_drawing_seams();
  fill_object_script_seam();
  fill_saved_scripts_seam();
  fill_scenario_data_seam();
  fill_talk_seam();
  fill_dialog_seam();
  fill_hint_seam();
  fill_screen_seam();
  fill_view_input_seam();
}

}  // namespace

void construct_reading_tables() {
  // Read-only lookup tables first, so that no later construction or test reads them unfilled.
  init_geometry_tables();
  construct_utilities_tables();
  construct_message_log_tables();
  construct_widget_tables();
  construct_definition_tables();
  construct_draw_tables();
  construct_text_tables();
  construct_sprite_cache_tables();
  construct_sound_tables();
  construct_definition_file_tables();
  clear_script_tables();
}

void construct_play_tables() {
  construct_rules_tables();
  construct_events_tables();
  construct_title_screen_tables();
  construct_talk_screen_tables();
  construct_journal_screen_tables();
  construct_settings_screen_tables();
  construct_dialog_tables();
  construct_save_load_screen_tables();
  construct_character_screen_tables();
  construct_travel_map_tables();
  construct_story_screen_tables();
  construct_panel_tables();
  construct_mouse_tables();
  construct_hints_tables();
}

void construct_global_tables() {
  fill_seam_tables();
  construct_reading_tables();
  construct_play_tables();
  construct_world_tables();
}
