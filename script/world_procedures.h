#pragma once
// Procedures 0-81 of the procedure table: printing, talk and dialogue, flags and special items,
// map objects, sounds and texts, the owner creature's behaviour, creature values and groups,
// views, zones and zone changes. The dispatcher (script/procedures.h) has already checked the
// arguments against the procedure's row.
#include <cstdint>

struct script_record;
struct procedure_args;

// Runs procedure `index` when it is one of this family; false when it is not (the dispatcher
// tries the next family). ends_run is set when the script's run must end after the statement.
bool run_world_procedure(script_record& record, int index, int line, const procedure_args& args,
                         bool& ends_run);
