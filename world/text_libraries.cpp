// Text libraries (see world/text_libraries.h).
#include "world/text_libraries.h"

#include <cstring>
#include <string>

#include "world/message_log.h"
#include "world/text_library_seam.h"

std::array<std::unique_ptr<text_library>, text_library_count> text_libraries;
constinit text_library_seam_table text_library_seam;

namespace {

const char* const library_files[text_library_file_count] = {
    "",
    "textskills.txt",
    "textfullskills.txt",
    "textcheevos.txt",
    "textdialogs.txt",
    "textstatus.txt",
    "textdocs.txt",
    "textspecitems.txt",
    "textcodex.txt",
    "texthints.txt",
    "textplot.txt",
    "textquests.txt",
};

}  // namespace

const char* text_library_file_name(int n) { return n >= 0 && n < text_library_file_count ? library_files[n] : ""; }

const std::string* find_text_library_string(int lib, int n) {
  if (n < 0 || n >= text_library_string_count) return nullptr;
  // Text is drawn every frame: a loaded library answers without the call up to its reader.
  const bool loaded = lib >= 0 && lib < text_library_count && text_libraries[lib];
  if (!loaded && !text_library_seam.load(lib)) return nullptr;
  // A string number the library does not hold answers null, as a failed load does.
  const std::optional<std::string>& s = text_libraries[lib]->strings[n];
  return s ? &*s : nullptr;
}

// Any failure leaves buf as an empty string when size is at least 1; with size 0 or less nothing
// is written.
void get_text_library_string(char* buf, int size, int16_t lib, int16_t n) {
  if (buf == nullptr || size <= 0) return;
  buf[0] = '\0';
  if (n < 0 || n >= text_library_string_count) {
    add_log_line("Error: Text string out of range.", log_kind_red);
    return;
  }
  const std::string* s = find_text_library_string(lib, n);
  if (s == nullptr) return;
  std::string text = *s;
  // Texts of 512 characters or more are logged as lib * 1000 + n (library 3, string 7 gives 3007)
  // and cut to 255, keeping their underscores.
  if (text.size() >= 512) {
    add_log_line_parts_color("Error: String too long", "", "", "", lib * 1000 + n, "", log_kind_red, 0);
    text.resize(255);
  } else {
    for (char& c : text)
      if (c == '_') c = '"';
  }
  // At most size - 1 bytes are copied, so with size 100 and 300 characters of text, 99 are copied
  // and buf[99] ends it.
  const std::size_t count = text.size() < static_cast<std::size_t>(size - 1) ? text.size() : size - 1;
  std::memcpy(buf, text.data(), count);
  buf[count] = '\0';
}

// Each library is read again through the seam on its next lookup.
void free_text_libraries() {
  for (auto& library : text_libraries) library.reset();
}
