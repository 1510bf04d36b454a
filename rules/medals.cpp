#include "rules/medals.h"

#include <string>

#include "world/char_slots.h"
#include "world/text_libraries.h"
#include "world/coordinates.h"
#include "world/creatures.h"
#include "world/message_log.h"
#include "world/notices.h"
#include "world/party_record.h"
#include "world/settings.h"

namespace {

bool medal_flag_set(int n) { return get_flag(sdf_row_medals, n) != 0; }
void set_medal_flag(int n) { set_flag(sdf_row_medals, n, 1); }

// The medal's name: string 2n of text library 3.
std::string medal_name(int n) {
  char text[512];
  get_text_library_string(text, sizeof text, 3, static_cast<int16_t>(2 * n));
  return text;
}

// The notice stands over the main party member, or at the view centre when nobody stands.
void medal_notice_anchor(int16_t& tile_x, int16_t& tile_y) {
  const int16_t n = get_main_pc();
  const point t = n >= 0 ? creatures[n].body.tile : view_center_tile;
  tile_x = static_cast<int16_t>(t.x);
  tile_y = static_cast<int16_t>(t.y);
}

// Whether any party member still stands (slots 0-7, char_ok).
bool party_member_stands() {
  for (int n = 0; n < party_slots; ++n)
    if (char_ok(creatures[n])) return true;
  return false;
}

}  // namespace

void award_medal(int n) {
  if (n < 0 || n >= medal_count) {
    add_log_line("Error: Medal out of range.", log_kind_red);
    return;
  }
  if (settings.words[sw_first_medal + n] > 0 || medal_flag_set(n)) return;
  set_medal_flag(n);
  settings.words[sw_first_medal + n] = 1;
  const std::string text = "Medal Earned: " + medal_name(n);
  int16_t x = 0, y = 0;
  medal_notice_anchor(x, y);
  set_terrain_string_range(text.c_str(), x, y, 6);
  write_settings_file(settings);
}

void check_medals() {
  if (!party_member_stands()) return;
  // L is 1 + the lowest difficulty played in this game (0 until recorded).
  int16_t& lowest = party.misc_words[misc_lowest_difficulty];
  const int16_t now = static_cast<int16_t>(party.difficulty + 1);
  if (lowest == 0 || lowest > now) lowest = now;
  const int L = lowest;
  const bool won = get_flag(sdf_row_campaign, 16) != 0;
  const bool fair = party.misc_words[misc_cheat_used] == 0;
  if (get_flag(0, 28) >= 6) award_medal(17);
  if (get_flag(5, 13) && get_flag(15, 25)) award_medal(20);
  if (won && L >= 2) award_medal(10);
  if (won && L >= 3) award_medal(11);
  if (won && L == 4) award_medal(12);
  if (won && get_flag(sdf_row_campaign, 23) == 0 && L >= 2 && fair) award_medal(13);
  if (won && get_flag(sdf_row_campaign, 23) != 0 && L >= 2 && fair) award_medal(14);
}
