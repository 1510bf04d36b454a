#pragma once
// The start-of-run construction: every fixed global table of the game put into its initial
// state, each by its owning module, in one fixed order. The program entry runs it once before
// anything else; tests run it to reset the world between cases.
//
// Each module that owns tables gives a construct_<module>_tables() (or its own clear function)
// and adds one call to construct_global_tables(), in the order the tables are listed there.

void construct_global_tables();
