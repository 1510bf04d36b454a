#include "world/stand_ins.h"

std::vector<std::string> stand_in_ui_calls;
