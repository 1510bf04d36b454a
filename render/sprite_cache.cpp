#include "render/sprite_cache.h"

#include <array>
#include <bitset>
#include <cstdio>
#include <utility>

#include "kit/folders.h"
#include "kit/picture.h"
#include "render/draw_list.h"
#include "render/map_drawing.h"
#include "world/message_log.h"
#include "world/settings.h"
#include "world/creatures.h"
#include "world/map_objects.h"
#include "world/zone.h"
#include "world/edition.h"
#include "world/files.h"
#include "world/utilities.h"

sprite_entry sprite_cache[sprite_cache_size];
int16_t sprite_count = 0;
int16_t graphics_failure_count = 0;
// From the edition the program links, so that nothing drawn before the program entry (or
// without it) recolours a sprite in the edition that never does.
uint8_t sprite_colour_variants = edition_sprite_colour_variants() ? 1 : 0;

namespace {

// ---- recolour tables ---------------------------------------------------------------------------

struct recolour_tables {
  std::array<uint8_t, 256> darken{}, brighten{}, invert{};
};

// Index 255 maps to itself in darken and brighten, so a full channel stays full; every result
// for 0..254 stays at or below 254, so no recoloured pixel turns into the colour key.
constexpr recolour_tables make_recolour_tables() {
  recolour_tables t;
  for (int v = 0; v < 255; ++v) {
    t.darken[v] = static_cast<uint8_t>(v * 7 / 10);
    const int bright = v * 14 / 10;
    t.brighten[v] = static_cast<uint8_t>(bright >= 255 ? 254 : bright);
    t.invert[v] = static_cast<uint8_t>(254 - v);
  }
  t.darken[255] = 255;
  t.brighten[255] = 255;
  t.invert[255] = 0;
  return t;
}
constexpr recolour_tables tables = make_recolour_tables();

// ---- graphic files -----------------------------------------------------------------------------

constexpr const char* graphic_extensions[] = {".bmp", ".png", ".jpg"};

// The sheet numbers run to 1000 + 399 * 10 + 9.
constexpr int highest_sheet_number = 4999;
// Sheets that could not be loaded even after the cache was emptied, by file number.
std::bitset<highest_sheet_number + 1> missing_sheets;

// Graphics whose file is there but could not be read, by number: each is named once a run, however
// often the cache or a screen asks for it again.
std::bitset<32768> unreadable_graphics_named;

// A file that exists but does not decode (damaged, cut short, not a picture) is a fault in the data
// folder the player or author must hear of: named where the player looks (report_file_fault), and
// the same on standard error followed by the decoder's reason with the whole path.
void name_unreadable_graphic(int16_t n, const std::string& path, const std::string& reason) {
  if (n < 0 || unreadable_graphics_named.test(static_cast<size_t>(n))) return;
  unreadable_graphics_named.set(static_cast<size_t>(n));
  const size_t file = path.rfind('/');
  const std::string shown =
      std::string(graphic_folder_name(n)) + "/" + path.substr(file == std::string::npos ? 0 : file + 1);
  char line[160];
  std::snprintf(line, sizeof line, "Error: Graphic %d couldn't be read (%s).", n, shown.c_str());
  report_file_fault(line);
  const std::string why = reason.empty() ? "\"" + path + "\"" : reason;
  std::fprintf(stderr, "%s %s\n", line, why.c_str());
  std::fflush(stderr);
}

// The party reload inside reset_sprite_cache fetches sprites with get_sprite, whose own failure
// path resets the cache: without this a missing party sheet would recurse for ever.
bool reloading_party = false;

bool minimum_graphics() { return settings.words[sw_graphics_detail] > 1; }

// The graphic as the cache keys it: without colour variants at minimum quality, and never in an
// edition that has none.
graphic_spec cache_key_of(graphic_spec graphic) {
  if (minimum_graphics() || !sprite_colour_variants) {
    graphic.coloradj = 0;
    graphic.appearadj = 0;
  }
  return graphic;
}

// Templates run 0-399 and sheets 0-9; anything else would name another template's file (or
// none), so it counts as no sprite.
bool spec_in_range(const graphic_spec& graphic) {
  return graphic.template_num >= 0 && graphic.template_num < num_graphic_templates && graphic.sheet >= 0 &&
         graphic.sheet < 10;
}

int16_t sheet_number(const graphic_spec& graphic) {
  return static_cast<int16_t>(1000 + graphic.template_num * 10 + graphic.sheet);
}

// ---- interface pictures ------------------------------------------------------------------------

constexpr int16_t interface_numbers[] = {132, 136, 133, 134, 300, 301, 128, 135, 137};
constexpr int interface_count = static_cast<int>(std::size(interface_numbers));
// The first seven are needed; 135 (light pools) and 137 (portraits) may be missing.
constexpr int needed_interface_count = 7;
picture_slot interface_pictures[interface_count];

// ---- the purge's survivors ---------------------------------------------------------------------

// The type of the usable creature (any layer) in a slot, or -1.
int16_t usable_creature_type(int slot) {
  const creature_record& c = creatures[slot];
  return char_ok(c) ? c.type : -1;
}

// The type of the party member in slot 0-7 when it stands on the current layer, or -1.
int16_t party_member_type_on_layer(int slot) {
  const creature_record& c = creatures[slot];
  return char_on_current_layer(c) ? c.type : -1;
}

void clear_entry(sprite_entry& e) {
  e.picture.reset();
  e.key = graphic_spec{};
  e.cell_width = e.cell_height = 0;
  e.used = 0;
}

// The creature type's sprite on the given sheet, with the type's colour adjustment.
graphic_spec creature_sheet_spec(int16_t type, int16_t sheet) {
  graphic_spec graphic;
  graphic.template_num = creature_types[type].graphic.template_num;
  graphic.sheet = sheet;
  graphic.coloradj = creature_types[type].graphic.coloradj;
  graphic.appearadj = 0;
  return graphic;
}

bool type_in_range(int16_t type) { return type >= 0 && type < num_creature_types; }

}  // namespace

