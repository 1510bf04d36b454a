// Definition-field keyword tables (see script/definition_fields.h). The words are the keys of
// the definition records, in record order; the definition reader maps each index to its field.
#include "script/definition_fields.h"

// Single-value fields, and `import`, which copies a whole record of the block's kind.
const char* const numeric_definition_fields[numeric_definition_field_count] = {
    "import", "tmp_icon_width", "tmp_icon_height", "tmp_horiz_offset", "tmp_invertible_lr",
    "tmp_all_in_one_sheet", "cr_graphic_template", "cr_graphic_sheet", "cr_graphic_coloradj",
    "cr_graphic_appearadj", "cr_alt_missile_template", "cr_base_health", "cr_base_vitality", "cr_bonus_aps",
    "cr_regen_rate", "cr_default_attitude", "cr_default_strategy", "cr_default_courage",
    "cr_default_aggression", "cr_walk_speed", "cr_base_level", "cr_size", "cr_species", "cr_sound_when_slain",
    "cr_effect_when_slain", "cr_stain_when_slain", "cr_missile_firing_height", "cr_multiple_facings",
    "cr_horiz_adjust", "cr_vert_adjust", "cr_scaling", "cr_summonable", "fl_graphic_template",
    "fl_graphic_sheet", "fl_graphic_coloradj", "fl_graphic_appearadj", "fl_graphic_ed_template",
    "fl_graphic_ed_sheet", "fl_which_icon", "fl_editor_icon", "fl_num_anim_steps", "fl_block_rect1_top",
    "fl_block_rect1_left", "fl_block_rect1_bottom", "fl_block_rect1_right", "fl_block_rect2_top",
    "fl_block_rect2_left", "fl_block_rect2_bottom", "fl_block_rect2_right", "fl_blockage_type1",
    "fl_blockage_type2", "fl_surface_type", "fl_shortcut_key", "fl_is_set", "tr_graphic_template",
    "tr_graphic_sheet", "tr_graphic_coloradj", "tr_graphic_appearadj", "tr_graphic_ed_template",
    "tr_graphic_ed_sheet", "tr_editor_icon", "tr_first_icon", "tr_second_icon", "tr_first_icon_offset_x",
    "tr_first_icon_offset_y", "tr_second_icon_offset_x", "tr_second_icon_offset_y", "tr_upper_left_point_x",
    "tr_upper_left_point_y", "tr_num_anim_steps", "tr_block_rect1_top", "tr_block_rect1_left",
    "tr_block_rect1_bottom", "tr_block_rect1_right", "tr_block_rect2_top", "tr_block_rect2_left",
    "tr_block_rect2_bottom", "tr_block_rect2_right", "tr_blockage_type1", "tr_blockage_type2",
    "tr_suppress_floor", "tr_surface_type", "tr_shortcut_key", "tr_terrain_vertical_offset",
    "tr_terrain_trait", "tr_light_radius", "it_graphic_template", "it_graphic_sheet", "it_graphic_coloradj",
    "it_graphic_appearadj", "it_which_icon_ground", "it_which_icon_inven", "it_variety", "it_protection",
    "it_charges", "it_weight", "it_level", "it_ability", "it_min_str", "it_min_dex", "it_min_int",
    "it_duelist", "it_stalker", "it_shaman", "it_sorceress", "it_artificer", "it_value",
    "it_abil_work_in_pack", "it_extra_description", "it_can_augment", "ob_object_type", "ob_graphic_template",
    "ob_graphic_sheet", "ob_graphic_coloradj", "ob_graphic_appearadj", "ob_base_icon_num",
    "ob_num_anim_steps", "ob_anim_in_reverse", "ob_which_icon_destroyed", "ob_num_anim_steps_destroyed",
    "ob_width", "ob_height", "ob_blockage_type", "ob_block_move_when_destroyed", "ob_in_space_offset_x",
    "ob_in_space_offset_y", "ob_start_health", "ob_sound_when_slain", "ob_effect_when_slain",
    "ob_part_of_terrain", "ob_light_level", "ob_glow_type", "ob_glow_trans", "ob_glow_offset",
    "ob_graphic_effect", "ab_abil_type", "ab_base_cooldown", "ab_fatigue_cost", "ab_skill_ability_linked_to",
    "ab_attack_type", "ab_uses_weapon", "ab_range", "ab_ability_sound", "ab_when_use", "sfx_particle_type",
    "sfx_particle_movement", "sfx_graphic_template", "sfx_graphic_sheet", "sfx_graphic_coloradj",
    "sfx_graphic_appearadj", "sfx_ms_per_step", "sfx_sfx_sound", "sfx_step_special_thing_on",
    "sfx_sfx_effect", "sfx_amount_of_effect", "proj_graphic_template", "proj_graphic_sheet",
    "proj_graphic_coloradj", "proj_speed", "proj_draw_type", "proj_graphic_type", "proj_flight_type",
    "proj_start_height", "proj_glowing_nimbus", "proj_missile_nimbus", "proj_missile_nimbus_num",
    "proj_missile_nimbus_range", "proj_translucence", "proj_rotation_speed", "proj_particle_shedded",
    "proj_shed_chance", "proj_impact_sound",
};

// Fields with an index: `cr_statistic 3 = 12;`.
const char* const array_definition_fields[array_definition_field_count] = {
    "tmp_num_icons", "cr_resistances", "cr_statistic", "cr_abil_num", "cr_abil_level",
    "cr_abil_casting_sound", "cr_abil_pose_for_casting", "cr_abil_time_per_step", "cr_abil_step_of_launch",
    "cr_abil_anim_in_reverse", "cr_abil_start_level", "cr_start_item", "cr_start_item_chance",
    "it_stats_to_affect", "it_stats_addition", "ab_node_type", "ab_node_effect_type", "ab_node_base_amount",
    "ab_node_amount_per_level", "ab_node_percent_per_level", "ab_node_min_training", "ab_node_max_training",
    "ab_node_require_hit", "ab_node_hold_abil", "ab_node_effect_range", "ab_node_probability",
    "ab_node_prob_per_train_level", "ab_node_force_if_last_node", "ab_node_sound",
};

// Text fields.
const char* const string_definition_fields[string_definition_field_count] = {
    "tmp_name", "cr_name", "cr_default_script", "fl_name", "tr_name", "it_name", "ob_name",
    "ob_default_script", "ab_name", "sfx_name", "proj_name",
};
