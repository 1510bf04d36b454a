// Definition-field keyword tables (see script/definition_fields.h).
#include "script/definition_fields.h"

// PROVISIONAL: the field keywords and their order come with the definition reader; until then
// data-file scripts know no field words (every entry empty).
const char* const numeric_definition_fields[numeric_definition_field_count] = {};
const char* const array_definition_fields[array_definition_field_count] = {};
const char* const string_definition_fields[string_definition_field_count] = {};
