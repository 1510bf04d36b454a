#pragma once
// The game names files in UTF-8; Windows' own calls take UTF-16 ("wide") text. Only the kit's
// Windows files use these (kit/wide_text_windows.cpp); nothing of the game sees a wide string.
#include <cstddef>
#include <optional>
#include <string>

namespace kit {

// The UTF-16 form of a UTF-8 text; nothing when the text is not valid UTF-8 or holds a NUL
// (which would cut a path short where the system reads it).
std::optional<std::wstring> to_wide(const std::string& text);
// The UTF-8 form of `length` UTF-16 units; nothing when they hold an unpaired surrogate.
std::optional<std::string> from_wide(const wchar_t* text, std::size_t length);
std::optional<std::string> from_wide(const std::wstring& text);

}  // namespace kit
