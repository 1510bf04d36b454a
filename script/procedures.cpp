// Procedure table and dispatcher (see script/procedures.h).
#include "script/procedures.h"

#include <string>

#include "rules/groups.h"
#include "rules/zones.h"
#include "script/interpreter.h"
#include "script/play_procedures.h"
#include "script/script_errors.h"
#include "script/script_world.h"
#include "script/world_procedures.h"
#include "world/notices.h"
#include "rules/combat.h"
#include "world/message_log.h"

const procedure_row procedure_table[procedure_table_size] = {
    {"print_num", {0, -1, -1, -1, -1}},                    // 0
    {"print_nums", {0, 0, 0, -1, -1}},                     // 1
    {"print_str", {2, -1, -1, -1, -1}},                    // 2
    {"print_str_color", {2, 0, -1, -1, -1}},               // 3
    {"print_loc", {1, -1, -1, -1, -1}},                    // 4
    {"end", {-1, -1, -1, -1, -1}},                         // 5
    {"set_dialogue_pic", {0, -1, -1, -1, -1}},             // 6
    {"begin_talk_mode", {0, -1, -1, -1, -1}},              // 7
    {"set_spec_item", {0, 0, -1, -1, -1}},                 // 8
    {"alter_stat", {0, 0, 0, -1, -1}},                     // 9
    {"set_state", {0, -1, -1, -1, -1}},                    // 10
    {"run_object_animation", {0, 0, 0, -1, -1}},           // 11
    {"broadcast_char_message", {0, 0, 0, -1, -1}},         // 12
    {"broadcast_object_message", {0, 0, -1, -1, -1}},      // 13
    {"heal_nearby", {0, 0, 0, -1, -1}},                    // 14
    {"damage_nearby", {0, 0, 0, 0, -1}},                   // 15
    {"run_reverse_object_animation", {0, 0, -1, -1, -1}},  // 16
    {"open_container", {-1, -1, -1, -1, -1}},              // 17
    {"close_container", {-1, -1, -1, -1, -1}},             // 18
    {"shift_graphic", {0, -1, -1, -1, -1}},                // 19
    {"shift_destroyed_graphic", {0, -1, -1, -1, -1}},      // 20
    {"play_sound", {0, -1, -1, -1, -1}},                   // 21
    {"pc_heard_sound", {0, -1, -1, -1, -1}},               // 22
    {"set_terrain_string", {2, -1, -1, -1, -1}},           // 23
    {"set_terrain_string_range", {2, 0, -1, -1, -1}},      // 24
    {"create_text_bubble", {2, -1, -1, -1, -1}},           // 25
    {"set_speed_level", {0, 0, -1, -1, -1}},               // 26
    {"set_memory_cell", {0, 0, 0, -1, -1}},                // 27
    {"play_sound_delay", {0, 0, -1, -1, -1}},              // 28
    {"pc_heard_sound_delay", {0, 0, -1, -1, -1}},          // 29
    {"fidget", {0, 0, -1, -1, -1}},                        // 30
    {"set_facing", {0, 0, -1, -1, -1}},                    // 31
    {"do_attack", {-1, -1, -1, -1, -1}},                   // 32
    {"set_foe_target", {0, 0, -1, -1, -1}},                // 33
    {"set_friend_target", {0, 0, -1, -1, -1}},             // 34
    {"kill_char", {0, 0, -1, -1, -1}},                     // 35
    {"run_char_animation", {0, 0, 0, -1, -1}},             // 36
    {"deduct_ap", {0, -1, -1, -1, -1}},                    // 37
    {"end_combat_turn", {-1, -1, -1, -1, -1}},             // 38
    {"stop_moving", {-1, -1, -1, -1, -1}},                 // 39
    {"change_world_map", {0, -1, -1, -1, -1}},             // 40
    {"run_prison", {-1, -1, -1, -1, -1}},                  // 41
    {"sf", {0, 0, 0, -1, -1}},                             // 42
    {"clean_off_particles", {0, -1, -1, -1, -1}},          // 43
    {"add_ability", {0, 0, 0, 0, -1}},                     // 44
    {"set_floor_layer", {0, 0, 0, 0, 0}},                  // 45
    {"mission_completed", {-1, -1, -1, -1, -1}},           // 46
    {"respec_char", {0, -1, -1, -1, -1}},                  // 47
    {"change_max_health", {0, 0, -1, -1, -1}},             // 48
    {"place_particle_num", {0, 0, 0, 0, -1}},              // 49
    {"status_nearby", {0, 0, 0, 0, -1}},                   // 50
    {"set_light_level", {0, -1, -1, -1, -1}},              // 51
    {"alter_cooldowns", {0, 0, -1, -1, -1}},               // 52
    {"close_zone", {0, -1, -1, -1, -1}},                   // 53
    {"shift_view_to_char", {-1, -1, -1, -1, -1}},          // 54
    {"pause", {0, -1, -1, -1, -1}},                        // 55
    {"set_view_center", {0, 0, -1, -1, -1}},               // 56
    {"run_a_char_animation", {0, 0, 0, 0, -1}},            // 57
    {"begin_sell_mode", {0, -1, -1, -1, -1}},              // 58
    {"change_level", {0, 0, 0, 0, 0}},                     // 59
    {"set_flag", {0, 0, 0, -1, -1}},                       // 60
    {"clear_group", {-1, -1, -1, -1, -1}},                 // 61
    {"add_char_to_group", {0, 0, -1, -1, -1}},             // 62
    {"remove_char_from_group", {0, 0, -1, -1, -1}},        // 63
    {"char_clear_action", {0, -1, -1, -1, -1}},            // 64
    {"kill_object", {0, 0, -1, -1, -1}},                   // 65
    {"change_object_type", {0, 0, -1, -1, -1}},            // 66
    {"give_object_message", {0, 0, -1, -1, -1}},           // 67
    {"set_object_icon", {0, 0, -1, -1, -1}},               // 68
    {"set_object_destroyed_icon", {0, 0, -1, -1, -1}},     // 69
    {"give_char_message", {0, 0, -1, -1, -1}},             // 70
    {"set_attitude", {0, 0, -1, -1, -1}},                  // 71
    {"set_char_status", {0, 0, 0, -1, -1}},                // 72
    {"set_courage", {0, 0, -1, -1, -1}},                   // 73
    {"set_strategy", {0, 0, -1, -1, -1}},                  // 74
    {"set_aggression", {0, 0, -1, -1, -1}},                // 75
    {"erase_char", {0, -1, -1, -1, -1}},                   // 76
    {"set_name", {0, 2, -1, -1, -1}},                      // 77
    {"set_level", {0, 0, -1, -1, -1}},                     // 78
    {"alert_char", {0, -1, -1, -1, -1}},                   // 79
    {"set_object_blockage", {0, 0, -1, -1, -1}},           // 80
    {"print_big_str", {2, 0, 2, -1, -1}},                  // 81
    {"print_big_str_color", {2, 0, 2, 0, -1}},             // 82
    {"run_sparkles_on_char", {0, 0, 0, 0, -1}},            // 83
    {"run_sparkles_on_object", {0, 0, 0, 0, -1}},          // 84
    {"activate_hidden_group", {0, -1, -1, -1, -1}},        // 85
    {"award_party_xp", {0, 0, -1, -1, -1}},                // 86
    {"change_crime_level", {0, -1, -1, -1, -1}},           // 87
    {"set_obj_act_at_dist", {0, 0, -1, -1, -1}},           // 88
    {"toggle_cutscene", {0, -1, -1, -1, -1}},              // 89
    {"add_string", {0, -1, -1, -1, -1}},                   // 90
    {"remove_string", {0, -1, -1, -1, -1}},                // 91
    {"clear_strings", {-1, -1, -1, -1, -1}},               // 92
    {"cs", {-1, -1, -1, -1, -1}},                          // 93
    {"place_particle", {0, 0, 0, -1, -1}},                 // 94
    {"set_resistance", {0, 0, 0, -1, -1}},                 // 95
    {"set_summon_level", {0, 0, -1, -1, -1}},              // 96
    {"set_char_unkillable", {0, 0, -1, -1, -1}},           // 97
    {"force_char_status", {0, 0, 0, -1, -1}},              // 98
    {"set_walk_speed", {0, 0, -1, -1, -1}},                // 99
    {"proj_on_zone_loc", {0, 0, 0, 0, -1}},                // 100
    {"inc_flag", {0, 0, 0, -1, -1}},                       // 101
    {"make_zone_hostile", {-1, -1, -1, -1, -1}},           // 102
    {"toggle_quest", {0, 0, -1, -1, -1}},                  // 103
    {"change_coins", {0, -1, -1, -1, -1}},                 // 104
    {"reward_give", {0, -1, -1, -1, -1}},                  // 105
    {"take_item", {0, -1, -1, -1, -1}},                    // 106
    {"put_object_on_navpoint", {0, 0, -1, -1, -1}},        // 107
    {"revive_party", {-1, -1, -1, -1, -1}},                // 108
    {"begin_shop_mode", {2, 2, 0, 0, 0}},                  // 109
    {"set_crime_tolerance", {0, -1, -1, -1, -1}},          // 110
    {"add_range_to_group", {0, 0, 0, -1, -1}},             // 111
    {"clear_zone", {0, -1, -1, -1, -1}},                   // 112
    {"set_terrain", {0, 0, 0, 0, -1}},                     // 113
    {"set_floor", {0, 0, 0, 0, -1}},                       // 114
    {"set_act_at_dist", {0, 0, -1, -1, -1}},               // 115
    {"drop_item", {0, -1, -1, -1, -1}},                    // 116
    {"print_named_str", {0, 2, -1, -1, -1}},               // 117
    {"set_items_not_property", {-1, -1, -1, -1, -1}},      // 118
    {"heal_char", {0, 0, -1, -1, -1}},                     // 119
    {"set_walk_damage", {0, -1, -1, -1, -1}},              // 120
    {"take_num_of_item", {0, 0, -1, -1, -1}},              // 121
    {"nav_point_damage_party", {0, 0, 0, 0, 0}},           // 122
    {"set_scaling", {0, 0, -1, -1, -1}},                   // 123
    {"turret_heal", {-1, -1, -1, -1, -1}},                 // 124
    {"restore_vitality_char", {0, 0, -1, -1, -1}},         // 125
    {"set_obj_tool_difficulty", {0, 0, -1, -1, -1}},       // 126
    {"show_object_disarm_window", {0, 2, -1, -1, -1}},     // 127
    {"give_char_text_bubble", {0, 2, -1, -1, -1}},         // 128
    {"set_pc_presence", {0, 0, -1, -1, -1}},               // 129
    {"set_attack_bonus", {0, 0, -1, -1, -1}},              // 130
    {"set_new_abil", {0, 0, -1, -1, -1}},                  // 131
    {"spray_missiles", {0, 0, 0, -1, -1}},                 // 132
    {"set_boss_level", {0, 0, -1, -1, -1}},                // 133
    {"shoot_projectile", {0, 0, 0, -1, -1}},               // 134
    {"as", {0, -1, -1, -1, -1}},                           // 135
    {"rs", {0, -1, -1, -1, -1}},                           // 136
    {"particle_nearby", {0, 0, 0, 0, 0}},                  // 137
    {"loc_do_damage", {0, 0, 0, 0, 0}},                    // 138
    {"damage_char", {0, 0, 0, -1, -1}},                    // 139
    {"strip_items_away", {0, -1, -1, -1, -1}},             // 140
    {"create_missile_spiral", {0, 0, 0, 0, -1}},           // 141
    {"set_forced_abil", {0, 0, -1, -1, -1}},               // 142
    {"talk_no_exit", {0, -1, -1, -1, -1}},                 // 143
    {"clear_hints", {-1, -1, -1, -1, -1}},                 // 144
    {"pacify_nearby", {0, 0, -1, -1, -1}},                 // 145
    {"relocate_char", {0, 0, 0, 0, -1}},                   // 146
    {"telep_char_to_char", {0, 0, 0, -1, -1}},             // 147
    {"approach_zone_loc", {0, 0, 0, 0, -1}},               // 148
    {"mark_quest_dest", {0, 0, 0, 0, 0}},                  // 149
    {"remove_quest_mark", {0, 0, 0, -1, -1}},              // 150
    {"change_tag", {0, -1, -1, -1, -1}},                   // 151
    {"set_druvel_mode", {0, -1, -1, -1, -1}},              // 152
    {"assert_hint", {0, -1, -1, -1, -1}},                  // 153
    {"change_layer", {0, 0, 0, -1, -1}},                   // 154
    {"teleport_party", {0, 0, 0, -1, -1}},                 // 155
    {"teach_codex", {0, -1, -1, -1, -1}},                  // 156
    {"set_coloradj", {0, 0, -1, -1, -1}},                  // 157
    {"set_top_string", {2, -1, -1, -1, -1}},               // 158
    {"toggle_quest_vis", {0, 0, -1, -1, -1}},              // 159
    {"run_text_on_char", {0, 2, 0, -1, -1}},               // 160
    {"set_port_source", {0, 0, 0, 0, -1}},                 // 161
    {"set_port_dest", {0, 0, 0, 0, -1}},                   // 162
    {"run_port", {-1, -1, -1, -1, -1}},                    // 163
};

