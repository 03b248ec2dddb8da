// Addresses typed into a text, as the pages make links of them: an address
// starts with one of the prefixes below (in any letter case) and ends
// before a blank, a control character, a byte of 128 or above or one of
// < > ' " , *. Its target is the address itself with backslashes as
// slashes; one that starts with "www." gets "http://" in front (or
// "mailto:" when it reads as a mail address, "name@host.domain").
// Both routes that write note pages (the plain text and the built-in
// converter) find them with this one finder.
#pragma once
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "textops/ascii.h"

namespace textops {

inline constexpr const char* kLinkPrefixes[] = {
    "http://",   "mailto:", "file://", "ftp://",   "telnet://",
    "gopher://", "news://", "wais://", "https://", "www.",
};
inline constexpr size_t kLinkPrefixCount = sizeof kLinkPrefixes / sizeof kLinkPrefixes[0];

inline bool IsLinkEnd(char c) {
  if (static_cast<signed char>(c) <= 32) return true;
  for (const char* p = "<>'\",*"; *p; ++p)
    if (c == *p) return true;
  return false;
}

// Where `what` (lower case) next stands in text from `from`, in any ASCII
// letter case; npos when nowhere.
inline size_t FindLowerNoCase(std::string_view text, std::string_view what, size_t from) {
  if (what.empty() || text.size() < what.size()) return std::string_view::npos;
  const char lower = what[0], upper = AsciiUpper(what[0]);
  const size_t last = text.size() - what.size();
  // The next place of the first letter in each case, each looked for again
  // only once the walk has passed it: a letter of one case that is frequent
  // while the other is rare (or absent) costs one pass, not one a hit.
  size_t nextLower = text.find(lower, from);
  size_t nextUpper = upper != lower ? text.find(upper, from) : std::string_view::npos;
  while (true) {
    const size_t hit = std::min(nextLower, nextUpper);
    if (hit == std::string_view::npos || hit > last) break;
    size_t k = 1;
    while (k < what.size() && AsciiLower(text[hit + k]) == what[k]) ++k;
    if (k == what.size()) return hit;
    if (hit == nextLower) nextLower = text.find(lower, hit + 1);
    if (hit == nextUpper) nextUpper = text.find(upper, hit + 1);
  }
  return std::string_view::npos;
}

inline bool StartsWithLinkPrefix(std::string_view text) {
  for (const char* prefix : kLinkPrefixes)
    if (FindLowerNoCase(text.substr(0, std::string_view(prefix).size()), prefix, 0) == 0)
      return true;
  return false;
}

// The addresses of one text, in order. Each prefix's next place is kept
// until the walk passes it, so a long text with many links is searched once.
class LinkFinder {
 public:
  explicit LinkFinder(std::string_view text) : text_(text) {
    for (size_t k = 0; k < kLinkPrefixCount; ++k)
      next_[k] = FindLowerNoCase(text_, kLinkPrefixes[k], 0);
  }
  // The next address at or after `from`: [*start, *end); false when none.
  bool Next(size_t from, size_t* start, size_t* end) {
    size_t first = std::string_view::npos;
    for (size_t k = 0; k < kLinkPrefixCount; ++k) {
      if (next_[k] != std::string_view::npos && next_[k] < from)
        next_[k] = FindLowerNoCase(text_, kLinkPrefixes[k], from);
      if (next_[k] < first) first = next_[k];
    }
    if (first == std::string_view::npos) return false;
    size_t stop = first;
    while (stop < text_.size() && !IsLinkEnd(text_[stop])) ++stop;
    *start = first;
    *end = stop;
    return true;
  }

 private:
  std::string_view text_;
  size_t next_[kLinkPrefixCount];
};

// The target of an address that starts with a prefix (see above).
inline std::string LinkTarget(std::string_view address) {
  while (!address.empty() && static_cast<unsigned char>(address.front()) <= 32)
    address.remove_prefix(1);
  while (!address.empty() && static_cast<unsigned char>(address.back()) <= 32)
    address.remove_suffix(1);
  std::string target = WithSlashes(address);
  if (FindLowerNoCase(std::string_view(target).substr(0, 4), "www.", 0) != 0) return target;
  // "*@*.*": a mail address.
  const size_t at = target.find('@');
  const bool mail = at != std::string::npos && target.find('.', at + 1) != std::string::npos;
  return (mail ? "mailto:" : "http://") + target;
}

}  // namespace textops
