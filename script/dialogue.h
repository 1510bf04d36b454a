#pragma once
// The dialogue engine: a zone's conversations, read from its dialogue script into nodes. A node
// has up to ten text blocks, an optional condition (a script expression) that hides it, an
// action, code (script statements) run when it is entered, and the question that leads to it;
// the answers offered at a node are the nodes of the conversation's current state. The nodes and
// the conversation in progress are kept in world/dialogue_records.h; the talk screen shows them
// and moves from node to node through ui/talk_seam.h.
#include <cstdint>
#include <vector>

struct script_record;
struct script_call_seen;

// Reads a tokenized dialogue script into nodes (the old nodes are deleted first); true on
// success. Errors are logged; some make the dialogue unusable, the others keep the nodes read.
bool parse_dialogue_script(script_record& record);
// Reads the nodes' conditions and code as their first evaluation and run would, without running
// them (script/interpreter.h, check_script_statements): the first fault of each is logged and
// flags the script. Procedure calls of the code are added to `calls` when given. True when none.
bool check_dialogue_nodes(script_record& record, std::vector<script_call_seen>* calls);
// Text block shown flags: blocks 1-8 cleared; block i + 1 shown or hidden for i 0-7.
void clear_text_block_flags();
void show_text_block(int i);
void hide_text_block(int i);

// A zone dialogue script exists and has no error.
bool dialogue_script_usable();
// True when n names no node or its condition evaluates below 1.
bool dialogue_node_blocked(int n);
// Enters node n: its texts, its action, its code, then the answers.
void enter_dialogue_node(int n);
// Start of run: the talk screen (ui/talk_seam.h) runs the conversation through the three above.
void fill_talk_seam();
