// The dialogue engine (see script/dialogue.h).
#include "script/dialogue.h"

#include <cstring>
#include <new>
#include <string>

#include "ui/talk_seam.h"
#include "script/expressions.h"
#include "script/instances.h"
#include "script/interpreter.h"
#include "script/script_errors.h"
#include "script/token_reading.h"
#include "script/tokenizer.h"
#include "world/dialogue_records.h"
#include "world/message_log.h"
#include "world/party_record.h"

namespace {

// Dialogue words: block definers 20 and above.
enum : int16_t {
  // The dialogue words that take a value. text1 to text10 are consecutive, from 26 to 35, so `word
  // - word_text1` gives text slots 0-9.
  word_personality = 22,
  word_state = 23,
  word_next_state = 24,
  word_condition = 25,
  word_text1 = 26,
  word_text10 = 35,
  word_code = 36,
  word_action = 37,
  word_question = 38,
  word_tag = 39,
};

// Reads the statements of a dialogue script, starting at its first `begintalknode`. Each node
// definer allocates a new node in dialogue_nodes, and the field statements that follow fill that
// node through node_ until the next node begins.
class dialogue_reader {
 public:
  explicit dialogue_reader(script_record& record) : r_(record) {}

  bool read(int32_t pos) {
    while (token(pos).kind != tok_end) {
      const script_token& t = token(pos);
      if (t.kind == tok_semicolon) {  // an empty statement
        ++pos;
        continue;
      }
      // A statement that does not open with a block definer is logged but not flagged, so the
      // nodes read so far stay usable.
      if (t.kind != tok_block) return fail("Dialogue script error:  in line ", pos, false);
      const int32_t next = read_statement(pos);
      if (next < 0) return false;
      if (token(next).kind != tok_semicolon)
        return fail("Dialogue script error: Missing semicolon in line ", next, false);
      pos = next + 1;
    }
    return true;
  }

 private:
  const script_token& token(int32_t i) const { return token_at(r_, i); }

  // Logs the error; `flag` errors make the dialogue unusable, the others keep what was read.
  bool fail(const char* message, int32_t at, bool flag) {
    add_log_line_parts_color(message, "", "", "", token_line_at(r_, at), ".", log_normal, 0);
    if (flag) flag_script_error(r_);
    return false;
  }
  int32_t fail_at(const char* message, int32_t at, bool flag) {
    fail(message, at, flag);
    return -1;
  }

  // One statement starting at the block definer at pos; the index of the token that must be its
  // `;`, or -1 after an error.
  int32_t read_statement(int32_t pos) {
    const int16_t word = token(pos).value;
    // Every `begintalknode` opens a new node; no field is shared with the previous node.
    if (word == block_talk_node) return begin_node(pos);
    if (word == block_talk_script) return fail_at("Dialogue script error: Extra begintalkscript in line ", pos, true);
    // Definers below the talk-script word belong to other kinds of script.
    if (word < block_talk_script) return fail_at("Dialogue script error: Improper block definer in line ", pos, false);
    if (node_ == nullptr) return fail_at("Dialogue script error: No dialogue node selected in line ", pos, true);
    if (token(pos + 1).kind != tok_assign) return fail_at("Dialogue script error: Missing = in line ", pos + 1, true);
    const int32_t value = pos + 2;
    switch (word) {
      case word_personality:
      case word_state:
      case word_next_state:
      case word_tag: {
        if (token(value).kind != tok_number)
          return fail_at("Dialogue script error: Missing number in line ", value, true);
        const int16_t n = token(value).value;
        if (word == word_personality)
          node_->personality = n;
        else if (word == word_state)
          node_->state = n;
        else if (word == word_next_state)
          node_->next_state = n;
        else
          node_->tag = n;
        return value + 1;
      }
      // Only the token index where the expression starts is stored, and the expression is
      // evaluated later from there. The statement ends at the next `;`, and that index is returned
      // as the terminator.
      case word_condition: {
        const int32_t end = find_token_from(r_, value, tok_semicolon, -1);
        if (end < 0) return fail_at("Dialogue script error: Missing ; in line ", value, true);
        node_->condition = token_index(value);
        return end;
      }
      // The node's code runs from this token up to a `break` definer. The returned end + 1 must
      // therefore be the `;` after `break`.
      case word_code: {
        const int32_t end = find_token_from(r_, value, tok_block, block_break);
        if (end < 0) return fail_at("Dialogue script error: Missing matching break in line ", value, true);
        node_->code = token_index(value);
        return end + 1;
      }
      // Takes up to dialogue_action_values numbers and stops at the first non-number. That token
      // must then be the `;`.
      case word_action: {
        int32_t at = value;
        for (int i = 0; i < dialogue_action_values && token(at).kind == tok_number; ++i, ++at)
          node_->action[i] = token(at).value;
        return at;
      }
      default: {  // question, text1 to text10
        if (token(value).kind != tok_literal)
          return fail_at("Dialogue script error: Missing string data in line ", value, true);
        if (word == word_question)
          node_->question = token(value).value;
        else
          node_->texts[word - word_text1] = token(value).value;
        return value + 1;
      }
    }
  }

