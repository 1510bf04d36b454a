// dv2_campaign: builds the campaign file "Dv2ScenData.dat" from a source a campaign author can
// write, read and diff, and prints a campaign file back as that source.
//
//   dv2_campaign build SOURCE.json OUTPUT.dat
//   dv2_campaign print CAMPAIGN.dat [SOURCE.json]     (standard output without a file name)
//
// The source is one JSON document (comments allowed). Anything left out keeps the value a
// freshly made zone has, and the printer leaves out exactly those values, so a printed source
// builds the same file again and printing that file gives the same source. A file that build
// would refuse, or whose header lists more zones than it holds, is printed all the same, with a
// warning on standard error and exit code 1.
//
// {
//   "zone_count": 3,                   // the header's zone count (default: zones listed)
//   "zones": [ {
//     "name": "Old Mill", "travel_group": 2, "script": "millzone",
//     "entry_points": [[64, 8], [8, 64], [64, 120], [120, 64]],        // tiles
//     "layers": [ {                                                     // 0 surface, 1 below
//       "floor": [ "3*128", ... 128 rows ... ],    // row y lists x = 0..127; "v*n" repeats v
//       "terrain": [...], "floor_layer": [...], "light": [...],
//       "tiled": "mill.json",        // or tile layers named as above from a Tiled map
//       "exits": [[t, l, b, r] x 4], "bounds": [t, l, b, r],            // rectangles in tiles
//       "special_rects": [ {"index": 0, "rect": [t, l, b, r], "code": 100} ],
//       "regions": [ {"index": 0, "rect": [t, l, b, r], "code": 1} ],
//       "waypoints": [ {"index": 0, "in_use": 1, "tile": [x, y], "links": [1, -1, ...]} ],
//       "routes": [ {"index": 0, "in_use": 1, "points": [[x, y], ...]} ],
//       "texts": [ {"index": 0, "at": [x, y], "text": "..."} ],
//       "places": [ {"index": 0, "at": [x, y], "name": "..."} ], ... } ],
//     "items": [ {"index": 0, "type": 12, "x": 4000, "y": 4100, "amount": 3} ],
//     "objects": [ {"index": 0, "type": 5, "x": ..., "y": ..., "script": "door"} ],
//     "creatures": [ {"index": 0, "type": 20, "x": ..., "y": ..., "attitude_code": 4} ]
//   } ]
// }
// Rectangles are [top, left, bottom, right]; points [x, y]. Unknown keys are errors, so a typo
// never passes unnoticed.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "kit/folders.h"
#include "kit/process.h"
#include "world/files.h"
#include "world/zone.h"
#include "world/zone_faults.h"

using json = nlohmann::ordered_json;

