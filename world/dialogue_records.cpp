// The dialogue nodes and the conversation in progress (see world/dialogue_records.h).
#include "world/dialogue_records.h"

std::array<std::unique_ptr<dialogue_node_record>, dialogue_node_count> dialogue_nodes;
conversation_state conversation;

// Scans upward from slot 0 and skips empty slots, so the first match is the lowest index with that
// tag.
int16_t find_dialogue_node(int16_t tag) {
  for (int i = 0; i < dialogue_node_count; ++i)
    if (dialogue_nodes[i] && dialogue_nodes[i]->tag == tag) return static_cast<int16_t>(i);
  return -1;
}

void delete_dialogue_node(int n) {
  // Indices outside the table are ignored. A reset slot is left null, which the tag search skips.
  if (n >= 0 && n < dialogue_node_count) dialogue_nodes[n].reset();
}

void free_dialogue_nodes() {
  for (int i = 0; i < dialogue_node_count; ++i) delete_dialogue_node(i);
}

void construct_dialogue_tables() {
  free_dialogue_nodes();
  // Assigning a fresh value puts every field back to its initializer: node numbers -1, flags,
  // texts and visited marks zero.
  conversation = conversation_state{};
}