// Every argument position must carry what the procedure's row asks for: nothing, a number, a
// location, or a string (a literal or a string variable).
bool procedure_arguments_fit(int index, const procedure_args& args) {
  if (index < 0 || index >= procedure_count) return false;
  const procedure_row& row = procedure_table[index];
  for (int i = 0; i < procedure_argument_count; ++i) {
    const int wanted = row.params[i];
    const int16_t got = args.kinds[i];
    const bool ok = wanted == 2 ? (got == arg_literal || got == arg_string_var) : got == wanted;
    if (!ok) return false;
  }
  return true;
}

// Which scripts a procedure serves. Most serve every kind; these act on the owner object, the
// owner creature, the owner's position, or the conversation in progress.
const char* procedure_kind_refusal(int index, int16_t kind) {
  enum serves { objects, creatures_only, creatures_and_objects, dialogues, state_keepers };
  struct rule {
    int16_t index;
    serves who;
  };
  static constexpr rule rules[] = {
      {11, objects}, {16, objects}, {17, objects}, {18, objects}, {19, objects}, {20, objects},
      {51, objects}, {120, objects},
      {32, creatures_only}, {36, creatures_only}, {37, creatures_only}, {38, creatures_only},
      {39, creatures_only}, {124, creatures_only},
      {12, creatures_and_objects}, {13, creatures_and_objects}, {14, creatures_and_objects},
      {15, creatures_and_objects}, {22, creatures_and_objects}, {25, creatures_and_objects},
      {29, creatures_and_objects}, {50, creatures_and_objects}, {116, creatures_and_objects},
      {141, creatures_and_objects}, {145, creatures_and_objects},
      {90, dialogues}, {91, dialogues}, {92, dialogues}, {93, dialogues}, {135, dialogues},
      {136, dialogues}, {151, dialogues},
      // set_state: only zone, creature and object scripts have a state to set.
      {10, state_keepers},
  };
  static const char* const call_error = " Error: Procedure call error in line ";
  for (const rule& r : rules) {
    if (r.index != index) continue;
    switch (r.who) {
      case objects: return kind == script_kind_object ? nullptr : call_error;
      case creatures_only: return kind == script_kind_creature ? nullptr : call_error;
      case creatures_and_objects:
        return kind == script_kind_creature || kind == script_kind_object ? nullptr : call_error;
      case dialogues:
        return kind == script_kind_dialogue ? nullptr : " Error: Dialogue-only procedure in line ";
      case state_keepers:
        return kind == script_kind_zone || kind == script_kind_creature || kind == script_kind_object ? nullptr
                                                                                                       : call_error;
    }
  }
  return nullptr;
}

