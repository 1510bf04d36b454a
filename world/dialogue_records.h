#pragma once
// A zone's conversations as the game holds them: the dialogue nodes read from the zone's
// dialogue script and the conversation in progress. Reading the script into nodes and running a
// node's condition, action and code is the dialogue engine's (script/dialogue.h); the talk screen
// shows what is kept here.
#include <array>
#include <cstdint>
#include <memory>

inline constexpr int dialogue_node_count = 750;
inline constexpr int dialogue_text_count = 10;
inline constexpr int dialogue_answer_count = 8;
inline constexpr int dialogue_action_values = 5;
inline constexpr int dialogue_text_size = 512;
inline constexpr int dialogue_answer_size = 64;
// Node numbers an answer can lead to besides a node: none, and the end of the conversation.
inline constexpr int16_t answer_none = -1;
inline constexpr int16_t answer_end_talk = -2;

// Action codes.
enum : int16_t {
  action_dep_on_sdf = 1,
  action_set_sdf = 2,
  action_shop = 3,
  action_set_to_1 = 4,
  action_pay = 5,
  action_end_talk = 6,
  action_intro = 7,
};

// One node: 22 int16 values, all -1 until set.
struct dialogue_node_record {
  int16_t tag = -1;  // conversations start at the lowest node with their tag
  int16_t personality = -1;
  int16_t state = -1;       // offered as an answer while the conversation is in this state
  int16_t next_state = -1;  // the conversation's state once this node is entered
  int16_t condition = -1;   // token index of the condition expression
  int16_t code = -1;        // token index of the first statement of the node's code
  int16_t texts[dialogue_text_count] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};  // literal indices
  int16_t action[dialogue_action_values] = {-1, -1, -1, -1, -1};                  // code and four values
  int16_t question = -1;  // literal index of the answer text that leads here
};
static_assert(sizeof(dialogue_node_record) == 44);

extern std::array<std::unique_ptr<dialogue_node_record>, dialogue_node_count> dialogue_nodes;

// One answer the player may choose.
struct dialogue_answer {
  int16_t node = answer_none;
  char text[dialogue_answer_size] = {};
};

// The conversation in progress, as the engine fills it and the talk screen shows it.
struct conversation_state {
  int16_t current_node = -1;
  int16_t current_state = -1;
  int16_t start_tag = -1;
  int16_t personality = -1;
  uint8_t end_flag = 0;  // the node ends the conversation
  uint8_t unused = 0;    // named, so that a reset writes the byte as the program image holds it
  int16_t text_numbers[dialogue_text_count] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  uint8_t text_shown[dialogue_text_count] = {};
  char texts[dialogue_text_count][dialogue_text_size] = {};
  dialogue_answer answers[dialogue_answer_count];
  uint8_t visited[dialogue_node_count] = {};
};
extern conversation_state conversation;

// The lowest node index with that tag, or -1.
int16_t find_dialogue_node(int16_t tag);

// Deletes all nodes and empties their slots.
void free_dialogue_nodes();
void delete_dialogue_node(int n);
// Start of run: no nodes, no conversation.
void construct_dialogue_tables();
