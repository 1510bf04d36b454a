// Every screen and dialog of the game inside its frames. Each screen is drawn whole, as the game
// draws a frame (draw_screen, the panels and the map behind it), on this edition's own back end
// at the window sizes the game runs at, and every piece it puts on the screen is told to the
// test by the drawing code (render/draw.h's piece watcher): each glyph of each text run, each
// piece of a frame (the framed box's pieces of graphic 128 and 133 and the lines of a framed
// rectangle), each button face, icon and spark. Their pixels come from the pictures themselves
// (the glyph's ink, the frame's stone, the icon's drawn part), so what is checked is what the
// screen shows; a piece under a later opaque one (a window's face, the black of a hint box) is
// hidden and counts for nothing. A screen fails when
// - text, an icon or a button has a pixel on a frame of its own window (a window laid over
//   another's frame is layering, not a crossing), or two frames of one window cross,
// - a text has a pixel on another text's, or on an icon or button it is not the label of (a
//   label stands on it or astride its corner),
// - a spark shows on a text's pixels (over it, or under it through a box that does not hide it),
//   or is drawn over a button whose face carries its words,
// - two texts run into each other on one line (a price against a count),
// - a button or icon lies across the edge of a picture of its own window (an item slot half on
//   the portrait, the OK button astride the panel's rim),
// - a panel's button, icon or words are cut by a screen laid over part of them,
// - a hint box stands over a panel or across the frame of an open screen,
// - a screen or dialog draws outside its window.
// A fill hides what lies under it only when it is nearly opaque: a box whose words are read lets
// nothing show through them.
// The faults still to mend are listed as known; one that no longer shows fails too.
// Each screen's picture is written under the build folder's test_pictures as
// frames_<edition>_<screen>_<width>x<height>.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kit/image.h"
#include "kit/window.h"
#include "render/draw.h"
#include "render/draw_list.h"
#include "render/effect_drawing.h"
#include "render/fonts.h"
#include "render/sfx.h"
#include "render/sprite_cache.h"
#include "render/text.h"
#include "rules/animation_step.h"
#include "rules/combat.h"
#include "rules/main_loop.h"
#include "rules/save_games.h"
#include "rules/selling.h"
#include "rules/summoning.h"
#include "rules/health.h"
#include "world/combat_turn.h"
#include "world/mouseover.h"
#include "ui/mouse.h"
#include "rules/selection.h"
#include "rules/periodic.h"
#include "rules/zones.h"
#include "script/global_tables.h"
#include "support/damaged_demo.h"
#include "support/drawn_text.h"
#include "support/fake_clock.h"
#include "support/image_files.h"
#include "support/map_canvas.h"
#include "support/scratch_folder.h"
#include "ui/character_screen.h"
#include "rules/dialog_seam.h"
#include "ui/dialogs.h"
#include "rules/hint_seam.h"
#include "ui/hints.h"
#include "ui/inventory_screen.h"
#include "ui/journal_screen.h"
#include "ui/medals_screen.h"
#include "ui/program_entry.h"
#include "ui/run_loop.h"
#include "ui/save_load_screen.h"
#include "ui/screen_drawing.h"
#include "rules/screen_seam.h"
#include "ui/settings_screen.h"
#include "ui/shop_screen.h"
#include "ui/story_screens.h"
#include "ui/talk_screen.h"
#include "ui/title_screen.h"
#include "ui/travel_map.h"
#include "ui/widgets.h"
#include "ui/windows.h"
#include "world/char_slots.h"
#include "world/creatures.h"
#include "world/hint_state.h"
#include "world/notices.h"
#include "world/edition.h"
#include "world/equipment.h"
#include "world/items.h"
#include "rules/attacks.h"
#include "world/message_log.h"
#include "world/tile_maps.h"
#include "world/files.h"
#include "world/game_window.h"
#include "world/party_record.h"
#include "world/pass_clock.h"
#include "world/settings.h"
#include "world/sound.h"
#include "world/utilities.h"
#include "world/window_slots.h"

