#pragma once
// Keys sent through the event callback as the kit sends them: a key-down and a key-up event
// for each press, Shift held in the key-state table for capitals.
#include <cstdint>
#include <string>

namespace test_support {

void press_key(int32_t kit_code);
// Letters, digits and spaces; capitals with Shift held.
void type_keys(const std::string& text);
// Holds or lets go of a modifier (a platform virtual key) in the key-state table.
void hold_key(uint32_t virtual_key, bool down);

}  // namespace test_support
