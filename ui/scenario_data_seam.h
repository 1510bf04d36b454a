#pragma once
// Seam: starting a game reads the definition files. The title screen and the new campaign stand
// below the script reader; they ask for the definition tables (world/definitions.h) to be read
// through this table only, which the reader fills at the start of run (fill_scenario_data_seam,
// script/definition_files.h).
#include "world/error_routines.h"

struct scenario_data_seam_table {
  // Reads the three definition files into the tables; does nothing after its first complete run.
  // Unfilled, a fatal error naming the seam: a game begun on empty definitions would have no
  // creature, item or ability to play with.
  void (*load)() = [] { unfilled_seam_error("scenario data"); };
};

extern scenario_data_seam_table scenario_data_seam;
