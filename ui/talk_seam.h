#pragma once
// Seam: the talk screen runs the zone's conversation. The interface stands below the dialogue
// engine; it asks whether the dialogue can be used, whether a node is hidden by its condition,
// and enters a node (its texts, action and code) through this table only, which the engine fills
// at the start of run (fill_talk_seam, script/dialogue.h). The nodes and the conversation they
// fill are world/dialogue_records.h.
//
// Unfilled, the zone has no usable dialogue: the talk screen says so in its own error line, as
// for a zone whose dialogue script is broken or absent, and opens nothing.

struct talk_seam_table {
  // A zone dialogue script exists and has no error.
  bool (*script_usable)() = [] { return false; };
  // True when n names no node or its condition evaluates below 1.
  bool (*node_blocked)(int n) = [](int) { return true; };
  // Enters node n: its texts, its action, its code, then the answers.
  void (*enter_node)(int n) = [](int) {};
};

extern talk_seam_table talk_seam;
