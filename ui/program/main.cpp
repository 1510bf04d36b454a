#include "ui/program_entry.h"

// The platform's entry: the game's own start-up order, main loop and shut-down.
int main(int, char**) { return run_program(); }
