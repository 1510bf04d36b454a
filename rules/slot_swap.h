#pragma once
// Exchanging two creature slots, with every reference the rules, the interface and the scripts
// hold to either.
#include <cstdint>

// Exchanges two creature slots; every reference to either (targets, friendly targets, last
// attackers, summoners, threat lists, groups, the selection and the scripts' owners) follows
// its creature.
void swap_char_slots(int16_t a, int16_t b);
