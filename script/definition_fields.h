#pragma once
// The definition-field keyword tables of data-file scripts (the three definition files): the
// tokenizer turns these words into field tokens; the definition reader maps each index to the
// field of the record it fills.
inline constexpr int numeric_definition_field_count = 250;
inline constexpr int array_definition_field_count = 40;
inline constexpr int string_definition_field_count = 20;

// Entries are NUL-terminated words; an empty entry matches nothing.
extern const char* const numeric_definition_fields[numeric_definition_field_count];
extern const char* const array_definition_fields[array_definition_field_count];
extern const char* const string_definition_fields[string_definition_field_count];

// Index of `import` in the numeric table.
inline constexpr int definition_field_import = 0;
