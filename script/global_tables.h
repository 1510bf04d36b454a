#pragma once
// The start-of-run construction: every fixed global table of the game put into its initial
// state, each by its owning module, in one fixed order. The program entry runs it once before
// anything else; tests run it to reset the world between cases.
//
// Each module that owns tables gives a construct_<module>_tables() (or its own clear function)
// and adds one call to one of the three groups below, in the order the tables are listed there.

// Everything: every seam's table filled by the floor above it (the *_seam.h headers), then the
// reading tables, the play tables and the world tables.
void construct_global_tables();

// The tables that reading a data folder uses: definitions, scripts and text libraries,
// dialogue, the message log and the drawing tables the picture checks ask. The data checker
// (dv2_check), a fresh process, constructs not even these: the program image already holds
// what this construction writes, which tests/tools/dv2_check_tables_test.cpp keeps true.
void construct_reading_tables();

// The rules' and the screens' own state: abilities and combat, the main loop and its timers
// (construct_rules_tables, rules/floor_tables.h), and every screen of the interface.
void construct_play_tables();

// The live world's tables are the rules floor's to list: construct_world_tables in
// rules/floor_tables.h.