namespace {

// ---- the pieces a frame put on the screen ---------------------------------------------------

struct piece {
  drawn_piece drawn;
  int16_t graphic;  // the picture's graphic number; -1 a fill, -2 a picture none of the demo's
  int16_t slot;     // the window slot being drawn, -1 outside draw_windows
};
std::vector<piece> pieces;

using test_support::demo_file;

// The core pictures' graphic numbers by their size, for the pictures a screen loads for itself.
const std::multimap<std::pair<int, int>, int16_t>& core_pictures_by_size() {
  static std::multimap<std::pair<int, int>, int16_t> sizes;
  if (sizes.empty())
    for (int16_t n = 100; n < 1000; ++n) {
      // The interface pictures and the font are known by their own slots.
      if (n == 128 || (n >= 132 && n <= 137) || n == 290 || n == 300 || n == 301) continue;
      const kit::image_rgba& f = demo_file(n);
      if (f.width > 0) sizes.emplace(std::make_pair(f.width, f.height), n);
    }
  return sizes;
}

int16_t graphic_number(const kit::picture* pict) {
  if (pict == font_picture.get()) return 290;
  for (int16_t n : {128, 132, 133, 134, 135, 136, 137, 300, 301})
    if (interface_picture(n) == pict) return n;
  if (const int16_t sprite = test_support::sprite_graphic_number(pict); sprite >= 0) return sprite;
  const short_rect r = get_pict_rect(pict);
  const auto found = core_pictures_by_size().find(std::make_pair(int{r.right}, int{r.bottom}));
  return found == core_pictures_by_size().end() ? -2 : found->second;
}

// The roster box's Info and Pack buttons, painted on its frame over the portrait's left edge
// (with their one-pixel rims), relative to the box.
const short_rect roster_info_button = {11, 5, 47, 42};
const short_rect roster_pack_button = {61, 5, 97, 42};

// Pieces that stand for the buttons painted on the roster box's frame.
constexpr int16_t info_button = -3, pack_button = -4;
bool painted_button(int16_t graphic) { return graphic == info_button || graphic == pack_button; }

void watch_pieces(const drawn_piece& p) {
  if (rect_is_empty(p.dest)) return;
  pieces.push_back({p, p.pict ? graphic_number(p.pict) : int16_t{-1}, window_slot_drawn});
  if (pieces.back().graphic != 128) return;
  const short_rect& s = p.source;
  if (!(s.left >= 747 && s.top >= 524 && s.right <= 881 && s.bottom <= 625)) return;
  // The roster box's frame: its two buttons are told as buttons of their own, so that words
  // written across one are seen.
  for (const int16_t which : {info_button, pack_button}) {
    drawn_piece button = p;
    button.pict = nullptr;
    button.dest = which == info_button ? roster_info_button : roster_pack_button;
    offset_rect(button.dest, p.dest.left, p.dest.top);
    button.source = button.dest;
    button.frame_line = 0;
    pieces.push_back({button, which, window_slot_drawn});
  }
}

// ---- what a piece is ------------------------------------------------------------------------

// A picture is a large one (a portrait, the logo, a topic's picture): only frames are checked
// against it, since texts and slots are set over it on purpose.
enum class role { other, background, text, frame, button, icon, picture, spark };

bool inside(const short_rect& r, int left, int top, int right, int bottom) {
  return r.left >= left && r.top >= top && r.right <= right && r.bottom <= bottom;
}

// The framed box's pieces in graphic 133 (render/draw.cpp's border box).
bool border_box_piece(const piece& p) { return p.graphic == 133 && inside(p.drawn.source, 339, 1, 465, 128); }
// The roster box's frame in graphic 128.
bool roster_frame_piece(const piece& p) { return p.graphic == 128 && inside(p.drawn.source, 747, 524, 881, 625); }

// A button whose face carries its words: the cells of the button sheet (graphic 132) that
// data/sources/sheets.json labels (the bar's buttons, OK and Cancel; the rest show symbols), the
// title's and the game menu's faces, the Combat/Peace button and the roster box's Info and Pack.
bool worded_button(const piece& p) {
  const short_rect& s = p.drawn.source;
  switch (p.graphic) {
    case 132: {
      static const std::set<int> cells = {0, 1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15, 20, 21};
      const int cell = (s.top - 1) / 47 * 10 + (s.left - 1) / 47;
      return (s.left - 1) % 47 == 0 && (s.top - 1) % 47 == 0 && cells.count(cell) > 0;
    }
    case 133: return inside(s, 209, 66, 273, 196);
    case 158:
    case 203:
    case info_button:
    case pack_button: return true;
    default: return false;
  }
}

role role_of(const piece& p) {
  const short_rect& s = p.drawn.source;
  switch (p.graphic) {
    case -1:
      // A fill hides what lies under it when it is nearly opaque: a window's face, the black of
      // a hint box, a notice or the mouseover box laid over a panel. One that lets a tenth or
      // more through leaves the words under it to mix with its own.
      // The minimap's box round the part of the map in view (48 pixels a side) is a mark on the
      // map, not a frame.
      if (p.drawn.frame_line) {
        const int w = rect_width(p.drawn.dest), h = rect_height(p.drawn.dest);
        return (w == 48 && h <= 2) || (h == 48 && w <= 2) ? role::other : role::frame;
      }
      return p.drawn.alpha >= 0.9f ? role::background : role::other;
    case info_button:
    case pack_button: return role::button;
    case 290: return role::text;
    case 133:
      if (border_box_piece(p)) return role::frame;
      if (inside(s, 141, 1, 246, 62)) return role::button;                                 // the scroll bars' faces
      if (inside(s, 380, 150, 413, 166)) return role::button;                              // the step buttons
      if (inside(s, 209, 66, 273, 196)) return role::button;                               // the combat button
      if (inside(s, 1, 428, 477, 508) || inside(s, 1, 142, 119, 182)) return role::other;  // fog, grid
      return role::icon;
    case 128:
      if (roster_frame_piece(p)) return role::frame;
      if (inside(s, 1, 1, 698, 587) || inside(s, 48, 47, 405, 218)) return role::background;
      if (inside(s, 985, 1, 1008, 94)) return role::icon;  // the health and vitality bars
      return role::other;
    case 132:
      // The loading screen's bar and its fill, under the step's text.
      return s.top >= 588 ? role::other : role::button;
    case 158:
    case 203: return role::button;
    case 153:
    case 165:
    case 167:
    case 194: return role::picture;
    case 131: return s.left < 445 ? role::button : role::icon;
    case 301:
      // The selection plate under a creature's feet is a mark on the ground, not a spark.
      if (inside(s, 1, 165, 48, 199)) return role::other;
      return role::spark;
    case 134: return role::spark;
    case 135:
    case 136:
    case 300: return role::other;
    case 129:
    case 130:
    case 140:
    case 145:
    case 146:
    case 147:
    case 148:
    case 170:
    case 171:
    case 172:
    case 173:
    case 174:
    case 175:
    case 176:
    case 177:
    case 178:
    case 179:
    case 198:
    case 199:
    case 200:
    case 201:
    case 231:
    case 232:
    case 233: return role::background;
    default: break;
  }
  if (p.graphic >= 310 && p.graphic <= 321) return role::background;
  if (p.graphic >= 420 && p.graphic <= 434) return role::picture;
  // Sprites: on the map (outside every window) they are the world, in a window an icon.
  if (p.graphic >= 1000) return p.slot >= 0 ? role::icon : role::other;
  return role::icon;
}

// The roster box's Info and Pack buttons, painted on its frame over the portrait's left edge
// where the box takes their clicks (with their one-pixel rims): buttons laid over the portrait on
// purpose, not frame.
bool roster_button_pixel(int x, int y) {
  const int bx = x - 747, by = y - 524;
  return bx >= 5 && bx < 42 && ((by >= 11 && by < 47) || (by >= 61 && by < 97));
}

// Whether the source pixel (x, y) of the piece's picture is drawn (not the key colour, not
// clear); the roster frame's dark strip behind the bars is the bars' ground, not the frame.
bool source_drawn(const piece& p, int x, int y) {
  if (p.graphic == 290) {
    static const std::vector<uint8_t> ink = draw_font_sheet();
    if (x < 0 || y < 0 || x >= font_sheet_width || y >= font_sheet_height) return false;
    return ink[static_cast<size_t>(y) * font_sheet_width + x] != 0;
  }
  if (p.graphic == -1) return true;
  if (p.graphic == -2 || painted_button(p.graphic)) return true;
  if (roster_frame_piece(p) && (x >= 747 + 103 || roster_button_pixel(x, y))) return false;
  const kit::image_rgba& f = demo_file(p.graphic);
  if (f.width == 0) return true;
  if (x < 0 || y < 0 || x >= f.width || y >= f.height) return false;
  const uint8_t* c = &f.pixels[(static_cast<size_t>(y) * f.width + x) * 4];
  const bool key =
      p.graphic == 135 ? (c[0] == 0 && c[1] == 0 && c[2] == 0) : (c[0] == 255 && c[1] == 255 && c[2] == 255);
  return !key && c[3] != 0;
}

// Calls f(x, y) for every screen pixel the piece draws (its picture's drawn pixels mapped to
// its destination, in proportion when it is scaled).
template <typename F>
void for_each_drawn_pixel(const piece& p, int width, int height, F&& f) {
  const short_rect& d = p.drawn.dest;
  const short_rect& s = p.drawn.source;
  const int dw = rect_width(d), dh = rect_height(d);
  const int sw = std::max(1, int{rect_width(s)}), sh = std::max(1, int{rect_height(s)});
  for (int y = std::max<int>(0, d.top); y < std::min<int>(height, d.bottom); ++y)
    for (int x = std::max<int>(0, d.left); x < std::min<int>(width, d.right); ++x) {
      if (p.graphic != -1) {
        const int sx = s.left + (x - d.left) * sw / std::max(1, dw);
        const int sy = s.top + (y - d.top) * sh / std::max(1, dh);
        if (!source_drawn(p, sx, sy)) continue;
      }
      f(x, y);
    }
}

// ---- the elements of a screen ------------------------------------------------------------------

struct element {
  role r = role::other;
  std::vector<size_t> parts;  // indices into pieces, in drawing order
  short_rect box{};           // the union of the parts' destinations
  int16_t slot = -1;
  std::string text;  // a text's characters
  int16_t font = -1;
};

using test_support::glyph_char;

std::vector<element> elements_of(const std::vector<piece>& all) {
  std::vector<element> out;
  auto grow = [](element& e, size_t i, const piece& p) {
    e.box = e.parts.empty() ? p.drawn.dest : rect_union(e.box, p.drawn.dest);
    e.parts.push_back(i);
  };
  for (size_t i = 0; i < all.size(); ++i) {
    const piece& p = all[i];
    const role r = role_of(p);
    element* last = out.empty() ? nullptr : &out.back();
    const bool follows = last && !last->parts.empty() && last->parts.back() + 1 == i && last->slot == p.slot;
    if (r == role::text) {
      int16_t font = -1;
      const char c = glyph_char(p.drawn.source, font);
      if (follows && last->r == role::text && last->font == font) {
        const short_rect& before = all[last->parts.back()].drawn.dest;
        const int gap = p.drawn.dest.left - before.right;
        if (p.drawn.dest.top == before.top && gap >= -1 && gap <= 3 * font_sizes[font] / 2) {
          if (gap > font_metrics[font].spacing + 1) last->text += ' ';
          last->text += c;
          grow(*last, i, p);
          continue;
        }
      }
      element e;
      e.r = role::text;
      e.slot = p.slot;
      e.font = font;
      e.text = std::string(1, c);
      grow(e, i, p);
      out.push_back(e);
      continue;
    }
    if (r == role::frame && follows && last->r == role::frame) {
      const piece& before = all[last->parts.back()];
      const bool same_kind =
          (border_box_piece(before) && border_box_piece(p)) || (before.drawn.frame_line && p.drawn.frame_line);
      if (same_kind) {
        grow(*last, i, p);
        continue;
      }
    }
    element e;
    e.r = r;
    e.slot = p.slot;
    grow(e, i, p);
    out.push_back(e);
  }
  return out;
}

std::string rect_text(const short_rect& r) {
  char text[64];
  std::snprintf(text, sizeof text, "(%d,%d)-(%d,%d)", r.left, r.top, r.right, r.bottom);
  return text;
}

std::string describe(const element& e) {
  const piece& first = pieces[e.parts.front()];
  switch (e.r) {
    case role::text: return "text \"" + e.text + "\"";
    case role::frame:
      if (border_box_piece(first)) return "the framed box " + rect_text(e.box);
      if (roster_frame_piece(first)) return "the roster box's frame " + rect_text(e.box);
      return "the framed rectangle " + rect_text(e.box);
    default: break;
  }
  // Sparks are many and move: one name for them all.
  if (e.r == role::spark) return "sparks";
  if (painted_button(first.graphic))
    return std::string(first.graphic == info_button ? "the roster box's Info button "
                                                    : "the roster box's Pack button ") +
           rect_text(first.drawn.dest);
  const char* what = e.r == role::button                               ? "button"
                     : e.r == role::picture || e.r == role::background ? "picture"
                                                                       : "icon";
  return std::string(what) + " G" + std::to_string(first.graphic) + " " + rect_text(first.drawn.source) + " at " +
         rect_text(e.box);
}

// ---- the checks -------------------------------------------------------------------------------

bool same_rect(const short_rect& a, const short_rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Two texts drawn as one outlined text: the same words a pixel or two apart (the outline passes
// stand one pixel right, down, left and up of the text).
bool outline_twins(const element& a, const element& b) {
  return a.text == b.text && std::abs(a.box.left - b.box.left) <= 2 && std::abs(a.box.top - b.box.top) <= 2;
}

std::vector<std::string> faults_of_screen(int width, int height) {
  const std::vector<element> elements = elements_of(pieces);
  const size_t n = static_cast<size_t>(width) * height;
  // The maps below cover every pixel of the screen and are refilled for each screen: they keep
  // their memory from one screen to the next, as a fresh map of a large screen is megabytes of
  // new pages for the system to hand over, and there are hundreds of screens.
  static std::vector<int> cover, frame_at, text_at, text_part, button_at, button_part;
  static std::vector<uint8_t> drawn;
  // The last opaque background over each pixel: anything drawn before it there is hidden.
  cover.assign(n, -1);
  for (size_t i = 0; i < pieces.size(); ++i)
    if (role_of(pieces[i]) == role::background)
      for_each_drawn_pixel(pieces[i], width, height,
                           [&](int x, int y) { cover[static_cast<size_t>(y) * width + x] = static_cast<int>(i); });
  auto shown = [&](size_t part, int x, int y) {
    return cover[static_cast<size_t>(y) * width + x] <= static_cast<int>(part);
  };

  std::set<std::string> faults;
  auto fault = [&](const std::string& what) { faults.insert(what); };

  // The frames' pixels, each the last frame shown there. A frame holds what its own window (or,
  // outside the windows, the rest of the frame) draws: a window laid over another's frame is a
  // window over a window.
  frame_at.assign(n, -1);
  auto frame_of_same_window = [&](size_t i, const element& el) {
    return frame_at[i] >= 0 && elements[frame_at[i]].slot == el.slot;
  };
  for (size_t e = 0; e < elements.size(); ++e) {
    if (elements[e].r != role::frame) continue;
    for (size_t part : elements[e].parts)
      for_each_drawn_pixel(pieces[part], width, height, [&](int x, int y) {
        if (!shown(part, x, y)) return;
        int& at = frame_at[static_cast<size_t>(y) * width + x];
        if (at >= 0 && at != static_cast<int>(e) && elements[at].slot == elements[e].slot &&
            !same_rect(elements[at].box, elements[e].box))
          fault(describe(elements[e]) + " crosses " + describe(elements[at]));
        at = static_cast<int>(e);
      });
  }
  // The texts' pixels: the text and the part that drew each.
  text_at.assign(n, -1);
  text_part.assign(n, -1);
  for (size_t e = 0; e < elements.size(); ++e) {
    if (elements[e].r != role::text) continue;
    for (size_t part : elements[e].parts)
      for_each_drawn_pixel(pieces[part], width, height, [&](int x, int y) {
        if (!shown(part, x, y)) return;
        const size_t i = static_cast<size_t>(y) * width + x;
        if (frame_of_same_window(i, elements[e]))
          fault(describe(elements[e]) + " lies on " + describe(elements[frame_at[i]]));
        if (text_at[i] >= 0 && text_at[i] != static_cast<int>(e) && !outline_twins(elements[text_at[i]], elements[e]))
          fault(describe(elements[e]) + " lies on " + describe(elements[text_at[i]]));
        text_at[i] = static_cast<int>(e);
        text_part[i] = static_cast<int>(part);
      });
  }
  // The worded buttons' pixels, for the sparks drawn after them.
  button_at.assign(n, -1);
  button_part.assign(n, -1);
  for (size_t e = 0; e < elements.size(); ++e) {
    if (elements[e].r != role::button || !worded_button(pieces[elements[e].parts.front()])) continue;
    for (size_t part : elements[e].parts)
      for_each_drawn_pixel(pieces[part], width, height, [&](int x, int y) {
        if (!shown(part, x, y)) return;
        const size_t i = static_cast<size_t>(y) * width + x;
        button_at[i] = static_cast<int>(e);
        button_part[i] = static_cast<int>(part);
      });
  }
  for (size_t e = 0; e < elements.size(); ++e) {
    const element& el = elements[e];
    if (el.r != role::icon && el.r != role::button && el.r != role::spark && el.r != role::picture) continue;
    for (size_t part : el.parts)
      for_each_drawn_pixel(pieces[part], width, height, [&](int x, int y) {
        if (!shown(part, x, y)) return;
        const size_t i = static_cast<size_t>(y) * width + x;
        if (el.r == role::spark) {
          // Over words, or under them where no box hides the spark: either way it glitters in
          // what the player reads.
          if (text_at[i] >= 0) fault(describe(el) + " covers " + describe(elements[text_at[i]]));
          if (button_at[i] >= 0 && button_part[i] < static_cast<int>(part))
            fault(describe(el) + " cover " + describe(elements[button_at[i]]));
          return;
        }
        if (frame_of_same_window(i, el)) fault(describe(el) + " lies on " + describe(elements[frame_at[i]]));
        if (el.r == role::picture || text_at[i] < 0) return;
        // A text that stands on an icon or a button, or astride its corner, is its label (a
        // count, a price, a key's letter); one that stands beside it and runs into it crosses it,
        // and so does one far wider than it (a line of words struck through by a health bar).
        const element& words = elements[text_at[i]];
        const point middle = rect_center(words.box);
        short_rect labels = el.box;
        inset_rect(labels, -4, -4);
        if (!point_in_rect(middle.x, middle.y, labels) || rect_width(words.box) > 2 * rect_width(labels))
          fault(describe(words) + " crosses " + describe(el));
      });
  }
  // Two texts on one line that touch, or all but touch, read as one: "180" against "30".
  for (size_t a = 0; a < elements.size(); ++a) {
    const element& left = elements[a];
    if (left.r != role::text) continue;
    for (size_t b = 0; b < elements.size(); ++b) {
      const element& right = elements[b];
      if (a == b || right.r != role::text || right.slot != left.slot || outline_twins(left, right)) continue;
      const int gap = right.box.left - left.box.right;
      const int shared = std::min(left.box.bottom, right.box.bottom) - std::max(left.box.top, right.box.top);
      const int lower = std::min(rect_height(left.box), rect_height(right.box));
      if (gap >= 0 && gap < 3 && 2 * shared >= lower && right.box.left >= left.box.left)
        fault(describe(left) + " runs into " + describe(right));
    }
  }
  // A button or an icon of a window lies wholly on a picture of that window, or wholly off it:
  // one across the picture's edge (an item place half on the portrait, the OK button astride a
  // panel's rim) covers the edge. Pictures here are the drawn pictures of the window (its
  // panels, portraits and art), not its fills.
  for (size_t pe = 0; pe < elements.size(); ++pe) {
    const element& picture = elements[pe];
    if ((picture.r != role::picture && picture.r != role::background) || picture.slot < 0) continue;
    if (pieces[picture.parts.front()].graphic < 0) continue;
    bool drawn_filled = false;
    for (const element& el : elements) {
      if ((el.r != role::icon && el.r != role::button) || el.slot != picture.slot) continue;
      if (el.parts.front() < picture.parts.front() || !rects_overlap(el.box, picture.box)) continue;
      if (!drawn_filled) {
        drawn_filled = true;
        drawn.assign(n, 0);
        for (size_t part : picture.parts)
          for_each_drawn_pixel(pieces[part], width, height,
                               [&](int x, int y) { drawn[static_cast<size_t>(y) * width + x] = 1; });
      }
      int on = 0, off = 0;
      for (int y = std::max<int>(0, el.box.top); y < std::min<int>(height, el.box.bottom); ++y)
        for (int x = std::max<int>(0, el.box.left); x < std::min<int>(width, el.box.right); ++x)
          ++(drawn[static_cast<size_t>(y) * width + x] ? on : off);
      const int least = std::max(4, rect_width(el.box) * rect_height(el.box) / 50);
      if (on >= least && off >= least) fault(describe(el) + " lies across the edge of " + describe(picture));
    }
  }
  // A panel's words and worded buttons are shown whole or hidden whole by a screen laid over
  // them: one cut by its edge shows half a word. (The message log's lines scroll past; a screen
  // may stand over them.)
  for (const element& el : elements) {
    if (el.slot < 0 || el.slot >= first_modal_window_slot || window_slot_kind[el.slot] == 16) continue;
    if (el.r != role::text && !(el.r == role::button && worded_button(pieces[el.parts.front()]))) continue;
    int shown_count = 0, hidden_count = 0;
    for (size_t part : el.parts)
      for_each_drawn_pixel(pieces[part], width, height, [&](int x, int y) {
        const int over = cover[static_cast<size_t>(y) * width + x];
        if (over > static_cast<int>(part) && pieces[static_cast<size_t>(over)].slot >= first_modal_window_slot)
          ++hidden_count;
        else
          ++shown_count;
      });
    if (shown_count > 0 && hidden_count > 0) fault(describe(el) + " is cut by a screen laid over it");
  }
  // A hint box stands clear of the panels and keeps wholly inside or wholly outside an open
  // screen, off its frame.
  if (!whole_map_view)
    for (const hint_box_record& h : hint_boxes) {
      if (!h.shown) continue;
      short_rect box = h.rect;
      inset_rect(box, -4, -4);
      for (int16_t s = 0; s < window_slot_count; ++s) {
        if (window_slot_visible[s] <= 0) continue;
        const short_rect& w = window_slot_rect[s];
        const bool meets = box.left < w.right && box.right > w.left && box.top < w.bottom && box.bottom > w.top;
        if (!meets) continue;
        const int16_t kind = window_slot_kind[s];
        if (s < first_modal_window_slot && kind != 16)
          fault("a hint box " + rect_text(box) + " stands over the panel of window kind " + std::to_string(kind));
        else if (s >= first_modal_window_slot && !rect_in_rect(box, w))
          fault("a hint box " + rect_text(box) + " lies across the frame of window kind " + std::to_string(kind));
      }
    }
  // A screen or dialog draws inside its window (a small dialog's frame reaches 6 pixels out).
  for (const element& el : elements) {
    if (el.slot < first_modal_window_slot) continue;
    short_rect window = window_slot_rect[el.slot];
    inset_rect(window, -6, -6);
    if (!rect_in_rect(el.box, window))
      fault(describe(el) + " lies outside its window " + rect_text(window_slot_rect[el.slot]));
  }
  return {faults.begin(), faults.end()};
}

// ---- the world a screen is drawn in -----------------------------------------------------------

// The sizes the game's window takes: the least it asks of a screen, the usual laptop sizes and a
// large one. The sanitizer build, which is there for its memory checks and runs many times
// slower, draws the usual size only.
struct window_size {
  int width, height;
};
#if defined(__SANITIZE_ADDRESS__)
#define FRAMES_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FRAMES_TEST_SANITIZED 1
#endif
#endif
#ifdef FRAMES_TEST_SANITIZED
constexpr window_size sizes[] = {{1280, 800}};
#else
constexpr window_size sizes[] = {{1024, 600}, {1024, 768}, {1280, 800}, {1920, 1080}};
#endif

point fake_mouse{-1, -1};
point read_fake_mouse() { return fake_mouse; }

// Where the cases' games are saved: a scratch folder of the test's.
std::string save_folder;

// The title screen as the program starts it, its intro over.
void start_at_title(int width, int height) {
  construct_global_tables();
  data_folder = std::string(DRUVEL_BINARY_DIR) + "/demo/Druvel 2 Files/";
  save_root = save_folder;
  save_root_ok = 1;
  create_save_folders();
  set_default_keys(settings);  // as a new settings file has them
  set_window_rects(width, height);
  layout_game_area();
  init_window_slots();
  init_game();
  title_timer = 512;
  // What the start of a run leaves alone, and a case before this one may have set.
  whole_map_view = 0;
  show_creature_names = 0;
  show_title_message("");
  clear_particles();
}

// A new game of the demo as the opening slides leave it (a Duelist), then at Mill Road.
void start_new_game(int width, int height) {
  start_at_title(width, height);
  open_character_screen(0, 0, 0);
  close_character_screen(false);
  close_choice_dialog();
  open_story_slideshow(15, 170);
  // The campaign is made as a world with no drawing surface makes it: its loading screens are
  // not these cases' frames (one case draws the loading screen itself), and drawing four of them
  // at every case's start would be a third of this test's work.
  kit::picture* const surface = std::exchange(blank_picture, nullptr);
  advance_story_slideshow();
  blank_picture = surface;
  clear_particles();
  enter_zone(0, 0, 0);
  select_party(0);
  center_view_on_char(0);
  update_visible_tiles();
  build_draw_list();
  party.console_shown = 1;
  set_terrain_string_range("", 0, 0, -1);
  clear_hints();
  clear_particles();
  // One saved game, so the save and load screens list something; saving finishes the saving
  // hint, which a case shows.
  const uint8_t save_hint = get_flag(sdf_row_hints, 7);
  fill_save_header();
  save_game("At the Mill Road", 1);
  set_flag(sdf_row_hints, 7, save_hint);
}

struct screen_case {
  std::string name;
  bool in_game;
  std::function<void()> open;
  // Frames, each after a 32-ms interface step, between the first frame and the one checked.
  int steps = 1;
  // Where the mouse stands (window pixels); off every control when none is given.
  std::function<point()> mouse = nullptr;
  // Draws the frame in place of draw_screen (the loading screen draws itself).
  std::function<void()> draw = nullptr;
  // The world's 32-ms movement step runs with every interface step (floating texts rise).
  bool world_moves = false;
};

// The clock the world's steps read.
uint32_t world_now = 100000;

// What the world tick's movement step does to the pictures: animations and floating texts move
// on, and the draw list is built again.
void step_world() {
  world_now += 32;
  update_animations(world_now);
  build_draw_list();
}

// A window centred in the screen looks the same at every size (the smallest holds the largest
// of them): those are drawn at the usual size only.
bool drawn_at_size(const screen_case& c, const window_size& size) {
  // The game menu and the ability list are centred too, but on a short screen they meet the
  // button bar, which is not centred.
  static const std::set<std::string> whole_screen = {"title",
                                                     "title_hover",
                                                     "title_refused_load",
                                                     "title_pointer_on_notice",
                                                     "title_pointer_on_message",
                                                     "loading_screen",
                                                     "play",
                                                     "play_tooltip",
                                                     "play_empty_quick_use",
                                                     "play_message_box",
                                                     "play_top_string",
                                                     "play_aiming_draught",
                                                     "play_whole_map",
                                                     "old_mill_whole_map",
                                                     "old_mill_yard",
                                                     "combat",
                                                     "combat_names",
                                                     "combat_statuses",
                                                     "combat_pet_turn",
                                                     "hint_get_item",
                                                     "hint_abilities",
                                                     "hint_save",
                                                     "hint_level_up",
                                                     "hint_combat",
                                                     "hint_missile",
                                                     "travel_map",
                                                     "defeat",
                                                     "ending_after_a_hint",
                                                     "game_menu",
                                                     "choose_ability",
                                                     "inventory",
                                                     "sell"};
  if (whole_screen.count(c.name) || c.name.rfind("opening_slide_", 0) == 0) return true;
  if (c.name == "title_damaged_files") return true;
  return size.width == 1280 && size.height == 800;
}

// The title as a start on damaged files leaves it: the settings file, the title's buttons picture
// (graphic 158) and sound 0 each named on the title's message line, the menu drawn as the game's
// text buttons.
void start_at_damaged_title() {
  static const test_support::damaged_demo_folder demo({"Graphics Core/G158.bmp", "Druvel 2 Sounds/SND0.ogg"});
  const settings_record kept = settings;
  test_support::write_bytes(settings_file_path(), test_support::noise_bytes(300));
  load_settings_for_desktop(rect_width(window_rect), rect_height(window_rect));
  delete_settings_file();
  settings = kept;
  data_folder = demo.data_folder();
  construct_title_screen_tables();
  init_title_screen();
  load_sound(0);
  data_folder = std::string(DRUVEL_BINARY_DIR) + "/demo/Druvel 2 Files/";
  title_timer = 512;
  EXPECT_EQ(title_faults_kept, 3);
}

// The hero's party slot.
constexpr int16_t hero = 0;

// The creature slot of the first creature of the type in the zone, -1 none.
int16_t first_of_type(int16_t type) {
  for (int16_t s = 8; s < creature_slot_count; ++s)
    if (char_ok(creatures[s]) && creatures[s].type == type) return s;
  return -1;
}

item_record item_of(int16_t type, int16_t amount) {
  item_record item;
  construct_item_record(item);
  init_item_of_type(item, type, 0, amount);
  return item;
}

// Items on the ground at the hero's feet, so the inventory's ground grid holds them.
void drop_items_by_hero() {
  const point at = creatures[hero].body.position;
  for (int16_t type : {1, 5, 10, 7, 13, 0})
    place_floor_item(item_of(type, type == 5 ? 24 : 2), at.x, at.y, nullptr, party.current_layer, false);
}

// A crowd round the hero on the road: a tame wolf and two giant rats standing close, as a fight
// in the cellar leaves them. Answers the first rat's slot.
int16_t crowd_round_hero() {
  const point at = creatures[hero].body.position;
  const int16_t layer = party.current_layer;
  place_new_char(at.x + 512, at.y, layer, 43, 20, 12);
  place_new_char(at.x + 448, at.y + 64, layer, 30, 22, 12);
  place_new_char(at.x + 640, at.y - 64, layer, 30, 21, 12);
  build_draw_list();
  return 21;
}

// The fight begun among them; then the first rat stands just behind the second, a little to its
// right on the screen, as rats crowd at the foot of the cellar steps.
void fight_the_crowd() {
  start_combat(false);
  const point other = creatures[22].body.position;
  move_map_body_to(creatures[21].body, other.x + 96, other.y - 96);
  build_draw_list();
}

// A pack worth selling: a broadsword in hand, arrows, draughts and a shirt.
void fill_hero_pack() {
  creature_record& c = creatures[hero];
  item_record out;
  equip_char_item(c, item_of(2, 0), out, -1);
  for (int16_t type : {5, 10, 8, 3}) add_item_to_char(c, item_of(type, type == 5 ? 30 : type == 10 ? 3 : 0));
}

point screen_point_of_window(int16_t kind, int16_t x, int16_t y) {
  const short_rect w = get_window_rect(kind);
  return point{w.left + x, w.top + y};
}

void open_confirm(int16_t mode) { open_confirm_dialog(ui_mode_idle, mode, -1); }

std::vector<screen_case> screen_cases() {
  std::vector<screen_case> cases = {
      // ---- the title screen and what opens from it ----
      {"title", false, [] {}},
      {"title_hover", false, [] {}, 6,
       [] {
         return point{title_origin.x + 600, title_origin.y + 430};
       }},
      {"title_refused_load", false,
       [] { show_title_message("Load Error: Couldn't load from file. This saved game is damaged. Error 21."); }},
      // The pointer brought onto the edition's notice and onto the message line: its sparkle
      // trail bursts there at every step.
      {"title_pointer_on_notice", false, [] {}, 4,
       [] {
         return point{game_area_rect.right - 80, game_area_rect.bottom - 130};
       }},
      {"title_pointer_on_message", false,
       [] { show_title_message("Load Error: Couldn't load from file. This saved game is damaged. Error 21."); }, 4,
       [] {
         return point{game_area_rect.left + 60, title_origin.y + title_button_rects[0].top};
       }},
      {"title_damaged_files", false, start_at_damaged_title},
      {"title_settings", false, [] { open_settings_screen(0); }},
      {"title_medals", false, [] { open_medals_screen(0, 0); }},
      {"title_instructions", false, [] { open_journal_screen(ui_mode_idle, 2); }},
      {"title_load", false, [] { open_save_load_screen(ui_mode_idle, 1); }},
      {"character_creation", false, [] { open_character_screen(0, 0, 0); }},
      {"difficulty", false, [] { open_choice_dialog(8, 0); }},
      {"loading_screen", false, [] {}, 0, nullptr,
       [] {
         draw_loading_screen(50, "Initializing Character", "Creating a new campaign. Please be patient.");
         free_loading_screen_art();
       }},
      // ---- play ----
      {"play", true, [] {}},
      {"play_tooltip", true, [] {}, 6,
       [] {
         const short_rect bar = get_window_rect(15);
         return point{bar.left + 160, bar.top + 36};
       }},
      {"play_message_box", true,
       [] { print_message("The door is locked. Somebody at the mill must have the key to the cellar below it.", 0); },
       10},
      {"play_top_string", true, [] { set_top_string("Miller's Race: the water is high and the wheel is still."); }, 10},
      // A draught waiting for whom it is for: its aim line, and a message box above it.
      {"play_aiming_draught", true,
       [] {
         item_record& d = creatures[hero].items[30];
         d = item_record{};
         d.type = 10;  // the demo's healing draught
         d.amount = 1;
         prompt_ability_target(hero, -1, get_item_ability(d), 30);
         set_terrain_string_range("You can only cast this spell on allies.", 0, 0, -1);
       },
       10},
      {"play_whole_map", true, [] { whole_map_view = 1; }},
      {"combat", true,
       [] {
         const point at = creatures[hero].body.position;
         place_new_char(at.x + 512, at.y, party.current_layer, 43, 20, 12);
         build_draw_list();
         start_combat(false);
         show_creature_names = 1;
         run_text_on_char(20, "Poisoned resisted.", 0);
         run_text_on_char(hero, "Default: Main Weapon", 0);
       },
       6, nullptr, nullptr, true},
      {"play_empty_quick_use", true, [] {}, 6,
       [] {
         const short_rect bar = get_window_rect(15);
         return point{bar.left + 711 + 23, bar.top + 36};
       }},
      {"old_mill_yard", true,
       [] {
         enter_zone(1, 0, 0);
         party.quest_states[1] = 2;
         center_view_on_char(hero);
         update_visible_tiles();
         build_draw_list();
       }},
      {"old_mill_whole_map", true,
       [] {
         enter_zone(1, 0, 0);
         for (int x = 0; x < zone_tiles; ++x)
           for (int y = 0; y < zone_tiles; ++y) mark_tile_explored(x, y);
         party.quest_states[0] = 2;
         party.quest_states[1] = 2;
         whole_map_view = 1;
       }},
      {"combat_names", true,
       [] {
         crowd_round_hero();
         fight_the_crowd();
         show_creature_names = 1;
       },
       6, nullptr, nullptr, true},
      {"combat_statuses", true,
       [] {
         const int16_t rat = crowd_round_hero();
         fight_the_crowd();
         set_char_status(rat, 3, 15, true, true);
         set_char_status(rat, 3, 0, true, true);
         run_text_on_char(rat, "Poisoned", 0);
         run_number_on_char(rat, 3, 1);
         run_text_on_char(hero, "+1 Strength", 2);
         hovered_who = rat;
       },
       10, nullptr, nullptr, true},
      {"combat_pet_turn", true,
       [] {
         start_combat(false);
         const int16_t wolf = create_summoned_char(hero, 43, 5, -1, 0);
         if (wolf >= 0) {
           active_combatant = wolf;
           creatures[wolf].ap = 8000;
         }
       }},
      // ---- the hints ----
      {"hint_get_item", true, [] { assert_hint(0, nullptr, true); }, 8},
      {"hint_abilities", true, [] { assert_hint(3, nullptr, true); }, 8},
      {"hint_save", true, [] { assert_hint(7, nullptr, true); }, 8},
      {"hint_level_up", true,
       [] {
         creatures[hero].unspent_points = 1;
         assert_hint(20, nullptr, true);
       },
       8},
      {"hint_combat", true,
       [] {
         start_combat(false);
         assert_hint(1, nullptr, true);
       },
       8},
      {"hint_missile", true,
       [] {
         start_combat(false);
         assert_hint(5, nullptr, true);
       },
       8},
      // ---- the screens of play ----
      {"inventory", true,
       [] {
         drop_items_by_hero();
         fill_hero_pack();
         const point at = creatures[hero].body.position;
         open_inventory_screen(hero, at.x, at.y, inventory_ground, 0, -1);
       }},
      {"inventory_junk_bag", true,
       [] {
         fill_hero_pack();
         add_to_junk_bag(item_of(3, 0));
         const point at = creatures[hero].body.position;
         open_inventory_screen(hero, at.x, at.y, inventory_ground, 0, -1);
         click_inventory_screen(550, 520, -1, false);
       }},
      {"inventory_forge_help", true,
       [] {
         add_item_to_char(creatures[hero], item_of(525, 0));
         const point at = creatures[hero].body.position;
         open_inventory_screen(hero, at.x, at.y, inventory_forge, 0, -1);
       }},
      {"pick_up_how_many", true,
       [] {
         fill_hero_pack();
         const point at = creatures[hero].body.position;
         open_inventory_screen(hero, at.x, at.y, inventory_ground, 0, -1);
         open_text_entry_dialog(ui_mode_inventory, 3, 20);
       }},
      {"sell", true,
       [] {
         fill_hero_pack();
         add_to_junk_bag(item_of(3, 0));
         const point at = creatures[hero].body.position;
         open_inventory_screen(hero, at.x, at.y, inventory_ground, 1, 2);
         // The draughts marked for sale.
         for (item_record& item : creatures[hero].items)
           if (item.type == 10) mark_item_for_sale(item, 1);
       }},
      {"sell_how_many", true,
       [] {
         fill_hero_pack();
         const point at = creatures[hero].body.position;
         open_inventory_screen(hero, at.x, at.y, inventory_ground, 1, 2);
         open_text_entry_dialog(ui_mode_inventory, 4, 20);
       }},
      {"shop", true,
       [] {
         fill_hero_pack();
         begin_shop_mode(ui_mode_idle, 2, 0, 0, "Hedda's Stall",
                         "What the carters left behind, and Hedda's own healing draughts.");
       }},
      {"talk", true,
       [] {
         const int16_t hedda = first_of_type(45);
         open_talk_screen(ui_mode_idle, hedda >= 0 ? creatures[hedda].name : "Hedda", hedda, -1, 1, 0);
         screen_fade_level = 100;
       }},
      {"character_training", true,
       [] {
         creatures[hero].unspent_points = 1;
         open_character_screen(1, 0, hero);
       },
       6},
      {"character_statistics", true, [] { open_character_screen(3, 0, hero); }},
      {"rename", true, [] { open_text_entry_dialog(ui_mode_idle, 1, 0); }},
      {"typed_command", true,
       [] {
         open_text_entry_dialog(ui_mode_idle, 2, 0);
         set_text_field_text(text_entry_field, "location");
       }},
      {"game_menu", true, [] { open_game_menu(0); }},
      {"journal_quests", true,
       [] {
         party.quest_states[0] = 2;
         party.quest_states[1] = 2;
         open_journal_screen(ui_mode_idle, 3);
       }},
      {"journal_entries", true,
       [] {
         add_journal_entry({"Hedda", "Recorded in Mill Road:", "A woman with a basket of eggs on her arm.", "", "", "",
                            "", "", "", ""});
         open_journal_screen(ui_mode_idle, 0);
       }},
      {"journal_special_items", true,
       [] {
         party.special_items[1] = 1;
         open_journal_screen(ui_mode_idle, 1);
       }},
      {"journal_codex", true, [] { open_journal_screen(ui_mode_idle, 4); }},
      {"instructions", true, [] { open_journal_screen(ui_mode_idle, 2); }},
      {"save", true, [] { open_save_load_screen(ui_mode_idle, 0); }},
      {"load", true, [] { open_save_load_screen(ui_mode_idle, 1); }},
      {"settings", true, [] { open_settings_screen(0); }},
      {"settings_keys", true,
       [] {
         open_settings_screen(1);
         settings_screen.editing = 3;
       }},
      {"medals", true, [] { open_medals_screen(0, 0); }},
      {"lock_picking", true,
       [] {
         set_lockpick_dialog_text("The cellar door is locked with an old lock, stiff with rust.");
         open_choice_dialog(2, 0);
       }},
      {"choose_ability", true,
       [] {
         creatures[hero].unspent_points = 0;
         open_choice_dialog(3, 0);
       }},
      {"choose_quick_spell", true, [] { open_choice_dialog(4, 0); }},
      {"new_quest", true, [] { open_choice_dialog(7, 1); }},
      {"notice_down", true, [] { open_choice_dialog(16, 0); }},
      {"notice_status", true, [] { open_choice_dialog(16, 1); }},
      {"notice_far", true, [] { open_choice_dialog(16, 2); }},
      {"notice_vitality", true, [] { open_choice_dialog(16, 3); }},
      {"choose_group", true,
       [] {
         for (int16_t role = 10; role <= 14; ++role) set_pc_presence(role, 1);
         open_choose_group_screen(2, -1);
         group_choice[1] = 1;
       }},
      {"travel_map", true,
       [] {
         for (int16_t z : {3, 4, 5}) party.zone_states[z] = 1;
         party.exits_found[4] = 15;
         leave_zone_to_travel_map();
       },
       6,
       [] {
         return screen_point_of_window(travel_map_window_kind, rect_center(get_travel_map_rect(4, 0)).x,
                                       rect_center(get_travel_map_rect(4, 0)).y);
       }},
      {"defeat", true,
       [] {
         open_story_slideshow(4, 0);
         story.fade = 100;
       }},
      {"ending_after_a_hint", true,
       [] {
         assert_hint(7, nullptr, true);
         draw_screen();
         open_story_slideshow(20, 0);
         story.fade = 100;
       },
       4},
  };
  for (int16_t mode : {1, 2, 3, 4, 7, 8, 9, 10, 11, 100, 101, 105})
    cases.push_back({"confirm_" + std::to_string(mode), true, [mode] { open_confirm(mode); }});
  for (int16_t id = 10; id <= 15; ++id)
    cases.push_back({"opening_slide_" + std::to_string(id), false, [id] {
                       open_story_slideshow(id, 0);
                       story.fade = 100;
                     }});
  return cases;
}

std::string edition_tag() { return edition_renderer_kind() == kit::renderer_opengl ? "main" : "dx"; }

// A fault as the known list names it: its text without the places on the screen (which move
// with the window's size).
std::string without_places(const std::string& fault) {
  static const std::regex places(R"(( at|(box|rectangle|frame|window)) \(-?\d+,-?\d+\)-\(-?\d+,-?\d+\))");
  return std::regex_replace(fault, places, "$2");
}

// Known faults, mended by the commits that follow this test: each entry is a screen and the
// start of a fault's text without its places (the first thing's name and what it does). A
// known fault that no longer shows fails the test too, so that the list shrinks with every mend.
struct known_fault {
  const char* screen;
  const char* starts;
  const char* edition;  // "main" or "dx" when only that edition shows it
};
const std::vector<known_fault> known_faults = {};

// DRUVEL_FRAMES_CASES, when set, names the cases to draw (a regular expression over their
// names), for looking at a few screens while mending them; the whole list runs otherwise. Such a
// run prints the known faults it meets as well.
const char* chosen_cases() { return std::getenv("DRUVEL_FRAMES_CASES"); }
bool chosen(const screen_case& c) {
  const char* only = chosen_cases();
  return only == nullptr || std::regex_search(c.name, std::regex(only));
}

bool known_in_this_edition(const known_fault& k) { return k.edition[0] == 0 || edition_tag() == k.edition; }

TEST(Frames, EveryScreenKeepsItsTextIconsButtonsAndSparksInsideTheirFrames) {
  test_support::fake_clock clock;
  test_support::scratch_folder saves;
  save_folder = saves.path();
  const std::string folder = std::string(DRUVEL_BINARY_DIR) + "/test_pictures";
  std::filesystem::create_directories(folder);
  // This edition's pictures of an earlier run go first, so that none of a case since renamed
  // is left to be looked at.
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().rfind("frames_" + edition_tag() + "_", 0) == 0)
      std::filesystem::remove(entry.path());
  std::vector<std::string> unexpected;
  std::set<std::string> known_seen;
  for (const window_size& size : sizes) {
    test_support::map_canvas canvas(size.width, size.height, edition_renderer_kind());
    ASSERT_TRUE(canvas.ready()) << canvas.error();
    for (const screen_case& c : screen_cases()) {
      if (!drawn_at_size(c, size) || !chosen(c)) continue;
      if (c.in_game)
        start_new_game(size.width, size.height);
      else
        start_at_title(size.width, size.height);
      fake_mouse = point{size.width - 2, size.height - 2};
      set_mouse_point_source(read_fake_mouse);
      // The panels are placed by the frames the game draws; a screen opens over them.
      if (c.in_game) draw_screen();
      c.open();
      if (c.mouse) fake_mouse = c.mouse();
      const std::function<void()> draw = c.draw ? c.draw : [] { draw_screen(); };
      canvas.clear();
      draw();
      for (int k = 0; k < c.steps; ++k) {
        run_ui_step();
        if (c.world_moves) step_world();
        draw();
      }
      pieces.clear();
      set_draw_piece_watcher(watch_pieces);
      canvas.clear();
      draw();
      set_draw_piece_watcher(nullptr);
      set_mouse_point_source(nullptr);
      const std::string shot = "frames_" + edition_tag() + "_" + c.name + "_" + std::to_string(size.width) + "x" +
                               std::to_string(size.height);
      canvas.save_png(folder + "/" + shot + ".png");
      for (const std::string& f : faults_of_screen(size.width, size.height)) {
        bool known = false;
        const std::string key = without_places(f);
        for (const known_fault& k : known_faults)
          if (known_in_this_edition(k) && c.name == k.screen && key.rfind(k.starts, 0) == 0) {
            known = true;
            known_seen.insert(std::string(k.screen) + ": " + k.starts);
          }
        if (!known) unexpected.push_back(shot + ": " + f);
        // Looking at a few screens, the known faults are told too, to see which a mend took away.
        if (known && chosen_cases()) std::printf("known: %s: %s\n", shot.c_str(), f.c_str());
      }
    }
  }
  construct_global_tables();
  std::string report;
  for (const std::string& u : unexpected) report += u + "\n";
  EXPECT_TRUE(unexpected.empty()) << unexpected.size() << " faults:\n" << report;
#ifndef FRAMES_TEST_SANITIZED  // some known faults show only at the sizes left out there
  if (chosen_cases() == nullptr) {
    for (const known_fault& k : known_faults) {
      EXPECT_TRUE(!known_in_this_edition(k) || known_seen.count(std::string(k.screen) + ": " + k.starts))
          << k.screen << ": \"" << k.starts << "\" is mended: take it off the known faults";
    }
  }
#endif
}

}  // namespace
