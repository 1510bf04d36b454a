#include "ui/edition.h"

int edition_renderer_kind() { return 2; }

const char* edition_name() { return "Druvel 2"; }