// ---- files -----------------------------------------------------------------------------------------

const char* graphic_folder_name(int16_t n) {
  if (n < 1000) return "Graphics Core";
  if (n < 2500) return "Graphics A";
  return "Graphics B";
}

std::string graphic_file_path(int16_t n) {
  if (n < 0) return {};
  std::string folder = data_folder;
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  const std::string base = std::string(graphic_folder_name(n)) + "/G" + std::to_string(n);
  for (const char* ext : graphic_extensions) {
    // A file under its exact name is what the search below would find first: one look instead
    // of one per folder in the path and another at the file.
    std::string exact = folder + "/" + base + ext;
    if (kit::file_exists(exact)) return exact;
    std::optional<std::string> found = kit::find_path_ignoring_case(folder, base + ext);
    if (found && kit::file_exists(*found)) return *found;
  }
  return {};
}

bool graphic_keyed_on_black(int16_t n) { return n == 135 || n == 290; }

void recolour_pixels(uint8_t* rgba, std::size_t pixel_count, int16_t coloradj) {
  if (coloradj == 0) return;
  for (std::size_t i = 0; i < pixel_count; ++i) {
    uint8_t* p = rgba + i * 4;
    uint8_t r = p[0], g = p[1], b = p[2];
    if (r == 255 && g == 255 && b == 255) continue;
    if (coloradj & coloradj_darken) {
      r = tables.darken[r];
      g = tables.darken[g];
      b = tables.darken[b];
    }
    if (coloradj & coloradj_brighten) {
      r = tables.brighten[r];
      g = tables.brighten[g];
      b = tables.brighten[b];
    }
    if (coloradj & coloradj_invert) {
      r = tables.invert[r];
      g = tables.invert[g];
      b = tables.invert[b];
    }
    if (coloradj & (coloradj_grey | coloradj_grey_too)) {
      const uint8_t grey = static_cast<uint8_t>(r / 4 + g / 2 + b / 4);
      r = g = b = grey;
    }
    if (coloradj & coloradj_brighten_red) r = tables.brighten[r];
    if (coloradj & coloradj_brighten_green) g = tables.brighten[g];
    if (coloradj & coloradj_brighten_blue) b = tables.brighten[b];
    if (coloradj & coloradj_swap_red_blue) std::swap(r, b);
    if (coloradj & coloradj_swap_green_blue) std::swap(g, b);
    if (coloradj & coloradj_swap_red_green) std::swap(r, g);
    p[0] = r;
    p[1] = g;
    p[2] = b;
  }
}

