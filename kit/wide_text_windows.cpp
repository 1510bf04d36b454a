#include "kit/wide_text.h"

#include <windows.h>

#include <climits>

namespace kit {

std::optional<std::wstring> to_wide(const std::string& text) {
  if (text.empty()) return std::wstring();
  if (text.find('\0') != std::string::npos || text.size() > INT_MAX) return std::nullopt;
  const int bytes = static_cast<int>(text.size());
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), bytes, nullptr, 0);
  if (units <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), bytes, wide.data(), units) != units)
    return std::nullopt;
  return wide;
}

std::optional<std::string> from_wide(const wchar_t* text, std::size_t length) {
  if (length == 0) return std::string();
  if (text == nullptr || length > INT_MAX) return std::nullopt;
  const int units = static_cast<int>(length);
  const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::nullopt;
  std::string narrow(static_cast<std::size_t>(bytes), '\0');
  if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, narrow.data(), bytes, nullptr, nullptr) != bytes)
    return std::nullopt;
  return narrow;
}

std::optional<std::string> from_wide(const std::wstring& text) { return from_wide(text.data(), text.size()); }

}  // namespace kit
