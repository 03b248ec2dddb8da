// Byte-level text helpers that every layer and the engine stand-in share:
// ASCII letter case, the two path separators and a text cut at a byte. Header-only and without
// dependencies, so the engine stand-in (a binary of its own) can use it too.
//
// Letter case is folded for ASCII letters only: the core's text is 8-bit
// bytes in the system's code page, and names that differ only in the case of
// a non-ASCII letter are different names for it, as they are for the file
// systems it writes to.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace textops {

constexpr char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string AsciiLowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

inline bool AsciiEqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// Blanks and control characters, the bytes 1 to 32: what the host's texts
// may carry around a key or a number and what trimming removes.
constexpr bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) - 1u < 32u; }

// The core's paths use backslashes, the POSIX system calls and the engine's
// paths either; both separate names everywhere.
constexpr bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// The core's paths use backslashes; the POSIX system calls take slashes.
inline std::string WithSlashes(std::string_view path) {
  std::string out(path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

inline std::string WithBackslashes(std::string_view path) {
  std::string out(path);
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

// The pieces of text between the bytes by: one more than there are of them
// (an empty text is one empty piece).
inline std::vector<std::string> SplitAt(std::string_view text, char by) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == by)
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

}  // namespace textops