// ---- pictures --------------------------------------------------------------------------------------

bool load_pict_file(picture_slot& slot, int16_t n, int16_t coloradj) {
  if (slot) return false;
  const std::string path = graphic_file_path(n);
  if (path.empty()) return false;
  auto pict = std::make_unique<kit::picture>();
  if (graphic_keyed_on_black(n))
    pict->set_colour_key(true, 0, 0, 0);
  else
    pict->set_colour_key(true, 255, 255, 255);
  pict->set_linear_filtering(true);
  if (!sprite_colour_variants) coloradj = 0;
  bool loaded;
  if (coloradj == 0) {
    loaded = pict->load(path);
  } else {
    loaded = pict->load(path, [coloradj](uint8_t* rgba, std::size_t count) { recolour_pixels(rgba, count, coloradj); });
  }
  if (!loaded) {
    name_unreadable_graphic(n, path, pict->last_error());
    return false;
  }
  slot = std::move(pict);
  return true;
}

bool load_pict_coloradj(picture_slot& slot, int16_t n, int16_t coloradj) { return load_pict_file(slot, n, coloradj); }

bool load_pict(picture_slot& slot, int16_t n) {
  if (slot) {
    char line[log_line_size];
    std::snprintf(line, sizeof line, "Error: Loading duplicate pict, graphic %d.", n);
    add_log_line(line, log_kind_red);
    return false;
  }
  if (graphics_failure_count > 9) {
    quit_flag = 1;
    return false;
  }
  if (!load_pict_file(slot, n, 0)) {
    ++graphics_failure_count;
    // Perhaps memory ran out: free every sprite that can be had again, then try once more.
    reset_sprite_cache(false);
    if (!load_pict_file(slot, n, 0)) return false;
  }
  if (graphics_failure_count > 0) --graphics_failure_count;
  return true;
}

void free_pict(picture_slot& slot) { slot.reset(); }

short_rect get_pict_rect(const kit::picture* pict) {
  short_rect r;
  if (pict == nullptr || !pict->is_loaded()) return r;
  r.bottom = static_cast<int16_t>(pict->height());
  r.right = static_cast<int16_t>(pict->width());
  return r;
}

picture_slot* interface_picture_slot(int16_t n) {
  for (int i = 0; i < interface_count; ++i)
    if (interface_numbers[i] == n) return &interface_pictures[i];
  return nullptr;
}

kit::picture* interface_picture(int16_t n) {
  picture_slot* slot = interface_picture_slot(n);
  return slot != nullptr ? slot->get() : nullptr;
}

bool load_interface_graphics() {
  // The frame art may be loaded again (a new window); the rest is loaded once.
  for (int16_t n : {132, 136, 133}) free_pict(*interface_picture_slot(n));
  for (int i = 0; i < needed_interface_count; ++i)
    if (!load_pict(interface_pictures[i], interface_numbers[i])) return false;
  for (int i = needed_interface_count; i < interface_count; ++i)
    if (!interface_pictures[i]) load_pict(interface_pictures[i], interface_numbers[i]);
  return true;
}

// ---- the cache ---------------------------------------------------------------------------------------

void clear_sprite_cache() {
  for (sprite_entry& e : sprite_cache) {
    e.picture.reset();
    e.used = 0;
  }
  missing_sheets.reset();
}

bool reset_sprite_cache(bool reload_party) {
  if (sprite_count == 0) {
    for (int i = 0; i < fixed_sprite_count; ++i) {
      sprite_entry& e = sprite_cache[i];
      clear_entry(e);
      e.key.template_num = static_cast<int16_t>(first_fixed_sprite_template + i);
      e.cell_width = e.cell_height = fixed_sprite_cell;
      load_pict_coloradj(e.picture, sheet_number(e.key), 0);
    }
  }
  for (int i = fixed_sprite_count; i < sprite_count; ++i) {
    sprite_cache[i].picture.reset();
    sprite_cache[i].used = 0;
  }
  sprite_count = fixed_sprite_count;
  draw_list_overflow = 0;

  if (reload_party && game_mode >= game_mode_exploring && !reloading_party) {
    reloading_party = true;
    for (int slot = 0; slot < party_slots; ++slot) {
      const int16_t type = party_member_type_on_layer(slot);
      if (!type_in_range(type)) continue;
      const int16_t tmpl = creature_types[type].graphic.template_num;
      for (int16_t sheet = 0; sheet <= 8; ++sheet) {
        // Sheet 0 always; 1 and 2 (and 3-8) only when the template has frames there.
        if (sheet > 0 && get_template_frame_count(tmpl, sheet) <= 0) continue;
        if (get_sprite(creature_sheet_spec(type, sheet)) < 0) report_graphic_error(tmpl, sheet);
      }
    }
    reloading_party = false;
  }
  return true;
}