namespace {

// Zone, creature and object scripts have an owner that keeps a current state; dialogue
// scripts, data files and text libraries have none.
bool owner_keeps_state(const script_record& r) {
  return r.kind == script_kind_zone || (r.kind == script_kind_creature && creature_slot_in_range(r.owner)) ||
         (r.kind == script_kind_object && object_slot_in_range(r.owner));
}

enum : int {
  proc_print_num = 0,
  proc_print_nums = 1,
  proc_set_state = 10,
  proc_clear_group = 61,
  proc_add_char_to_group = 62,
  proc_remove_char_from_group = 63,
  proc_add_range_to_group = 111,
};

}  // namespace

int creature_or_owner(const script_record& r, int x) {
  if (x == -1) x = r.kind == script_kind_creature ? r.owner : -1;
  return creature_slot_in_range(x) ? x : -1;
}

bool procedure_call_error(script_record& record, int line) {
  script_error(record, " Error: Procedure call error in line ", line, log_normal);
  return true;
}

bool run_script_procedure(script_record& record, int index, int line, const procedure_args& args) {
  if (index < 0 || index >= procedure_count) {
    add_log_line("Peculiar error. Undefined function called.", log_red);
    return true;
  }
  if (!procedure_arguments_fit(index, args)) {
    script_error(record, " Error: Wrong number/type of procedure parameters in line ", line, log_normal);
    return true;
  }
  if (const char* refusal = procedure_kind_refusal(index, record.kind)) {
    script_error(record, refusal, line, log_normal);
    return true;
  }
  switch (index) {
    case proc_print_num: {
      const std::string text = "Debug Value: " + std::to_string(args.values[0]);
      add_log_line(text.c_str(), log_debug);
      return false;
    }
    case proc_print_nums: print_nums(args.values[0], args.values[1], args.values[2], 0); return false;
    case proc_set_state:
      if (args.values[0] < 2) {
        add_log_line("Error: Can't use set_state with value below 2.", log_red);
        return false;
      }
      // An owner slot out of its table keeps no state either (the kinds without one were
      // refused above).
      if (!owner_keeps_state(record)) return procedure_call_error(record, line);
      set_owner_script_state(record, args.values[0]);
      return true;
    case proc_clear_group: clear_group(); return false;
    case proc_add_char_to_group:
    case proc_remove_char_from_group: {
      const int c = creature_or_owner(record, args.values[0]);
      if (c < 0) return procedure_call_error(record, line);
      if (index == proc_add_char_to_group)
        add_char_to_group(static_cast<int16_t>(c), args.values[1]);
      else
        remove_char_from_group(static_cast<int16_t>(c), args.values[1]);
      return false;
    }
    case proc_add_range_to_group:
      add_range_to_group(args.values[0], args.values[1], args.values[2]);
      return false;
    default: {
      bool ends_run = false;
      if (run_world_procedure(record, index, line, args, ends_run)) return ends_run;
      if (run_play_procedure(record, static_cast<int16_t>(index), line, args, ends_run)) return ends_run;
      // Every index of the table has its procedure; reaching here is a fault of the engine.
      add_log_line("Peculiar error. Undefined function called.", log_red);
      return true;
    }
  }
}
