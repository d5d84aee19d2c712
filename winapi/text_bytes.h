// Small helpers on single-byte texts, shared by the stand-ins and the layers above them.
// Case is folded for the ASCII letters alone: Windows compares names that way here, and a byte
// of 0x80 or above belongs to a code page that is not ours to know, so it is never changed.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The same length and the same bytes once the ASCII letters are folded.
constexpr bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

inline std::string ascii_lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = ascii_lower(c);
  return lowered;
}

// Each byte read as Latin-1 and written in UTF-8: below 0x80 as it is, else as two bytes. At most
// `most_bytes` bytes come out, ending before a character that would not fit whole.
inline std::string latin1_to_utf8(std::string_view text, std::size_t most_bytes = std::string::npos) {
  std::string utf8;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const std::size_t length = byte < 0x80 ? 1 : 2;
    if (most_bytes - utf8.size() < length) break;
    if (length == 1) {
      utf8 += c;
    } else {
      utf8 += static_cast<char>(0xC0 | byte >> 6);
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}