void purge_sprite_cache() {
  if (game_mode < game_mode_exploring) return;
  for (int i = fixed_sprite_count; i < sprite_count; ++i) {
    if (sprite_cache[i].used) continue;
    sprite_cache[i].picture.reset();
    const int last = sprite_count - 1;
    if (i != last) {
      // The last entry fills the hole; it is not examined again in this pass.
      sprite_cache[i] = std::move(sprite_cache[last]);
      clear_entry(sprite_cache[last]);
    } else {
      clear_entry(sprite_cache[i]);
    }
    --sprite_count;
  }
  for (int i = 0; i < sprite_count; ++i) sprite_cache[i].used = 0;

  auto mark_creature = [](int16_t type, int16_t last_sheet) {
    if (!type_in_range(type)) return;
    for (int16_t sheet = 0; sheet <= last_sheet; ++sheet) mark_sprite_used(creature_sheet_spec(type, sheet));
  };
  for (int slot = 0; slot < creature_slots; ++slot)
    mark_creature(usable_creature_type(slot), slot < party_slots ? 8 : 2);
  for_each_zone_style_template([](int16_t template_num) {
    graphic_spec graphic;
    graphic.template_num = template_num;
    mark_sprite_used(graphic);
  });
}

void mark_sprite_used(const graphic_spec& graphic) { find_sprite(graphic); }

int16_t find_sprite(const graphic_spec& asked) {
  const graphic_spec graphic = cache_key_of(asked);
  for (int i = 0; i < sprite_count; ++i) {
    sprite_entry& e = sprite_cache[i];
    if (e.picture && e.key.template_num == graphic.template_num && e.key.sheet == graphic.sheet &&
        e.key.coloradj == graphic.coloradj) {
      e.used = 1;
      return static_cast<int16_t>(i);
    }
  }
  return -1;
}

bool load_sprite(const graphic_spec& asked, int16_t cell_width, int16_t cell_height) {
  if (graphic_spec_unset(asked) || !spec_in_range(asked)) return false;
  // Keyed before the look-up, so that at minimum quality a coloured graphic finds the plain entry
  // instead of loading a second copy of it.
  const graphic_spec graphic = cache_key_of(asked);
  if (find_sprite(graphic) >= 0) return true;
  if (missing_sheets.test(sheet_number(graphic))) return false;
  // Entries 0-5 belong to the fixed sprites: a load before the first reset puts them in place
  // first instead of taking their entries.
  if (sprite_count < fixed_sprite_count) reset_sprite_cache(false);
  if (sprite_count >= sprite_cache_size) {
    purge_sprite_cache();
    if (sprite_count >= sprite_cache_size) return false;
  }
  sprite_entry& e = sprite_cache[sprite_count];
  clear_entry(e);
  e.key = graphic;
  e.cell_width = cell_width;
  e.cell_height = cell_height;
  if (!load_pict_coloradj(e.picture, sheet_number(graphic), graphic.coloradj)) return false;
  ++sprite_count;
  return true;
}

int16_t get_sprite(const graphic_spec& asked) {
  if (graphic_spec_unset(asked) || !spec_in_range(asked)) return -1;
  const graphic_spec graphic = cache_key_of(asked);
  if (sprite_count > sprite_purge_threshold) purge_sprite_cache();
  int16_t found = find_sprite(graphic);
  if (found >= 0) return found;
  const graphic_template_record& tmpl = graphic_templates[graphic.template_num];
  if (!load_sprite(graphic, tmpl.icon_width, tmpl.icon_height)) {
    const int16_t number = sheet_number(graphic);
    if (missing_sheets.test(number) || reloading_party) return -1;
    reset_sprite_cache(true);
    if (!load_sprite(graphic, tmpl.icon_width, tmpl.icon_height)) {
      missing_sheets.set(number);
      return -1;
    }
  }
  ++sprite_load_misses;
  return find_sprite(graphic);
}

