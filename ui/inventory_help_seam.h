#pragma once
// Seam: equipping refuses an item in combat when the wearer lacks the action points, and says so
// on the inventory screen's help line. The items sit below the screens; they reach the help
// line through this one call only, which ui/inventory_screen.h defines with the rest of the
// screen.

void set_inventory_help_line(const char* text);