namespace {

// Every error about the source, a Tiled map or a campaign file. main prints it after
// "dv2_campaign: " and exits with 1, while print turns validation failures into warnings.
struct source_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The message is "where: what", with where a path such as zones[0].layers[1].exits[2].
[[noreturn]] void fail(const std::string& where, const std::string& what) { throw source_error(where + ": " + what); }

// ---- reading values -------------------------------------------------------------------------

int64_t whole_number(const json& v, const std::string& where, int64_t lo, int64_t hi) {
  // Only integer JSON values pass, so 3.0 or "3" is refused.
  if (!v.is_number_integer())
    fail(where, "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
  // Numbers past the signed 64-bit range would wrap on the way in (2^64 - 1 to -1).
  if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(hi))
    fail(where, v.dump() + " is outside " + std::to_string(lo) + " to " + std::to_string(hi));
  // Past the unsigned check, every value fits int64_t.
  const int64_t n = v.get<int64_t>();
  if (n < lo || n > hi)
    fail(where, std::to_string(n) + " is outside " + std::to_string(lo) + " to " + std::to_string(hi));
  return n;
}

template <class T>
T number_as(const json& v, const std::string& where) {
  // The range is T's own, so the cast cannot change the value: int16_t accepts -32768..32767 and
  // uint8_t 0..255.
  return static_cast<T>(whole_number(v, where, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

// The list is returned so a caller can check and use it in one step. When min equals max, the
// message asks for an exact count.
const json& array_of(const json& v, const std::string& where, size_t min, size_t max) {
  if (!v.is_array()) fail(where, "expected a list");
  if (v.size() < min || v.size() > max) {
    if (min == max) fail(where, "expected a list of " + std::to_string(min));
    fail(where, "expected a list of " + std::to_string(min) + " to " + std::to_string(max));
  }
  return v;
}

point read_point(const json& v, const std::string& where) {
  // Exactly two numbers, x then y, each reported under its own index.
  array_of(v, where, 2, 2);
  return point{number_as<int32_t>(v[0], where + "[0]"), number_as<int32_t>(v[1], where + "[1]")};
}

int_rect read_rect(const json& v, const std::string& where) {
  // Exactly four numbers, in the same top, left, bottom, right order that rect_json prints.
  array_of(v, where, 4, 4);
  return int_rect{number_as<int32_t>(v[0], where + "[0]"), number_as<int32_t>(v[1], where + "[1]"),
                  number_as<int32_t>(v[2], where + "[2]"), number_as<int32_t>(v[3], where + "[3]")};
}

template <size_t N>
void read_text(char (&field)[N], const json& v, const std::string& where) {
  // At most N - 1 characters, so a terminator always fits.
  if (!v.is_string()) fail(where, "expected a text");
  const std::string s = v.get<std::string>();
  if (s.size() > N - 1) fail(where, "\"" + s + "\" is longer than " + std::to_string(N - 1) + " characters");
  // The whole field is zeroed first, so a shorter text leaves none of the old bytes behind.
  std::memset(field, 0, N);
  std::memcpy(field, s.data(), s.size());
}

void check_keys(const json& obj, const std::string& where, const std::set<std::string>& known) {
  // Only unknown keys are refused, and no key is required. Each caller checks for the keys it
  // needs.
  if (!obj.is_object()) fail(where, "expected an object");
  for (const auto& item : obj.items())
    if (!known.count(item.key())) fail(where, "unknown key \"" + item.key() + "\"");
}

// ---- writing values -------------------------------------------------------------------------

json point_json(const point& p) { return json::array({p.x, p.y}); }
json rect_json(const int_rect& r) { return json::array({r.top, r.left, r.bottom, r.right}); }

template <size_t N>
std::string text_of(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

bool same_point(const point& a, const point& b) { return a.x == b.x && a.y == b.y; }

// ---- field tables ---------------------------------------------------------------------------
// Each record is described once as a list of named fields; the same table reads the source,
// prints it, and decides which fields differ from the freshly made record.

template <class R>
struct field {
  // The key under which the field is printed and read.
  std::string name;
  // Turns the field of a record into JSON; print_fields also calls it on the fresh record to
  // compare.
  std::function<json(const R&)> get;
  // Reads JSON into the field, reporting errors under the path given.
  std::function<void(R&, const json&, const std::string&)> set;
};

template <class R, class T>
field<R> num(const char* name, T R::*m) {
  return {name, [m](const R& r) { return json(r.*m); },
          [m](R& r, const json& v, const std::string& w) { r.*m = number_as<T>(v, w); }};
}

// A fixed array of N values, each written and read by the given converters.
template <class R, class T, size_t N, class Out, class In>
field<R> array_field(const char* name, T (R::*m)[N], Out out, In in) {
  // In the source, the array must have exactly N entries.
  return {name,
          [m, out](const R& r) {
            json a = json::array();
            for (size_t i = 0; i < N; ++i) a.push_back(out((r.*m)[i]));
            return a;
          },
          [m, in](R& r, const json& v, const std::string& w) {
            array_of(v, w, N, N);
            for (size_t i = 0; i < N; ++i) (r.*m)[i] = in(v[i], w + "[" + std::to_string(i) + "]");
          }};
}

template <class R, class T, size_t N>
field<R> nums(const char* name, T (R::*m)[N]) {
  return array_field(
      name, m, [](T v) { return json(v); }, [](const json& v, const std::string& w) { return number_as<T>(v, w); });
}

template <class R, size_t N>
field<R> text(const char* name, char (R::*m)[N]) {
  return {name, [m](const R& r) { return json(text_of(r.*m)); },
          [m](R& r, const json& v, const std::string& w) { read_text(r.*m, v, w); }};
}

template <class R>
field<R> pt(const char* name, point R::*m) {
  return {name, [m](const R& r) { return point_json(r.*m); },
          [m](R& r, const json& v, const std::string& w) { r.*m = read_point(v, w); }};
}

template <class R>
field<R> rect(const char* name, int_rect R::*m) {
  return {name, [m](const R& r) { return rect_json(r.*m); },
          [m](R& r, const json& v, const std::string& w) { r.*m = read_rect(v, w); }};
}

template <class R, size_t N>
field<R> pts(const char* name, point (R::*m)[N]) {
  return array_field(name, m, point_json, read_point);
}

template <class R, size_t N>
field<R> rects(const char* name, int_rect (R::*m)[N]) {
  return array_field(name, m, rect_json, read_rect);
}

// A route's points: trailing (0, 0) points are left out.
field<patrol_route> route_points() {
  // Trailing (0, 0) points are trimmed, but earlier ones are kept: points (3, 4), (0, 0), (5, 6),
  // (0, 0) print as three.
  return {"points",
          [](const patrol_route& r) {
            size_t n = patrol_route_points;
            while (n > 0 && r.points[n - 1].x == 0 && r.points[n - 1].y == 0) --n;
            json a = json::array();
            for (size_t i = 0; i < n; ++i) a.push_back(point_json(r.points[i]));
            return a;
          },
          [](patrol_route& r, const json& v, const std::string& w) {
            // Points left out are set to (0, 0), so reading a printed route back gives the same
            // bytes.
            array_of(v, w, 0, patrol_route_points);
            for (size_t i = 0; i < patrol_route_points; ++i)
              r.points[i] = i < v.size() ? read_point(v[i], w + "[" + std::to_string(i) + "]") : point{0, 0};
          }};
}

template <class R>
std::set<std::string> names_of(const std::vector<field<R>>& fields, std::set<std::string> extra = {}) {
  for (const auto& f : fields) extra.insert(f.name);
  return extra;
}

// The fields of r that differ from the fresh record, in table order.
template <class R>
void print_fields(json& out, const R& r, const R& fresh, const std::vector<field<R>>& fields) {
  // Fields are compared by their JSON form, so a value equal to the fresh record's is left out,
  // even when the source set it.
  for (const auto& f : fields) {
    json v = f.get(r);
    if (v != f.get(fresh)) out[f.name] = std::move(v);
  }
}

template <class R>
void read_fields(R& r, const json& in, const std::string& where, const std::vector<field<R>>& fields) {
  // Only keys present in the source are read. Every other field keeps the value the record already
  // has, which read_source sets by construction.
  for (const auto& f : fields)
    if (in.contains(f.name)) f.set(r, in[f.name], where + "." + f.name);
}

// A list of indexed records: only those that differ from the fresh record are printed.
template <class R>
json print_list(const R* records, int count, const R& fresh, const std::vector<field<R>>& fields) {
  // Each record is compared with the single fresh record passed in.
  json list = json::array();
  for (int i = 0; i < count; ++i) {
    json e = json::object();
    e["index"] = i;
    print_fields(e, records[i], fresh, fields);
    // The entry holds "index" plus at least one differing field.
    if (e.size() > 1) list.push_back(std::move(e));
  }
  return list;
}

// Reads a list of indexed records. An entry without "index" takes the one after the previous
// entry's (the first takes `first`); an index used twice is an error.
template <class R>
void read_list(R* records, int count, const json& in, const std::string& where, const std::vector<field<R>>& fields,
               int first = 0) {
  // A source list may hold at most count entries.
  array_of(in, where, 0, static_cast<size_t>(count));
  const auto known = names_of(fields, {"index"});
  std::vector<bool> used(count, false);
  // Entries without an index follow the previous one: [{"index": 5}, {}, {}] fills 5, 6 and 7.
  int next = first;
  for (size_t k = 0; k < in.size(); ++k) {
    const std::string w = where + "[" + std::to_string(k) + "]";
    check_keys(in[k], w, known);
    int i = next;
    if (in[k].contains("index"))
      i = static_cast<int>(whole_number(in[k]["index"], w + ".index", 0, count - 1));
    else if (i >= count)
      fail(w, "no room: the list holds " + std::to_string(count));
    // The first entry that reuses an index fails.
    if (used[i]) fail(w, "index " + std::to_string(i) + " is given twice");
    // Used for header entries, which may not reach back over the zones listed.
    if (i < first) fail(w, "index " + std::to_string(i) + " comes before " + std::to_string(first));
    used[i] = true;
    read_fields(records[i], in[k], w, fields);
    next = i + 1;
  }
}

// ---- the records ----------------------------------------------------------------------------

const std::vector<field<item_placement>>& item_fields() {
  // The table order is the order of the keys in printed sources.
  static const std::vector<field<item_placement>> f = {num("type", &item_placement::type),
                                                       num("layer", &item_placement::layer),
                                                       num("x", &item_placement::x),
                                                       num("y", &item_placement::y),
                                                       num("amount", &item_placement::amount),
                                                       num("flags", &item_placement::flags),
                                                       num("enhancement", &item_placement::enhancement)};
  return f;
}

const std::vector<field<object_placement>>& object_fields() {
  static const std::vector<field<object_placement>> f = {num("type", &object_placement::type),
                                                         num("layer", &object_placement::layer),
                                                         num("x", &object_placement::x),
                                                         num("y", &object_placement::y),
                                                         text("script", &object_placement::script),
                                                         nums("memory", &object_placement::memory),
                                                         num("initial_state", &object_placement::initial_state),
                                                         num("reserved", &object_placement::reserved),
                                                         nums("reserved_words", &object_placement::reserved_words)};
  return f;
}

const std::vector<field<creature_start_record>>& creature_fields() {
  using c = creature_start_record;
  static const std::vector<field<c>> f = {num("type", &c::type),
                                          num("layer", &c::layer),
                                          num("x", &c::x),
                                          num("y", &c::y),
                                          text("script", &c::script),
                                          nums("memory", &c::memory),
                                          nums("start_items", &c::start_items),
                                          nums("item_chances", &c::item_chances),
                                          num("event_code", &c::event_code),
                                          num("attitude_code", &c::attitude_code),
                                          num("wander_group", &c::wander_group),
                                          num("wander_chance", &c::wander_chance),
                                          num("copied_value", &c::copied_value),
                                          num("facing", &c::facing),
                                          num("no_respawn", &c::no_respawn),
                                          num("copied_flag", &c::copied_flag),
                                          num("group", &c::group),
                                          num("reserved", &c::reserved),
                                          nums("reserved_words", &c::reserved_words)};
  return f;
}

const std::vector<field<waypoint>>& waypoint_fields() {
  static const std::vector<field<waypoint>> f = {num("in_use", &waypoint::in_use), pt("tile", &waypoint::tile),
                                                 nums("links", &waypoint::links)};
  return f;
}

const std::vector<field<patrol_route>>& route_fields() {
  static const std::vector<field<patrol_route>> f = {num("in_use", &patrol_route::in_use), route_points()};
  return f;
}

// Rectangles with their codes, texts with their places: pairs of parallel arrays in the
// record, one entry each in the source.
struct coded_rect {
  // One rectangle and its code, copied out of the map's parallel arrays so that both print and
  // read as one source entry.
  int_rect rect;
  int16_t code;
};
const std::vector<field<coded_rect>>& coded_rect_fields() {
  static const std::vector<field<coded_rect>> f = {rect("rect", &coded_rect::rect), num("code", &coded_rect::code)};
  return f;
}

struct placed_text {
  point at;
  std::string text;
};

const std::vector<field<zone_map>>& map_fields() {
  // The scalar parts of a layer. Grids, coded rectangles, waypoints, routes, texts and places are
  // handled apart in print_layer and read_layer.
  static const std::vector<field<zone_map>> f = {rects("exits", &zone_map::exit_rects),
                                                 rect("bounds", &zone_map::bounds),
                                                 pts("named_locs", &zone_map::named_locs),
                                                 nums("wall_graphic", &zone_map::wall_graphic),
                                                 nums("wall_coloradj", &zone_map::wall_coloradj),
                                                 num("ground_graphic", &zone_map::ground_graphic),
                                                 num("ground_coloradj", &zone_map::ground_coloradj),
                                                 nums("overlay_graphic", &zone_map::overlay_graphic),
                                                 nums("overlay_coloradj", &zone_map::overlay_coloradj),
                                                 num("dark", &zone_map::dark),
                                                 nums("ambient", &zone_map::ambient),
                                                 nums("reserved", &zone_map::reserved)};
  return f;
}

const std::vector<field<zone_record>>& zone_fields() {
  // Zone-level fields stored in zone_record. A zone's name, position and travel group are stored
  // in the header instead.
  static const std::vector<field<zone_record>> f = {
      text("script", &zone_record::script), pts("entry_points", &zone_record::entry_points),
      num("respawn_chance", &zone_record::respawn_chance), num("script_word", &zone_record::script_word),
      nums("reserved", &zone_record::reserved)};
  return f;
}

const std::vector<field<zone_list_entry>>& entry_fields() {
  // These live in the header's zone list, but a source zone names them beside its own keys. The
  // key "header_word" maps to the member reserved.
  static const std::vector<field<zone_list_entry>> f = {
      text("name", &zone_list_entry::name), pt("position", &zone_list_entry::position),
      num("travel_group", &zone_list_entry::travel_group), num("header_word", &zone_list_entry::reserved)};
  return f;
}

// ---- tile grids -----------------------------------------------------------------------------
// A grid is 128 text rows; row y lists the tiles x = 0..127, each "v" or "v*n" (n copies of v).

using grid_get = std::function<int(int x, int y)>;
using grid_set = std::function<void(int x, int y, int v)>;

// Runs of equal values are joined: a row of 128 threes prints as "3*128", and 1, 1, 2, ... prints
// as "1*2 2 ...".
json print_grid(const grid_get& get) {
  json rows = json::array();
  for (int y = 0; y < zone_tiles; ++y) {
    std::string row;
    for (int x = 0; x < zone_tiles;) {
      const int v = get(x, y);
      int n = 1;
      while (x + n < zone_tiles && get(x + n, y) == v) ++n;
      if (!row.empty()) row += ' ';
      row += std::to_string(v);
      if (n > 1) row += "*" + std::to_string(n);
      x += n;
    }
    rows.push_back(row);
  }
  return rows;
}

void read_grid(const json& in, const std::string& where, int lo, int hi, const grid_set& set) {
  // Exactly 128 rows, with lo and hi taken from the grid kind.
  array_of(in, where, zone_tiles, zone_tiles);
  for (int y = 0; y < zone_tiles; ++y) {
    const std::string w = where + "[" + std::to_string(y) + "]";
    if (!in[y].is_string()) fail(w, "expected a row of tiles as text");
    std::istringstream row(in[y].get<std::string>());
    std::string token;
    int x = 0;
    // Tokens are split on white space.
    while (row >> token) {
      long v = 0, n = 1;
      char* end = nullptr;
      // strtol reads an optional sign and decimal digits, and end marks the first character it did
      // not use.
      v = std::strtol(token.c_str(), &end, 10);
      if (end == token.c_str()) fail(w, "\"" + token + "\" is not a tile value");
      // After "*" the count must be a number of at least 1.
      if (*end == '*') {
        const char* count = end + 1;
        n = std::strtol(count, &end, 10);
        if (end == count || n < 1) fail(w, "\"" + token + "\" has no repeat count");
      }
      // Anything else left over, as in "3x" or "3*2x", is refused.
      if (*end != 0) fail(w, "\"" + token + "\" is not a tile value");
      // Values past the range of long come back from strtol as its limits and fail here too.
      if (v < lo || v > hi)
        fail(w, std::to_string(v) + " is outside " + std::to_string(lo) + " to " + std::to_string(hi));
      if (n > zone_tiles - x) fail(w, "more than 128 tiles in the row");  // n may be huge
      for (long k = 0; k < n; ++k) set(x++, y, static_cast<int>(v));
    }
    // A row must give exactly 128 tiles: fewer fail here, and more fail before they are written.
    if (x != zone_tiles) fail(w, "the row has " + std::to_string(x) + " tiles, not 128");
  }
}

struct grid_kind {
  // Used both as the source key and as the Tiled layer name.
  const char* name;
  // The range allowed for a value of this grid.
  int lo, hi;
  std::function<int(const zone_map&, int, int)> get;
  std::function<void(zone_map&, int, int, int)> set;
};

const std::vector<grid_kind>& grid_kinds() {
  // Terrain holds 16-bit signed values, and the other three grids hold bytes.
  static const std::vector<grid_kind> k = {
      {"floor", 0, 255, [](const zone_map& m, int x, int y) { return int(m.floor[x][y]); },
       [](zone_map& m, int x, int y, int v) { m.floor[x][y] = static_cast<uint8_t>(v); }},
      {"terrain", -32768, 32767, [](const zone_map& m, int x, int y) { return int(m.terrain[x][y]); },
       [](zone_map& m, int x, int y, int v) { m.terrain[x][y] = static_cast<int16_t>(v); }},
      {"floor_layer", 0, 255, [](const zone_map& m, int x, int y) { return int(m.floor_layer[x][y]); },
       [](zone_map& m, int x, int y, int v) { m.floor_layer[x][y] = static_cast<uint8_t>(v); }},
      {"light", 0, 255, [](const zone_map& m, int x, int y) { return int(m.light[x][y]); },
       [](zone_map& m, int x, int y, int v) { m.light[x][y] = static_cast<uint8_t>(v); }},
  };
  return k;
}

std::string read_whole_file(const std::string& path) {
  std::string bytes;
  // The error names the path that could not be read.
  if (!kit::read_whole_file(path, bytes)) throw source_error(path + ": cannot be opened");
  return bytes;
}

json parse_json(const std::string& text, const std::string& where) {
  try {
    // Exceptions are on and comments are allowed, and a parse error becomes a source_error under
    // the given name.
    return json::parse(text, nullptr, true, true);
  } catch (const json::parse_error& e) {
    throw source_error(where + ": " + e.what());
  }
}

// Members of a Tiled map's objects, each type checked: a map edited by hand or by another tool
// may hold anything.
bool tiled_flag(const json& obj, const char* key, const std::string& where) {
  // A missing key reads as false.
  if (!obj.contains(key)) return false;
  if (!obj[key].is_boolean()) fail(where + "." + key, "expected true or false");
  return obj[key].get<bool>();
}

std::string tiled_text(const json& obj, const char* key, const std::string& where) {
  // A missing key reads as empty, so a layer with no type is skipped as not a tile layer.
  if (!obj.contains(key)) return std::string();
  if (!obj[key].is_string()) fail(where + "." + key, "expected a text");
  return obj[key].get<std::string>();
}

const json& tiled_object(const json& v, const std::string& where) {
  if (!v.is_object()) fail(where, "expected an object");
  return v;
}

// Tile layers of a Tiled map (orthogonal, 128 x 128, not infinite, CSV data) named like the
// grids. A cell holds its tile's number within its tileset (gid - firstgid); an empty cell is 0.
void read_tiled_map(zone_map& m, const json& map, const std::string& where, std::set<std::string>& given) {
  // The map must be an object with a layers list.
  if (!map.is_object() || !map.contains("layers")) fail(where, "not a Tiled map");
  if (tiled_flag(map, "infinite", where)) fail(where, "infinite Tiled maps are not supported");
  constexpr int64_t largest_gid = 0x0fffffff;  // the bits above hold the flip flags
  constexpr size_t any_count = std::numeric_limits<size_t>::max();
  std::vector<int64_t> firstgids;
  if (map.contains("tilesets")) {
    const json& sets = array_of(map["tilesets"], where + ".tilesets", 0, any_count);
    for (size_t i = 0; i < sets.size(); ++i) {
      const std::string w = where + ".tilesets[" + std::to_string(i) + "]";
      const json& ts = tiled_object(sets[i], w);
      // A missing firstgid counts as 1.
      firstgids.push_back(ts.contains("firstgid") ? whole_number(ts["firstgid"], w + ".firstgid", 1, largest_gid) : 1);
    }
  }
  // Sorted, so that the loop in local_id keeps the largest firstgid not above the gid.
  std::sort(firstgids.begin(), firstgids.end());
  // With firstgids {1, 257}: gid 300 gives 300 - 257 = 43, gid 5 gives 4, and a flipped 0x80000005
  // is masked to 5, which gives 4. An empty cell, 0, stays 0.
  auto local_id = [&](int64_t gid) -> int64_t {
    gid &= largest_gid;
    if (gid == 0) return 0;
    int64_t first = 1;
    for (int64_t f : firstgids)
      if (f <= gid) first = f;
    return gid - first;
  };
  const json& layers = array_of(map["layers"], where + ".layers", 0, any_count);
  for (size_t i = 0; i < layers.size(); ++i) {
    const json& layer = tiled_object(layers[i], where + ".layers[" + std::to_string(i) + "]");
    const std::string lw = where + ".layers[" + std::to_string(i) + "]";
    // Object, image and group layers are skipped.
    if (tiled_text(layer, "type", lw) != "tilelayer") continue;
    const std::string name = tiled_text(layer, "name", lw);
    const grid_kind* kind = nullptr;
    for (const auto& k : grid_kinds())
      if (name == k.name) kind = &k;
    const std::string w = where + " layer \"" + name + "\"";
    // A tile layer whose name is not a grid kind is an error.
    if (!kind) fail(w, "is not floor, terrain, floor_layer or light");
    // given is shared with read_layer, so a grid that also appears inline fails there.
    if (given.count(name)) fail(w, "is given twice");
    given.insert(name);
    // Both width and height must be exactly 128.
    for (const char* side : {"width", "height"})
      if (!layer.contains(side) || !layer[side].is_number_integer() || layer[side].get<int64_t>() != zone_tiles)
        fail(w, "must be 128 x 128 tiles");
    // Base64 or compressed data comes as a string and fails here.
    if (!layer.contains("data") || !layer["data"].is_array()) fail(w, "needs its data as a list (CSV layer format)");
    const json& data = array_of(layer["data"], w + ".data", 128 * 128, 128 * 128);
    for (int y = 0; y < zone_tiles; ++y)
      for (int x = 0; x < zone_tiles; ++x) {
        const std::string cw = w + " tile (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        // Data is row-major: cell (x, y) sits at y * 128 + x. Raw gids may use the full unsigned
        // 32-bit range before masking.
        const int64_t v = local_id(whole_number(data[y * zone_tiles + x], cw, 0, 0xffffffffLL));
        // The range is checked on the local id, for example 0..255 for floor.
        if (v < kind->lo || v > kind->hi) fail(cw, std::to_string(v) + " is out of range");
        kind->set(m, x, y, static_cast<int>(v));
      }
  }
}

// ---- layers ---------------------------------------------------------------------------------

json print_layer(const zone_map& m, const zone_map& fresh) {
  // Each part is printed only when it differs from the fresh layer, so a layer equal to the fresh
  // one prints as {}.
  json out = json::object();
  for (const auto& k : grid_kinds()) {
    auto get = [&](int x, int y) { return k.get(m, x, y); };
    auto get_fresh = [&](int x, int y) { return k.get(fresh, x, y); };
    json rows = print_grid(get);
    // Printed rows are compared, so a grid is printed whole or not at all.
    if (rows != print_grid(get_fresh)) out[k.name] = std::move(rows);
  }
  print_fields(out, m, fresh, map_fields());

  // Entry 0 of the fresh layer stands for every fresh entry.
  coded_rect specials[zone_special_rects], fresh_special{fresh.special_rects[0], fresh.special_codes[0]};
  for (int i = 0; i < zone_special_rects; ++i) specials[i] = {m.special_rects[i], m.special_codes[i]};
  json list = print_list(specials, zone_special_rects, fresh_special, coded_rect_fields());
  if (!list.empty()) out["special_rects"] = std::move(list);

  coded_rect regions[zone_region_rects], fresh_region{fresh.region_rects[0], fresh.region_codes[0]};
  for (int i = 0; i < zone_region_rects; ++i) regions[i] = {m.region_rects[i], m.region_codes[i]};
  list = print_list(regions, zone_region_rects, fresh_region, coded_rect_fields());
  if (!list.empty()) out["regions"] = std::move(list);

  list = print_list(m.waypoints, zone_waypoints, fresh.waypoints[0], waypoint_fields());
  if (!list.empty()) out["waypoints"] = std::move(list);
  list = print_list(m.routes, zone_patrol_routes, fresh.routes[0], route_fields());
  if (!list.empty()) out["routes"] = std::move(list);

  auto print_texts = [&](const char* key, const char* text_key, const point* at, auto texts, int n,
                         const point& fresh_at) {
    json l = json::array();
    for (int i = 0; i < n; ++i) {
      const std::string t = text_of(texts[i]);
      // An entry is printed unless its place is the fresh one and its text is empty, and it always
      // carries both "at" and the text.
      if (same_point(at[i], fresh_at) && t.empty()) continue;
      json e = json::object();
      e["index"] = i;
      e["at"] = point_json(at[i]);
      e[text_key] = t;
      l.push_back(std::move(e));
    }
    if (!l.empty()) out[key] = std::move(l);
  };
  print_texts("texts", "text", m.text_locs, m.texts, zone_placed_texts, fresh.text_locs[0]);
  print_texts("places", "name", m.place_locs, m.place_names, zone_map_places, fresh.place_locs[0]);
  return out;
}

// The Tiled map is read first, then inline grids, then scalar fields, then the lists and texts.
void read_layer(zone_map& m, const json& in, const std::string& where, const std::string& folder) {
  std::set<std::string> known =
      names_of(map_fields(), {"tiled", "special_rects", "regions", "waypoints", "routes", "texts", "places"});
  for (const auto& k : grid_kinds()) known.insert(k.name);
  check_keys(in, where, known);

  std::set<std::string> given;
  if (in.contains("tiled")) {
    const json& t = in["tiled"];
    if (t.is_string()) {
      // A path is taken relative to the source file's folder.
      const std::string path = folder + t.get<std::string>();
      read_tiled_map(m, parse_json(read_whole_file(path), path), path, given);
    } else {
      // An embedded object is read as the Tiled map itself.
      read_tiled_map(m, t, where + ".tiled", given);
    }
  }
  for (const auto& k : grid_kinds()) {
    if (!in.contains(k.name)) continue;
    // Each grid may come from the Tiled map or inline, but not from both.
    if (given.count(k.name)) fail(where + "." + k.name, "is also given by the Tiled map");
    read_grid(in[k.name], where + "." + k.name, k.lo, k.hi, [&](int x, int y, int v) { k.set(m, x, y, v); });
  }
  read_fields(m, in, where, map_fields());

  // The existing rects and codes are copied in, so entries the source leaves out keep their
  // values. They are copied back after read_list.
  auto read_coded = [&](const char* key, int_rect* rects_out, int16_t* codes, int n) {
    if (!in.contains(key)) return;
    std::vector<coded_rect> list(n);
    for (int i = 0; i < n; ++i) list[i] = {rects_out[i], codes[i]};
    read_list(list.data(), n, in[key], where + "." + key, coded_rect_fields());
    for (int i = 0; i < n; ++i) rects_out[i] = list[i].rect, codes[i] = list[i].code;
  };
  read_coded("special_rects", m.special_rects, m.special_codes, zone_special_rects);
  read_coded("regions", m.region_rects, m.region_codes, zone_region_rects);
  if (in.contains("waypoints"))
    read_list(m.waypoints, zone_waypoints, in["waypoints"], where + ".waypoints", waypoint_fields());
  if (in.contains("routes")) read_list(m.routes, zone_patrol_routes, in["routes"], where + ".routes", route_fields());

  // Same index rules as read_list, without a lower limit; "at" and the text are written only when
  // given.
  auto read_texts = [&](const char* key, const char* text_key, point* at, auto& texts, int n) {
    if (!in.contains(key)) return;
    const std::string w = where + "." + key;
    array_of(in[key], w, 0, n);
    std::vector<bool> used(n, false);
    int next = 0;
    for (size_t k = 0; k < in[key].size(); ++k) {
      const json& e = in[key][k];
      const std::string ew = w + "[" + std::to_string(k) + "]";
      check_keys(e, ew, {"index", "at", text_key});
      // An entry without "index" takes the one after the previous entry's.
      const int i = e.contains("index") ? static_cast<int>(whole_number(e["index"], ew + ".index", 0, n - 1)) : next;
      if (i >= n) fail(ew, "no room: the list holds " + std::to_string(n));
      if (used[i]) fail(ew, "index " + std::to_string(i) + " is given twice");
      used[i] = true;
      if (e.contains("at")) at[i] = read_point(e["at"], ew + ".at");
      if (e.contains(text_key)) read_text(texts[i], e[text_key], ew + "." + text_key);
      next = i + 1;
    }
  };
  read_texts("texts", "text", m.text_locs, m.texts, zone_placed_texts);
  read_texts("places", "name", m.place_locs, m.place_names, zone_map_places);
}

// ---- the campaign ---------------------------------------------------------------------------

struct campaign {
  // Both records live on the heap, since a zone record is 284652 bytes.
  std::unique_ptr<campaign_header_record> header = std::make_unique<campaign_header_record>();
  std::vector<std::unique_ptr<zone_record>> zones;
};

// "maps/a.json" gives "maps/"; a path without a slash gives "", so paths stay relative to the
// current folder.
std::string folder_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

campaign read_source(const json& src, const std::string& folder) {
  campaign c;
  // Header values the source leaves out keep their constructed ones.
  construct_campaign_header(*c.header);
  check_keys(src, "campaign", {"zone_count", "reserved", "reserved_words", "zones", "header_entries"});
  if (!src.contains("zones")) fail("campaign", "needs a list of zones");
  // At least one zone, at most max_zones.
  const json& zones = array_of(src["zones"], "campaign.zones", 1, max_zones);
  // By default the header counts the zones listed.
  c.header->zone_count = static_cast<int16_t>(zones.size());
  if (src.contains("zone_count"))
    c.header->zone_count = static_cast<int16_t>(whole_number(src["zone_count"], "campaign.zone_count", 0, max_zones));
  if (src.contains("reserved")) c.header->reserved = number_as<int16_t>(src["reserved"], "campaign.reserved");
  if (src.contains("reserved_words")) {
    // Exactly 25 words.
    const json& r = array_of(src["reserved_words"], "campaign.reserved_words", 25, 25);
    for (int i = 0; i < 25; ++i)
      c.header->reserved_words[i] = number_as<int16_t>(r[i], "campaign.reserved_words[" + std::to_string(i) + "]");
  }

  // Keys a zone may hold: its own fields, its header entry's fields, and its four lists.
  std::set<std::string> zone_keys = names_of(zone_fields(), {"layers", "items", "objects", "creatures"});
  for (const auto& f : entry_fields()) zone_keys.insert(f.name);
  for (size_t n = 0; n < zones.size(); ++n) {
    const std::string w = "zones[" + std::to_string(n) + "]";
    const json& z = zones[n];
    check_keys(z, w, zone_keys);
    auto rec = std::make_unique<zone_record>();
    // Each zone starts from a freshly constructed record, so anything left out keeps the fresh
    // value.
    construct_zone_record(*rec);
    // Zone n's name, position and travel group go into header entry n.
    read_fields(c.header->zones[n], z, w, entry_fields());
    read_fields(*rec, z, w, zone_fields());
    if (z.contains("layers")) {
      // Up to zone_layers layers; layers left out stay fresh.
      const json& layers = array_of(z["layers"], w + ".layers", 1, zone_layers);
      for (size_t l = 0; l < layers.size(); ++l)
        read_layer(rec->maps[l], layers[l], w + ".layers[" + std::to_string(l) + "]", folder);
    }
    if (z.contains("items")) read_list(rec->items, zone_item_placements, z["items"], w + ".items", item_fields());
    if (z.contains("objects"))
      read_list(rec->objects, zone_object_placements, z["objects"], w + ".objects", object_fields());
    if (z.contains("creatures"))
      read_list(rec->creatures, zone_creature_starts, z["creatures"], w + ".creatures", creature_fields());
    // What the game would misread (a thing off the map, on a layer the zone lacks, a reversed
    // rectangle, a code out of range) is refused here rather than met in play.
    const std::vector<std::string> faults = find_zone_record_faults(*rec);
    if (!faults.empty()) {
      std::string all;
      // All faults are joined with "; " into one error for the zone.
      for (const std::string& f : faults) all += (all.empty() ? "" : "; ") + f;
      fail(w, all);
    }
    c.zones.push_back(std::move(rec));
  }
  // The game reads as many zones as the header lists: a different count loses zones or reads
  // past the file's end.
  if (c.header->zone_count != static_cast<int>(zones.size()))
    fail("campaign.zone_count",
         std::to_string(c.header->zone_count) + " differs from the " + std::to_string(zones.size()) + " zones listed");
  // Header lines of zones the file does not hold (rare, but a file may carry them): they
  // follow the listed zones and never reach back over one.
  if (src.contains("header_entries"))
    read_list(c.header->zones, max_zones, src["header_entries"], "campaign.header_entries", entry_fields(),
              static_cast<int>(zones.size()));
  return c;
}

json print_source(const campaign& c) {
  json src = json::object();
  // The fresh header and zone are built the same way read_source builds them, so leaving out equal
  // values loses nothing.
  campaign_header_record fresh_header;
  construct_campaign_header(fresh_header);
  auto fresh = std::make_unique<zone_record>();
  construct_zone_record(*fresh);

  // The zone count is always printed, even when it equals the number of zones.
  src["zone_count"] = c.header->zone_count;
  if (c.header->reserved != 0) src["reserved"] = c.header->reserved;
  bool reserved = false;
  for (int16_t w : c.header->reserved_words) reserved |= w != 0;
  // All 25 words are printed once any of them is nonzero, since the reader takes exactly 25.
  if (reserved) {
    json r = json::array();
    for (int16_t w : c.header->reserved_words) r.push_back(w);
    src["reserved_words"] = r;
  }
  json zones = json::array();
  for (size_t n = 0; n < c.zones.size(); ++n) {
    const zone_record& z = *c.zones[n];
    json out = json::object();
    // Header entry n is compared with fresh entry n, not with entry 0.
    print_fields(out, c.header->zones[n], fresh_header.zones[n], entry_fields());
    print_fields(out, z, *fresh, zone_fields());
    json layers = json::array();
    for (int l = 0; l < zone_layers; ++l) layers.push_back(print_layer(z.maps[l], fresh->maps[l]));
    while (!layers.empty() && layers.back().empty()) layers.erase(layers.size() - 1);
    if (!layers.empty()) out["layers"] = std::move(layers);
    json list = print_list(z.items, zone_item_placements, fresh->items[0], item_fields());
    if (!list.empty()) out["items"] = std::move(list);
    list = print_list(z.objects, zone_object_placements, fresh->objects[0], object_fields());
    if (!list.empty()) out["objects"] = std::move(list);
    list = print_list(z.creatures, zone_creature_starts, fresh->creatures[0], creature_fields());
    if (!list.empty()) out["creatures"] = std::move(list);
    zones.push_back(std::move(out));
  }
  src["zones"] = std::move(zones);
  json extra = json::array();
  // Header entries past the zones held are printed only when they differ from fresh.
  for (int n = static_cast<int>(c.zones.size()); n < max_zones; ++n) {
    json e = json::object();
    e["index"] = n;
    print_fields(e, c.header->zones[n], fresh_header.zones[n], entry_fields());
    if (e.size() > 1) extra.push_back(std::move(e));
  }
  if (!extra.empty()) src["header_entries"] = std::move(extra);
  return src;
}

// Lays a value out inline when it fits in a line, else one member per line: points and short
// placements stay on one line, tile rows each get their own.
void layout(std::string& out, const json& v, int indent) {
  // Lines up to 120 columns, indent included, stay on one line.
  constexpr size_t width = 120;
  // The replace handler turns bytes that are not UTF-8 in record texts into replacement characters
  // instead of throwing.
  const std::string inline_text = v.dump(-1, ' ', false, json::error_handler_t::replace);
  const bool container = v.is_array() || v.is_object();
  if (!container) {
    out += inline_text;
    return;
  }
  {
    // nlohmann prints "a":1 and [1,2]; a space after each separator reads better.
    std::string spaced;
    // String state is tracked so commas and colons inside texts get no added space.
    bool in_string = false, escaped = false;
    for (char ch : inline_text) {
      spaced += ch;
      if (in_string) {
        if (escaped)
          escaped = false;
        else if (ch == '\\')
          escaped = true;
        else if (ch == '"')
          in_string = false;
      } else if (ch == '"') {
        in_string = true;
      } else if (ch == ',' || ch == ':') {
        spaced += ' ';
      }
    }
    // An empty container always stays inline.
    if (v.empty() || indent + spaced.size() <= width) {
      out += spaced;
      return;
    }
  }
  // Otherwise each member goes on its own line, indented two more.
  const std::string pad(indent + 2, ' ');
  out += v.is_array() ? "[\n" : "{\n";
  size_t i = 0;
  for (auto it = v.begin(); it != v.end(); ++it, ++i) {
    out += pad;
    // Keys are dumped through json so they are quoted and escaped.
    if (v.is_object()) out += json(it.key()).dump() + ": ";
    layout(out, *it, indent + 2);
    if (i + 1 < v.size()) out += ",";
    out += "\n";
  }
  out += std::string(indent, ' ') + (v.is_array() ? "]" : "}");
}

void build(const std::string& source_path, const std::string& out_path) {
  const json src = parse_json(read_whole_file(source_path), source_path);
  const campaign c = read_source(src, folder_of(source_path));
  std::string bytes;
  // The file is the header followed by each zone's bytes, one after another.
  bytes.append(reinterpret_cast<const char*>(c.header.get()), sizeof(campaign_header_record));
  for (const auto& z : c.zones) bytes.append(reinterpret_cast<const char*>(z.get()), sizeof(zone_record));
  // A name of this run's own: two builds writing the same file never share a half-written one.
  const std::string temp = out_path + ".new." + std::to_string(kit::process_id());
  // The finished bytes are written to the temporary name and then moved over the output. On any
  // failure the temporary file is removed.
  if (!kit::write_whole_file(temp, bytes.data(), bytes.size()) || !kit::move_entry(temp, out_path)) {
    kit::remove_file(temp);
    throw source_error(out_path + ": cannot be written");
  }
}

// Prints the file as its source. What build would refuse to make, and a header naming zones
// the file does not hold, are still printed (an author mends them in the source), each with a
// warning in `warnings`.
std::string print(const std::string& file_path, std::vector<std::string>& warnings) {
  const std::string bytes = read_whole_file(file_path);
  // The size must be the header plus a whole number of zones.
  if (bytes.size() < sizeof(campaign_header_record) ||
      (bytes.size() - sizeof(campaign_header_record)) % sizeof(zone_record) != 0)
    throw source_error(file_path + ": " + std::to_string(bytes.size()) +
                       " bytes is not a 4456-byte header followed by whole 284652-byte zones");
  const size_t count = (bytes.size() - sizeof(campaign_header_record)) / sizeof(zone_record);
  // Between 1 and max_zones zones.
  if (count < 1 || count > static_cast<size_t>(max_zones))
    throw source_error(file_path + ": holds " + std::to_string(count) + " zones; 1 to 100 are possible");
  campaign c;
  // Records are filled straight from the file's bytes.
  std::memcpy(c.header.get(), bytes.data(), sizeof(campaign_header_record));
  for (size_t n = 0; n < count; ++n) {
    auto z = std::make_unique<zone_record>();
    std::memcpy(z.get(), bytes.data() + sizeof(campaign_header_record) + n * sizeof(zone_record), sizeof(zone_record));
    c.zones.push_back(std::move(z));
  }
  // A header listing more zones than the file holds gives a warning here, and a header listing
  // fewer fails the read-back below.
  if (c.header->zone_count > static_cast<int>(count))
    warnings.push_back("the header lists " + std::to_string(c.header->zone_count) + " zones, the file holds " +
                       std::to_string(count));
  const json src = print_source(c);
  try {
    // The printed source is read back under build's checks, and any failure becomes a warning. No
    // folder is needed, since a printed source names no Tiled file.
    read_source(src, std::string());
  } catch (const source_error& e) {
    warnings.push_back(e.what());
  }
  std::string out;
  layout(out, src, 0);
  // Ends with a newline.
  return out + "\n";
}

int usage() {
  // Exit code 2 marks wrong usage, apart from the 1 that errors give.
  std::fprintf(stderr,
               "usage: dv2_campaign build SOURCE.json OUTPUT.dat\n"
               "       dv2_campaign print CAMPAIGN.dat [SOURCE.json]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // args[0] is the program itself.
  const std::vector<std::string> args = kit::program_arguments(argc, argv);
  if (args.size() < 3) return usage();
  const std::string& command = args[1];
  try {
    // build needs exactly two paths; with any other count it falls through to usage.
    if (command == "build" && args.size() == 4) {
      build(args[2], args[3]);
      return 0;
    }
    if (command == "print" && (args.size() == 3 || args.size() == 4)) {
      std::vector<std::string> warnings;
      const std::string text = print(args[2], warnings);
      // Without an output path the text goes to standard output.
      if (args.size() == 3) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
      } else if (!kit::write_whole_file(args[3], text.data(), text.size())) {
        throw source_error(args[3] + ": cannot be written");
      }
      // Warnings follow the output, which is written all the same, and any warning makes the exit
      // code 1.
      for (const std::string& w : warnings)
        std::fprintf(stderr, "dv2_campaign: warning: %s: %s\n", args[2].c_str(), w.c_str());
      return warnings.empty() ? 0 : 1;
    }
  } catch (const source_error& e) {
    std::fprintf(stderr, "dv2_campaign: %s\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    // Whatever the checks above missed still ends as a message, never as an abort.
    std::fprintf(stderr, "dv2_campaign: %s\n", e.what());
    return 1;
  }
  // Reached for an unknown command or a wrong argument count.
  return usage();
}
