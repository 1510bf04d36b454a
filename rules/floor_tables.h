#pragma once
// The start-of-run tables of the floors up to the rules, in the order the game's construction
// (script/global_tables.h) runs them. They stand here, on the highest floor they cover, so that
// a program of the lower floors alone (the rules' seams test) constructs exactly what the game
// does, from the one list.

// The rules' own state: abilities and combat, the main loop (with the clock's timer repair
// handed down to it) and the periodic runs.
void construct_rules_tables();

// The live world: the party record and zone item store, creatures, map objects, floor items,
// the zone, blockage and tile maps, and what is drawn on the map. These are the large tables
// (most of the megabytes of the construction); a tool that never enters a zone leaves them in
// their zero-filled static storage, which costs nothing until touched.
void construct_world_tables();

// The drawing's seams, which the rules answer: a special effect's heal and harm, the combat
// grid's aim, an item cell's description.
void fill_drawing_seams();
