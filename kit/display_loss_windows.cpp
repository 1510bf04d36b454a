// The loss of the display on Windows: the desktop does not go away under a running program (a
// logout or a shut-down asks the program to close, as its window's close does), so there is
// nothing to set up.
#include "kit/display_loss.h"

namespace kit::detail {

void end_program_when_display_lost() {}

}  // namespace kit::detail
