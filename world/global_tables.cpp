/*
 * Puts the utilities' tables, then the message log's, into their initial state.
 */
#include "world/global_tables.h"

#include "ui/message_log.h"
#include "world/utilities.h"

void construct_global_tables() {
  construct_utilities_tables();
  construct_message_log_tables();
}
