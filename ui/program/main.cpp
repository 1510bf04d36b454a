#include "script/global_tables.h"
#include "ui/program_entry.h"

// The platform's entry: every fixed table put into its start-of-run state, then the game's own
// start-up order, main loop and shut-down.
int main(int, char**) {
  construct_global_tables();
  return run_program();
}