bool template_cell_size(int16_t template_num, int16_t& width, int16_t& height) {
  if (template_num < 0 || template_num >= num_graphic_templates) return false;
  if (template_num >= first_fixed_sprite_template && template_num < first_fixed_sprite_template + fixed_sprite_count)
    return false;
  width = graphic_templates[template_num].icon_width;
  height = graphic_templates[template_num].icon_height;
  return true;
}

short_rect sprite_cell_rect(const sprite_entry& entry, int16_t column, int16_t row) {
  const int32_t left = 1 + column * (entry.cell_width + 1);
  const int32_t top = 1 + row * (entry.cell_height + 1);
  auto to16 = [](int32_t v) { return static_cast<int16_t>(clamp_int(-32768, 32767, v)); };
  short_rect r;
  set_rect(r, to16(left), to16(top), to16(left + entry.cell_width), to16(top + entry.cell_height));
  return r;
}

void report_graphic_error(int16_t template_num, int16_t sheet) {
  char text[100];
  std::snprintf(text, sizeof text, "Error 5: A Graphic (Template %d, Sheet %d) Couldn't Be Loaded.", template_num,
                sheet);
  print_message(text, log_kind_red);
}

int32_t sprite_load_misses = 0;

int16_t preload_zone_sheets() {
  int16_t loaded = 0;
  auto load = [&](graphic_spec g, bool whole_sheet_template) {
    g.appearadj = 0;
    if (graphic_spec_unset(g) || !spec_in_range(g)) return;
    const graphic_template_record& tmpl = graphic_templates[g.template_num];
    if (whole_sheet_template && tmpl.all_in_one_sheet) g.sheet = 0;
    if (find_sprite(g) >= 0) return;
    if (load_sprite(g, tmpl.icon_width, tmpl.icon_height)) ++loaded;
  };
  const zone_map& m = current_zone_map();
  std::bitset<num_terrain_types> terrains;
  std::bitset<256> floors;
  for (int x = 0; x < zone_tiles; ++x)
    for (int y = 0; y < zone_tiles; ++y) {
      const int16_t t = m.terrain[x][y];
      if (t > 0 && t < num_terrain_types) terrains.set(static_cast<size_t>(t));
      floors.set(m.floor[x][y]);
    }
  for (int t = 1; t < num_terrain_types; ++t)
    if (terrains.test(static_cast<size_t>(t))) load(terrain_types[t].graphic, true);
  for (int f = 1; f < num_floor_types; ++f)
    if (floors.test(static_cast<size_t>(f))) load(floor_types[f].graphic, true);
  for_each_zone_style_template([&](int16_t t) {
    graphic_spec g;
    g.template_num = t;
    load(g, true);
  });
  for (const map_object_record& o : map_objects)
    if (object_on_current_layer(o) && o.type >= 0 && o.type < num_object_types)
      load(object_types[o.type].graphic, false);
  for (const creature_record& c : creatures) {
    if (!char_on_current_layer(c) || !type_in_range(c.type)) continue;
    const graphic_spec first = creature_sheet_spec(c.type, 0);
    if (!spec_in_range(first)) continue;
    const graphic_template_record& tmpl = graphic_templates[first.template_num];
    for (int16_t sheet = 0; sheet < 3; ++sheet)
      if (tmpl.num_icons[sheet] > 0) load(creature_sheet_spec(c.type, sheet), false);
  }
  return loaded;
}

void construct_sprite_cache_tables() {
  sprite_load_misses = 0;
  for (sprite_entry& e : sprite_cache) clear_entry(e);
  for (picture_slot& slot : interface_pictures) slot.reset();
  sprite_count = 0;
  graphics_failure_count = 0;
  draw_list_overflow = 0;
  missing_sheets.reset();
  unreadable_graphics_named.reset();
  reloading_party = false;
}
