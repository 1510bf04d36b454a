#pragma once
// Seam: the talk screen runs the zone's conversation. The interface stands below the dialogue
// engine; it asks whether the dialogue can be used, whether a node is hidden by its condition,
// and enters a node (its texts, action and code) through these calls only, which
// script/dialogue.cpp defines with the rest of the engine. The nodes and the conversation they
// fill are world/dialogue_records.h.
#include <cstdint>

// A zone dialogue script exists and has no error.
bool dialogue_script_usable();
// True when n names no node or its condition evaluates below 1.
bool dialogue_node_blocked(int n);
// Enters node n: its texts, its action, its code, then the answers.
void enter_dialogue_node(int n);
