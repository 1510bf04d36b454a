#pragma once
// Seam: starting a game reads the definition files. The title screen and the new campaign stand
// below the script reader; they ask for the definition tables (world/definitions.h) to be read
// through this call only, which script/definition_files.cpp defines with the rest of the reader.

// Reads the three definition files into the tables; does nothing after its first complete run.
void load_scen_data();
