#pragma once
// Seam: a text library is read from its file on first use. The libraries' tables and their
// strings stand here; the reader is the script tokenizer, on script/, which fills this table at
// the start of run (fill_text_library_seam, script/text_libraries.h).

struct text_library_seam_table {
  // Loads library n (0-39) if it is not loaded; true when it is loaded after the call.
  // Unfilled, no library can be read: the text is missing, as for a library without a file. The
  // checker, which constructs nothing, loads the libraries it checks itself.
  bool (*load)(int n) = [](int) { return false; };
};

extern text_library_seam_table text_library_seam;
