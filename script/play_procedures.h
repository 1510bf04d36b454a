#pragma once
// The procedures of the second half of the table (82-163): combat and abilities, effects and
// sounds, interface and dialogs, zones and travel. The dispatcher checks the arguments against
// the table first and hands every index it does not run itself to these.
#include <cstdint>

struct script_record;
struct procedure_args;

// Runs procedure `index` with the checked arguments. False when the index is not one of these;
// otherwise true, with ends_run telling whether the script's run ends after this statement.
bool run_play_procedure(script_record& record, int16_t index, int32_t line, const procedure_args& args,
                        bool& ends_run);