  // Uses the first empty slot. Running out of slots and a failed allocation are reported with the
  // same "Too many" message.
  int32_t begin_node(int32_t pos) {
    for (auto& slot : dialogue_nodes) {
      if (slot) continue;
      slot.reset(new (std::nothrow) dialogue_node_record);
      if (!slot) break;
      node_ = slot.get();
      return pos + 1;
    }
    return fail_at("Dialogue script error: Too many dialogue nodes in line ", pos, true);
  }

  // Node fields are 16-bit; a token index beyond that range cannot be kept and reads as none.
  static int16_t token_index(int32_t i) { return i <= INT16_MAX ? static_cast<int16_t>(i) : -1; }

  script_record& r_;
  dialogue_node_record* node_ = nullptr;
};

// Null for an index out of range or for an empty slot.
const dialogue_node_record* node_at(int n) {
  return n >= 0 && n < dialogue_node_count ? dialogue_nodes[n].get() : nullptr;
}

// The text of a literal of the zone dialogue script, or null.
const std::string* dialogue_literal(int16_t literal) {
  if (!zone_dialogue_script || literal < 0 || literal >= static_cast<int16_t>(zone_dialogue_script->literals.size()))
    return nullptr;
  return &zone_dialogue_script->literals[literal];
}

// Truncates to size - 1 characters and always adds the terminator. For example, size 4 with
// "hello" stores "hel".
void copy_cut(char* buffer, int size, const std::string& text) {
  const std::size_t n = text.size() < static_cast<std::size_t>(size - 1) ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

// The condition at token index `condition` of the dialogue script; `if_error` when it cannot be
// evaluated.
bool condition_value(int16_t condition, int16_t& value) {
  // With no zone dialogue script loaded, nothing is evaluated and false is returned. Callers
  // preset value to 1 for that case.
  if (!zone_dialogue_script) return false;
  int32_t end = 0;
  return eval_script_expression(*zone_dialogue_script, condition, value, end);
}

void set_answer(int i, int16_t node, const char* text) {
  conversation.answers[i].node = node;
  copy_cut(conversation.answers[i].text, dialogue_answer_size, text);
}

// Offers as answers every other unvisited node of state s that has a question and whose
// condition does not rule it out; the number found.
int gather_answers(int current, int16_t s) {
  int found = 0;
  // A state of 0 or below means no state, so no answers are offered.
  if (s <= 0) return 0;
  for (int i = 0; i < dialogue_node_count && found < dialogue_answer_count; ++i) {
    const dialogue_node_record* node = node_at(i);
    if (node == nullptr || i == current || node->state != s || conversation.visited[i]) continue;
    const std::string* question = dialogue_literal(node->question);
    if (question == nullptr || question->empty()) continue;
    int16_t value = 1;
    // Only a successfully evaluated value of exactly 0 drops the answer. A condition of 0 or below
    // means the node has none, since index 0 is the header.
    if (node->condition > 0 && condition_value(node->condition, value) && value == 0) continue;
    set_answer(found++, static_cast<int16_t>(i), question->c_str());
  }
  return found;
}

// The range is inclusive at both ends.
void show_texts(int first, int last, bool shown) {
  for (int i = first; i <= last; ++i) conversation.text_shown[i] = shown ? 1 : 0;
}

void run_action(const dialogue_node_record& node) {
  // action[0] picks the action, and action[1] to action[3] are its arguments.
  const int16_t a = node.action[1], b = node.action[2], c = node.action[3];
  switch (node.action[0]) {
    // For example, with flag (a, b) = 5 and c = 3, blocks 2-3 are shown; with the flag at 3 or
    // below, blocks 0-1 are shown.
    case action_dep_on_sdf:
      clear_text_block_flags();
      if (get_flag(a, b) > c)
        show_texts(2, 3, true);
      else
        show_texts(0, 1, true);
      break;
    case action_set_sdf: set_flag(a, b, c); break;
    case action_shop:
    case action_end_talk: conversation.end_flag = 1; break;
    // The first visit, with the flag at 0, shows blocks 0-1. The flag is then set to 1, so every
    // later visit shows blocks 2-3.
    case action_set_to_1:
      clear_text_block_flags();
      if (get_flag(a, b) == 0)
        show_texts(0, 1, true);
      else
        show_texts(2, 3, true);
      set_flag(a, b, 1);
      break;
    case action_intro: {
      const int16_t p = conversation.personality;
      const int zone = party.current_zone;
      // An unknown personality or zone is treated as a first meeting, but nothing is recorded.
      if (p < 0 || zone < 0 || zone >= num_zones) {
        show_texts(4, 7, false);
        break;
      }
      // Texts 1-4 greet a first meeting with this personality in this zone, 5-8 a later one.
      const int bit = p % 20;
      uint8_t& bits = party.personalities_met[zone][bit / 8];
      const uint8_t mask = static_cast<uint8_t>(1u << (bit % 8));
      if ((bits & mask) == 0) {
        bits |= mask;
        show_texts(4, 7, false);
      } else {
        show_texts(0, 3, false);
      }
      break;
    }
    default: break;  // pay: nothing here
  }
}

}  // namespace

// A record already flagged as erroneous is refused. The old nodes are freed before reading, and
// any tokens between the header and the first node are skipped. A script with no nodes succeeds
// with an empty node table.
bool parse_dialogue_script(script_record& record) {
  if (record.error_flag) return false;
  if (record.kind != script_kind_dialogue || token_at(record, 0).kind == tok_end) {
    script_error_no_line(record, " Error: Tried to process invalid dialogue script.", log_red);
    return false;
  }
  if (!token_matches(record, 0, tok_block, block_talk_script) || !token_is_char(record, 1, tok_semicolon)) {
    script_error_no_line(record, " Error: Dialogue script bad header.", log_red);
    return false;
  }
  free_dialogue_nodes();
  const int32_t first = find_token(record, tok_block, block_talk_node);
  if (first < 0) return true;
  return dialogue_reader(record).read(first);
}

bool dialogue_script_usable() { return zone_dialogue_script && zone_dialogue_script->error_flag == 0; }

// Checks the condition and the code of every node. Success means the check logged no new errors;
// statement calls are collected into calls by check_script_statements.
bool check_dialogue_nodes(script_record& record, std::vector<script_call_seen>* calls) {
  const uint32_t before = record.error_count;
  for (const std::unique_ptr<dialogue_node_record>& node : dialogue_nodes) {
    if (!node) continue;
    if (node->condition > 0) {
      const expression_check c = check_script_expression(record, node->condition);
      if (c.fault != nullptr) script_error(record, c.fault, c.line, log_normal);
    }
    if (node->code > 0) check_script_statements(record, node->code, calls);
  }
  return record.error_count == before;
}

// A missing node counts as blocked, and a node without a condition never does. Any value below 1
// blocks, whereas gather_answers drops an answer only on exactly 0.
bool dialogue_node_blocked(int n) {
  const dialogue_node_record* node = node_at(n);
  if (node == nullptr) return true;
  if (node->condition <= 0) return false;
  int16_t value = 1;
  // A condition that cannot be evaluated does not hide its node.
  return condition_value(node->condition, value) && value < 1;
}

void clear_text_block_flags() { show_texts(0, 7, false); }

// Only blocks 0-7 exist here; any other index is ignored.
void show_text_block(int i) {
  if (i >= 0 && i < 8) conversation.text_shown[i] = 1;
}

void hide_text_block(int i) {
  if (i >= 0 && i < 8) conversation.text_shown[i] = 0;
}

// The order matters. Every text that has a literal starts out shown, then the action and the
// node's code run and may hide or show blocks, and only the blocks still shown keep their text.
// The texts are copied last, after the answers have been chosen.
void enter_dialogue_node(int n) {
  const dialogue_node_record* node = node_at(n);
  if (node == nullptr) return;
  conversation.current_node = static_cast<int16_t>(n);
  // Kept so that answers can fall back to the state the conversation was in before this node.
  const int16_t remembered = conversation.current_state;
  conversation.current_state = node->next_state;

  for (int i = 0; i < dialogue_text_count; ++i) {
    const bool has_text = dialogue_literal(node->texts[i]) != nullptr;
    conversation.text_numbers[i] = has_text ? node->texts[i] : -1;
    conversation.text_shown[i] = has_text ? 1 : 0;
    conversation.texts[i][0] = '\0';
  }
  if (node->action[0] > 0) run_action(*node);
  if (node->code > 0 && zone_dialogue_script) run_script_statements(*zone_dialogue_script, node->code);
  for (int i = 0; i < dialogue_text_count; ++i)
    if (!conversation.text_shown[i]) conversation.text_numbers[i] = -1;

  for (dialogue_answer& answer : conversation.answers) answer = dialogue_answer{};
  if (conversation.end_flag) {
    // An ending conversation gets a single "OK." or closing line as answer 0, which points at no
    // node. Answer 1 leads to ending the talk but has no text.
    set_answer(0, answer_none, conversation.personality < 0 ? "OK." : "The conversation ends.");
    conversation.answers[1].node = answer_end_talk;
  } else if (gather_answers(n, conversation.current_state) == 0) {
    // Nothing follows in the new state: offer what the conversation offered before.
    bool found = false;
    if (conversation.current_state != remembered) {
      conversation.current_state = remembered;
      found = gather_answers(n, remembered) > 0;
    }
    if (!found) {
      const int16_t start = find_dialogue_node(conversation.start_tag);
      // Answering "another question" from the start node would only lead back to it, so there the
      // only answer ends the talk.
      if (n == start) {
        set_answer(0, answer_end_talk, "OK.");
      } else {
        set_answer(0, start, "I have another question.");
        set_answer(1, answer_end_talk, "That's all for now. Thanks.");
      }
    }
  }

  for (int i = 0; i < dialogue_text_count; ++i) {
    const std::string* text =
        conversation.text_numbers[i] >= 0 ? dialogue_literal(conversation.text_numbers[i]) : nullptr;
    if (text == nullptr) continue;
    copy_cut(conversation.texts[i], dialogue_text_size, *text);
    // Underscores in the stored text become double quotes, so `say _hi_` is shown as `say "hi"`.
    for (char* c = conversation.texts[i]; *c != '\0'; ++c)
      if (*c == '_') *c = '"';
  }
}

// Gives the talk interface its three entry points into this engine.
void fill_talk_seam() {
  talk_seam = {
      .script_usable = dialogue_script_usable,
      .node_blocked = dialogue_node_blocked,
      .enter_node = enter_dialogue_node,
  };
}
